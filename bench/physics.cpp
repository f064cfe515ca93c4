// 500 dynamic boxes dropped onto a floor and a character controller walking a circle through
// them, 3 s at 50 steps a second, computed three ways on the same start:
//   raw     Bullet alone: the same bodies in a btDiscreteDynamicsWorld with the same settings,
//           and the capsule moved by the same collide-and-slide sweeps our controller makes,
//           written here straight against Bullet;
//   world   our physics world (ids, contact events, the controller);
//   engine  the whole engine: an object per box with a BoxCollider and a Rigidbody, the physics
//           system keeping objects and bodies in step and dispatching contacts, and a behaviour
//           moving the controller every frame.
// `physics/paired` runs the three in turn in every iteration (the order rotating), each timed by
// the thread's CPU clock, and reports the medians of the per-iteration ratios: a change in the
// machine's load falls on both sides of a pair alike. The sides must compute the same thing:
// `world_same`/`engine_same` are 1 when every box and the capsule end bit for bit where raw
// Bullet put them (0 would mean that side did other work, and its ratio compares unlike things).
// `physics/raw`, `physics/world` and `physics/engine` run one side alone, for profilers.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/physics/physics_components.hpp"
#include "engine/physics/world.hpp"

namespace {

constexpr int kBoxes = 500;
constexpr int kSteps = 150;  // 3 s: the drop, the pile-up and settling
constexpr float kDt = 0.02f;
constexpr float kHalf = 0.25f;
constexpr float kCapsuleRadius = 0.25f;
// The full height, caps included. With the centre at 0.5 the capsule's foot lies exactly at the
// controller's position.
constexpr float kCapsuleHeight = 1.0f;
const glm::vec3 kCapsuleCentre{0.0f, 0.5f, 0.0f};

struct Start {
    glm::vec3 position;
    glm::quat rotation;
};

// Deterministic scatter, as set on the engine's objects.
std::vector<Start> starts() {
    std::vector<Start> out;
    std::uint32_t seed = 12345;
    auto next = [&] {
        // Unsigned arithmetic wraps, which the generator relies on. The upper 24 bits divided by
        // 2^24 give a value from 0 up to but not including 1, and 24 bits fit a float exactly.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < kBoxes; ++i) {
        // Ten by ten boxes to a layer, five layers. Box 234 has x 4, z 3, y 2 and so starts at
        // (-0.35, 1.9, -1.05) before the scatter of up to 0.1.
        const int x = i % 10, z = (i / 10) % 10, y = i / 100;
        const glm::vec3 p(x * 0.7f - 3.15f + 0.1f * next(), 0.5f + y * 0.7f + 0.1f * next(),
                          z * 0.7f - 3.15f + 0.1f * next());
        // The axis has a fixed y of 1, so its length cannot be zero when it is normalised.
        const glm::quat q = glm::angleAxis(next() * 3.0f, glm::normalize(glm::vec3(next(), 1.0f, next())));
        out.push_back({p, q});
    }
    return out;
}

// The same rotations as the physics world receives them from an object (normalised when set,
// again when read), and as Bullet receives them from the world (normalised once more): so that
// every side starts from the same bits.
std::vector<Start> asTheWorldTakesThem(std::vector<Start> v) {
    // The second normalise is not redundant: rounding can change the last bit again, and the
    // outcomes are compared exactly.
    for (Start& s : v) s.rotation = glm::normalize(glm::normalize(s.rotation));
    return v;
}
std::vector<Start> asBulletTakesThem(const std::vector<Start>& v) {
    std::vector<Start> out = asTheWorldTakesThem(v);
    // Builds on the world's two rounds and adds the third, so the order of the three must stay as
    // it is.
    for (Start& s : out) s.rotation = s.rotation / glm::length(s.rotation);
    return out;
}

glm::vec3 walk(int step) {
    // One radian a second: step 0 is at (3, 0, 0), and the 150 steps cover 3 radians, a little
    // under half the circle.
    const float a = step * kDt * 1.0f;  // 3 m/s on a 3 m circle
    return {3.0f * std::cos(a), 0.0f, 3.0f * std::sin(a)};
}

// The difference of two points on the circle, about 0.06 long, is added to wherever the capsule
// really is, so a capsule that was held up does not jump back to the circle. The 0.05 downwards
// makes each move look for the ground.
glm::vec3 stride(int step) {
    glm::vec3 d = walk(step + 1) - walk(step);
    d.y = -0.05f;
    return d;
}

// Counts processor time of the calling thread, so waiting and the work of other processes are left
// out. Work handed to another thread would be left out as well.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Where a run left the boxes (in creation order) and the controller.
struct Outcome {
    std::vector<glm::vec3> boxes;
    glm::vec3 controller{0.0f};
    // Compares floats exactly, box by box in creation order, without tolerance. A NaN on either
    // side makes the outcomes differ.
    bool operator==(const Outcome&) const = default;
};

struct Side {
    double seconds = 0;
    Outcome outcome;
    // Stays 0 for scenes that do not count events.
    std::size_t events = 0;
};

// ---- raw Bullet --------------------------------------------------------------------------------

btVector3 bt(glm::vec3 v) {
    return {v.x, v.y, v.z};
}
glm::vec3 gl(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

// Pairs as the world admits them: something dynamic in each.
struct DynamicPairs : btOverlapFilterCallback {
    // Drops pairs such as the kinematic capsule against the static floor. This concerns the pairs
    // the simulation solves; the controller's sweeps, probes and contact tests bring their own
    // filters and still find the floor.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        return !a->isStaticOrKinematicObject() || !b->isStaticOrKinematicObject();
    }
};

// A capsule moved by collide-and-slide: the same passes, sweeps, probes and arithmetic as the
// engine's character controller (walk up by the step offset, slide sideways, come down).
class RawController {
  public:
    // Bullet measures a capsule's height between the centres of its caps, so both radii are taken
    // off: 1.0 - 0.5 leaves 0.5.
    RawController(btDiscreteDynamicsWorld& world, glm::vec3 position)
        : world_(world), shape_(kCapsuleRadius, kCapsuleHeight - 2 * kCapsuleRadius), position_(position) {
        object_.setCollisionShape(&shape_);
        object_.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        // A kinematic object moved by hand must stay awake, or Bullet could let it and the boxes
        // around it fall asleep while it moves.
        object_.forceActivationState(DISABLE_DEACTIVATION);
        // Placed before it is added, so the broadphase entry is made at the right spot; the second
        // call can then refresh the bounds through that entry.
        place();
        world_.addCollisionObject(&object_, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        place();
    }
    // Bullet holds a plain pointer to object_, so it must be taken out before the members die. The
    // world therefore has to outlive the controller.
    ~RawController() { world_.removeCollisionObject(&object_); }

    glm::vec3 position() const { return position_; }
    // To be called after each simulation step: Bullet computes the bounds before it moves the
    // bodies, so sweeps would otherwise search by the old places.
    void setAabbsStale() { aabbsStale_ = true; }

    // Frees the capsule from overlaps, makes one pass, and repeats it without the lift if stepping
    // up led nowhere. The ground state it leaves decides whether the next move may step up.
    void move(glm::vec3 displacement) {
        if (aabbsStale_) world_.updateAabbs();
        aabbsStale_ = false;
        recover();
        const glm::vec3 start = position_;
        const glm::vec3 side(displacement.x, 0.0f, displacement.z);
        // Lifting needs ground under the capsule from the previous move, no upward motion, and
        // some way to go sideways.
        const bool step = grounded_ && displacement.y <= 0.0f && glm::length(side) > kMinMove;
        Pass r = pass(displacement, step ? kStepOffset : 0.0f);
        // The lifted pass came down on something too steep or too high and left the capsule higher
        // than before. Going back to the start and passing again without lift treats that obstacle
        // as a wall.
        if (r.stepFailed && position_.y > start.y + 1e-4f) {
            position_ = start;
            r = pass(displacement, 0.0f);
        }
        grounded_ = r.grounded;
        place();
    }

  private:
    static constexpr int kMaxSlides = 5;
    static constexpr int kMaxRecoveries = 4;
    static constexpr float kMinMove = 1e-5f;
    // A box lying flat is 0.5 high, so the capsule cannot step onto one from the floor.
    static constexpr float kStepOffset = 0.3f;
    // The gap kept to surfaces. Without it the next sweep would begin in contact.
    static constexpr float kSkin = 0.01f;
    static constexpr float kSlopeLimit = 45.0f;
    static constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};

    struct Hit {
        bool hit = false;
        float distance = 0.0f;
        glm::vec3 point{0.0f};
        glm::vec3 normal{0.0f};
        const btCollisionObject* object = nullptr;
    };
    struct Pass {
        bool grounded = false;
        bool stepFailed = false;
    };
    enum class Mode { Side, Down };

    // Everything but the capsule itself is an obstacle, resting and moving boxes alike.
    bool blocks(const btCollisionObject* o) const { return o != &object_; }

    struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
        SweepCallback(const RawController& c, const btVector3& from, const btVector3& to)
            : ClosestConvexResultCallback(from, to), self(c) {}
        // Replaces Bullet's test by group and mask, so blocks() alone decides.
        bool needsCollision(btBroadphaseProxy* p) const override {
            return self.blocks(static_cast<const btCollisionObject*>(p->m_clientObject));
        }
        const RawController& self;
    };
    struct ProbeCallback : btCollisionWorld::ClosestRayResultCallback {
        ProbeCallback(const btCollisionObject* only, const btVector3& from, const btVector3& to)
            : ClosestRayResultCallback(from, to), target(only) {}
        // Limits the ray to the object the sweep hit, so a neighbour lying over the contact cannot
        // answer in its place.
        bool needsCollision(btBroadphaseProxy* p) const override { return p->m_clientObject == target; }
        const btCollisionObject* target;
    };
    struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
        explicit PenetrationCallback(const RawController& c) : self(c) {}
        bool needsCollision(btBroadphaseProxy* p) const override {
            return self.blocks(static_cast<const btCollisionObject*>(p->m_clientObject));
        }
        // Collects overlaps deeper than 0.0001 as positive depths. Bullet's normal points from the
        // second object to the first, so it is turned round when the capsule is the second; each
        // stored normal then points the way the capsule has to go.
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            const float d = cp.getDistance();
            if (d >= -1e-4f) return 0;
            glm::vec3 n = gl(cp.m_normalWorldOnB);
            if (w0->getCollisionObject() != &self.object_) n = -n;
            found.push_back({n, -d});
            return 0;
        }
        struct Push {
            glm::vec3 normal;
            float depth;
        };
        const RawController& self;
        std::vector<Push> found;
    };

    glm::vec3 centre() const { return position_ + kCapsuleCentre; }
    float foot() const { return centre().y - 0.5f * kCapsuleHeight; }

    // Copies position_ into the Bullet object. Code that changes position_ must call this before a
    // query that reads the object itself, as the contact test does; sweeps take their start from
    // position_ instead.
    void place() {
        const btTransform t(btQuaternion::getIdentity(), bt(centre()));
        object_.setWorldTransform(t);
        object_.setInterpolationWorldTransform(t);
        // There is no broadphase entry before the object is added, hence the check.
        if (object_.getBroadphaseHandle()) world_.updateSingleAabb(&object_);
    }

    Hit sweep(glm::vec3 motion) {
        Hit s;
        const float len = glm::length(motion);
        if (len < kMinMove) return s;
        const glm::vec3 from = centre();
        const btTransform a(btQuaternion::getIdentity(), bt(from));
        const btTransform z(btQuaternion::getIdentity(), bt(from + motion));
        SweepCallback cb(*this, a.getOrigin(), z.getOrigin());
        world_.convexSweepTest(&shape_, a, z, cb, 0.0f);
        if (!cb.hasHit()) return s;
        const glm::vec3 n = gl(cb.m_hitNormalWorld);
        if (glm::length(n) < 1e-6f) return s;
        s.normal = glm::normalize(n);
        // A surface the motion runs along or away from does not count as a hit, so a capsule
        // touching a wall can still leave it.
        if (glm::dot(s.normal, motion) >= 0.0f) return s;
        s.hit = true;
        // The fraction is of the whole motion: 0.25 of a 0.06 move is 0.015.
        s.distance = cb.m_closestHitFraction * len;
        s.point = gl(cb.m_hitPointWorld);
        s.object = cb.m_hitCollisionObject;
        return s;
    }

    // Stops short so that the gap measured along the normal is kSkin. Head on, a hit at 0.05
    // allows 0.04; at 60 degrees to the normal the approach is 0.5 and it allows 0.03. The lower
    // bound of 0.05 limits the shortening to 0.2, and the result is not negative.
    static float travelTo(const Hit& s, glm::vec3 dir) {
        const float approach = std::max(-glm::dot(dir, s.normal), 0.05f);
        return std::max(0.0f, s.distance - kSkin / approach);
    }

    // Tells a contact on a sloping face from one on an edge, where the sweep's normal can look
    // like a slope that is not there. A short ray goes down onto the same object just inside the
    // contact, and the face it finds must agree with the sweep's normal within 3 degrees.
    bool onFace(const Hit& s) {
        const glm::vec3 h(s.normal.x, 0.0f, s.normal.z);
        const float hl = glm::length(h);
        // A vertical normal leaves no direction to move inwards, and level ground needs no probe.
        if (hl < 1e-4f) return true;
        constexpr float kInset = 0.005f;
        // Height gained per unit of distance, capped at 6. At 45 degrees it is 1, so the rise is
        // 0.015 and the ray 0.03 long, enough to start above the face and end below it.
        const float slope = std::min(hl / std::max(s.normal.y, 0.1f), 6.0f);
        const float rise = kInset * slope + 0.01f;
        const glm::vec3 from = s.point - h / hl * kInset + kUp * rise;
        const glm::vec3 to = from - kUp * (2.0f * rise);
        ProbeCallback cb(s.object, bt(from), bt(to));
        world_.rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
        if (!cb.hasHit()) return false;
        const glm::vec3 n = glm::normalize(gl(cb.m_hitNormalWorld));
        return glm::dot(n, s.normal) > std::cos(glm::radians(3.0f));
    }

    // Pushes the capsule out of whatever it overlaps, in up to four rounds, since leaving one
    // object can press it into another.
    void recover() {
        for (int i = 0; i < kMaxRecoveries; ++i) {
            place();
            PenetrationCallback cb(*this);
            world_.contactTest(&object_, cb);
            if (cb.found.empty()) return;
            // Deepest first, so that one large push can settle the shallower ones.
            std::sort(cb.found.begin(), cb.found.end(), [](auto& l, auto& r) { return l.depth > r.depth; });
            glm::vec3 push(0.0f);
            for (const auto& p : cb.found) {
                // Takes off what the push so far already gives along this normal. With two upward
                // contacts of depth 0.02 and 0.01, the first asks for 0.03 and the second then
                // needs nothing.
                const float need = p.depth + kSkin - glm::dot(push, p.normal);
                if (need > 0) push += p.normal * need;
            }
            if (glm::length(push) < 1e-6f) return;
            position_ += push;
        }
        // The last round's push has changed position_ since the object was last placed.
        place();
    }

    // Moves by motion, and on each hit turns what is left along the surface. Side mode decides
    // what may be climbed; Down mode looks for ground and reports into r. raised is the height the
    // lift gained and startFoot the foot's height before it.
    void slide(glm::vec3 motion, Mode mode, float raised, float startFoot, Pass& r) {
        // Walkable means a normal within 45 degrees of upright, a y of about 0.7071. The small
        // allowance keeps a slope of exactly 45 degrees walkable despite rounding.
        const float minGroundY = std::cos(glm::radians(kSlopeLimit)) - 1e-5f;
        glm::vec3 remaining = motion;
        glm::vec3 planes[2];
        int planeCount = 0;
        for (int i = 0; i < kMaxSlides && glm::length(remaining) > kMinMove; ++i) {
            const float len = glm::length(remaining);
            const glm::vec3 dir = remaining / len;
            const Hit s = sweep(remaining);
            if (!s.hit) {
                position_ += remaining;
                break;
            }
            const float travel = travelTo(s, dir);
            position_ += dir * travel;
            const bool walkable = s.normal.y >= minGroundY;
            glm::vec3 n = s.normal;
            if (mode == Mode::Side) {
                // A walkable normal is trusted if it belongs to a real face, or if the contact is
                // no higher than a step above the foot's height without the lift. Otherwise the
                // normal is flattened below and the obstacle acts as an upright wall, so pushing
                // sideways cannot carry the capsule up it.
                const bool climb =
                    walkable && (onFace(s) || s.point.y <= foot() - raised + kStepOffset + 1e-4f);
                if (!climb) {
                    const glm::vec3 h(n.x, 0.0f, n.z);
                    if (glm::length(h) > 1e-4f) n = glm::normalize(h);
                }
            } else {
                // The first hit on the way down is what the lift led to. It is a failed step if
                // too steep or more than 0.3 above the old foot.
                if (i == 0 && raised > 0)
                    r.stepFailed = !walkable || s.point.y > startFoot + kStepOffset + 1e-4f;
                // Ground ends the drop, so the capsule does not creep down gentle slopes while it
                // stands.
                if (walkable) {
                    r.grounded = true;
                    break;
                }
            }
            const glm::vec3 leftover = remaining - dir * travel;
            // A third surface leaves no free direction, so the rest of the motion is dropped.
            if (planeCount == 2) break;
            planes[planeCount++] = n;
            if (planeCount == 2) {
                // Between two surfaces the free way is the line where they meet. If they are
                // nearly parallel the cross product is too short to give a direction, and the
                // newer one is handled alone.
                glm::vec3 crease = glm::cross(planes[0], planes[1]);
                const float cl = glm::length(crease);
                if (cl > 1e-3f) {
                    crease /= cl;
                    remaining = crease * glm::dot(leftover, crease);
                } else {
                    planes[0] = n;
                    planeCount = 1;
                    remaining = leftover - n * glm::dot(leftover, n);
                }
            } else {
                remaining = leftover - n * glm::dot(leftover, n);
            }
            // Stops when the slide has turned back against the requested motion, which would make
            // the capsule tremble in corners.
            if (glm::dot(remaining, motion) <= 0) break;
        }
    }

    // Goes up, then sideways, then down by the requested drop plus the height the lift gained.
    // With 0.05 down and a free lift of 0.3 it rises 0.3 and drops up to 0.35, so on open floor
    // the lift cancels out.
    Pass pass(glm::vec3 displacement, float lift) {
        Pass r;
        const float startFoot = foot();
        const float up = std::max(displacement.y, 0.0f);
        const float down = std::max(-displacement.y, 0.0f);
        float raised = 0.0f;
        if (up + lift > kMinMove) {
            const float want = up + lift;
            const Hit s = sweep(kUp * want);
            const float moved = s.hit ? travelTo(s, kUp) : want;
            position_.y += moved;
            // Counts the lift alone, not requested upward motion, so the drop does not undo a rise
            // that was asked for. Under a low ceiling it may be 0.
            raised = std::max(0.0f, moved - up);
        }
        const glm::vec3 side(displacement.x, 0.0f, displacement.z);
        if (glm::length(side) > kMinMove) slide(side, Mode::Side, raised, startFoot, r);
        const float drop = down + raised;
        if (drop > kMinMove) slide(-kUp * drop, Mode::Down, raised, startFoot, r);
        return r;
    }

    btDiscreteDynamicsWorld& world_;
    btCapsuleShape shape_;
    btCollisionObject object_;
    glm::vec3 position_;
    bool grounded_ = false;
    bool aabbsStale_ = false;
};

// The bodies in the order the engine makes them: the boxes, the controller, the floor.
struct RawScene {
    // The world keeps pointers to the configuration, dispatcher, broadphase and solver, so they
    // are declared before it and destroyed after it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    DynamicPairs pairs;
    btBoxShape boxShape{btVector3(kHalf, kHalf, kHalf)};
    btBoxShape floorShape{btVector3(25, 0.5f, 25)};
    std::vector<std::unique_ptr<btRigidBody>> boxes;
    std::unique_ptr<RawController> controller;
    std::unique_ptr<btRigidBody> floor;

    explicit RawScene(const std::vector<Start>& starts) {
        const std::vector<Start> poses = asBulletTakesThem(starts);
        world.setGravity(btVector3(0, -9.81f, 0));
        // Sleeping bodies keep their old bounds instead of having them recomputed at each update.
        world.setForceUpdateAllAabbs(false);
        // Installed before anything is added, so pairs found while the bodies go in pass through
        // it as well.
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&pairs);
        boxShape.setMargin(0.01f);
        floorShape.setMargin(0.01f);
        btVector3 inertia;
        // All boxes share one shape and a mass of 1, so one inertia serves them all.
        boxShape.calculateLocalInertia(1.0f, inertia);
        for (const Start& p : poses) {
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &boxShape, inertia);
            info.m_startWorldTransform = btTransform(
                btQuaternion(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w), bt(p.position));
            // Bullet scales the spin by (1 - damping) to the power of the time step, so this value
            // means a decay of exp(-0.05 t): a factor of about 0.999 for each 0.02 s step.
            info.m_angularDamping = 1.0f - std::exp(-0.05f);
            boxes.push_back(std::make_unique<btRigidBody>(info));
            world.addRigidBody(boxes.back().get(), btBroadphaseProxy::DefaultFilter,
                               btBroadphaseProxy::AllFilter);
        }
        // Starts one skin width above the floor, whose top is at y 0.
        controller = std::make_unique<RawController>(world, walk(0) + glm::vec3(0, 0.01f, 0));
        // A mass of 0 makes the body static.
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &floorShape);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0));
        floor = std::make_unique<btRigidBody>(info);
        world.addRigidBody(floor.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    }
    // Takes the bodies out while the world still exists; the controller removes itself in its own
    // destructor.
    ~RawScene() {
        world.removeRigidBody(floor.get());
        controller.reset();
        for (auto& b : boxes) world.removeRigidBody(b.get());
    }
    // Bullet holds addresses of members here, so a copy would point into the original.
    RawScene(const RawScene&) = delete;
    RawScene& operator=(const RawScene&) = delete;

    void run() {
        for (int s = 0; s < kSteps; ++s) {
            // With 0 substeps Bullet makes one step of exactly kDt, without splitting or
            // interpolating it.
            world.stepSimulation(kDt, 0);
            controller->setAabbsStale();
            // The capsule moves after the step, as on the other two sides. Swapping the two calls
            // here would change the outcome.
            controller->move(stride(s));
        }
    }
    Outcome outcome() const {
        Outcome o;
        for (const auto& b : boxes) o.boxes.push_back(gl(b->getWorldTransform().getOrigin()));
        o.controller = controller->position();
        return o;
    }
};

// ---- our world ---------------------------------------------------------------------------------

struct WorldScene {
    hc::physics::World world;
    std::vector<hc::physics::BodyId> boxes;
    hc::physics::BodyId controller;
    std::size_t events = 0;

    explicit WorldScene(const std::vector<Start>& starts) {
        const std::vector<Start> poses = asTheWorldTakesThem(starts);
        using namespace hc::physics;
        for (const Start& p : poses) {
            BodyDesc d;
            d.type = BodyType::Dynamic;
            d.pose = {p.position, p.rotation};
            boxes.push_back(world.createBody(d));
            // Shapes take half sizes, while the engine's BoxCollider below takes full ones: 0.25
            // here is the same box as 0.5 there.
            world.addShape(boxes.back(), ShapeDesc::box(glm::vec3(kHalf)));
        }
        ControllerDesc c;
        c.position = walk(0) + glm::vec3(0, 0.01f, 0);
        c.settings.center = kCapsuleCentre;
        c.settings.radius = kCapsuleRadius;
        c.settings.height = kCapsuleHeight;
        controller = world.createController(c);
        BodyDesc floor;
        floor.pose.position = {0, -0.5f, 0};
        world.addShape(world.createBody(floor), ShapeDesc::box({25, 0.5f, 25}));
    }

    void run() {
        for (int s = 0; s < kSteps; ++s) {
            // The step returns its contact events; their number is summed for the events_per_step
            // counter.
            events += world.step(kDt).size();
            world.move(controller, stride(s));
        }
    }
    Outcome outcome() const {
        Outcome o;
        for (auto id : boxes) o.boxes.push_back(world.pose(id).position);
        o.controller = world.pose(controller).position;
        return o;
    }
};

// ---- the whole engine --------------------------------------------------------------------------

struct Walker : hc::Component {
    // Counts from 0 at the first timed frame, so it runs through the same strides as the loops of
    // the other sides.
    int step = 0;
    void update() override { gameObject()->getComponent<hc::CharacterController>()->move(stride(step++)); }
};

struct EngineScene {
    std::unique_ptr<hc::Engine> engine = std::make_unique<hc::Engine>();
    std::vector<hc::GameObject*> boxes;
    hc::GameObject* cat = nullptr;

    explicit EngineScene(const std::vector<Start>& poses) {
        hc::Engine& e = *engine;
        hc::addPhysics(e);
        // Equal to the frame time that run() passes, so that a frame holds one physics step.
        e.time().fixedDeltaTime = kDt;
        hc::GameObject* floor = e.createObject("floor");
        floor->setPosition({0, -0.5f, 0});
        floor->addComponent<hc::BoxCollider>()->size = {50, 1, 50};
        for (const Start& p : poses) {
            hc::GameObject* b = e.createObject("box");
            b->setPositionAndRotation(p.position, p.rotation);
            b->addComponent<hc::BoxCollider>()->size = glm::vec3(2 * kHalf);
            b->addComponent<hc::Rigidbody>();
            boxes.push_back(b);
        }
        cat = e.createObject("cat");
        cat->setPosition(walk(0) + glm::vec3(0, 0.01f, 0));
        auto* cc = cat->addComponent<hc::CharacterController>();
        cc->center = kCapsuleCentre;
        cc->radius = kCapsuleRadius;
        cc->height = kCapsuleHeight;
        e.frame(0.0f);                                    // starts; no step yet
        hc::Physics::linecast({0, 100, 0}, {0, 101, 0});  // the bodies are made here, untimed
        // Moves from the first timed frame on, after that frame's step.
        cat->addComponent<Walker>();
    }

    // Each frame: one fixed step, then the walker's move.
    void run() {
        for (int s = 0; s < kSteps; ++s) engine->frame(kDt);
    }
    // Reads the objects rather than the bodies, so the comparison also covers the copying of poses
    // back to the objects.
    Outcome outcome() const {
        Outcome o;
        for (const hc::GameObject* b : boxes) o.boxes.push_back(b->position());
        o.controller = cat->position();
        return o;
    }
};

void registerOnce() {
    // The initialiser of a static runs once, however many benchmarks call this. paired calls it
    // before forking, so the child processes inherit the registered types.
    static const bool done = [] {
        hc::registerPhysicsTypes();
        hc::registerType<Walker>("Walker");
        return true;
    }();
    (void)done;
}

// Builds a side untimed, times its steps, takes it apart untimed.
template <class Scene>
Side measure(const std::vector<Start>& starts) {
    Side out;
    auto scene = std::make_unique<Scene>(starts);
    const double t0 = threadSeconds();
    scene->run();
    out.seconds = threadSeconds() - t0;
    // Read after the clock is stopped; the scene itself is destroyed on return, also untimed.
    out.outcome = scene->outcome();
    // Compiles to nothing for scenes without an events member, which leaves the 0 in place.
    if constexpr (requires { scene->events; }) out.events = scene->events;
    return out;
}

// A pipe may take part of the data at a time, so this goes on from where the last write stopped.
// An error gives false.
bool writeAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The counterpart of writeAll. A read of 0 means the child closed its end before sending all the
// bytes, and counts as failure.
bool readAll(int fd, void* data, std::size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Each run is a fresh child process, so no side inherits another's heap, and the engine hands
// out object handles (which order its bodies) from the same start every time.
template <class Scene>
std::optional<Side> runSide(const std::vector<Start>& starts) {
    // The child measures and sends the result as raw bytes through the pipe; the parent waits for
    // it and rebuilds the Side. Both are the same program, so the layouts agree. Failure of the
    // pipe, the fork, the transfer or the child gives an empty result.
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    const pid_t pid = fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        close(fds[0]);
        const Side s = measure<Scene>(starts);
        // The parent reads in this same order, so a new field has to be added at the same place in
        // both chains.
        const bool ok = writeAll(fds[1], &s.seconds, sizeof s.seconds) &&
                        writeAll(fds[1], &s.events, sizeof s.events) &&
                        writeAll(fds[1], &s.outcome.controller, sizeof s.outcome.controller) &&
                        writeAll(fds[1], s.outcome.boxes.data(), s.outcome.boxes.size() * sizeof(glm::vec3));
        // Leaves without running static destructors or flushing output buffers copied from the
        // parent, which would print their contents twice.
        _exit(ok ? 0 : 1);
    }
    // With its own copy of the write end open, the parent would wait forever for the end of the
    // data if the child died early.
    close(fds[1]);
    Side s;
    // The number of boxes is not sent; it is the number of starts, and the vector needs that size
    // before bytes are read into it.
    s.outcome.boxes.resize(starts.size());
    const bool ok = readAll(fds[0], &s.seconds, sizeof s.seconds) &&
                    readAll(fds[0], &s.events, sizeof s.events) &&
                    readAll(fds[0], &s.outcome.controller, sizeof s.outcome.controller) &&
                    readAll(fds[0], s.outcome.boxes.data(), s.outcome.boxes.size() * sizeof(glm::vec3));
    // Closed before waiting, so a child still writing after a failed read is ended by the broken
    // pipe instead of blocking both processes.
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return s;
}

// Takes a copy, since sorting must not disturb the caller's order. {3, 1, 2} gives 2, {1, 2, 3, 4}
// gives 2.5, and an empty list 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

void paired(benchmark::State& state) {
    registerOnce();
    const auto poses = starts();
    std::vector<double> raw, world, engine, worldRatio, engineRatio;
    bool worldSame = true, engineSame = true;
    std::size_t events = 0;
    int turn = 0;
    for (auto _ : state) {
        std::optional<Side> r, w, e;
        // The first iteration runs raw, world, engine, the second world, engine, raw. Over nine
        // iterations each side comes first three times.
        for (int k = 0; k < 3; ++k) switch ((turn + k) % 3) {
                case 0:
                    r = runSide<RawScene>(poses);
                    break;
                case 1:
                    w = runSide<WorldScene>(poses);
                    break;
                default:
                    e = runSide<EngineScene>(poses);
                    break;
            }
        if (!r || !w || !e) {
            state.SkipWithError("a side's child process failed");
            return;
        }
        ++turn;
        // Adds up the three measured times, which leaves out forking, building and taking apart.
        state.SetIterationTime(r->seconds + w->seconds + e->seconds);
        raw.push_back(r->seconds);
        world.push_back(w->seconds);
        engine.push_back(e->seconds);
        // The ratio is taken within an iteration and the median afterwards, so a slow spell that
        // hits all three sides largely cancels out.
        worldRatio.push_back(w->seconds / r->seconds);
        engineRatio.push_back(e->seconds / r->seconds);
        // One differing iteration leaves the flag at 0 for the whole run.
        worldSame = worldSame && w->outcome == r->outcome;
        engineSame = engineSame && e->outcome == r->outcome;
        events = w->events;
    }
    state.counters["raw_ms"] = 1e3 * median(raw);
    state.counters["world_ms"] = 1e3 * median(world);
    state.counters["engine_ms"] = 1e3 * median(engine);
    state.counters["world_over_raw"] = median(worldRatio);
    state.counters["engine_over_raw"] = median(engineRatio);
    state.counters["engine_over_raw_min"] = *std::min_element(engineRatio.begin(), engineRatio.end());
    state.counters["engine_over_raw_max"] = *std::max_element(engineRatio.begin(), engineRatio.end());
    state.counters["world_same"] = worldSame;
    state.counters["engine_same"] = engineSame;
    state.counters["events_per_step"] = static_cast<double>(events) / kSteps;
}

// Runs in this process without a fork, so a profiler attached to the program sees the work
// directly.
template <class Scene>
void alone(benchmark::State& state) {
    registerOnce();
    const auto poses = starts();
    for (auto _ : state) state.SetIterationTime(measure<Scene>(poses).seconds);
}

}  // namespace

// Manual time makes the library use the seconds passed to SetIterationTime. Nine iterations are a
// multiple of three, which keeps the rotation even.
BENCHMARK(paired)->Name("physics/paired")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK(alone<RawScene>)->Name("physics/raw")->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(alone<WorldScene>)
    ->Name("physics/world")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2.0);
BENCHMARK(alone<EngineScene>)
    ->Name("physics/engine")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2.0);

BENCHMARK_MAIN();
