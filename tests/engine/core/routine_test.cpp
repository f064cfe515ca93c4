// Waiting routines: the waits, nesting, and stopping with their owner.
#include <gtest/gtest.h>

#include "tests/engine/core/core_test_util.hpp"

namespace hc::test {
namespace {

// Checks when coroutines owned by a component start, resume and stop. The tests start a routine on
// a Probe, push the engine forward by hand in fixed frames, and compare counters or Recorder
// entries with exact frame numbers. A routine runs up to its first wait inside startCoroutine, so
// something has already been counted or recorded before the first frame. Recorder is shared
// between the tests and is therefore emptied around them. The step of 0.125 is a power of two, so
// sums of it carry no rounding and 0.5 seconds is exactly four frames.
constexpr float kDt = 0.125f;

// Sets a flag when the coroutine frame holding it is destroyed (finished or stopped).
struct FrameGuard {
    // Written through in the destructor, so the flag must outlive the coroutine frame: the tests
    // finish or stop the routine before their local goes out of scope.
    bool* gone;
    ~FrameGuard() { *gone = true; }
};

class Routines : public ::testing::Test {
  protected:
    void SetUp() override {
        registerTestTypes();
        owner = makeTarget(e, "Owner");
        Recorder::clear();
    }
    void TearDown() override { Recorder::clear(); }
    void frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) e.frame(dt);
    }
    // Frame count at which each routine event was recorded.
    static Task stamped(std::string what, float seconds, bool real) {
        // Reached inside startCoroutine, so it stamps frame 0 when no frame has run; the name is
        // passed by value and so lives in the coroutine frame across the wait.
        Recorder::add(what + "@" + std::to_string(Time::frameCount()));
        if (real)
            co_await WaitRealSeconds{seconds};
        else
            co_await WaitSeconds{seconds};
        Recorder::add(what + "@" + std::to_string(Time::frameCount()));
    }
    Engine e;
    Probe* owner = nullptr;
};

// One row of the wait table; an expected text with a single entry means the wait had not ended
// when the frames ran out.
struct WaitCase {
    const char* name;
    float timeScale;
    bool real;
    float seconds;
    const char* expected;
};

TEST_F(Routines, WaitSecondsIsScaledAndRealSecondsAreNot) {
    const WaitCase cases[] = {
        {"scaled", 1.0f, false, 0.5f, "w@0 w@4"},
        {"scaled at half speed", 0.5f, false, 0.5f, "w@0 w@8"},
        {"scaled at double speed", 2.0f, false, 0.5f, "w@0 w@2"},
        {"scaled at time scale 0 stands still", 0.0f, false, 0.5f, "w@0"},
        {"real at time scale 0", 0.0f, true, 0.5f, "w@0 w@4"},
        {"real at double speed", 2.0f, true, 0.5f, "w@0 w@4"},
        {"zero seconds waits for the next frame", 1.0f, false, 0.0f, "w@0 w@1"},
    };
    for (const WaitCase& c : cases) {
        // A fresh engine for each row keeps the frame count starting at 0 and the time scale of
        // one row out of the next.
        Engine local;
        Probe* p = makeTarget(local, "P");
        local.setTimeScale(c.timeScale);
        Recorder::clear();
        p->startCoroutine(stamped("w", c.seconds, c.real));
        // Twelve frames outlast the slowest wait that ends: at half speed a frame adds 0.0625
        // scaled seconds, so 0.5 seconds takes eight.
        for (int i = 0; i < 12; ++i) local.frame(kDt);
        EXPECT_EQ(Recorder::joined(), c.expected) << c.name;
    }
}

// Counts before it waits, so after n frames the counter stands at n + 1; the loop has no exit, and
// only a stop ends it.
Task everyFrame(int* count) {
    for (;;) {
        ++*count;
        co_await NextFrame{};
    }
}

TEST_F(Routines, NextFrameResumesOncePerFrame) {
    int count = 0;
    owner->startCoroutine(everyFrame(&count));
    EXPECT_EQ(count, 1) << "runs to its first wait at once";
    frames(5);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(e.routineCount(), 1u);
}

TEST_F(Routines, ARoutineStartedInAnUpdateResumesNextFrame) {
    int count = 0;
    owner->on[Probe::Update] = [&](Probe& p) {
        p.startCoroutine(everyFrame(&count));
        p.on[Probe::Update] = nullptr;
    };
    frames(1);
    // Still 1, because a routine started during the update is not resumed again in that same
    // frame.
    EXPECT_EQ(count, 1);
    frames(1);
    EXPECT_EQ(count, 2);
}

// Holds the operation by value, so it stays alive while the routine is suspended; the text stays
// empty until the wait is over.
Task waitLoad(std::shared_ptr<AsyncOperation> op, std::string* seen) {
    co_await WaitOperation{op};
    *seen = Engine::current()->activeScene().name + (op->isDone() ? " done" : " pending");
}

TEST_F(Routines, WaitForABackgroundLoad) {
    std::promise<void> release;
    LambdaSource& src = installScenes(
        e, {{"next", [](Engine& en, Scene& s) { en.createObjectDeferred("Fresh", nullptr, &s); }}});
    // Keeps the load from finishing until the promise is fulfilled, so the three frames below
    // surely see it pending.
    src.gate = release.get_future().share();
    e.dontDestroyOnLoad(owner->gameObject());  // the waiting routine's owner survives the load
    auto op = e.loadSceneAsync("next");
    ASSERT_TRUE(op);
    std::string seen;
    owner->startCoroutine(waitLoad(op, &seen));
    frames(3);
    EXPECT_EQ(seen, "") << "still loading";
    release.set_value();
    // Frames go on while the loader finishes; the load is applied at the end of one of them.
    for (int i = 0; i < 2000 && !op->isDone(); ++i) {
        e.frame(kDt);
        // Holds even in the pass that finishes the load: it is applied after that frame's routines
        // had their turn, so the waiting one goes on only in the extra frame after the loop.
        EXPECT_EQ(seen, "");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(op->isDone());
    e.frame(kDt);
    EXPECT_EQ(seen, "next done");
}

TEST_F(Routines, WaitingForAFinishedOperationDoesNotSuspend) {
    auto op = std::make_shared<AsyncOperation>();
    op->finish(true);
    std::string seen;
    owner->startCoroutine(waitLoad(op, &seen));
    // No frame was run, so the routine got past its wait inside startCoroutine; the part before
    // the space is the name of the active scene, empty as none was loaded.
    EXPECT_EQ(seen, " done");
}

// With 0 frames it never suspends and ends in the frame it began in.
Task child(std::string name, int frames) {
    Recorder::add(name + ":begin@" + std::to_string(Time::frameCount()));
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
    Recorder::add(name + ":end@" + std::to_string(Time::frameCount()));
}

// Goes on one frame after a child ends, even a child that never waited: c1 ends at 2 and the
// parent continues at 3, c2 begins and ends at 3 and the parent ends at 4.
Task parent(bool* gone) {
    FrameGuard g{gone};
    Recorder::add("parent:begin");
    co_await child("c1", 2);
    Recorder::add("parent:between@" + std::to_string(Time::frameCount()));
    co_await child("c2", 0);
    Recorder::add("parent:end@" + std::to_string(Time::frameCount()));
}

TEST_F(Routines, NestedChildRoutinesRunToTheEndBeforeTheParentGoesOn) {
    bool gone = false;
    owner->startCoroutine(parent(&gone));
    frames(6);
    EXPECT_EQ(Recorder::joined(),
              "parent:begin c1:begin@0 c1:end@2 parent:between@3 c2:begin@3 c2:end@3 parent:end@4");
    EXPECT_TRUE(gone) << "the finished parent's frame is released";
    EXPECT_EQ(e.routineCount(), 0u);
}

// Its wait equals one frame at normal speed, so steps grows by one per frame, from 1 at the start
// to 3 after two frames.
Task guarded(bool* gone, int* steps) {
    FrameGuard g{gone};
    for (;;) {
        ++*steps;
        co_await WaitSeconds{0.125f};
    }
}

TEST_F(Routines, StopWithTheOwnersDestruction) {
    bool gone = false;
    int steps = 0;
    owner->startCoroutine(guarded(&gone, &steps));
    frames(2);
    EXPECT_EQ(steps, 3);
    e.destroy(owner->gameObject());
    frames(3);
    EXPECT_EQ(steps, 3);
    EXPECT_TRUE(gone);
    EXPECT_EQ(e.routineCount(), 0u);
}

TEST_F(Routines, StopWhenOnlyTheOwningComponentIsDestroyed) {
    bool gone = false;
    int steps = 0;
    owner->startCoroutine(guarded(&gone, &steps));
    // Destroys the component alone, not its object, before any frame has run; steps must stay at
    // the 1 from the start.
    e.destroy(owner);
    frames(3);
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(gone);
}

TEST_F(Routines, StopOnDeactivationAndStayStoppedAfterReactivation) {
    bool gone = false;
    int steps = 0;
    owner->startCoroutine(guarded(&gone, &steps));
    frames(1);
    owner->gameObject()->setActive(false);
    frames(2);
    owner->gameObject()->setActive(true);
    frames(2);
    // One step at the start and one in the single active frame; the four later frames add nothing.
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(gone);
    // A deactivated parent stops the routines of its children as well.
    GameObject* root = e.createObject("Root");
    Probe* kid = makeTarget(e, "Kid", root);
    int kidSteps = 0;
    kid->startCoroutine(everyFrame(&kidSteps));
    // The child itself is never switched off; being inactive through its parent is enough to stop
    // its routine.
    root->setActive(false);
    frames(2);
    EXPECT_EQ(kidSteps, 1);
    // And no routine starts on an inactive object.
    EXPECT_FALSE(kid->startCoroutine(everyFrame(&kidSteps)));
    // A refused routine does not even run to its first wait, which would have made this 2.
    EXPECT_EQ(kidSteps, 1);
}

TEST_F(Routines, DisablingTheComponentKeepsItsRoutinesRunning) {
    int steps = 0;
    owner->startCoroutine(everyFrame(&steps));
    // Unlike deactivating the object, this leaves the count rising: 1 at the start plus two frames
    // gives 3.
    owner->setEnabled(false);
    frames(2);
    EXPECT_EQ(steps, 3);
}

TEST_F(Routines, StopCoroutineStopsOnlyThatOne) {
    int a = 0, b = 0;
    CoroutineHandle ha = owner->startCoroutine(everyFrame(&a));
    owner->startCoroutine(everyFrame(&b));
    frames(1);
    owner->stopCoroutine(ha);
    frames(2);
    EXPECT_EQ(a, 2);
    // Both stood at 2 when the first was stopped; only the other gained the two frames after that.
    EXPECT_EQ(b, 4);
    owner->stopCoroutine(ha);       // again: nothing happens
    owner->stopCoroutine({12345});  // unknown: nothing happens
    owner->stopAllCoroutines();
    frames(1);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(e.routineCount(), 0u);
}

Task stopsItself(Probe* p, int* steps) {
    ++*steps;
    co_await NextFrame{};
    ++*steps;
    // Called from inside the routine that the destruction will stop, so the body still runs on to
    // the wait below and is not resumed from there.
    p->gameObject()->engine().destroy(p->gameObject());
    co_await NextFrame{};
    ++*steps;  // never reached
}

TEST_F(Routines, ARoutineThatDestroysItsOwnerEndsAtItsNextWait) {
    int steps = 0;
    owner->startCoroutine(stopsItself(owner, &steps));
    frames(4);
    EXPECT_EQ(steps, 2);
}

}  // namespace
}  // namespace hc::test
