#pragma once
// Behaviour state machines for people and creatures. A plain core: machines are named by
// generational ids, hold an ordered list of named states and know nothing of scenes; the
// caller feeds in where the machine's body is and where the objects its finder caches are,
// and reads back the state and where the body wants to go.
//
// Conventions
// - Changing state by name picks the first state of the list with exactly that name; with
//   no match nothing changes.
// - A state with a duration hands over to its `next` state when the time is up; a state
//   with a sense radius hands over to `onSense` when a cached object comes that close.
// - Patrol states walk their points in order and start again at the first; seek states
//   walk to the nearest cached object; the others stand.
// - Operations on an unknown or removed id do nothing and return a default value.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace hc::npc {

struct MachineId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names a live machine
    explicit operator bool() const { return generation != 0; }
    bool operator==(const MachineId&) const = default;
};

enum class StateKind : std::uint8_t { Stand, Patrol, Seek };

// When the finder of tagged objects rebuilds its list.
enum class CachePoint : std::uint8_t { OnCreate, OnStateChange, EveryFrame };

struct StateDesc {
    std::string name;
    StateKind kind = StateKind::Stand;
    std::string clip;    // what the body plays in this state (opaque here)
    float duration = 0;  // > 0: after this many seconds go to `next`
    std::string next;
    float senseRadius = 0;  // > 0: a cached object this close switches to `onSense`
    std::string onSense;
    float speed = 1.0f;             // walking speed of patrol and seek states
    float arriveRadius = 0.35f;     // a patrol point this close counts as reached
    std::vector<glm::vec3> points;  // patrol route
};

struct MachineDesc {
    std::vector<StateDesc> states;
    std::string initial;  // empty or unknown: the first state
    CachePoint cachePoint = CachePoint::OnCreate;
};

// Where the body should walk this frame.
struct Steering {
    bool move = false;
    glm::vec3 target{0.0f};
    float speed = 0;
};

class Machines {
  public:
    MachineId create(MachineDesc desc);
    void remove(MachineId id);
    bool contains(MachineId id) const;
    std::size_t count() const;

    // The active state's name; empty for a machine without states.
    std::string_view stateName(MachineId id) const;
    int stateIndex(MachineId id) const;  // -1 without states
    const StateDesc* state(MachineId id, int index) const;
    std::size_t stateCount(MachineId id) const;
    float timeInState(MachineId id) const;
    // How many times the state changed (also by time and sensing): a cheap change test.
    std::uint64_t changes(MachineId id) const;
    bool changeState(MachineId id, std::string_view name);

    // The first patrol state, -1 when there is none.
    int patrolState(MachineId id) const;
    bool setPatrolPoints(MachineId id, int state, std::vector<glm::vec3> points);
    std::span<const glm::vec3> patrolPoints(MachineId id, int state) const;
    int patrolIndex(MachineId id) const;  // the point being walked to

    // The finder: which cache point it rebuilds on, and the positions of what it found
    // (refreshed by the caller every frame; the list itself only when it rebuilds).
    CachePoint cachePoint(MachineId id) const;
    bool wantsCache(MachineId id, CachePoint point) const;
    void setCached(MachineId id, std::vector<glm::vec3> positions);
    // New positions of the same cached objects (not a rebuild).
    void moveCached(MachineId id, std::vector<glm::vec3> positions);
    std::span<const glm::vec3> cached(MachineId id) const;
    std::uint64_t cacheBuilds(MachineId id) const;
    // The nearest cached object within `radius` on the ground plane, if any.
    std::optional<glm::vec3> nearestCached(MachineId id, float radius) const;

    void setPosition(MachineId id, glm::vec3 p);
    glm::vec3 position(MachineId id) const;

    // Timers, sensing and patrol progress of every machine, dt seconds.
    void step(float dt);
    Steering steering(MachineId id) const;

  private:
    struct Machine {
        MachineDesc desc;
        int current = -1;
        float time = 0;
        std::uint64_t changes = 0;
        int patrolPoint = 0;
        std::vector<glm::vec3> cached;
        std::uint64_t builds = 0;
        glm::vec3 position{0.0f};
        std::uint32_t generation = 1;
        bool live = false;
    };
    Machine* find(MachineId id);
    const Machine* find(MachineId id) const;
    static void enter(Machine& m, int index);
    static int indexOf(const Machine& m, std::string_view name);
    static void stepOne(Machine& m, float dt);

    std::vector<Machine> machines_;
    std::vector<std::uint32_t> free_;
};

}  // namespace hc::npc
