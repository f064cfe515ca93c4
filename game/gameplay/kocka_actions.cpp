// The timed actions the action buttons start (scratch a carpet, an armchair or a printer;
// open a cash register or a water cooler), each five seconds under the close-up camera, and
// the counter operations world components call when they notice their own event.
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/services/prefs.hpp"
#include "game/foundation/level_catalogue.hpp"
#include "game/foundation/profile_keys.hpp"
#include "game/gameplay/by_name.hpp"
#include "game/gameplay/kockaskript.hpp"
#include "game/gameplay/quest_tables.hpp"

namespace hc::game {

namespace {

using K = kockaskript;

constexpr float kActionSeconds = 5.0f;
constexpr std::string_view kWaterTank = "vodaNadrz";

bool isMarket(std::string_view scene) {
    return sceneIs(scene, SceneKind::Market);
}

// Depth first, the object itself before its children; hidden children count too, since a
// device may keep its effect object switched off until it is used.
Component* componentInTree(GameObject* g, std::string_view type) {
    if (!g) return nullptr;
    if (Component* c = componentNamed(g, type)) return c;
    for (GameObject* child : g->children())
        if (Component* c = componentInTree(child, type)) return c;
    return nullptr;
}

void playState(Animator* a, std::string_view state) {
    if (a) a->play(state);
}

}  // namespace

// ---- scratch ----

void K::skrabani() {
    setActive(kamery, 0, false);
    setActive(kamery, 1, true);
    playState(animation.get(), "C_massage");
    for (size_t i = 0; i < 3; ++i) setActive(ovladani, i, false);
    playClip(1);
    // Renamed, the target no longer matches the carpet, printer and armchair rules: leaving
    // it does not disarm the action, and it cannot be armed again.
    if (GameObject* target = kolidujiciObjekt.get()) target->setName("xx");
    invoke("skrabani2", kActionSeconds);
}

void K::printerReaction() {
    if (!callComponent(kolidujiciObjekt.get(), kWaterTank, "funkce"))
        log::info("scratched printer {} has no {} to react",
                  kolidujiciObjekt ? kolidujiciObjekt->path() : "(gone)", kWaterTank);
}

void K::skrabani2() {
    if (koberec) {
        questStep(Quest::Koberce);
        koberec = false;
    }
    if (kreslo) {
        questStep(Quest::Armchair);
        kreslo = false;
    }
    if (kopirkaTrigger) {
        // The printer smokes between the count and the banner.
        questStep(Quest::Kopirka, &K::printerReaction);
        kopirkaTrigger = false;
    }
    // The scratch button stays hidden until a contact arms it again.
    backToGameplayView();
}

// ---- open ----

void K::otevreniPokladny() {
    if (!isMarket(gameObject()->engine().activeScene().name)) return;
    pohyb2();
    setActive(kamery, 0, false);
    setActive(kamery, 1, true);
    playState(animation.get(), Prefs::getInt(keys::kTypKocky) != 0 ? "HRANI" : "D_chodai");
    for (size_t i = 0; i < 4; ++i) setActive(ovladani, i, false);
    playClip(static_cast<size_t>(Random::range(3, 4)));
    if (GameObject* target = kolidujiciObjekt.get()) target->setTag("Untagged");
    invoke("zavreniPokladny", kActionSeconds);
}

void K::otevreniVody() {
    if (!sceneIs(gameObject()->engine().activeScene().name, SceneKind::Office)) return;
    pohyb2();
    setActive(kamery, 0, false);
    setActive(kamery, 1, true);
    playState(animation.get(), Prefs::getInt(keys::kTypKocky) != 0 ? "HRANI" : "D_chodai");
    for (size_t i = 0; i < 4; ++i) setActive(ovladani, i, false);
    playClip(static_cast<size_t>(Random::range(3, 4)));
    if (GameObject* target = kolidujiciObjekt.get()) target->setTag("Untagged");
    invoke("zavreniVody", kActionSeconds);
}

void K::zavreniPokladny() {
    if (pokladna) {
        questStep(Quest::Pokladny);
        pokladna = false;
    }
    backToGameplayView();
}

void K::zavreniVody() {
    if (CoolerTrigger) {
        if (Component* tank = componentInTree(kolidujiciObjekt.get(), kWaterTank))
            tank->call("funkce");
        else
            log::info("opened cooler {} has no {} to react",
                      kolidujiciObjekt ? kolidujiciObjekt->path() : "(gone)", kWaterTank);
        questStep(Quest::Cooler);
        CoolerTrigger = false;
    }
    backToGameplayView();
}

void K::backToGameplayView() {
    playState(animation.get(), "A_idle");
    setActive(kamery, 0, true);
    setActive(kamery, 1, false);
    setActive(ovladani, 1, true);
    setActive(ovladani, 2, true);
}

// ---- counters world components call ----

void K::BallSlide() {
    questStep(Quest::BallSlide);
}
void K::BallFontana() {
    questStep(Quest::BallPool);
}
void K::rozbitMonitor() {
    questStep(Quest::Monitor);
}
void K::zapalitSklad() {
    questStep(Quest::Sklad);
}
void K::Food() {
    questStep(Quest::Food);
}
void K::cedulee() {
    questStep(Quest::Cedule);
}

}  // namespace hc::game
