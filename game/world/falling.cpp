/*
 * Turns hard impacts into reward calls on the cat, and for a television into a model swap and
 * startled people. Spadnutinazem ignores contacts for its first second, then handles one hard
 * impact and removes itself. Its messages reach components on the same object, such as rozbitaTV.
 * ScoreObject keeps no state and looks up the cat on each hard hit.
 */
#include "game/world/falling.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/random.hpp"
#include "game/foundation/level_catalogue.hpp"
#include "game/world/people.hpp"

namespace hc::game {

namespace {
bool officeScene(std::string_view scene) {
    return sceneIs(scene, SceneKind::Office);
}
}  // namespace

void Spadnutinazem::awake() {
    if (gameObject()->engine().activeScene().name == "menu") return;
    // The delay is a whole number, so the search starts after either 0 or 1 second.
    startCoroutine(lookUp(static_cast<float>(Random::range(0, 1))));
    startCoroutine(settle());
}

Task Spadnutinazem::lookUp(float delay) {
    co_await WaitSeconds{delay};
    if (singlePlayer() && !kocka) kocka.cat = findCat(gameObject()->engine());
}

Task Spadnutinazem::settle() {
    co_await WaitSeconds{kSettle};
    zacatek = false;
}

void Spadnutinazem::onCollisionEnter(const Collision& c) {
    if (zacatek || spent_) return;
    GameObject* other = c.gameObject.get();
    const bool single = singlePlayer();
    // Done before the speed test, so even a gentle touch records which player's cat was last at
    // the object.
    if (!single && other && other->compareTag(kPlayerTag))
        if (Component* k = catOn(other)) kocka.cat = k;
    if (glm::length(c.relativeVelocity) <= kHitSpeed) return;

    // The sound comes before the cat is checked, so a hard hit is heard even when nothing can be
    // counted.
    if (auto* sound = getComponent<AudioSource>()) sound->play();
    GameObject* self = gameObject();
    if (single) {
        // Without the cat nothing is counted; a later impact tries again.
        if (!kocka) return;
        // A monitor in the office makes two calls, this one and the ordinary reward below.
        if (officeScene(self->engine().activeScene().name) &&
            self->name().starts_with("mesh_office_monitor") && !done) {
            done = true;
            kocka.call("rozbitMonitor");
        }
        kocka.call(tv ? "odmenaTV" : "odmena");
    }
    if (tv) {
        // "a1" goes out first, so a person it puts into another state is no longer idle when
        // `startlePeopleNear` picks who ducks.
        self->sendMessage("a1");
        self->sendMessage("rozbitaTVevent");
        startlePeopleNear(self->engine(), self->position());
    }
    spent_ = true;
    // Removes this component only; the object stays in the level.
    self->engine().destroy(this);
}

void Spadnutinazem::reflect(TypeBuilder<Spadnutinazem>& t) {
    t.field("kocka", &Spadnutinazem::kocka)
        .field("tv", &Spadnutinazem::tv)
        .field("done", &Spadnutinazem::done)
        .field("zacatek", &Spadnutinazem::zacatek);
}

void ScoreObject::onCollisionEnter(const Collision& c) {
    if (glm::length(c.relativeVelocity) <= kHitSpeed) return;
    Component* cat = findCat(gameObject()->engine());
    if (!cat) return;
    cat->call("odmena");
    if (GameObject* other = c.gameObject.get()) other->setTag("Untagged");
}

void rozbitaTV::rozbitaTVevent() {
    if (Objekty.size() > 0 && Objekty[0]) Objekty[0]->setActive(false);
    if (Objekty.size() > 1 && Objekty[1]) Objekty[1]->setActive(true);
}

void rozbitaTV::reflect(TypeBuilder<rozbitaTV>& t) {
    t.field("Objekty", &rozbitaTV::Objekty).op("rozbitaTVevent", &rozbitaTV::rozbitaTVevent);
}

}  // namespace hc::game
