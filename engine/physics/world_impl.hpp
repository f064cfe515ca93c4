#pragma once
// Internal to hc_physics: the Bullet-side state behind World. Not installed for dependants.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/physics/world.hpp"

namespace hc::physics::detail {

struct Body;

// Contacts nearer than this count as touching. Bullet keeps manifold points a little
// beyond contact; those are ignored.
inline constexpr float kContactMargin = 0.005f;

inline btVector3 toBt(glm::vec3 v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 toGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(glm::quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat toGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}
inline btTransform toBt(const Pose& p) {
    return btTransform(toBt(p.rotation), toBt(p.position));
}
inline Pose toPose(const btTransform& t) {
    return {toGlm(t.getOrigin()), toGlm(t.getRotation())};
}

// The same placement bit for bit (the unused fourth lanes of Bullet's vectors aside).
inline bool sameTransform(const btTransform& a, const btTransform& b) {
    auto same = [](const btVector3& x, const btVector3& y) {
        return std::memcmp(&x, &y, 3 * sizeof(btScalar)) == 0;
    };
    return same(a.getOrigin(), b.getOrigin()) && same(a.getBasis()[0], b.getBasis()[0]) &&
           same(a.getBasis()[1], b.getBasis()[1]) && same(a.getBasis()[2], b.getBasis()[2]);
}

bool finite(glm::vec3 v);
bool finite(const Pose& p);

struct Shape {
    ShapeId id;
    std::uint32_t serial = 0;  // creation order; orders contact pairs deterministically
    ShapeDesc desc;
    std::unique_ptr<btCollisionShape> bt;
    Body* body = nullptr;
    bool enabled = true;
};

// userPointer of every Bullet collision object we own.
struct Proxy {
    Body* body = nullptr;
    bool sensor = false;           // the body's trigger shapes
    std::vector<Shape*> children;  // child index -> shape
    // What the narrowphase last saw of the object: a new version whenever its placement or
    // shape differs (see restingNearCallback).
    btTransform seen = btTransform::getIdentity();
    const btCollisionShape* seenShape = nullptr;
    int seenRevision = -1;
    std::uint32_t seenStep = 0;
    std::uint32_t version = 0;
    // The box last worked out for the broadphase and what it was worked out from (see
    // WorldImpl::updateAabb); boxShape null: none kept.
    btTransform boxAt = btTransform::getIdentity();
    btTransform boxTo = btTransform::getIdentity();  // swept: the predicted placement
    const btCollisionShape* boxShape = nullptr;
    int boxRevision = -1;
    bool boxSwept = false;
    btVector3 boxMin{0, 0, 0}, boxMax{0, 0, 0};
    void forgetBox() { boxShape = nullptr; }
};

// A controller's last move and what came of it: the same move from the same place ends the same
// way while nothing it could meet has changed (see controller.cpp).
struct KeptMove {
    bool valid = false;
    glm::vec3 start{0.0f}, displacement{0.0f};
    bool groundedBefore = false;
    int layer = 0;
    std::uint32_t layerMask = 0;
    std::vector<std::uint32_t> ignored;
    const btCollisionShape* shape = nullptr;  // the capsule it swept
    btVector3 min, max;                       // what the move could meet, with room to spare
    std::uint64_t revision = 0;               // the change log position it holds at
    std::vector<glm::vec3> placed;            // where it put the capsule, in order
    glm::vec3 end{0.0f};
    bool grounded = false;
    MoveResult flags;
    std::vector<ControllerHit> hits;
    std::vector<const Shape*> hitShapes;
};

struct ControllerState {
    ControllerSettings settings;
    glm::vec3 position{0.0f};
    bool grounded = false;
    std::vector<ControllerHit> hits;
    std::vector<const Shape*> hitShapes;  // parallel to hits
    glm::vec3 positionAtLastStep{0.0f};
    std::array<KeptMove, 2> kept;
    std::size_t nextKept = 0;
    std::vector<glm::vec3> placed;  // the move under way's placements
    std::size_t repeatedMoves = 0;
};

struct Body {
    BodyId id;
    BodyType type = BodyType::Static;
    bool trigger = false;
    bool enabled = true;
    bool useGravity = true;
    int layer = 0;
    std::uint64_t userId = 0;
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    float friction = 0.5f;
    float restitution = 0.0f;
    std::vector<std::unique_ptr<Shape>> shapes;
    std::vector<std::uint32_t> ignored;  // slot indices of bodies this one never touches

    // Solid part: a btRigidBody, or a plain collision object for a controller.
    std::unique_ptr<btCollisionObject> solid;
    std::unique_ptr<btCollisionShape> solidRoot;  // compound or empty shape, when owned
    Proxy solidProxy;
    // Trigger part, present when the body has trigger shapes; follows the solid part.
    std::unique_ptr<btCollisionObject> sensor;
    std::unique_ptr<btCompoundShape> sensorRoot;
    Proxy sensorProxy;
    bool inWorld = false;

    // Velocities before the solver, recorded at the start of each step.
    glm::vec3 preLinear{0.0f};
    glm::vec3 preAngular{0.0f};
    glm::vec3 preOrigin{0.0f};

    std::unique_ptr<ControllerState> controller;

    // Where the change log last saw a dynamic body, so a step that moved it is noted.
    btTransform logged = btTransform::getIdentity();

    // The last prediction Bullet made of where the body goes in a step, when it stood still
    // (see DynamicsWorld::predictUnconstraintMotion): from this placement, over dt, to this one.
    bool predictedAtRest = false;
    btScalar predictedDt = 0;
    btTransform predictedFrom = btTransform::getIdentity();
    btTransform predictedTo = btTransform::getIdentity();

    btRigidBody* rb = nullptr;  // the solid part of a body; null for a controller

    // The WorldImpl::contactsSerial of the last contacts this body was in (dropping contacts
    // leaves it as it is: it may then be in none).
    std::uint32_t touchedAt = 0;

    btRigidBody* rigid() const { return rb; }
    bool moving() const { return type != BodyType::Static; }
};

inline Proxy* proxyOf(const btCollisionObject* o) {
    return o ? static_cast<Proxy*>(o->getUserPointer()) : nullptr;
}

// Child index as Bullet reports it (-1 for a body with a single, uncompounded shape).
inline Shape* childShape(const Proxy& x, int index) {
    std::size_t i = index < 0 ? 0 : static_cast<std::size_t>(index);
    return i < x.children.size() ? x.children[i] : nullptr;
}

struct Contact {
    std::uint64_t key = 0;  // serials of the two shapes, lower first
    Shape* a = nullptr;
    Shape* b = nullptr;
    bool trigger = false;
    float distance = 0.0f;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    glm::vec3 relativeVelocity{0.0f};
};

// A body as the casts see it at one moment: the box its shapes fill and what a filter asks of it.
struct Footprint {
    btVector3 min, max;
    BodyId body;
    int layer = 0;
    bool dynamic = false;
    bool controller = false;
    bool solid = false;   // has solid shapes
    bool sensor = false;  // has trigger shapes
};

// A sphere or all-hits cast and its answer, reused while nothing it could meet has changed.
struct CachedCast {
    bool sphere = false;
    glm::vec3 from{0.0f}, to{0.0f};
    float radius = 0.0f;
    std::uint32_t layerMask = 0;
    bool hitTriggers = false, hitDynamic = false, hitControllers = false;
    BodyId ignore;
    std::uint64_t skipKey = 0, skipEpoch = 0;
    btVector3 min, max;          // what the cast sweeps through, with room to spare
    std::uint64_t revision = 0;  // the change log position it holds at
    std::optional<RayHit> hit;
    std::vector<RayHit> hits;
};

struct WorldImpl;

class Filter : public btOverlapFilterCallback {
  public:
    explicit Filter(const WorldImpl& impl) : impl_(impl) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;

  private:
    const WorldImpl& impl_;
};

// A trigger pair the narrowphase met at rest: the versions of its two objects, the steps in a
// row it was met with them and the last of those steps.
struct PairRest {
    const btCollisionAlgorithm* algorithm = nullptr;
    std::uint32_t v0 = 0, v1 = 0;
    std::uint32_t lastStep = 0;
    int times = 0;
};

// Bullet's world with its box refresh of the active objects (each step, and before casts) done by
// WorldImpl::updateAabb.
class DynamicsWorld : public btDiscreteDynamicsWorld {
  public:
    DynamicsWorld(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
                  btCollisionConfiguration* c, WorldImpl& owner)
        : btDiscreteDynamicsWorld(d, b, s, c), owner_(owner) {}
    void updateAabbs() override;

  protected:
    void predictUnconstraintMotion(btScalar timeStep) override;

  private:
    WorldImpl& owner_;
};

struct Dispatcher : btCollisionDispatcher {
    Dispatcher(btCollisionConfiguration* config, WorldImpl& w) : btCollisionDispatcher(config), owner(w) {}
    WorldImpl& owner;
};

// Bullet's pools hold 4096 manifolds and 4096 algorithms by default, and every element is written
// when a pool is made, so all 4.4 MB are resident from the start. Our busiest levels keep about 110
// manifolds and 210 algorithms; past a pool Bullet allocates each one on its own.
inline btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
}

struct WorldImpl {
    WorldImpl();
    ~WorldImpl();
    WorldImpl(const WorldImpl&) = delete;
    WorldImpl& operator=(const WorldImpl&) = delete;

    btDefaultCollisionConfiguration config{poolSizes()};
    Dispatcher dispatcher{&config, *this};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &config, *this};
    Filter filter{*this};
    btEmptyShape emptyShape;

    struct Slot {
        std::unique_ptr<Body> body;
        std::uint32_t generation = 1;
    };
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    std::size_t liveBodies = 0;
    std::unordered_map<std::uint32_t, Shape*> shapesById;
    std::uint32_t nextShapeSerial = 1;
    std::array<std::uint32_t, 32> layerMasks{};
    std::unordered_set<std::uint64_t> ignoredPairs;  // slot index pairs, lower first

    std::vector<Contact> contacts;  // touching after the last step, sorted by key
    // What `contacts` were read from: the manifolds in Dispatcher order. While none of them is
    // touched (no narrowphase ran, none made or dropped) and no body, shape or contact changed
    // on our side (contactsStale), a step finds the same contacts again.
    std::vector<const btPersistentManifold*> contactsFrom;
    std::uint32_t contactsSerial = 1;  // new with every reading of the manifolds (Body::touchedAt)
    bool contactsStale = true;
    int narrowphaseRuns = 0;                  // this step's pairs that went through the narrowphase
    std::vector<Contact> scratch;             // this step's contacts while collecting
    std::vector<ContactEvent> pendingEvents;  // from removals since the last step
    std::vector<ContactEvent> events;         // returned by step()
    float lastDt = 0.02f;
    std::size_t shapeRebuilds = 0;
    bool aabbsStale = false;
    mutable std::string error;

    // Every change of what a cast can meet, as footprints before and after, so a repeated cast
    // checks only what changed since it was made. Positions count from changesBase.
    std::vector<Footprint> changes;
    std::uint64_t changesBase = 0;
    std::vector<CachedCast> casts;
    std::size_t nextCast = 0;
    bool keepsMoves = false;  // a controller keeps its last move: the log must run

    // Trigger pairs whose narrowphase would find what it found the last two steps (world.cpp).
    std::unordered_map<std::uint64_t, PairRest> restingPairs;
    std::uint32_t stepCount = 0;
    // Our side added or dropped pairs: neither the resting pairs nor the last contacts hold.
    void forgetRestingPairs() {
        restingPairs.clear();
        contactsStale = true;
    }

    BodyId allocate(std::unique_ptr<Body> body);
    Body* get(BodyId id) const;
    Shape* getShape(ShapeId id) const;
    bool fail(std::string message) const;

    void rebuild(Body& b);
    // Adds a new enabled shape to the body's existing compound; false when it needs a rebuild.
    bool addIncrementally(Body& b, Shape& s);
    void addToWorld(Body& b);
    void removeFromWorld(Body& b);
    void endContactsOf(const Body* body, const Shape* shape);
    void syncSensor(Body& b);
    // Bullet's updateSingleAabb, cheaper for an object that stands still (same answer, same
    // broadphase state).
    void updateAabb(btCollisionObject* o);
    void refreshAabbs();
    bool layersCollide(int a, int b) const;
    bool pairIgnored(const Body& a, const Body& b) const;
    void recordPreStep(float dt);
    void collectContacts();
    void restateContacts();

    // Change log and cast cache (world.cpp).
    void noteBody(Body& b);
    void noteBodyAt(const Body& b, const btTransform& t);
    void noteMovedDynamics();
    std::uint64_t revision() const { return changesBase + changes.size(); }
    // The cache entry of this cast (`holds`: its answer is still right), a fresh one to fill,
    // or null when the cast cannot be kept.
    CachedCast* castSlot(bool sphere, glm::vec3 from, glm::vec3 to, float radius, const QueryFilter& f,
                         bool& holds);

    // Controller (controller.cpp).
    MoveResult moveController(Body& b, glm::vec3 displacement);
    void placeController(Body& b);
    const KeptMove* repeatKeptMove(Body& b, glm::vec3 displacement);
    void keepMove(Body& b, glm::vec3 start, glm::vec3 displacement, bool groundedBefore,
                  const MoveResult& flags);
};

}  // namespace hc::physics::detail
