/*
 * Tests the Poutac banner, which shows one promoted panel at a time, opens its store page on a tap
 * and hides the reward area meanwhile. What must outlast a launch, such as the retired panels
 * (vypnout plus the panel number), is kept in Prefs, so a relaunch is played by destroying the
 * banner and building another on the same store. Time is driven by hand in 0.05 s frames. The
 * store prefix, the launcher and the injected keys are shared by the whole process, so TearDown
 * puts them back.
 */
#include "game/publisher/poutac.hpp"

#include <string>
#include <vector>

#include "engine/core/input.hpp"
#include "engine/services/platform.hpp"
#include "tests/game/publisher/publisher_test_util.hpp"

namespace hc::game::test {
namespace {

class Banner : public PublisherTest {
  protected:
    void SetUp() override {
        PublisherTest::SetUp();
        registerType<Poutac>("Poutac");
        e.activeScene().name = "menu";
        platform::setStoreWebPrefix("https://store.example/app/");
        // Records the address instead of opening it. The lambda captures the fixture, so TearDown
        // has to remove it before the fixture is destroyed.
        platform::setUrlLauncher([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        platform::setStoreWebPrefix("");
        platform::setUrlLauncher({});
        Input::reset();
        PublisherTest::TearDown();
    }
    Poutac* banner(int panels = 3) {
        GameObject* root = e.createObject("Banner");
        root->setActive(false);
        reward = e.createObject("Reward");
        auto* b = root->addComponent<Poutac>();
        for (int i = 0; i < panels; ++i) {
            GameObject* p = e.createObject("Panel" + std::to_string(i), root);
            // The two lists run in parallel: entry 1 of ID_hry is the app promoted by Panel1.
            b->poutac.emplace_back(p);
            b->ID_hry.push_back("org.housecat.game" + std::to_string(i));
        }
        b->rewardUI = reward;
        root->setActive(true);
        return b;
    }
    // Which panel is up, -1 for none.
    int shown(Poutac* b) {
        // Looks at three panels whatever number was built, and a missing one counts as not shown.
        int up = -1;
        for (int i = 0; i < 3; ++i)
            if (GameObject* g = b->gameObject()->find("Panel" + std::to_string(i)); g && g->activeSelf())
                up = i;
        return up;
    }
    // The panel shown at each of the times (seconds from the start).
    std::vector<int> rotation(Poutac* b, std::vector<float> times) {
        std::vector<int> out;
        // Time counts from this call, so a second call in the same test measures from where the
        // first one stopped.
        float t = 0;
        for (float at : times) {
            while (t < at) {
                e.frame(0.05f);
                t += 0.05f;
            }
            out.push_back(shown(b));
        }
        return out;
    }
    void relaunch(Poutac* b) {
        e.destroy(b->gameObject());
        e.frame(0.05f);
    }
    GameObject* reward = nullptr;
    std::vector<std::string> opened;
};

TEST_F(Banner, RotatesEverySixSecondsAndGoesOnWhereTheLastLaunchStopped) {
    Poutac* b = banner();
    // The first panel comes up after about 1 s and the changes follow at about 7, 13 and 19 s,
    // wrapping from panel 2 to 0. The samples sit just beside these moments.
    EXPECT_EQ(rotation(b, {0.9f, 1.2f, 6.9f, 7.2f, 13.2f, 19.2f}), (std::vector<int>{-1, 0, 0, 1, 2, 0}));
    EXPECT_FALSE(reward->activeSelf()) << "the reward area hides while a panel is up";
    relaunch(b);
    // The last launch stopped at panel 0 after a full turn; the next starts one further on.
    Prefs::setInt("index", 2);
    b = banner();
    EXPECT_EQ(rotation(b, {1.2f, 7.2f}), (std::vector<int>{0, 1}));
    EXPECT_EQ(Prefs::getInt("indexNahoda"), 1);
}

TEST_F(Banner, RetiredPanelsAreSkippedAndTheBackKeyMovesOn) {
    Prefs::setInt("Updates", 1);
    Prefs::setInt("vypnout1", 1);
    Poutac* b = banner();
    // Panel 1 is marked as retired, so the turn goes 0, 2, 0, 2.
    EXPECT_EQ(rotation(b, {1.2f, 7.2f, 13.2f, 19.2f}), (std::vector<int>{0, 2, 0, 2}));
    // The back key: the next panel at once, and a fresh six seconds for it.
    Input::injectKey(Key::Escape, true);
    // The key has to be down during a frame for the banner to see it. Panel 2 was up, so the next
    // one is 0.
    e.frame(0.05f);
    Input::injectKey(Key::Escape, false);
    EXPECT_EQ(shown(b), 0);
    EXPECT_EQ(rotation(b, {5.5f, 6.2f}), (std::vector<int>{0, 2}));
}

TEST_F(Banner, ATapOpensTheStorePageRetiresThePanelAndClosesTheBanner) {
    Poutac* b = banner();
    // Only the passing of time matters here: after 1.2 s panel 0 is up, so the tap belongs to the
    // app with number 0.
    rotation(b, {1.2f});
    Ref<GameObject> alive(b->gameObject());
    b->Odkliknuto();
    EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/app/org.housecat.game0"});
    EXPECT_EQ(Prefs::getInt("vypnout0"), 1);
    for (int i = 0; i < 50; ++i) e.frame(0.05f);
    EXPECT_FALSE(alive.get());
    EXPECT_TRUE(reward->activeSelf());

    // Every panel retired: gone at start, the reward area back, "vypnuto" logged.
    Prefs::setInt("vypnout1", 1);
    // Panel 0 is still retired from the tap above, so these two settings complete the three.
    Prefs::setInt("vypnout2", 1);
    b = banner();
    Ref<GameObject> again(b->gameObject());
    // Hidden by hand, so that finding it active later proves the banner brought it back.
    reward->setActive(false);
    for (int i = 0; i < 60; ++i) e.frame(0.05f);
    EXPECT_FALSE(again.get());
    EXPECT_TRUE(reward->activeSelf());
    EXPECT_TRUE(logged("vypnuto"));
}

TEST_F(Banner, NoStoreAddressOrABadIdOpensNothing) {
    platform::setStoreWebPrefix("");
    Poutac* b = banner();
    for (int i = 0; i < 40; ++i) e.frame(0.05f);
    EXPECT_FALSE(b->gameObject()->activeSelf()) << "nothing to promote: hidden";
    EXPECT_EQ(shown(b), -1);
    EXPECT_TRUE(reward->activeSelf());
    // A space, query characters, a path or an empty id would not make a plain app id, so each
    // gives an empty link.
    for (const char* id : {"a b", "x&y=1", "../up", "id?x", ""}) EXPECT_EQ(Poutac::storeLink(id), "") << id;
    // Without a web prefix a well-formed id still gets a link, in the market form.
    EXPECT_EQ(Poutac::storeLink("org.housecat.garden"), "market://details?id=org.housecat.garden");
}

}  // namespace
}  // namespace hc::game::test
