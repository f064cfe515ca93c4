/*
 * Runs a Bullet world behind id handles: callers create bodies, hang shapes on them, step time and
 * cast rays or spheres, and get plain event and hit records back. The enabled shapes of a body are
 * sorted into a solid and a sensor collision object, and each carries a Proxy as its user pointer,
 * which is how Bullet's callbacks find the body again. A step runs Bullet once, pulls sensors
 * after their bodies, logs what moved and diffs the contacts against the last ones to make events.
 * Boxes, resting pairs, manifolds and casts are cached, so a change that alters what a cast can
 * meet is logged through noteBody, and one that alters filtering drops the resting pairs. Rejected
 * input stores a message for lastError and yields an empty result; nothing is thrown for it.
 */
#include "engine/physics/world.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/physics/world_impl.hpp"

namespace hc::physics {

using namespace detail;

// The factories only fill in fields and check nothing. addShape validates the description through
// makeShape, so a box with a zero half extent can be described here but is refused there.
ShapeDesc ShapeDesc::box(glm::vec3 halfExtents, Pose offset) {
    ShapeDesc d;
    d.kind = ShapeKind::Box;
    d.halfExtents = halfExtents;
    d.offset = offset;
    return d;
}

ShapeDesc ShapeDesc::sphere(float radius, Pose offset) {
    ShapeDesc d;
    d.kind = ShapeKind::Sphere;
    d.radius = radius;
    d.offset = offset;
    return d;
}

// The height is the whole capsule, caps included: makeShape takes two radii off before handing it
// to Bullet. Radius 0.3 and height 1.8 give a cylinder part of 1.8 - 0.6 = 1.2.
ShapeDesc ShapeDesc::capsule(float radius, float height, Pose offset) {
    ShapeDesc d;
    d.kind = ShapeKind::Capsule;
    d.radius = radius;
    d.height = height;
    d.offset = offset;
    return d;
}

ShapeDesc ShapeDesc::convex(std::vector<glm::vec3> points, Pose offset) {
    ShapeDesc d;
    d.kind = ShapeKind::Convex;
    d.points = std::move(points);
    d.offset = offset;
    return d;
}

namespace detail {

bool finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Tests for NaN and infinity only. A finite rotation of the wrong length passes, and callers put
// it through normalized() before Bullet sees it.
bool finite(const Pose& p) {
    const glm::quat& q = p.rotation;
    return finite(p.position) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
           std::isfinite(q.w);
}

namespace {

// The order of the arguments does not matter: (7, 3) and (3, 7) both give 3 in the high half and 7
// in the low half. The key holds slot indices without generations, so a pair must be erased before
// a slot is given to another body.
std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
    if (a > b) std::swap(a, b);
    return (std::uint64_t{a} << 32) | b;
}

// Exact comparison on purpose: it only decides whether a lone shape can do without a compound
// around it. The same rotation written as w = -1 fails the test, which costs a compound but places
// the shape correctly.
bool isIdentity(const Pose& p) {
    return p.position == glm::vec3(0.0f) && p.rotation == glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// Bullet expects unit rotations. A quaternion too short to divide by becomes the identity, so an
// all-zero rotation means "not rotated" and does not turn into NaN.
Pose normalized(Pose p) {
    float len = glm::length(p.rotation);
    p.rotation = len > 1e-6f ? p.rotation / len : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return p;
}

// Velocity of a point fixed to the body: v + w x r. It reads the values recordPreStep took before
// the solver ran, so an event carries the speed of the impact and not what was left after it. With
// no linear velocity, spin (0, 0, 2) and a point one unit along x from the origin, the result is
// (0, 2, 0).
glm::vec3 pointVelocity(const Body& b, glm::vec3 p) {
    return b.preLinear + glm::cross(b.preAngular, p - b.preOrigin);
}

// Largest distance of any point from the line through a and b, the plane through a, b, c:
// a convex hull needs a real volume.
bool hasVolume(const std::vector<glm::vec3>& pts) {
    // Needs at least one point; makeShape has already turned away fewer than four. The searches go
    // from a point to a line to a plane: farthest from a, then farthest from the line through
    // both, then farthest from the plane of all three.
    const glm::vec3 a = pts[0];
    auto farthestFrom = [&](auto dist) {
        std::size_t best = 0;
        float bestD = -1.0f;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            float d = dist(pts[i]);
            if (d > bestD) bestD = d, best = i;
        }
        return std::pair{best, bestD};
    };
    constexpr float kTiny = 1e-4f;
    auto [ib, db] = farthestFrom([&](glm::vec3 p) { return glm::length(p - a); });
    // These early returns also protect the normalize calls that follow, which would divide by zero
    // for coincident or collinear points.
    if (db < kTiny) return false;
    const glm::vec3 ab = glm::normalize(pts[ib] - a);
    auto [ic, dc] = farthestFrom([&](glm::vec3 p) { return glm::length(glm::cross(p - a, ab)); });
    if (dc < kTiny) return false;
    const glm::vec3 n = glm::normalize(glm::cross(pts[ib] - a, pts[ic] - a));
    // For the unit square (0,0,0), (1,0,0), (0,1,0), (1,1,0) the first search finds the far corner
    // at 1.41, the second a side corner 0.71 off the diagonal, and this one finds 0 because every
    // point lies in the plane, so the square is refused.
    auto [id, dd] = farthestFrom([&](glm::vec3 p) { return std::abs(glm::dot(p - a, n)); });
    (void)id;
    return dd >= kTiny;
}

// Bullet takes a plain function here; the owning WorldImpl travels as the world user info set in
// the constructor. Being a pre-tick callback, it runs before Bullet changes any velocity in the
// step.
void preTick(btDynamicsWorld* world, btScalar dt) {
    static_cast<WorldImpl*>(world->getWorldUserInfo())->recordPreStep(dt);
}

// A version of what the narrowphase sees of an object, new whenever its placement or shape
// differs from the last look (once a step).
std::uint32_t observe(Proxy& x, const btCollisionObject& o, std::uint32_t step) {
    // An object can be in many pairs of one step. The first pair does the comparison and the rest
    // reuse its version.
    if (x.seenStep == step) return x.version;
    x.seenStep = step;
    // Adding a child to a compound keeps the shape's address, so the pointer alone would miss it.
    // The compound's update revision catches that case; other shapes have none and use -1.
    const btCollisionShape* shape = o.getCollisionShape();
    const int revision =
        shape && shape->isCompound()
            ? static_cast<int>(static_cast<const btCompoundShape*>(shape)->getUpdateRevision())
            : -1;
    if (shape != x.seenShape || revision != x.seenRevision || !sameTransform(o.getWorldTransform(), x.seen)) {
        x.seen = o.getWorldTransform();
        x.seenShape = shape;
        x.seenRevision = revision;
        ++x.version;
    }
    return x.version;
}

// Trigger volumes at rest (a sleeping prop's sensor on the floor, the idle cat's) were run
// through the narrowphase every step. A pair met two steps in a row with neither object changed
// holds a manifold that another pass would leave as it is, and no solver reads a trigger's
// manifold, so it is left alone until one of them changes. Pairs that respond to contact always
// go through Bullet's own pass.
void restingNearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    Proxy* x0 = proxyOf(o0);
    Proxy* x1 = proxyOf(o1);
    // Bullet's own callback does nothing at all for such a pair (two objects at rest, say).
    if (!d.needsCollision(o0, o1)) return;
    // The cast relies on this callback being installed only on the world's own Dispatcher, as the
    // constructor does.
    WorldImpl& w = static_cast<Dispatcher&>(d).owner;
    if (!x0 || !x1 || (o0->hasContactResponse() && o1->hasContactResponse())) {
        ++w.narrowphaseRuns;
        btCollisionDispatcher::defaultNearCallback(pair, d, info);
        return;
    }
    const std::uint32_t step = w.stepCount;
    const std::uint32_t v0 = observe(*x0, *o0, step), v1 = observe(*x1, *o1, step);
    // The key keeps the order in which the pair stores its proxies and uses Bullet's unique ids.
    // refreshBroadphaseProxy makes new proxies, which is one reason its callers also forget the
    // resting pairs.
    const std::uint64_t key = (std::uint64_t{static_cast<std::uint32_t>(pair.m_pProxy0->m_uniqueId)} << 32) |
                              static_cast<std::uint32_t>(pair.m_pProxy1->m_uniqueId);
    if (w.restingPairs.size() > 4096) w.forgetRestingPairs();  // pairs long gone; forgetting is always safe
    // Taken after the possible clearing above, since clearing the map would leave this reference
    // dangling.
    PairRest& r = w.restingPairs[key];
    const bool same =
        r.algorithm && r.algorithm == pair.m_algorithm && r.v0 == v0 && r.v1 == v1 && r.lastStep + 1 == step;
    // Two unchanged passes have to be on record before one is skipped. Met first at step 10, the
    // pair runs and times becomes 1; at step 11 it runs again and times becomes 2; from step 12 on
    // it is skipped. A changed version, a new algorithm or a missed step starts the count again at
    // 1.
    if (same && r.times >= 2) {
        // The step is noted even when the work is skipped. Otherwise the next step would see a gap
        // in lastStep and run the pair again.
        r.lastStep = step;
        return;
    }
    // Counted before each real pass because collectContacts reads a count of zero as "no manifold
    // was rewritten in this step".
    ++w.narrowphaseRuns;
    btCollisionDispatcher::defaultNearCallback(pair, d, info);
    r.times = same ? r.times + 1 : 1;
    r.algorithm = pair.m_algorithm;
    r.v0 = v0;
    r.v1 = v1;
    r.lastStep = step;
}

// Copies ids and values out, so the event stays usable after its body or shape is gone. The
// contact's pointers are followed here, so this must run while both shapes and their bodies are
// still alive.
ContactEvent makeEvent(const Contact& c, EventKind kind) {
    ContactEvent e;
    e.kind = kind;
    e.bodyA = c.a->body->id;
    e.bodyB = c.b->body->id;
    e.userA = c.a->body->userId;
    e.userB = c.b->body->userId;
    e.shapeUserA = c.a->desc.userId;
    e.shapeUserB = c.b->desc.userId;
    e.point = c.point;
    e.normal = c.normal;
    e.relativeVelocity = c.relativeVelocity;
    return e;
}

EventKind endKind(const Contact& c) {
    return c.trigger ? EventKind::TriggerLeave : EventKind::CollisionExit;
}

}  // namespace

// Decides which overlapping boxes become pairs at all; Bullet's own groups are left wide open in
// addToWorld. It is asked when a pair is first found, so a change to layers or ignored pairs needs
// a refreshBroadphaseProxy to take effect on pairs that exist.
bool Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const Proxy* x0 = proxyOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const Proxy* x1 = proxyOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    // The same-body test keeps a body's sensor from reporting the body's own solid, which sits at
    // the same place.
    if (!x0 || !x1 || x0->body == x1->body) return false;
    // A body with no enabled solid shapes still has an object in the world with the empty shape;
    // it must not pair with anything.
    if (x0->children.empty() || x1->children.empty()) return false;
    const Body& a = *x0->body;
    const Body& b = *x1->body;
    if (!impl_.layersCollide(a.layer, b.layer) || impl_.pairIgnored(a, b)) return false;
    // Between two solids, contact matters only if at least one can be pushed, so static against
    // kinematic is dropped. A sensor only reports, so there it is enough that one of the two
    // bodies counts as moving.
    if (!x0->sensor && !x1->sensor) return a.type == BodyType::Dynamic || b.type == BodyType::Dynamic;
    return a.moving() || b.moving();
}

WorldImpl::WorldImpl() {
    // All bits set: every layer collides with every other until setLayersCollide clears a bit.
    layerMasks.fill(0xFFFFFFFFu);
    world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
    // The last argument makes this a pre-tick callback. Without it Bullet would call after the
    // step, when the solver has already changed the velocities.
    world.setInternalTickCallback(&preTick, this, true);
    dispatcher.setNearCallback(&restingNearCallback);
    // Static objects only move by teleport, which refreshes their bounds itself.
    world.setForceUpdateAllAabbs(false);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
}

WorldImpl::~WorldImpl() {
    // Bullet's world must not outlive the objects it points at, nor they it.
    for (auto& slot : slots)
        if (slot.body) removeFromWorld(*slot.body);
    slots.clear();
}

// An id names a slot and the generation it was issued for. Once body {5, 1} is removed, slot 5
// moves to generation 2, so the old id yields null even when another body lives there. Callers
// must handle null.
Body* WorldImpl::get(BodyId id) const {
    if (!id || id.index >= slots.size()) return nullptr;
    const Slot& s = slots[id.index];
    return s.generation == id.generation ? s.body.get() : nullptr;
}

Shape* WorldImpl::getShape(ShapeId id) const {
    auto it = shapesById.find(id.value);
    return it == shapesById.end() ? nullptr : it->second;
}

// Const so that queries can report errors too, and always false so that a bool method can end with
// "return w.fail(...)".
bool WorldImpl::fail(std::string message) const {
    error = std::move(message);
    return false;
}

bool WorldImpl::layersCollide(int a, int b) const {
    // The range test comes first because a negative index or a shift by 32 or more would be
    // undefined. Reading one direction is enough, since setLayersCollide writes both.
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (layerMasks[static_cast<std::size_t>(a)] >> b) & 1u;
}

bool WorldImpl::pairIgnored(const Body& a, const Body& b) const {
    // The filter asks this for each candidate pair, so the usual case of no ignored pairs is
    // settled before any hashing.
    return !ignoredPairs.empty() && ignoredPairs.count(pairKey(a.id.index, b.id.index)) != 0;
}

void WorldImpl::addToWorld(Body& b) {
    // Safe to call again, and it does nothing for a disabled body. rebuild relies on that: it ends
    // here whatever the state, and a disabled body simply stays out until setEnabled.
    if (b.inWorld || !b.enabled) return;
    forgetRestingPairs();
    constexpr int kGroup = btBroadphaseProxy::DefaultFilter;
    constexpr int kMask = btBroadphaseProxy::AllFilter;
    // A controller has no btRigidBody and goes in as a plain collision object. removeFromWorld
    // must branch the same way, because Bullet keeps rigid bodies in lists of their own.
    if (btRigidBody* rb = b.rigid())
        world.addRigidBody(rb, kGroup, kMask);
    else
        world.addCollisionObject(b.solid.get(), kGroup, kMask);
    if (b.sensor) world.addCollisionObject(b.sensor.get(), kGroup, kMask);
    b.inWorld = true;
}

void WorldImpl::removeFromWorld(Body& b) {
    if (!b.inWorld) return;
    forgetRestingPairs();
    if (btRigidBody* rb = b.rigid())
        world.removeRigidBody(rb);
    else
        world.removeCollisionObject(b.solid.get());
    if (b.sensor) world.removeCollisionObject(b.sensor.get());
    b.inWorld = false;
}

void WorldImpl::syncSensor(Body& b) {
    if (!b.sensor) return;
    // The sensor is a separate Bullet object that the solver does not move, so it is copied onto
    // the solid after each change of place. Its broadphase box does not follow from the transform
    // alone, hence the update.
    b.sensor->setWorldTransform(b.solid->getWorldTransform());
    if (b.inWorld) updateAabb(b.sensor.get());
}

void DynamicsWorld::updateAabbs() {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        // With the force flag off, only active objects are refreshed. Sensors have deactivation
        // disabled and so always take part, while a static object counts on its mover to update
        // its box.
        if (m_forceUpdateAllAabbs || o->isActive()) owner_.updateAabb(o);
    }
}

// Bullet damps the velocities of every dynamic body and predicts where it goes each step, the
// sleeping ones included. A body with no velocity at all stays without (damping scales it), and
// its prediction follows only from its placement and the step: while both are what they were at
// the last prediction and the prediction is still in place, making it again would change nothing.
void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    // Compares bytes against +0 in all four lanes, the unused fourth included. A -0 or a leftover
    // in the fourth lane counts as moving, which costs one more prediction and never skips one
    // that is needed.
    auto still = [](const btRigidBody& rb) {
        static constexpr float kZero[4] = {0, 0, 0, 0};
        return std::memcmp(&rb.getLinearVelocity(), kZero, sizeof kZero) == 0 &&
               std::memcmp(&rb.getAngularVelocity(), kZero, sizeof kZero) == 0;
    };
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* rb = m_nonStaticRigidBodies[i];
        if (rb->isStaticOrKinematicObject()) continue;
        Proxy* x = proxyOf(rb);
        Body* b = x ? x->body : nullptr;
        btTransform& to = rb->getInterpolationWorldTransform();
        // Each remembered input is compared bit for bit, the time step too. A changed velocity,
        // pose, step or overwritten prediction fails one of the tests and the prediction is made
        // anew.
        if (b && b->predictedAtRest && std::memcmp(&b->predictedDt, &timeStep, sizeof timeStep) == 0 &&
            still(*rb) &&
            std::memcmp(&rb->getWorldTransform(), &b->predictedFrom, sizeof(btTransform)) == 0 &&
            std::memcmp(&to, &b->predictedTo, sizeof(btTransform)) == 0)
            continue;
        rb->applyDamping(timeStep);
        rb->predictIntegratedTransform(timeStep, to);
        if (!b) continue;
        // Read after damping, so the flag describes the velocity the prediction was made from.
        b->predictedAtRest = still(*rb);
        b->predictedDt = timeStep;
        b->predictedFrom = rb->getWorldTransform();
        b->predictedTo = to;
    }
}

// Bullet refreshes the box of every active object each step and we again before casts, though
// sensors, kinematic bodies and controllers mostly stand still. This gives Bullet's answer
// (updateSingleAabb) at less cost: the box is worked out again only when the placement or the
// shape changed, and a box that stays inside its broadphase leaf is filed as setAabb files it
// there (the leaf and the pairs untouched, the proxy moved to the head of the current stage's
// list, which decides when it passes to the fixed tree). Everything else goes through Bullet:
// boxes leaving their leaf, proxies in the fixed tree.
void WorldImpl::updateAabb(btCollisionObject* o) {
    Proxy* x = proxyOf(o);
    auto* p = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
    const btCollisionShape* shape = o->getCollisionShape();
    // The short path needs our Proxy for its cache, a broadphase handle, a shape, and a proxy in
    // the moving tree. STAGECOUNT marks the fixed tree, from which only Bullet can bring a proxy
    // back.
    if (!x || !p || !shape || p->stage == btDbvtBroadphase::STAGECOUNT) {
        world.updateSingleAabb(o);
        return;
    }
    // A moving dynamic body's box also covers where it is predicted to go.
    const bool swept = world.getDispatchInfo().m_useContinuous &&
                       o->getInternalType() == btCollisionObject::CO_RIGID_BODY &&
                       !o->isStaticOrKinematicObject();
    const int revision =
        shape->isCompound()
            ? static_cast<int>(static_cast<const btCompoundShape*>(shape)->getUpdateRevision())
            : -1;
    const btTransform& t = o->getWorldTransform();
    const btTransform& ti = o->getInterpolationWorldTransform();
    // The interpolation transform counts only for swept boxes; for the others it does not enter
    // the box, and comparing it would only cause needless work.
    if (shape != x->boxShape || revision != x->boxRevision || swept != x->boxSwept ||
        std::memcmp(&t, &x->boxAt, sizeof t) != 0 || (swept && std::memcmp(&ti, &x->boxTo, sizeof ti) != 0)) {
        // Widened by the contact threshold lane by lane, the fourth left as it is, and merged
        // lane by lane, the fourth too, as Bullet does.
        auto widened = [&](const btTransform& at, btVector3& lo, btVector3& hi) {
            shape->getAabb(at, lo, hi);
            for (int i = 0; i < 3; ++i) {
                lo[i] -= gContactBreakingThreshold;
                hi[i] += gContactBreakingThreshold;
            }
        };
        btVector3 lo, hi;
        widened(t, lo, hi);
        if (swept) {
            btVector3 lo2, hi2;
            widened(ti, lo2, hi2);
            for (int i = 0; i < 4; ++i) {
                if (lo2[i] < lo[i]) lo[i] = lo2[i];
                if (hi[i] < hi2[i]) hi[i] = hi2[i];
            }
            x->boxTo = ti;
        }
        x->boxAt = t;
        x->boxShape = shape;
        x->boxRevision = revision;
        x->boxSwept = swept;
        x->boxMin = lo;
        x->boxMax = hi;
    }
    const btVector3& lo = x->boxMin;
    const btVector3& hi = x->boxMax;
    const btScalar dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
    const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
    // Boxes with a diagonal of a million units or more (1e12 is its square) are left to Bullet,
    // which has its own handling for oversized moving objects. A NaN extent fails the "less than"
    // as well and goes the same way.
    if (!(o->isStaticObject() || dx * dx + dy * dy + dz * dz < btScalar(1e12)) ||
        !Intersect(p->leaf->volume, box) || !p->leaf->volume.Contain(box)) {
        world.updateSingleAabb(o);
        return;
    }
    btDbvtBroadphase& bp = broadphase;
    ++bp.m_updates_call;
    // Unlinks the proxy from its stage list: links[0] is the previous entry and links[1] the next.
    // An entry without a previous one is the head, so the root pointer itself has to move on.
    if (p->links[0])
        p->links[0]->links[1] = p->links[1];
    else
        bp.m_stageRoots[p->stage] = p->links[1];
    if (p->links[1]) p->links[1]->links[0] = p->links[0];
    p->m_aabbMin = lo;
    p->m_aabbMax = hi;
    // The stage may change only after the unlinking above, which still needs the old stage to find
    // the right root. From here on the proxy becomes the new head of the current stage.
    p->stage = bp.m_stageCurrent;
    p->links[0] = nullptr;
    p->links[1] = bp.m_stageRoots[p->stage];
    if (p->links[1]) p->links[1]->links[0] = p;
    bp.m_stageRoots[p->stage] = p;
}

void WorldImpl::refreshAabbs() {
    // step marks the boxes stale because Bullet computes them before it moves the bodies. The
    // first cast after a step pays for the refresh, and later casts find the flag cleared.
    if (!aabbsStale) return;
    world.updateAabbs();
    aabbsStale = false;
}

// Applies type, mass, gravity and material to the Bullet body.
static void applyDynamics(WorldImpl& w, Body& b) {
    btRigidBody* rb = b.rigid();
    if (!rb) return;
    // Both type flags are cleared first, so that each branch below adds just its own and nothing
    // remains from an earlier type.
    int flags = rb->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.type == BodyType::Dynamic) {
        btVector3 inertia(0, 0, 0);
        // With no solid children there is no shape to take an inertia from, and zero would leave
        // the body unable to turn. A tenth of the mass stands in on each axis: mass 20 gives 2.
        if (b.solidProxy.children.empty())
            inertia.setValue(0.1f * b.mass, 0.1f * b.mass, 0.1f * b.mass);
        else
            rb->getCollisionShape()->calculateLocalInertia(b.mass, inertia);
        rb->setMassProps(b.mass, inertia);
        rb->setCollisionFlags(flags);
        // A body that was kinematic is in DISABLE_DEACTIVATION, a state Bullet's normal setter
        // does not leave. Without forcing it, the now dynamic body could never fall asleep.
        if (rb->getActivationState() == DISABLE_DEACTIVATION) rb->forceActivationState(ACTIVE_TAG);
        rb->activate(true);
    } else {
        // A mass of zero makes Bullet treat the body as immovable, and setMassProps then sets the
        // static flag by itself. The collision flags are therefore written after it; the other way
        // round a kinematic body would end up static.
        rb->setMassProps(0.0f, btVector3(0, 0, 0));
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        if (b.type == BodyType::Kinematic) {
            rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            rb->forceActivationState(DISABLE_DEACTIVATION);
        } else {
            rb->setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
            rb->forceActivationState(ACTIVE_TAG);
        }
    }
    // setMassProps changes only the local inertia; the world tensor used by the solver has to be
    // derived again from it and the current rotation.
    rb->updateInertiaTensor();
    // The flag is needed besides the zero vector: Bullet gives the world's gravity to each dynamic
    // body without the flag when it is added, and rebuild adds bodies again and again.
    if (b.useGravity) {
        rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(w.world.getGravity());
    } else {
        rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(btVector3(0, 0, 0));
    }
    // Bullet scales velocity by (1 - damping)^dt, so this damping makes it decay as exp(-drag *
    // dt). Drag 0 gives 0, drag 1 gives about 0.632 (36.8 % of the speed left after a second), and
    // no drag leaves Bullet's 0 to 1 range.
    rb->setDamping(1.0f - std::exp(-b.drag), 1.0f - std::exp(-b.angularDrag));
    rb->setFriction(b.friction);
    rb->setRestitution(b.restitution);
}

// Sorts the enabled shapes again and builds both collision objects from them. The body is taken
// out first because Bullet files a rigid body by its static flag and shape at the time it is
// added, and neither may change under it.
void WorldImpl::rebuild(Body& b) {
    ++shapeRebuilds;
    removeFromWorld(b);
    b.solidProxy.forgetBox();  // new shapes may take the old ones' addresses
    b.sensorProxy.forgetBox();
    b.solidProxy.children.clear();
    b.sensorProxy.children.clear();
    // The order of these lists is the order of the compound children, and contacts and casts name
    // a shape by that index. A controller's shape is solid whatever its trigger flag says.
    for (auto& s : b.shapes) {
        if (!s->enabled) continue;
        if (!b.controller && (b.trigger || s->desc.trigger))
            b.sensorProxy.children.push_back(s.get());
        else
            b.solidProxy.children.push_back(s.get());
    }

    auto& solids = b.solidProxy.children;
    if (b.controller) {
        b.solid->setCollisionShape(solids.empty() ? static_cast<btCollisionShape*>(&emptyShape)
                                                  : solids.front()->bt.get());
    } else {
        // Three cases: no solid gives the shared empty shape, a single shape with no offset is
        // used directly, and anything else needs a compound to hold the offsets.
        btCollisionShape* root = &emptyShape;
        b.solidRoot.reset();
        if (solids.size() == 1 && isIdentity(solids.front()->desc.offset)) {
            root = solids.front()->bt.get();
        } else if (!solids.empty()) {
            auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(solids.size()));
            for (Shape* s : solids) compound->addChildShape(toBt(s->desc.offset), s->bt.get());
            root = compound.get();
            b.solidRoot = std::move(compound);
        }
        b.solid->setCollisionShape(root);
        // Comes after setCollisionShape, since the inertia is computed from the shape, and before
        // addToWorld, since the type flags decide how Bullet files the body.
        applyDynamics(*this, b);
    }

    auto& sensors = b.sensorProxy.children;
    if (sensors.empty()) {
        b.sensor.reset();
        b.sensorRoot.reset();
    } else {
        // A compound even for a single sensor shape, so that addIncrementally finds one to extend.
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(sensors.size()));
        for (Shape* s : sensors) compound->addChildShape(toBt(s->desc.offset), s->bt.get());
        if (!b.sensor) b.sensor = std::make_unique<btCollisionObject>();
        b.sensor->setCollisionShape(compound.get());
        b.sensorRoot = std::move(compound);
        b.sensor->setUserPointer(&b.sensorProxy);
        // Contacts are still found but push nothing. The sensor of a dynamic body is marked
        // kinematic as well, because syncSensor places it and no forces do.
        b.sensor->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                    (b.type == BodyType::Static ? btCollisionObject::CF_STATIC_OBJECT
                                                                : btCollisionObject::CF_KINEMATIC_OBJECT));
        b.sensor->forceActivationState(DISABLE_DEACTIVATION);
        // Placed before it enters the world, so that its first broadphase box is already the right
        // one.
        b.sensor->setWorldTransform(b.solid->getWorldTransform());
    }
    addToWorld(b);
}

// Returns false with the body untouched when it cannot help, and the caller then does a full
// rebuild. The body stays in the world throughout, which keeps its pairs and contacts.
bool WorldImpl::addIncrementally(Body& b, Shape& s) {
    // Only into a compound that already exists: the first shapes of a body (none, one, two)
    // take the full rebuild, which is then small.
    if (b.controller || !s.enabled) return false;
    const bool sensor = b.trigger || s.desc.trigger;
    btCompoundShape* compound = nullptr;
    if (sensor)
        compound = b.sensor ? b.sensorRoot.get() : nullptr;
    else if (b.solidRoot && b.solidRoot->isCompound())
        compound = static_cast<btCompoundShape*>(b.solidRoot.get());
    if (!compound) return false;
    // The child's index in Bullet's compound is its index in the proxy: contacts name it so.
    compound->addChildShape(toBt(s.desc.offset), s.bt.get());
    contactsStale = true;
    if (sensor) {
        b.sensorProxy.children.push_back(&s);
        if (b.inWorld) updateAabb(b.sensor.get());
    } else {
        b.solidProxy.children.push_back(&s);
        applyDynamics(*this, b);  // the compound's inertia comes from its bounds: no walk
        if (b.inWorld) updateAabb(b.solid.get());
    }
    return true;
}

void WorldImpl::endContactsOf(const Body* body, const Shape* shape) {
    // Exactly one of the two arguments is meant to be set; a given body takes precedence over the
    // shape.
    auto touches = [&](const Contact& c) {
        if (body) return c.a->body == body || c.b->body == body;
        return c.a == shape || c.b == shape;
    };
    // The events wait in pendingEvents for the next step, which hands them out first. This has to
    // run before the shape or body is freed, because contacts hold raw pointers.
    for (const Contact& c : contacts)
        if (touches(c)) pendingEvents.push_back(makeEvent(c, endKind(c)));
    std::erase_if(contacts, touches);
    // Forces the next collectContacts to read the manifolds. Merely restating the shortened list
    // would lose a pair that still touches or touches again; a real read reports it as a new
    // contact.
    contactsStale = true;
}

void WorldImpl::recordPreStep(float dt) {
    // Counted before collision detection, so that restingNearCallback sees the number of the step
    // in progress.
    ++stepCount;
    for (auto& slot : slots) {
        Body* b = slot.body.get();
        if (!b || !b->inWorld || b->type == BodyType::Static) continue;
        if (b->controller) {
            ControllerState& c = *b->controller;
            // A controller is placed, not simulated, so its velocity is the distance covered since
            // the last step: 0.1 units in a dt of 0.02 is 5 per second. The position is stored
            // right after as the start for the next step.
            b->preLinear = dt > 0 ? (c.position - c.positionAtLastStep) / dt : glm::vec3(0.0f);
            b->preAngular = glm::vec3(0.0f);
            b->preOrigin = toGlm(b->solid->getWorldTransform().getOrigin());
            c.positionAtLastStep = c.position;
        } else if (btRigidBody* rb = b->rigid()) {
            b->preLinear = toGlm(rb->getLinearVelocity());
            b->preAngular = toGlm(rb->getAngularVelocity());
            b->preOrigin = toGlm(rb->getCenterOfMassPosition());
        }
    }
}

void WorldImpl::collectContacts() {
    const int count = dispatcher.getNumManifolds();
    // Reuse is allowed only if nothing asked for a fresh read, no narrowphase pass ran, and Bullet
    // lists the very same manifolds in the same order. Each one alone would miss a change: a
    // manifold can be refilled in place, for example.
    bool untouched =
        !contactsStale && narrowphaseRuns == 0 && static_cast<std::size_t>(count) == contactsFrom.size();
    for (int i = 0; untouched && i < count; ++i)
        untouched = dispatcher.getManifoldByIndexInternal(i) == contactsFrom[static_cast<std::size_t>(i)];
    if (untouched) {
        restateContacts();
        return;
    }
    contactsStale = false;
    contactsFrom.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        contactsFrom[static_cast<std::size_t>(i)] = dispatcher.getManifoldByIndexInternal(i);
    scratch.clear();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const Proxy* x0 = proxyOf(m->getBody0());
        const Proxy* x1 = proxyOf(m->getBody1());
        if (!x0 || !x1) continue;
        const bool trigger = x0->sensor || x1->sensor;
        const Body& b0 = *x0->body;
        const Body& b1 = *x1->body;
        // Repeats the filter's rule on types, so a manifold between bodies that no longer qualify
        // yields no contact. Its earlier contact then ends in the diff below.
        if (trigger ? !(b0.moving() || b1.moving())
                    : !(b0.type == BodyType::Dynamic || b1.type == BodyType::Dynamic))
            continue;
        // Marks where this manifold's contacts begin. The search below covers only those;
        // duplicates across manifolds are left to the sort.
        const std::size_t first = scratch.size();
        for (int p = 0; p < m->getNumContacts(); ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            const float dist = pt.getDistance();
            // Bullet keeps points that are near but not touching. A negative distance means
            // overlap, so the smallest one is the deepest.
            if (dist > kContactMargin) continue;
            Shape* s0 = childShape(*x0, pt.m_index0);
            Shape* s1 = childShape(*x1, pt.m_index1);
            if (!s0 || !s1) continue;
            // The shape with the lower serial is always a, whichever way Bullet holds the pair, so
            // a pair keeps its key from step to step. Serials 9 and 4 give a = 4, b = 9. The
            // normal is flipped along with the swap and so always points from b towards a.
            const bool swap = s0->serial > s1->serial;
            Contact c;
            c.a = swap ? s1 : s0;
            c.b = swap ? s0 : s1;
            c.key = (std::uint64_t{c.a->serial} << 32) | c.b->serial;
            c.trigger = trigger;
            c.distance = dist;
            c.point = 0.5f * (toGlm(pt.getPositionWorldOnA()) + toGlm(pt.getPositionWorldOnB()));
            c.normal = swap ? -toGlm(pt.m_normalWorldOnB) : toGlm(pt.m_normalWorldOnB);
            auto same = std::find_if(scratch.begin() + static_cast<std::ptrdiff_t>(first), scratch.end(),
                                     [&](const Contact& o) { return o.key == c.key; });
            if (same == scratch.end())
                scratch.push_back(c);
            else if (dist < same->distance)
                *same = c;
        }
    }
    std::sort(scratch.begin(), scratch.end(), [](const Contact& l, const Contact& r) {
        return l.key != r.key ? l.key < r.key : l.distance < r.distance;
    });
    // The same pair seen in two manifolds keeps its deepest point, which sorts first.
    scratch.erase(std::unique(scratch.begin(), scratch.end(),
                              [](const Contact& l, const Contact& r) { return l.key == r.key; }),
                  scratch.end());
    // Done after the duplicates are gone, so each pair is worked out once. The result is the
    // velocity of a as seen from b.
    for (Contact& c : scratch)
        c.relativeVelocity = pointVelocity(*c.a->body, c.point) - pointVelocity(*c.b->body, c.point);

    // Diff against the last step: triggers first, then collisions, each in pair order.
    std::vector<ContactEvent> collisions;
    auto emit = [&](const Contact& c, EventKind triggerKind, EventKind collisionKind) {
        if (c.trigger)
            events.push_back(makeEvent(c, triggerKind));
        else
            collisions.push_back(makeEvent(c, collisionKind));
    };
    // Merges two lists sorted by key. Old keys {2, 5} against new keys {5, 7}: 2 is only old and
    // ends, 5 is in both and stays, 7 is only new and begins. The old list is in order because it
    // was sorted when it was made and erasing keeps the order.
    std::size_t i = 0, j = 0;
    while (i < contacts.size() || j < scratch.size()) {
        if (j == scratch.size() || (i < contacts.size() && contacts[i].key < scratch[j].key)) {
            emit(contacts[i++], EventKind::TriggerLeave, EventKind::CollisionExit);
        } else if (i == contacts.size() || scratch[j].key < contacts[i].key) {
            emit(scratch[j++], EventKind::TriggerEnter, EventKind::CollisionEnter);
        } else {
            emit(scratch[j++], EventKind::TriggerStay, EventKind::CollisionStay);
            ++i;
        }
    }
    events.insert(events.end(), collisions.begin(), collisions.end());
    // The swap hands the old list's storage to the next step, where scratch is cleared before use.
    contacts.swap(scratch);
    ++contactsSerial;
    // Stamps each body that is in a contact, so wakePartners can dismiss all others with one
    // comparison.
    for (const Contact& c : contacts) c.a->body->touchedAt = c.b->body->touchedAt = contactsSerial;
}

// The manifolds hold what they held after the last step, so reading them would find the same
// contacts: each goes on, triggers first, then collisions, with its velocity of this step.
void WorldImpl::restateContacts() {
    // Contacts are still in key order, so the events come out in the same order as from a full
    // read. The serial is not raised, which keeps the touchedAt stamps valid.
    for (Contact& c : contacts)
        c.relativeVelocity = pointVelocity(*c.a->body, c.point) - pointVelocity(*c.b->body, c.point);
    for (const Contact& c : contacts)
        if (c.trigger) events.push_back(makeEvent(c, EventKind::TriggerStay));
    for (const Contact& c : contacts)
        if (!c.trigger) events.push_back(makeEvent(c, EventKind::CollisionStay));
}

namespace {

// Older changes are dropped with every cast made before them; more than a few frames' worth.
constexpr std::size_t kMaxChanges = 1024;
// Casts are looked up by a linear search, so the number kept is small.
constexpr std::size_t kMaxCasts = 16;
// Room around a cast's swept box: shape margins and rounding stay well inside it.
constexpr float kCastSlack = 0.05f;

void growBox(const btCollisionObject* o, const btTransform& t, Footprint& f, bool& any) {
    if (!o || !o->getCollisionShape()) return;
    btVector3 lo, hi;
    o->getCollisionShape()->getAabb(t, lo, hi);
    // The first box replaces the footprint's bounds instead of being merged, so their initial
    // values never leak into the result.
    if (!any) {
        f.min = lo;
        f.max = hi;
        any = true;
    } else {
        f.min.setMin(lo);
        f.max.setMax(hi);
    }
}

// Bit for bit: a cast from -0 is not a cast from +0 to Bullet (it inverts the direction).
bool sameBits(const glm::vec3& a, const glm::vec3& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Whether a cast with this key could meet a body that looked like `f`.
bool canMeet(const CachedCast& c, const Footprint& f) {
    // Mirrors the rules of passesFilter and adds the box test, so the two must change together. It
    // may say yes too often, which costs a repeated cast, but a wrong no would return an outdated
    // result. Boxes that just touch count as meeting.
    if (c.ignore && f.body == c.ignore) return false;
    if (!((c.layerMask >> f.layer) & 1u)) return false;
    if ((f.dynamic && !c.hitDynamic) || (f.controller && !c.hitControllers)) return false;
    if (!f.solid && !(f.sensor && c.hitTriggers)) return false;
    for (int i = 0; i < 3; ++i)
        if (f.min[i] > c.max[i] || f.max[i] < c.min[i]) return false;
    return true;
}

}  // namespace

void WorldImpl::noteBodyAt(const Body& b, const btTransform& t) {
    if (casts.empty() && !keepsMoves) return;  // nothing kept that a change could spoil
    // A full log is emptied and its base moves on. With 1024 entries and base 0 the base becomes
    // 1024; a cast last checked at revision 900 then lies below it, can no longer be proven and is
    // made again.
    if (changes.size() >= kMaxChanges) {
        changesBase += changes.size();
        changes.clear();
    }
    Footprint f;
    bool any = false;
    growBox(b.solid.get(), t, f, any);
    growBox(b.sensor.get(), t, f, any);
    if (!any) return;
    f.body = b.id;
    f.layer = b.layer;
    f.dynamic = b.type == BodyType::Dynamic;
    f.controller = b.controller != nullptr;
    f.solid = !b.solidProxy.children.empty();
    f.sensor = !b.sensorProxy.children.empty();
    changes.push_back(f);
}

// Call it before and after a change. The first entry covers where a cast could have met the body,
// the second where it can meet it now; with one missing, a kept cast might return a hit on a body
// that has left, or miss one that arrived.
void WorldImpl::noteBody(Body& b) {
    const btTransform& t = b.solid->getWorldTransform();
    if (b.type == BodyType::Dynamic) b.logged = t;
    noteBodyAt(b, t);
}

void WorldImpl::noteMovedDynamics() {
    for (auto& slot : slots) {
        Body* b = slot.body.get();
        // A body asleep after the step was asleep all through it (islands fall asleep before
        // they are solved), so Bullet did not move it; our own moves note themselves.
        if (!b || b->type != BodyType::Dynamic || !b->inWorld || !b->solid->isActive()) continue;
        const btTransform& t = b->solid->getWorldTransform();
        // Compared with the last logged place and not with that of the last step, so a body that
        // was teleported and noted by setPose is not logged twice.
        if (sameTransform(t, b->logged)) continue;
        noteBodyAt(*b, b->logged);
        noteBodyAt(*b, t);
        b->logged = t;
    }
}

CachedCast* WorldImpl::castSlot(bool sphere, glm::vec3 from, glm::vec3 to, float radius, const QueryFilter& f,
                                bool& holds) {
    holds = false;
    // A skip function without a key cannot be compared with another one, so such a cast is not
    // kept. The caller gets null and must run it without storing anything.
    if (f.skipShape && f.skipKey == 0) return nullptr;
    for (CachedCast& c : casts) {
        if (c.sphere != sphere || !sameBits(c.from, from) || !sameBits(c.to, to) ||
            std::memcmp(&c.radius, &radius, sizeof radius) != 0 || c.layerMask != f.layerMask ||
            c.hitTriggers != f.hitTriggers || c.hitDynamic != f.hitDynamic ||
            c.hitControllers != f.hitControllers || !(c.ignore == f.ignore) || c.skipKey != f.skipKey ||
            c.skipEpoch != f.skipEpoch)
            continue;
        // Only changes logged since the cast was last confirmed are looked at. If none can meet
        // it, the revision moves up to now and they are not read again. If one can, or the log no
        // longer reaches back that far, the slot is still returned so that the new result replaces
        // the old.
        if (c.revision >= changesBase) {
            holds = true;
            for (std::size_t i = c.revision - changesBase; holds && i < changes.size(); ++i)
                holds = !canMeet(c, changes[i]);
        }
        if (holds) c.revision = revision();
        return &c;
    }
    CachedCast* c;
    if (casts.size() < kMaxCasts) {
        c = &casts.emplace_back();
    } else {
        // Once all slots are taken they are reused in turn, oldest first, whether or not they were
        // hit recently.
        c = &casts[nextCast];
        nextCast = (nextCast + 1) % kMaxCasts;
    }
    // The slot carries the new key from here on but still the old result. A caller that gets holds
    // = false must store its own result and revision in it.
    c->sphere = sphere;
    c->from = from;
    c->to = to;
    c->radius = radius;
    c->layerMask = f.layerMask;
    c->hitTriggers = f.hitTriggers;
    c->hitDynamic = f.hitDynamic;
    c->hitControllers = f.hitControllers;
    c->ignore = f.ignore;
    c->skipKey = f.skipKey;
    c->skipEpoch = f.skipEpoch;
    // Bounds of everything the cast can reach. From (0,0,0) to (10,0,0) with radius 0.5 the
    // padding is 0.55, so the box runs from (-0.55, -0.55, -0.55) to (10.55, 0.55, 0.55).
    const float r = radius + kCastSlack;
    c->min = toBt(glm::min(from, to) - glm::vec3(r));
    c->max = toBt(glm::max(from, to) + glm::vec3(r));
    return c;
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------

World::World() : impl_(std::make_unique<WorldImpl>()) {}
World::~World() = default;

void World::setGravity(glm::vec3 g) {
    if (!finite(g)) {
        impl_->fail("setGravity: not a finite vector");
        return;
    }
    impl_->world.setGravity(toBt(g));
    // Each Bullet body keeps its own gravity, and disabled ones are not in the world to be told,
    // so all are set here. Dynamic bodies are woken, as a sleeping one would otherwise hang on
    // under the old gravity. Bodies with gravity switched off keep none.
    for (auto& slot : impl_->slots) {
        Body* b = slot.body.get();
        if (!b || !b->useGravity) continue;
        if (btRigidBody* rb = b->rigid()) {
            rb->setGravity(toBt(g));
            if (b->type == BodyType::Dynamic) rb->activate(true);
        }
    }
}

glm::vec3 World::gravity() const {
    return toGlm(impl_->world.getGravity());
}

void World::setLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        impl_->fail(fmt::format("setLayersCollide: layers must be 0..31 (got {} and {})", a, b));
        return;
    }
    // Written in both directions, which keeps the masks symmetric and lets layersCollide read just
    // one of them.
    auto set = [&](int x, int y) {
        auto& m = impl_->layerMasks[static_cast<std::size_t>(x)];
        m = collide ? (m | (1u << y)) : (m & ~(1u << y));
    };
    set(a, b);
    set(b, a);
    // Pairs are filtered when Bullet first sees them; make it look again.
    for (auto& slot : impl_->slots) {
        Body* body = slot.body.get();
        if (!body || !body->inWorld || (body->layer != a && body->layer != b)) continue;
        impl_->forgetRestingPairs();
        impl_->world.refreshBroadphaseProxy(body->solid.get());
        if (body->sensor) impl_->world.refreshBroadphaseProxy(body->sensor.get());
    }
}

bool World::layersCollide(int a, int b) const {
    return impl_->layersCollide(a, b);
}

void World::setIgnoreCollision(BodyId ia, BodyId ib, bool ignore) {
    Body* a = impl_->get(ia);
    Body* b = impl_->get(ib);
    // A stale id or a body paired with itself is passed over without an error.
    if (!a || !b || a == b) return;
    const std::uint64_t key = pairKey(a->id.index, b->id.index);
    if (ignore) {
        // insert and erase tell whether anything changed. If not, there is no need to make Bullet
        // look for the pairs again.
        if (!impl_->ignoredPairs.insert(key).second) return;
        // Each body also lists its partners, so removeBody can drop its pairs without searching
        // the whole set.
        a->ignored.push_back(b->id.index);
        b->ignored.push_back(a->id.index);
    } else {
        if (impl_->ignoredPairs.erase(key) == 0) return;
        std::erase(a->ignored, b->id.index);
        std::erase(b->ignored, a->id.index);
    }
    for (Body* x : {a, b}) {
        if (!x->inWorld) continue;
        impl_->forgetRestingPairs();
        impl_->world.refreshBroadphaseProxy(x->solid.get());
        if (x->sensor) impl_->world.refreshBroadphaseProxy(x->sensor.get());
    }
}

// --- Bodies -----------------------------------------------------------------------------------

BodyId detail::WorldImpl::allocate(std::unique_ptr<Body> body) {
    WorldImpl& w = *this;
    std::uint32_t index;
    // Freed slots are reused first, the latest one first. Their generation was raised when they
    // were freed, so old ids do not match the newcomer.
    if (!w.freeSlots.empty()) {
        index = w.freeSlots.back();
        w.freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(w.slots.size());
        w.slots.emplace_back();
    }
    auto& slot = w.slots[index];
    body->id = BodyId{index, slot.generation};
    // Both proxies point back at the body. The Body stays at its heap address while the slots
    // vector grows, so these pointers hold for its whole life.
    body->solidProxy.body = body.get();
    body->sensorProxy.body = body.get();
    body->sensorProxy.sensor = true;
    slot.body = std::move(body);
    ++w.liveBodies;
    return slot.body->id;
}

BodyId World::createBody(const BodyDesc& d) {
    WorldImpl& w = *impl_;
    if (!finite(d.pose) || !finite(d.linearVelocity) || !finite(d.angularVelocity)) {
        w.fail("createBody: pose and velocities must be finite");
        return {};
    }
    if (d.layer < 0 || d.layer > 31) {
        w.fail(fmt::format("createBody: layer must be 0..31 (got {})", d.layer));
        return {};
    }
    // Written as "not greater than zero" so that NaN is refused too; the drag test below does the
    // same.
    if (!(d.mass > 0.0f) || !std::isfinite(d.mass)) {
        w.fail(fmt::format("createBody: mass must be a finite number > 0 (got {})", d.mass));
        return {};
    }
    if (!(d.drag >= 0.0f) || !(d.angularDrag >= 0.0f) || !std::isfinite(d.drag) ||
        !std::isfinite(d.angularDrag)) {
        w.fail("createBody: drag must be finite and >= 0");
        return {};
    }
    auto body = std::make_unique<Body>();
    body->type = d.type;
    body->trigger = d.trigger;
    body->useGravity = d.useGravity;
    body->layer = d.layer;
    body->userId = d.userId;
    body->mass = d.mass;
    body->drag = d.drag;
    body->angularDrag = d.angularDrag;
    body->friction = d.friction;
    body->restitution = d.restitution;
    // Starts without mass and with the empty shape; rebuild then sets the real type, mass and
    // material through applyDynamics.
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &w.emptyShape);
    auto rb = std::make_unique<btRigidBody>(info);
    const btTransform t = toBt(normalized(d.pose));
    rb->setWorldTransform(t);
    // Bullet derives a kinematic body's velocity from the gap between this transform and the world
    // transform. Left at the origin, the first step would see the body race to its place.
    rb->setInterpolationWorldTransform(t);
    rb->setUserPointer(&body->solidProxy);
    body->rb = rb.get();
    body->solid = std::move(rb);
    Body& b = *body;
    BodyId id = w.allocate(std::move(body));
    w.rebuild(b);
    // Only a dynamic body takes the starting velocities; for the other types they are ignored.
    if (b.type == BodyType::Dynamic) {
        b.rigid()->setLinearVelocity(toBt(d.linearVelocity));
        b.rigid()->setAngularVelocity(toBt(d.angularVelocity));
    }
    w.noteBody(b);
    return id;
}

void World::removeBody(BodyId id) {
    WorldImpl& w = *impl_;
    Body* b = w.get(id);
    if (!b) return;
    // The order matters: the log and the closing events read the body and its shapes, and Bullet
    // must release the collision objects before they are freed with the slot.
    w.noteBody(*b);
    w.endContactsOf(b, nullptr);
    w.removeFromWorld(*b);
    // Ignored pairs are keyed by slot index. A pair left behind would silently apply to whichever
    // body gets this slot next.
    for (std::uint32_t other : b->ignored) {
        w.ignoredPairs.erase(pairKey(b->id.index, other));
        if (Body* o = w.slots[other].body.get()) std::erase(o->ignored, b->id.index);
    }
    for (auto& s : b->shapes) w.shapesById.erase(s->id.value);
    auto& slot = w.slots[id.index];
    slot.body.reset();
    // Raising the generation makes every outstanding id for the slot stale. When the counter wraps
    // round, zero is passed over.
    if (++slot.generation == 0) slot.generation = 1;
    w.freeSlots.push_back(id.index);
    --w.liveBodies;
}

bool World::contains(BodyId id) const {
    return impl_->get(id) != nullptr;
}
std::size_t World::bodyCount() const {
    return impl_->liveBodies;
}
std::size_t World::shapeRebuilds() const {
    return impl_->shapeRebuilds;
}

std::uint64_t World::userId(BodyId id) const {
    // The getters give a neutral value for a stale id and store no error. A 0 here can also be a
    // real user id; contains tells the two apart.
    const Body* b = impl_->get(id);
    return b ? b->userId : 0;
}

bool World::isController(BodyId id) const {
    const Body* b = impl_->get(id);
    return b && b->controller;
}

// Checks the description and builds the Bullet shape, or stores the reason and returns null. It
// touches no body, so addShape can call it before changing anything.
static std::unique_ptr<btCollisionShape> makeShape(const WorldImpl& w, const ShapeDesc& d) {
    if (!finite(d.offset)) {
        w.fail("addShape: offset must be finite");
        return nullptr;
    }
    switch (d.kind) {
        case ShapeKind::Box: {
            const glm::vec3 h = d.halfExtents;
            if (!finite(h) || !(h.x > 0 && h.y > 0 && h.z > 0)) {
                w.fail(fmt::format("addShape: box half extents must be > 0 (got {}, {}, {})", h.x, h.y, h.z));
                return nullptr;
            }
            // The margin is a quarter of the thinnest half extent, at most 0.01. Half extents
            // (0.5, 0.02, 0.5) give 0.005, while a cube of 0.5 gets 0.01. The box does not grow,
            // because Bullet takes the margin off the inner size.
            auto box = std::make_unique<btBoxShape>(toBt(h));
            // Bullet rounds box edges by the margin; keep it small at our scale.
            box->setMargin(std::min(0.01f, 0.25f * std::min({h.x, h.y, h.z})));
            return box;
        }
        case ShapeKind::Sphere:
            if (!(d.radius > 0) || !std::isfinite(d.radius)) {
                w.fail(fmt::format("addShape: sphere radius must be > 0 (got {})", d.radius));
                return nullptr;
            }
            return std::make_unique<btSphereShape>(d.radius);
        case ShapeKind::Capsule:
            if (!(d.radius > 0) || !std::isfinite(d.radius) || !std::isfinite(d.height)) {
                w.fail(fmt::format("addShape: capsule radius must be > 0 and height finite (got {}, {})",
                                   d.radius, d.height));
                return nullptr;
            }
            // A capsule shorter than its two caps is a sphere.
            return std::make_unique<btCapsuleShape>(d.radius, std::max(0.0f, d.height - 2.0f * d.radius));
        case ShapeKind::Convex: {
            // Four points are the least that can span a volume; hasVolume then makes sure that
            // they do.
            if (d.points.size() < 4) {
                w.fail(fmt::format("addShape: a convex shape needs at least 4 points (got {})",
                                   d.points.size()));
                return nullptr;
            }
            for (std::size_t i = 0; i < d.points.size(); ++i)
                if (!finite(d.points[i])) {
                    w.fail(fmt::format("addShape: convex point {} is not finite", i));
                    return nullptr;
                }
            if (!hasVolume(d.points)) {
                w.fail("addShape: convex points lie in a plane or a line");
                return nullptr;
            }
            auto hull = std::make_unique<btConvexHullShape>();
            // Passing false puts off the bounds until all points are in, and recalcLocalAabb then
            // works them out once. The optimizing step reduces the points to those of the hull.
            for (const glm::vec3& p : d.points) hull->addPoint(toBt(p), false);
            hull->recalcLocalAabb();
            hull->optimizeConvexHull();
            hull->setMargin(0.005f);  // hulls grow by their margin
            return hull;
        }
    }
    w.fail("addShape: unknown shape kind");
    return nullptr;
}

ShapeId World::addShape(BodyId id, const ShapeDesc& desc) {
    WorldImpl& w = *impl_;
    Body* b = w.get(id);
    if (!b) {
        w.fail("addShape: no such body");
        return {};
    }
    if (b->controller) {
        w.fail("addShape: a controller has only its capsule");
        return {};
    }
    // Built before the body is touched, so a refused description leaves everything as it was.
    auto bt = makeShape(w, desc);
    if (!bt) return {};
    auto s = std::make_unique<Shape>();
    // Serials only count up and double as the public id. collectContacts orders each pair by them.
    s->serial = w.nextShapeSerial++;
    s->id = ShapeId{s->serial};
    s->desc = desc;
    s->desc.offset = normalized(desc.offset);
    s->bt = std::move(bt);
    s->body = b;
    ShapeId sid = s->id;
    // The map only points at the shape; the body owns it. removeShape and removeBody must erase
    // the entry before the shape dies.
    w.shapesById.emplace(sid.value, s.get());
    Shape& added = *s;
    b->shapes.push_back(std::move(s));
    w.noteBody(*b);
    // A compound takes one more child in constant time; rebuilding it whole on every added
    // shape made a body of n shapes cost n^2.
    if (!w.addIncrementally(*b, added)) w.rebuild(*b);
    w.noteBody(*b);
    return sid;
}

bool World::removeShape(ShapeId sid) {
    WorldImpl& w = *impl_;
    Shape* s = w.getShape(sid);
    if (!s) return false;
    Body* b = s->body;
    if (b->controller) return w.fail("removeShape: a controller keeps its capsule");
    // Log and closing events need the shape alive, so they come before any of it is taken apart.
    // The rebuild at the end puts the body back into the world without the shape.
    w.noteBody(*b);
    w.endContactsOf(nullptr, s);
    w.shapesById.erase(sid.value);
    w.removeFromWorld(*b);  // Bullet must let go of the shape before it is freed
    std::erase_if(b->shapes, [&](const std::unique_ptr<Shape>& p) { return p.get() == s; });
    w.rebuild(*b);
    w.noteBody(*b);
    return true;
}

// A disabled shape stays owned and keeps its id, but rebuild leaves it out of the collision
// objects. Returns false only for an unknown id; setting the state it already has counts as
// success and rebuilds nothing.
bool World::setShapeEnabled(ShapeId sid, bool on) {
    WorldImpl& w = *impl_;
    Shape* s = w.getShape(sid);
    if (!s) return false;
    if (s->enabled == on) return true;
    w.noteBody(*s->body);
    if (!on) w.endContactsOf(nullptr, s);
    s->enabled = on;
    w.rebuild(*s->body);
    w.noteBody(*s->body);
    return true;
}

std::vector<ShapeId> World::shapes(BodyId id) const {
    std::vector<ShapeId> out;
    if (const Body* b = impl_->get(id))
        for (auto& s : b->shapes) out.push_back(s->id);
    return out;
}

BodyType World::type(BodyId id) const {
    const Body* b = impl_->get(id);
    return b ? b->type : BodyType::Static;
}

void World::setType(BodyId id, BodyType t) {
    Body* b = impl_->get(id);
    if (!b || b->controller || b->type == t) return;
    impl_->noteBody(*b);
    b->type = t;
    btRigidBody* rb = b->rigid();
    // Brings the interpolation start up to the current place, so that a body turned kinematic does
    // not get a velocity from an old difference.
    rb->setInterpolationWorldTransform(rb->getWorldTransform());
    impl_->rebuild(*b);
    // A change of type starts from rest, also for a body that becomes dynamic.
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    impl_->noteBody(*b);
}

void World::setEnabled(BodyId id, bool on) {
    WorldImpl& w = *impl_;
    Body* b = w.get(id);
    if (!b || b->enabled == on) return;
    w.noteBody(*b);
    b->enabled = on;
    if (on) {
        // The controller's collision object is put in place before it enters the world.
        if (b->controller) w.placeController(*b);
        w.addToWorld(*b);
        if (btRigidBody* rb = b->rigid(); rb && b->type == BodyType::Dynamic) rb->activate(true);
    } else {
        // Contacts end at once in our books, and the next step reports them. The body keeps its
        // slot, shapes and id while disabled.
        w.endContactsOf(b, nullptr);
        w.removeFromWorld(*b);
    }
    w.noteBody(*b);
}

bool World::enabled(BodyId id) const {
    const Body* b = impl_->get(id);
    return b && b->enabled;
}

void World::setLayer(BodyId id, int layer) {
    WorldImpl& w = *impl_;
    Body* b = w.get(id);
    if (!b) return;
    if (layer < 0 || layer > 31) {
        w.fail(fmt::format("setLayer: layer must be 0..31 (got {})", layer));
        return;
    }
    if (b->layer == layer) return;
    // The layer is part of what a kept cast filters by, so the body is logged under the old layer
    // and again under the new one.
    w.noteBody(*b);
    b->layer = layer;
    w.noteBody(*b);
    if (!b->inWorld) return;
    w.forgetRestingPairs();
    w.world.refreshBroadphaseProxy(b->solid.get());
    if (b->sensor) w.world.refreshBroadphaseProxy(b->sensor.get());
}

int World::layer(BodyId id) const {
    const Body* b = impl_->get(id);
    return b ? b->layer : 0;
}

Pose World::pose(BodyId id) const {
    const Body* b = impl_->get(id);
    if (!b) return {};
    // A controller keeps a position and no rotation, so the rotation is the default one.
    if (b->controller) return Pose{b->controller->position, {}};
    return toPose(b->solid->getWorldTransform());
}

// Bodies resting on something that jumps away must notice.
static void wakePartners(WorldImpl& w, const Body& b) {
    // The stamp from the last diff settles the common case without walking the list. Partners are
    // those of the last step; only dynamic ones can sleep and need waking.
    if (b.touchedAt != w.contactsSerial) return;  // in none of the contacts
    for (const Contact& c : w.contacts) {
        const Body* other = c.a->body == &b ? c.b->body : c.b->body == &b ? c.a->body : nullptr;
        if (other && other->type == BodyType::Dynamic) other->rigid()->activate(true);
    }
}

void World::setPose(BodyId id, const Pose& p) {
    WorldImpl& w = *impl_;
    Body* b = w.get(id);
    if (!b) return;
    if (!finite(p)) {
        w.fail("setPose: pose must be finite");
        return;
    }
    if (b->controller) {
        // Both positions are set, so a teleport does not show up as a huge velocity in
        // recordPreStep.
        b->controller->position = p.position;
        b->controller->positionAtLastStep = p.position;
        w.placeController(*b);
        return;
    }
    const btTransform t = toBt(normalized(p));
    btRigidBody* rb = b->rigid();
    const bool moves = !sameTransform(rb->getWorldTransform(), t);
    if (moves) w.noteBody(*b);
    rb->setWorldTransform(t);
    // Moving the interpolation start along makes this a jump without velocity. moveKinematic
    // leaves it behind for the opposite effect. A dynamic body's own velocity is kept.
    rb->setInterpolationWorldTransform(t);
    if (b->type == BodyType::Dynamic)
        rb->activate(true);
    else
        wakePartners(w, *b);
    // Sensor and box are updated here because Bullet does not refresh static or sleeping objects
    // by itself.
    w.syncSensor(*b);
    if (b->inWorld) w.updateAabb(rb);
    if (moves) w.noteBody(*b);
}

void World::moveKinematic(BodyId id, const Pose& p) {
    WorldImpl& w = *impl_;
    Body* b = w.get(id);
    if (!b) return;
    // Controllers and the other types have no kinematic motion, so for them this is a plain
    // teleport.
    if (b->type != BodyType::Kinematic || b->controller) {
        setPose(id, p);
        return;
    }
    if (!finite(p)) {
        w.fail("moveKinematic: pose must be finite");
        return;
    }
    // The previous step's pose stays as the interpolation start, so Bullet derives the
    // velocity from the difference.
    const btTransform t = toBt(normalized(p));
    const bool moves = !sameTransform(b->solid->getWorldTransform(), t);
    if (moves) w.noteBody(*b);
    b->solid->setWorldTransform(t);
    w.syncSensor(*b);
    if (b->inWorld) w.updateAabb(b->solid.get());
    if (moves) w.noteBody(*b);
}

glm::vec3 World::linearVelocity(BodyId id) const {
    const Body* b = impl_->get(id);
    if (!b) return glm::vec3(0.0f);
    // The velocity measured at the start of the last step, since Bullet has none for a controller.
    if (b->controller) return b->preLinear;
    return toGlm(b->rigid()->getLinearVelocity());
}

glm::vec3 World::angularVelocity(BodyId id) const {
    const Body* b = impl_->get(id);
    if (!b || b->controller) return glm::vec3(0.0f);
    return toGlm(b->rigid()->getAngularVelocity());
}

// Shared gate of the velocity, force and impulse calls. It also wakes the body, because a sleeping
// one would not respond. A stale id or another type gives null silently; a vector that is not
// finite also stores a message with the caller's name.
static btRigidBody* dynamicBody(WorldImpl& w, BodyId id, glm::vec3 v, const char* what) {
    Body* b = w.get(id);
    if (!b || b->type != BodyType::Dynamic || b->controller) return nullptr;
    if (!finite(v)) {
        w.fail(fmt::format("{}: not a finite vector", what));
        return nullptr;
    }
    btRigidBody* rb = b->rigid();
    rb->activate(true);
    return rb;
}

void World::setLinearVelocity(BodyId id, glm::vec3 v) {
    if (btRigidBody* rb = dynamicBody(*impl_, id, v, "setLinearVelocity")) rb->setLinearVelocity(toBt(v));
}

void World::setAngularVelocity(BodyId id, glm::vec3 v) {
    if (btRigidBody* rb = dynamicBody(*impl_, id, v, "setAngularVelocity")) rb->setAngularVelocity(toBt(v));
}

void World::applyForce(BodyId id, glm::vec3 f) {
    if (btRigidBody* rb = dynamicBody(*impl_, id, f, "applyForce")) rb->applyCentralForce(toBt(f));
}

void World::applyForceAtPoint(BodyId id, glm::vec3 f, glm::vec3 point) {
    if (!finite(point)) return (void)impl_->fail("applyForceAtPoint: point not finite");
    // The point is in world space while Bullet wants the offset from the centre of mass: centre
    // (0, 1, 0) and point (0, 2, 0) give (0, 1, 0). A force acts during the next step, an impulse
    // changes the velocity at once.
    if (btRigidBody* rb = dynamicBody(*impl_, id, f, "applyForceAtPoint"))
        rb->applyForce(toBt(f), toBt(point) - rb->getCenterOfMassPosition());
}

void World::applyImpulse(BodyId id, glm::vec3 i) {
    if (btRigidBody* rb = dynamicBody(*impl_, id, i, "applyImpulse")) rb->applyCentralImpulse(toBt(i));
}

void World::applyImpulseAtPoint(BodyId id, glm::vec3 i, glm::vec3 point) {
    if (!finite(point)) return (void)impl_->fail("applyImpulseAtPoint: point not finite");
    if (btRigidBody* rb = dynamicBody(*impl_, id, i, "applyImpulseAtPoint"))
        rb->applyImpulse(toBt(i), toBt(point) - rb->getCenterOfMassPosition());
}

void World::setMass(BodyId id, float m) {
    Body* b = impl_->get(id);
    if (!b || b->controller) return;
    if (!(m > 0.0f) || !std::isfinite(m)) {
        impl_->fail(fmt::format("setMass: mass must be a finite number > 0 (got {})", m));
        return;
    }
    // Stored for every type, though it only has effect on a dynamic body; a later setType applies
    // it. The inertia depends on the mass, so all of applyDynamics runs.
    b->mass = m;
    applyDynamics(*impl_, *b);
}

float World::mass(BodyId id) const {
    const Body* b = impl_->get(id);
    return b ? b->mass : 0.0f;
}

void World::setUseGravity(BodyId id, bool on) {
    Body* b = impl_->get(id);
    if (!b || b->controller || b->useGravity == on) return;
    b->useGravity = on;
    applyDynamics(*impl_, *b);
}

bool World::useGravity(BodyId id) const {
    const Body* b = impl_->get(id);
    return b && b->useGravity;
}

void World::setDrag(BodyId id, float drag, float angularDrag) {
    Body* b = impl_->get(id);
    if (!b || b->controller) return;
    if (!(drag >= 0.0f) || !(angularDrag >= 0.0f) || !std::isfinite(drag) || !std::isfinite(angularDrag)) {
        impl_->fail("setDrag: drag must be finite and >= 0");
        return;
    }
    b->drag = drag;
    b->angularDrag = angularDrag;
    // The same conversion as in applyDynamics, which would otherwise bring back a different
    // damping on the next rebuild. The two must stay alike.
    b->rigid()->setDamping(1.0f - std::exp(-drag), 1.0f - std::exp(-angularDrag));
}

bool World::isSleeping(BodyId id) const {
    const Body* b = impl_->get(id);
    if (!b || b->type != BodyType::Dynamic) return false;
    // Counts only bodies that are really asleep, not those that Bullet has marked as wanting to
    // sleep.
    return b->rigid()->getActivationState() == ISLAND_SLEEPING;
}

// --- Stepping ---------------------------------------------------------------------------------

const std::vector<ContactEvent>& World::step(float dt) {
    WorldImpl& w = *impl_;
    // The returned list is this same vector, so a caller has to copy what it needs before the next
    // step. On a bad dt it comes back empty, and pending events wait for the next valid step.
    w.events.clear();
    if (!(dt > 0.0f) || !std::isfinite(dt)) {
        w.fail(fmt::format("step: dt must be finite and > 0 (got {})", dt));
        return w.events;
    }
    // Contacts ended by calls between steps come first; collectContacts appends the rest. The
    // vector swapped in is the one just cleared.
    w.events.swap(w.pendingEvents);
    w.lastDt = dt;
    w.narrowphaseRuns = 0;
    // Zero substeps makes Bullet take one step of exactly dt instead of collecting time into fixed
    // steps, so the pre-tick callback runs once per call.
    w.world.stepSimulation(dt, 0);
    // Only dynamic bodies were moved by the solver. Other bodies had their sensors synced when
    // they were placed.
    for (auto& slot : w.slots)
        if (Body* b = slot.body.get(); b && b->sensor && b->type == BodyType::Dynamic) w.syncSensor(*b);
    w.noteMovedDynamics();
    w.aabbsStale = true;
    // Comes after stepSimulation, which fills the manifolds and counts the narrowphase runs that
    // were reset above.
    w.collectContacts();
    return w.events;
}

// --- Queries ----------------------------------------------------------------------------------

namespace {

// Decides by body before any exact test is made. canMeet applies the same rules to logged changes,
// so a rule added here is needed there too.
bool passesFilter(const QueryFilter& filter, const btBroadphaseProxy* p) {
    const Proxy* x = proxyOf(static_cast<const btCollisionObject*>(p->m_clientObject));
    if (!x || x->children.empty()) return false;
    if (!((filter.layerMask >> x->body->layer) & 1u)) return false;
    if (x->sensor && !filter.hitTriggers) return false;
    if (!filter.hitDynamic && x->body->type == BodyType::Dynamic) return false;
    if (!filter.hitControllers && x->body->controller) return false;
    return !(filter.ignore && x->body->id == filter.ignore);
}

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, const QueryFilter& f)
        : ClosestRayResultCallback(from, to), filter(f) {}

    bool needsCollision(btBroadphaseProxy* p) const override { return passesFilter(filter, p); }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound Bullet passes the child's index in the triangle index, and with no shape
        // info it stays -1. Bullet reports a hit only if it is nearer than the best so far, so the
        // value kept last belongs to the closest hit.
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }

    QueryFilter filter;
    int child = -1;
};

bool skipped(const QueryFilter& filter, const btCollisionObject* o, int child) {
    if (!filter.skipShape) return false;
    const Proxy* x = proxyOf(o);
    const Shape* s = x ? childShape(*x, child) : nullptr;
    // An unknown child is not skipped: without a shape there is no user id to ask about.
    return s && filter.skipShape(s->desc.userId);
}

struct AllRayCallback : btCollisionWorld::AllHitsRayResultCallback {
    AllRayCallback(const btVector3& from, const btVector3& to, const QueryFilter& f)
        : AllHitsRayResultCallback(from, to), filter(f) {}
    bool needsCollision(btBroadphaseProxy* p) const override { return passesFilter(filter, p); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        // Returned without storing anything. The hit and its child index are added together or not
        // at all, since lineCastAll reads both lists by the same index.
        if (skipped(filter, r.m_collisionObject, child)) return m_closestHitFraction;
        children.push_back(child);
        return AllHitsRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    QueryFilter filter;
    std::vector<int> children;
};

struct SphereCallback : btCollisionWorld::ClosestConvexResultCallback {
    SphereCallback(const btVector3& from, const btVector3& to, const QueryFilter& f)
        : ClosestConvexResultCallback(from, to), filter(f) {}
    bool needsCollision(btBroadphaseProxy* p) const override { return passesFilter(filter, p); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const int hitChild = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        // The closest fraction stays as it was, so a shape behind the skipped one can still be
        // found.
        if (skipped(filter, r.m_hitCollisionObject, hitChild)) return m_closestHitFraction;
        child = hitChild;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    QueryFilter filter;
    int child = -1;
};

RayHit makeHit(const btCollisionObject* o, int child, glm::vec3 point, glm::vec3 normal, float distance) {
    // Not checked for null: passesFilter already refused objects without a Proxy.
    const Proxy* x = proxyOf(o);
    RayHit hit;
    hit.point = point;
    // A normal too short to normalize becomes straight up instead of NaN.
    hit.normal = glm::length(normal) > 1e-6f ? glm::normalize(normal) : glm::vec3(0, 1, 0);
    hit.distance = distance;
    hit.body = x->body->id;
    hit.userId = x->body->userId;
    if (const Shape* s = childShape(*x, child)) hit.shapeUserId = s->desc.userId;
    hit.trigger = x->sensor;
    return hit;
}

}  // namespace

std::optional<RayHit> World::sphereCast(glm::vec3 from, glm::vec3 to, float radius,
                                        const QueryFilter& filter) const {
    WorldImpl& w = *impl_;
    if (!finite(from) || !finite(to) || !std::isfinite(radius) || radius <= 0.0f) {
        w.fail("sphereCast: end points must be finite and the radius positive");
        return std::nullopt;
    }
    const float length = glm::length(to - from);
    // A cast without length has no direction to sweep in and finds nothing; this is not an error.
    if (length < 1e-6f) return std::nullopt;
    // Must come before the sweep, which looks for candidates in the broadphase boxes.
    w.refreshAabbs();
    bool holds = false;
    CachedCast* kept = w.castSlot(true, from, to, radius, filter, holds);
    if (holds) return kept->hit;
    const btSphereShape sphere(radius);
    const btTransform a(btQuaternion::getIdentity(), toBt(from));
    const btTransform b(btQuaternion::getIdentity(), toBt(to));
    SphereCallback cb(a.getOrigin(), b.getOrigin(), filter);
    w.world.convexSweepTest(&sphere, a, b, cb, 0.0f);
    std::optional<RayHit> hit;
    // The fraction is how far the sphere's centre travelled before touching: 0.25 on a length of 8
    // gives a distance of 2, not the distance to the hit point.
    if (cb.hasHit())
        hit = makeHit(cb.m_hitCollisionObject, cb.child, toGlm(cb.m_hitPointWorld),
                      toGlm(cb.m_hitNormalWorld), cb.m_closestHitFraction * length);
    // A miss is stored too, as an empty result, so a repeated cast into empty space is also
    // answered from the cache.
    if (kept) {
        kept->hit = hit;
        kept->revision = w.revision();
    }
    return hit;
}

std::vector<RayHit> World::lineCastAll(glm::vec3 from, glm::vec3 to, const QueryFilter& filter) const {
    WorldImpl& w = *impl_;
    std::vector<RayHit> hits;
    if (!finite(from) || !finite(to)) {
        w.fail("lineCastAll: end points must be finite");
        return hits;
    }
    const float length = glm::length(to - from);
    if (length < 1e-6f) return hits;
    w.refreshAabbs();
    bool holds = false;
    // The sphere flag is off and the radius 0, which keeps line casts apart from sphere casts with
    // the same ends. Their results sit in hits, those of sphere casts in hit.
    CachedCast* kept = w.castSlot(false, from, to, 0.0f, filter, holds);
    if (holds) return kept->hits;
    AllRayCallback cb(toBt(from), toBt(to), filter);
    w.world.rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
    for (int i = 0; i < cb.m_collisionObjects.size(); ++i)
        hits.push_back(makeHit(cb.m_collisionObjects[i], cb.children[static_cast<std::size_t>(i)],
                               toGlm(cb.m_hitPointWorld[i]), toGlm(cb.m_hitNormalWorld[i]),
                               cb.m_hitFractions[i] * length));
    // Bullet reports hits in the order it visits the objects, so they are put from near to far
    // here.
    std::sort(hits.begin(), hits.end(),
              [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
    if (kept) {
        kept->hits = hits;
        kept->revision = w.revision();
    }
    return hits;
}

std::optional<RayHit> World::lineCast(glm::vec3 from, glm::vec3 to, const QueryFilter& filter) const {
    WorldImpl& w = *impl_;
    if (!finite(from) || !finite(to)) {
        w.fail("lineCast: end points must be finite");
        return std::nullopt;
    }
    const float length = glm::length(to - from);
    if (length < 1e-6f) return std::nullopt;
    w.refreshAabbs();
    RayCallback cb(toBt(from), toBt(to), filter);
    w.world.rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
    // Only the nearest hit is reported, and its distance is measured from the start point. Nothing
    // is kept for later calls.
    if (!cb.hasHit()) return std::nullopt;
    const Proxy* x = proxyOf(cb.m_collisionObject);
    RayHit hit;
    hit.point = toGlm(cb.m_hitPointWorld);
    hit.normal = glm::normalize(toGlm(cb.m_hitNormalWorld));
    hit.distance = cb.m_closestHitFraction * length;
    hit.body = x->body->id;
    hit.userId = x->body->userId;
    if (const Shape* s = childShape(*x, cb.child)) hit.shapeUserId = s->desc.userId;
    hit.trigger = x->sensor;
    return hit;
}

std::optional<RayHit> World::rayCast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                     const QueryFilter& filter) const {
    WorldImpl& w = *impl_;
    const float len = glm::length(direction);
    // The direction need not have unit length. The comparison is written so that a NaN length is
    // refused as well.
    if (!finite(origin) || !finite(direction) || std::isnan(maxDistance) || !(len > 1e-8f)) {
        w.fail("rayCast: origin and direction must be finite, direction non-zero");
        return std::nullopt;
    }
    // Zero or a negative distance is a valid request that finds nothing, unlike NaN, which is an
    // error.
    if (!(maxDistance > 0.0f)) return std::nullopt;
    // "No limit" still needs an end point; nothing in a level is this far away.
    constexpr float kFar = 1.0e5f;
    // Dividing by the length makes maxDistance count in world units: direction (0, 0, 2) with 5
    // ends at origin + (0, 0, 5). An infinite distance is cut to kFar, so the end point stays
    // finite as lineCast demands.
    return lineCast(origin, origin + direction / len * std::min(maxDistance, kFar), filter);
}

const std::string& World::lastError() const {
    // Holds the latest failure. A call that succeeds does not clear it, so it says why something
    // failed and not whether the last call did.
    return impl_->error;
}

}  // namespace hc::physics
