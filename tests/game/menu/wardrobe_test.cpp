// The wardrobe, the shop and the care corner on the real menu scene.
#include <gtest/gtest.h>

#include "game/menu/wardrobe_table.hpp"
#include "menu_fixture.hpp"

namespace hc {
namespace {

using test::MenuScene;

// ---- browsing ----

struct BrowseCase {
    const char* tab;
    const char* forward;
    const char* back;
    // The pointer to member lets one loop read a different browsing index of the scene for each
    // row, through s.m->*c.index.
    int game::mainmenu::*index;
    // Highest item number of the tab, and so the item that one back step from 0 lands on: 17 for
    // choose2 means items 0 to 17.
    int last;
    int selectSlot, buySlot;
    // Has to end in a single digit, because the test cuts off the last character to build the key
    // of item 0.
    const char* ownedKeyOf1;  // the ownership key of item 1
};

const BrowseCase kBrowse[] = {
    {"choose2", "right2", "left2", &game::mainmenu::index2, 17, 2, 3, "cepice1"},
    {"choose3", "right4", "left4", &game::mainmenu::index4, 33, 6, 7, "brejle1"},
    {"choose4", "right5", "left5", &game::mainmenu::index5, 27, 8, 9, "flags1"},
    {"choose5", "right6", "left6", &game::mainmenu::index6, 25, 10, 11, "collar1"},
};

// Walks each tab 0 -> last -> 0 -> 1 and looks at two slots: select for an owned item, buy for one
// that is not. Item 0 counts as owned by its number alone, the last item and item 1 by their
// stored key.
TEST(Wardrobe, AccessoryArrowsWrapAndShowSelectOrBuyByOwnership) {
    for (const BrowseCase& c : kBrowse) {
        MenuScene s;
        ASSERT_TRUE(s.ok);
        s.call("choose");
        s.call(c.tab);
        EXPECT_TRUE(s.buy(c.selectSlot)) << c.tab;
        s.call(c.back);  // 0 -> last, not owned
        EXPECT_EQ(s.m->*c.index, c.last) << c.tab;
        EXPECT_FALSE(s.buy(c.selectSlot)) << c.tab;
        EXPECT_TRUE(s.buy(c.buySlot)) << c.tab;
        // Turns "cepice1" into "cepice0" and stores 0 there, so the select seen at item 0 below
        // cannot come from a stored key.
        Prefs::setInt(std::string(c.ownedKeyOf1).substr(0, std::string(c.ownedKeyOf1).size() - 1) + "0", 0);
        s.call(c.forward);  // last -> 0, free without a key test
        EXPECT_EQ(s.m->*c.index, 0) << c.tab;
        EXPECT_TRUE(s.buy(c.selectSlot)) << c.tab << ": item 0 is always owned";
        // Written before the arrow step, since arriving at item 1 is what has to pick up the
        // ownership.
        Prefs::setInt(c.ownedKeyOf1, 1);
        s.call(c.forward);
        EXPECT_TRUE(s.buy(c.selectSlot)) << c.tab;
        EXPECT_FALSE(s.buy(c.buySlot)) << c.tab;
    }
}

// The wrap point depends on the type: type 0 ends at skin 8, type 1 at skin 14. One step left from
// 0 shows the last number directly.
TEST(Wardrobe, SkinsWrapPerTypeAndTheFirstTwoAreFree) {
    MenuScene s("Chinese", {{"typKocky", 0}});
    ASSERT_TRUE(s.ok);
    s.call("choose");
    s.call("left");  // 0 -> 8 on type 0
    EXPECT_EQ(s.m->index, 8);
    EXPECT_TRUE(s.buy(1));
    s.call("right");
    EXPECT_EQ(s.m->index, 0);
    s.call("right");
    EXPECT_TRUE(s.buy(0)) << "skin 1 is owned from the first run";
    // The step to the next type also has to put the browsing index back from 1 to 0.
    s.call("vyberKocky");  // type 1: fifteen skins
    EXPECT_EQ(s.m->index, 0);
    s.call("left");
    EXPECT_EQ(s.m->index, 14);
    // The texture name joins type and skin, here 1 and 14, and it is on the cat while the skin is
    // merely browsed, with nothing bought or chosen.
    EXPECT_EQ(s.m->kocka[1]->material.mainTexture, "skin1_14");
}

// Starts with collar 3 and pendant 2, both owned and worn. Browsing the collar down to 0 must take
// the pendant off the cat at once, before chooseCollar stores anything, and must lock the pendant
// tab while its index stays at 2.
TEST(Wardrobe, TheCollarRulesThePendant) {
    MenuScene s("Chinese", {{"collar", 3}, {"collar3", 1}, {"pendant", 2}, {"pendant2", 1}});
    ASSERT_TRUE(s.ok);
    EXPECT_TRUE(s.active("MenuCats/Cat1/body/pendant_2"));
    s.call("choose");
    s.call("choose5");
    for (int i = 0; i < 3; ++i) s.call("left6");  // collar 3 -> 0
    EXPECT_EQ(s.m->index6, 0);
    EXPECT_FALSE(s.active("MenuCats/Cat1/body/pendant_2"));
    s.call("choose6");
    EXPECT_FALSE(s.buy(12)) << "no pendant select while the collar is 0";
    s.call("right7");
    EXPECT_EQ(s.m->index7, 2) << "pendant arrows do nothing without a collar";
    // Storing collar 0 must not bring the pendant back.
    s.call("chooseCollar");
    EXPECT_EQ(Prefs::getInt("collar"), 0);
    EXPECT_FALSE(s.active("MenuCats/Cat1/body/pendant_2"));
}

// On type 0 slot 34 is off, and the clothes tab shows its buy slot with both arrows off. One
// vyberKocky step to type 1 brings the arrow back, and clothes can then be browsed and stored.
TEST(Wardrobe, ClothesOnlyOnTypesOneToFour) {
    MenuScene s("Chinese", {{"typKocky", 0}});
    ASSERT_TRUE(s.ok);
    s.call("choose");
    EXPECT_FALSE(s.slot(34));
    s.call("vyberObleceni");
    EXPECT_TRUE(s.buy(15));
    EXPECT_FALSE(s.arrow(14));
    EXPECT_FALSE(s.arrow(15));
    s.call("vyberKocky");
    s.call("vyberObleceni");
    EXPECT_TRUE(s.arrow(14));
    // Clothes 2 become owned two arrow steps before they are reached, so chooseClothes can store
    // them without a purchase.
    Prefs::setInt("clothes2", 1);
    s.call("rightOblecek");
    s.call("rightOblecek");
    // Clothes go into the material's _BlendTex1, not into mainTexture, which carries the skin.
    EXPECT_EQ(s.m->kocka[1]->material.texture("_BlendTex1"), "clothes_2");
    s.call("chooseClothes");
    EXPECT_EQ(Prefs::getInt("clothes"), 2);
    // chooseCat was not called, yet the browsed type is stored together with the clothes.
    EXPECT_EQ(Prefs::getInt("typKocky"), 1);
}

// The scene starts on type 1, so one vyberKocky step leads to type 2. Skin 1 was stored for the
// old type; leaving through backShop must store the new type with skin 0, although chooseCat was
// not called.
TEST(Wardrobe, ChangingTypeAndLeavingCommitsTheTypeWithSkinZero) {
    MenuScene s("Chinese", {{"skin", 1}, {"cepice", 1}});
    ASSERT_TRUE(s.ok);
    s.call("choose");
    s.call("vyberKocky");
    s.call("backShop");
    EXPECT_EQ(Prefs::getInt("typKocky"), 2);
    EXPECT_EQ(Prefs::getInt("skin"), 0);
    EXPECT_EQ(s.m->kocka[2]->material.mainTexture, "skin2_0");
    EXPECT_TRUE(s.active("MenuCats/Cat2/body/head/hat_1")) << "the committed hat on the new type";
    EXPECT_FALSE(s.m->chooseBool);
}

// ---- the shop ----

struct PriceCase {
    const char* tab;
    const char* arrow;
    const char* buyOp;
    int price;
    // Ownership key of the item the arrow lands on, one step back from 0, so its number is the
    // last index of the tab. Skins use the bare number as their key: 14 is the last skin of type
    // 1.
    const char* key;
    int selectSlot, buySlot;
};

// The first row repeats choose as its tab, because the skins are what the wardrobe shows when it
// opens.
const PriceCase kPrices[] = {
    {"choose", "left", "buy", 2000, "14", 0, 1},
    {"choose2", "left2", "buyHat", 500, "cepice17", 2, 3},
    {"choose3", "left4", "buyBrejle", 500, "brejle33", 6, 7},
    {"choose4", "left5", "buyFlags", 500, "flags27", 8, 9},
    {"choose5", "left6", "buyCollar", 500, "collar25", 10, 11},
    {"vyberObleceni", "leftOblecek", "buyClothes", 500, "clothes4", 14, 15},
};

// Tries each price at its edge. For a hat, 499 coins must leave the key at 0, the balance at 499
// and the message showing; 500 coins must set the key to 1, bring the balance to 0 and show no
// message.
TEST(Shop, EveryPriceIsEnoughAndOneCoinLessIsNot) {
    for (const PriceCase& c : kPrices) {
        for (int balance : {c.price - 1, c.price}) {
            MenuScene s("Chinese", {{"coins", balance}});
            ASSERT_TRUE(s.ok);
            s.call("choose");
            s.call(c.tab);
            s.call(c.arrow);
            s.call(c.buyOp);
            const bool bought = balance >= c.price;
            EXPECT_EQ(Prefs::getInt(c.key), bought ? 1 : 0) << c.buyOp << " with " << balance;
            EXPECT_EQ(Prefs::getInt("coins"), bought ? 0 : balance) << c.buyOp;
            EXPECT_EQ(s.active("MenuUI/NotEnough"), !bought) << c.buyOp;
            if (bought) {
                EXPECT_TRUE(s.buy(c.selectSlot));
                EXPECT_FALSE(s.buy(c.buySlot));
                // The item is owned by now, so this click must not take the balance from 0 to
                // minus the price.
                s.call(c.buyOp);  // a second click on the same item
                EXPECT_EQ(Prefs::getInt("coins"), 0) << c.buyOp << " charged twice";
            }
        }
    }
    // The price table the shop reads.
    for (const auto& row : game::priceTable())
        EXPECT_EQ(row.price, row.item == game::Purchase::Skin    ? 2000
                             : row.item == game::Purchase::House ? 5000
                                                                 : 500);
}

// Looks at 1.9 and 2.1 seconds after the first failure. If the click at 1.0 restarted the time,
// the message would last until 3.0 and still show at 2.1.
TEST(Shop, TheMessageShowsTwoSecondsFromTheFirstFailure) {
    MenuScene s("Chinese", {{"coins", 10}});
    ASSERT_TRUE(s.ok);
    s.call("choose");
    s.call("choose2");
    s.call("left2");
    s.call("buyHat");
    EXPECT_TRUE(s.active("MenuUI/NotEnough"));
    s.seconds(1.0f);
    s.call("buyHat");  // does not restart the two seconds
    s.seconds(0.9f);
    EXPECT_TRUE(s.active("MenuUI/NotEnough"));
    s.seconds(0.2f);
    EXPECT_FALSE(s.active("MenuUI/NotEnough"));
    EXPECT_FALSE(s.m->isMessageShowing);
}

// The ownership key of a skin carries no type, so the 2000 coins spent on skin 2 for one type must
// make skin 2 selectable on the next type as well.
TEST(Shop, ASkinBoughtOnOneTypeIsOwnedOnEvery) {
    MenuScene s("Chinese", {{"coins", 2000}});
    ASSERT_TRUE(s.ok);
    s.call("choose");
    s.call("right");
    s.call("right");  // skin 2
    s.call("buy");
    s.call("vyberKocky");
    // Browsing begins at skin 0 again after the type change, hence two more steps to reach skin 2.
    s.call("right");
    s.call("right");
    EXPECT_TRUE(s.buy(0));
    s.call("chooseCat");
    EXPECT_EQ(Prefs::getInt("skin"), 2);
    EXPECT_EQ(Prefs::getInt("typKocky"), 2);
}

// ---- the care corner ----

TEST(CareCorner, HousesAreBrowsedStoredAndBought) {
    // Exactly the price of one house, so the second purchase further down has to fail.
    MenuScene s("Chinese", {{"coins", 5000}});
    ASSERT_TRUE(s.ok);
    s.call("Kocicidum");
    // Lets the move to the corner finish before its slots are read.
    s.seconds(5.2f);
    EXPECT_TRUE(s.buy(5)) << "house 0 is not owned after the first run";
    EXPECT_TRUE(s.active("CareCorner/Houses/House0"));
    s.call("right3");
    s.call("right3");
    EXPECT_EQ(Prefs::getInt("domecek"), 2) << "the house shown is stored at once";
    EXPECT_TRUE(s.active("CareCorner/Houses/House2"));
    EXPECT_FALSE(s.active("CareCorner/Houses/House0"));
    s.call("buyHouse");
    EXPECT_EQ(Prefs::getInt("domecek2"), 1);
    EXPECT_EQ(Prefs::getInt("coins"), 0);
    // From 2 the three steps go to 1, 0 and 4, so the wrap shows that the houses are numbered 0 to
    // 4.
    s.call("left3");
    s.call("left3");
    s.call("left3");  // 4, not owned
    EXPECT_TRUE(s.buy(5));
    s.call("buyHouse");
    EXPECT_TRUE(s.active("MenuUI/NotEnough"));
    s.call("Kocicidumzpatky");
    s.seconds(5.2f);
    // House 4 was shown but not paid for. It stays stored, because browsing writes domecek without
    // asking for ownership.
    EXPECT_EQ(Prefs::getInt("domecek"), 4);
}

// Feeding and playing move the same cat object to a different spot and switch its animator state,
// so both are checked after each button. The bath is tested last because it hides the controls of
// the house.
TEST(CareCorner, FeedPlayAndTheBathWater) {
    MenuScene s;
    ASSERT_TRUE(s.ok);
    s.call("Kocicidum");
    s.seconds(5.2f);
    s.call("FeedButton");
    GameObject* cat = s.find("CareCorner/Cats/CareCat1");
    ASSERT_NE(cat, nullptr);
    EXPECT_TRUE(cat->activeSelf());
    EXPECT_EQ(cat->getComponent<Animator>()->currentState(), "ZRANI");
    EXPECT_NEAR(cat->localPosition().x, s.m->VektorNaZrani.x, 1e-4);
    s.call("PlayButton");
    EXPECT_EQ(cat->getComponent<Animator>()->currentState(), "HRANI");
    EXPECT_NEAR(cat->localPosition().x, s.m->VektorNaHrani.x, 1e-4);
    s.call("WashButton");
    s.seconds(5.2f);
    s.call("zapniVodu");
    EXPECT_TRUE(s.active("CareCorner/Bath/Water"));
    // 3.0 and 2.2 seconds make 5.2 from the first press. If the second press restarted the five
    // seconds, the water would run until 8.0 and the check below would fail.
    s.seconds(3.0f);
    s.call("zapniVodu");  // already running: the first press's five seconds hold
    s.seconds(2.2f);
    EXPECT_FALSE(s.active("CareCorner/Bath/Water"));
    EXPECT_FALSE(s.m->zaplaVoda);
    // In the bath only the bath's own buttons show; the way back brings the house's again.
    EXPECT_TRUE(s.slot(32) && s.slot(33));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(s.active("MenuUI/Care/Care" + std::to_string(i))) << i;
    for (int i = 4; i <= 5; ++i) EXPECT_FALSE(s.buy(i) || s.arrow(i)) << i;
    s.call("KoupaniBack");
    s.seconds(5.2f);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(s.active("MenuUI/Care/Care" + std::to_string(i))) << i;
    EXPECT_TRUE(s.arrow(4) && s.arrow(5));
    // Between bools, != means exactly one of the two: select in slot 4 for an owned house, or buy
    // in slot 5 for one that is not.
    EXPECT_TRUE(s.buy(4) != s.buy(5));
}

}  // namespace
}  // namespace hc
