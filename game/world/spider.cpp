/*
 * Puts creatures to sleep and wakes them by the cat's distance, and lets bites kill a spider. The
 * trigger component halts everything shortly after the start, wakes it on the cat's contact and
 * halts it again when the cat leaves. The life component links to it through one flag: death sets
 * stop, after which the trigger wakes nothing any more.
 */
#include "game/world/spider.hpp"

#include <array>

#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "game/world/cat_link.hpp"

namespace hc::game {

namespace {

// The clips a halt looks for, in this order; the first playing one freezes.
constexpr std::array<std::string_view, 6> kHaltOrder = {"Sitidle",       "Lookaround", "Duck",
                                                        "Work_computer", "Idle1",      "MOVE"};

}  // namespace

// ---- animationON_Off ----

void animationON_Off::start() {
    if (SplineFollower* f = Spline.get()) Spliny = f->pathObject();
    startCoroutine(startup());
}

Task animationON_Off::startup() {
    // Enter is still true during this wait, so stay contacts are ignored. Clearing it after the
    // halt lets a cat already standing inside wake the creature at its next contact.
    co_await WaitSeconds{kStartupDelay};
    halt(true);
    Enter = false;
}

void animationON_Off::halt(bool firstTime) {
    if (Animation* a = anim.get())
        for (std::string_view name : kHaltOrder)
            if (a->isPlaying(name)) {
                Animation::State* s = a->state(name);
                if (firstTime && name == "MOVE") s->speed = kCrawlSpeed;
                s->enabled = false;  // frozen where it is
                break;
            }
    if (SplineFollower* f = Spline.get()) f->setEnabled(false);
    if (GameObject* p = Spliny.get()) p->setActive(false);
    if (GameObject* h = HealthBar.get()) h->setActive(false);
}

void animationON_Off::onTriggerStay(Collider& other) {
    // Enter limits the wake-up to once per visit.
    if (stop || Enter || !other.gameObject()->compareTag(kPlayerTag)) return;
    log::info("ddd");
    Enter = true;
    if (Animation* a = anim.get()) a->play();
    if (SplineFollower* f = Spline.get()) f->setEnabled(true);
    if (GameObject* p = Spliny.get()) p->setActive(true);
    if (GameObject* h = HealthBar.get()) h->setActive(true);
}

void animationON_Off::onTriggerExit(Collider& other) {
    GameObject* g = other.gameObject();
    if (!g->compareTag(kPlayerTag) && !g->compareTag("Kocka")) return;
    Enter = false;
    halt(false);
    // A dead creature's death clip may run while the cat stays near; its animation is stopped when
    // the cat leaves.
    if (stop)
        if (Animation* a = anim.get()) a->stop();
}

void animationON_Off::reflect(TypeBuilder<animationON_Off>& t) {
    t.field("anim", &animationON_Off::anim)
        .field("Spline", &animationON_Off::Spline)
        .field("HealthBar", &animationON_Off::HealthBar)
        .field("stop", &animationON_Off::stop)
        .field("Enter", &animationON_Off::Enter)
        .field("Spliny", &animationON_Off::Spliny);
}

// ---- PavoukLife ----

void PavoukLife::start() {
    anim = getComponent<Animation>();
    FS = getComponent<SplineFollower>();
}

void PavoukLife::Damage() {
    // Bites of 20 to 49 empty the initial 100 in three to five: two take 98 at most.
    LifeEnergy -= Random::range(kBiteMin, kBiteMax);
    if (Slider* s = slider.get()) s->setValue(static_cast<float>(LifeEnergy));
    // The bite shows: the body flinches and squeaks (the death below has its own look).
    if (auto* voice = getComponent<AudioSource>()) voice->play();
    if (LifeEnergy > 0)
        for (auto* a : gameObject()->getComponentsInChildren<Animation>())
            if (a != anim.get() && a->state("bite")) a->play("bite");
    if (LifeEnergy <= 0) dead();
}

void PavoukLife::dead() {
    deadBool = true;
    // Hides the slider's parent, so the whole bar goes and not just the slider.
    if (Slider* s = slider.get())
        if (GameObject* bar = s->gameObject()->parent()) bar->setActive(false);
    if (SplineFollower* f = FS.get()) {
        f->setEnabled(false);
        if (GameObject* p = f->pathObject()) p->setActive(false);
    }
    gameObject()->setName("deadSpider");
    // Without this, a returning cat would start the animation and show the path and bar again.
    if (animationON_Off* t = trigger.get()) t->stop = true;
    if (Animation* a = anim.get()) a->play("deathNormal");
}

void PavoukLife::reflect(TypeBuilder<PavoukLife>& t) {
    t.field("LifeEnergy", &PavoukLife::LifeEnergy)
        .field("anim", &PavoukLife::anim)
        .field("trigger", &PavoukLife::trigger)
        .field("slider", &PavoukLife::slider)
        .field("deadBool", &PavoukLife::deadBool)
        .field("FS", &PavoukLife::FS)
        .op("Damage", &PavoukLife::Damage)
        .op("dead", &PavoukLife::dead);
}

}  // namespace hc::game
