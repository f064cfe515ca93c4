/*
 * Turns a stick vector, taken from a drag when one is set and from the Input axes otherwise, into
 * dead-zoned axis values and a pair of move events. knob() picks the source, and both axis() and
 * update() build on it, so readings and events obey the same threshold. moving_ holds the last
 * reported state between updates.
 */
#include "engine/core/joystick.hpp"

#include <algorithm>

#include "engine/core/input.hpp"

namespace hc {

Vec2 VirtualJoystick::knob() const {
    if (drag_) return *drag_;
    return {Input::getAxis("Horizontal"), Input::getAxis("Vertical")};
}

float VirtualJoystick::axis(std::string_view name) const {
    Vec2 k = knob();
    // The test is on the whole vector, not on each axis: with 0.1, (0.05, 0.05) has length 0.07
    // and reads 0, while (0.05, 0.3) passes both values unscaled.
    if (glm::length(k) < deadZone) return 0.0f;
    if (name == "Horizontal") return std::clamp(k.x, -1.0f, 1.0f);
    if (name == "Vertical") return std::clamp(k.y, -1.0f, 1.0f);
    return 0.0f;
}

float VirtualJoystick::axisSpeed(std::string_view name) const {
    return name == "Horizontal" ? horizontalSpeed : name == "Vertical" ? verticalSpeed : 0.0f;
}

void VirtualJoystick::setAxisSpeed(std::string_view name, float speed) {
    if (name == "Horizontal")
        horizontalSpeed = speed;
    else if (name == "Vertical")
        verticalSpeed = speed;
}

void VirtualJoystick::update() {
    bool now = glm::length(knob()) >= deadZone;
    if (now == moving_) return;
    // Stored before the event goes out, so a handler that asks moving() gets the new state.
    moving_ = now;
    if (now)
        onMoveStart.invoke();
    else
        onMoveEnd.invoke();
}

// Closes a move that is still open, so that onMoveStart is not left without its onMoveEnd.
void VirtualJoystick::onDisable() {
    drag_.reset();
    if (moving_) {
        moving_ = false;
        onMoveEnd.invoke();
    }
}

void VirtualJoystick::reflect(TypeBuilder<VirtualJoystick>& t) {
    t.field("verticalSpeed", &VirtualJoystick::verticalSpeed)
        .field("horizontalSpeed", &VirtualJoystick::horizontalSpeed)
        .field("deadZone", &VirtualJoystick::deadZone)
        .field("radius", &VirtualJoystick::radius)
        .field("visible", &VirtualJoystick::visible)
        .field("onMoveStart", &VirtualJoystick::onMoveStart)
        .field("onMoveEnd", &VirtualJoystick::onMoveEnd);
}

void registerCoreTypes() {
    registerType<VirtualJoystick>("VirtualJoystick");
}

}  // namespace hc
