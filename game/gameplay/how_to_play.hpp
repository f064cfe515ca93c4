#pragma once
// The how-to-play room: a card that walks a new player through the cat's moves one at a time
// (walk, jump, scratch a rug, push a vase off a table), ticking each off as the cat does it,
// then takes the player back to the menu.
#include <string_view>

#include "engine/core/engine.hpp"
#include "engine/ui/widgets.hpp"

namespace hc::game {

class kockaskript;

class HowToPlay : public Component {
  public:
    enum class Step { Walk, Jump, Scratch, Vase, Done };

    Ref<Label> text;            // the current step's instruction
    Ref<Label> progress;        // "2 / 4"
    Ref<GameObject> tick;       // shown for a moment when a step is done
    float walkDistance = 1.5f;  // metres from the start that count as having walked
    float backToMenuAfter = 4.0f;
    int step = 0;  // Step, for the dump and replays

    void start() override;
    void update() override;
    static void reflect(TypeBuilder<HowToPlay>& t);

    // The instruction of a step in a language (the HUD's language indices), English when unknown.
    static std::string_view textOf(Step s, int language);

  private:
    kockaskript* cat();
    bool stepDone(Step s, kockaskript& k) const;
    void show();

    Ref<kockaskript> cat_;
    Vec3 startPosition_{0.0f};
    float doneTime_ = 0;
    float tickTime_ = 0;
};

}  // namespace hc::game
