#pragma once
// The physics world: rigid bodies, triggers, contacts, ray queries and the character
// controller. Bullet stays behind this header; callers see ids and plain structs only.
//
// Conventions
// - Units are metres, seconds and kilograms; +Y is up.
// - A body's pose is its origin, which is also its centre of mass.
// - Operations on an unknown or removed id do nothing and return a default value; operations
//   given bad values (non-finite numbers, impossible shapes) do nothing, return false or an
//   invalid id, and leave the reason in lastError().
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace hc::physics {

namespace detail {
struct WorldImpl;
}

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// Names a body or a controller. Reads as invalid once the body is removed.
struct BodyId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names a live body
    explicit operator bool() const { return generation != 0; }
    bool operator==(const BodyId&) const = default;
};

// Names one shape (collider) of a body.
struct ShapeId {
    std::uint32_t value = 0;  // 0 never names a live shape
    explicit operator bool() const { return value != 0; }
    bool operator==(const ShapeId&) const = default;
};

enum class BodyType : std::uint8_t { Static, Kinematic, Dynamic };

enum class ShapeKind : std::uint8_t { Box, Sphere, Capsule, Convex };

struct ShapeDesc {
    ShapeKind kind = ShapeKind::Box;
    glm::vec3 halfExtents{0.5f};    // box
    float radius = 0.5f;            // sphere, capsule
    float height = 2.0f;            // capsule, tip to tip along the local Y axis (at least 2 x radius)
    std::vector<glm::vec3> points;  // convex: the hull of these points (at least 4, not all in a plane)
    Pose offset;                    // pose relative to the body
    bool trigger = false;           // overlaps only: no contact response, trigger events
    std::uint64_t userId = 0;       // reported in events and hits

    static ShapeDesc box(glm::vec3 halfExtents, Pose offset = {});
    static ShapeDesc sphere(float radius, Pose offset = {});
    static ShapeDesc capsule(float radius, float height, Pose offset = {});
    static ShapeDesc convex(std::vector<glm::vec3> points, Pose offset = {});
};

struct BodyDesc {
    BodyType type = BodyType::Static;
    Pose pose;
    float mass = 1.0f;  // dynamic bodies only; must be > 0
    glm::vec3 linearVelocity{0.0f};
    glm::vec3 angularVelocity{0.0f};  // radians per second
    // Exponential velocity decay per second: v(t) = v0 * exp(-drag * t).
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool trigger = false;  // every shape of the body acts as a trigger
    float friction = 0.5f;
    float restitution = 0.0f;
    int layer = 0;  // 0..31
    std::uint64_t userId = 0;
};

struct ControllerSettings {
    glm::vec3 center{0.0f};  // capsule centre relative to the controller's position
    float radius = 0.5f;
    float height = 2.0f;       // tip to tip; at least 2 x radius
    float slopeLimit = 45.0f;  // degrees: steeper surfaces are walls, not ground
    float stepOffset = 0.3f;   // highest step climbed without jumping
    float skinWidth = 0.01f;   // gap kept between the capsule and what it touches
};

struct ControllerDesc {
    glm::vec3 position{0.0f};
    ControllerSettings settings;
    int layer = 0;
    std::uint64_t userId = 0;  // also the user id of its capsule shape
};

enum class EventKind : std::uint8_t {
    TriggerEnter,
    TriggerStay,
    TriggerLeave,
    CollisionEnter,
    CollisionStay,
    CollisionExit,
};

// One pair of shapes starting, continuing or ending contact in a step.
struct ContactEvent {
    EventKind kind{};
    BodyId bodyA, bodyB;
    std::uint64_t userA = 0, userB = 0;            // body user ids
    std::uint64_t shapeUserA = 0, shapeUserB = 0;  // shape user ids
    glm::vec3 point{0.0f};                         // midway between the surfaces
    glm::vec3 normal{0.0f};                        // unit, from B towards A
    // Velocity of A's material point relative to B's at the contact, taken before the solver
    // ran. Leave and exit events repeat the values of the last step the pair touched.
    glm::vec3 relativeVelocity{0.0f};
};

// What a controller ran into during its last move.
struct ControllerHit {
    BodyId body;
    std::uint64_t userId = 0;
    std::uint64_t shapeUserId = 0;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};  // unit, away from the surface
    glm::vec3 moveDirection{0.0f};
    float moveLength = 0.0f;
};

// Which sides of the capsule touched something during a move.
struct MoveResult {
    bool sides = false;
    bool above = false;
    bool below = false;
};

struct RayHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    BodyId body;
    std::uint64_t userId = 0;
    std::uint64_t shapeUserId = 0;
    bool trigger = false;
};

struct QueryFilter {
    std::uint32_t layerMask = 0xFFFFFFFFu;  // bit n: hit bodies on layer n
    bool hitTriggers = false;
    BodyId ignore;               // optional body the query passes through
    bool hitDynamic = true;      // dynamic bodies
    bool hitControllers = true;  // character controllers
    // Shapes (by user id) the sphere and all-hits casts pass through, e.g. a whole object tree.
    std::function<bool(std::uint64_t shapeUserId)> skipShape;
    // Names skipShape's rule: while both stay the same, it gives the same answers, so a cast
    // repeated through an unchanged part of the world may be answered from the last one.
    // Zero with a skipShape set: such casts are always made anew.
    std::uint64_t skipKey = 0, skipEpoch = 0;
};

class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void setGravity(glm::vec3 g);
    glm::vec3 gravity() const;

    // Layer matrix: all pairs collide until told otherwise. Applies to contacts, controller
    // sweeps and penetration recovery.
    void setLayersCollide(int a, int b, bool collide);
    bool layersCollide(int a, int b) const;
    // Two particular bodies never touch (e.g. one object's own colliders).
    void setIgnoreCollision(BodyId a, BodyId b, bool ignore = true);

    // --- Bodies ---------------------------------------------------------------------------
    BodyId createBody(const BodyDesc& desc);
    // Safe at any time, also while the caller walks the events of the last step. Shapes still
    // touching something produce leave/exit events for their partners, delivered at the head
    // of the next step's events (they name the removed body, which is then no longer valid).
    void removeBody(BodyId id);
    bool contains(BodyId id) const;
    std::size_t bodyCount() const;
    // How often a body's shapes were put together anew (diagnostics and tests: adding a shape
    // to a compound should not need it).
    std::size_t shapeRebuilds() const;
    std::uint64_t userId(BodyId id) const;
    bool isController(BodyId id) const;

    // Shapes; several make a compound. Disabling or removing a shape ends its contacts
    // the same way as removing a body.
    ShapeId addShape(BodyId id, const ShapeDesc& desc);
    bool removeShape(ShapeId shape);
    bool setShapeEnabled(ShapeId shape, bool enabled);
    std::vector<ShapeId> shapes(BodyId id) const;

    // Switching at run time keeps pose; a body made dynamic starts at rest.
    BodyType type(BodyId id) const;
    void setType(BodyId id, BodyType type);
    // A disabled body takes no part in simulation, contacts or queries.
    void setEnabled(BodyId id, bool enabled);
    bool enabled(BodyId id) const;
    void setLayer(BodyId id, int layer);
    int layer(BodyId id) const;

    Pose pose(BodyId id) const;
    // Teleport: the body appears there with no motion in between.
    void setPose(BodyId id, const Pose& pose);
    // Kinematic bodies: reach this pose over the next step; their velocity (and what they
    // push) follows from the motion. Other bodies: same as setPose.
    void moveKinematic(BodyId id, const Pose& pose);

    // Velocities of dynamic bodies; kinematic ones report their velocity over the last step.
    glm::vec3 linearVelocity(BodyId id) const;
    glm::vec3 angularVelocity(BodyId id) const;
    void setLinearVelocity(BodyId id, glm::vec3 v);
    void setAngularVelocity(BodyId id, glm::vec3 w);
    // Dynamic bodies only. A force acts during the next step only.
    void applyForce(BodyId id, glm::vec3 force);
    void applyForceAtPoint(BodyId id, glm::vec3 force, glm::vec3 worldPoint);
    void applyImpulse(BodyId id, glm::vec3 impulse);
    void applyImpulseAtPoint(BodyId id, glm::vec3 impulse, glm::vec3 worldPoint);
    void setMass(BodyId id, float mass);
    float mass(BodyId id) const;
    void setUseGravity(BodyId id, bool on);
    bool useGravity(BodyId id) const;
    void setDrag(BodyId id, float drag, float angularDrag);
    bool isSleeping(BodyId id) const;

    // --- Character controller --------------------------------------------------------------
    // A kinematic capsule moved by sweeps. It blocks bodies and other controllers, takes
    // part in trigger events as a kinematic body and in collision events with dynamic ones.
    // pose()/setPose() read and teleport its position (the rotation is ignored: it stays
    // upright); removeBody() removes it.
    BodyId createController(const ControllerDesc& desc);
    // Collide-and-slide by `displacement`; climbs steps up to the step offset.
    MoveResult move(BodyId controller, glm::vec3 displacement);
    // Whether the last move ended standing on a surface within the slope limit.
    bool isGrounded(BodyId controller) const;
    // What the last move ran into, one entry per shape touched.
    std::span<const ControllerHit> controllerHits(BodyId controller) const;
    ControllerSettings controllerSettings(BodyId controller) const;
    // How many of its moves were the last one again, answered without new sweeps (diagnostics
    // and tests: a controller standing still should not sweep).
    std::size_t repeatedMoves(BodyId controller) const;
    bool setControllerSettings(BodyId controller, const ControllerSettings& settings);

    // --- Stepping ---------------------------------------------------------------------------
    // One simulation step of dt seconds, then this step's contact events: removal leftovers
    // first, then trigger events, then collision events. The reference stays valid until the
    // next call. dt must be finite and > 0; otherwise nothing moves and no events are made.
    const std::vector<ContactEvent>& step(float dt);

    // --- Queries ----------------------------------------------------------------------------
    // First hit on the segment from `from` to `to`.
    std::optional<RayHit> lineCast(glm::vec3 from, glm::vec3 to, const QueryFilter& filter = {}) const;
    // First hit along `direction` (need not be unit length) within maxDistance.
    std::optional<RayHit> rayCast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                  const QueryFilter& filter = {}) const;

    // First hit of a sphere of `radius` swept from `from` to `to`; `distance` is how far its
    // centre travelled. Shapes the sphere already overlaps at `from` are not reported.
    std::optional<RayHit> sphereCast(glm::vec3 from, glm::vec3 to, float radius,
                                     const QueryFilter& filter = {}) const;
    // Every hit on the segment, nearest first (one per shape).
    std::vector<RayHit> lineCastAll(glm::vec3 from, glm::vec3 to, const QueryFilter& filter = {}) const;

    // Why the last rejected call was rejected.
    const std::string& lastError() const;

  private:
    std::unique_ptr<detail::WorldImpl> impl_;
};

}  // namespace hc::physics
