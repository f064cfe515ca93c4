// The level loader and the launch loader, driven through an engine that loads the fixture
// scenes by name and build position.
#include <gtest/gtest.h>

#include "game/foundation/level_loader.hpp"
#include "game/foundation/loading.hpp"
#include "tests/game/foundation/scene_fixture.hpp"

namespace hc::game {
namespace {

using test::SceneEngine;

// Whatever owns the routine: a button handler in the menu, the cat in a level.
struct Owner : Component {};

struct Started {
    Ref<Component> owner;
    Ref<Slider> bar;
};

Started startLoader(SceneEngine& s, const std::string& barName, const std::string& scene, bool inMenu) {
    Slider* slider = nullptr;  // the bar is hidden until the loader shows it
    s.e().forEachObject([&](GameObject* g) {
        if (g->name() == barName && !slider) slider = g->getComponent<Slider>();
    });
    auto* owner = s.e().createObject("owner")->addComponent<Owner>();
    owner->startCoroutine(PlayLoading(scene, slider, inMenu));
    return {owner, slider};
}

struct WaitCase {  // a loader started in scene `from`
    const char* from;
    const char* bar;
    bool inMenu;
    const char* to;
    float wait;  // seconds until the load starts
};

std::string ownerName(const ::testing::TestParamInfo<WaitCase>& p) {
    return p.param.inMenu ? "FromTheMenu" : "FromALevel";
}

class LoaderWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(LoaderWait, TheBarShowsAtOnceAndTheLoadStartsAfterTheOwnersWait) {
    const WaitCase& c = GetParam();
    SceneEngine s;
    ASSERT_TRUE(s.e().loadSceneNow(c.from));
    s.frames(1);
    Started st = startLoader(s, c.bar, c.to, c.inMenu);
    ASSERT_TRUE(st.bar);
    EXPECT_TRUE(st.bar->gameObject()->activeSelf());

    const double t0 = s.e().time().time;
    ASSERT_TRUE(s.until([&] { return s.e().loadPending() || s.scene() == c.to; }));
    // The first frame that finds it started; frames come every kDt.
    const double started = s.e().time().time - t0;
    EXPECT_GE(started, c.wait - 1e-4) << c.from;
    EXPECT_LE(started, c.wait + SceneEngine::kDt + 1e-4) << c.from;

    ASSERT_TRUE(s.until([&] { return s.scene() == c.to; }));
    EXPECT_FALSE(st.owner) << "the old scene took the owner with it";
    EXPECT_EQ(s.e().routineCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Owners, LoaderWait,
                         ::testing::Values(WaitCase{"menu", "loadingUI", true, "house", 0.2f},
                                           WaitCase{"house", "LoadingBar", false, "garden", 0.0f}),
                         ownerName);

TEST(Loader, TheBarFollowsTheProgressAndALoaderThatOutlivesTheSceneLogsLoadDone) {
    SceneEngine s;
    ASSERT_TRUE(s.e().loadSceneNow("garden"));
    s.frames(1);
    // Owner and bar kept across the load so the end of the routine can be seen.
    GameObject* keep = s.e().createObject("keep");
    s.e().dontDestroyOnLoad(keep);
    auto* owner = keep->addComponent<Owner>();
    GameObject* barObj = s.e().createObject("bar", keep);
    barObj->setActive(false);
    auto* bar = barObj->addComponent<Slider>();
    bar->value = 0.5f;

    s.hold();
    owner->startCoroutine(PlayLoading("house", bar, false));
    EXPECT_TRUE(barObj->activeSelf());
    s.frames(3);
    EXPECT_FLOAT_EQ(bar->value, 0.0f) << "held in preparation: nothing loaded yet";
    EXPECT_EQ(s.scene(), "garden");
    EXPECT_FALSE(SceneEngine::logged("[info] load done"));

    s.open();
    ASSERT_TRUE(s.until([&] { return s.scene() == "house"; }));
    s.frames(1);
    EXPECT_FLOAT_EQ(bar->value, 1.0f);
    EXPECT_TRUE(SceneEngine::logged("[info] load done"));
    EXPECT_EQ(s.e().routineCount(), 0u);
}

TEST(Loader, ASceneNotInTheBuildLeavesTheBarShownAndThePlayerWhereTheyAre) {
    SceneEngine s;
    ASSERT_TRUE(s.e().loadSceneNow("house"));
    s.frames(1);
    Started st = startLoader(s, "LoadingBar", "dum99", false);
    s.frames(5);
    EXPECT_EQ(s.scene(), "house");
    ASSERT_TRUE(st.bar);
    EXPECT_TRUE(st.bar->gameObject()->activeSelf());
    EXPECT_TRUE(SceneEngine::loggedContaining("\"dum99\" is not in the build"));
    EXPECT_FALSE(SceneEngine::logged("[info] load done"));
}

TEST(Launch, WaitsOneSecondThenLoadsTheSecondSceneOfTheBuildWithTheBarFilling) {
    SceneEngine s;
    ASSERT_TRUE(s.e().loadSceneNow("start"));
    // Kept across the load so the whole run of the loader can be seen.
    GameObject* bar = s.e().find("Bar");
    GameObject* launch = s.e().find("Launch");
    ASSERT_TRUE(bar && launch);
    s.e().dontDestroyOnLoad(bar);
    s.e().dontDestroyOnLoad(launch);
    auto* loading = launch->getComponent<Loading>();
    auto* fill = bar->getComponent<Image>();

    s.hold();
    s.frames(1);  // the loader starts
    const double t0 = s.e().time().time;
    ASSERT_TRUE(s.until([&] { return s.e().loadPending(); }));
    const double started = s.e().time().time - t0;
    EXPECT_GE(started, 1.0 - 1e-4);
    EXPECT_LE(started, 1.0 + SceneEngine::kDt + 1e-4);
    EXPECT_TRUE(loading->nacitani);
    s.frames(2);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.0f);

    s.open();
    ASSERT_TRUE(s.until([&] { return s.scene() == "menu"; }));
    EXPECT_EQ(s.e().activeScene().buildIndex, 1);
    EXPECT_FALSE(SceneEngine::logged("[info] Loading complete"));
    s.frames(1);
    EXPECT_FLOAT_EQ(fill->fillAmount, 1.0f);
    EXPECT_FALSE(loading->nacitani);
    EXPECT_TRUE(SceneEngine::logged("[info] Loading complete"));
}

}  // namespace
}  // namespace hc::game
