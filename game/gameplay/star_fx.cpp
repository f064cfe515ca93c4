/*
 * Switches star effects on one at a time. A clock runs down in update(), and each time it runs out
 * either the next effect comes on or, once `ea` steps are done, the reveal ends; reset() puts all
 * of this back.
 */
#include "game/gameplay/star_fx.hpp"

#include "engine/core/input.hpp"
#include "engine/core/log.hpp"

namespace hc::game {

Ref<starFxController> starFxController::myStarFxController;

void starFxController::awake() {
    myStarFxController = this;
}

void starFxController::start() {
    reset();
}

void starFxController::reset() {
    for (auto& fx : starFX)
        if (GameObject* g = fx.get()) g->setActive(false);
    currentEa = 0;
    isEnd = false;
    currentDelay = delay;
}

void starFxController::update() {
    if (Input::getKeyDown(Key::Down)) reset();
    if (isEnd) return;
    // With `delay` 0.5 and `ea` 3 the stars come on about 0.5, 1.0 and 1.5 seconds after the
    // reset, and `isEnd` follows at about 2.0, one more delay after the last star.
    currentDelay -= Time::deltaTime();
    if (currentDelay > 0) return;
    currentDelay = delay;
    if (currentEa >= ea) {  // a negative count from a scene ends at once
        isEnd = true;
        currentEa = 0;
        return;
    }
    if (currentEa >= 0 && static_cast<size_t>(currentEa) < starFX.size()) {
        if (GameObject* g = starFX[static_cast<size_t>(currentEa)].get()) g->setActive(true);
    } else {
        // More stars asked for than the scene has effects: count on so the reveal still ends.
        log::warn("{}: no star effect {} (it has {})", gameObject()->path(), currentEa, starFX.size());
    }
    currentEa += 1;
}

void starFxController::reflect(TypeBuilder<starFxController>& t) {
    t.field("starFX", &starFxController::starFX);
    t.field("ea", &starFxController::ea);
    t.field("currentEa", &starFxController::currentEa);
    t.field("delay", &starFxController::delay);
    t.field("currentDelay", &starFxController::currentDelay);
    t.field("isEnd", &starFxController::isEnd);
}

}  // namespace hc::game
