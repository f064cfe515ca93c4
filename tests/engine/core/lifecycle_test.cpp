// The frame order, pinned by one recorder and a table of scenarios. "|" marks a frame start and
// "phys" a physics step; every other event is "<object>:<hook>".
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/engine/core/core_test_util.hpp"

namespace hc::test {
namespace {

// Plays scripted scenarios on a fresh engine and compares everything recorded with one expected
// string, so a missing, extra or misplaced hook fails the test. For each table row, LifecycleOrder
// runs setup, then each Step's before action and frame, then the comparison and the optional
// check, all while the engine is alive. Probe actions attached in setup change the world from
// inside hooks. The recorder and g_kept are shared by all rows and must be reset before each one.
// Separate tests at the end cover teardown, double destruction and the clocks.
struct Step {
    float dt;                                  // frame length in real seconds
    std::function<void(Engine&)> before = {};  // runs between frames, before this one
};

struct Scenario {
    const char* name;
    std::function<void(Engine&)> setup;
    std::vector<Step> frames;
    // Events from setup stand before the first "|". Those from a Step's before action stand just
    // ahead of the "|" of the frame it precedes.
    std::string expected;
    std::function<void(Engine&)> check = {};  // after the last frame
};

// Joins n copies with single spaces and none at the ends, to match Recorder::joined(). The capped
// frame needs 16: 1/3 s holds 16 steps of 0.02 s (0.32 s), and the 0.0133 s left plus the next
// 0.02 s frame gives one more.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (out.empty() ? "" : " ") + s;
    return out;
}

// Never finishes by itself, so its events stop only when the engine drops the routine, as on
// destroy or deactivation. The name is taken by value because a coroutine keeps its own copy of
// parameters, while a reference to a temporary would dangle after the first suspension.
Task logEveryFrame(std::string who) {
    for (;;) {
        Recorder::add(who + ":co");
        co_await NextFrame{};
    }
}

// The part before co_await runs at once inside startCoroutine, so co0 is recorded ahead of the
// first fixed step; co1 follows in the next frame, after update.
Task logThenNextFrame(std::string who) {
    Recorder::add(who + ":co0");
    co_await NextFrame{};
    Recorder::add(who + ":co1");
}

// The wait counts scaled time, so it does not advance at time scale 0.
Task logAfterSeconds(std::string who, float s) {
    Recorder::add(who + ":co0");
    co_await WaitSeconds{s};
    Recorder::add(who + ":co1");
}

// Four decimals keep the text stable despite float rounding; the capped 1/3 s frame reads
// dt=0.3333.
void logDeltaTime(Probe&) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "dt=%.4f", static_cast<double>(Time::deltaTime()));
    Recorder::add(buf);
}

// Set by setup and read by later steps or checks, since the scenario functions capture nothing.
Ref<GameObject> g_kept;  // a handle a scenario checks after its frames

const Scenario kScenarios[] = {
    {"one frame in order: start, fixed steps, update, delayed calls, routines, late update",
     [](Engine& e) {
         // Both are begun in frame 1's start and complete in frame 2, which fixes their order
         // there: update, then the delayed ping, then the resumed routine, then late update.
         Probe* a = makeProbe(e, "A");
         a->on[Probe::Start] = [](Probe& p) {
             p.invoke("ping", 0.02f);
             p.startCoroutine(logThenNextFrame("A"));
         };
     },
     {{0.02f}, {0.02f}},
     "A:awake A:enable"
     " | A:start A:co0 A:fixed phys A:update A:late"
     " | A:fixed phys A:update A:ping A:co1 A:late"},

    {"a loaded scene: every object created and enabled before any start",
     [](Engine& e) {
         // B is a child of A and C a second root. The expected order visits A, then B below it,
         // then C, and each later phase keeps that order.
         installScenes(e, {{"s", [](Engine& en, Scene& s) {
                                GameObject* a = en.createObjectDeferred("A", nullptr, &s);
                                a->addComponent<Probe>();
                                GameObject* b = en.createObjectDeferred("B", a, &s);
                                b->addComponent<Probe>();
                                en.createObjectDeferred("C", nullptr, &s)->addComponent<Probe>();
                            }}});
         e.loadSceneNow("s");
     },
     {{0.02f}},
     "A:awake A:enable B:awake B:enable C:awake C:enable"
     " | A:start B:start C:start A:fixed B:fixed C:fixed phys A:update B:update C:update"
     " A:late B:late C:late"},

    {"an object created during an update starts and updates from the next frame",
     [](Engine& e) {
         Probe* a = makeProbe(e, "A");
         // B wakes immediately, in the middle of A's update, but its start waits for frame 2, so
         // it gets neither update nor late update in frame 1.
         a->on[Probe::Update] = [](Probe& p) {
             makeProbe(p.gameObject()->engine(), "B");
             // Removes the action so that frame 2 does not create another B. The function being
             // replaced is the one running, which works because fire() calls a copy of it.
             p.on[Probe::Update] = nullptr;
         };
     },
     {{0.02f}, {0.02f}},
     "A:awake A:enable"
     " | A:start A:fixed phys A:update B:awake B:enable A:late"
     " | B:start A:fixed B:fixed phys A:update B:update A:late B:late"},

    {"an object destroyed during a fixed step gets no later hook and is flushed at frame end",
     [](Engine& e) {
         makeProbe(e, "A");
         Probe* b = makeProbe(e, "B");
         g_kept = b->gameObject();
         b->on[Probe::Start] = [](Probe& p) {
             p.invoke("ping", 0.02f);  // due in the frame it is destroyed
             p.startCoroutine(logEveryFrame("B"));
         };
         // Frame 2 lasts 0.04 s and has two fixed steps. B is destroyed in the first, so the
         // second runs A alone, and B's update, due ping and routine are all skipped. Disable and
         // destroy follow after A's late update.
         b->on[Probe::Fixed] = [](Probe& p) {
             if (Time::frameCount() == 2) p.gameObject()->engine().destroy(p.gameObject());
         };
     },
     {{0.02f}, {0.04f}, {0.02f}},
     "A:awake A:enable B:awake B:enable"
     " | A:start B:start B:co A:fixed B:fixed phys A:update B:update A:late B:late"
     " | A:fixed B:fixed phys A:fixed phys A:update A:late B:disable B:destroy"
     " | A:fixed phys A:update A:late",
     [](Engine&) { EXPECT_FALSE(g_kept) << "handle of the destroyed object"; }},

    {"time scale 0: no fixed steps, updates with deltaTime 0, delayed calls and waits stand still",
     [](Engine& e) {
         Probe* a = makeProbe(e, "A");
         // Both delays are shorter than one normal frame, so only the stopped clock can hold them
         // back. They finish in frame 3, when scale 1 adds 0.02 s, more than the 0.01 s asked for.
         a->on[Probe::Start] = [](Probe& p) {
             p.invoke("ping", 0.01f);
             p.startCoroutine(logAfterSeconds("A", 0.01f));
         };
         a->on[Probe::Update] = logDeltaTime;
         e.setTimeScale(0.0f);
     },
     {{0.02f}, {0.02f}, {0.02f, [](Engine& e) { e.setTimeScale(1.0f); }}},
     "A:awake A:enable"
     " | A:start A:co0 A:update dt=0.0000 A:late"
     " | A:update dt=0.0000 A:late"
     " | A:fixed phys A:update dt=0.0200 A:ping A:co1 A:late"},

    {"time scale 0.5: one fixed step every other 0.02 s frame",
     [](Engine& e) {
         makeProbe(e, "A")->on[Probe::Update] = logDeltaTime;
         // Each 0.02 s frame adds 0.01 s of scaled time, so a 0.02 s step is due only in frames 2
         // and 4, while update runs in every frame with dt 0.01.
         e.setTimeScale(0.5f);
     },
     {{0.02f}, {0.02f}, {0.02f}, {0.02f}},
     "A:awake A:enable"
     " | A:start A:update dt=0.0100 A:late"
     " | A:fixed phys A:update dt=0.0100 A:late"
     " | A:update dt=0.0100 A:late"
     " | A:fixed phys A:update dt=0.0100 A:late"},

    {"time scale 2: two fixed steps per 0.02 s frame",
     [](Engine& e) {
         makeProbe(e, "A");
         // Each frame adds 0.04 s of scaled time, enough for two steps of 0.02 s with nothing left
         // over.
         e.setTimeScale(2.0f);
     },
     {{0.02f}, {0.02f}},
     "A:awake A:enable"
     " | A:start A:fixed phys A:fixed phys A:update A:late"
     " | A:fixed phys A:fixed phys A:update A:late"},

    {"a long frame is capped at 1/3 s: 16 fixed steps, then the remainder catches up",
     [](Engine& e) { makeProbe(e, "A")->on[Probe::Update] = logDeltaTime; },
     {{1.0f}, {0.02f}},
     "A:awake A:enable | A:start " + repeat("A:fixed phys", 16) +
         " A:update dt=0.3333 A:late"
         " | A:fixed phys A:update dt=0.0200 A:late"},

    {"an object created inactive wakes on its first activation",
     [](Engine& e) {
         GameObject* b = e.createObject("B");
         // Must come before the probe is added: on an active object the probe would wake at once.
         // As it is, frame 1 records only the marks.
         b->setActive(false);
         b->addComponent<Probe>();
         g_kept = b;
     },
     {{0.02f}, {0.02f, [](Engine&) { g_kept->setActive(true); }}},
     "| phys"
     " B:awake B:enable | B:start B:fixed phys B:update B:late"},

    {"a child of an inactive parent wakes when the parent is activated",
     [](Engine& e) {
         GameObject* p = e.createObject("P");
         // C's own flag stays on; only the parent keeps it asleep. Activating P before the first
         // frame wakes C, so its awake and enable precede the first "|".
         p->setActive(false);
         makeProbe(e, "C", p);
         g_kept = p;
     },
     {{0.02f, [](Engine&) { g_kept->setActive(true); }}},
     "C:awake C:enable | C:start C:fixed phys C:update C:late"},

    {"deactivate and reactivate: disable/enable, no second start, routines stop",
     [](Engine& e) {
         Probe* a = makeProbe(e, "A");
         g_kept = a->gameObject();
         // Started from start, which runs once. After reactivation nothing starts the routine
         // again, so the missing A:co in frame 3 shows that deactivation ended it and did not
         // merely pause it.
         a->on[Probe::Start] = [](Probe& p) { p.startCoroutine(logEveryFrame("A")); };
     },
     {{0.02f},
      {0.02f, [](Engine&) { g_kept->setActive(false); }},
      {0.02f, [](Engine&) { g_kept->setActive(true); }}},
     "A:awake A:enable"
     " | A:start A:co A:fixed phys A:update A:late"
     " A:disable | phys"
     " A:enable | A:fixed phys A:update A:late"},

    {"a disabled component gets no frame hooks; enabling it again does not restart it",
     [](Engine& e) {
         Probe* a = makeProbe(e, "A");
         a->on[Probe::Update] = [](Probe& p) {
             // Takes effect at once: disable follows update and the late update of the same frame
             // is lost. The frame check keeps the probe from switching itself off again in frame
             // 3.
             if (Time::frameCount() == 1) p.setEnabled(false);
         };
         g_kept = a->gameObject();
     },
     {{0.02f}, {0.02f}, {0.02f, [](Engine&) { g_kept->getComponent<Probe>()->setEnabled(true); }}},
     "A:awake A:enable"
     " | A:start A:fixed phys A:update A:disable"
     " | phys"
     " A:enable | A:fixed phys A:update A:late"},

    {"destroying a parent flushes its children too; the child misses its late update",
     [](Engine& e) {
         Probe* p = makeProbe(e, "P");
         makeProbe(e, "C", p->gameObject());
         // P destroys itself during late update, before C's turn, so C is already being destroyed
         // and is skipped. The flush then disables parent and child before it destroys either.
         p->on[Probe::Late] = [](Probe& self) { self.gameObject()->engine().destroy(self.gameObject()); };
     },
     {{0.02f}, {0.02f}},
     "P:awake P:enable C:awake C:enable"
     " | P:start C:start P:fixed C:fixed phys P:update C:update P:late"
     " P:disable C:disable P:destroy C:destroy"
     " | phys"},
};

// GoogleTest finds this by argument lookup, so it must stay in Scenario's namespace. Failures then
// show the scenario's name, not the raw bytes of the struct.
void PrintTo(const Scenario& s, std::ostream* os) {
    *os << s.name;
}

class LifecycleOrder : public ::testing::TestWithParam<Scenario> {};

TEST_P(LifecycleOrder, MatchesTheFrame) {
    registerTestTypes();
    const Scenario& sc = GetParam();
    Recorder::clear();
    // The handle may still come from an earlier row, whose engine is gone.
    g_kept = nullptr;
    {
        // The inner block ends the engine before the final clear, so the hooks fired by its
        // teardown do not stay in the recorder.
        Engine e;
        e.addSubsystem<FrameMarks>();
        sc.setup(e);
        for (const Step& s : sc.frames) {
            if (s.before) s.before(e);
            e.frame(s.dt);
        }
        // Has to happen inside the block, since teardown would append disable and destroy events
        // for objects still alive.
        EXPECT_EQ(Recorder::joined(), sc.expected) << sc.name;
        if (sc.check) sc.check(e);
    }
    Recorder::clear();
}

INSTANTIATE_TEST_SUITE_P(Table, LifecycleOrder, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& i) {
                             // Test names may hold only letters, digits and underscores, so the
                             // descriptive names cannot be used. The number is the row's position,
                             // and inserting a row renumbers those after it.
                             return "S" + std::to_string(i.index);
                         });

// Engine teardown destroys what is left, and only objects that woke get onDestroy.
TEST(Lifecycle, EngineTeardownDestroysAwakeObjectsOnly) {
    registerTestTypes();
    Recorder::clear();
    {
        Engine e;
        makeProbe(e, "A");
        // B is switched off before it gets its probe and therefore never wakes, so teardown must
        // record nothing for it.
        GameObject* b = e.createObject("B");
        b->setActive(false);
        b->addComponent<Probe>();
        e.frame(0.02f);
        // The last statement before the engine is destroyed, so the recording afterwards holds
        // teardown events only.
        Recorder::clear();
    }
    EXPECT_EQ(Recorder::joined(), "A:disable A:destroy");
}

// A component destroyed on its own and then with its object in the same frame is destroyed once.
TEST(Lifecycle, ComponentAndItsObjectDestroyedTogetherGetOneDestroy) {
    registerTestTypes();
    Recorder::clear();
    Engine e;
    Probe* a = makeProbe(e, "A");
    e.frame(0.02f);
    Recorder::clear();
    e.destroy(a);
    // The pointer can still be used after destroy(a), because the component is not freed until the
    // frame's flush.
    e.destroy(a->gameObject());
    e.frame(0.02f);
    EXPECT_EQ(Recorder::joined(), "A:disable A:destroy");
}

// Fixed steps read the step length and the physics clock; frame steps read the frame clock.
TEST(Lifecycle, ClocksInsideFixedAndFrameSteps) {
    registerTestTypes();
    Engine e;
    std::vector<std::pair<float, float>> fixedSeen, updateSeen;
    Probe* a = makeProbe(e, "A");
    a->on[Probe::Fixed] = [&](Probe&) { fixedSeen.emplace_back(Time::deltaTime(), Time::time()); };
    a->on[Probe::Update] = [&](Probe&) { updateSeen.emplace_back(Time::deltaTime(), Time::time()); };
    // 0.05 s holds two whole steps of 0.02 s, with 0.01 s left over. Fixed hooks therefore see
    // times 0.02 and 0.04, while update sees the full 0.05 both as delta and as time.
    e.frame(0.05f);  // two fixed steps at 0.02 and 0.04
    ASSERT_EQ(fixedSeen.size(), 2u);
    EXPECT_FLOAT_EQ(fixedSeen[0].first, 0.02f);
    EXPECT_FLOAT_EQ(fixedSeen[0].second, 0.02f);
    EXPECT_FLOAT_EQ(fixedSeen[1].second, 0.04f);
    ASSERT_EQ(updateSeen.size(), 1u);
    EXPECT_FLOAT_EQ(updateSeen[0].first, 0.05f);
    EXPECT_FLOAT_EQ(updateSeen[0].second, 0.05f);
    // Counts this engine's frames alone, although earlier tests in the process ran frames on
    // engines of their own.
    EXPECT_EQ(Time::frameCount(), 1u);
}

}  // namespace
}  // namespace hc::test
