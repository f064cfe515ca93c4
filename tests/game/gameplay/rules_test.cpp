// The contact rules in a small level: the quest step through them (clamping, running past
// the maximum, the banner once, quests that stop once done, the refresh guard), every rule's
// guard and stop, the cooldowns, the calls into world components, and one catch through the
// physics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/game/gameplay/cat_fixture.hpp"

namespace hc::game {
namespace {

using test::CatLevel;
using test::Profile;

// Test doubles of the world components the cat calls by type name.
struct Destructible : Component {
    bool ukol = false;
    static void reflect(TypeBuilder<Destructible>& t) { t.field("ukol", &Destructible::ukol); }
};
struct PavoukLife : Component {
    // Two hits are needed: the first brings health from 2 to 1 and leaves deadBool false, the
    // second brings it to 0 and sets it. The spider test's expected counts depend on this starting
    // value.
    int health = 2;
    bool deadBool = false;
    int hits = 0;
    void Damage() {
        // Counted apart from health, so a contact on a spider that is already dead still shows up.
        ++hits;
        if (--health <= 0) deadBool = true;
    }
    // The cat reaches a component through these registered names, so the strings must match what
    // its rules ask for. health and hits stay unregistered because the tests read them directly.
    static void reflect(TypeBuilder<PavoukLife>& t) {
        t.field("deadBool", &PavoukLife::deadBool).op("Damage", &PavoukLife::Damage);
    }
};
struct balonekBum : Component {
    // Keeps the call order, so a test can tell that the string was touched before the body was
    // popped.
    std::vector<std::string> calls;
    void uleti() { calls.push_back("uleti"); }
    void vybuchh() { calls.push_back("vybuchh"); }
    static void reflect(TypeBuilder<balonekBum>& t) {
        t.op("uleti", &balonekBum::uleti).op("vybuchh", &balonekBum::vybuchh);
    }
};
struct RewardProbe : Component {
    int odmena = 0;
    void reward() { ++odmena; }
    // The operation is registered as "odmena" although the method is called reward, because the
    // int counter already takes that name in this struct.
    static void reflect(TypeBuilder<RewardProbe>& t) { t.op("odmena", &RewardProbe::reward); }
};

// Binds each double to the type name the cat's rules look up. It runs again before each test of
// the fixture, so registering the same name repeatedly has to work.
void registerDoubles() {
    registerType<Destructible>("Destructible");
    registerType<PavoukLife>("PavoukLife");
    registerType<balonekBum>("balonekBum");
    registerType<RewardProbe>("RewardProbe");
}

// Counts exact matches, so two overlapping plays of one clip give 2. The cast lets the result be
// compared with plain int expectations.
int count(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s));
}

class Rules : public ::testing::Test {
  protected:
    // Runs before the test body, so the types are known before a level is built or a double is
    // added to an object.
    void SetUp() override { registerDoubles(); }
};

// The mouse quest has no clamp: with a maximum of 3 the fourth mouse gives mysi 4 and the label "4
// / 3". The banner belongs to the step that reaches the maximum, so it shows at mouse 3 and stays
// off at mouse 4.
TEST_F(Rules, MiceCountPastTheMaximumWithTheBannerOnceAfterTheCatchSound) {
    CatLevel l("dum1");
    l.frames(1);
    for (int i = 1; i <= 4; ++i) {
        // The tag is "Untagged", so the catch is decided by the name alone; the number after it
        // does not matter.
        GameObject* mouse = l.prop("GIANT_mouse" + std::to_string(i), "Untagged");
        l.enter(mouse);
        EXPECT_FALSE(mouse->activeSelf());
        EXPECT_EQ(l.cat->mysi, i);
        EXPECT_EQ(l.quest[1]->text, "捕捉的老鼠:  " + std::to_string(i) + " / 3");
        EXPECT_TRUE(l.pulsing(l.quest[1]));
        EXPECT_EQ(l.banner->activeSelf(), i == 3) << "mouse " << i;
        EXPECT_EQ(count(l.playing(), "catch"), 1);  // earlier ones have ended
        l.frames(160);                              // 3.2 s: the banner goes off again
    }
    EXPECT_TRUE(l.cat->mysiDone);
}

TEST_F(Rules, FoodClampsAtTheMaximumAndShowsTheBannerOnce) {
    CatLevel l("dum1");
    // Lowered so that the third meal already lies past the maximum.
    l.cat->foodMax = 2;
    l.frames(1);
    // No frames run inside this loop, so the banner raised by meal 2 is still up at meal 3. That
    // is why the check is i >= 2 here, while the mouse test, which waits in between, uses i == 3.
    for (int i = 1; i <= 3; ++i) {
        GameObject* meal = l.prop("bread" + std::to_string(i), "meal");
        l.enter(meal);
        // The tag is cleared even for the third meal, which no longer raises the count. Trash cans
        // behave differently: once their quest is done they keep the tag.
        EXPECT_EQ(meal->tag(), "Untagged");
        // Gives 1, 2, 2 for the three meals.
        EXPECT_EQ(l.cat->food, std::min(i, 2));
        EXPECT_EQ(l.banner->activeSelf(), i >= 2) << "meal " << i;  // still up from the second
    }
    EXPECT_EQ(l.quest[3]->text, "弄乱食物:  2 / 2");
    l.frames(160);
    EXPECT_FALSE(l.banner->activeSelf());
    // A fresh meal after the banner has gone off. While the banner was still up, a second showing
    // could not have been told from the first.
    l.enter(l.prop("bread4", "meal"));
    EXPECT_FALSE(l.banner->activeSelf());
    EXPECT_EQ(l.cat->food, 2);
}

// Unlike food, these quests stop before touching the object once they are done. The tag shows the
// difference: a counted can becomes "Untagged", one hit after the end stays "trashCan".
TEST_F(Rules, TrashCansAndPolesStopCountingOnceDone) {
    CatLevel l("market");
    l.cat->koseMax = 2;
    l.cat->tyceMax = 1;
    l.frames(1);
    // The cans are kept so that their tags can be compared after the quest is over.
    std::vector<GameObject*> cans;
    for (int i = 0; i < 3; ++i) {
        cans.push_back(l.prop("bin" + std::to_string(i), "trashCan"));
        l.collide(cans.back());
    }
    EXPECT_EQ(l.cat->kose, 2);
    EXPECT_TRUE(l.cat->koseDone);
    EXPECT_EQ(cans[1]->tag(), "Untagged");
    EXPECT_EQ(cans[2]->tag(), "trashCan");  // stays tagged after the quest is done
    EXPECT_EQ(l.quest[3]->text, "撞击垃圾桶:  2 / 2");
    GameObject* pole1 = l.prop("pole1", "tyce");
    GameObject* pole2 = l.prop("pole2", "tyce");
    l.collide(pole1);
    l.collide(pole2);
    EXPECT_EQ(l.cat->tyce, 1);
    // With tyceMax at 1 the first pole finishes the quest, so the second is left as it was.
    EXPECT_EQ(pole2->tag(), "tyce");
    EXPECT_EQ(l.quest[4]->text, "敲打杆子:  1 / 1");
}

TEST_F(Rules, LabelRefreshGuardAndTheRussianPulsePair) {
    {
        // Online mode: guarded quests count without refreshing; unguarded ones refresh.
        CatLevel l("dum1MPZahrada", Profile{.single = 0});
        l.frames(1);
        l.enter(l.prop("GIANT_m", "Untagged"));
        l.enter(l.prop("seat", "Kolotoc"));
        EXPECT_EQ(l.cat->mysi, 1);
        // The count went up to 1 but the label is still empty: in this play mode the mouse rule
        // skips the refresh, while the ride rule below writes its text.
        EXPECT_EQ(l.quest[1]->text, "");
        EXPECT_EQ(l.cat->rideActual, 1);
        EXPECT_EQ(l.quest[2]->text, "乘坐旋转木马:  1 / 3");
    }
    // The first level ended with the block above, so the two levels do not exist at the same time.
    CatLevel l("dum2", Profile{.language = 1});
    l.frames(1);
    l.enter(l.prop("GIANT_m", "Untagged"));
    // The Russian label takes the bare numbers, without the quest title that the board label
    // carries.
    EXPECT_EQ(l.ru[1]->text, "1 / 3");
    EXPECT_TRUE(l.pulsing(l.ru[1]));
    // Slot 1 pulses together with slot 6. The check on slot 5 makes sure that the partner is not
    // simply a neighbour or the whole row.
    EXPECT_TRUE(l.pulsing(l.ru[6]));
    EXPECT_FALSE(l.pulsing(l.ru[5]));
    EXPECT_TRUE(l.pulsing(l.quest[1]));  // the board slot pulses in every language
}

// The object fits two rules, the meal rule by its tag and the carpet rule by its name. In the two
// office scenes the meal rule ends the list without counting, so the carpet is not armed. In dum1
// the meal counts, loses its tag and the list goes on to arm the carpet.
TEST_F(Rules, AMealInAnOfficeStopsTheRuleList) {
    struct Case {
        const char* scene;
        int food;
        bool carpetArmed;
        const char* tag;
    } cases[] = {
        {"kancelare", 0, false, "meal"}, {"Kancelare Novy", 0, false, "meal"}, {"dum1", 1, true, "Untagged"}};
    for (auto& c : cases) {
        CatLevel l(c.scene);
        l.frames(1);
        GameObject* meal = l.prop("carpet_snack", "meal");
        auto* d = meal->addComponent<Destructible>();
        l.enter(meal);
        EXPECT_EQ(l.cat->food, c.food) << c.scene;
        EXPECT_EQ(l.cat->koberec, c.carpetArmed) << c.scene;
        EXPECT_EQ(meal->tag(), c.tag) << c.scene;
        // The Destructible flag is raised together with the count, so it stays false in the
        // offices.
        EXPECT_EQ(d->ukol, c.food == 1) << c.scene;
    }
}

TEST_F(Rules, CarouselScoreWindowClosesAfter180Seconds) {
    CatLevel l("ZabavniPark");
    l.frames(1);
    GameObject* seat = l.prop("kolotoc_karusol", "karusel");
    l.enter(seat);
    // The points vary from contact to contact, so the test checks the bounds 2 to 14 and then
    // compares the label with the actual score.
    EXPECT_GE(l.cat->skore, 2);
    EXPECT_LE(l.cat->skore, 14);
    EXPECT_EQ(l.score->text, std::to_string(l.cat->skore));
    EXPECT_TRUE(l.cat->kolotoc);  // E7 ran after E4
    // Cleared by hand because a cat that is already riding ignores the carousel, and because the
    // last check needs to see whether the rule sets it again.
    l.cat->kolotoc = false;
    l.frames(300, 0.3f);  // 90 s
    int before = l.cat->skore;
    l.enter(seat);  // still open: scores again
    EXPECT_GT(l.cat->skore, before);
    l.cat->kolotoc = false;
    // 90 s plus 301 x 0.3 = 90.3 s makes 180.3 s since the first contact. The second contact came
    // only 90.3 s ago, so the window closing now proves that it was not extended.
    l.frames(301, 0.3f);  // past 180 s after the first contact
    EXPECT_TRUE(l.cat->konecS);
    before = l.cat->skore;
    l.enter(seat);
    EXPECT_EQ(l.cat->skore, before);
    EXPECT_FALSE(l.cat->kolotoc) << "the closed window stops the list before the carousel rule";
}

TEST_F(Rules, SkateboardOffers) {
    CatLevel l("dum1");
    l.cat->skateTlacitka = {l.object("getOn", false), l.object("getOff", false)};
    // Slot 0 is the board shown under the cat while riding. Slot 1 is filled by the contact with
    // the board lying in the level, so it starts empty.
    l.cat->skateObjekty = {l.object("boardUnder", false), nullptr};
    l.frames(1);
    GameObject* b1 = l.prop("board1", "skate1");
    GameObject* b2 = l.prop("board2", "skate2");
    GameObject* b3 = l.prop("board3", "skate3");
    l.enter(b1);
    EXPECT_TRUE(l.cat->skateTlacitka[0]->activeSelf());
    EXPECT_EQ(l.cat->skateObjekty[1].get(), b1);
    EXPECT_EQ(l.cat->SkateName, "skate1");
    // Leaving hides both buttons but does not clear SkateName, which the skate3 check further down
    // relies on.
    l.leave(b1);
    EXPECT_FALSE(l.cat->skateTlacitka[0]->activeSelf());
    EXPECT_FALSE(l.cat->skateTlacitka[1]->activeSelf());

    l.cat->naSkatu = true;  // riding: skate1 and skate2 still offer, skate3 does not
    l.enter(b2);
    EXPECT_EQ(l.cat->skateObjekty[1].get(), b2);
    EXPECT_EQ(l.cat->SkateName, "skate2");
    // Hides the button offered for b2, so that a visible button after the next contact could only
    // come from b3.
    l.leave(b2);
    l.enter(b3);
    EXPECT_FALSE(l.cat->skateTlacitka[0]->activeSelf());
    EXPECT_EQ(l.cat->SkateName, "skate2");
    // The same board is offered once the cat is off, so the refusal above came from the riding
    // flag and not from the board.
    l.cat->naSkatu = false;
    l.enter(b3);
    EXPECT_EQ(l.cat->skateObjekty[1].get(), b3);
    EXPECT_EQ(l.cat->SkateName, "skate3");
}

// The cooldown is shared by all people: greeting one keeps the next one quiet, even though that
// one has not spoken yet.
TEST_F(Rules, PeopleCooldownKeepsOthersSilentForFiveSeconds) {
    CatLevel l("dum1");
    l.frames(1);
    auto person = [&](const std::string& name) {
        GameObject* g = l.prop(name, "Untagged");
        g->addComponent<AudioSource>()->clip = "hello";
        return g;
    };
    GameObject* granny = person("M_granny");
    GameObject* grandpa = person("M_grandpa");
    l.enter(granny);
    EXPECT_TRUE(l.cat->cooldownNaLidi);
    EXPECT_TRUE(granny->getComponent<AudioSource>()->isPlaying());
    l.frames(100);  // 2 s
    l.enter(grandpa);
    EXPECT_FALSE(grandpa->getComponent<AudioSource>()->isPlaying());
    // 2 s + 3.2 s = 5.2 s after the greeting, but only 3.2 s after the ignored contact. The flag
    // being clear shows that a contact during the cooldown does not restart it.
    l.frames(160);  // past 5 s after the greeting
    EXPECT_FALSE(l.cat->cooldownNaLidi);
    l.enter(grandpa);
    EXPECT_TRUE(grandpa->getComponent<AudioSource>()->isPlaying());
}

// Each row names the flag a contact raises and the slot in ovladani whose button appears: 0 for
// carpet, couch and printer, 3 for register and cooler. Apart from the couch, each target is tried
// in both play modes and arms only with single at 1.
TEST_F(Rules, ActionTargetsArmAndDisarm) {
    struct Case {
        const char* name;
        const char* tag;
        int single;
        // A pointer to member lets one loop read a different flag of the cat for each row.
        bool kockaskript::*flag;
        size_t button;
        bool arms;
    } cases[] = {
        {"carpet_blue", "Untagged", 1, &kockaskript::koberec, 0, true},
        {"carpet_blue", "Untagged", 0, &kockaskript::koberec, 0, false},
        {"couch_big", "Untagged", 0, &kockaskript::kreslo, 0, true},  // no play-mode guard
        {"PREF_office_printer_02", "Untagged", 1, &kockaskript::kopirkaTrigger, 0, true},
        {"PREF_office_printer_02", "Untagged", 0, &kockaskript::kopirkaTrigger, 0, false},
        {"register", "Pokladna", 1, &kockaskript::pokladna, 3, true},
        {"register", "Pokladna", 0, &kockaskript::pokladna, 3, false},
        {"mesh_cooler_01", "Untagged", 1, &kockaskript::CoolerTrigger, 3, true},
        {"mesh_cooler_01", "Untagged", 0, &kockaskript::CoolerTrigger, 3, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " single " + std::to_string(c.single));
        CatLevel l("kancelare", Profile{.single = c.single});
        l.frames(1);
        GameObject* target = l.prop(c.name, c.tag);
        GameObject* button = l.cat->ovladani[c.button].get();
        l.enter(target);
        EXPECT_EQ(l.cat->*c.flag, c.arms);
        EXPECT_EQ(button->activeSelf(), c.arms);
        // The touched object is remembered only when the rule arms; otherwise flag, button and
        // reference all keep their resting values.
        EXPECT_EQ(l.cat->kolidujiciObjekt.get(), c.arms ? target : nullptr);
        // Nothing was armed, so there is nothing for leaving to undo.
        if (!c.arms) continue;
        l.leave(target);
        EXPECT_FALSE(l.cat->*c.flag);
        EXPECT_FALSE(button->activeSelf());
        EXPECT_EQ(l.cat->kolidujiciObjekt.get(), nullptr);
    }
}

// With single at 0 the leave rules of these two are skipped as well, so flag, button and
// remembered object all survive. Entering would not arm them in this mode, hence the state is set
// up by hand.
TEST_F(Rules, InARoomLeavingTheRegisterOrTheCoolerLeavesItsButtonArmed) {
    struct Case {
        const char* name;
        const char* tag;
        bool kockaskript::*flag;
    } cases[] = {
        {"register", "Pokladna", &kockaskript::pokladna},
        {"mesh_cooler_01", "Untagged", &kockaskript::CoolerTrigger},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        CatLevel l("kancelare", Profile{.single = 0});
        l.frames(1);
        GameObject* target = l.prop(c.name, c.tag);
        GameObject* button = l.cat->ovladani[3].get();
        // Armed as another player's contact would leave it.
        l.cat->*c.flag = true;
        button->setActive(true);
        l.cat->kolidujiciObjekt = target;
        l.leave(target);
        EXPECT_TRUE(l.cat->*c.flag);
        EXPECT_TRUE(button->activeSelf());
        EXPECT_EQ(l.cat->kolidujiciObjekt.get(), target);
    }
}

// The play-mode guard comes before everything else in the spider rule: no damage, no count and not
// even the catch sound.
TEST_F(Rules, InARoomTheSpiderIsLeftAlone) {
    CatLevel l("kancelare", Profile{.single = 0});
    l.frames(1);
    GameObject* spider = l.prop("araneae_tenebrae", "Untagged");
    auto* life = spider->addComponent<PavoukLife>();
    l.enter(spider);
    EXPECT_EQ(life->hits, 0);
    EXPECT_EQ(l.cat->pavouci, 0);
    EXPECT_EQ(count(l.playing(), "catch"), 0);
}

// Each contact first calls Damage and then counts if deadBool is set. With health 2, contact 0
// only hurts, contact 1 kills and counts 1, and the dead spider goes on counting to 3, past the
// maximum of 2.
TEST_F(Rules, SpiderIsHurtOnEveryContactAndCountsWhileDead) {
    CatLevel l("kancelare");
    l.cat->pavouciMax = 2;
    l.frames(1);
    GameObject* spider = l.prop("araneae_tenebrae", "Untagged");
    auto* life = spider->addComponent<PavoukLife>();
    const int expected[] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i) {
        l.enter(spider);
        EXPECT_EQ(life->hits, i + 1);
        EXPECT_EQ(l.cat->pavouci, expected[i]) << "contact " << i;
        // No frames pass between the contacts, so the sounds overlap and the number still playing
        // grows by one each time.
        EXPECT_EQ(count(l.playing(), "catch"), i + 1);
    }
    EXPECT_EQ(l.quest[1]->text, "消灭蜘蛛:  3 / 2");
    // Without the spider component the contact only plays the sound.
    l.enter(l.prop("araneae_tenebrae", "Untagged"));
    EXPECT_EQ(l.cat->pavouci, 3);
}

// The balloon component sits two levels above the touched part: balloon, then rig, then string or
// body. String and body share the tag and differ by name: "Provazek" calls uleti, "Balonek" calls
// vybuchh.
TEST_F(Rules, BalloonStringAndBodyCallTheBalloonOnTheGrandparent) {
    for (int single : {1, 0}) {
        CatLevel l("dum1MPZahrada", Profile{.single = single});
        auto* reward = l.model->addComponent<RewardProbe>();
        l.cat->popMax = 2;
        l.frames(1);
        GameObject* balloon = l.e().createObject("balloon");
        auto* bum = balloon->addComponent<balonekBum>();
        // This middle level is required, since a part placed directly under the balloon would have
        // no balloon as its grandparent.
        GameObject* rig = l.e().createObject("rig", balloon);
        GameObject* string = l.prop("Provazek", "Balonek", rig);
        l.enter(string);
        EXPECT_EQ(bum->calls, std::vector<std::string>{"uleti"});
        for (int i = 1; i <= 3; ++i) {
            int before = l.cat->skore;
            l.enter(l.prop("Balonek", "Balonek", rig));
            // Online, the cat's own reward (10..29 in a garden) comes on top.
            EXPECT_GE(l.cat->skore - before, single ? 10 : 20);
            EXPECT_LE(l.cat->skore - before, single ? 34 : 34 + 29);
            EXPECT_EQ(l.cat->popActual, std::min(i, 2));
            EXPECT_EQ(l.banner->activeSelf(), i >= 2);
        }
        // One uleti and three vybuchh: the third balloon still bursts and pays although popActual
        // stays at 2.
        EXPECT_EQ(bum->calls.size(), 4u);
        EXPECT_EQ(l.score->text, std::to_string(l.cat->skore));
        // Refreshed whatever the play mode.
        EXPECT_EQ(l.quest[1]->text, "戳气球:  2 / 2");
        // The reward operation on the model is called once per pop online and not at all with
        // single at 1.
        EXPECT_EQ(reward->odmena, single == 0 ? 3 : 0);
    }
}

TEST_F(Rules, KnockedDownObjectsScoreOnceBySceneRange) {
    struct Case {
        const char* scene;
        int lo, hi;
    } cases[] = {{"market", 7, 19}, {"dum1", 10, 34}};
    for (auto& c : cases) {
        CatLevel l(c.scene);
        l.frames(1);
        // The points vary, so twenty fresh vases sample the range instead of relying on a single
        // draw.
        for (int i = 0; i < 20; ++i) {
            GameObject* vase = l.prop("vase", "ObjectZem");
            vase->addComponent<AudioSource>()->clip = "thud";
            int before = l.cat->skore;
            l.collide(vase);
            EXPECT_GE(l.cat->skore - before, c.lo) << c.scene;
            EXPECT_LE(l.cat->skore - before, c.hi) << c.scene;
            EXPECT_EQ(vase->tag(), "Untagged");
            EXPECT_TRUE(vase->getComponent<AudioSource>()->isPlaying());
            before = l.cat->skore;
            // The first hit cleared the tag, so hitting the same vase again pays nothing.
            l.collide(vase);
            EXPECT_EQ(l.cat->skore, before);
        }
        EXPECT_TRUE(l.pulsing(l.score));
        EXPECT_EQ(l.score->text, std::to_string(l.cat->skore));
    }
}

TEST_F(Rules, ChristmasOrnamentsBreakScoreAndGo) {
    CatLevel l("Vanoce_level");
    l.frames(1);
    // Builds an ornament with two children: the broken version, hidden at first, and the whole
    // mesh, which carries the renderer that the rule switches off.
    auto ornament = [&](const std::string& name, const std::string& tag) {
        GameObject* g = l.prop(name, tag);
        auto* v = g->addComponent<Vanoce>();
        v->rozbity = l.object(name + "_broken", false, g);
        GameObject* mr = l.object(name + "_mesh", true, g);
        mr->addComponent<MeshRenderer>();
        v->mr = mr;
        return g;
    };
    GameObject* ball = ornament("Bauble", "Vanoce");
    GameObject* crystal = ornament("Crystal_01", "Vanoce");
    GameObject* star = ornament("Star", "Vanoce2");
    // The ornaments are destroyed later in the test. These handles turn false when that happens,
    // whereas the raw pointers must not be used any more.
    Ref<GameObject> b(ball), c(crystal), s(star);
    l.enter(ball);
    EXPECT_GE(l.cat->skore, 2);
    EXPECT_LE(l.cat->skore, 69);
    // A disabled collider keeps a broken ornament from being hit again during the seconds before
    // it is removed.
    EXPECT_FALSE(ball->getComponent<Collider>()->enabled());
    EXPECT_TRUE(ball->getComponent<Vanoce>()->rozbity->activeSelf());
    EXPECT_FALSE(ball->getComponent<Vanoce>()->mr->getComponent<MeshRenderer>()->enabled());
    l.enter(crystal);
    // The crystal hides its whole mesh object, while the other two ornaments only switch off the
    // renderer.
    EXPECT_FALSE(crystal->getComponent<Vanoce>()->mr->activeSelf());
    int before = l.cat->skore;
    l.enter(star);
    EXPECT_GE(l.cat->skore - before, 2);
    EXPECT_LE(l.cat->skore - before, 49);
    EXPECT_FALSE(star->getComponent<BoxCollider>()->enabled());
    EXPECT_FALSE(star->getComponent<Vanoce>()->mr->getComponent<MeshRenderer>()->enabled());
    EXPECT_TRUE(star->getComponent<Vanoce>()->mr->activeSelf()) << "hidden by its renderer only";
    l.frames(110);  // 2.2 s
    EXPECT_FALSE(s) << "the Vanoce2 ornament goes after 2 s";
    EXPECT_TRUE(b);
    // 2.2 s + 3 s = 5.2 s after the contacts: by now both "Vanoce" ornaments are gone too.
    l.frames(150);
    EXPECT_FALSE(b);
    EXPECT_FALSE(c);
}

TEST_F(Rules, SecretFoodSqueakyToysAndTheFloor) {
    CatLevel l("market");
    l.frames(1);
    GameObject* chicken = l.prop("drumstick", "chicken");
    l.enter(chicken);
    EXPECT_FALSE(chicken->activeSelf());
    EXPECT_EQ(chicken->tag(), "Untagged");
    EXPECT_EQ(l.cat->secretFood, 1);
    EXPECT_EQ(count(l.playing(), "secret"), 1);
    EXPECT_EQ(l.quest[5]->text, "隐藏的食物:  1 / 8");

    int before = l.cat->skore;
    l.enter(l.prop("Pisk1", "Untagged"));
    EXPECT_GE(l.cat->skore - before, 7);
    EXPECT_LE(l.cat->skore - before, 19);

    // Both flags are raised by hand so that the floor contact has something to clear.
    l.cat->trampoline = true;
    l.anim->setBool("skok", true);
    l.enter(l.floor);
    EXPECT_FALSE(l.cat->trampoline);
    EXPECT_FALSE(l.anim->getBool("skok"));
    EXPECT_FALSE(l.anim->getBool("JumpDown")) << "not in the air: no landing";

    // Landing from the air raises the landing flag; touching the floor otherwise clears it.
    l.anim->play("A_jump_idle");
    // Makes sure the state has taken effect without a frame, since the landing flag depends on it.
    ASSERT_TRUE(l.anim->isInState("A_jump_idle"));
    l.enter(l.floor);
    EXPECT_TRUE(l.anim->getBool("JumpDown"));
    l.anim->play("A_idle");
    l.enter(l.floor);
    EXPECT_FALSE(l.anim->getBool("JumpDown"));
}

// The first contact renames the trampoline, and under the new name it no longer counts. The jump
// boost does not depend on that: entering again raises the speed to 15..24, and leaving puts it
// back to 6.
TEST_F(Rules, TrampolineCountsEachOnceAndRaisesTheNextJump) {
    CatLevel l("dum1MPZahrada");
    l.frames(1);
    GameObject* t = l.prop("Arch27_066_21", "Trampolina");
    t->addComponent<AudioSource>()->clip = "boing";
    l.enter(t);
    EXPECT_EQ(t->name(), "Tramp");
    EXPECT_EQ(l.cat->trampolineActual, 1);
    EXPECT_EQ(l.quest[4]->text, "跳蹦床:  1 / 3");
    EXPECT_GE(l.cat->jumpSpeedNew, 15.0f);
    EXPECT_LE(l.cat->jumpSpeedNew, 24.0f);
    EXPECT_TRUE(t->getComponent<AudioSource>()->isPlaying());
    l.leave(t);
    EXPECT_FLOAT_EQ(l.cat->jumpSpeedNew, 6.0f);
    l.enter(t);
    EXPECT_EQ(l.cat->trampolineActual, 1);
    EXPECT_GE(l.cat->jumpSpeedNew, 15.0f);
}

TEST_F(Rules, ATrampolineBouncesTheCatUntilItsTimeRunsOut) {
    CatLevel l("dum1MPZahrada");
    ASSERT_TRUE(l.until([&] { return l.controller()->isGrounded(); }, 100));
    l.cat->skok();  // the bounce needs a jump behind it (the launch window must have run)
    ASSERT_TRUE(l.until([&] { return !l.cat->skokk; }, 300));
    GameObject* t = l.prop("Arch27_066_21", "Trampolina");
    l.enter(t);
    EXPECT_TRUE(l.cat->trampoline) << "a trampoline switches the bounce on";
    float highest = 0;
    int takeOffs = 0;
    bool wasGrounded = true;
    for (int i = 0; i < 150; ++i) {  // 3 s
        l.frames(1);
        highest = std::max(highest, l.body->position().y);
        const bool g = l.controller()->isGrounded();
        // A take-off is a change from grounded to airborne between two frames. No jump is
        // triggered in this loop, so the bounce has to come from the trampoline flag.
        if (wasGrounded && !g) ++takeOffs;
        wasGrounded = g;
    }
    EXPECT_GT(highest, 1.5f) << "bounces from 15..24 m/s";
    EXPECT_GE(takeOffs, 1);
    // 3 s + 1.2 s = 4.2 s since the contact.
    l.frames(60);  // past trampolineKonec (4 s)
    EXPECT_FALSE(l.cat->trampoline);
    // Raised again by hand, because the timer has already cleared it and the floor rule is to be
    // seen on its own.
    l.cat->trampoline = true;
    l.enter(l.floor);  // stepping onto the floor ends it at once
    EXPECT_FALSE(l.cat->trampoline);
}

TEST_F(Rules, TheSkateboardGetsOnAndOffWhereTheCatStands) {
    CatLevel l("ZabavniPark");
    l.frames(1);
    l.cat->skateTlacitka = {l.object("getOn", false), l.object("getOff", false)};
    GameObject* under = l.object("boardUnder", false);
    l.cat->skateObjekty = {under, nullptr};
    GameObject* board = l.prop("board", "skate1");
    board->setPosition({3, 0, 3});
    l.enter(board);
    l.cat->nasednoutNaSkate();
    EXPECT_TRUE(l.cat->naSkatu);
    // Getting on swaps the boards: the one under the cat appears and the one in the level
    // disappears. Getting off reverses this.
    EXPECT_TRUE(under->activeSelf());
    EXPECT_FALSE(board->activeSelf());
    EXPECT_FALSE(l.cat->skateTlacitka[0]->activeSelf());
    EXPECT_TRUE(l.cat->skateTlacitka[1]->activeSelf());
    EXPECT_FLOAT_EQ(l.joystick->axisSpeed("Vertical"), 2.0f);
    l.cat->pohyb();  // the riding pose stays
    EXPECT_FALSE(l.anim->getBool("pohyb"));

    // Moves and turns the cat away from where it got on, so the board must take the new pose and
    // cannot pass by returning to {3, 0, 3}.
    l.body->setPositionAndRotation({-2, 0.1f, 4}, quatFromEuler({0, 90, 0}));
    l.cat->sesednoutZeSkate();
    EXPECT_FALSE(l.cat->naSkatu);
    EXPECT_FALSE(under->activeSelf());
    EXPECT_TRUE(board->activeSelf());
    EXPECT_NEAR(glm::distance(board->position(), Vec3(-2, 0.1f, 4)), 0, 1e-4);
    EXPECT_NEAR(board->eulerAngles().y, 90, 1e-3);
    EXPECT_FLOAT_EQ(l.joystick->axisSpeed("Vertical"), 1.2f);

    // The online variants are plain operations that wait for a known board tag.
    board->setPosition({8, -20, 8});  // out of the cat's reach, so no contact offers it again
    l.cat->SkateName = "Zadnyskate";
    l.cat->nasednoutNaSkate2();
    l.frames(30);
    EXPECT_TRUE(l.cat->naSkatu) << "set before the tag check";
    EXPECT_TRUE(board->activeSelf()) << "an unknown tag does nothing more";
    // Only the tag is corrected and the flag cleared; the operation is not called again. The flag
    // coming back shows that the first call was still waiting.
    l.cat->naSkatu = false;
    l.cat->SkateName = "skate1";
    l.frames(30);
    EXPECT_TRUE(l.cat->naSkatu);
    EXPECT_FALSE(board->activeSelf());
    l.cat->SkateRPCStart = false;
    l.cat->sesednoutZeSkate2();
    l.frames(30);
    EXPECT_FALSE(l.cat->naSkatu);
    EXPECT_TRUE(board->activeSelf());
    EXPECT_NEAR(glm::distance(l.cat->PoziceSkatuVector, board->position()), 0, 1e-4);
    // The board was parked at {8, -20, 8}, so being within 0.5 of the cat means that it was really
    // moved.
    EXPECT_LT(glm::distance(board->position(), l.body->position()), 0.5f) << "put where the cat got off";
}

TEST_F(Rules, CarouselCarriesAndLeansTheCatUntilItLeaves) {
    CatLevel l("ZabavniPark");
    l.cat->kocka = l.body;
    l.frames(1);
    GameObject* carousel = l.prop("horse", "karusel");
    l.enter(carousel);
    EXPECT_TRUE(l.cat->kolotoc);
    EXPECT_EQ(l.body->parent(), carousel);
    l.frames(3);
    // An angle of -35 can also be read back as 325. The remainder folds both to the same value:
    // 325 - 360 = -35.
    EXPECT_NEAR(std::remainder(l.body->localEulerAngles().x, 360.0f), -35.0f, 0.01f);
    l.enter(carousel);  // already riding: ignored
    EXPECT_EQ(l.body->parent(), carousel);
    l.leave(carousel);
    EXPECT_EQ(l.body->parent(), nullptr);
    // Leaving detaches the cat at once, but the flag stays up while the lean returns to 0 over the
    // next frames.
    EXPECT_TRUE(l.cat->kolotoc);
    l.frames(10);
    EXPECT_FALSE(l.cat->kolotoc);
    EXPECT_NEAR(std::remainder(l.body->localEulerAngles().x, 360.0f), 0.0f, 0.01f);
}

// A slide starts only if the rider faces down it: yaw 180 is refused, yaw 10 accepted. While it
// runs, the slope limit drops from 65 to 20, and it must be back at 65 afterwards.
TEST_F(Rules, SlidesStartByHeadingAndPayFromTheSecondRide) {
    CatLevel l("dum1MPZahrada");
    GameObject* rider = l.object("rider", true);
    rider->addComponent<Animator>()->controller = "test_rider";
    l.cat->parentObj = rider;
    l.frames(1);
    GameObject* yellow = l.prop("Zluta_skluzavka", "Skluzavka");
    rider->setEulerAngles({0, 180, 0});
    l.enter(yellow);
    EXPECT_FALSE(l.cat->skluzavka);
    rider->setEulerAngles({0, 10, 0});
    for (int ride = 0; ride < 2; ++ride) {
        int before = l.cat->skore;
        l.enter(yellow);
        EXPECT_TRUE(l.cat->skluzavka);
        EXPECT_TRUE(rider->getComponent<Animator>()->isInState("Zluta_skluzavka"));
        EXPECT_FLOAT_EQ(l.controller()->slopeLimit, 20.0f);
        l.frames(205);  // 4.1 s
        EXPECT_FALSE(l.cat->skluzavka);
        EXPECT_FLOAT_EQ(l.controller()->slopeLimit, 65.0f);
        if (ride == 0) {
            EXPECT_EQ(l.cat->skore, before) << "the first slide pays nothing";
        } else {
            // The second ride pays 50 to 149 at its end, so the score is read after the 4.1 s and
            // not on contact.
            EXPECT_GE(l.cat->skore - before, 50);
            EXPECT_LE(l.cat->skore - before, 149);
        }
    }
    // A ball the cat bumps while sliding rides down with it and is let go at the end.
    l.enter(yellow);
    GameObject* ball = l.prop("ball", "Ball");
    GameObject* other = l.prop("ball2", "Ball");
    Collision bump;
    bump.gameObject = ball;
    // The contact is passed in directly, and the first ball becomes a child of the rider. The
    // second is refused because one is already being carried.
    l.cat->onCollisionStay(bump);
    bump.gameObject = other;
    l.cat->onCollisionStay(bump);
    EXPECT_EQ(ball->parent(), rider);
    EXPECT_EQ(other->parent(), nullptr) << "one ball per slide";
    l.frames(205);
    EXPECT_EQ(ball->parent(), nullptr);

    // The dead zone ends a slide at once, without pay, and for good.
    l.enter(yellow);
    int before = l.cat->skore;
    l.enter(l.prop("MrtvaZona", "Skluzavka"));
    EXPECT_FALSE(l.cat->skluzavka);
    // 5 s is longer than a whole slide of about 4 s, so an end still pending from the broken-off
    // ride would have paid by now.
    l.frames(250);
    EXPECT_EQ(l.cat->skore, before);
}

// Here the contact is not simulated: the cat walks forward along +Z until the physics reports the
// mouse, so movement, collider and catch rule are checked together.
TEST_F(Rules, TheCatWalksIntoAMouseAndCatchesIt) {
    CatLevel l("dum1");
    GameObject* mouse = l.e().createObject("GIANT_mouse");
    mouse->setPosition({0, 0.1f, 1.2f});
    mouse->addComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
    // The cat lands first, so that the catch comes from walking and not from the drop at the level
    // start.
    ASSERT_TRUE(l.until([&] { return l.controller()->isGrounded(); }, 100));
    Input::setAxis("Vertical", 1.0f);
    ASSERT_TRUE(l.until([&] { return l.cat->mysi == 1; }, 200));
    EXPECT_FALSE(mouse->activeSelf());
    EXPECT_EQ(l.quest[1]->text, "捕捉的老鼠:  1 / 3");
}

}  // namespace
}  // namespace hc::game
