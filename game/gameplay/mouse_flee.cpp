#include "game/gameplay/mouse_flee.hpp"

#include <cmath>

#include "engine/physics/physics_components.hpp"

namespace hc::game {

namespace {

constexpr float kLookAhead = 0.3f;  // metres of clear floor a step needs
// A cat this far above or below is on another storey: it does not scare the mouse.
constexpr float kStoreyGap = 1.0f;
// Deeper than this under the next step is an edge (a stairwell, a table end): no way on.
constexpr float kMaxDrop = 0.25f;
// Tried in order: straight away, then ever further aside.
constexpr float kTurns[] = {0, 35, -35, 70, -70, 105, -105, 140, -140};

Vec3 turned(const Vec3& d, float degrees) {
    const float r = degrees * 3.14159265f / 180.0f;
    return {d.x * std::cos(r) + d.z * std::sin(r), 0, -d.x * std::sin(r) + d.z * std::cos(r)};
}

float horizontalSpeed(const GameObject& cat) {
    const GameObject* root = cat.parent() ? cat.parent() : &cat;
    if (auto* cc = root->getComponent<CharacterController>()) {
        const Vec3 v = cc->velocity();
        return std::sqrt(v.x * v.x + v.z * v.z);
    }
    return 0.0f;
}

}  // namespace

void MyskaUtek::start() {
    cat_ = gameObject()->engine().findWithTag("Player");
}

void MyskaUtek::update() {
    const float dt = Time::deltaTime();
    GameObject* cat = cat_.get();
    GameObject* self = gameObject();
    if (!cat || dt <= 0) return;
    Vec3 away = self->position() - cat->position();
    const bool sameStorey = std::fabs(away.y) < kStoreyGap;
    away.y = 0;
    const float dist = glm::length(away);
    if (sameStorey && dist < alertRadius && horizontalSpeed(*cat) > stalkSpeed) panic_ = panicTime;
    if (panic_ <= 0) return;
    panic_ -= dt;
    if (dist < 1e-4f) away = self->forward();
    away = glm::normalize(away);

    const GameObject* catRoot = cat->parent() ? cat->parent() : cat;
    Physics::SolidQuery q;
    q.hitDynamic = true;
    q.ignoreTree = self;
    const Vec3 from = self->position() + Vec3(0, bodyRadius + 0.03f, 0);
    cornered_ = true;
    for (float t : kTurns) {
        const Vec3 dir = turned(away, t);
        RaycastHit hit;
        const Vec3 to = from + dir * (kLookAhead + bodyRadius);
        bool blocked = Physics::spherecast(from, to, bodyRadius, &hit, q);
        // The cat itself is no wall to hide behind.
        if (blocked && hit.gameObject && (hit.gameObject == catRoot || hit.gameObject->parent() == catRoot))
            blocked = false;
        if (!blocked) {
            // Floor under the far end of the step, or it would run off into the air.
            RaycastHit floor;
            blocked = !Physics::raycast(to, {0, -1, 0}, &floor, bodyRadius + 0.03f + kMaxDrop);
        }
        if (blocked) continue;
        cornered_ = false;
        self->setPosition(self->position() + dir * (speed * dt));
        // Face where it runs: the mesh looks along +Z.
        self->setEulerAngles({0, std::atan2(dir.x, dir.z) * 180.0f / 3.14159265f, 0});
        break;
    }
}

void MyskaUtek::reflect(TypeBuilder<MyskaUtek>& t) {
    t.field("alertRadius", &MyskaUtek::alertRadius)
        .field("stalkSpeed", &MyskaUtek::stalkSpeed)
        .field("speed", &MyskaUtek::speed)
        .field("panicTime", &MyskaUtek::panicTime)
        .field("bodyRadius", &MyskaUtek::bodyRadius);
}

}  // namespace hc::game
