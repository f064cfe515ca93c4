/*
 * Counts a meal once when it is shifted or tipped from the pose it settled in. `settle` records
 * that pose and finds the cat, and `update` compares against it on each frame until the tag is
 * gone.
 */
#include "game/world/meal.hpp"

#include <cmath>

#include "engine/physics/physics_components.hpp"

namespace hc::game {

void LooseMeal::awake() {
    Physics::ignoreLayerCollision(kCatControllerLayer, kLooseMealLayer);
    startCoroutine(settle());
}

Task LooseMeal::settle() {
    co_await WaitSeconds{kSettle};
    rest_ = gameObject()->position();
    restUp_ = gameObject()->up();
    settled_ = true;
    if (singlePlayer() && !kocka) kocka.cat = findCat(gameObject()->engine());
}

void LooseMeal::update() {
    GameObject* g = gameObject();
    if (!settled_ || !g->compareTag(kMealTag)) return;
    const bool moved = glm::length(g->position() - rest_) > moveLimit;
    // Rounding can push the dot product just past 1, where `acos` gives NaN. That would fail the
    // `<=` test below and count an untouched meal, hence the clamp.
    const float tilt = glm::degrees(std::acos(std::clamp(glm::dot(g->up(), restUp_), -1.0f, 1.0f)));
    if (!moved && tilt <= tipLimit) return;
    // Without the cat (a menu preview, a room of several players) it stays a meal.
    if (!singlePlayer() || !kocka) return;
    g->setTag("Untagged");
    kocka.call("Food");
}

void LooseMeal::reflect(TypeBuilder<LooseMeal>& t) {
    t.field("kocka", &LooseMeal::kocka)
        .field("moveLimit", &LooseMeal::moveLimit)
        .field("tipLimit", &LooseMeal::tipLimit);
}

}  // namespace hc::game
