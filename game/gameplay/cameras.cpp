#include "game/gameplay/cameras.hpp"

#include <algorithm>

#include "engine/physics/physics_components.hpp"

namespace hc::game {

namespace {
constexpr float kShelfMinDistance = 1.8f;
}

// ---- follow camera ----

void ThirdPersonCamera2::start() {
    follow = gameObject()->engine().findWithTag("Player");
}

void ThirdPersonCamera2::lateUpdate() {
    GameObject* target = follow.get();
    if (!target) return;
    GameObject* self = gameObject();
    const Vec3 at = target->position();
    targetPosition = at + kUp * distanceUp - target->forward() * distanceAway;
    const float t = std::clamp(Time::deltaTime() * smooth, 0.0f, 1.0f);
    self->setPosition(glm::mix(self->position(), targetPosition, t));
    if (glm::length(at - self->position()) > 1e-4f) self->lookAt(at);
}

void ThirdPersonCamera2::reflect(TypeBuilder<ThirdPersonCamera2>& t) {
    t.field("distanceAway", &ThirdPersonCamera2::distanceAway)
        .field("distanceUp", &ThirdPersonCamera2::distanceUp)
        .field("smooth", &ThirdPersonCamera2::smooth)
        .field("targetPosition", &ThirdPersonCamera2::targetPosition)
        .field("follow", &ThirdPersonCamera2::follow);
}

// ---- dolly camera ----

void kamera::awake() {
    const Vec3 local = gameObject()->localPosition();
    distance = glm::length(local);
    // A camera placed on its pivot has no direction to dolly along.
    dollyDir = distance > 0 ? local / distance : Vec3(0.0f);
    sceneMinDistance_ = minDistance;
}

void kamera::update() {
    if (gameObject()->engine().activeScene().name != "market") return;
    GameObject* self = gameObject();
    GameObject* pivot = self->parent();
    if (!pivot) return;
    const Vec3 desired = pivot->transformPoint(dollyDir * maxDistance);
    RaycastHit hit;
    if (Physics::linecast(pivot->position(), desired, &hit))
        distance = std::clamp(hit.distance, minDistance, maxDistance);
    else
        distance = maxDistance;
    const float t = std::clamp(Time::deltaTime() * smooth, 0.0f, 1.0f);
    self->setLocalPosition(glm::mix(self->localPosition(), dollyDir * distance, t));
}

void kamera::onTriggerEnter(Collider& other) {
    if (GameObject* g = other.gameObject(); g && g->compareTag("regaly")) minDistance = kShelfMinDistance;
}

void kamera::onTriggerExit(Collider& other) {
    // Away from the shelves the camera may keep its distance again.
    if (GameObject* g = other.gameObject(); g && g->compareTag("regaly")) minDistance = sceneMinDistance_;
}

void kamera::reflect(TypeBuilder<kamera>& t) {
    t.field("minDistance", &kamera::minDistance)
        .field("maxDistance", &kamera::maxDistance)
        .field("smooth", &kamera::smooth)
        .field("dollyDir", &kamera::dollyDir)
        .field("distance", &kamera::distance);
}

}  // namespace hc::game
