#pragma once
// Level devices: the slide's ball counter, the hidden skateboard that moves between hiding
// places, two respawners for things that fall out of the level, the switches that hide
// online-only and single-player-only objects, and a three-way toggle for menus.
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/physics/physics_components.hpp"
#include "engine/ui/widgets.hpp"
#include "game/world/cat_link.hpp"

namespace hc::game {

// At the top of a slide: a ball (tag "Ball") that gets there counts once.
class micTrigger : public Component {
  public:
    CatLink skript;
    void start() override;
    void onTriggerEnter(Collider& other) override;
    static void reflect(TypeBuilder<micTrigger>& t);
};

// A hidden skateboard: every 15 s it moves to one of its first four hiding points and shows
// itself two times in three. Mounting a board in the Christmas level stops every hidden
// board for the rest of the program (`vypnuto`).
class Spawn_tajnySkate : public Component {
  public:
    std::vector<Ref<GameObject>> body;  // hiding points, at least four
    // The board moved and hidden. Delayed calls skip inactive objects, so a board that hides
    // itself would never come back: scenes put this on a holder and name the board here.
    // Unset, the own object moves (and, once hidden, stays hidden).
    Ref<GameObject> skate;
    static bool& vypnuto();

    static constexpr float kPeriod = 15.0f;

    void awake() override;
    void ZmenaPozice();
    static void reflect(TypeBuilder<Spawn_tajnySkate>& t);
};

// Puts its object back at `startPosition` whenever it falls below `underY`.
class Spawner : public Component {
  public:
    Vec3 startPosition{0.0f};
    float underY = -10.0f;
    void start() override;
    void update() override;
    static void reflect(TypeBuilder<Spawner>& t);
};

// Drops its object from a random height over a random spot of a rectangle (x, z, width,
// depth); again whenever it touches `RespawnCollider`.
class RespawnController : public Component {
  public:
    float StartingMinHeight = 20;
    float StartingMaxHeight = 40;
    Vec4 StartingRange{-5, -5, 10, 10};
    Ref<Collider> RespawnCollider;

    void start() override;
    void onCollisionEnter(const Collision& c) override;
    void onTriggerEnter(Collider& other) override;
    void Spawn();
    static void reflect(TypeBuilder<RespawnController>& t);
};

// A light ball the cat rolls along: touching it sends it rolling away from the cat, since the
// cat's mover stops at solid things instead of shoving them.
class Kickable : public Component {
  public:
    float speed = 1.6f;  // metres per second the ball rolls off at
    void onCollisionEnter(const Collision& c) override;
    void onCollisionStay(const Collision& c) override { onCollisionEnter(c); }
    static void reflect(TypeBuilder<Kickable>& t);
};

// Hides its object in single-player play.
class NotRat : public Component {
  public:
    void start() override;
};

// Hides its object in an online room.
class PokudMp : public Component {
  public:
    void start() override;
};

// Three objects carrying toggles: exactly one ends up on. A scene may wire the three once
// (`easy`, `med`, `hard`) and bind the one-word operations to buttons; `follow`, when set, is a
// slider from 0 to 1 whose third picks the toggle (at start and through `Nearest`).
class SelectDifficulty : public Component {
  public:
    Ref<GameObject> easy, med, hard;
    Ref<Slider> follow;

    void SelectEasy(GameObject* first, GameObject* second, GameObject* third);
    void SelectMed(GameObject* first, GameObject* second, GameObject* third);
    void SelectHard(GameObject* first, GameObject* second, GameObject* third);
    void Easy() { SelectEasy(easy.get(), med.get(), hard.get()); }
    void Med() { SelectMed(easy.get(), med.get(), hard.get()); }
    void Hard() { SelectHard(easy.get(), med.get(), hard.get()); }
    void Nearest(float value);
    void start() override;
    static void reflect(TypeBuilder<SelectDifficulty>& t);

  private:
    static void select(int which, GameObject* first, GameObject* second, GameObject* third);
};

}  // namespace hc::game
