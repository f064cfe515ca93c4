/*
 * Switches the on-screen help between touch play and keys or pad, following whichever was used
 * last. update works out two flags, touchPlay and pad_, and calls apply only when one changes;
 * apply is the one place that touches the scene.
 */
#include "game/gameplay/control_hints.hpp"

#include "engine/core/input.hpp"
#include "engine/core/joystick.hpp"
#include "engine/ui/widgets.hpp"

namespace hc::game {

namespace {

// Keyboard or pad play: the cat moved or jumped or acted without a finger on the screen.
bool keysInUse() {
    return Input::getAxis("Horizontal") != 0.0f || Input::getAxis("Vertical") != 0.0f ||
           Input::getKeyDown(Key::Space) || Input::getKeyDown(Key::E);
}

}  // namespace

void ControlHints::start() {
    // start applies unconditionally, since update acts on changes alone and would leave the
    // scene's initial look.
    pad_ = Input::padInUse();
    apply();
}

void ControlHints::update() {
    // A finger on the screen wins over keys in the same frame; with neither, the mode stays.
    bool touch = touchPlay;
    if (!Input::touches().empty())
        touch = true;
    else if (touch && keysInUse())
        touch = false;
    const bool pad = Input::padInUse();
    if (touch == touchPlay && pad == pad_) return;
    touchPlay = touch;
    pad_ = pad;
    apply();
}

void ControlHints::apply() {
    if (VirtualJoystick* j = joystick.get()) j->visible = touchPlay;
    for (const Ref<GameObject>& g : touchOnly)
        if (GameObject* o = g.get()) o->setActive(touchPlay);
    const std::vector<std::string>& names = pad_ ? padNames : keyNames;
    for (size_t i = 0; i < hints.size(); ++i) {
        Label* l = hints[i].get();
        if (!l) continue;
        // A hint beyond the list of names keeps its text.
        if (i < names.size()) l->text = names[i];
        if (GameObject* badge = l->gameObject()->parent()) badge->setActive(!touchPlay);
    }
}

void ControlHints::reflect(TypeBuilder<ControlHints>& t) {
    t.field("joystick", &ControlHints::joystick)
        .field("touchOnly", &ControlHints::touchOnly)
        .field("hints", &ControlHints::hints)
        .field("keyNames", &ControlHints::keyNames)
        .field("padNames", &ControlHints::padNames)
        .field("touchPlay", &ControlHints::touchPlay);
}

}  // namespace hc::game
