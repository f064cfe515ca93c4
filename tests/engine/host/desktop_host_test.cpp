// The desktop host's simulated ads, driven like a player would: frames of real time, the
// pointer on the close button, a paused game, a scene load in the middle.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/input.hpp"
#include "engine/core/log.hpp"
#include "engine/host/desktop_host.hpp"
#include "engine/services/prefs.hpp"
#include "engine/services/profile_store.hpp"
#include "engine/ui/ui_system.hpp"

namespace hc {
namespace {

// Stands in for "ADSS" and any other object the host answers.
class HostProbe : public Component {
  public:
    // Shared by all probes and across tests, which is why SetUp empties it; entries begin with the
    // object's name, so a test can tell who was answered.
    static std::vector<std::string>& log() {
        static std::vector<std::string> l;
        return l;
    }
    void rewarded(std::string) { log().push_back(gameObject()->name() + ":RVCallBack"); }
    void answered(std::string a) { log().push_back(gameObject()->name() + ":answer " + a); }
    void clicked() { log().push_back(gameObject()->name() + ":click"); }
    void again() { HostBridge::call("Echo"); }  // an answer that makes the game ask again
    // Messages find these methods by the text given here, so the names must match those that the
    // host, the configs and the button listener send.
    static void reflect(TypeBuilder<HostProbe>& t) {
        t.op("RVCallBack", &HostProbe::rewarded)
            .op("onAnswer", &HostProbe::answered)
            .op("click", &HostProbe::clicked)
            .op("again", &HostProbe::again);
    }
};

class EmptyScene : public PreparedScene {
  public:
    void build(Engine&, Scene&) override {}
};
// Prepares an empty scene for whatever name it is given, so in these tests only the build list can
// refuse a load.
class EmptySource : public SceneSource {
  public:
    std::unique_ptr<PreparedScene> prepare(const std::string&, std::string&) override {
        return std::make_unique<EmptyScene>();
    }
};

class DesktopHostTest : public ::testing::Test {
  protected:
    // Input, the bridge's call list and the probe log outlive a single test and are reset first.
    // ADSS is kept across loads, since otherwise a scene change would remove the receiver of the
    // rewards.
    void SetUp() override {
        Input::reset();
        registerDesktopHostTypes();
        registerType<HostProbe>("HostProbe");
        HostProbe::log().clear();
        HostBridge::clearCalls();
        ui = &addUi(e);
        e.addSubsystem<HostSubsystem>(e);
        e.setSceneSource(std::make_unique<EmptySource>());
        e.setBuildList({"one", "two"});
        e.createObject("ADSS")->addComponent<HostProbe>();
        e.dontDestroyOnLoad(e.find("ADSS"));
        use(Json::object());
    }
    // Runs while the engine member still exists, so the host is let go before the engine its
    // overlay lives in.
    void TearDown() override {
        HostBridge::setHost(nullptr);
        Input::reset();
    }
    // Installs a new host with the given config. The plain pointer is taken before the move, as
    // the unique_ptr is empty afterwards; the bridge owns the host, and the member follows the
    // latest one.
    DesktopHost& use(Json config) {
        auto h = std::make_unique<DesktopHost>(std::move(config));
        host = h.get();
        HostBridge::setHost(std::move(h));
        return *host;
    }
    // The small tolerance absorbs the rounding of repeated 1/30 steps, so a length that is a whole
    // number of frames gets no extra one: 2.5 seconds is 75 frames, as the 76th would begin at
    // about 2.5, past the limit of 2.4999.
    void run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += kDt) e.frame(kDt);
    }
    // Aims at the centre of the target's freshly laid out rectangle, whatever may lie on top of
    // it. Press and release each get a frame of their own, so that the UI sees both states.
    void click(GameObject* target) {
        const UiElement* el = ui->relayout().find(target);
        ASSERT_TRUE(el) << target->name() << " is not on screen";
        const Vec2 p = el->rect.center();
        Input::injectPointer(p, true);
        e.frame(kDt);
        Input::injectPointer(p, false);
        e.frame(kDt);
    }
    // Counts over the whole log, so the total carries on when a test changes the host halfway.
    int rewards() const {
        int n = 0;
        for (auto& l : HostProbe::log()) n += l == "ADSS:RVCallBack";
        return n;
    }
    // Gives an empty text when there is no overlay or it has no countdown, so a comparison fails
    // instead of reading through null.
    std::string countdown() const {
        GameObject* c = host->overlay() ? host->overlay()->find("Panel/Countdown") : nullptr;
        return c ? c->getComponent<Label>()->text : std::string();
    }

    static constexpr float kDt = 1.0f / 30.0f;
    Engine e;
    UiSystem* ui = nullptr;
    // Does not own the host; the bridge does.
    DesktopHost* host = nullptr;
};

TEST_F(DesktopHostTest, RewardVideoWatchedToTheEndSendsOneRewardEvenWhilePaused) {
    e.setTimeScale(0);  // the game's pause menu is up
    HostBridge::call("ShowAD_JL");
    e.frame(kDt);
    ASSERT_TRUE(host->overlay());
    EXPECT_EQ(countdown(), "Reward in 5 s");
    run(2.5f);
    // About half of the five seconds is left, and the label rounds up to whole seconds, so it
    // reads 3.
    EXPECT_EQ(countdown(), "Reward in 3 s");
    EXPECT_GT(host->overlay()->find("Panel/Progress")->getComponent<Slider>()->value, 0.4f);
    // Asking again while it plays neither restarts it nor stacks a second one.
    HostBridge::call("ShowAD_JL");
    // Brings the video to about 4.8 seconds; the 0.4 after the check carries it past 5.
    run(2.3f);
    EXPECT_EQ(rewards(), 0) << "not before the five seconds are up";
    run(0.4f);
    EXPECT_EQ(rewards(), 1);
    EXPECT_EQ(countdown(), "Reward earned!");
    run(1.0f);
    EXPECT_FALSE(host->overlay()) << "it closes itself after the reward";
    // Longer than a whole second video, so one stacked up by the repeated request would have paid
    // out by now.
    run(6.0f);
    EXPECT_EQ(rewards(), 1);
    // The ignored request is recorded too: the bridge notes calls whatever the host does with
    // them.
    ASSERT_GE(HostBridge::calls().size(), 2u);
    EXPECT_EQ(HostBridge::calls()[0].method, "ShowAD_JL");
}

TEST_F(DesktopHostTest, ClosingTheVideoEarlySendsNothingAndItsShadeTakesThePointer) {
    // A game button in the corner, under the overlay's shade but outside its panel.
    GameObject* canvas = e.createObject("Game Canvas");
    canvas->addComponent<Canvas>();
    GameObject* corner = e.createObject("Corner", canvas);
    auto* rt = corner->addComponent<RectTransform>();
    // Anchored at a corner with a size of 120 by 80, its centre stays clear of the panel in the
    // middle.
    rt->anchor = rt->pivot = {0, 0};
    rt->size = {120, 80};
    // The listener refers to the method by name; the HostProbe added next is what answers it.
    corner->addComponent<Button>()->onClick.add(corner, "click");
    corner->addComponent<HostProbe>();

    HostBridge::call("ShowAD_JL");
    e.frame(kDt);
    ASSERT_TRUE(host->overlay());
    run(1.0f);
    click(corner);
    EXPECT_TRUE(HostProbe::log().empty()) << "the game under the video must not react";

    run(1.0f);
    click(host->overlay()->find("Panel/Close"));
    EXPECT_FALSE(host->overlay());
    // The video was closed after about two seconds, so six more reach well past the moment its
    // reward would have come.
    run(6.0f);
    EXPECT_EQ(rewards(), 0);

    // Shows that the earlier silence came from the shade and not from a button that never worked.
    click(corner);
    EXPECT_EQ(HostProbe::log(), std::vector<std::string>{"Corner:click"})
        << "the game takes the pointer again";
}

TEST_F(DesktopHostTest, TheVideoSurvivesASceneLoad) {
    HostBridge::call("ShowAD_JL");
    e.frame(kDt);
    run(1.0f);
    ASSERT_TRUE(e.loadScene("two"));
    run(0.5f);
    EXPECT_EQ(e.activeScene().name, "two");
    ASSERT_TRUE(host->overlay());
    // Gives about 5.5 seconds in all but only 4.5 since the load was asked for, so the reward also
    // proves that the countdown went on and did not begin again.
    run(4.0f);
    EXPECT_EQ(rewards(), 1);
}

TEST_F(DesktopHostTest, InterstitialsOnlyWhenTheConfigAsksAndTheyNeverReward) {
    HostBridge::call("ShowAD_YS");
    run(0.5f);
    EXPECT_FALSE(host->overlay()) << "no fake ads for a desktop player by default";
    bool drawn = false;
    // Looks through the objects themselves, because the host's own pointer would not reveal an
    // overlay it had lost track of.
    e.forEachObject([&](GameObject* g) { drawn = drawn || g->getComponent<HostOverlay>(); });
    EXPECT_FALSE(drawn);

    use({{"showInterstitials", true}});
    HostBridge::call("ShowAD_YS");
    e.frame(kDt);
    ASSERT_TRUE(host->overlay());
    // Longer than a reward video lasts, so an interstitial that closed itself on the same clock
    // would be gone.
    run(8.0f);
    EXPECT_TRUE(host->overlay()) << "it stays until the player closes it";
    // The keyboard closes the overlay as well; as with the pointer, down and up are given in
    // separate frames.
    Input::injectKey(Key::Return, true);
    e.frame(kDt);
    Input::injectKey(Key::Return, false);
    e.frame(kDt);
    e.frame(kDt);
    EXPECT_FALSE(host->overlay());
    EXPECT_EQ(rewards(), 0);

    use({{"showInterstitials", "yes"}});  // only a real true turns them on
    HostBridge::call("ShowAD_YS");
    run(0.5f);
    EXPECT_FALSE(host->overlay());
}

TEST_F(DesktopHostTest, RegistrationsAreAnsweredFromTheConfigLikeTheScriptedHost) {
    e.createObject("Element")->addComponent<HostProbe>();
    // One entry with an answer and one that is null; the null entry and the name missing from the
    // config both stay silent.
    use({{"ShowAD_Panel", "-1"}, {"Policy", nullptr}});
    HostBridge::call("ShowAD_Panel", "Element", "onAnswer", "");
    HostBridge::call("Policy", "Element", "onAnswer", "");
    HostBridge::call("Unconfigured", "Element", "onAnswer", "");
    run(0.2f);
    EXPECT_EQ(HostProbe::log(), std::vector<std::string>{"Element:answer -1"});
    // Recorded whether or not an answer was sent.
    EXPECT_EQ(HostBridge::calls().size(), 3u);
}

TEST_F(DesktopHostTest, TheConfigScriptsTheRewardVideo) {
    // A shorter video: the reward comes when it ends, not at the default five seconds.
    use({{"rewardVideo", {{"seconds", 1.5}}}});
    HostBridge::call("ShowAD_JL");
    e.frame(kDt);
    // 1.5 seconds rounded up.
    EXPECT_EQ(countdown(), "Reward in 2 s");
    run(1.3f);
    // About 1.3 seconds have played, short of 1.5; the next 0.4 takes it over the end.
    EXPECT_EQ(rewards(), 0);
    run(0.4f);
    EXPECT_EQ(rewards(), 1);

    // No video to show: no overlay and never a reward.
    run(2.0f);
    use({{"rewardVideo", {{"available", false}}}});
    HostBridge::call("ShowAD_JL");
    // Longer than the default video, so a reward falling back to that length would show; the total
    // stays at the 1 earned before.
    run(8.0f);
    EXPECT_FALSE(host->overlay());
    EXPECT_EQ(rewards(), 1);

    // A scripted answer replaces the overlay: the reward arrives after its delay.
    use(Json::parse(R"({"ShowAD_JL": {"send": [{"object": "ADSS", "op": "RVCallBack", "after": 0.5}]}})"));
    HostBridge::call("ShowAD_JL");
    e.frame(kDt);
    EXPECT_FALSE(host->overlay());
    // Goes past the scripted delay of 0.5 seconds, and the total rises from 1 to 2.
    run(0.7f);
    EXPECT_EQ(rewards(), 2);
}

TEST_F(DesktopHostTest, ThePhonePagesHaveDesktopStandIns) {
    ProfileStore store;
    Prefs::use(&store);
    Prefs::setInt("coins", 500);
    // The privacy page can open only because its scene is in the list; "two" is loaded first so
    // that the change is visible.
    e.setBuildList({"one", "two", "Policy"});
    ASSERT_TRUE(e.loadScene("two"));
    e.frame(kDt);

    // The privacy page is the game's own scene.
    HostBridge::call("Policy");
    run(0.2f);
    EXPECT_EQ(e.activeScene().name, "Policy");

    // Erasing the profile asks first; keeping it changes nothing.
    HostBridge::call("CleanPackageData");
    e.frame(kDt);
    ASSERT_TRUE(host->overlay());
    // The question uses the same overlay slot as the ads, so its name is what tells them apart.
    EXPECT_EQ(host->overlay()->name(), "Host Erase Profile");
    click(host->overlay()->find("Panel/Close"));
    EXPECT_FALSE(host->overlay());
    EXPECT_EQ(Prefs::getInt("coins"), 500);

    HostBridge::call("CleanPackageData");
    e.frame(kDt);
    ASSERT_TRUE(host->overlay());
    click(host->overlay()->find("Panel/Erase"));
    EXPECT_FALSE(host->overlay());
    EXPECT_FALSE(Prefs::hasKey("coins"));
    // A few frames for the reload to be applied; it brings back the scene that was active, not the
    // first in the list.
    run(0.2f);
    EXPECT_EQ(e.activeScene().name, "Policy") << "the scene starts again on the empty profile";

    // No more-games page and no mailbox on the desktop; the config may say otherwise.
    e.createObject("Element")->addComponent<HostProbe>();
    e.dontDestroyOnLoad(e.find("Element"));
    HostBridge::call("SetMoreGame", "Element", "onAnswer", "-1");
    HostBridge::call("SetEmail", "Element", "onAnswer", "-1");
    HostBridge::call("SetGameName", "Element", "onAnswer", "-1");
    HostBridge::call("SetPolicy", "Element", "onAnswer", "-1");
    run(0.2f);
    // Four registrations bring three answers, in the order they were asked: one of them has no
    // default answer.
    EXPECT_EQ(HostProbe::log(), (std::vector<std::string>{"Element:answer -1", "Element:answer -1",
                                                          "Element:answer Housecat"}));
    HostProbe::log().clear();
    // The configured "1" takes the place of the built-in "-1".
    use({{"SetMoreGame", "1"}});
    HostBridge::call("SetMoreGame", "Element", "onAnswer", "-1");
    run(0.2f);
    EXPECT_EQ(HostProbe::log(), std::vector<std::string>{"Element:answer 1"});
    // The store is a local of this test, so Prefs must let go of it before it is destroyed.
    Prefs::use(nullptr);
}

TEST_F(DesktopHostTest, AnAnswerThatMakesTheGameAskAgainStaysBounded) {
    // Each answer brings two more: unbounded, the queue doubles every frame. Bounded, a frame
    // delivers its share and what is over the limit is dropped with a log line.
    use(Json::parse(
        R"({"Echo": {"send": [{"object": "ADSS", "op": "again"}, {"object": "ADSS", "op": "again"}]}})"));
    log::clearRecent();
    HostBridge::call("Echo");
    bool said = false;
    // Doubling from the first two answers would pass a million within twenty frames, so forty are
    // plenty to reach the limits.
    for (int i = 0; i < 40; ++i) {
        e.frame(kDt);
        // There are two queues to bound: answers waiting in the host and messages already handed
        // to the engine.
        EXPECT_LE(host->pendingCount(), ScriptedHost::kMaxPending);
        EXPECT_LE(e.queuedMessages(), Engine::kMaxQueuedMessages);
        for (auto& l : log::recent()) said = said || l.find("host messages dropped") != std::string::npos;
    }
    EXPECT_TRUE(said) << "the drop is logged";
}

TEST_F(DesktopHostTest, HostMessagesBeyondAFramesShareWaitForTheNextFrame) {
    // Posted straight to the engine, so its share per frame is tested without the host's own queue
    // in between.
    for (size_t i = 0; i < Engine::kMessagesPerFrame + 10; ++i) e.postMessage("ADSS", "click", "");
    e.frame(kDt);
    EXPECT_EQ(HostProbe::log().size(), Engine::kMessagesPerFrame);
    // The surplus is kept, not dropped, and the next frame delivers it.
    EXPECT_EQ(e.queuedMessages(), 10u);
    e.frame(kDt);
    EXPECT_EQ(HostProbe::log().size(), Engine::kMessagesPerFrame + 10);
}

TEST_F(DesktopHostTest, ConfigEntriesOfTheWrongShapeAreDroppedWithAWarningNamingThem) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes running side by side from writing the same
    // file.
    const fs::path file =
        fs::temp_directory_path() / ("hc_host_config_" + std::to_string(::getpid()) + ".json");
    // The unnamed stream closes at the end of the statement, so the file is complete before it is
    // read. Two entries are well formed; the others have a wrong type, a negative delay, an
    // unknown key or a length far out of range.
    std::ofstream(file) << R"({
        "SetPolicy": "-1",
        "SetEmail": 5,
        "ShowAD_YS": {"send": "ADSS"},
        "StartGame": {"send": [{"object": 1, "op": "x"}]},
        "GameExit": {"send": [{"object": "ADSS", "op": "x", "after": -1}]},
        "Policy": {"sned": []},
        "showInterstitials": "yes",
        "rewardVideo": {"seconds": 1e9},
        "MoreGame": {"send": [{"object": "ADSS", "op": "click", "after": 0.5}]}
    })";
    log::clearRecent();
    DesktopHost h;
    std::string err;
    // Bad entries do not fail the load: it succeeds with whatever is left.
    ASSERT_TRUE(h.loadConfig(file, err)) << err;
    for (const char* kept : {"SetPolicy", "MoreGame"}) EXPECT_TRUE(h.config().contains(kept)) << kept;
    for (const char* bad :
         {"SetEmail", "ShowAD_YS", "StartGame", "GameExit", "Policy", "showInterstitials", "rewardVideo"}) {
        // Each bad entry must be gone and also be named in a warning of its own, so that a mistake
        // in the config can be found.
        EXPECT_FALSE(h.config().contains(bad)) << bad;
        bool warned = false;
        for (auto& l : log::recent())
            warned = warned ||
                     (l.rfind("[warning]", 0) == 0 &&
                      l.find("host config entry \"" + std::string(bad) + "\" ignored") != std::string::npos);
        EXPECT_TRUE(warned) << bad;
    }
    // Nesting no config needs is refused as a whole, with a short reason.
    std::ofstream(file) << "{\"a\": " << std::string(100000, '[') << std::string(100000, ']') << "}";
    // Here the load itself fails, with the reason in err, since the brackets go 100000 deep
    // against a limit of 256.
    EXPECT_FALSE(h.loadConfig(file, err));
    EXPECT_NE(err.find("nested more than 256 levels deep"), std::string::npos) << err;
    fs::remove(file);
}

}  // namespace
}  // namespace hc
