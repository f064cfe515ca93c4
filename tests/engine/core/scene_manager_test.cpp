// The scene manager: loads by name or build position, in the background with progress, and the
// refusals that keep the current scene.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/log.hpp"
#include "tests/engine/core/core_test_util.hpp"

namespace hc::test {
namespace {

// Drives scene loads through the engine and checks when they take effect and what a failed one
// leaves behind. A request that is accepted returns an operation; the scene is prepared first,
// which shows as progress 0.9, and then swapped in at the end of a frame, while loadSceneNow needs
// no frame at all. The fixture starts in "menu" with its start events already past, and tests can
// hold the preparation back through the source's gate. Recorder and the log are shared state, so
// the fixture clears them before a test begins.
constexpr float kDt = 0.125f;

// True if a recent log line begins with the level in brackets and contains the part anywhere;
// rfind with position 0 can only match at the beginning.
bool logged(const std::string& level, const std::string& part) {
    for (auto& l : log::recent())
        if (l.rfind("[" + level + "]", 0) == 0 && l.find(part) != std::string::npos) return true;
    return false;
}

class SceneManager : public ::testing::Test {
  protected:
    void SetUp() override {
        registerTestTypes();
        Recorder::clear();
        log::clearRecent();
        src =
            &installScenes(e, {{"menu",
                                [](Engine& en, Scene& s) {
                                    en.createObjectDeferred("MenuRoot", nullptr, &s)->addComponent<Probe>();
                                }},
                               {"level", [](Engine& en, Scene& s) {
                                    en.createObjectDeferred("LevelRoot", nullptr, &s)->addComponent<Probe>();
                                }}});
        // The order gives the build positions: "menu" is 0 and "level" is 1.
        e.setBuildList({"menu", "level"});
        ASSERT_TRUE(e.loadSceneNow("menu"));
        // Lets MenuRoot get its start now, so that its first events are out of the way before the
        // Recorder is cleared.
        e.frame(kDt);
        Recorder::clear();
    }
    void TearDown() override { Recorder::clear(); }
    Engine e;
    LambdaSource* src = nullptr;
};

TEST_F(SceneManager, BackgroundLoadReportsProgressAndReplacesTheSceneBetweenFrames) {
    std::promise<void> release;
    // While the promise is unfulfilled the preparation cannot end, so progress must stay at 0
    // however many frames run.
    src->gate = release.get_future().share();
    auto op = e.loadSceneAsync("level");
    ASSERT_TRUE(op);
    EXPECT_TRUE(e.loadPending());
    for (int i = 0; i < 3; ++i) {
        e.frame(kDt);
        EXPECT_EQ(op->progress(), 0.0f);
        EXPECT_FALSE(op->isDone());
        EXPECT_EQ(e.activeScene().name, "menu");
    }
    release.set_value();
    while (op->progress() < 0.9f) std::this_thread::yield();
    // 0.9 stands for prepared; the rest comes only with the frame that applies the scene, and none
    // has run since the release.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone()) << "prepared, but applied only by a frame";
    EXPECT_NE(e.find("MenuRoot"), nullptr);
    Recorder::clear();
    // How many frames the hand-over takes is left open, but at 1 ms or more per pass the loop
    // gives up after 2000 passes instead of hanging.
    for (int i = 0; i < 2000 && !op->isDone(); ++i) {
        e.frame(kDt);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_EQ(op->progress(), 1.0f);
    EXPECT_FALSE(e.loadPending());
    EXPECT_EQ(e.activeScene().name, "level");
    EXPECT_EQ(e.activeScene().buildIndex, 1);
    EXPECT_EQ(e.find("MenuRoot"), nullptr);
    EXPECT_NE(e.find("LevelRoot"), nullptr);
    // The old scene left after the frame's late updates; the new one woke at the frame's end and
    // starts with the next frame.
    std::string ev = Recorder::joined();
    // Earlier passes of the loop may have recorded whole frames of the menu, so the comparison
    // begins at the last late update, that of the frame which applied the load.
    auto tail = ev.substr(ev.rfind("MenuRoot:late"));
    EXPECT_EQ(tail, "MenuRoot:late MenuRoot:disable MenuRoot:destroy LevelRoot:awake LevelRoot:enable");
    Recorder::clear();
    e.frame(kDt);
    // Waking and starting fall in different frames: awake and enable came with the load, start
    // opens the frame after it.
    EXPECT_EQ(Recorder::events().front(), "LevelRoot:start");
}

TEST_F(SceneManager, SynchronousLoadsAreAppliedByTheNextFrameAlways) {
    // With this set no waiting loop is needed: the request returns already prepared, and exactly
    // one frame applies it.
    e.setSynchronousLoads(true);
    auto op = e.loadSceneAsync("level");
    ASSERT_TRUE(op);
    // Prepared already, whatever the worker threads would have needed; applied by one frame.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_EQ(e.activeScene().name, "menu");
    e.frame(kDt);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(e.activeScene().name, "level");
}

TEST_F(SceneManager, LoadByBuildPosition) {
    auto op = e.loadScene(1);
    ASSERT_TRUE(op);
    EXPECT_EQ(e.activeScene().name, "menu") << "applied between frames";
    e.frame(kDt);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(e.activeScene().name, "level");
}

TEST_F(SceneManager, RefusedLoadsKeepTheCurrentScene) {
    // A refusal returns null rather than a failed operation, so callers must check before they
    // wait on it. Unknown names, positions past either end of the list and an empty name are all
    // refused.
    EXPECT_EQ(e.loadScene("nowhere"), nullptr);
    EXPECT_TRUE(logged("error", "\"nowhere\" is not in the build"));
    EXPECT_EQ(e.loadSceneAsync("nowhere"), nullptr);
    EXPECT_EQ(e.loadScene(7), nullptr);
    EXPECT_TRUE(logged("error", "build position 7"));
    EXPECT_EQ(e.loadSceneAsync(-1), nullptr);
    EXPECT_FALSE(e.loadSceneNow(""));
    // None of the refusals may leave a request behind that the next frame would apply.
    EXPECT_FALSE(e.loadPending());
    e.frame(kDt);
    EXPECT_EQ(e.activeScene().name, "menu");
    EXPECT_NE(e.find("MenuRoot"), nullptr);
}

TEST_F(SceneManager, AFailedPreparationKeepsTheCurrentScene) {
    e.setBuildList({"menu", "level", "broken"});  // in the build, but the source cannot make it
    auto op = e.loadSceneAsync("broken");
    // Being in the build list gets the request accepted; the failure shows only later, on the
    // operation itself.
    ASSERT_TRUE(op);
    for (int i = 0; i < 2000 && !op->isDone(); ++i) {
        e.frame(kDt);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    EXPECT_EQ(e.activeScene().name, "menu");
    EXPECT_NE(e.find("MenuRoot"), nullptr);
    // The same text is kept for the caller and written to the log.
    EXPECT_EQ(e.lastLoadError(), "no scene \"broken\"");
    EXPECT_TRUE(logged("error", "no scene \"broken\""));
    // A later good load clears the error.
    EXPECT_TRUE(e.loadSceneNow("level"));
    EXPECT_EQ(e.lastLoadError(), "");
}

TEST_F(SceneManager, ANewerRequestReplacesOneNotYetApplied) {
    auto first = e.loadScene("level");
    auto second = e.loadScene("menu");
    ASSERT_TRUE(first && second);
    // The replaced request is finished as failed at once, before any frame, so nobody goes on
    // waiting for it.
    EXPECT_TRUE(first->isDone());
    EXPECT_TRUE(first->failed());
    e.frame(kDt);
    EXPECT_TRUE(second->isDone());
    EXPECT_FALSE(second->failed());
    EXPECT_EQ(e.activeScene().name, "menu");
    EXPECT_NE(e.find("MenuRoot"), nullptr) << "a fresh copy of the menu";
}

TEST_F(SceneManager, ALoadRequestedByABehaviourIsAppliedAtTheEndOfThatFrame) {
    Probe* p = e.find("MenuRoot")->getComponent<Probe>();
    // Requested in the middle of the frame, while the object making the request is still being
    // updated; swapping at once would destroy it during its own update.
    p->on[Probe::Update] = [](Probe& self) { self.gameObject()->engine().loadScene("level"); };
    Recorder::clear();
    e.frame(kDt);
    EXPECT_EQ(e.activeScene().name, "level");
    // The late update comes between the request and the disable, so the old scene was not cut
    // short.
    EXPECT_NE(Recorder::joined().find("MenuRoot:late MenuRoot:disable"), std::string::npos)
        << "the old scene finished its frame first: " << Recorder::joined();
}

// A scene whose object goes at once on waking (a second copy of a kept object does so) leaves
// that destroy pending; a load straight after, with no frame between, frees it exactly once.
TEST_F(SceneManager, ALoadRightAfterAnotherFreesWhatTheFirstDestroyedOnWaking) {
    src->scenes["twin"] = [](Engine& en, Scene& s) {
        Probe* p = en.createObjectDeferred("Twin", nullptr, &s)->addComponent<Probe>();
        // Set after the component was added and still in time, because deferred objects wake only
        // once the scene is built.
        p->on[Probe::Awake] = [](Probe& self) { self.gameObject()->engine().destroy(self.gameObject()); };
        // Has no Probe and so records nothing; it puts the second self-destroying object below a
        // root that stays.
        GameObject* holder = en.createObjectDeferred("Holder", nullptr, &s);
        Probe* c = en.createObjectDeferred("Inner", holder, &s)->addComponent<Probe>();
        c->on[Probe::Awake] = [](Probe& self) { self.gameObject()->engine().destroy(self.gameObject()); };
        en.createObjectDeferred("Stays", nullptr, &s)->addComponent<Probe>();
    };
    e.setBuildList({"menu", "level", "twin"});
    // Wakes the scene, which leaves Twin and Inner marked for destruction with no frame to carry
    // it out.
    ASSERT_TRUE(e.loadSceneNow("twin"));
    Recorder::clear();
    ASSERT_TRUE(e.loadSceneNow("level"));
    EXPECT_EQ(Recorder::joined(),
              "Twin:disable Twin:destroy Inner:disable Inner:destroy Stays:disable Stays:destroy"
              " LevelRoot:awake LevelRoot:enable");
    // Only LevelRoot is left; a leftover of the first scene would show up here as a further root.
    EXPECT_EQ(e.activeScene().roots.size(), 1u);
    // Gives a stale pending destroy the chance to run; the new root must come through it.
    e.frame(kDt);
    EXPECT_NE(e.find("LevelRoot"), nullptr);
}

}  // namespace
}  // namespace hc::test
