// App.DurationTimer against the engine's frame and physics clocks. Frames are 1/8 s, so the frame
// clock is exact; the physics clock trails it in 0.02 s steps.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/engine.hpp"
#include "game/gameplay/duration_timer.hpp"

namespace hc::game {
namespace {

using App::DurationTimer;

// One step of a case. Steps run in order on the same timer and engine, so frames counts on from
// the previous step, and the expected values are read after the action.
struct Line {
    int frames;                                  // advance this many 1/8 s frames first
    std::function<void(DurationTimer&)> action;  // then do this (may be empty)
    bool done, running, inProgress;
    float progress;
};

// A named script of steps, with the clock the timer reads and the time scale that holds for the
// whole case.
struct TimerCase {
    const char* name;
    bool useFixedTime;
    float timeScale;
    std::vector<Line> lines;
};

// The length is captured by value, so the returned action stays valid inside the static table.
auto run(float d) {
    return [d](DurationTimer& t) { t.Run(d); };
}
auto fake(float d) {
    return [d](DurationTimer& t) { t.FakeDone(d); };
}
void stop(DurationTimer& t) {
    t.Stop();
}

// Expected progress is elapsed time over duration. In the restart case the second run begins at
// 0.5 and lasts 0.5, so one frame later it is 0.125 / 0.5 = 0.25. In the last case the faked run
// spans 0.025 to 0.125, and the physics clock at 0.12 gives 0.095 / 0.1 = 0.95. The negative run
// ends at 0 - 1 = -1, the value an unused timer holds, so it reads as not running.
const TimerCase kCases[] = {
    {"a new timer is neither running nor done, even at clock 0",
     false,
     1.0f,
     {{0, {}, false, false, false, 0.0f}, {3, {}, false, false, false, 0.0f}}},
    {"run, half way, exactly done, past done",
     false,
     1.0f,
     {{0, run(0.5f), false, true, true, 0.0f},
      {2, {}, false, true, true, 0.5f},
      {2, {}, true, true, false, 1.0f},
      {1, {}, true, true, false, 1.0f}}},
    {"stop ends it: not running, not done, no progress",
     false,
     1.0f,
     {{1, run(1.0f), false, true, true, 0.0f},
      {2, stop, false, false, false, 0.0f},
      {10, {}, false, false, false, 0.0f}}},
    {"run again restarts from now",
     false,
     1.0f,
     {{0, run(0.25f), false, true, true, 0.0f},
      {4, run(0.5f), false, true, true, 0.0f},
      {1, {}, false, true, true, 0.25f},
      {3, {}, true, true, false, 1.0f}}},
    {"a zero-length run is done at once with full progress",
     false,
     1.0f,
     {{2, run(0.0f), true, true, false, 1.0f}, {1, {}, true, true, false, 1.0f}}},
    {"a negative run at clock 0 never starts", false, 1.0f, {{0, run(-1.0f), false, false, false, 0.0f}}},
    {"fake done: finished a run of the given length just now",
     false,
     1.0f,
     {{8, fake(0.4f), true, true, false, 1.0f}, {1, {}, true, true, false, 1.0f}}},
    {"time scale 0 holds the timer in progress",
     false,
     0.0f,
     {{1, run(0.25f), false, true, true, 0.0f}, {20, {}, false, true, true, 0.0f}}},
    {"physics clock: done once enough fixed steps have run",
     true,
     1.0f,
     // After 1 frame the physics clock is 0.12; the run ends at 0.16, reached by the next frame.
     {{1, run(0.04f), false, true, true, 0.0f}, {1, {}, true, true, false, 1.0f}}},
    {"fake done on a physics timer still uses the frame clock",
     true,
     1.0f,
     // Frame clock 0.125, physics clock 0.12: doneAt lies ahead of the timer's own clock.
     {{1, fake(0.1f), false, true, true, 0.95f}, {1, {}, true, true, false, 1.0f}}},
};

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const TimerCase& c, std::ostream* os) {
    *os << c.name;
}

class DurationTimerTable : public ::testing::TestWithParam<TimerCase> {};

TEST_P(DurationTimerTable, FollowsTheClock) {
    const TimerCase& c = GetParam();
    // A new engine per case starts the clocks again at 0, which the expected numbers rely on.
    Engine e;
    e.setTimeScale(c.timeScale);
    DurationTimer t(c.useFixedTime);
    // The unused value is -1 and not 0, since 0 is a time at which a run can really end.
    EXPECT_EQ(t.doneAt, -1.0f);
    int line = 0;
    for (const Line& l : c.lines) {
        for (int i = 0; i < l.frames; ++i) e.frame(0.125f);
        // Calling an empty std::function throws, so steps that just wait are skipped here.
        if (l.action) l.action(t);
        SCOPED_TRACE(std::string(c.name) + ", line " + std::to_string(line++));
        EXPECT_EQ(t.Done(), l.done);
        EXPECT_EQ(t.Running(), l.running);
        EXPECT_EQ(t.InProgress(), l.inProgress);
        float p = t.GetProgress();
        // Elapsed over duration is 0 / 0 for a zero-length run, so that case needs its own
        // handling to give 1.
        EXPECT_FALSE(std::isnan(p));
        EXPECT_NEAR(p, l.progress, 1e-4f);
        EXPECT_FLOAT_EQ(t.GetTime(), c.useFixedTime ? Time::fixedTime() : Time::time());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DurationTimerTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TimerCase>& i) {
                             // Test names may hold just letters, digits and underscores, so the
                             // index stands in for the case sentence. Inserting a case renumbers
                             // those after it.
                             return "T" + std::to_string(i.index);
                         });

TEST(DurationTimer, RunAndFakeDoneSetTheFields) {
    Engine e;
    for (int i = 0; i < 4; ++i) e.frame(0.125f);  // frame clock 0.5
    DurationTimer t;
    t.Run(2.0f);
    EXPECT_FLOAT_EQ(t.startedAt, 0.5f);
    EXPECT_FLOAT_EQ(t.doneAt, 2.5f);
    EXPECT_FLOAT_EQ(t.duration, 2.0f);
    // Faking counts back from the clock: 0.5 - 0.25 gives the start and 0.5 the end. All three
    // fields of the earlier run are overwritten.
    t.FakeDone(0.25f);
    EXPECT_FLOAT_EQ(t.startedAt, 0.25f);
    EXPECT_FLOAT_EQ(t.doneAt, 0.5f);
    EXPECT_FLOAT_EQ(t.duration, 0.25f);
}

}  // namespace
}  // namespace hc::game
