/*
 * Reacts to things entering zones or bumping props: a fallen sign is reported to the cat, a fallen
 * cat is moved to a random spot, and a touched body gets a push.
 */
#include "game/world/zones.hpp"

#include "engine/core/random.hpp"

namespace hc::game {

void padajiciCedule::start() {
    kocka.cat = findCat(gameObject()->engine());
}

void padajiciCedule::onTriggerEnter(Collider& other) {
    GameObject* sign = other.gameObject();
    if (!sign->compareTag("cedule")) return;
    // Dropping the tag makes each sign count once, even if it bounces back in.
    sign->setTag("Untagged");
    // A cat that came after the scene started is still told.
    if (!kocka) kocka.cat = findCat(gameObject()->engine());
    kocka.call("cedulee");
}

void padajiciCedule::reflect(TypeBuilder<padajiciCedule>& t) {
    t.field("kocka", &padajiciCedule::kocka);
}

void padani::onTriggerEnter(Collider& other) {
    GameObject* g = other.gameObject();
    if (!g->compareTag(kPlayerTag) || pozice.empty()) return;
    // The empty list was refused above, so the upper bound is at least 0.
    const int i = Random::range(0, static_cast<int>(pozice.size()) - 1);
    GameObject* spot = pozice[static_cast<size_t>(i)].get();
    if (!spot) return;
    // The tagged model rides on the cat's root, which carries the mover.
    GameObject* root = g->parent() ? g->parent() : g;
    root->setLocalPosition(spot->position());
}

void padani::reflect(TypeBuilder<padani>& t) {
    t.field("pozice", &padani::pozice);
}

void pohyblivyObjekty::onCollisionEnter(const Collision& c) {
    GameObject* other = c.gameObject.get();
    if (!other || !other->compareTag(kPlayerTag)) return;
    // The push has a fixed direction, whatever side the cat came from.
    if (auto* body = getComponent<Rigidbody>()) body->addForce(Vec3{1.0f, 1.0f, 1.0f});
}

}  // namespace hc::game
