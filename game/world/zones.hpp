#pragma once
// Trigger zones and light props: where falling signs land, the fall-out zone that puts the cat
// back on a spot, and the nudge a movable object gets from the cat.
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/physics/physics_components.hpp"
#include "game/world/cat_link.hpp"

namespace hc::game {

class padajiciCedule : public Component {
  public:
    CatLink kocka;
    void start() override;
    void onTriggerEnter(Collider& other) override;
    static void reflect(TypeBuilder<padajiciCedule>& t);
};

class padani : public Component {
  public:
    std::vector<Ref<GameObject>> pozice;
    void onTriggerEnter(Collider& other) override;
    static void reflect(TypeBuilder<padani>& t);
};

class pohyblivyObjekty : public Component {
  public:
    void onCollisionEnter(const Collision& c) override;
};

}  // namespace hc::game
