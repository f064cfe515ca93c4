// What the contact rules start on rides: slides, carousel, trampolines and the skateboard
// offer. Getting on and off the board and the online-mode board calls live with the rides.
#include <cmath>

#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/services/prefs.hpp"
#include "game/foundation/profile_keys.hpp"
#include "game/gameplay/contact_rules.hpp"
#include "game/gameplay/kockaskript.hpp"

namespace hc::game {

namespace {

using K = kockaskript;

constexpr SlideSpec kSlides[] = {
    {"Zluta_skluzavka", 25.0f, 335.0f, true, true, 4.0f},
    {"Oranzova_skluzavka", 25.0f, 335.0f, true, true, 4.0f},
    {"Modra_skluzavka", 30.0f, 90.0f, false, false, 3.0f},
    {"Zelena_skluzavka", 15.0f, 300.0f, true, true, 2.0f},
};

bool singlePlayer() {
    return Prefs::getInt(keys::kSingle) == 1;
}

void setLocalPitchKeepYaw(GameObject& g, float pitch) {
    g.setLocalEulerAngles({pitch, g.localEulerAngles().y, 0.0f});
}

}  // namespace

const SlideSpec* slideSpec(std::string_view name) {
    for (auto& s : kSlides)
        if (s.name == name) return &s;
    return nullptr;
}

bool slideStartsAt(const SlideSpec& s, float yaw) {
    yaw = std::fmod(yaw, 360.0f);
    if (yaw < 0) yaw += 360.0f;
    return s.wraps ? (yaw <= s.low || yaw >= s.high) : (yaw > s.low && yaw < s.high);
}

// ---- slides ----

K::Flow K::ruleSlide(GameObject& o) {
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
    if (!slideStartsAt(*s, rider->eulerAngles().y)) return s->stopOtherwise ? Flow::Stop : Flow::Continue;
    if (s->name == "Zelena_skluzavka") log::info("{}", s->name);
    if (auto* a = rider->getComponent<Animator>()) {
        a->play(s->name);
        if (enabled()) a->applyRootMotion = true;
    }
    skluzavka = true;
    if (CharacterController* cc = controller.get()) cc->setSlopeLimit(20.0f);
    invoke("skluzavkaKonec", s->duration);
    return Flow::Continue;
}

void K::skluzavkaKonec() {
    if (CharacterController* cc = controller.get()) cc->setSlopeLimit(65.0f);
    if (singlePlayer() && !bezOdmeny) scoreAward(50, 149);
    if (GameObject* rider = parentObj.get())
        if (auto* a = rider->getComponent<Animator>()) a->applyRootMotion = false;
    if (GameObject* ball = mic.get()) ball->setParent(nullptr);
    // Every slide may carry a ball, not only the first of the run.
    mic = nullptr;
    parentMic = false;
    bezOdmeny = false;
    skluzavka = false;
}

void K::onCollisionStay(const Collision& c) {
    GameObject* o = c.gameObject.get();
    if (!o || !skluzavka || parentMic) return;
    if (o->tag() != "Ball" && o->tag() != "Kocka") return;
    parentMic = true;
    mic = o;
    log::info("{}", o->name());
    o->setParent(parentObj.get());
}

// ---- carousel ----

K::Flow K::ruleBoardCarousel(GameObject& o) {
    kolotoc = true;
    if (GameObject* cat = kocka.get()) {
        cat->setParent(&o);
        cat->setLocalPosition(o.localPosition());
        setLocalPitchKeepYaw(*cat, -35.0f);
    }
    return Flow::Continue;
}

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
    if (GameObject* cat = kocka.get()) setLocalPitchKeepYaw(*cat, 0.0f);
}

// ---- trampoline ----

K::Flow K::ruleTrampoline(GameObject& o) {
    trampoline = false;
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

void K::RPCSkate() {
    SkateRPCStart = false;
}

}  // namespace hc::game
