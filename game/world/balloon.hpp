#pragma once
// A party balloon: touching its string lets it fly off and come back later, touching its body
// pops it.
#include "engine/core/engine.hpp"

namespace hc::game {

class balonekBum : public Component {
  public:
    Ref<GameObject> skryt;   // the visible balloon: body and string colliders below it
    Ref<GameObject> vybuch;  // burst effect, shown once popped
    bool leti = false;       // flying away

    static constexpr float kRiseSpeed = 1.0f;  // metres per second
    static constexpr float kFlyTime = 10.0f;
    static constexpr float kBackAfterFlight = 120.0f;  // single-player
    static constexpr float kBackAfterFlightRoom = 35.0f;
    static constexpr float kBackAfterPopRoom = 25.0f;

    void awake() override;
    void update() override;

    void uleti();
    void vybuchh();
    void hide();
    void Unhide();

    static void reflect(TypeBuilder<balonekBum>& t);

  private:
    bool shown() const;
    void stopAnimation();
    Vec3 home_{0.0f};  // where the balloon hangs, relative to the root
};

}  // namespace hc::game
