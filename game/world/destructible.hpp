#pragma once
// Breakables: an object that shatters into its broken version on a hard impact and reports to
// the cat, and the house-interior kit's knock sound that a breakable silences as it goes.
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/physics/physics_components.hpp"
#include "game/world/cat_link.hpp"

namespace hc::game {

class Destructible : public Component {
  public:
    std::string fracturedPrefab;  // prefab name of the broken version (loose pieces)
    CatLink kocka;
    float removeShards = 5.0f;  // seconds the pieces stay
    std::vector<std::string> breakSound;
    bool frac = false;
    bool Vaza = false;
    bool ukol = false;  // the cat has already counted it as food
    Ref<Rigidbody> rb;
    Vec3 dir{0.0f};
    bool trpaslik = false;  // a gnome: any touch by the cat breaks it

    // Speed of an impact that breaks (strictly greater breaks), and the delay before a new
    // breakable looks up its body and the cat.
    static constexpr float kBreakSpeed = 3.0f;
    static constexpr float kLookUpDelay = 0.5f;
    // Pieces stop taking part in physics this long after the break.
    static constexpr float kPieceSettle = 3.0f;
    // The burst: every piece leaves at its own velocity whatever it weighs (its push is its
    // mass times that), bouncing back a share of the impact and spreading out from the middle.
    // Capped so that the lightest shard moves a few centimetres a step and cannot pass through
    // a floor or a shelf.
    static constexpr float kPieceRebound = 0.3f;  // of the impact velocity, turned back
    static constexpr float kPieceSpread = 0.25f;  // of the impact speed, outwards
    static constexpr float kMaxPieceSpread = 1.5f;
    static constexpr float kMaxPieceSpeed = 4.0f;
    static constexpr float kPieceSpin = 4.0f;  // radians a second at full spread
    // The pieces' layer: the cat's controller walks over shards (its carried body still
    // pushes them) instead of being tripped and turned by them.
    static constexpr int kPieceLayer = 10;

    void awake() override;
    void onCollisionEnter(const Collision& c) override;
    // Breaks now: rewards, silences and hides the intact object, spawns the pieces.
    void Fracture();

    static void reflect(TypeBuilder<Destructible>& t);

  private:
    Task lookUp();
    void touchBreak();
    // The broken version at the body's place; null (logged) when it cannot be made.
    GameObject* spawnBroken(const Vec3& pos, const Quat& rot);
    // Pushes the pieces apart, lets them settle out of physics, schedules their end; then
    // destroys the intact object, whether or not there were pieces.
    void scatter(GameObject* group);
};

// Knocks when a loose object lands or is hit hard, while it is enabled.
class DropSound : public Component {
  public:
    std::string clip = "food_knock";
    float minSpeed = 1.5f;  // impacts this fast or slower are silent
    float volume = 0.6f;
    float minInterval = 0.15f;  // one knock per bounce, not one per touching contact

    void onCollisionEnter(const Collision& c) override;
    static void reflect(TypeBuilder<DropSound>& t);

  private:
    double lastKnock_ = -1e9;
};

}  // namespace hc::game
