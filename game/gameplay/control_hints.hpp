#pragma once
// ControlHints: the level HUD's controls follow the way the player plays. The touch controls
// (the joystick's circles, the jump-charge bars) show only once the screen has been touched, and
// go again when the keyboard or a pad takes over; the action buttons carry a badge with the key
// that presses them, or the pad button while a pad is in use, and no badge in touch play.
#include <string>
#include <vector>

#include "engine/core/engine.hpp"

namespace hc {
class Label;
class VirtualJoystick;
}  // namespace hc

namespace hc::game {

class ControlHints : public Component {
  public:
    Ref<VirtualJoystick> joystick;           // drawn only in touch play; it takes touches always
    std::vector<Ref<GameObject>> touchOnly;  // shown only in touch play
    std::vector<Ref<Label>> hints;           // the badges' labels; a badge is the label's parent
    std::vector<std::string> keyNames;       // per hint: what the keyboard presses
    std::vector<std::string> padNames;       // per hint: what a pad presses
    bool touchPlay = false;

    void start() override;
    void update() override;
    static void reflect(TypeBuilder<ControlHints>& t);

  private:
    void apply();
    bool pad_ = false;
};

}  // namespace hc::game
