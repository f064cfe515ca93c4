/*
 * Checks the bridge between the game and its host in both directions: ADSS operations become
 * recorded HostBridge calls, and host messages named RVCallBack run the stored reward callback.
 * There is one persistent ADSS object with one callback slot, so a requester sets rewardCallback
 * first and then calls ShowRewardVideoAd. The reply comes in a later frame, when the callback may
 * have been replaced or its screen may be gone.
 */
#include "game/publisher/adss.hpp"

#include <string>

#include "tests/game/publisher/publisher_test_util.hpp"

namespace hc::game::test {
namespace {

// A shop screen's reward button: its grant pays coins and marks the button when it still exists.
struct RewardButton : Component {
    std::string state = "waiting";
    void watch() {
        // A handle instead of this, because the callback stays in ADSS after the button's scene is
        // unloaded. The coins are paid before the handle is looked at, so the grant does not
        // depend on the button.
        Ref<RewardButton> self(this);
        ADSS::Ins()->rewardCallback = [self] {
            Prefs::setInt("coins", Prefs::getInt("coins") + 250);
            if (RewardButton* b = self.get()) b->state = "granted";
        };
        ADSS::Ins()->ShowRewardVideoAd();
    }
    // Makes watch callable by name, which sendMessage relies on.
    static void reflect(TypeBuilder<RewardButton>& t) { t.op("watch", &RewardButton::watch); }
};

using Adss = PublisherTest;

TEST_F(Adss, EveryOperationMakesItsHostCall) {
    ADSS* ads = ADSS::Ins();
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->gameObject()->name(), "ADSS");
    EXPECT_TRUE(ads->gameObject()->scene()->persistent);
    EXPECT_EQ(ADSS::Ins(), ads);

    struct Case {
        const char* op;
        const char* method;
    };
    // Method names do not always match the operation: ShowCustomAd asks for ShowAD_YS, and both
    // ShowRewardVideoAd and ShowAD_JL end in ShowAD_JL.
    const Case cases[] = {
        {"ShowCustomAd", "ShowAD_YS"},      {"ShowAD_JL", "ShowAD_JL"},
        {"ShowRewardVideoAd", "ShowAD_JL"}, {"StartGame", "StartGame"},
        {"GameExit", "GameExit"},           {"CleanPackageData", "CleanPackageData"},
        {"ShowAD_Panel", "ShowAD_Panel"},   {"ShowAD_Test", "ShowAD_Test"},
    };
    for (const Case& c : cases) {
        HostBridge::clearCalls();
        // By name, as buttons and other components reach it.
        EXPECT_TRUE(ads->call(c.op)) << c.op;
        ASSERT_EQ(HostBridge::calls().size(), 1u) << c.op;
        EXPECT_EQ(HostBridge::calls()[0].method, c.method) << c.op;
        EXPECT_TRUE(HostBridge::calls()[0].args.empty()) << c.op;
    }
    HostBridge::clearCalls();
    // No grant is set in this test, so the message must be accepted, do nothing and not call the
    // host back.
    EXPECT_TRUE(ads->call("RVCallBack", Value("")));
    EXPECT_TRUE(HostBridge::calls().empty());
}

TEST_F(Adss, TwoRewardMessagesRunTheGrantTwiceAndItStaysSet) {
    // One request is answered by two messages, one with an argument and one without after 0.2
    // seconds. Both must count as a grant, since the callback is neither cleared nor tied to the
    // argument.
    useHost(Json::parse(R"({"ShowAD_JL": {"send": [
        {"object": "ADSS", "op": "RVCallBack", "arg": "1"},
        {"object": "ADSS", "op": "RVCallBack", "after": 0.2}]}})"));
    int grants = 0;
    ADSS* ads = ADSS::Ins();
    ads->rewardCallback = [&grants] { ++grants; };
    ads->ShowRewardVideoAd();
    frames(10);
    EXPECT_EQ(grants, 2);
    EXPECT_TRUE(ads->rewardCallback);
}

TEST_F(Adss, TheSecondRequestReplacesTheFirst) {
    std::string ran;
    ADSS* ads = ADSS::Ins();
    ads->rewardCallback = [&ran] { ran += "first "; };
    ads->ShowRewardVideoAd();
    ads->rewardCallback = [&ran] { ran += "second "; };
    ads->ShowRewardVideoAd();
    EXPECT_EQ(callsTo("ShowAD_JL").size(), 2u);
    // Both requests reached the host but there is one callback slot, so a single reply runs the
    // later grant and the first is lost.
    host_->sendLater("ADSS", "RVCallBack", "");
    frames();
    EXPECT_EQ(ran, "second ");
}

TEST_F(Adss, AGrantMayAskForTheNextVideo) {
    // The grant replaces the callback while it runs; what it still uses must stay alive.
    std::string ran;
    ADSS* ads = ADSS::Ins();
    // The 64 characters are too long for the in-place buffer of common std::string
    // implementations, so note owns heap memory. It is read after the assignment has replaced the
    // running callback, which works only if the caller keeps that callback alive until it returns.
    ads->rewardCallback = [&ran, ads, note = std::string(64, 'a')] {
        ads->rewardCallback = [&ran] { ran += "next "; };
        ads->ShowRewardVideoAd();
        ran += note.substr(0, 1) + " ";
    };
    ads->ShowRewardVideoAd();
    host_->sendLater("ADSS", "RVCallBack", "");
    frames();
    host_->sendLater("ADSS", "RVCallBack", "");
    frames();
    EXPECT_EQ(ran, "a next ");
    EXPECT_EQ(callsTo("ShowAD_JL").size(), 2u);
}

TEST_F(Adss, AGrantArrivingAfterItsScreenIsGoneStillRuns) {
    registerType<RewardButton>("RewardButton");
    hc::test::installScenes(
        e, {
               {"menu",
                [](Engine& en, Scene& s) {
                    en.createObjectDeferred("ShopScreen", nullptr, &s)->addComponent<RewardButton>();
                }},
               {"level", [](Engine& en, Scene& s) { en.createObjectDeferred("Cat", nullptr, &s); }},
           });
    // The one-second delay leaves room to change the scene between request and reply.
    useHost(
        Json::parse(R"({"ShowAD_JL": {"send": [{"object": "ADSS", "op": "RVCallBack", "after": 1.0}]}})"));
    Prefs::setInt("coins", 100);
    ASSERT_TRUE(e.loadSceneNow("menu"));
    frames(1);
    GameObject* shop = e.find("ShopScreen");
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->sendMessage("watch"), 1);
    ADSS* ads = ADSS::Ins();

    // Unloading the menu destroys the button while its request is still open. The reply then pays
    // 250 on top of 100 without a button to mark.
    ASSERT_TRUE(e.loadSceneNow("level"));
    EXPECT_EQ(e.find("ShopScreen"), nullptr);
    EXPECT_EQ(ADSS::Ins(), ads);  // the bridge survived the load
    EXPECT_EQ(Prefs::getInt("coins"), 100);
    frames(30);
    EXPECT_EQ(Prefs::getInt("coins"), 350);
}

}  // namespace
}  // namespace hc::game::test
