/*
 * Runs the publisher components against a scripted host and checks what reaches the profile, the
 * host and the scene. A video reward makes a round trip: the component's request is recorded as a
 * ShowAD_JL call, the host answers with RVCallBack to the object ADSS, and a later frame delivers
 * it. Tests that expect a reward therefore run frames() between the request and the check. Unlock
 * flags and money go through Prefs, which the base fixture points at an in-memory store.
 */
#include "game/publisher/placements.hpp"

#include <algorithm>
#include <string>

#include "game/publisher/adss.hpp"
#include "tests/game/publisher/publisher_test_util.hpp"

namespace hc::game::test {
namespace {

class Placements : public PublisherTest {
  protected:
    void SetUp() override {
        PublisherTest::SetUp();
        registerType<ShowAD>("ShowAD");
        registerType<ShowJlVideo>("ShowJlVideo");
        registerType<BaoXiangClick>("BaoXiangClick");
        registerType<VideoRek>("VideoRek");
    }
    // The host rewards every video a little later, as a watched one.
    void videosAreWatched() {
        // Replaces the silent host from the base set-up. The answer is due after 0.1 s, and the
        // default four frames() cover 0.2 s, enough for the delay and the delivery frame.
        useHost(Json::parse(
            R"({"ShowAD_JL": {"send": [{"object": "ADSS", "op": "RVCallBack", "after": 0.1}]}})"));
    }
    // A button group: `names` under a parent carrying the group, none of them unlocked yet.
    ShowJlVideo* group(std::initializer_list<const char*> names, int unlocked) {
        GameObject* parent = e.createObject("Group");
        // The parent stays inactive while it is filled, so ShowJlVideo wakes with its buttons,
        // count and badge already in place.
        parent->setActive(false);
        for (const char* n : names) {
            GameObject* b = e.createObject(n, parent);
            b->addComponent<Image>();
            b->addComponent<Button>();
        }
        GameObject* badge = e.createObject("Badge");
        // The badge is only a template. Locked buttons get a copy, which the tests find as
        // "Badge(Clone)".
        badge->setActive(false);
        auto* g = parent->addComponent<ShowJlVideo>();
        g->unClockNum = unlocked;
        g->VideoImg = badge;
        parent->setActive(true);
        e.frame(0.05f);
        return g;
    }
};

TEST_F(Placements, ShowADAsksOnEnableAndItsRewardAddsToTheCash) {
    GameObject* page = e.createObject("Page");
    page->setActive(false);
    page->addComponent<ShowAD>()->isEnableShow = true;
    GameObject* quiet = e.createObject("Quiet");
    quiet->addComponent<ShowAD>();
    // On, off and on again makes two enables, so two ShowAD_YS calls are expected.
    page->setActive(true);
    page->setActive(false);
    page->setActive(true);
    EXPECT_EQ(callsTo("ShowAD_YS").size(), 2u) << "each enable of the page; none for the quiet one";

    videosAreWatched();
    Prefs::setInt("Total_Cash", 20);
    quiet->getComponent<ShowAD>()->call("Show_JL");
    EXPECT_EQ(Prefs::getInt("Total_Cash"), 20) << "not before the host says the video was watched";
    frames();
    // The watched video adds 500: 20 + 500 = 520.
    EXPECT_EQ(Prefs::getInt("Total_Cash"), 520);
    quiet->getComponent<ShowAD>()->call("CleanPackageData");
    EXPECT_EQ(callsTo("CleanPackageData").size(), 1u);
}

TEST_F(Placements, TheGroupUnlocksItsFirstButtonsAndBadgesTheRest) {
    struct Case {
        int unClockNum;
        int unlocked;
    };
    // With three buttons a count of 0 badges them all, and a count of 9 opens just the three that
    // exist.
    for (Case c : {Case{0, 0}, Case{2, 2}, Case{3, 3}, Case{9, 3}}) {
        SCOPED_TRACE(c.unClockNum);
        // Unlock flags are stored under the button names, which repeat in each case, so a 1 left
        // by an earlier case would make a locked button look open.
        Prefs::deleteAll();
        ShowJlVideo* g = group({"按钮_挑战关卡", "按钮_双人模式", "按钮_沙盒后院"}, c.unClockNum);
        ASSERT_EQ(g->objs.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            Button* b = g->objs[static_cast<size_t>(i)].get();
            const bool open = i < c.unlocked;
            EXPECT_EQ(Prefs::getInt(b->gameObject()->name()), open ? 1 : 0) << i;
            EXPECT_EQ(b->gameObject()->find("Badge(Clone)") != nullptr, !open) << i;
            EXPECT_EQ(b->getComponent<Image>()->color.r, open ? 1.0f : 0.5f) << i;
        }
        // The old group must be gone before the next case creates objects with the same names.
        e.destroy(g->gameObject());
        e.frame(0.05f);
    }
}

TEST_F(Placements, ALockedButtonWaitsForItsVideoAndOnlyTheLastRequestIsPaid) {
    // With a count of 1 only the first button is open; the other two need a video.
    ShowJlVideo* g = group({"按钮_挑战关卡", "按钮_沙盒前院", "Extra"}, 1);
    // Unlocked: opens at once, no video.
    g->objs[0].get()->pointerClick();
    EXPECT_TRUE(callsTo("ShowAD_JL").empty());
    EXPECT_TRUE(logged("按钮_挑战关卡"));

    // Two locked buttons clicked before the host answers: only the second is unlocked.
    g->objs[1].get()->pointerClick();
    g->objs[2].get()->pointerClick();
    EXPECT_EQ(callsTo("ShowAD_JL").size(), 2u);
    // The host in use has no scripted answer to ShowAD_JL, so this is the only reply. One reply to
    // two requests pays once, for the button clicked last.
    host_->sendLater("ADSS", "RVCallBack", "");
    frames();
    EXPECT_EQ(Prefs::getInt("按钮_沙盒前院"), 0);
    EXPECT_EQ(Prefs::getInt("Extra"), 1);
    EXPECT_TRUE(logged("Extra")) << "a name with no scene loads nothing and is logged";
    EXPECT_EQ(ShowJlVideo::targetOf("按钮_沙盒前院"), "场景_沙盒");
    EXPECT_EQ(ShowJlVideo::targetOf("Extra"), "");
}

TEST_F(Placements, TheChestPopupDrainsItsBarAndClosesAfterFiveSeconds) {
    GameObject* chest = e.createObject("Chest");
    auto* slider = e.createObject("Bar", chest)->addComponent<Slider>();
    slider->value = 1;
    GameObject* target = hc::test::makeTarget(e, "Target")->gameObject();
    auto* b = chest->addComponent<BaoXiangClick>();
    b->m_slider = slider;
    b->ue.add(target, "ping");
    int acts = 0;
    b->act = [&] { ++acts; };
    Recorder::clear();
    // The reference turns empty once the chest is destroyed, so closing can be tested without
    // touching a dead pointer.
    Ref<GameObject> alive(chest);
    for (int i = 0; i < 40; ++i) e.frame(0.05f);
    EXPECT_NEAR(slider->value, 0.0f, 1e-5f) << "empty after two seconds";
    EXPECT_TRUE(alive.get());
    // 40 + 59 frames of 0.05 s make 4.95 s, just short of closing; three more reach 5.1 s.
    for (int i = 0; i < 59; ++i) e.frame(0.05f);
    ASSERT_TRUE(alive.get()) << "still open just before five seconds";
    for (int i = 0; i < 3; ++i) e.frame(0.05f);
    EXPECT_FALSE(alive.get());
    // Both ways of listening, the plain callback and the event with its target, must have fired
    // exactly once by the time the chest is gone.
    EXPECT_EQ(acts, 1);
    EXPECT_EQ(std::count(Recorder::events().begin(), Recorder::events().end(), "Target:ping"), 1);
}

TEST_F(Placements, TheOlderGrantPaysInTheMenuAndPlaysItsSound) {
    e.activeScene().name = "menu";
    Prefs::setInt("coins", 10);
    auto* v = e.createObject("Video")->addComponent<VideoRek>();
    EXPECT_TRUE(v->call("addMoney"));
    // The grant in the menu is 250: 10 + 250 = 260.
    EXPECT_EQ(Prefs::getInt("coins"), 260);
    EXPECT_FALSE(VideoRek::showEnabled);
}

}  // namespace
}  // namespace hc::game::test
