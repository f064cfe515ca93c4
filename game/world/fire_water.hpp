#pragma once
// Fire and water: decorations a candle sets alight, the charred look a candle leaves, the
// warehouse that burns fire by fire, the fountain that counts balls, and the office devices
// (printer, water cooler) that smoke or spill once used.
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/physics/physics_components.hpp"
#include "engine/render/render_components.hpp"
#include "game/world/cat_link.hpp"

namespace hc::game {

// Catches fire one second after a candle (tag "svicka") touches it; burns for good, pays once.
class horeni : public Component {
  public:
    Ref<GameObject> ohen;  // the fire effect, inactive until lit
    CatLink kocka;
    bool hori = false;

    void awake() override;
    void onTriggerEnter(Collider& other) override;
    void fire();
    void hledatKocku();
    static void reflect(TypeBuilder<horeni>& t);
};

// Three seconds after a candle touches it, its renderer takes the charred material.
class BurnEffect : public Component {
  public:
    MaterialDesc burnMat;
    void onTriggerEnter(Collider& other) override;
    void BurnEffectevent();
    static void reflect(TypeBuilder<BurnEffect>& t);
};

// The warehouse: the cat walking in lights its fires one every 3 s; all go out 30 s after the
// last one. Lit once.
class horeni2 : public Component {
  public:
    std::vector<Ref<GameObject>> ohne;
    bool done = false;
    int index = 0;
    CatLink kocka;

    static constexpr float kFirstFire = 1.0f, kBetweenFires = 3.0f, kBurnOut = 30.0f;

    void start() override;
    void onTriggerEnter(Collider& other) override;
    void zapal();
    void vypni();
    static void reflect(TypeBuilder<horeni2>& t);
};

// The fountain's (or pool's) water: a ball (tag "Ball") that falls in counts once.
class voda : public Component {
  public:
    CatLink skript;
    void start() override;
    void onTriggerEnter(Collider& other) override;
    static void reflect(TypeBuilder<voda>& t);
};

// An office device the cat uses up: a scratched printer (named "xx" by the cat) smokes for
// 20 s and stays charred; an opened water cooler spills for 7 s and keeps its empty bottle.
class vodaNadrz : public Component {
  public:
    Ref<GameObject> partikly;  // the effect, inactive at rest
    MaterialDesc burnMat;      // the used-up look; left at its default it changes nothing
    Ref<MeshRenderer> bottle;  // the part that changes its look; may be unset

    static constexpr float kPrinterEffect = 20.0f, kCoolerEffect = 7.0f;

    void funkce();
    void konec();
    static void reflect(TypeBuilder<vodaNadrz>& t);

  private:
    bool hasBurnMat() const { return !(burnMat == MaterialDesc{}); }
};

}  // namespace hc::game
