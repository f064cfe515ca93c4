#pragma once
// The level cameras: a follow camera behind and above the cat, and the market's dolly camera
// that pulls in when something stands between it and the cat.
#include "engine/core/engine.hpp"

namespace hc::game {

class ThirdPersonCamera2 : public Component {
  public:
    float distanceAway = 2.6f;
    float distanceUp = 1.4f;
    float smooth = 4.0f;
    Vec3 targetPosition{0.0f};
    Ref<GameObject> follow;  // the cat, found by its "Player" tag at scene start

    void start() override;
    void lateUpdate() override;
    static void reflect(TypeBuilder<ThirdPersonCamera2>& t);
};

// A child of the object it looks along; its local position is the direction and the reach.
class kamera : public Component {
  public:
    float minDistance = 2;
    float maxDistance = 3;
    float smooth = 3;
    Vec3 dollyDir{0.0f};
    float distance = 0;

    void awake() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    static void reflect(TypeBuilder<kamera>& t);

  private:
    float sceneMinDistance_ = 2;
};

}  // namespace hc::game
