/*
 * Lights, chars, floods and smokes scenery when a candle, a ball or the cat sets it off. Trigger
 * entries start most effects, while `funkce` starts the office devices when called. Later steps
 * run through delayed calls by name, so those names must match the operations listed in `reflect`.
 * Flags, tags and an object's name record what has already happened and keep rewards from
 * repeating.
 */
#include "game/world/fire_water.hpp"

#include "engine/core/random.hpp"

namespace hc::game {

namespace {
constexpr std::string_view kCandleTag = "svicka";
constexpr std::string_view kBallTag = "Ball";
constexpr std::string_view kUntagged = "Untagged";
}  // namespace

// ---- horeni ----

void horeni::awake() {
    if (gameObject()->engine().activeScene().name == "menu") return;
    invoke("hledatKocku", static_cast<float>(Random::range(0, 1)));
}

void horeni::hledatKocku() {
    if (singlePlayer() && !kocka) kocka.cat = findCat(gameObject()->engine());
}

// Each candle contact queues its own `fire` one second later; the `hori` test there lets only the
// first light the effect and pay.
void horeni::onTriggerEnter(Collider& other) {
    if (other.gameObject()->compareTag(kCandleTag)) invoke("fire", 1.0f);
}

void horeni::fire() {
    if (hori) return;
    hori = true;
    if (GameObject* f = ohen.get()) f->setActive(true);
    if (singlePlayer()) kocka.call("odmenaVanoce");
}

void horeni::reflect(TypeBuilder<horeni>& t) {
    t.field("ohen", &horeni::ohen)
        .field("kocka", &horeni::kocka)
        .field("hori", &horeni::hori)
        .op("fire", &horeni::fire)
        .op("hledatKocku", &horeni::hledatKocku);
}

// ---- BurnEffect ----

void BurnEffect::onTriggerEnter(Collider& other) {
    if (other.gameObject()->compareTag(kCandleTag)) invoke("BurnEffectevent", 3.0f);
}

void BurnEffect::BurnEffectevent() {
    // Setting the same material again changes nothing, so repeated candle contacts need no guard
    // here.
    if (auto* r = getComponent<MeshRenderer>()) r->material = burnMat;
}

void BurnEffect::reflect(TypeBuilder<BurnEffect>& t) {
    t.field("burnMat", &BurnEffect::burnMat).op("BurnEffectevent", &BurnEffect::BurnEffectevent);
}

// ---- horeni2 ----

void horeni2::start() {
    if (singlePlayer() && !kocka) kocka.cat = findCat(gameObject()->engine());
}

void horeni2::onTriggerEnter(Collider& other) {
    // The link is tested before `done` is set, so an entry without a cat does not use up the one
    // lighting.
    if (done || !other.gameObject()->compareTag(kPlayerTag) || !kocka) return;
    kocka.call("zapalitSklad");
    done = true;
    invokeRepeating("zapal", kFirstFire, kBetweenFires);
}

// Lights one fire per call and steps `index`. Three fires light 1, 4 and 7 seconds after the cat
// enters, and all go out at 37. An unset entry still takes its turn, and an empty list stops the
// repetition at the first call.
void horeni2::zapal() {
    if (index >= 0 && static_cast<size_t>(index) < ohne.size())
        if (GameObject* f = ohne[static_cast<size_t>(index)].get()) f->setActive(true);
    ++index;
    if (static_cast<size_t>(index) >= ohne.size()) {
        cancelInvoke("zapal");
        invoke("vypni", kBurnOut);
    }
}

void horeni2::vypni() {
    for (auto& f : ohne)
        if (GameObject* g = f.get()) g->setActive(false);
}

void horeni2::reflect(TypeBuilder<horeni2>& t) {
    t.field("ohne", &horeni2::ohne)
        .field("done", &horeni2::done)
        .field("index", &horeni2::index)
        .field("kocka", &horeni2::kocka)
        .op("zapal", &horeni2::zapal)
        .op("vypni", &horeni2::vypni);
}

// ---- voda ----

void voda::start() {
    skript.cat = findCat(gameObject()->engine());
}

void voda::onTriggerEnter(Collider& other) {
    GameObject* ball = other.gameObject();
    if (!ball->compareTag(kBallTag) || !singlePlayer()) return;
    // Untagging comes before the call, so the ball cannot be counted by a second entry.
    ball->setTag(std::string(kUntagged));
    skript.call("BallFontana");
}

void voda::reflect(TypeBuilder<voda>& t) {
    t.field("skript", &voda::skript);
}

// ---- vodaNadrz ----

void vodaNadrz::funkce() {
    GameObject* self = gameObject();
    if (self->name().starts_with("xx")) {
        if (hasBurnMat()) {
            // A printer without a named part chars its own renderer; the cooler below changes only
            // `bottle`.
            MeshRenderer* r = bottle ? bottle.get() : getComponent<MeshRenderer>();
            if (r) r->material = burnMat;
        }
        if (GameObject* p = partikly.get()) p->setActive(true);
        // The new name no longer starts with "xx", so the printer branch is not taken again under
        // this name.
        self->setName("tiskarnaKonec");
        invoke("konec", kPrinterEffect);
        return;
    }
    if (GameObject* p = partikly.get()) p->setActive(true);
    // `konec` stops only the effect: the collider stays off and the changed material stays on.
    if (auto* box = getComponent<BoxCollider>()) box->setEnabled(false);
    if (MeshRenderer* r = bottle.get(); r && hasBurnMat()) r->material = burnMat;
    invoke("konec", kCoolerEffect);
}

void vodaNadrz::konec() {
    if (GameObject* p = partikly.get()) p->setActive(false);
}

void vodaNadrz::reflect(TypeBuilder<vodaNadrz>& t) {
    t.field("partikly", &vodaNadrz::partikly)
        .field("burnMat", &vodaNadrz::burnMat)
        .field("bottle", &vodaNadrz::bottle)
        .op("funkce", &vodaNadrz::funkce)
        .op("konec", &vodaNadrz::konec);
}

}  // namespace hc::game
