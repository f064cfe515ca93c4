/*
 * Tests the reward that JL2SpeedUp asks for. A click sends ShowAD_JL to the host, and its
 * RVCallBack answer, delivered some frames later, triggers a grant that depends on the active
 * scene: coins in the menu, a doubled score in a level.
 */
#include "game/publisher/reward_grants.hpp"

#include "tests/game/publisher/publisher_test_util.hpp"

namespace hc::game::test {
namespace {

// Stands in for the cat behaviour: only the operation the grant calls.
struct CatDouble : Component {
    int doubled = 0;
    void doubleSkore() { ++doubled; }
    static void reflect(TypeBuilder<CatDouble>& t) { t.op("doubleSkore", &CatDouble::doubleSkore); }
};

class RewardGrants : public PublisherTest {
  protected:
    void SetUp() override {
        PublisherTest::SetUp();
        registerType<JL2SpeedUp>("JL2SpeedUp");
        // Registered under the real behaviour's type name, so code that looks the cat up by that
        // name gets the double.
        registerType<CatDouble>("kockaskript");
        useHost(Json::parse(
            R"({"ShowAD_JL": {"send": [{"object": "ADSS", "op": "RVCallBack", "after": 0.1}]}})"));
    }
    JL2SpeedUp* button() { return e.createObject("Double")->addComponent<JL2SpeedUp>(); }
};

TEST_F(RewardGrants, InTheMenuAWatchedVideoPays250CoinsEvenAfterTheButtonIsGone) {
    e.activeScene().name = "menu";
    Prefs::setInt("coins", 40);
    JL2SpeedUp* b = button();
    EXPECT_TRUE(b->call("OnClick"));
    ASSERT_EQ(callsTo("ShowAD_JL").size(), 1u);
    // The button goes while the answer is still on its way, so the grant must not rely on it: 40 +
    // 250 = 290.
    e.destroy(b->gameObject());
    frames();
    EXPECT_EQ(Prefs::getInt("coins"), 290);
}

TEST_F(RewardGrants, InALevelTheGrantDoublesTheCatsScoreOnce) {
    e.activeScene().name = "dum1";
    GameObject* cat = e.createObject("Kocka");
    cat->setTag("Player");
    auto* k = cat->addComponent<CatDouble>();
    button()->OnClick();
    frames();
    EXPECT_EQ(k->doubled, 1);
    // A level pays in score only, so the coins stay at zero.
    EXPECT_EQ(Prefs::getInt("coins"), 0);
}

TEST_F(RewardGrants, NoVideoNoGrant) {
    // Replaces the answering host from SetUp; the request goes out, but no reward message follows.
    useHost(Json::object());  // a host that never answers
    e.activeScene().name = "menu";
    button()->OnClick();
    frames();
    EXPECT_EQ(Prefs::getInt("coins"), 0);
}

}  // namespace
}  // namespace hc::game::test
