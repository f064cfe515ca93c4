#pragma once
// Things that score when they hit something hard: a fallen or pushed object (once), a
// television that swaps to its broken model, and an object that scores on every hard hit.
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/physics/physics_components.hpp"
#include "game/world/cat_link.hpp"

namespace hc::game {

class Spadnutinazem : public Component {
  public:
    CatLink kocka;
    bool tv = false;
    bool done = false;    // the office monitor was counted
    bool zacatek = true;  // settling after the level starts: impacts are ignored

    static constexpr float kHitSpeed = 2.0f;  // strictly faster impacts count
    static constexpr float kSettle = 1.0f;

    void awake() override;
    void onCollisionEnter(const Collision& c) override;
    static void reflect(TypeBuilder<Spadnutinazem>& t);

  private:
    Task lookUp(float delay);
    Task settle();
    bool spent_ = false;  // removed, but a contact of the same step may still arrive
};

class ScoreObject : public Component {
  public:
    static constexpr float kHitSpeed = 3.5f;
    void onCollisionEnter(const Collision& c) override;
};

class rozbitaTV : public Component {
  public:
    std::vector<Ref<GameObject>> Objekty;  // [0] intact, [1] broken

    void rozbitaTVevent();
    static void reflect(TypeBuilder<rozbitaTV>& t);
};

}  // namespace hc::game
