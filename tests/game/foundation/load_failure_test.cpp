// A scene change that fails (a damaged file, a scene the build does not have) tells the player
// once and takes them back to a scene that works, instead of leaving the loading bar up.
#include <gtest/gtest.h>

#include <set>

#include "game/foundation/level_loader.hpp"
#include "game/foundation/load_failure.hpp"
#include "tests/game/foundation/scene_fixture.hpp"

namespace hc::game {
namespace {

using test::SceneEngine;

// The fixture scenes, with the named ones failing as a damaged file does.
class Damaged : public SceneSource {
  public:
    Damaged(std::unique_ptr<SceneSource> inner, std::set<std::string> broken)
        : inner_(std::move(inner)), broken_(std::move(broken)) {}
    std::unique_ptr<PreparedScene> prepare(const std::string& name, std::string& error) override {
        if (broken_.count(name)) {
            error = "scenes/" + name + ".json: /objects/0: unknown key \"x\"";
            return nullptr;
        }
        return inner_->prepare(name, error);
    }

  private:
    std::unique_ptr<SceneSource> inner_;
    std::set<std::string> broken_;
};

struct Owner : Component {};

struct Case {
    const char* name;
    std::vector<std::string> build;  // empty: the fixture's
    std::set<std::string> broken;
    const char* from;
    const char* to;  // "" for the launch loader moving on by itself
    const char* endsIn;
    size_t failures;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class FailedChange : public ::testing::TestWithParam<Case> {};

TEST_P(FailedChange, TellsThePlayerOnceAndGoesBackToASceneThatWorks) {
    const Case& c = GetParam();
    SceneEngine s;
    ContentLibrary lib(HC_SOURCE_DIR "/tests/game/foundation/fixtures");
    if (!c.build.empty()) s.e().setBuildList(c.build);
    s.e().setSceneSource(std::make_unique<Damaged>(lib.makeSource(), c.broken));
    s.e().setSynchronousLoads(true);
    handleFailedSceneChanges(s.e());
    ASSERT_TRUE(s.e().loadSceneNow(c.from));
    s.frames(1);
    if (*c.to) {
        GameObject* barObj = s.e().createObject("LoadingBar");
        barObj->setActive(false);
        auto* bar = barObj->addComponent<Slider>();
        s.e().createObject("owner")->addComponent<Owner>()->startCoroutine(PlayLoading(c.to, bar, false));
    }
    s.seconds(3);

    EXPECT_EQ(s.scene(), c.endsIn);
    EXPECT_FALSE(s.e().loadPending());
    ASSERT_EQ(s.e().loadFailures().size(), c.failures) << "no retry loop";
    const LoadFailure& f = s.e().loadFailures().front();
    EXPECT_EQ(f.from, c.from);
    EXPECT_FALSE(f.reason.empty());
    EXPECT_TRUE(SceneEngine::loggedContaining("scene change from \"" + std::string(c.from) + "\" to \"" +
                                              f.scene + "\" failed: " + f.reason));
    // One notice, over whatever scene the player is in now.
    int notices = 0;
    s.e().forEachObject([&](GameObject* g) { notices += g->getComponent<LoadNotice>() ? 1 : 0; });
    EXPECT_EQ(notices, 1);
    GameObject* text = s.e().find(std::string(kNoticeObject) + "/Card/Text");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->getComponent<Label>()->text, loadFailureMessage(0));
    // Its OK button closes it.
    GameObject* ok = s.e().find(std::string(kNoticeObject) + "/Card/OK");
    ASSERT_TRUE(ok);
    ok->sendMessage("pointerClick");
    s.frames(1);
    EXPECT_EQ(s.e().find(kNoticeObject), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FailedChange,
    ::testing::Values(
        Case{"DamagedLevelFromTheMenu", {}, {"house"}, "menu", "house", "menu", 1},
        Case{"NextLevelNotInTheBuild", {}, {}, "house", "dum99", "menu", 1},
        Case{"MissingConsentAtLaunch", {"start", "consent", "menu"}, {"consent"}, "start", "", "menu", 1},
        Case{"DamagedMenuFromALevel", {}, {"menu"}, "house", "menu", "house", 1},
        Case{"TheFallbackFailsToo", {}, {"garden", "menu"}, "house", "garden", "house", 2}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(FailedChange, TheNoticeSpeaksThePlayersLanguageAndGoesByItself) {
    EXPECT_EQ(loadFailureMessage(7), "Leider konnte dieser Teil des Spiels nicht geladen werden.");
    EXPECT_EQ(loadFailureMessage(42), loadFailureMessage(0));
    SceneEngine s;
    s.e().setSynchronousLoads(true);
    handleFailedSceneChanges(s.e());
    ASSERT_TRUE(s.e().loadSceneNow("house"));
    s.e().loadSceneAsync("dum99");
    s.frames(2);
    ASSERT_NE(s.e().find(kNoticeObject), nullptr);
    s.e().setTimeScale(0);  // a paused level does not keep it up for good
    s.seconds(LoadNotice::kSeconds + 0.5f);
    EXPECT_EQ(s.e().find(kNoticeObject), nullptr);
}

}  // namespace
}  // namespace hc::game
