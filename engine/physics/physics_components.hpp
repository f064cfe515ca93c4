#pragma once
// Scene components over the physics world: bodies, colliders, the character controller,
// contact data handed to behaviours, and scene queries.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/motion.hpp"

namespace hc {

class Rigidbody;
class Collider;
class CharacterController;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

struct ContactPoint {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
};

// Handed to onCollisionEnter/Stay/Exit: describes the other party.
struct Collision {
    Ref<GameObject> gameObject;  // the other object (the one carrying the other collider)
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Vec3 relativeVelocity{0.0f};  // before the solver, other minus self
    std::vector<ContactPoint> contacts;
};

// Handed to onControllerColliderHit on the controller's object while it moves.
struct ControllerHit {
    CharacterController* controller = nullptr;
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    Vec3 moveDirection{0.0f};
    float moveLength = 0;
};

struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0;
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
};

// A body. Static colliders need none; an object with colliders and a Rigidbody (on itself or
// a parent) moves with the simulation (dynamic) or drives it (kinematic).
class Rigidbody : public Component {
  public:
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;

    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& v);
    void addForce(const Vec3& f, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const Vec3& f, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
    void addTorque(const Vec3& t, ForceMode mode = ForceMode::Force);
    void addExplosionForce(float force, const Vec3& centre, float radius, float upwards = 0);
    void setKinematic(bool on);
    void setUseGravity(bool on);
    void wakeUp();
    void sleep();

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    static void reflect(TypeBuilder<Rigidbody>& t);

    // Physics system internals.
    uint32_t bodyId = 0;
};

class Collider : public Component {
  public:
    bool isTrigger = false;
    Vec3 center{0.0f};
    Rigidbody* attachedRigidbody() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    static void reflect(TypeBuilder<Collider>& t);

    uint32_t shapeKey = 0;  // physics system internals

    // Physics system internals: who a contact of this collider is delivered to, found once per
    // state of the scene's structure (the hierarchy, components and their switches).
    struct ContactReceivers {
        uint64_t structure = ~uint64_t(0);  // the structure version it was found at
        GameObject* objects[2] = {nullptr, nullptr};
        int count = 0;
        bool active = false;                // isActiveAndEnabled
        signed char listens[2] = {-1, -1};  // collision stay, trigger stay; -1: not asked yet
    };
    ContactReceivers contactReceivers;
};

class BoxCollider : public Collider {
  public:
    Vec3 size{1.0f};
    static void reflect(TypeBuilder<BoxCollider>& t);
};

class SphereCollider : public Collider {
  public:
    float radius = 0.5f;
    static void reflect(TypeBuilder<SphereCollider>& t);
};

class CapsuleCollider : public Collider {
  public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;  // 0 x, 1 y, 2 z
    static void reflect(TypeBuilder<CapsuleCollider>& t);
};

// A convex hull of a procedural mesh (see the render module's mesh names) or of given points.
class MeshCollider : public Collider {
  public:
    std::string mesh;
    std::vector<Vec3> points;
    bool convex = true;
    static void reflect(TypeBuilder<MeshCollider>& t);
};

enum CollisionFlags { CollidedNone = 0, CollidedSides = 1, CollidedAbove = 2, CollidedBelow = 4 };

// Our kinematic capsule mover: collide-and-slide with skin width, step offset and slope limit.
class CharacterController : public Collider, public MotionReceiver {
  public:
    float slopeLimit = 45.0f;  // degrees
    float stepOffset = 0.3f;
    float skinWidth = 0.01f;  // a cat-sized capsule wants a thin skin
    float radius = 0.5f;
    float height = 2.0f;

    int move(const Vec3& displacement);  // CollisionFlags
    bool isGrounded() const { return grounded_; }
    Vec3 velocity() const { return velocity_; }
    void moveBy(const Vec3& worldDelta) override { move(worldDelta); }
    void setCenter(const Vec3& c);
    void setHeight(float h);
    void setRadius(float r);
    void setSlopeLimit(float degrees);

    static void reflect(TypeBuilder<CharacterController>& t);

    bool grounded_ = false;
    Vec3 velocity_{0.0f};
};

namespace Physics {
// First hit between two points / along a ray, ignoring triggers.
bool linecast(const Vec3& from, const Vec3& to, RaycastHit* hit = nullptr, uint32_t layerMask = 0xffffffffu);
bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit* hit = nullptr, float maxDistance = 1e6f,
             uint32_t layerMask = 0xffffffffu);
// What a camera may rest against: static and kinematic colliders only (no dynamic props,
// no character controllers, no triggers).
struct SolidQuery {
    uint32_t layerMask = 0xffffffffu;
    bool hitDynamic = false;
    bool hitControllers = false;
    const GameObject* ignoreTree = nullptr;  // this object and everything under it
};
// First hit of a sphere swept from `from` to `to` (distance: how far its centre got).
bool spherecast(const Vec3& from, const Vec3& to, float radius, RaycastHit* hit = nullptr,
                const SolidQuery& query = {});
// Every hit on the segment, nearest first, ignoring triggers.
std::vector<RaycastHit> linecastAll(const Vec3& from, const Vec3& to, const SolidQuery& query = {});
// Layers whose objects never touch each other.
void ignoreLayerCollision(int a, int b, bool ignore = true);
Vec3 gravity();
void setGravity(const Vec3& g);
}  // namespace Physics

// Where a MeshCollider naming a mesh gets its points (the meshes live in the render module).
void setMeshPointSource(std::function<std::vector<Vec3>(const std::string&)> source);

// Engine subsystem owning the world: keeps bodies in step with their objects, runs one
// simulation step per fixed step and dispatches contacts with handles.
class PhysicsSystem;
PhysicsSystem& addPhysics(Engine& e);
void registerPhysicsTypes();

}  // namespace hc
