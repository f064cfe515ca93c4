#pragma once
// The end panel's star reveal: after each `delay` one more star effect switches on, until
// `ea` of them show. It sits on a descendant of the cat's star camera.
#include <vector>

#include "engine/core/engine.hpp"

namespace hc::game {

class starFxController : public Component {
  public:
    std::vector<Ref<GameObject>> starFX;  // the three star effects
    int ea = 0;                           // stars to reveal
    int currentEa = 0;
    float delay = 0.5f;
    float currentDelay = 0;
    bool isEnd = false;

    // The latest instance, set at creation; null once that one is gone.
    static Ref<starFxController> myStarFxController;

    void awake() override;
    void start() override;
    void update() override;
    // All effects off, the count and the clock back to the start; `ea` is kept.
    void reset();

    static void reflect(TypeBuilder<starFxController>& t);
};

}  // namespace hc::game
