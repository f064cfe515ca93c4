/*
 * Runs state machines held in slots that are reused after removal, each id pairing a slot index
 * with a generation. The caller feeds in body positions and cached object positions, then calls
 * step, which advances timers and lets sensing, elapsed time or patrol arrival change the machine.
 * steering afterwards turns the active state into a walking target without altering anything.
 * Changes of state after creation all go through enter, which keeps timer, patrol index and change
 * counter in agreement. Distances ignore height throughout.
 */
#include "engine/npc/state_machine.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hc::npc {

namespace {

// Height (y) is left out, so a point at (3, 10, 4) is 5 away from the origin and stairs or uneven
// ground don't prevent arrival.
float flatDistance(glm::vec3 a, glm::vec3 b) {
    const glm::vec2 d{a.x - b.x, a.z - b.z};
    return std::sqrt(d.x * d.x + d.y * d.y);
}

}  // namespace

// The generation must match as well as the index: an id kept after remove may name a slot that now
// belongs to another machine. The pointer goes into machines_, so don't hold it across create,
// which can reallocate the vector.
Machines::Machine* Machines::find(MachineId id) {
    if (!id || id.index >= machines_.size()) return nullptr;
    Machine& m = machines_[id.index];
    return m.live && m.generation == id.generation ? &m : nullptr;
}
const Machines::Machine* Machines::find(MachineId id) const {
    return const_cast<Machines*>(this)->find(id);
}

int Machines::indexOf(const Machine& m, std::string_view name) {
    for (std::size_t i = 0; i < m.desc.states.size(); ++i)
        if (m.desc.states[i].name == name) return static_cast<int>(i);
    return -1;
}

// Entering the state that is already active also counts: its timer and route start over and
// changes goes up, so a watcher of that counter sees a restart.
void Machines::enter(Machine& m, int index) {
    m.current = index;
    m.time = 0;
    m.patrolPoint = 0;
    ++m.changes;
}

MachineId Machines::create(MachineDesc desc) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(machines_.size());
        machines_.emplace_back();
    }
    Machine& m = machines_[index];
    // The generation has to survive the reset below; going back to the default 1 would make old
    // ids for this slot valid again.
    const std::uint32_t gen = m.generation;
    m = Machine{};
    m.generation = gen;
    m.live = true;
    m.desc = std::move(desc);
    if (!m.desc.states.empty()) {
        const int start = indexOf(m, m.desc.initial);
        // Set directly instead of through enter, so a new machine reports 0 changes although it
        // already has an active state. Without states, current stays -1, which the other methods
        // test before indexing.
        m.current = start < 0 ? 0 : start;
    }
    return MachineId{index, gen};
}

void Machines::remove(MachineId id) {
    Machine* m = find(id);
    if (!m) return;
    m->live = false;
    m->desc = {};
    m->cached.clear();
    // Ids handed out so far stop matching here. For example, slot 0 at generation 1 becomes 2, and
    // the next create to reuse it returns {0, 2}.
    ++m->generation;
    free_.push_back(id.index);
}

bool Machines::contains(MachineId id) const {
    return find(id) != nullptr;
}

std::size_t Machines::count() const {
    return static_cast<std::size_t>(
        std::count_if(machines_.begin(), machines_.end(), [](const Machine& m) { return m.live; }));
}

std::string_view Machines::stateName(MachineId id) const {
    const Machine* m = find(id);
    if (!m || m->current < 0) return {};
    return m->desc.states[static_cast<std::size_t>(m->current)].name;
}

int Machines::stateIndex(MachineId id) const {
    const Machine* m = find(id);
    return m ? m->current : -1;
}

// The returned pointer refers to the machine's own description and is invalid once the machine is
// removed.
const StateDesc* Machines::state(MachineId id, int index) const {
    const Machine* m = find(id);
    if (!m || index < 0 || static_cast<std::size_t>(index) >= m->desc.states.size()) return nullptr;
    return &m->desc.states[static_cast<std::size_t>(index)];
}

std::size_t Machines::stateCount(MachineId id) const {
    const Machine* m = find(id);
    return m ? m->desc.states.size() : 0;
}

float Machines::timeInState(MachineId id) const {
    const Machine* m = find(id);
    return m ? m->time : 0.0f;
}

std::uint64_t Machines::changes(MachineId id) const {
    const Machine* m = find(id);
    return m ? m->changes : 0;
}

bool Machines::changeState(MachineId id, std::string_view name) {
    Machine* m = find(id);
    if (!m) return false;
    const int i = indexOf(*m, name);
    if (i < 0) return false;
    enter(*m, i);
    return true;
}

int Machines::patrolState(MachineId id) const {
    const Machine* m = find(id);
    if (!m) return -1;
    for (std::size_t i = 0; i < m->desc.states.size(); ++i)
        if (m->desc.states[i].kind == StateKind::Patrol) return static_cast<int>(i);
    return -1;
}

bool Machines::setPatrolPoints(MachineId id, int state, std::vector<glm::vec3> points) {
    Machine* m = find(id);
    if (!m || state < 0 || static_cast<std::size_t>(state) >= m->desc.states.size()) return false;
    // A NaN coordinate would make the arrival test false forever and hold the patrol at that
    // point. If nothing is left after filtering, the route is empty and steering reports no
    // movement.
    std::erase_if(points, [](const glm::vec3& p) {
        return !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z);
    });
    m->desc.states[static_cast<std::size_t>(state)].points = std::move(points);
    // The old index belonged to the replaced route, so an active patrol begins the new one at its
    // first point.
    if (m->current == state) m->patrolPoint = 0;
    return true;
}

std::span<const glm::vec3> Machines::patrolPoints(MachineId id, int state) const {
    const StateDesc* s = this->state(id, state);
    return s ? std::span<const glm::vec3>(s->points) : std::span<const glm::vec3>();
}

int Machines::patrolIndex(MachineId id) const {
    const Machine* m = find(id);
    return m ? m->patrolPoint : 0;
}

CachePoint Machines::cachePoint(MachineId id) const {
    const Machine* m = find(id);
    return m ? m->desc.cachePoint : CachePoint::OnCreate;
}

bool Machines::wantsCache(MachineId id, CachePoint point) const {
    const Machine* m = find(id);
    return m && m->desc.cachePoint == point;
}

void Machines::setCached(MachineId id, std::vector<glm::vec3> positions) {
    Machine* m = find(id);
    if (!m) return;
    m->cached = std::move(positions);
    // Only a rebuild is counted; moveCached replaces the positions without touching this number.
    ++m->builds;
}

void Machines::moveCached(MachineId id, std::vector<glm::vec3> positions) {
    if (Machine* m = find(id)) m->cached = std::move(positions);
}

std::span<const glm::vec3> Machines::cached(MachineId id) const {
    const Machine* m = find(id);
    return m ? std::span<const glm::vec3>(m->cached) : std::span<const glm::vec3>();
}

std::uint64_t Machines::cacheBuilds(MachineId id) const {
    const Machine* m = find(id);
    return m ? m->builds : 0;
}

std::optional<glm::vec3> Machines::nearestCached(MachineId id, float radius) const {
    const Machine* m = find(id);
    if (!m) return std::nullopt;
    std::optional<glm::vec3> best;
    // Starting at the radius makes it an inclusive limit: with radius 3, objects at 4 and 3 yield
    // the one at 3. Of equally near objects the later in the list wins.
    float bestDistance = radius;
    for (const glm::vec3& c : m->cached)
        if (const float d = flatDistance(c, m->position); d <= bestDistance) {
            bestDistance = d;
            best = c;
        }
    return best;
}

void Machines::setPosition(MachineId id, glm::vec3 p) {
    if (Machine* m = find(id)) m->position = p;
}

glm::vec3 Machines::position(MachineId id) const {
    const Machine* m = find(id);
    return m ? m->position : glm::vec3(0.0f);
}

// Sensing is tested before the timer, so it wins when both are due, and a step makes at most one
// transition. A patrol point is only checked when no transition happened.
void Machines::stepOne(Machine& m, float dt) {
    if (m.current < 0) return;
    m.time += dt;
    const StateDesc& s = m.desc.states[static_cast<std::size_t>(m.current)];
    if (s.senseRadius > 0 && !s.onSense.empty()) {
        for (const glm::vec3& c : m.cached)
            if (flatDistance(c, m.position) <= s.senseRadius) {
                // Without the test against the current state, a state that senses into itself
                // would restart on each step while the object is near, and its duration would
                // never run out.
                if (const int i = indexOf(m, s.onSense); i >= 0 && i != m.current) {
                    enter(m, i);
                    return;
                }
                // One object in range settles the question, since they would all lead to the same
                // state. The timer below still gets its turn.
                break;
            }
    }
    // Time beyond the duration is dropped: with a duration of 8, a step from 7.9 to 8.1 enters the
    // next state at 0, not 0.1. A state may name itself as next to repeat.
    if (s.duration > 0 && m.time >= s.duration && !s.next.empty()) {
        if (const int i = indexOf(m, s.next); i >= 0) {
            enter(m, i);
            return;
        }
    }
    if (s.kind == StateKind::Patrol && !s.points.empty()) {
        const auto n = static_cast<int>(s.points.size());
        m.patrolPoint = std::clamp(m.patrolPoint, 0, n - 1);
        // One point per step at most, so a route of points on top of each other cannot spin.
        if (flatDistance(s.points[static_cast<std::size_t>(m.patrolPoint)], m.position) <= s.arriveRadius)
            m.patrolPoint = (m.patrolPoint + 1) % n;
    }
}

void Machines::step(float dt) {
    // Written as a negated comparison so that NaN is rejected along with zero and negative steps;
    // infinity needs the second test.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    for (Machine& m : machines_)
        if (m.live) stepOne(m, dt);
}

// Speed is filled in even when move is false, so callers must look at move before using the
// target.
Steering Machines::steering(MachineId id) const {
    const Machine* m = find(id);
    Steering out;
    if (!m || m->current < 0) return out;
    const StateDesc& s = m->desc.states[static_cast<std::size_t>(m->current)];
    out.speed = s.speed;
    if (s.kind == StateKind::Patrol && !s.points.empty()) {
        const auto i =
            static_cast<std::size_t>(std::clamp(m->patrolPoint, 0, static_cast<int>(s.points.size()) - 1));
        out.move = true;
        out.target = s.points[i];
    } else if (s.kind == StateKind::Seek && !m->cached.empty()) {
        // Seeking has no range limit: the nearest cached object is the target however far away it
        // is, and the first in the list wins a tie.
        float best = std::numeric_limits<float>::max();
        for (const glm::vec3& c : m->cached) {
            const float d = flatDistance(c, m->position);
            if (d < best) {
                best = d;
                out.target = c;
            }
        }
        out.move = true;
    }
    return out;
}

}  // namespace hc::npc
