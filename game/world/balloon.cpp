/*
 * Moves a balloon between hanging, flying and hidden, using delayed calls to hide and Unhide.
 * uleti sets leti, which makes update lift the balloon each frame until hide puts it back out of
 * sight and plans its return. vybuchh hides it at once and shows the burst instead. The object's
 * tag is taken away while the balloon is hidden and given back by Unhide.
 */
#include "game/world/balloon.hpp"

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "game/world/cat_link.hpp"

namespace hc::game {

namespace {
constexpr const char* kBalloonTag = "Balonek";
}

void balonekBum::awake() {
    if (GameObject* s = skryt.get()) home_ = s->localPosition();
}

bool balonekBum::shown() const {
    GameObject* s = skryt.get();
    return s && s->activeSelf();
}

void balonekBum::stopAnimation() {
    if (auto* a = getComponent<Animation>()) a->setEnabled(false);
}

void balonekBum::update() {
    if (!leti) return;
    if (GameObject* s = skryt.get()) s->translate(Vec3{0.0f, kRiseSpeed * Time::deltaTime(), 0.0f}, true);
    stopAnimation();
}

void balonekBum::uleti() {
    // Only a hanging balloon can fly off; a flying one already has its way back planned.
    if (!shown() || leti) return;
    // From here update lifts the balloon by 1 metre a second, about 10 metres before hide runs.
    leti = true;
    invoke("hide", kFlyTime);
}

void balonekBum::vybuchh() {
    GameObject* s = skryt.get();
    if (!s || !s->activeSelf()) return;
    gameObject()->setTag("Untagged");
    s->setActive(false);
    if (GameObject* v = vybuch.get()) v->setActive(true);
    if (auto* sound = getComponent<AudioSource>()) sound->play();
    // A pop in single-player plans no return here; otherwise the balloon is back after 25 seconds.
    if (!singlePlayer()) invoke("Unhide", kBackAfterPopRoom);
}

void balonekBum::hide() {
    gameObject()->setTag("Untagged");
    leti = false;
    if (GameObject* s = skryt.get()) {
        s->setActive(false);
        // Moved home while hidden, so that Unhide shows it hanging in its place and not where the
        // flight ended.
        s->setLocalPosition(home_);
    }
    invoke("Unhide", singlePlayer() ? kBackAfterFlight : kBackAfterFlightRoom);
}

void balonekBum::Unhide() {
    stopAnimation();
    gameObject()->setTag(kBalloonTag);
    if (GameObject* s = skryt.get()) s->setActive(true);
}

void balonekBum::reflect(TypeBuilder<balonekBum>& t) {
    t.field("skryt", &balonekBum::skryt)
        .field("vybuch", &balonekBum::vybuch)
        .field("leti", &balonekBum::leti)
        .op("uleti", &balonekBum::uleti)
        .op("vybuchh", &balonekBum::vybuchh)
        .op("hide", &balonekBum::hide)
        .op("Unhide", &balonekBum::Unhide);
}

}  // namespace hc::game
