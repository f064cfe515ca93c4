// The state-machine core: change by name, timed and sensed hand-overs, patrol routes,
// the finder's cache points and dead ids.
#include <gtest/gtest.h>

#include "engine/npc/state_machine.hpp"

namespace {
using namespace hc::npc;

StateDesc state(std::string name, StateKind kind = StateKind::Stand) {
    StateDesc s;
    s.name = std::move(name);
    s.kind = kind;
    return s;
}

StateDesc timed(std::string name, float seconds, std::string next, StateKind kind = StateKind::Stand) {
    StateDesc s = state(std::move(name), kind);
    s.duration = seconds;
    s.next = std::move(next);
    return s;
}

MachineDesc person() {
    MachineDesc d;
    StateDesc idle = state("Idle");
    idle.senseRadius = 2.0f;
    idle.onSense = "Seek";
    StateDesc seek = timed("Seek", 5.0f, "Idle", StateKind::Seek);
    seek.speed = 1.5f;
    StateDesc second = state("Cheer");
    second.clip = "second Cheer";
    d.states = {idle, timed("Cheer", 2.0f, "Idle"),     timed("Duck", 2.0f, "Idle"),
                seek, state("Walk", StateKind::Patrol), second};
    return d;
}

TEST(NpcMachines, ChangeByNameTakesTheFirstExactMatchAndIgnoresUnknownNames) {
    Machines m;
    auto id = m.create(person());
    EXPECT_EQ(m.stateName(id), "Idle");
    struct Case {
        const char* ask;
        bool changes;
        const char* expect;
        int index;
    };
    const Case cases[] = {
        {"Cheer", true, "Cheer", 1},   // the first of the two states named "Cheer"
        {"cheer", false, "Cheer", 1},  // names match exactly
        {"Idle ", false, "Cheer", 1}, {"", false, "Cheer", 1},
        {"Walk", true, "Walk", 4},    {"Idle", true, "Idle", 0},
    };
    for (const Case& c : cases) {
        const auto before = m.changes(id);
        EXPECT_EQ(m.changeState(id, c.ask), c.changes) << c.ask;
        EXPECT_EQ(m.stateName(id), c.expect);
        EXPECT_EQ(m.stateIndex(id), c.index);
        EXPECT_EQ(m.changes(id), before + (c.changes ? 1 : 0));
    }
    // An initial state by name; an unknown one falls back to the first.
    MachineDesc d = person();
    d.initial = "Walk";
    EXPECT_EQ(m.stateName(m.create(d)), "Walk");
    d.initial = "Nope";
    EXPECT_EQ(m.stateName(m.create(d)), "Idle");
    EXPECT_EQ(m.stateName(m.create({})), "");
}

TEST(NpcMachines, TimedStatesHandOverAndSensingStartsASeek) {
    Machines m;
    auto id = m.create(person());
    m.changeState(id, "Duck");
    for (int i = 0; i < 19; ++i) m.step(0.1f);
    EXPECT_EQ(m.stateName(id), "Duck");
    m.step(0.1f);
    m.step(0.1f);
    EXPECT_EQ(m.stateName(id), "Idle");

    // Nothing cached near: stays idle; the cat 1.5 m away: seeks it, walking at the state's speed.
    m.setPosition(id, {0, 0, 0});
    m.setCached(id, {{5, 0, 0}});
    m.step(0.1f);
    EXPECT_EQ(m.stateName(id), "Idle");
    EXPECT_FALSE(m.steering(id).move);
    m.moveCached(id, {{1.5f, 0.3f, 0}});
    m.step(0.1f);
    EXPECT_EQ(m.stateName(id), "Seek");
    const Steering s = m.steering(id);
    EXPECT_TRUE(s.move);
    EXPECT_EQ(s.target, glm::vec3(1.5f, 0.3f, 0));
    EXPECT_EQ(s.speed, 1.5f);
    EXPECT_EQ(m.cacheBuilds(id), 1u);  // moving the cached objects is no rebuild
}

TEST(NpcMachines, PatrolWalksItsPointGroupInOrderAndStartsAgain) {
    Machines m;
    auto id = m.create(person());
    const int patrol = m.patrolState(id);
    ASSERT_EQ(patrol, 4);
    EXPECT_EQ(m.patrolState(m.create(MachineDesc{{state("Idle")}, "", CachePoint::OnCreate})), -1);
    m.changeState(id, "Walk");
    EXPECT_FALSE(m.steering(id).move);  // no points yet: stands
    ASSERT_TRUE(m.setPatrolPoints(id, patrol, {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}}));
    EXPECT_FALSE(m.setPatrolPoints(id, 99, {}));
    const glm::vec3 route[] = {{4, 0, 0}, {4, 0, 4}, {0, 0, 0}, {4, 0, 0}};
    m.setPosition(id, {0, 0, 0.1f});  // at the first point already
    for (const glm::vec3& next : route) {
        m.step(0.1f);
        EXPECT_EQ(m.steering(id).target, next);
        m.setPosition(id, next + glm::vec3(0.2f, 0, 0));  // close enough to count
    }
    // A new group replaces the route and starts it from its first point.
    m.setPatrolPoints(id, patrol, {{9, 0, 9}});
    EXPECT_EQ(m.steering(id).target, glm::vec3(9, 0, 9));
    EXPECT_EQ(m.patrolPoints(id, patrol).size(), 1u);
}

TEST(NpcMachines, FinderRebuildsOnlyForItsCachePoint) {
    Machines m;
    for (CachePoint p : {CachePoint::OnCreate, CachePoint::OnStateChange, CachePoint::EveryFrame}) {
        MachineDesc d = person();
        d.cachePoint = p;
        auto id = m.create(d);
        int wanted = 0;
        for (CachePoint q : {CachePoint::OnCreate, CachePoint::OnStateChange, CachePoint::EveryFrame})
            wanted += m.wantsCache(id, q) ? 1 : 0;
        EXPECT_EQ(wanted, 1);
        EXPECT_TRUE(m.wantsCache(id, p));
    }
}

TEST(NpcMachines, RemovedIdsReadDeadAndSlotsAreReused) {
    Machines m;
    auto a = m.create(person());
    m.remove(a);
    EXPECT_FALSE(m.contains(a));
    EXPECT_FALSE(m.changeState(a, "Idle"));
    EXPECT_EQ(m.stateName(a), "");
    auto b = m.create(person());
    EXPECT_EQ(b.index, a.index);
    EXPECT_NE(b.generation, a.generation);
    EXPECT_EQ(m.count(), 1u);
}

}  // namespace
