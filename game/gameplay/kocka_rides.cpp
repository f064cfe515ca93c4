// What the contact rules start on rides: slides, carousel, trampolines and the skateboard
// offer. Getting on and off the board and the online-mode board calls live with the rides.
#include <cmath>
#include <string>

#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/services/prefs.hpp"
#include "game/foundation/level_catalogue.hpp"
#include "game/foundation/profile_keys.hpp"
#include "game/foundation/secret_skate.hpp"
#include "game/gameplay/contact_rules.hpp"
#include "game/gameplay/kockaskript.hpp"

namespace hc::game {

namespace {

using K = kockaskript;

// The name does double duty: slideSpec() looks it up by the slide object's name, and ruleSlide()
// plays the rider's animation state of the same name. The two larger numbers bound the starting
// yaw in degrees, the last is the length of the ride in seconds. Renaming a slide therefore means
// changing the object, the animation state and this row together.
constexpr SlideSpec kSlides[] = {
    {"Zluta_skluzavka", 25.0f, 335.0f, true, true, 4.0f},
    {"Oranzova_skluzavka", 25.0f, 335.0f, true, true, 4.0f},
    {"Modra_skluzavka", 30.0f, 90.0f, false, false, 3.0f},
    {"Zelena_skluzavka", 15.0f, 300.0f, true, true, 2.0f},
};

// Read from the preferences on each call, not cached. Any value other than 1 counts as online
// play.
bool singlePlayer() {
    return Prefs::getInt(keys::kSingle) == 1;
}

void setLocalPitchKeepYaw(GameObject& g, float pitch) {
    g.setLocalEulerAngles({pitch, g.localEulerAngles().y, 0.0f});
}

// Lists the same three tags as the skate rules E22 and X2. A new board tag has to be added in all
// of these places, or the online calls below return early for it.
bool isBoardTag(std::string_view tag) {
    return tag == "skate1" || tag == "skate2" || tag == "skate3";
}

constexpr float kBoardStickSpeed = 2.0f, kFootStickSpeed = 1.2f;

}  // namespace

// The result points into the static table, so it stays valid and must not be freed. Unknown names
// give null, which ruleSlide() treats as nothing to ride.
const SlideSpec* slideSpec(std::string_view name) {
    for (auto& s : kSlides)
        if (s.name == name) return &s;
    return nullptr;
}

bool slideStartsAt(const SlideSpec& s, float yaw) {
    yaw = std::fmod(yaw, 360.0f);
    // fmod keeps the sign of its input: -370 becomes -10 here, and adding 360 gives 350, inside
    // the 0 to 360 range the limits are written in.
    if (yaw < 0) yaw += 360.0f;
    // A wrapping range spans north, so one bound is enough: with 25 and 335, yaws 350 and 10 pass
    // and 180 fails. A plain range needs both and excludes its ends: with 30 and 90, 60 passes but
    // 90 does not.
    return s.wraps ? (yaw <= s.low || yaw >= s.high) : (yaw > s.low && yaw < s.high);
}

// ---- slides ----

K::Flow K::ruleSlide(GameObject& o) {
    // Touching this object ends the ride early and unpaid. The flag must be set before
    // skluzavkaKonec() runs, which reads it for the award and then clears it for the next ride.
    if (o.name() == "MrtvaZona") {
        bezOdmeny = true;
        // The end the slide scheduled would otherwise pay later after all.
        cancelInvoke("skluzavkaKonec");
        skluzavkaKonec();
        return Flow::Continue;
    }
    const SlideSpec* s = slideSpec(o.name());
    if (!s) return Flow::Continue;
    GameObject* rider = parentObj.get();
    if (!rider) {
        log::warn("{}: no parentObj to ride the slide {}", gameObject()->path(), o.name());
        return Flow::Continue;
    }
    // The wrong approach angle starts no ride. Depending on the slide, it also ends the whole rule
    // pass for this contact, so later entries of the enter table are not tried.
    if (!slideStartsAt(*s, rider->eulerAngles().y)) return s->stopOtherwise ? Flow::Stop : Flow::Continue;
    if (s->name == "Zelena_skluzavka") log::info("{}", s->name);
    // The slide's clip is drawn for a rider standing on the slide's start, facing along it:
    // line the cat up so the ride follows the ladder and the chute whatever the approach.
    if (CharacterController* cc = controller.get()) {
        GameObject* body = cc->gameObject();
        const Vec3 at = o.position();
        // Only x, z and the yaw come from the slide; the body keeps its own height.
        body->setPositionAndRotation({at.x, body->position().y, at.z},
                                     quatFromEuler({0.0f, o.eulerAngles().y, 0.0f}));
    }
    // Drops the speed left from walking or falling. While skluzavka is set, update() also holds
    // the vertical part at zero.
    moveDirection = Vec3(0.0f);
    if (auto* a = rider->getComponent<Animator>()) {
        a->play(s->name);
        if (enabled()) a->applyRootMotion = true;
    }
    // From here update() ignores the forward stick, turn() returns at once and onCollisionStay()
    // may pick up a ball.
    skluzavka = true;
    if (CharacterController* cc = controller.get()) cc->setSlopeLimit(20.0f);
    invoke("skluzavkaKonec", s->duration);
    return Flow::Continue;
}

// Reached by the timer from ruleSlide() or directly from the dead zone there. It undoes the ride's
// changes: slope limit, root motion, carried ball and flags.
void K::skluzavkaKonec() {
    if (CharacterController* cc = controller.get()) cc->setSlopeLimit(65.0f);
    if (singlePlayer() && !bezOdmeny) scoreAward(50, 149);
    if (GameObject* rider = parentObj.get())
        if (auto* a = rider->getComponent<Animator>()) a->applyRootMotion = false;
    if (GameObject* ball = mic.get()) {
        ball->setParent(nullptr);
        // Carried balls ride as kinematic bodies; let go, they roll again.
        if (auto* rb = ball->getComponent<Rigidbody>(); rb && carriedBallWasDynamic_) rb->setKinematic(false);
    }
    // Set only when onCollisionStay() itself made the ball kinematic, so a ball that was kinematic
    // before the ride stays so after it.
    carriedBallWasDynamic_ = false;
    // Every slide may carry a ball, not only the first of the run.
    mic = nullptr;
    parentMic = false;
    bezOdmeny = false;
    skluzavka = false;
}

// Contact repeats while the bodies touch, so parentMic lets just the first ball of a ride through;
// it is cleared when the ride ends.
void K::onCollisionStay(const Collision& c) {
    GameObject* o = c.gameObject.get();
    if (!o || !skluzavka || parentMic) return;
    if (o->tag() != "Ball" && o->tag() != "Kocka") return;
    parentMic = true;
    mic = o;
    log::info("{}", o->name());
    o->setParent(parentObj.get());
    // The animation carries the ball with the cat: the simulation must not pull it back.
    if (auto* rb = o->getComponent<Rigidbody>(); rb && !rb->isKinematic) {
        rb->setKinematic(true);
        carriedBallWasDynamic_ = true;
    }
}

// ---- carousel ----

K::Flow K::ruleBoardCarousel(GameObject& o) {
    // Set first because it is what guardNotRiding checks: while it holds, another carousel contact
    // cannot board the cat again.
    kolotoc = true;
    if (GameObject* cat = kocka.get()) {
        cat->setParent(&o);
        cat->setLocalPosition(o.localPosition());
        setLocalPitchKeepYaw(*cat, -35.0f);
    }
    return Flow::Continue;
}

// The cat is detached at once, but kolotoc stays set for another 0.1 s, which keeps the boarding
// rule closed while the cat moves clear.
K::Flow K::ruleLeaveCarousel(GameObject&) {
    invoke("kolotocVypnuto", 0.1f);
    if (GameObject* cat = kocka.get()) {
        cat->setParent(singlePlayer() ? nullptr : rootKocka.get());
        setLocalPitchKeepYaw(*cat, 0.0f);
    }
    return Flow::Continue;
}

void K::kolotocVypnuto() {
    kolotoc = false;
    // update() keeps applying the riding lean for as long as kolotoc is set, so the levelling done
    // in ruleLeaveCarousel() is overwritten and has to be repeated once the flag is down.
    if (GameObject* cat = kocka.get()) setLocalPitchKeepYaw(*cat, 0.0f);
}

// ---- trampoline ----

K::Flow K::ruleTrampoline(GameObject& o) {
    // A trampoline switches the bounce on until trampolineKonec: the cat keeps bouncing on
    // it for a while, and stepping off onto the floor (or the 4 s running out) ends it.
    trampoline = true;
    if (o.name() == "Arch27_066_21" && !trampolineDone) {
        log::info("trampoline {} counted", o.path());
        o.setName("Tramp");  // each trampoline counts once
        trampolineActual += 1;
        pulse(questy.size() > 4 ? questy[4].get() : nullptr);
        if (trampolineActual == trampolineMax) {
            trampolineDone = true;
            showBanner();
        }
        refreshQuestLabel(questSpec(Quest::Trampoline));
    }
    // takeOff() uses this as the upward speed of a bounce, well above the resting 6. It is drawn
    // anew on each contact.
    jumpSpeedNew = static_cast<float>(Random::range(15, 24));
    invoke("trampolineKonec", 4.0f);
    if (auto* a = o.getComponent<AudioSource>()) a->play();
    return Flow::Continue;
}

void K::trampolineKonec() {
    trampoline = false;
}

// ---- skateboard ----

K::Flow K::ruleOfferSkate(GameObject& o) {
    setActive(skateTlacitka, 0, true);
    // Slot 0 is the board shown under the cat while riding, slot 1 the board standing in the
    // level. The list may be shorter than that, so it grows before slot 1 is written.
    if (skateObjekty.size() < 2) skateObjekty.resize(2);
    skateObjekty[1] = &o;
    SkateName = o.tag();
    if (!singlePlayer())
        if (GameObject* root = rootKocka.get()) root->sendMessage("SkateName", Value(SkateName));
    return Flow::Continue;
}

K::Flow K::ruleLeaveSkate(GameObject&) {
    setActive(skateTlacitka, 0, false);
    setActive(skateTlacitka, 1, false);
    return Flow::Continue;
}

// Runs half a second after awake(). Until then sesednoutZeSkateRPC() puts the board at the stored
// position instead of under the cat.
void K::RPCSkate() {
    SkateRPCStart = false;
}

void K::nasednoutNaSkate() {
    if (sceneIs(gameObject()->engine().activeScene().name, SceneKind::Christmas)) secretSkateStopped() = true;
    // Online, mounting is only requested by message here; no local state changes before the
    // return.
    if (!singlePlayer()) {
        gameObject()->sendMessage("Skate");
        return;
    }
    if (VirtualJoystick* j = joystick.get()) j->setAxisSpeed("Vertical", kBoardStickSpeed);
    // While this is set, pohyb() and pohyb2() leave the walking animation flag alone.
    naSkatu = true;
    setActive(skateTlacitka, 0, false);
    setActive(skateTlacitka, 1, true);
    setActive(skateObjekty, 0, true);
    setActive(skateObjekty, 1, false);
}

void K::sesednoutZeSkate() {
    if (!singlePlayer()) {
        invoke("naSkatufalse", 0.2f);  // no such operation: the online cat owns the rest
        gameObject()->sendMessage("SkateZesednout");
        return;
    }
    if (VirtualJoystick* j = joystick.get()) j->setAxisSpeed("Vertical", kFootStickSpeed);
    naSkatu = false;
    setActive(skateObjekty, 0, false);
    setActive(skateObjekty, 1, true);
    GameObject* board = skateObjekty.size() > 1 ? skateObjekty[1].get() : nullptr;
    CharacterController* cc = controller.get();
    GameObject* body = cc ? cc->gameObject() : gameObject()->parent();
    // The board is left where the cat stands, facing the same way.
    if (board && body) board->setPositionAndRotation(body->position(), body->rotation());
}

void K::nasednoutNaSkate2() {
    invokeRepeating("nasednoutNaSkateRPC", 0.2f, 0.5f);
}

// Tries after 0.2 s and then every 0.5 s. Each try does nothing until SkateName holds a board tag;
// the first that gets through cancels the repetition.
void K::sesednoutZeSkate2() {
    invokeRepeating("sesednoutZeSkateRPC", 0.2f, 0.5f);
}

void K::nasednoutNaSkateRPC() {
    if (naSkatu) return;
    naSkatu = true;
    if (!isBoardTag(SkateName)) return;
    cancelInvoke("nasednoutNaSkateRPC");
    if (VirtualJoystick* j = joystick.get()) j->setAxisSpeed("Vertical", kBoardStickSpeed);
    setActive(skateTlacitka, 0, false);
    setActive(skateTlacitka, 1, true);
    setActive(skateObjekty, 0, true);
    if (skateObjekty.size() < 2) skateObjekty.resize(2);
    // Finds the board by tag rather than relying on ruleOfferSkate() having filled the slot. It
    // must precede the next line, which hides whatever slot 1 holds.
    skateObjekty[1] = gameObject()->engine().findWithTag(SkateName);
    setActive(skateObjekty, 1, false);
}

void K::sesednoutZeSkateRPC() {
    if (!isBoardTag(SkateName)) return;
    cancelInvoke("sesednoutZeSkateRPC");
    if (VirtualJoystick* j = joystick.get()) j->setAxisSpeed("Vertical", kFootStickSpeed);
    naSkatu = false;
    setActive(skateObjekty, 0, false);
    setActive(skateObjekty, 1, true);
    GameObject* board = skateObjekty.size() > 1 ? skateObjekty[1].get() : nullptr;
    if (!board) return;
    if (SkateRPCStart) {
        board->setPositionAndRotation(PoziceSkatuVector, quatFromEuler({0.0f, yRotaceSkate, 0.0f}));
        return;
    }
    GameObject* body = gameObject()->parent() ? gameObject()->parent() : gameObject();
    board->setPositionAndRotation(body->position(), body->rotation());
    // Remembered and sent on together: the position as one text with spaces between six-decimal
    // numbers, such as 1.500000 0.000000 -2.250000, the yaw as a plain number.
    PoziceSkatuVector = body->position();
    yRotaceSkate = body->eulerAngles().y;
    if (GameObject* root = rootKocka.get()) {
        root->sendMessage("SkatePozice", Value(std::to_string(PoziceSkatuVector.x) + " " +
                                               std::to_string(PoziceSkatuVector.y) + " " +
                                               std::to_string(PoziceSkatuVector.z)));
        root->sendMessage("SkateRotace", Value(yRotaceSkate));
    }
}

void K::predniCollider() {
    GameObject* slide = skluzavkaObjekt.get();
    // Without a slide object the collider and zaplyTrigger keep their last state. awake() looks
    // the slide up only in the online garden scene.
    if (!slide) return;
    distance = glm::distance(gameObject()->position(), slide->position());
    // The front collider is off close to the slide: at 9.9 units it is disabled, at exactly 10 it
    // is enabled.
    const bool on = distance >= 10.0f;
    if (Collider* c = predniKollider.get()) c->setEnabled(on);
    zaplyTrigger = on;
}

}  // namespace hc::game
