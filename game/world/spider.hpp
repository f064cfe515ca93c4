#pragma once
// Spiders: a life bar that the cat's bites empty, and the proximity trigger that wakes a
// creature (or person) while the cat is near: it plays, follows its path and shows its
// health bar, and freezes when the cat leaves.
#include <string>

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/physics_components.hpp"
#include "engine/spline/spline_components.hpp"
#include "engine/ui/widgets.hpp"

namespace hc::game {

class animationON_Off : public Component {
  public:
    Ref<Animation> anim;
    Ref<SplineFollower> Spline;  // optional
    Ref<GameObject> HealthBar;   // optional
    bool stop = false;
    bool Enter = true;  // starts set, so nothing reacts before the start-up halt
    Ref<GameObject> Spliny;

    static constexpr float kStartupDelay = 1.0f;
    static constexpr float kCrawlSpeed = 3.0f;  // playback speed of "MOVE" once woken

    void start() override;
    void onTriggerStay(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    static void reflect(TypeBuilder<animationON_Off>& t);

  private:
    Task startup();
    void halt(bool firstTime);
};

class PavoukLife : public Component {
  public:
    int LifeEnergy = 100;
    Ref<Animation> anim;  // runtime: the spider's own
    Ref<animationON_Off> trigger;
    Ref<Slider> slider;
    bool deadBool = false;
    Ref<SplineFollower> FS;  // runtime: the spider's own

    static constexpr int kBiteMin = 20, kBiteMax = 49;

    void start() override;
    void Damage();
    void dead();
    static void reflect(TypeBuilder<PavoukLife>& t);
};

}  // namespace hc::game
