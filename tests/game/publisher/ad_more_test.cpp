/*
 * Builds the object tree that AdMore looks for, drives it by button clicks, direct calls and a
 * fixed clock, and reads the outcome from Prefs, labels and active flags. The clock has to be set
 * before a panel is built, because the panel works out the day's sign-in slot as it starts. Prefs
 * carry coins, stamina and sign-in progress from one panel to the next, so a test plays several
 * days by closing a panel, moving the clock and building another.
 */
#include "game/publisher/ad_more.hpp"

#include <cmath>
#include <string>

#include "engine/core/random.hpp"
#include "engine/services/clock.hpp"
#include "tests/game/publisher/publisher_test_util.hpp"

namespace hc::game::test {
namespace {

class Panel : public PublisherTest {
  protected:
    void SetUp() override {
        PublisherTest::SetUp();
        registerType<AdMore>("AdMore");
        registerType<WheelFace>("WheelFace");
        // A static that outlives the panel: it decides whether the sign-in page opens by itself.
        // Without this reset, a test would depend on whether an earlier one had already used up
        // the first showing.
        AdMore::onceGame = true;
        at("2024-01-05T10:00:00+08:00");
    }
    void TearDown() override {
        // The fixed time is shared by the whole process, so it is taken off again before the next
        // test runs.
        clock::setFixed(std::nullopt);
        PublisherTest::TearDown();
    }
    // The offset in the text matters as well as the time, as it becomes the zone of the fixed
    // clock. A failed ASSERT leaves this helper but not the test that called it.
    void at(const char* iso) {
        clock::WallTime w;
        std::string error;
        ASSERT_TRUE(clock::parseIso8601(iso, w, error)) << error;
        clock::setFixed(w);
    }
    GameObject* node(const std::string& path, GameObject* parent, bool button = false) {
        GameObject* g = e.createObject(path, parent);
        if (button) g->addComponent<Button>();
        return g;
    }
    // The panel with every part it looks for, built the way the menu's prefab lays it out.
    AdMore* panel() {
        GameObject* root = e.createObject("AdMore");
        // Stays inactive until the tree is complete and the label fields are set, so that AdMore
        // starts with its parts in place.
        root->setActive(false);
        GameObject* home = node("主页", root);
        coinLabel = node("Value", node("金币", home))->addComponent<Label>();
        node("金币激励", home->find("金币"), true);
        staminaLabel = node("Value", node("体力", home))->addComponent<Label>();
        node("体力激励", home->find("体力"), true);
        GameObject* signIn = node("签到", root);
        GameObject* days = node("主签到", signIn);
        for (int i = 0; i < 7; ++i) {
            GameObject* slot = node("Day" + std::to_string(i + 1), days);
            node("guang", slot)->setActive(false);
            node("ylq", slot)->setActive(false);
        }
        GameObject* claim = node("领取", signIn);
        node("双倍领取", claim, true);
        node("单倍领取", claim, true);
        claim->setActive(false);
        node("签到成功", signIn)->setActive(false);
        GameObject* wheel = node("抽奖", root);
        GameObject* dialog = node("主抽奖", wheel);
        node("关闭", dialog, true);
        node("领取", dialog, true);
        node("wheelVideo", dialog);
        // Shares its name with the button inside the wheel dialog. The paths keep them apart:
        // 抽奖/主抽奖/领取 starts a spin, 抽奖/领取 is the dialog that pays the prize.
        GameObject* prizeDialog = node("领取", wheel);
        node("Text金币", prizeDialog)->addComponent<Label>();
        node("双倍领取", prizeDialog, true);
        node("单倍领取", prizeDialog, true);
        prizeDialog->setActive(false);
        node("领取成功", wheel)->setActive(false);
        GameObject* broke = node("金币不足", root);
        node("金币激励", broke, true);
        broke->setActive(false);
        // The stamina card has the same name as the stamina display under the home node, so
        // callers need the path from the root: 体力 is this card, 主页/体力 the display.
        GameObject* stamina = node("体力", root);
        node("Back", node("TopBar", node("Card", stamina)), true);
        node("视频体力", stamina, true);
        node("金币体力", stamina, true);
        node("获得体力", stamina)->setActive(false);
        stamina->setActive(false);
        auto* p = root->addComponent<AdMore>();
        p->coinText = coinLabel;
        p->staminaText = staminaLabel;
        root->setActive(true);
        // One frame lets the start code run before a test looks at the panel.
        e.frame(0.02f);
        return p;
    }
    // Goes through the Button component, so it also proves that AdMore connected that button to
    // its handler.
    void click(AdMore* p, const std::string& path) {
        GameObject* g = p->gameObject()->find(path);
        ASSERT_NE(g, nullptr) << path;
        g->getComponent<Button>()->pointerClick();
    }
    // Slots count from 0 here while the objects count from 1: slot 6 is Day7.
    GameObject* slot(AdMore* p, int i) {
        return p->gameObject()->find("签到/主签到/Day" + std::to_string(i + 1));
    }
    // The extra frame lets the destruction complete before the next panel is built.
    void close(AdMore* p) {
        e.destroy(p->gameObject());
        e.frame(0.02f);
    }
    // Not owned: both labels belong to the panel built last and must not be used after close().
    Label* coinLabel = nullptr;
    Label* staminaLabel = nullptr;
};

TEST_F(Panel, ADayASignInAndTheCycleStartsAgainAfterSeven) {
    AdMore* p = panel();
    EXPECT_TRUE(p->gameObject()->find("签到")->activeSelf()) << "the first time in the process";
    EXPECT_EQ(p->todaySlot, 0);
    EXPECT_TRUE(slot(p, 0)->find("guang")->activeSelf());
    click(p, "签到/主签到/Day1");
    EXPECT_TRUE(p->gameObject()->find("签到/领取")->activeSelf());
    click(p, "签到/领取/单倍领取");
    EXPECT_EQ(Prefs::getInt("Coin"), 5);
    EXPECT_EQ(Prefs::getInt("WEEK"), 1);
    // DAY keeps the day of the month of the last claim, here the 5 of 2024-01-05, while WEEK
    // counts the claims in the running cycle.
    EXPECT_EQ(Prefs::getInt("DAY"), 5);
    EXPECT_EQ(coinLabel->text, "5");
    EXPECT_TRUE(slot(p, 0)->find("ylq")->activeSelf());
    EXPECT_FALSE(slot(p, 0)->find("guang")->activeSelf());
    EXPECT_TRUE(p->gameObject()->find("签到/签到成功")->activeSelf());
    // Again the same day: nothing more.
    p->openClaim();
    click(p, "签到/领取/双倍领取");
    EXPECT_EQ(Prefs::getInt("Coin"), 5);
    close(p);

    // A month on, the same day of the month counts as already signed.
    at("2024-02-05T09:00:00+08:00");
    p = panel();
    EXPECT_FALSE(p->gameObject()->find("签到")->activeSelf()) << "shown once per process";
    // -1 means there is nothing to sign today. The claim below is called directly, past the
    // buttons, and still must not pay.
    EXPECT_EQ(p->todaySlot, -1);
    p->claimDouble();
    EXPECT_EQ(Prefs::getInt("Coin"), 5);
    close(p);

    // Day two, doubled; then the rest of the week.
    const int pay[] = {10, 15, 20, 25, 30, 35};
    int coins = 5;
    // The slot follows the number of claims, not the calendar, so the gap from the 5th to the 10th
    // costs nothing. Coins go from 5 to 25 with the doubled 10, then by 15, 20, 25, 30 and 35 to
    // 150.
    for (int d = 0; d < 6; ++d) {
        at(("2024-02-" + std::to_string(10 + d) + "T09:00:00+08:00").c_str());
        p = panel();
        EXPECT_EQ(p->todaySlot, d + 1);
        const bool twice = d == 0;
        twice ? p->claimDouble() : p->claimSingle();
        coins += pay[d] * (twice ? 2 : 1);
        EXPECT_EQ(Prefs::getInt("Coin"), coins) << d;
        close(p);
    }
    // The count rests at 7 after the last claim; it goes back to 0 when a panel opens on a new
    // day, before anything is claimed.
    EXPECT_EQ(Prefs::getInt("WEEK"), 7);
    // The eighth new day starts the cycle again and pays day one.
    at("2024-02-20T09:00:00+08:00");
    p = panel();
    EXPECT_EQ(p->todaySlot, 0);
    EXPECT_EQ(Prefs::getInt("WEEK"), 0);
    EXPECT_FALSE(slot(p, 6)->find("ylq")->activeSelf());
    p->claimDouble();
    // Day one pays 5, doubled to 10, which takes the balance from 150 to 160.
    EXPECT_EQ(Prefs::getInt("Coin"), coins + 10);
}

TEST_F(Panel, TheWheelDrawsItsSectorAndStopsOnIt) {
    struct Case {
        int draw, sector, coins;
    };
    // Each pair holds the highest and the lowest draw of one band, so a shifted border fails at
    // once: 55 and 11 both pay 15, while 56 already pays 20 and 10 only 10.
    const Case table[] = {{100, 1, 40}, {96, 1, 40}, {95, 0, 35}, {86, 0, 35}, {85, 6, 30}, {76, 6, 30},
                          {75, 5, 25},  {66, 5, 25}, {65, 2, 20}, {56, 2, 20}, {55, 7, 15}, {11, 7, 15},
                          {10, 4, 10},  {4, 4, 10},  {3, 3, 5},   {0, 3, 5}};
    for (const Case& c : table) {
        EXPECT_EQ(wheelPrizeFor(c.draw).sector, c.sector) << c.draw;
        EXPECT_EQ(wheelPrizeFor(c.draw).coins, c.coins) << c.draw;
    }

    AdMore* p = panel();
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        Random::seed(seed);
        // Starting from 0 makes the balance after the claim equal to this spin's payout alone.
        Prefs::setInt("Coin", 0);
        p->openWheel();
        click(p, "抽奖/主抽奖/领取");
        EXPECT_TRUE(p->turning);
        // Angle and prize are settled when the spin starts, and the prize text is written then
        // too. The second click must therefore leave both the angle and the text as they are.
        const int target = p->targetAngle, prize = p->prize;
        click(p, "抽奖/主抽奖/领取");  // ignored while it turns
        EXPECT_EQ(p->targetAngle, target);
        EXPECT_EQ(p->gameObject()->find("抽奖/领取/Text金币")->getComponent<Label>()->text,
                  std::to_string(prize) + "金币");
        int frames = 0;
        // The limit of 30 seconds of frames turns a wheel that does not stop into a failed test
        // instead of an endless loop.
        while (p->turning && frames < 60 * 30) {
            e.frame(1.0f / 60);
            ++frames;
        }
        ASSERT_FALSE(p->turning);
        EXPECT_GT(frames, 8 * 60) << "it turns for eight seconds first";
        const float angle = p->wheelAngle();
        // Eight sectors share 360 degrees, 45 each, so 22.5 either way is the farthest the wheel
        // may rest from the sector's middle.
        EXPECT_LE(std::fabs(angle - static_cast<float>(target)), 22.5f) << angle;
        EXPECT_FALSE(p->gameObject()->find("抽奖/领取")->activeSelf());
        // 125 frames are about 2.08 seconds, just past the two-second wait before the prize dialog
        // opens.
        for (int i = 0; i < 125; ++i) e.frame(1.0f / 60);
        EXPECT_TRUE(p->gameObject()->find("抽奖/领取")->activeSelf()) << "two seconds after it stops";
        click(p, "抽奖/领取/双倍领取");
        EXPECT_EQ(Prefs::getInt("Coin"), prize * 2);
        p->prizeSingle();
        EXPECT_EQ(Prefs::getInt("Coin"), prize * 2) << "one prize per spin";
        p->closeWheel();
    }
}

TEST_F(Panel, StaminaRefillsToTenAndIsBoughtWithCoins) {
    AdMore* p = panel();
    EXPECT_EQ(Prefs::getInt("TiLi"), 10) << "first run";
    EXPECT_EQ(Prefs::getInt("TiLiFirst"), 1);
    // The clock is fixed, so this moment stays "now" for the whole test and stored times can be
    // compared exactly.
    const int64_t start = AdMore::nowMillis();

    struct Case {
        int tili;
        int64_t before;  // ms before now
        int after;
        bool moved;
    };
    // One point comes back for every full 120000 ms, up to 10. Five minutes turn 3 into 5, and the
    // odd minute is dropped because the stored time moves to now. At 119999 ms nothing is added
    // and the old time stays, so waiting time is not lost. Values at or above 10 are left alone,
    // as with 12.
    const Case cases[] = {
        {9, 10 * 60000, 10, true}, {10, 60 * 60000, 10, false}, {3, 5 * 60000, 5, true},
        {3, 119999, 3, false},     {0, 120000, 1, true},        {12, 60 * 60000, 12, false},
    };
    for (const Case& c : cases) {
        Prefs::setInt("TiLi", c.tili);
        const std::string before = std::to_string(start - c.before);
        Prefs::setString("beforeTime", before);
        p->refillStamina();
        EXPECT_EQ(Prefs::getInt("TiLi"), c.after) << c.tili << " after " << c.before;
        EXPECT_EQ(Prefs::getString("beforeTime"), c.moved ? std::to_string(start) : before) << c.tili;
        EXPECT_EQ(staminaLabel->text, std::to_string(c.after));
    }

    // A point of stamina costs 10 coins, so 9 is one short. The reward in the dialog adds 10,
    // making 19, and the same button then leaves 9 coins and 5 stamina.
    Prefs::setInt("Coin", 9);
    Prefs::setInt("TiLi", 4);
    p->openStamina();
    click(p, "体力/金币体力");
    EXPECT_TRUE(p->gameObject()->find("金币不足")->activeSelf());
    EXPECT_EQ(Prefs::getInt("Coin"), 9);
    EXPECT_EQ(Prefs::getInt("TiLi"), 4);
    click(p, "金币不足/金币激励");
    EXPECT_EQ(Prefs::getInt("Coin"), 19);
    click(p, "体力/金币体力");
    EXPECT_EQ(Prefs::getInt("Coin"), 9);
    EXPECT_EQ(Prefs::getInt("TiLi"), 5);
    EXPECT_TRUE(p->gameObject()->find("体力/获得体力")->activeSelf());
    click(p, "体力/视频体力");
    click(p, "主页/体力/体力激励");
    EXPECT_EQ(Prefs::getInt("TiLi"), 15) << "free stamina goes past the refill cap";
    // The question also spends: a true answer takes one point, 15 to 14. At 0 it answers false,
    // takes nothing and leaves the stamina card showing.
    EXPECT_TRUE(p->judgeHaveTiLi());
    EXPECT_EQ(Prefs::getInt("TiLi"), 14);
    Prefs::setInt("TiLi", 0);
    EXPECT_FALSE(p->judgeHaveTiLi());
    EXPECT_TRUE(p->gameObject()->find("体力")->activeSelf());
}

TEST_F(Panel, OnePanelPerProcessAndItStaysOutOfTheLevels) {
    AdMore* first = panel();
    // The handle reads as null once its object is destroyed, so the old panel can be checked later
    // without touching a dead pointer.
    Ref<GameObject> firstObj(first->gameObject());
    EXPECT_TRUE(firstObj.get()->scene()->persistent);
    AdMore* second = panel();
    e.frame(0.02f);
    EXPECT_FALSE(firstObj.get()) << "the later copy replaces the first";
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(e.findObjectsOfType<AdMore>().size(), 1u);
}

}  // namespace
}  // namespace hc::game::test
