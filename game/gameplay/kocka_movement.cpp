// The cat's movement core: creation, the frame step, the charged jump, turning and pause.
#include <algorithm>

#include "engine/core/input.hpp"
#include "engine/core/log.hpp"
#include "engine/services/prefs.hpp"
#include "game/foundation/profile_keys.hpp"
#include "game/gameplay/by_name.hpp"
#include "game/gameplay/kockaskript.hpp"

namespace hc::game {

namespace {

using K = kockaskript;

constexpr float kRestingJumpSpeed = 6.0f;
constexpr float kChargeRate = 1.2f;    // charge per second: full after about 0.83 s
constexpr float kLaunchWindow = 0.2f;  // seconds during which gravity acts on the ground too
constexpr float kGroundPress = -2.0f;  // keeps the cat pressed to the floor
// Falls end at this speed (m/s). Before the first jump gravity acts on the ground as well, and
// a speed left to grow for a long walk carried the cat through the seam of two floors.
constexpr float kTerminalFall = 15.0f;
constexpr float kRunThreshold = 0.6f;  // stick beyond this builds up the run
constexpr float kMinRun = 1.0f, kMaxRun = 2.7f;
constexpr float kRunAnimScale = 0.8f, kRunAnimCap = 1.6f;
constexpr float kCarouselLean = -35.0f;
// Turning slows by this fraction at full run, so fast runs keep a wider, steadier line.
constexpr float kTurnSlowdownAtFullRun = 0.25f;

bool singlePlayer() {
    return Prefs::getInt(keys::kSingle) == 1;
}

// Keeps the yaw and replaces pitch and roll.
void setLocalPitchKeepYaw(GameObject& g, float pitch) {
    g.setLocalEulerAngles({pitch, g.localEulerAngles().y, 0.0f});
}

}  // namespace

void K::awake() {
    jumpSpeedNew = kRestingJumpSpeed;
    if (!singlePlayer()) rootKocka = gameObject()->root();
    SkateRPCStart = true;
    invoke("RPCSkate", 0.5f);
    GameObject* parent = gameObject()->parent();
    controller = parent ? parent->getComponent<CharacterController>() : nullptr;
    if (!controller)
        log::error("{}: the cat's parent object has no character controller", gameObject()->path());
    if (sceneIs(gameObject()->engine().activeScene().name, SceneKind::Garden)) {
        if (CharacterController* cc = controller.get()) {
            cc->setSlopeLimit(65.0f);
            cc->setCenter({0.0f, 0.2f, 0.02f});
            cc->setHeight(0.45f);
        }
        if (!singlePlayer()) skluzavkaObjekt = gameObject()->engine().findWithTag("SkluzavkaObjekt");
    }
}

void K::update() {
    const float dt = Time::deltaTime();
    CharacterController* cc = controller.get();
    Animator* anim = animation.get();
    VirtualJoystick* stick = joystick.get();

    // 1. back key
    if (Input::getKeyDown(Key::Escape)) {
        if (!konec)
            pauza();
        else if (!nextLevelBool)
            call("NextLevel");
    }

    // 2. forward
    const Vec3 forward = gameObject()->forward();

    // 3. vertical speed; before the first jump the timer has never run, so gravity keeps
    // acting on the ground too until then.
    bool grounded = cc && cc->isGrounded();
    if (skluzavka)
        moveDirection.y = 0;  // the slide's animation carries the cat up and down
    else if (!grounded || !Jumptimer.Done() || trampoline)
        moveDirection.y = std::max(moveDirection.y - gravity * 1.2f * dt, -kTerminalFall);
    else
        moveDirection.y = kGroundPress;

    // 4. move
    // On a slide the ride's animation moves the cat: the stick waits until it is over.
    const float vertical = stick && !skluzavka ? stick->axis("Vertical") : 0.0f;
    const float axisSpeed = stick ? stick->axisSpeed("Vertical") : 0.0f;
    if (cc) cc->move(moveDirection * dt + forward * (vertical * dt * axisSpeed * speedCoefficient));
    turn(dt);

    // 5. run multiplier
    if (vertical > kRunThreshold)
        speedCoefficient += accelerationSpeed * dt;
    else
        speedCoefficient -= 7.0f * accelerationSpeed * dt;
    speedCoefficient = std::clamp(speedCoefficient, kMinRun, kMaxRun);

    // 6. run animation speed
    if (anim && anim->isInState("A_run"))
        anim->setSpeed(std::min(speedCoefficient * kRunAnimScale, kRunAnimCap));

    // 7. keyboard jump
    if (Input::getKey(Key::Space) && !skokk) zacatekSkok();
    if (Input::getKeyUp(Key::Space)) skok();

    // 8. level end
    endCheck();

    // 9. landing
    grounded = cc && cc->isGrounded();
    if (skokk && Jumptimer.Done()) {
        if (moveDirection.y < 0 && anim) anim->setBool("JumpDown", true);
        if (grounded) {
            skokk = false;
            skokkk = false;
            jumpSpeedNew = kRestingJumpSpeed;
            if (anim) {
                anim->setBool("skok", false);
                anim->setBool("JumpDown", anim->isInState("A_jump_idle"));
            }
        }
    }

    // bounce while the trampoline flag is set
    if (trampoline) {
        if (grounded && Jumptimer.Done()) {
            moveDirection.y = kGroundPress;
            takeOff();
        } else if (anim) {
            anim->setBool(moveDirection.y > 0 ? "skok" : "JumpDown", true);
        }
        if (grounded && anim) {
            anim->setBool("JumpDown", false);
            anim->setBool("skok", false);
        }
    }

    // 10. a jump takes the cat off the carousel
    GameObject* cat = kocka.get();
    if (kolotoc && skokk && cat) {
        cat->setParent(singlePlayer() ? nullptr : rootKocka.get());
        setLocalPitchKeepYaw(*cat, 0.0f);
    }

    // 11. take-off, re-applied on every grounded frame until the cat is in the air
    if (!kolotoc && grounded && skokk) takeOff();

    // 12. lean while riding
    if (kolotoc && cat) setLocalPitchKeepYaw(*cat, kCarouselLean);
}

void K::takeOff() {
    moveDirection = gameObject()->transformDirection(moveDirection);
    moveDirection.y = jumpSpeedNew;
}

void K::turn(float dt) {
    VirtualJoystick* stick = joystick.get();
    if (!stick || dt <= 0 || skluzavka) return;
    const float h = stick->axis("Horizontal");
    if (h == 0) return;
    const float run = std::clamp((speedCoefficient - kMinRun) / (kMaxRun - kMinRun), 0.0f, 1.0f);
    const float rate = turnSpeed * (1.0f - kTurnSlowdownAtFullRun * run);
    // The controller's object carries the model, so turning it turns the cat and its camera.
    CharacterController* cc = controller.get();
    GameObject* body = cc ? cc->gameObject() : gameObject();
    body->rotate({0.0f, h * rate * dt, 0.0f}, true);
}

void K::zacatekSkok() {
    CharacterController* cc = controller.get();
    if (!cc || !cc->isGrounded() || skokkk) return;
    silaSkoku += Time::deltaTime() * kChargeRate;
    if (Slider* s = skokSlider.get()) s->setValue(silaSkoku);
    if (Slider* s = SliderSkok.get()) s->setValue(silaSkoku);
    if (silaSkoku >= 1.0f) {
        skok();
        if (Slider* s = skokSlider.get()) s->setValue(0);
        if (Slider* s = SliderSkok.get()) s->setValue(0);
    }
}

void K::skok() {
    if (Slider* s = SliderSkok.get()) s->setValue(0);
    // The bar, not the field, is the charge that counts.
    if (Slider* s = skokSlider.get()) silaSkoku = s->value;
    if (skokkk) return;
    cancelInvoke("skok2");
    skokkk = true;
    if (Animator* a = animation.get()) {
        a->play("A_jump_start");
        a->setBool("skok", true);
    }
    skokk = true;
    Jumptimer.Run(kLaunchWindow);
    const KindConstants& c = kindOfScene(gameObject()->engine().activeScene().name);
    jumpSpeedNew += c.jumpBase + c.jumpGain * silaSkoku;
    silaSkoku = 0;
    if (Slider* s = skokSlider.get()) s->setValue(0);
}

void K::skok3() {
    jumpSpeedNew = kRestingJumpSpeed;
    skokkk = false;
}

void K::pohyb() {
    if (naSkatu) return;
    if (Animator* a = animation.get()) a->setBool("pohyb", true);
}

void K::pohyb2() {
    if (naSkatu) return;
    if (Animator* a = animation.get()) a->setBool("pohyb", false);
}

void K::pauza() {
    if (!konec) {
        pauzaBool = !pauzaBool;
        const bool paused = pauzaBool;
        setActive(pauseObj, 0, paused);
        setActive(pauseObj, 1, !paused);
        setActive(ovladani, 1, !paused);
        setActive(ovladani, 2, !paused);
        gameObject()->engine().setTimeScale(paused ? 0.0f : 1.0f);
    }
    callPublisher(gameObject()->engine(), "ShowCustomAd");
}

}  // namespace hc::game
