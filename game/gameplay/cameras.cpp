#include "game/gameplay/cameras.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/core/input.hpp"
#include "engine/physics/physics_components.hpp"
#include "engine/render/render_components.hpp"
#include "engine/services/prefs.hpp"
#include "game/foundation/level_catalogue.hpp"

namespace hc::game {

namespace {
constexpr float kShelfMinDistance = 1.8f;
}

// ---- follow camera ----

namespace {

constexpr float kDegrees = 57.2957795f;
constexpr float kSoftRadiusScale = 2.2f;  // the early-warning cast that eases the camera in
// Rising over an obstacle stops at this elevation: from higher up the camera looks down on
// the cat's back instead of at the cat in its room, so a side view is taken instead.
constexpr float kMaxLiftPitch = 50.0f;

Vec3 directionOf(float yawDeg, float pitchDeg) {
    const float y = yawDeg / kDegrees, p = pitchDeg / kDegrees;
    return {std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p)};
}

float wrapDegrees(float d) {
    d = std::fmod(d + 180.0f, 360.0f);
    if (d < 0) d += 360.0f;
    return d - 180.0f;
}

float yawOf(const Vec3& v) {
    return std::atan2(v.x, v.z) * kDegrees;
}

float pitchOf(const Vec3& v) {
    const float len = glm::length(v);
    return len > 1e-6f ? std::asin(std::clamp(v.y / len, -1.0f, 1.0f)) * kDegrees : 0.0f;
}

// How far the camera may go from `from` along `dir` before a sphere of `radius` touches
// something solid that is not the cat.
float clearance(const Vec3& from, const Vec3& dir, float length, float radius, const GameObject* cat) {
    if (length <= 1e-4f) return 0.0f;
    RaycastHit hit;
    Physics::SolidQuery q;
    q.ignoreTree = cat;
    if (Physics::spherecast(from, from + dir * length, radius, &hit, q)) return std::max(0.0f, hit.distance);
    return length;
}

// The casts of one camera pass: nothing moves between them, so a direction asked twice (the
// straight-back look is both the first probe and, unobstructed, the final one) is cast once.
class ClearanceCasts {
  public:
    ClearanceCasts(const Vec3& from, float length, const GameObject* cat)
        : from_(from), length_(length), cat_(cat) {}
    float operator()(const Vec3& dir, float radius) {
        for (size_t i = 0; i < count_; ++i)
            if (done_[i].radius == radius && std::memcmp(&done_[i].dir, &dir, sizeof dir) == 0)
                return done_[i].result;
        const float r = clearance(from_, dir, length_, radius, cat_);
        if (count_ < done_.size()) done_[count_++] = {dir, radius, r};
        return r;
    }

  private:
    struct Cast {
        Vec3 dir;
        float radius, result;
    };
    Vec3 from_;
    float length_;
    const GameObject* cat_;
    std::array<Cast, 12> done_{};  // a pass casts at most 12
    size_t count_ = 0;
};

float catSpeed(const GameObject* target) {
    const GameObject* root = target->parent() ? target->parent() : target;
    if (auto* cc = root->getComponent<CharacterController>()) {
        const Vec3 v = cc->velocity();
        return std::sqrt(v.x * v.x + v.z * v.z);
    }
    return 0.0f;
}

}  // namespace

void ThirdPersonCamera2::start() {
    follow = gameObject()->engine().findWithTag("Player");
    if (Prefs::hasKey("cameraInvertY")) invertY = Prefs::getInt("cameraInvertY") != 0;
    if (Prefs::hasKey("cameraComfort")) comfort = Prefs::getInt("cameraComfort") != 0;
}

void ThirdPersonCamera2::readInput(float dt) {
    const float mx = Input::getAxis("Mouse X"), my = Input::getAxis("Mouse Y");
    const float sx = Input::getAxis("CameraX"), sy = Input::getAxis("CameraY");
    const float wheel = Input::getAxis("Mouse ScrollWheel");
    const float yawIn = mx * orbitSensitivity + sx * stickOrbitSpeed * dt;
    const float pitchIn = (my * orbitSensitivity + sy * stickOrbitSpeed * dt) * (invertY ? 1.0f : -1.0f);
    if (yawIn != 0 || pitchIn != 0) {
        orbitYaw = wrapDegrees(orbitYaw + yawIn);
        orbitPitch += pitchIn;
        idle_ = 0;
    } else {
        idle_ += dt;
    }
    if (wheel != 0) zoom = std::clamp(zoom - wheel * 0.1f, zoomMin, zoomMax);
}

void ThirdPersonCamera2::lateUpdate() {
    GameObject* target = follow.get();
    if (!target) return;
    GameObject* self = gameObject();
    const float dt = Time::deltaTime();
    const Vec3 at = target->position();
    targetPosition = at + kUp * distanceUp - target->forward() * distanceAway;
    const Vec3 pivot = at + kUp * lookHeight;
    const GameObject* cat = target->parent() ? target->parent() : target;

    readInput(dt);
    const float speed = catSpeed(target);
    if (idle_ > recentreDelay && speed > 0.6f) {
        const float k = std::exp(-recentreSpeed * dt);
        orbitYaw *= k;
        orbitPitch *= k;
    }

    // The wanted direction and length seen from the look point, with the player's orbit.
    const Vec3 wanted = targetPosition - pivot;
    const float basePitch = pitchOf(wanted);
    orbitPitch = std::clamp(orbitPitch, pitchMin - basePitch, pitchMax - basePitch);
    const float wantYaw = yawOf(wanted) + orbitYaw;
    const float wantPitch = basePitch + orbitPitch;
    const float wantLength = glm::length(wanted) * zoom;

    if (!placed_) {
        // Start from where the scene put the camera, so it swings in as before.
        const Vec3 from = self->position() - pivot;
        yaw_ = yawOf(from);
        pitch_ = pitchOf(from);
        length_ = glm::length(from);
    }
    const float settle = comfort ? 2.5f : 1.0f;
    const float t = std::clamp(dt * smooth * settle, 0.0f, 1.0f);
    yaw_ = wrapDegrees(yaw_ + wrapDegrees(wantYaw - yaw_) * t);
    pitch_ += (wantPitch - pitch_) * t;
    length_ += (wantLength - length_) * t;

    float allowed = length_;
    if (collide) {
        // Backed against something: rise over it, dip under it (a shelf) or swing along it
        // (a wall), whichever opens the view most for the least turn; the choice holds until
        // another is clearly better, so the camera does not hunt.
        ClearanceCasts cast(pivot, length_, cat);
        const float flat = cast(directionOf(yaw_, pitch_), collisionRadius);
        struct Option {
            float yaw, pitch;
        };
        const float dip = std::max(pitchMin, 0.0f) - pitch_;
        // Round to the cat's front quarter only when nothing nearer behind it opens.
        const Option options[] = {{0, 0},     {0, 35},   {55, 20},   {-55, 20}, {100, 25},
                                  {-100, 25}, {150, 30}, {-150, 30}, {0, dip}};
        Option chosen{0, 0};
        if (flat < 0.6f * length_) {
            float best = -1e9f;
            const float highest = std::max(kMaxLiftPitch, pitch_);  // the player's own orbit may be higher
            for (const Option& o : options) {
                const float p = std::min(pitch_ + o.pitch, highest);
                float score = cast(directionOf(yaw_ + o.yaw, p), collisionRadius) -
                              0.004f * (std::fabs(o.yaw) + std::fabs(o.pitch));
                if (o.yaw == liftChoiceYaw_ && o.pitch == liftChoicePitch_) score += 0.15f;
                if (score > best) {
                    best = score;
                    chosen = {o.yaw, p - pitch_};
                    liftChoiceYaw_ = o.yaw;
                    liftChoicePitch_ = o.pitch;
                }
            }
        } else {
            liftChoiceYaw_ = liftChoicePitch_ = 0;
        }
        const float ease = std::clamp(dt * 3.0f, 0.0f, 1.0f);
        lift_ += (chosen.pitch - lift_) * ease;
        swing_ += (chosen.yaw - swing_) * ease;
        const Vec3 dir = directionOf(yaw_ + swing_, pitch_ + lift_);
        allowed = cast(dir, collisionRadius);
        const float soft = cast(dir, collisionRadius * kSoftRadiusScale);
        // The fat cast only warns: in a tight spot it would touch everything.
        const float want = std::min(length_, std::max(soft, 0.6f * allowed));
        if (!placed_)
            reach = want;
        else if (want < reach)
            reach += (want - reach) * std::clamp(dt * 8.0f, 0.0f, 1.0f);
        else
            reach += (want - reach) * std::clamp(dt * pullOutSpeed, 0.0f, 1.0f);
        reach = std::clamp(reach, 0.0f, allowed);  // never inside anything
    } else {
        lift_ = swing_ = 0;
        reach = length_;
    }
    placed_ = true;

    Vec3 eye = pivot + directionOf(yaw_ + swing_, pitch_ + lift_) * reach;
    if (!comfort && bob > 0 && speed > 0.05f) {
        bobPhase_ += dt * speed * 7.0f;
        eye.y += std::sin(bobPhase_) * bob * std::min(1.0f, speed / 3.0f);
    }
    self->setPosition(eye);
    if (glm::length(pivot - eye) > 1e-4f) self->lookAt(pivot);
    if (fadeOccluders) fade(eye, pivot, dt);
}

void ThirdPersonCamera2::fade(const Vec3& eye, const Vec3& pivot, float dt) {
    for (Faded& f : faded_) f.wanted = false;
    GameObject* target = follow.get();
    const GameObject* cat = target && target->parent() ? target->parent() : target;
    Physics::SolidQuery q;
    q.hitDynamic = true;
    q.ignoreTree = cat;
    // The cat's middle and its head: hiding either is losing it.
    for (const Vec3& to : {pivot, pivot + kUp * 0.15f}) {
        for (const RaycastHit& hit : Physics::linecastAll(eye, to, q)) {
            GameObject* g = hit.gameObject;
            if (!g) continue;
            for (MeshRenderer* r : g->getComponentsInChildren<MeshRenderer>()) {
                auto it = std::find_if(faded_.begin(), faded_.end(),
                                       [&](const Faded& f) { return f.renderer.get() == r; });
                if (it == faded_.end()) {
                    Faded f;
                    f.renderer = Ref<MeshRenderer>(r);
                    f.alpha = r->material.color.a;
                    f.transparent = r->material.transparent;
                    faded_.push_back(f);
                    it = faded_.end() - 1;
                }
                it->wanted = true;
            }
        }
    }
    const float k = std::clamp(dt * 6.0f, 0.0f, 1.0f);
    for (auto it = faded_.begin(); it != faded_.end();) {
        MeshRenderer* r = it->renderer.get();
        if (!r) {
            it = faded_.erase(it);
            continue;
        }
        const float goal = it->wanted ? fadeAlpha : 1.0f;
        it->now += (goal - it->now) * k;
        if (!it->wanted && it->now > 0.98f) {
            r->material.color.a = it->alpha;
            r->material.transparent = it->transparent;
            it = faded_.erase(it);
            continue;
        }
        r->material.color.a = it->alpha * it->now;
        r->material.transparent = true;
        ++it;
    }
}

void ThirdPersonCamera2::restoreFaded() {
    for (Faded& f : faded_)
        if (MeshRenderer* r = f.renderer.get()) {
            r->material.color.a = f.alpha;
            r->material.transparent = f.transparent;
        }
    faded_.clear();
}

void ThirdPersonCamera2::onDisable() {
    restoreFaded();
}

void ThirdPersonCamera2::onDestroy() {
    restoreFaded();
}

void ThirdPersonCamera2::reflect(TypeBuilder<ThirdPersonCamera2>& t) {
    t.field("distanceAway", &ThirdPersonCamera2::distanceAway)
        .field("distanceUp", &ThirdPersonCamera2::distanceUp)
        .field("smooth", &ThirdPersonCamera2::smooth)
        .field("targetPosition", &ThirdPersonCamera2::targetPosition)
        .field("follow", &ThirdPersonCamera2::follow)
        .field("lookHeight", &ThirdPersonCamera2::lookHeight)
        .field("collide", &ThirdPersonCamera2::collide)
        .field("collisionRadius", &ThirdPersonCamera2::collisionRadius)
        .field("pullOutSpeed", &ThirdPersonCamera2::pullOutSpeed)
        .field("fadeOccluders", &ThirdPersonCamera2::fadeOccluders)
        .field("fadeAlpha", &ThirdPersonCamera2::fadeAlpha)
        .field("orbitSensitivity", &ThirdPersonCamera2::orbitSensitivity)
        .field("stickOrbitSpeed", &ThirdPersonCamera2::stickOrbitSpeed)
        .field("invertY", &ThirdPersonCamera2::invertY)
        .field("pitchMin", &ThirdPersonCamera2::pitchMin)
        .field("pitchMax", &ThirdPersonCamera2::pitchMax)
        .field("zoom", &ThirdPersonCamera2::zoom)
        .field("zoomMin", &ThirdPersonCamera2::zoomMin)
        .field("zoomMax", &ThirdPersonCamera2::zoomMax)
        .field("recentreDelay", &ThirdPersonCamera2::recentreDelay)
        .field("recentreSpeed", &ThirdPersonCamera2::recentreSpeed)
        .field("comfort", &ThirdPersonCamera2::comfort)
        .field("bob", &ThirdPersonCamera2::bob)
        .field("orbitYaw", &ThirdPersonCamera2::orbitYaw)
        .field("orbitPitch", &ThirdPersonCamera2::orbitPitch)
        .field("reach", &ThirdPersonCamera2::reach);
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
    if (!sceneIs(gameObject()->engine().activeScene().name, SceneKind::Market)) return;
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
    if (GameObject* g = other.gameObject(); g && g->compareTag("regaly")) {
        ++shelvesTouched_;
        minDistance = kShelfMinDistance;
    }
}

void kamera::onTriggerExit(Collider& other) {
    // Clear of every shelf, the camera keeps its distance again.
    if (GameObject* g = other.gameObject(); g && g->compareTag("regaly") && shelvesTouched_ > 0)
        if (--shelvesTouched_ == 0) minDistance = sceneMinDistance_;
}

void kamera::onDisable() {
    // A switched-off volume leaves no exits behind: the close-up starts clear next time.
    shelvesTouched_ = 0;
    minDistance = sceneMinDistance_;
}

void kamera::reflect(TypeBuilder<kamera>& t) {
    t.field("minDistance", &kamera::minDistance)
        .field("maxDistance", &kamera::maxDistance)
        .field("smooth", &kamera::smooth)
        .field("dollyDir", &kamera::dollyDir)
        .field("distance", &kamera::distance);
}

}  // namespace hc::game
