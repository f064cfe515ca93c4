#pragma once
// The on-screen virtual joystick. Its axes come from a pointer or touch drag on its area
// (fed by the UI layer), else from the keyboard (WASD, arrows) and injected axes.
#include <optional>
#include <string_view>

#include "engine/core/events.hpp"

namespace hc {

class VirtualJoystick : public Component {
  public:
    // Scene fields.
    float verticalSpeed = 1.0f;  // the per-axis speed setting the game reads and writes
    float horizontalSpeed = 1.0f;
    float deadZone = 0.1f;
    float radius = 90.0f;  // knob travel in canvas pixels
    bool visible = true;   // drawn; a hidden stick still takes the touches on its area
    EventList onMoveStart;
    EventList onMoveEnd;

    // -1..1 for "Horizontal" and "Vertical"; 0 for other names.
    float axis(std::string_view name) const;
    float axisSpeed(std::string_view name) const;
    void setAxisSpeed(std::string_view name, float speed);
    bool moving() const { return moving_; }
    Vec2 knob() const;  // current stick vector, for drawing

    // The UI layer: a drag in progress (stick vector, length <= 1) or none.
    void setDrag(std::optional<Vec2> stick) { drag_ = stick; }

    void update() override;
    void onDisable() override;

    static void reflect(TypeBuilder<VirtualJoystick>& t);

  private:
    std::optional<Vec2> drag_;
    bool moving_ = false;
};

// Registers the engine's own core component types.
void registerCoreTypes();

}  // namespace hc
