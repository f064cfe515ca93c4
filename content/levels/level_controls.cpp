/*
 * Turns a held button into per-frame events, and moves to another scene on a press or after a
 * delay, with both routes running through next().
 */
#include "content/levels/level_controls.hpp"

#include "engine/core/log.hpp"
#include "engine/ui/widgets.hpp"

namespace hc::content {

void HoldRepeat::update() {
    if (Button* b = getComponent<Button>(); b && b->pressed()) whileHeld.invoke();
}

void HoldRepeat::reflect(TypeBuilder<HoldRepeat>& t) {
    t.field("whileHeld", &HoldRepeat::whileHeld);
}

void SceneStep::start() {
    // Zero also counts as a delay; only a negative value leaves the step to the button.
    if (autoAfter >= 0) invoke("next", autoAfter);
}

void SceneStep::next() {
    // One load per screen: a second press while the first load runs does nothing.
    if (started_) return;
    Engine& e = gameObject()->engine();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(e.buildList().size())) {
        log::error("{}: build position {} is not in the build list", gameObject()->path(), buildIndex);
        return;
    }
    // A null result leaves the flag false, so a later press can try again.
    started_ = e.loadSceneAsync(buildIndex) != nullptr;
}

void SceneStep::reflect(TypeBuilder<SceneStep>& t) {
    t.field("buildIndex", &SceneStep::buildIndex)
        .field("autoAfter", &SceneStep::autoAfter)
        .op("next", &SceneStep::next);
}

}  // namespace hc::content
