// The cat's half of every contact: ordered rule tables keyed by the other object's tag or
// name, score awards and the cooldowns.
#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/render/render_components.hpp"
#include "engine/services/prefs.hpp"
#include "game/foundation/level_catalogue.hpp"
#include "game/foundation/profile_keys.hpp"
#include "game/gameplay/by_name.hpp"
#include "game/gameplay/contact_rules.hpp"
#include "game/gameplay/kockaskript.hpp"

namespace hc::game {

namespace {

using K = kockaskript;
using M = ContactMatch::Kind;
using G = ContactRule::OnGuardFail;

// Effects that may count an object once give it this tag. runRules() reads the tag afresh for each
// rule, so the change already holds for the rest of the same pass.
constexpr std::string_view kUntagged = "Untagged";

// Order matters: all matching rows run from top to bottom until something stops the pass. An
// object tagged meal whose name starts with M_ triggers E8 and then E17, but in the office scene
// E8's guard fails with Stop and E17 is never reached. Each row holds the id, the match, an
// optional guard, what a failed guard does, and the effect.
const ContactRule kEnter[] = {
    {"E1", {M::Tag, {"podlaha"}}, nullptr, G::Skip, &K::ruleFloor},
    {"E2", {M::Tag, {"Vanoce"}}, nullptr, G::Skip, &K::ruleVanoce},
    {"E3", {M::Tag, {"Vanoce2"}}, nullptr, G::Skip, &K::ruleVanoce2},
    {"E4", {M::Name, {"kolotoc_karusol"}}, &K::guardNotCarouselScoreClosed, G::Stop, &K::ruleCarouselScore},
    {"E5", {M::Name, {"Pisk1", "Pisk2"}}, nullptr, G::Skip, &K::ruleSqueak},
    {"E6", {M::Tag, {"Skluzavka"}}, nullptr, G::Skip, &K::ruleSlide},
    {"E7", {M::Tag, {"karusel"}}, &K::guardNotRiding, G::Stop, &K::ruleBoardCarousel},
    {"E8", {M::Tag, {"meal"}}, &K::guardNotOffice, G::Stop, &K::ruleMeal},
    {"E9", {M::Tag, {"chicken"}}, nullptr, G::Skip, &K::ruleChicken},
    {"E10", {M::NamePrefix, {"carpet"}}, &K::guardSingle, G::Skip, &K::ruleCarpet},
    {"E11", {M::Tag, {"Pokladna"}}, &K::guardSingle, G::Skip, &K::ruleCashRegister},
    {"E12", {M::Name, {"mesh_cooler_01"}}, &K::guardSingle, G::Skip, &K::ruleCooler},
    {"E13", {M::NamePrefix, {"GIANT"}}, nullptr, G::Skip, &K::ruleMouse},
    {"E14", {M::NamePrefix, {"PREF_office_printer_02"}}, &K::guardSingle, G::Skip, &K::rulePrinter},
    {"E15", {M::Name, {"araneae_tenebrae"}}, &K::guardSingle, G::Skip, &K::ruleSpider},
    {"E16", {M::NamePrefix, {"arm", "couch", "chair", "PREF_chair_03"}}, nullptr, G::Skip, &K::ruleArmchair},
    {"E17", {M::NamePrefix, {"M_"}}, &K::guardNoCooldown, G::Skip, &K::rulePerson},
    {"E18", {M::TagAndName, {"Balonek", "Provazek"}}, nullptr, G::Skip, &K::ruleBalloonString},
    {"E19", {M::TagAndName, {"Balonek", "Balonek"}}, nullptr, G::Skip, &K::ruleBalloon},
    {"E20", {M::Tag, {"Kolotoc"}}, nullptr, G::Skip, &K::ruleCarouselRide},
    {"E21", {M::Tag, {"Trampolina"}}, nullptr, G::Skip, &K::ruleTrampoline},
    {"E22", {M::Tag, {"skate1", "skate2", "skate3"}}, &K::guardSkateOffer, G::Skip, &K::ruleOfferSkate},
};

// Counterparts to enter rules that leave something switched on, such as a button, a flag or a
// parent. An enter rule that sets such state needs a row here with the same match, or the state
// outlives the contact.
const ContactRule kLeave[] = {
    {"X1", {M::Tag, {"karusel"}}, nullptr, G::Skip, &K::ruleLeaveCarousel},
    {"X2", {M::Tag, {"skate1", "skate2", "skate3"}}, nullptr, G::Skip, &K::ruleLeaveSkate},
    {"X3", {M::Tag, {"Trampolina"}}, nullptr, G::Skip, &K::ruleLeaveTrampoline},
    {"X4", {M::NamePrefix, {"carpet"}}, nullptr, G::Skip, &K::ruleLeaveCarpet},
    {"X5", {M::NamePrefix, {"PREF_office_printer_02"}}, nullptr, G::Skip, &K::ruleLeavePrinter},
    {"X6", {M::Tag, {"Pokladna"}}, &K::guardSingle, G::Skip, &K::ruleLeaveCashRegister},
    {"X7", {M::Name, {"mesh_cooler_01"}}, &K::guardSingle, G::Skip, &K::ruleLeaveCooler},
    {"X8",
     {M::NamePrefix, {"arm", "couch", "chair", "PREF_chair_03"}},
     nullptr,
     G::Skip,
     &K::ruleLeaveArmchair},
};

// Solid collisions rather than triggers. The guards of C2 and C3 use Skip, so a finished quest
// disables its own row without ending the pass.
const ContactRule kCollide[] = {
    {"C1", {M::Tag, {"ObjectZem"}}, nullptr, G::Skip, &K::ruleKnockedDown},
    {"C2", {M::Tag, {"trashCan"}}, &K::guardKoseOpen, G::Skip, &K::ruleTrashCan},
    {"C3", {M::Tag, {"tyce"}}, &K::guardTyceOpen, G::Skip, &K::rulePole},
};

bool singlePlayer() {
    return Prefs::getInt(keys::kSingle) == 1;
}

void playAudioOf(GameObject& o) {
    if (auto* a = o.getComponent<AudioSource>()) a->play();
}

// The balloon component sits on the grandparent of the contacted part.
GameObject* balloonOf(GameObject& o) {
    // Null when the part has no parent or its parent has none.
    return o.parent() ? o.parent()->parent() : nullptr;
}

}  // namespace

// Values within one row are alternatives, except for TagAndName. Empty entries are passed over
// because every string starts with the empty string, so one of them in a prefix row would match
// every object.
bool ContactMatch::matches(std::string_view name, std::string_view tag) const {
    switch (kind) {
        case Kind::Tag:
            for (auto v : values)
                if (!v.empty() && tag == v) return true;
            return false;
        case Kind::Name:
            for (auto v : values)
                if (!v.empty() && name == v) return true;
            return false;
        case Kind::NamePrefix:
            for (auto v : values)
                if (!v.empty() && name.starts_with(v)) return true;
            return false;
        case Kind::TagAndName:
            // Here the positions have meaning: first the tag, then the name, and both must agree.
            // That is how the string and the balloon, which share the tag Balonek, reach different
            // rules.
            return tag == values[0] && name == values[1];
    }
    return false;
}

std::span<const ContactRule> triggerEnterRules() {
    return kEnter;
}
std::span<const ContactRule> triggerLeaveRules() {
    return kLeave;
}
std::span<const ContactRule> collisionStartRules() {
    return kCollide;
}

// Looks at names and tags alone: no guard is asked and no effect runs. The result is the ids in
// table order, for instance E8 and E17 for the name M_a with the tag meal. A real pass can run
// fewer, since guards, Stop and renaming by effects come into play there.
std::vector<std::string_view> matchingRules(std::span<const ContactRule> rules, std::string_view name,
                                            std::string_view tag) {
    std::vector<std::string_view> out;
    for (auto& r : rules)
        if (r.match.matches(name, tag)) out.push_back(r.id);
    return out;
}

// ---- dispatch ----

void K::runRules(std::span<const ContactRule> rules, GameObject& other) {
    Ref<GameObject> keep(&other);
    for (auto& r : rules) {
        if (!keep) return;  // an effect may have torn the object down
        // Earlier effects may have renamed or untagged the object: match what it is now.
        if (!r.match.matches(other.name(), other.tag())) continue;
        // The guard is asked only after the match, and a null guard means no condition. Stop
        // abandons the remaining rows, Skip just this one.
        if (r.guard && !(this->*r.guard)(other)) {
            if (r.onGuardFail == ContactRule::OnGuardFail::Stop) return;
            continue;
        }
        // An effect can end the pass as well; ruleSlide() does so when the cat meets certain
        // slides from the wrong side.
        if ((this->*r.effect)(other) == Flow::Stop) return;
    }
}

void K::onTriggerEnter(Collider& other) {
    if (GameObject* g = other.gameObject()) runRules(kEnter, *g);
}

void K::onTriggerExit(Collider& other) {
    if (GameObject* g = other.gameObject()) runRules(kLeave, *g);
}

void K::onCollisionEnter(const Collision& c) {
    if (GameObject* g = c.gameObject.get()) runRules(kCollide, *g);
}

// ---- score ----

void K::scoreAward(int a, int b) {
    // The score grows even when there is no label to show it.
    skore += Random::range(a, b);
    if (Label* l = scoreLabel.get()) l->text = std::to_string(skore);
}

void K::pulseScore() {
    if (Label* l = scoreLabel.get()) pulse(l->gameObject());
}

// ---- guards ----

bool K::guardNotCarouselScoreClosed(GameObject&) {
    // konecS is set 180 s after a scoring contact with the carousel. From then on E4 fails with
    // Stop, so later rows are not tried for that object either.
    return !konecS;
}
bool K::guardNotRiding(GameObject&) {
    return !kolotoc;
}
bool K::guardNotOffice(GameObject&) {
    return !sceneIs(gameObject()->engine().activeScene().name, SceneKind::Office);
}
bool K::guardSingle(GameObject&) {
    return singlePlayer();
}
bool K::guardNoCooldown(GameObject&) {
    // One cooldown serves all people: after one of them has made a sound, the others stay silent
    // too until lidiZnova().
    return !cooldownNaLidi;
}
bool K::guardSkateOffer(GameObject& o) {
    // Only skate3 is refused while the cat is already riding; the other two boards are offered
    // regardless.
    return o.tag() != "skate3" || !naSkatu;
}
bool K::guardKoseOpen(GameObject&) {
    return !koseDone;
}
bool K::guardTyceOpen(GameObject&) {
    return !tyceDone;
}

// ---- trigger enter ----

K::Flow K::ruleFloor(GameObject&) {
    // Reaching the floor ends the bouncing at once, without waiting for the 4 s timer.
    trampoline = false;
    if (Animator* a = animation.get()) {
        // JumpDown stays on only if the animator is still in the airborne state, the same test
        // update() makes on landing.
        a->setBool("JumpDown", a->isInState("A_jump_idle"));
        a->setBool("skok", false);
    }
    return Flow::Continue;
}

K::Flow K::ruleVanoce(GameObject& o) {
    scoreAward(2, 69);
    // The ornament remains for five more seconds, so its collider goes first; otherwise touching
    // it again would score again.
    if (auto* c = o.getComponent<Collider>()) c->setEnabled(false);
    playAudioOf(o);
    if (auto* v = o.getComponent<Vanoce>()) {
        if (GameObject* broken = v->rozbity.get()) broken->setActive(true);
        if (GameObject* mr = v->mr.get()) {
            if (o.name() == "Crystal_01")
                mr->setActive(false);
            else if (auto* r = mr->getComponent<MeshRenderer>())
                r->setEnabled(false);
        }
    } else {
        log::warn("ornament {} has no Vanoce data", o.path());
    }
    // The delay leaves time for the sound, which plays from a component on the ornament itself and
    // would go with it.
    gameObject()->engine().destroy(&o, 5.0f);
    return Flow::Continue;
}

K::Flow K::ruleVanoce2(GameObject& o) {
    scoreAward(2, 49);
    // Same idea as in ruleVanoce(): no second award during the two seconds before the object is
    // destroyed. Here the ornament just disappears, with no broken version to show.
    if (auto* c = o.getComponent<BoxCollider>()) c->setEnabled(false);
    if (auto* v = o.getComponent<Vanoce>()) {
        if (GameObject* mr = v->mr.get())
            if (auto* r = mr->getComponent<MeshRenderer>()) r->setEnabled(false);
    } else {
        log::warn("ornament {} has no Vanoce data", o.path());
    }
    playAudioOf(o);
    gameObject()->engine().destroy(&o, 2.0f);
    return Flow::Continue;
}

K::Flow K::ruleCarouselScore(GameObject&) {
    scoreAward(2, 14);
    // Limits how long the carousel pays: konecScoreKolotoc() closes the scoring when this runs
    // out.
    invoke("konecScoreKolotoc", 180.0f);
    return Flow::Continue;
}

K::Flow K::ruleSqueak(GameObject&) {
    scoreAward(7, 19);
    return Flow::Continue;
}

K::Flow K::ruleMeal(GameObject& o) {
    // Removing the tag means E8 cannot match this object again, so each meal advances the quest
    // once.
    o.setTag(std::string(kUntagged));
    questStep(Quest::Food);
    // That breakable was counted here already; it must not count itself again.
    if (Component* d = componentNamed(&o, "Destructible")) writeBoolField(*d, "ukol", true);
    return Flow::Continue;
}

K::Flow K::ruleChicken(GameObject& o) {
    playClip(5);
    o.setTag(std::string(kUntagged));
    o.setActive(false);
    questStep(Quest::SecretFood);
    return Flow::Continue;
}

// Carpet, printer and armchair share button 0 and the single kolidujiciObjekt slot; the flag set
// beside them tells which kind of object it is. The slot holds the object entered last.
K::Flow K::ruleCarpet(GameObject& o) {
    koberec = true;
    setActive(ovladani, 0, true);
    kolidujiciObjekt = &o;
    return Flow::Continue;
}

K::Flow K::ruleCashRegister(GameObject& o) {
    pokladna = true;
    // Cash register and cooler share button 3 in the same way as the carpet group shares button 0.
    setActive(ovladani, 3, true);
    kolidujiciObjekt = &o;
    return Flow::Continue;
}

K::Flow K::ruleCooler(GameObject& o) {
    CoolerTrigger = true;
    setActive(ovladani, 3, true);
    kolidujiciObjekt = &o;
    return Flow::Continue;
}

K::Flow K::ruleMouse(GameObject& o) {
    o.setActive(false);
    questStep(Quest::Mysi, &K::playCatchSound);
    return Flow::Continue;
}

K::Flow K::rulePrinter(GameObject& o) {
    kopirkaTrigger = true;
    setActive(ovladani, 0, true);
    kolidujiciObjekt = &o;
    return Flow::Continue;
}

K::Flow K::ruleSpider(GameObject& o) {
    bool dead = false;
    if (Component* spider = componentNamed(&o, "PavoukLife")) {
        spider->call("Damage");
        // Read after Damage, so the hit that kills is the one that counts for the quest. If the
        // field or the component is missing, the spider counts as alive and only the sound plays.
        dead = readBoolField(*spider, "deadBool").value_or(false);
    }
    if (dead)
        questStep(Quest::Pavouci, &K::playCatchSound);
    else
        playCatchSound();
    return Flow::Continue;
}

K::Flow K::ruleArmchair(GameObject& o) {
    setActive(ovladani, 0, true);
    kolidujiciObjekt = &o;
    kreslo = true;
    return Flow::Continue;
}

K::Flow K::rulePerson(GameObject& o) {
    cooldownNaLidi = true;
    // lidiZnova() reopens the rule after five seconds.
    invoke("lidiZnova", 5.0f);
    playAudioOf(o);
    return Flow::Continue;
}

K::Flow K::ruleBalloonString(GameObject& o) {
    callComponent(balloonOf(o), "balonekBum", "uleti");
    return Flow::Continue;
}

K::Flow K::ruleBalloon(GameObject& o) {
    const QuestSpec& q = questSpec(Quest::Pop);
    popActual += 1;
    pulse(questy.size() > 1 ? questy[1].get() : nullptr);
    callComponent(balloonOf(o), "balonekBum", "vybuchh");
    // With popMax at 5, the fifth balloon shows the banner. A sixth raises the count to 6, misses
    // this comparison and is cut back to 5 below, so the label never reads 6 of 5. The score still
    // grows with each further balloon.
    if (popActual == popMax && !popDone) {
        popDone = true;
        showBanner();
    }
    skore += Random::range(10, 34);
    // Online play also announces the reward by message, which scoreAward() does not do; hence the
    // separate score code here.
    if (!singlePlayer()) gameObject()->sendMessage("odmena");
    if (Label* l = scoreLabel.get()) l->text = std::to_string(skore);
    if (popActual > popMax) popActual = popMax;
    refreshQuestLabel(q);
    return Flow::Continue;
}

K::Flow K::ruleCarouselRide(GameObject& o) {
    // Without its tag the ride no longer matches E20 and counts once.
    o.setTag(std::string(kUntagged));
    questStep(Quest::Ride);
    return Flow::Continue;
}

// ---- trigger leave ----

K::Flow K::ruleLeaveTrampoline(GameObject&) {
    // Must equal kRestingJumpSpeed in the movement code. The trampoline flag is left alone here,
    // so bouncing lasts until the floor or the timer ends it, but at the ordinary speed.
    jumpSpeedNew = 6;
    return Flow::Continue;
}

// Hides the button and empties the shared slot, so that nothing keeps referring to a carpet the
// cat has left. The other leave rules for usable objects follow the same pattern.
K::Flow K::ruleLeaveCarpet(GameObject&) {
    koberec = false;
    setActive(ovladani, 0, false);
    kolidujiciObjekt = nullptr;
    return Flow::Continue;
}

K::Flow K::ruleLeavePrinter(GameObject&) {
    kopirkaTrigger = false;
    setActive(ovladani, 0, false);
    kolidujiciObjekt = nullptr;
    return Flow::Continue;
}

K::Flow K::ruleLeaveCashRegister(GameObject&) {
    pokladna = false;
    setActive(ovladani, 3, false);
    kolidujiciObjekt = nullptr;
    return Flow::Continue;
}

K::Flow K::ruleLeaveCooler(GameObject&) {
    CoolerTrigger = false;
    setActive(ovladani, 3, false);
    kolidujiciObjekt = nullptr;
    return Flow::Continue;
}

K::Flow K::ruleLeaveArmchair(GameObject&) {
    kreslo = false;
    setActive(ovladani, 0, false);
    kolidujiciObjekt = nullptr;
    return Flow::Continue;
}

// ---- collision start ----

K::Flow K::ruleKnockedDown(GameObject& o) {
    pulseScore();
    playAudioOf(o);
    // The size of the award depends on the kind of scene.
    const ScoreRange r = kindOfScene(gameObject()->engine().activeScene().name).knockedDown;
    scoreAward(r.lo, r.hi);
    // An object pays for being knocked down once; later collisions with it no longer match C1.
    o.setTag(std::string(kUntagged));
    return Flow::Continue;
}

K::Flow K::ruleTrashCan(GameObject& o) {
    // Retagged before the quest step, so the same can cannot be counted twice. Once koseDone is
    // set the guard skips this effect and the remaining cans keep their tag.
    o.setTag(std::string(kUntagged));
    questStep(Quest::Kose);
    return Flow::Continue;
}

K::Flow K::rulePole(GameObject& o) {
    o.setTag(std::string(kUntagged));
    questStep(Quest::Tyce);
    return Flow::Continue;
}

// ---- cooldowns ----

void K::lidiZnova() {
    cooldownNaLidi = false;
}

// Called by the delay set in ruleCarouselScore(); guardNotCarouselScoreClosed() reads the flag.
void K::konecScoreKolotoc() {
    konecS = true;
}

}  // namespace hc::game
