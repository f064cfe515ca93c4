#pragma once
// Scene components over the state-machine core: a person's (or creature's) state machine,
// and the navigation agent that walks it where the machine steers, never through walls.
//
// Scene data of a machine:
//   {"type": "NpcStateMachine", "initialState": "Idle", "findTag": "Player", "cachePoint": 0,
//    "states": [{"name": "Idle", "kind": "stand", "clip": "Idle1", "sense": 3, "onSense": "Seek"},
//               {"name": "Seek", "kind": "seek", "clip": "Walk", "speed": 1.1, "duration": 8, "next":
//               "Idle"},
//               {"name": "Walk", "kind": "patrol", "clip": "Walk", "points": {"ref": "Route"}}]}
// Each state's clip plays (cross-faded) on the first Animation player on the object or below
// it when the state becomes active. A state's "points" names a point group: its children.
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/npc/state_machine.hpp"

namespace hc {

struct NpcState {
    npc::StateDesc desc;
    Ref<GameObject> points;  // point group of a patrol state (its children), optional
};

template <>
struct FieldCodec<NpcState> {
    static void read(NpcState& s, const Json& j, FieldReader& r);
    static Json write(const NpcState& s);
    static void remap(NpcState& s, const RemapFn& f) { FieldCodec<Ref<GameObject>>::remap(s.points, f); }
};

class NpcStateMachine : public Component {
  public:
    std::vector<NpcState> states;
    std::string initialState;
    std::string findTag = "Player";  // what the finder caches
    int cachePoint = 0;              // 0 at creation, 1 on state change, 2 every frame
    std::string currentState;        // runtime: the active state's name
    // People notice: within this radius of a cached object the part below (a head) turns
    // to watch it, on top of whatever clip plays. 0: never.
    float watchRadius = 0;
    std::string watchPart;
    float watchLimit = 75;    // degrees either side of straight ahead
    float watchTurnRate = 9;  // how briskly the head follows (per second, exponential)

    std::string_view currentStateName();
    // The first state with exactly this name becomes active; false (and no change) when
    // there is none.
    bool changeState(std::string_view name);
    void ChangeState(const std::string& name) { changeState(name); }
    // The first patrol state (-1 without one) and its route.
    int patrolState();
    bool setPatrolPoints(int state, const GameObject* group);
    // The finder rebuilds its list of objects tagged `findTag` if it is set to `point`.
    void cacheTaggedObjects(npc::CachePoint point);
    const std::vector<Ref<GameObject>>& cachedObjects() const { return cached_; }
    // The head turns to `point` for `seconds`, whatever the finder holds and however far.
    void glanceAt(const Vec3& point, float seconds);
    float headYaw() const { return headYaw_; }
    npc::MachineId id() const { return id_; }

    void start() override;
    void onEnable() override;
    void onDestroy() override;
    static void reflect(TypeBuilder<NpcStateMachine>& t);

  private:
    friend class NpcSystem;
    void ensureMachine();
    void rebuildCache();
    void stateEntered(bool changed);
    void watch(const npc::Machines& core, float dt);
    GameObject* watchedPart();
    npc::MachineId id_;
    // `watchPart` as last found, good while the structure and the names hold still (a plain
    // pointer: a handle taken here would change the numbers later objects get).
    GameObject* part_ = nullptr;
    std::string partPath_;
    uint64_t partStructure_ = 0, partNames_ = 0;
    float headYaw_ = 0;  // degrees, eased towards what is watched
    Vec3 glancePoint_{0.0f};
    float glanceLeft_ = 0;
    std::vector<Ref<GameObject>> cached_;
    uint64_t seenChanges_ = 0;
};

// Walks its object towards a destination on the ground plane: with the object's
// CharacterController when it has one (collide and slide), else only as far as a line
// cast at waist height finds the way clear. Switched off, it stands.
class NavAgent : public Component {
  public:
    float speed = 1.2f;        // metres per second
    float angularSpeed = 360;  // degrees per second of turning
    float stoppingDistance = 0.3f;
    float clearance = 0.3f;  // without a controller: distance kept from what is ahead
    Vec3 destination{0.0f};
    bool hasPath = false;  // runtime: walking to `destination`
    bool blocked = false;  // runtime: the last step found the way shut

    void setDestination(const Vec3& d);
    void stop() { hasPath = false; }
    void update() override;
    static void reflect(TypeBuilder<NavAgent>& t);
};

// Steps every machine after the frame's behaviours ran, plays state clips and steers the
// agents; state in the dump under "npc".
class NpcSystem : public Subsystem {
  public:
    explicit NpcSystem(Engine& e) : engine_(e) {}
    npc::Machines& core() { return core_; }
    const npc::Machines& core() const { return core_; }
    void attach(NpcStateMachine& m);
    void detach(NpcStateMachine& m);
    void afterUpdate() override;
    void sceneUnloaded() override;
    void dump(Json& out) override;

  private:
    Engine& engine_;
    npc::Machines core_;
    std::vector<Ref<NpcStateMachine>> machines_;
};

// The engine's system, added when first asked for. A game adds it while setting the engine up:
// adding a subsystem from inside another subsystem's hook (a contact that spawns a person)
// would change the list the engine is walking.
NpcSystem& npcSystem(Engine& e);
void registerNpcTypes();

}  // namespace hc
