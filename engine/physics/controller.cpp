// The character controller: a kinematic capsule moved by convex sweeps.
//
// A move runs three passes, as a walking character expects:
//   up    - the upward part of the displacement, plus the step offset when walking on ground;
//   side  - the horizontal part, sliding along what it hits (walls stay vertical, walkable
//           faces may be climbed, edges only up to the step offset);
//   down  - the downward part plus the lift of the up pass: lands on a walkable surface
//           (grounded) or slides along a steeper one.
// If the lifted move lands higher up on a too-steep surface, or on something higher than the
// step offset, the step was not a step: the move is redone without the lift. Each move starts by pushing the
// capsule out of anything it overlaps (a platform that moved into it, a teleport into a wall).
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/physics/world_impl.hpp"

namespace hc::physics {

using namespace detail;

namespace {

constexpr int kMaxSlides = 5;
constexpr int kMaxRecoveries = 4;
constexpr float kMinMove = 1e-5f;
constexpr float kPenetrationTolerance = 1e-4f;
constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
// Room around what a kept move could meet: shape margins, probe rays and rounding stay inside it.
constexpr float kKeptMoveSlack = 0.1f;

float halfHeight(const ControllerSettings& s) {
    return std::max(0.5f * s.height, s.radius);
}
glm::vec3 capsuleCentre(const ControllerState& c) {
    return c.position + c.settings.center;
}
float footY(const ControllerState& c) {
    return capsuleCentre(c).y - halfHeight(c.settings);
}

bool checkSettings(const WorldImpl& w, const ControllerSettings& s, const char* what) {
    if (!finite(s.center) || !(s.radius > 0) || !std::isfinite(s.radius) || !std::isfinite(s.height) ||
        !std::isfinite(s.slopeLimit) || !(s.stepOffset >= 0) || !std::isfinite(s.stepOffset) ||
        !(s.skinWidth >= 0) || !std::isfinite(s.skinWidth))
        return w.fail(fmt::format(
            "{}: controller needs radius > 0, step offset and skin width >= 0, all finite (got radius {}, "
            "height {}, slope limit {}, step offset {}, skin width {})",
            what, s.radius, s.height, s.slopeLimit, s.stepOffset, s.skinWidth));
    return true;
}

ControllerSettings clamped(ControllerSettings s) {
    s.slopeLimit = std::clamp(s.slopeLimit, 0.0f, 90.0f);
    s.height = std::max(s.height, 2.0f * s.radius);
    return s;
}

std::unique_ptr<btCollisionShape> capsuleFor(const ControllerSettings& s) {
    return std::make_unique<btCapsuleShape>(s.radius, std::max(0.0f, s.height - 2.0f * s.radius));
}

// Solid things the controller stands on and bumps into.
bool blocks(const WorldImpl& w, const Body& self, const btCollisionObject* o) {
    const Proxy* x = proxyOf(o);
    if (!x || x->sensor || x->body == &self || x->children.empty()) return false;
    return w.layersCollide(self.layer, x->body->layer) && !w.pairIgnored(self, *x->body);
}

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const WorldImpl& w, const Body& self, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), world(w), body(self) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        return blocks(world, body, static_cast<const btCollisionObject*>(p->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    const WorldImpl& world;
    const Body& body;
    int child = -1;
};

struct ProbeCallback : btCollisionWorld::ClosestRayResultCallback {
    ProbeCallback(const btCollisionObject* only, const btVector3& from, const btVector3& to)
        : ClosestRayResultCallback(from, to), target(only) {}
    bool needsCollision(btBroadphaseProxy* p) const override { return p->m_clientObject == target; }
    const btCollisionObject* target;
};

struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
    PenetrationCallback(const WorldImpl& w, const Body& self) : world(w), body(self) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        return blocks(world, body, static_cast<const btCollisionObject*>(p->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const float d = cp.getDistance();
        if (d >= -kPenetrationTolerance) return 0;
        glm::vec3 n = toGlm(cp.m_normalWorldOnB);  // from object 1 towards object 0
        if (w0->getCollisionObject() != body.solid.get()) n = -n;
        found.push_back({n, -d});
        return 0;
    }
    struct Push {
        glm::vec3 normal;
        float depth;
    };
    const WorldImpl& world;
    const Body& body;
    std::vector<Push> found;
};

struct Sweep {
    bool hit = false;
    float distance = 0.0f;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    const btCollisionObject* object = nullptr;
    int child = -1;
};

// Bit for bit, as Bullet takes them.
bool sameBits(const glm::vec3& a, const glm::vec3& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Whether a change the log holds could alter what a kept move of `self` met: others' changes where
// they block it, inside the room the move went through. Its own placements are what its moves
// made; a teleport shows in where the next move starts.
bool mayMeet(const WorldImpl& w, const Body& self, const KeptMove& k, const Footprint& f) {
    if (f.body == self.id) return false;
    if (!f.solid || !w.layersCollide(self.layer, f.layer)) return false;
    for (int i = 0; i < 3; ++i)
        if (f.min[i] > k.max[i] || f.max[i] < k.min[i]) return false;
    return true;
}

Sweep sweep(WorldImpl& w, const Body& b, glm::vec3 motion) {
    Sweep s;
    const float len = glm::length(motion);
    if (len < kMinMove) return s;
    const glm::vec3 from = capsuleCentre(*b.controller);
    const btTransform a(btQuaternion::getIdentity(), toBt(from));
    const btTransform z(btQuaternion::getIdentity(), toBt(from + motion));
    SweepCallback cb(w, b, a.getOrigin(), z.getOrigin());
    w.world.convexSweepTest(static_cast<const btConvexShape*>(b.solid->getCollisionShape()), a, z, cb, 0.0f);
    if (!cb.hasHit()) return s;
    const glm::vec3 n = toGlm(cb.m_hitNormalWorld);
    if (glm::length(n) < 1e-6f) return s;
    s.normal = glm::normalize(n);
    // A surface we are leaving does not stop us.
    if (glm::dot(s.normal, motion) >= 0.0f) return s;
    s.hit = true;
    s.distance = cb.m_closestHitFraction * len;
    s.point = toGlm(cb.m_hitPointWorld);
    s.object = cb.m_hitCollisionObject;
    s.child = cb.child;
    return s;
}

// How far to go towards a hit so that `skin` stays between the capsule and the surface.
float travelTo(const Sweep& s, glm::vec3 dir, float skin) {
    const float approach = std::max(-glm::dot(dir, s.normal), 0.05f);
    return std::max(0.0f, s.distance - skin / approach);
}

// Whether a sweep hit lies on a flat face rather than on an edge or corner: a short ray just
// inside the contact must meet a surface facing the same way as the sweep normal.
bool onFace(WorldImpl& w, const Sweep& s) {
    const glm::vec3 h(s.normal.x, 0.0f, s.normal.z);
    const float hl = glm::length(h);
    if (hl < 1e-4f) return true;
    constexpr float kInset = 0.005f;
    const float slope = std::min(hl / std::max(s.normal.y, 0.1f), 6.0f);
    const float rise = kInset * slope + 0.01f;
    const glm::vec3 from = s.point - h / hl * kInset + kUp * rise;
    const glm::vec3 to = from - kUp * (2.0f * rise);
    ProbeCallback cb(s.object, toBt(from), toBt(to));
    w.world.rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
    if (!cb.hasHit()) return false;
    const glm::vec3 n = glm::normalize(toGlm(cb.m_hitNormalWorld));
    return glm::dot(n, s.normal) > std::cos(glm::radians(3.0f));
}

void recordHit(Body& b, const Sweep& s, glm::vec3 displacement) {
    ControllerState& c = *b.controller;
    const Proxy* x = proxyOf(s.object);
    const Shape* shape = x ? childShape(*x, s.child) : nullptr;
    if (!shape || std::find(c.hitShapes.begin(), c.hitShapes.end(), shape) != c.hitShapes.end()) return;
    ControllerHit hit;
    hit.body = x->body->id;
    hit.userId = x->body->userId;
    hit.shapeUserId = shape->desc.userId;
    hit.point = s.point;
    hit.normal = s.normal;
    hit.moveLength = glm::length(displacement);
    hit.moveDirection = hit.moveLength > 0 ? displacement / hit.moveLength : glm::vec3(0.0f);
    c.hits.push_back(hit);
    c.hitShapes.push_back(shape);
}

// Each placement is noted in `placed`.
void recover(WorldImpl& w, Body& b, std::vector<glm::vec3>& placed) {
    ControllerState& c = *b.controller;
    for (int i = 0; i < kMaxRecoveries; ++i) {
        placed.push_back(c.position);
        w.placeController(b);
        PenetrationCallback cb(w, b);
        w.world.contactTest(b.solid.get(), cb);
        if (cb.found.empty()) return;
        std::sort(cb.found.begin(), cb.found.end(), [](auto& l, auto& r) { return l.depth > r.depth; });
        // Deepest first; a contact already resolved by an earlier push adds nothing. Push out
        // to the skin width, where moves leave the capsule.
        glm::vec3 push(0.0f);
        for (const auto& p : cb.found) {
            const float need = p.depth + c.settings.skinWidth - glm::dot(push, p.normal);
            if (need > 0) push += p.normal * need;
        }
        if (glm::length(push) < 1e-6f) return;
        c.position += push;
    }
    placed.push_back(c.position);
    w.placeController(b);
}

struct Pass {
    MoveResult flags;
    bool grounded = false;
    bool lifted = false;
    bool stepFailed = false;  // the lifted move did not land on a step it may climb
};

enum class Mode { Side, Down };

void slide(WorldImpl& w, Body& b, glm::vec3 motion, Mode mode, float raised, float startFoot,
           glm::vec3 displacement, Pass& r) {
    ControllerState& c = *b.controller;
    const ControllerSettings& st = c.settings;
    const float minGroundY = std::cos(glm::radians(st.slopeLimit)) - 1e-5f;
    glm::vec3 remaining = motion;
    glm::vec3 planes[2];
    int planeCount = 0;
    for (int i = 0; i < kMaxSlides && glm::length(remaining) > kMinMove; ++i) {
        const float len = glm::length(remaining);
        const glm::vec3 dir = remaining / len;
        const Sweep s = sweep(w, b, remaining);
        if (!s.hit) {
            c.position += remaining;
            break;
        }
        const float travel = travelTo(s, dir, st.skinWidth);
        c.position += dir * travel;
        recordHit(b, s, displacement);
        const bool walkable = s.normal.y >= minGroundY;
        glm::vec3 n = s.normal;
        if (mode == Mode::Side) {
            // Walkable faces are climbed by sliding; an edge only if it is no higher than a step.
            const bool climb =
                walkable && (onFace(w, s) || s.point.y <= footY(c) - raised + st.stepOffset + 1e-4f);
            if (!climb) {
                const glm::vec3 h(n.x, 0.0f, n.z);
                if (glm::length(h) > 1e-4f) {
                    n = glm::normalize(h);
                    r.flags.sides = true;
                } else if (n.y < 0) {
                    r.flags.above = true;
                }
            }
        } else {
            // Landing after a lift: on ground no higher than a step, or the step is off.
            if (i == 0 && raised > 0)
                r.stepFailed = !walkable || s.point.y > startFoot + st.stepOffset + 1e-4f;
            if (walkable) {
                r.grounded = true;
                r.flags.below = true;
                break;
            }
            r.flags.sides = true;
        }

        const glm::vec3 leftover = remaining - dir * travel;
        if (planeCount == 2) break;  // boxed in
        planes[planeCount++] = n;
        if (planeCount == 2) {
            glm::vec3 crease = glm::cross(planes[0], planes[1]);
            const float cl = glm::length(crease);
            if (cl > 1e-3f) {
                crease /= cl;
                remaining = crease * glm::dot(leftover, crease);
            } else {  // the same plane again
                planes[0] = n;
                planeCount = 1;
                remaining = leftover - n * glm::dot(leftover, n);
            }
        } else {
            remaining = leftover - n * glm::dot(leftover, n);
        }
        if (glm::dot(remaining, motion) <= 0) break;  // never slide backwards
    }
}

Pass runPass(WorldImpl& w, Body& b, glm::vec3 displacement, float lift) {
    ControllerState& c = *b.controller;
    Pass r;
    const float startFoot = footY(c);
    const float up = std::max(displacement.y, 0.0f);
    const float down = std::max(-displacement.y, 0.0f);
    float raised = 0.0f;
    if (up + lift > kMinMove) {
        const float want = up + lift;
        const Sweep s = sweep(w, b, kUp * want);
        float moved = want;
        if (s.hit) {
            moved = travelTo(s, kUp, c.settings.skinWidth);
            recordHit(b, s, displacement);
            if (moved + 1e-4f < up) r.flags.above = true;
        }
        c.position.y += moved;
        raised = std::max(0.0f, moved - up);
    }
    r.lifted = raised > 0.0f;
    const glm::vec3 side(displacement.x, 0.0f, displacement.z);
    if (glm::length(side) > kMinMove) slide(w, b, side, Mode::Side, raised, startFoot, displacement, r);
    const float drop = down + raised;
    if (drop > kMinMove) slide(w, b, -kUp * drop, Mode::Down, raised, startFoot, displacement, r);
    return r;
}

}  // namespace

void WorldImpl::placeController(Body& b) {
    const btTransform t(btQuaternion::getIdentity(), toBt(capsuleCentre(*b.controller)));
    const bool moves = !sameTransform(b.solid->getWorldTransform(), t);
    if (moves) noteBody(b);
    b.solid->setWorldTransform(t);
    b.solid->setInterpolationWorldTransform(t);
    if (b.inWorld) updateAabb(b.solid.get());
    if (moves) noteBody(b);
}

MoveResult WorldImpl::moveController(Body& b, glm::vec3 displacement) {
    ControllerState& c = *b.controller;
    c.hits.clear();
    c.hitShapes.clear();
    if (!finite(displacement)) {
        fail("move: displacement must be finite");
        return {};
    }
    if (!b.inWorld) {
        fail("move: the controller is disabled");
        return {};
    }
    refreshAabbs();
    if (const KeptMove* k = repeatKeptMove(b, displacement)) return k->flags;
    const bool groundedBefore = c.grounded;
    const glm::vec3 entry = c.position;
    c.placed.clear();
    recover(*this, b, c.placed);
    const glm::vec3 start = c.position;
    const glm::vec3 side(displacement.x, 0.0f, displacement.z);
    const bool step = c.grounded && displacement.y <= 0.0f && glm::length(side) > kMinMove;
    Pass r = runPass(*this, b, displacement, step ? c.settings.stepOffset : 0.0f);
    if (r.stepFailed && c.position.y > start.y + 1e-4f) {
        c.position = start;
        c.hits.clear();
        c.hitShapes.clear();
        r = runPass(*this, b, displacement, 0.0f);
    }
    c.grounded = r.grounded;
    c.placed.push_back(c.position);
    placeController(b);
    keepMove(b, entry, displacement, groundedBefore, r.flags);
    return r.flags;
}

// The move's sweeps start where the recovery left the capsule and reach no further than twice the
// displacement and the step offset (up, across, down again, and once more when a step fails);
// its probes and contact tests stay within the capsule's size of the places it went.
void WorldImpl::keepMove(Body& b, glm::vec3 start, glm::vec3 displacement, bool groundedBefore,
                         const MoveResult& flags) {
    ControllerState& c = *b.controller;
    // A stale slot first, else the older one: a cat at rest may go back and forth between two
    // places a rounding apart.
    std::size_t slot = c.nextKept;
    for (std::size_t i = 0; i < c.kept.size(); ++i)
        if (!c.kept[i].valid) slot = i;
    c.nextKept = (slot + 1) % c.kept.size();
    KeptMove& k = c.kept[slot];
    k.placed.swap(c.placed);
    const ControllerSettings& st = c.settings;
    const glm::vec3 recovered = k.placed[k.placed.size() - 2] + st.center;
    const float reach = 2.0f * (glm::length(displacement) + st.stepOffset);
    glm::vec3 lo = recovered - glm::vec3(reach), hi = recovered + glm::vec3(reach);
    for (const glm::vec3& p : k.placed) {
        lo = glm::min(lo, p + st.center);
        hi = glm::max(hi, p + st.center);
    }
    const float pad = halfHeight(st) + st.skinWidth + kKeptMoveSlack;
    k.min = toBt(lo - glm::vec3(pad));
    k.max = toBt(hi + glm::vec3(pad));
    k.start = start;
    k.displacement = displacement;
    k.groundedBefore = groundedBefore;
    k.shape = b.solid->getCollisionShape();
    k.layer = b.layer;
    k.layerMask = layerMasks[static_cast<std::size_t>(b.layer)];
    k.ignored = b.ignored;
    k.end = c.position;
    k.grounded = c.grounded;
    k.flags = flags;
    k.hits = c.hits;
    k.hitShapes = c.hitShapes;
    k.revision = revision();
    k.valid = true;
    keepsMoves = true;
}

// The kept move again, when this one starts where it started, goes the same way, and nothing the
// capsule could meet on the way was changed since: its placements are made again as they were
// (each files the capsule in the broadphase), and it ends as it ended.
const KeptMove* WorldImpl::repeatKeptMove(Body& b, glm::vec3 displacement) {
    ControllerState& c = *b.controller;
    KeptMove* found = nullptr;
    for (KeptMove& k : c.kept)
        if (k.valid && sameBits(c.position, k.start) && sameBits(displacement, k.displacement) &&
            c.grounded == k.groundedBefore)
            found = &k;
    if (!found) return nullptr;
    KeptMove& k = *found;
    bool holds = b.layer == k.layer && layerMasks[static_cast<std::size_t>(b.layer)] == k.layerMask &&
                 b.ignored == k.ignored && b.solid->getCollisionShape() == k.shape &&
                 k.revision >= changesBase;
    for (std::size_t i = holds ? k.revision - changesBase : changes.size(); i < changes.size(); ++i)
        if (mayMeet(*this, b, k, changes[i])) holds = false;
    if (!holds) {
        k.valid = false;
        return nullptr;
    }
    for (const glm::vec3& p : k.placed) {
        c.position = p;
        placeController(b);
    }
    c.position = k.end;
    c.grounded = k.grounded;
    c.hits = k.hits;
    c.hitShapes = k.hitShapes;
    k.revision = revision();
    ++c.repeatedMoves;
    return &k;
}

// --- World's controller operations --------------------------------------------------------------

BodyId World::createController(const ControllerDesc& d) {
    WorldImpl& w = *impl_;
    if (!finite(d.position)) {
        w.fail("createController: position must be finite");
        return {};
    }
    if (d.layer < 0 || d.layer > 31) {
        w.fail(fmt::format("createController: layer must be 0..31 (got {})", d.layer));
        return {};
    }
    if (!checkSettings(w, d.settings, "createController")) return {};
    const ControllerSettings settings = clamped(d.settings);

    auto body = std::make_unique<Body>();
    body->type = BodyType::Kinematic;
    body->layer = d.layer;
    body->userId = d.userId;
    body->controller = std::make_unique<ControllerState>();
    body->controller->settings = settings;
    body->controller->position = d.position;
    body->controller->positionAtLastStep = d.position;

    auto shape = std::make_unique<Shape>();
    shape->serial = w.nextShapeSerial++;
    shape->id = ShapeId{shape->serial};
    shape->desc = ShapeDesc::capsule(settings.radius, settings.height, Pose{settings.center, {}});
    shape->desc.userId = d.userId;
    shape->bt = capsuleFor(settings);
    shape->body = body.get();
    w.shapesById.emplace(shape->id.value, shape.get());
    body->shapes.push_back(std::move(shape));

    body->solid = std::make_unique<btCollisionObject>();
    body->solid->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    body->solid->forceActivationState(DISABLE_DEACTIVATION);
    body->solid->setUserPointer(&body->solidProxy);

    Body& b = *body;
    const BodyId id = w.allocate(std::move(body));
    w.placeController(b);
    w.rebuild(b);
    w.placeController(b);
    w.noteBody(b);
    return id;
}

MoveResult World::move(BodyId id, glm::vec3 displacement) {
    Body* b = impl_->get(id);
    if (!b || !b->controller) return {};
    return impl_->moveController(*b, displacement);
}

bool World::isGrounded(BodyId id) const {
    const Body* b = impl_->get(id);
    return b && b->controller && b->controller->grounded;
}

std::span<const ControllerHit> World::controllerHits(BodyId id) const {
    const Body* b = impl_->get(id);
    if (!b || !b->controller) return {};
    return b->controller->hits;
}

std::size_t World::repeatedMoves(BodyId id) const {
    const Body* b = impl_->get(id);
    return b && b->controller ? b->controller->repeatedMoves : 0;
}

ControllerSettings World::controllerSettings(BodyId id) const {
    const Body* b = impl_->get(id);
    return b && b->controller ? b->controller->settings : ControllerSettings{};
}

bool World::setControllerSettings(BodyId id, const ControllerSettings& s) {
    WorldImpl& w = *impl_;
    Body* b = w.get(id);
    if (!b || !b->controller) return false;
    if (!checkSettings(w, s, "setControllerSettings")) return false;
    ControllerState& c = *b->controller;
    for (KeptMove& k : c.kept) k.valid = false;
    w.noteBody(*b);
    const ControllerSettings next = clamped(s);
    const bool reshape = next.radius != c.settings.radius || next.height != c.settings.height;
    c.settings = next;
    Shape& shape = *b->shapes.front();
    shape.desc.radius = next.radius;
    shape.desc.height = next.height;
    shape.desc.offset.position = next.center;
    if (reshape) {
        w.removeFromWorld(*b);  // Bullet must let go of the old capsule first
        shape.bt = capsuleFor(next);
        w.rebuild(*b);
    }
    w.placeController(*b);
    w.noteBody(*b);
    return true;
}

}  // namespace hc::physics
