/*
 * Connects the state machines of the npc core to scene objects. States read from JSON are turned
 * into a core machine the first time a component needs one, and NpcSystem then drives the attached
 * components each frame: it feeds positions into the core, steps it, and carries the outcome back
 * as clips, head turns and destinations. NavAgent does the moving in its own update(), using the
 * destination the system last gave it. The component's id_ links it to its core machine, and
 * seenChanges_ records which state changes it has already reacted to.
 */
#include "engine/npc/npc_components.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/anim/animator.hpp"
#include "engine/physics/physics_components.hpp"

namespace hc {

// ---- scene data of a state ----

namespace {

struct KindName {
    npc::StateKind kind;
    std::string_view name;
};
// Reading and writing share this table. A kind without an entry here would be rejected on reading
// and left out on writing.
constexpr KindName kKinds[] = {
    {npc::StateKind::Stand, "stand"}, {npc::StateKind::Patrol, "patrol"}, {npc::StateKind::Seek, "seek"}};

// A missing key leaves `out` as it was, so defaults survive. The push and pop must stay paired
// around the read.
template <class V>
void readKey(const Json& j, const char* key, V& out, FieldReader& r) {
    if (!j.contains(key)) return;
    r.push(key);
    FieldCodec<V>::read(out, j[key], r);
    r.pop();
}

}  // namespace

void FieldCodec<NpcState>::read(NpcState& s, const Json& j, FieldReader& r) {
    if (!j.is_object()) return r.fail("expected a state {\"name\": ..., \"kind\": ...}");
    // A key read below must also be listed here, or the whole state is refused. The check runs
    // before the first read, so a misspelt key leaves `s` untouched.
    static constexpr std::string_view kKeys[] = {"name",  "kind",    "clip",  "duration", "next",
                                                 "sense", "onSense", "speed", "arrive",   "points"};
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find(std::begin(kKeys), std::end(kKeys), it.key()) == std::end(kKeys))
            return r.fail("unknown state key \"" + it.key() + "\"");
    readKey(j, "name", s.desc.name, r);
    if (j.contains("kind")) {
        std::string kind;
        readKey(j, "kind", kind, r);
        auto k = std::find_if(std::begin(kKinds), std::end(kKinds),
                              [&](const KindName& n) { return n.name == kind; });
        // An unknown kind is reported but does not end the read: the old kind stays and the
        // remaining keys are still taken.
        if (k == std::end(kKinds))
            r.fail("unknown state kind \"" + kind + "\" (stand, patrol, seek)");
        else
            s.desc.kind = k->kind;
    }
    readKey(j, "clip", s.desc.clip, r);
    readKey(j, "duration", s.desc.duration, r);
    readKey(j, "next", s.desc.next, r);
    readKey(j, "sense", s.desc.senseRadius, r);
    readKey(j, "onSense", s.desc.onSense, r);
    readKey(j, "speed", s.desc.speed, r);
    readKey(j, "arrive", s.desc.arriveRadius, r);
    readKey(j, "points", s.points, r);
}

Json FieldCodec<NpcState>::write(const NpcState& s) {
    Json j{{"name", s.desc.name}};
    for (const KindName& k : kKinds)
        if (k.kind == s.desc.kind) j["kind"] = std::string(k.name);
    if (!s.desc.clip.empty()) j["clip"] = s.desc.clip;
    // The comma keeps both assignments under the one condition, so `next` is written only beside a
    // positive duration.
    if (s.desc.duration > 0) j["duration"] = s.desc.duration, j["next"] = s.desc.next;
    if (s.desc.senseRadius > 0) j["sense"] = s.desc.senseRadius, j["onSense"] = s.desc.onSense;
    if (s.desc.kind != npc::StateKind::Stand) j["speed"] = s.desc.speed;
    if (s.points) j["points"] = FieldCodec<Ref<GameObject>>::write(s.points);
    return j;
}

// ---- the machine component ----

namespace {

// Gives the children's positions in child order, and an empty list for a null group. They are
// copies, so markers moved afterwards have no effect until the points are set again.
std::vector<Vec3> groupPoints(const GameObject* group) {
    std::vector<Vec3> out;
    if (group)
        for (GameObject* c : group->children()) out.push_back(c->position());
    return out;
}

// Numbers other than 1 and 2, negative ones included, fall back to OnCreate.
npc::CachePoint cachePointOf(int v) {
    return v == 1   ? npc::CachePoint::OnStateChange
           : v == 2 ? npc::CachePoint::EveryFrame
                    : npc::CachePoint::OnCreate;
}

}  // namespace

// Can be called repeatedly: it returns at once while the core still knows id_. The states, initial
// state and cache point are read only when the machine is created, so editing those fields later
// does not alter a live machine.
void NpcStateMachine::ensureMachine() {
    npc::Machines& core = npcSystem(gameObject()->engine()).core();
    if (core.contains(id_)) return;
    npc::MachineDesc d;
    for (const NpcState& s : states) {
        // Works on a copy, so the component's own state list does not take on the resolved points.
        npc::StateDesc sd = s.desc;
        if (s.points) sd.points = groupPoints(s.points.get());
        d.states.push_back(std::move(sd));
    }
    d.initial = initialState;
    d.cachePoint = cachePointOf(cachePoint);
    id_ = core.create(std::move(d));
    core.setPosition(id_, gameObject()->position());
    // Taking the counter now keeps afterUpdate from treating creation as a state change.
    seenChanges_ = core.changes(id_);
    currentState = std::string(core.stateName(id_));
    // Must follow create, since rebuildCache hands its positions to the machine behind id_.
    if (core.wantsCache(id_, npc::CachePoint::OnCreate)) rebuildCache();
}

void NpcStateMachine::start() {
    // Built here rather than at creation so that code which adds the component can fill it
    // first; anything asking earlier (a patrol route, a finder cache) builds it then.
    ensureMachine();
    npcSystem(gameObject()->engine()).attach(*this);
    // False, because this is the opening state and not a change: its clip plays, but an
    // OnStateChange cache is not rebuilt.
    stateEntered(false);
}

void NpcStateMachine::onEnable() {
    // attach ignores a component already in the list, so it does no harm that start() attaches
    // too.
    npcSystem(gameObject()->engine()).attach(*this);
}

void NpcStateMachine::onDestroy() {
    // Looks the system up directly instead of through npcSystem(), which would create a new one if
    // it were already gone.
    if (auto* s = gameObject()->engine().subsystem<NpcSystem>()) s->detach(*this);
}

std::string_view NpcStateMachine::currentStateName() {
    ensureMachine();
    return npcSystem(gameObject()->engine()).core().stateName(id_);
}

// Returns false when the core refuses the name. On success the entry is handled at once, and
// stateEntered updates seenChanges_, so afterUpdate does not handle the same change again.
bool NpcStateMachine::changeState(std::string_view name) {
    ensureMachine();
    npc::Machines& core = npcSystem(gameObject()->engine()).core();
    if (!core.changeState(id_, name)) return false;
    stateEntered(true);
    return true;
}

int NpcStateMachine::patrolState() {
    ensureMachine();
    return npcSystem(gameObject()->engine()).core().patrolState(id_);
}

bool NpcStateMachine::setPatrolPoints(int state, const GameObject* group) {
    ensureMachine();
    return npcSystem(gameObject()->engine()).core().setPatrolPoints(id_, state, groupPoints(group));
}

// Keeps the objects in cached_ and gives the core only their positions, so both must be refreshed
// together. The machine must already exist; callers go through ensureMachine or hold a valid id_.
void NpcStateMachine::rebuildCache() {
    cached_.clear();
    for (GameObject* g : gameObject()->engine().findGameObjectsWithTag(findTag)) cached_.push_back(g);
    std::vector<Vec3> pos;
    for (auto& r : cached_) pos.push_back(r->position());
    npcSystem(gameObject()->engine()).core().setCached(id_, std::move(pos));
}

void NpcStateMachine::cacheTaggedObjects(npc::CachePoint point) {
    ensureMachine();
    if (npcSystem(gameObject()->engine()).core().wantsCache(id_, point)) rebuildCache();
}

// Shared by start, changeState and afterUpdate. A state with an empty clip leaves the current
// animation running, and a named clip is blended in over 0.2 seconds only if something is already
// playing.
void NpcStateMachine::stateEntered(bool changed) {
    npc::Machines& core = npcSystem(gameObject()->engine()).core();
    seenChanges_ = core.changes(id_);
    currentState = std::string(core.stateName(id_));
    if (const npc::StateDesc* s = core.state(id_, core.stateIndex(id_)); s && !s->clip.empty())
        if (auto* anim = gameObject()->getComponentInChildren<Animation>(true)) {
            if (anim->isPlaying())
                anim->crossFade(s->clip, 0.2f);
            else
                anim->play(s->clip);
        }
    if (changed && core.wantsCache(id_, npc::CachePoint::OnStateChange)) rebuildCache();
}

// currentState is an output: ensureMachine and stateEntered overwrite it from the core.
void NpcStateMachine::reflect(TypeBuilder<NpcStateMachine>& t) {
    t.field("states", &NpcStateMachine::states)
        .field("initialState", &NpcStateMachine::initialState)
        .field("findTag", &NpcStateMachine::findTag)
        .field("cachePoint", &NpcStateMachine::cachePoint)
        .field("currentState", &NpcStateMachine::currentState)
        .field("watchRadius", &NpcStateMachine::watchRadius)
        .field("watchPart", &NpcStateMachine::watchPart)
        .field("watchLimit", &NpcStateMachine::watchLimit)
        .field("watchTurnRate", &NpcStateMachine::watchTurnRate)
        .op("ChangeState", &NpcStateMachine::ChangeState);
}

// The newest point wins, but the longer time is kept: a 0.5 second glance asked for with 2 seconds
// left looks at the new point for 2 seconds.
void NpcStateMachine::glanceAt(const Vec3& point, float seconds) {
    glancePoint_ = point;
    glanceLeft_ = std::max(glanceLeft_, seconds);
}

// Searches for the part only when the object structure, the names or the path have changed since
// the last search. A part that was not found is remembered too, so a wrong path does not cost a
// search every frame.
GameObject* NpcStateMachine::watchedPart() {
    if (watchPart.empty()) return gameObject();
    const uint64_t structure = GameObject::structureVersion(), names = GameObject::namesVersion();
    if (structure != partStructure_ || names != partNames_ || watchPart != partPath_) {
        part_ = gameObject()->find(watchPart);
        partPath_ = watchPart;
        partStructure_ = structure;
        partNames_ = names;
    }
    return part_;
}

void NpcStateMachine::watch(const npc::Machines& core, float dt) {
    // A head that is still turned keeps the method running after the target is lost, so that it
    // can ease back.
    if (watchRadius <= 0 && glanceLeft_ <= 0 && headYaw_ == 0) return;
    GameObject* part = watchedPart();
    if (!part) return;
    std::optional<Vec3> target;
    // A glance takes precedence over the nearest cached object until its time runs out.
    if (glanceLeft_ > 0) {
        glanceLeft_ -= dt;
        target = glancePoint_;
    } else if (watchRadius > 0) {
        target = core.nearestCached(id_, watchRadius);
    }
    // The yaw that faces the target, in the part's parent frame; the clip keeps the rest.
    float want = 0;
    // A part without a parent uses world axes, so a plain difference of positions is enough.
    if (target) {
        const GameObject* frame = part->parent();
        const Vec3 local = frame ? frame->inverseTransformPoint(*target) - part->localPosition()
                                 : *target - part->position();
        // A target straight above or below gives no direction, so the wanted yaw stays 0. An
        // offset of x = 1, z = 1 gives 45 degrees, cut to 30 if watchLimit is 30.
        if (std::abs(local.x) + std::abs(local.z) >= 1e-4f)
            want = std::clamp(glm::degrees(std::atan2(local.x, local.z)), -watchLimit, watchLimit);
    }
    // Nothing to watch and the head already back: the clip alone moves it.
    if (!target && std::abs(headYaw_) < 0.5f) {
        headYaw_ = 0;
        return;
    }
    // The exponential makes the turn independent of frame rate: at a rate of 5, a 0.1 second frame
    // covers about 39 percent of the remaining angle, the same as two frames of 0.05. A negative
    // dt counts as zero, so it cannot push the head away from its goal.
    headYaw_ += (want - headYaw_) * (1.0f - std::exp(-watchTurnRate * std::max(dt, 0.0f)));
    const Vec3 e = part->localEulerAngles();
    part->setLocalEulerAngles({e.x, headYaw_, e.z});
}

// ---- the agent ----

void NavAgent::setDestination(const Vec3& d) {
    destination = d;
    hasPath = true;
}

// Heads straight for the destination without searching for a route; hasPath only means that a
// destination is still pending.
void NavAgent::update() {
    if (!hasPath) return;
    const float dt = Time::deltaTime();
    if (dt <= 0) return;
    GameObject* g = gameObject();
    const Vec3 pos = g->position();
    // Height is ignored, so a destination on another level counts as reached once the agent is
    // above or below it.
    Vec3 to{destination.x - pos.x, 0, destination.z - pos.z};
    const float dist = glm::length(to);
    // With a stoppingDistance of zero or more, this return also keeps a zero distance out of the
    // division below.
    if (dist <= stoppingDistance) {
        hasPath = false;
        return;
    }
    const Vec3 dir = to / dist;
    // Turn towards the way ahead, at most angularSpeed this frame.
    const float want = glm::degrees(std::atan2(dir.x, dir.z));
    Vec3 e = g->eulerAngles();
    // Wraps the difference so the turn goes the short way: facing 350 and wanting 10 gives 200 -
    // 180 = 20, not -340. fmod keeps the sign of its input, and the added 540 keeps the sum from
    // going negative for e.y up to 360.
    float diff = std::fmod(want - e.y + 540.0f, 360.0f) - 180.0f;
    const float maxTurn = angularSpeed * dt;
    diff = std::clamp(diff, -maxTurn, maxTurn);
    g->setEulerAngles({e.x, e.y + diff, e.z});
    // The last step ends halfway inside the stopping circle, so the next update sees an arrival:
    // at distance 0.5 with stoppingDistance 0.4 the step is at most 0.3, leaving 0.2. Movement
    // follows dir at once, even while the body is still turning.
    const float step = std::min(speed * dt, dist - stoppingDistance * 0.5f);
    if (auto* cc = g->getComponent<CharacterController>()) {
        // A little fall each step keeps the capsule on the floor.
        const int flags = cc->move(dir * step + Vec3{0, -2.0f * dt, 0});
        // Touching a wall is not enough: an agent sliding along it above a fifth of its speed is
        // not blocked. At speed 2 the limit is 0.4.
        blocked = (flags & CollidedSides) != 0 && glm::length(cc->velocity()) < speed * 0.2f;
        return;
    }
    // Without a controller the line test stands in for collision. An obstacle within the step plus
    // clearance cancels the whole step, and height does not change.
    const Vec3 waist = pos + Vec3{0, 0.8f, 0};
    RaycastHit hit;
    if (Physics::linecast(waist, waist + dir * (step + clearance), &hit) && hit.gameObject &&
        !hit.gameObject->isChildOf(g) && hit.gameObject != g) {
        blocked = true;
        return;
    }
    blocked = false;
    g->setPosition(pos + dir * step);
}

// Writing destination alone does not restart an agent that has arrived; hasPath must be true as
// well, which setDestination takes care of.
void NavAgent::reflect(TypeBuilder<NavAgent>& t) {
    t.field("speed", &NavAgent::speed)
        .field("angularSpeed", &NavAgent::angularSpeed)
        .field("stoppingDistance", &NavAgent::stoppingDistance)
        .field("clearance", &NavAgent::clearance)
        .field("destination", &NavAgent::destination)
        .field("hasPath", &NavAgent::hasPath)
        .field("blocked", &NavAgent::blocked);
}

// ---- system ----

void NpcSystem::attach(NpcStateMachine& m) {
    for (auto& r : machines_)
        if (r.get() == &m) return;
    machines_.push_back(&m);
}

// The core machine goes first, while id_ still names it. Clearing id_ afterwards lets a later
// ensureMachine build a new one.
void NpcSystem::detach(NpcStateMachine& m) {
    core_.remove(m.id_);
    m.id_ = {};
    std::erase_if(machines_, [&](const Ref<NpcStateMachine>& r) { return !r || r.get() == &m; });
}

// Runs in two passes around one core step, so the step sees this frame's positions for the active
// machines before any result is applied. attach and detach change machines_ and must not be called
// from inside these loops.
void NpcSystem::afterUpdate() {
    const float dt = engine_.time().deltaTime;
    std::erase_if(machines_, [](const Ref<NpcStateMachine>& r) { return !r; });
    for (auto& r : machines_) {
        NpcStateMachine& m = *r;
        if (!m.isActiveAndEnabled()) continue;
        core_.setPosition(m.id_, m.gameObject()->position());
        if (core_.wantsCache(m.id_, npc::CachePoint::EveryFrame)) {
            m.rebuildCache();
        } else {
            // Known objects only get fresh positions here and destroyed ones are skipped; newly
            // tagged objects stay unseen until the next rebuild.
            std::vector<Vec3> pos;
            for (auto& c : m.cached_)
                if (c) pos.push_back(c->position());
            core_.moveCached(m.id_, std::move(pos));
        }
    }
    core_.step(dt);
    for (auto& r : machines_) {
        NpcStateMachine& m = *r;
        if (!m.isActiveAndEnabled()) continue;
        // Comparing counters means several changes since the last look cause one entry, into the
        // state current now, and changes made while the component was inactive are picked up once
        // it is active again.
        if (core_.changes(m.id_) != m.seenChanges_) m.stateEntered(true);
        m.watch(core_, dt);
        auto* agent = m.getComponent<NavAgent>();
        if (!agent || !agent->enabled()) continue;
        const npc::Steering s = core_.steering(m.id_);
        // The target is set again every frame, which also sets hasPath again after an arrival, so
        // the agent follows a target that moves away.
        if (s.move) {
            agent->speed = s.speed;
            agent->setDestination(s.target);
        } else {
            agent->stop();
        }
    }
}

void NpcSystem::sceneUnloaded() {
    // Only dead references are dropped, so components that outlive the scene stay attached.
    std::erase_if(machines_, [](const Ref<NpcStateMachine>& r) { return !r; });
}

void NpcSystem::dump(Json& out) {
    Json list = Json::array();
    for (auto& r : machines_) {
        NpcStateMachine* m = r.get();
        // An object may have been destroyed since afterUpdate last cleared the list.
        if (!m) continue;
        const npc::MachineId id = m->id();
        const int patrol = core_.patrolState(id);
        list.push_back({{"object", m->gameObject()->path()},
                        {"state", std::string(core_.stateName(id))},
                        {"timeInState", core_.timeInState(id)},
                        {"changes", core_.changes(id)},
                        {"patrolPoints", core_.patrolPoints(id, patrol).size()},
                        {"patrolIndex", core_.patrolIndex(id)},
                        {"cached", m->cachedObjects().size()},
                        {"cacheBuilds", core_.cacheBuilds(id)}});
    }
    out["npc"] = std::move(list);
}

// Creates the system on first use, so a component can ask for it at any time without a set-up
// step.
NpcSystem& npcSystem(Engine& e) {
    if (auto* s = e.subsystem<NpcSystem>()) return *s;
    return e.addSubsystem<NpcSystem>(e);
}

void registerNpcTypes() {
    registerType<NpcStateMachine>("NpcStateMachine");
    registerType<NavAgent>("NavAgent");
}

}  // namespace hc
