// The level end: the end check per scene kind, the end screen's payout and stars, the level
// keys, the reward doubling, the next scene and the menu, the Christmas countdown, the score
// rewards, the star reveal and the paid edition's link.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/foundation/profile_keys.hpp"
#include "game/gameplay/level_tables.hpp"
#include "tests/game/gameplay/end_fixture.hpp"

namespace hc::game {
namespace {

using test::EndLevel;

// ---- stars and level keys ----

struct StarCase {
    // The limits are strict: 200 points give no star and 201 give one, 301 give two, 401 give
    // three.
    int skore;
    int stars;
};

// GoogleTest finds this overload by the parameter's type and uses it to name a failing case;
// without it a plain struct is printed as raw bytes.
void PrintTo(const StarCase& c, std::ostream* os) {
    *os << c.skore << " points";
}

class Stars : public ::testing::TestWithParam<StarCase> {};

// The own level starts at 0, so any stars earned show directly in its key. The next level starts
// at 4, the locked mark, which becomes 0 when at least one star is earned and otherwise stays. The
// 100 coins held beforehand show that the score is added to the balance instead of replacing it.
TEST_P(Stars, TheScoreGivesStarsStoresThemAndUnlocksTheNextLevelOnlyWithOne) {
    const StarCase c = GetParam();
    EXPECT_EQ(starsForScore(c.skore), c.stars);

    EndLevel l("dum2");
    Prefs::setInt("coins", 100);
    Prefs::setInt("level2", 0);
    Prefs::setInt("level3", 4);
    l.frames(1);
    l.cat->skore = c.skore;
    l.finishHouse();
    // The end check runs inside a frame, so the finished quests have no effect until this one has
    // passed.
    l.frames(1);

    ASSERT_TRUE(l.cat->konec);
    EXPECT_TRUE(l.active(l.panel));
    EXPECT_EQ(l.key("coins"), 100 + c.skore) << "points are paid whatever the stars";
    EXPECT_EQ(l.key("level2"), c.stars);
    EXPECT_EQ(l.key("level3"), c.stars > 0 ? 0 : 4);
    EXPECT_EQ(l.active(l.noStars), c.stars == 0);
    EXPECT_EQ(l.active(l.nextButton), c.stars > 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(l.stars[static_cast<size_t>(i)]->sprite, i < c.stars ? "Star Center" : "Star Empty") << i;
    EXPECT_TRUE(l.active(l.starCamera));
    // The star effect receives the number earned in this run, not the best count held in the
    // profile.
    EXPECT_EQ(l.fx->ea, c.stars);
    EXPECT_EQ(l.reward->text, "奖励: " + std::to_string(c.skore));
}

// Each limit is tested on both sides: 300 still gives one star and 301 gives two, so a slip
// between "more than" and "at least" fails here.
INSTANTIATE_TEST_SUITE_P(Thresholds, Stars,
                         ::testing::Values(StarCase{200, 0}, StarCase{201, 1}, StarCase{300, 1},
                                           StarCase{301, 2}, StarCase{400, 2}, StarCase{401, 3},
                                           StarCase{0, 0}));

TEST(LevelEnd, TheEndScreenHidesTheControlsAndAsksForAnInterstitialOnce) {
    EndLevel l("dum4");
    l.frames(1);
    l.cat->skore = 250;
    l.finishHouse();
    l.frames(1);
    EXPECT_FALSE(l.active(l.controls));
    EXPECT_FALSE(l.cat->pauseObj[1]->activeSelf());
    EXPECT_FALSE(l.cat->ovladani[1]->activeSelf());
    EXPECT_FALSE(l.cat->ovladani[2]->activeSelf());
    EXPECT_FALSE(l.active(l.banner));
    EXPECT_TRUE(l.anim->isInState("A_idle"));
    EXPECT_EQ(l.ads->calls, 1);
    // The check does not fire again, and a second end screen by name pays nothing.
    const int coins = l.key("coins");
    l.frames(5);
    // Calling the end screen directly goes past the end check, so the end screen itself must
    // refuse a second payout.
    l.cat->call("ukazKonec");
    EXPECT_EQ(l.key("coins"), coins);
    EXPECT_EQ(l.ads->calls, 1);
}

struct KeepCase {
    const char* scene;
    const char* ownKey;
    int stored;
    int skore;
    int expected;
};

void PrintTo(const KeepCase& c, std::ostream* os) {
    *os << c.scene << " holding " << c.stored << ", " << c.skore << " points";
}

// The stored value ends as the larger of the old and new star counts, with 4 as the exception: it
// means locked, not four stars. A level holding 4 that scores 350 must therefore end at 2, where a
// plain maximum would leave it locked.
class BestStars : public ::testing::TestWithParam<KeepCase> {};

TEST_P(BestStars, TheBestCountIsKept) {
    const KeepCase c = GetParam();
    EndLevel l(c.scene);
    Prefs::setInt(c.ownKey, c.stored);
    l.frames(1);
    l.cat->skore = c.skore;
    l.finishHouse();
    l.frames(1);
    ASSERT_TRUE(l.cat->konec);
    EXPECT_EQ(l.key(c.ownKey), c.expected) << c.scene << " held " << c.stored;
}

// The key number does not follow from the digit in the scene name: _dum4 uses level14 and __dum7
// uses level26.
INSTANTIATE_TEST_SUITE_P(
    Replays, BestStars,
    ::testing::Values(KeepCase{"dum2", "level2", 3, 250, 3},    // fewer stars keep the best
                      KeepCase{"dum2", "level2", 2, 350, 2},    // an equal count stays
                      KeepCase{"dum2", "level2", 1, 450, 3},    // more stars replace it
                      KeepCase{"dum5", "level5", 4, 350, 2},    // reached locked: the result lifts the lock
                      KeepCase{"dum1", "level1", 2, 100, 2},    // dum1 with no stars keeps its best
                      KeepCase{"_dum4", "level14", 0, 450, 3},  // the second series
                      KeepCase{"__dum7", "level26", 1, 330, 2}));

// The level unlocked and the scene played next are different things here: dum1 opens level2, while
// the next scene after it is the garden dum1MPZahrada. At 120 points no star is earned, yet level2
// still goes from 4 to 0.
TEST(LevelEnd, TheFirstHouseUnlocksTheSecondEvenWithoutStars) {
    EndLevel l("dum1");
    Prefs::setInt("level1", 0);
    Prefs::setInt("level2", 4);
    l.frames(1);
    l.cat->skore = 120;
    l.finishHouse();
    l.frames(1);
    EXPECT_EQ(l.key("level2"), 0);
    EXPECT_EQ(l.key("level1"), 0);
    EXPECT_FALSE(l.active(l.noStars));
    EXPECT_TRUE(l.active(l.nextButton)) << "dum1 always offers the next level";
}

// Unlocking may only replace the locked mark 4. Writing 0 without looking would wipe the 2 stars
// already earned in level4.
TEST(LevelEnd, AnUnlockedNextLevelKeepsItsStars) {
    EndLevel l("dum3");
    Prefs::setInt("level3", 0);
    Prefs::setInt("level4", 2);
    l.frames(1);
    l.cat->skore = 500;
    l.finishHouse();
    l.frames(1);
    EXPECT_EQ(l.key("level3"), 3);
    EXPECT_EQ(l.key("level4"), 2);
}

// The six quests set here are the garden's, so this scene ends by the garden's rules. Points are
// still paid and stars still counted (450 gives three), but no level key may appear.
TEST(LevelEnd, ScenesWithoutAnOwnKeyStoreNothing) {
    EndLevel l("ZabavniPark");
    Prefs::setInt("coins", 10);
    l.frames(1);
    l.cat->skore = 450;
    l.cat->ballDone = l.cat->popDone = l.cat->trampolineDone = l.cat->rideDone = l.cat->ballPoolDone = true;
    l.cat->foodDone = true;
    l.frames(1);
    ASSERT_TRUE(l.cat->konec);
    EXPECT_EQ(l.key("coins"), 460);
    EXPECT_EQ(l.fx->ea, 3);
    // The test is for the key's presence, because a stored 0 could pass for a level that was
    // simply never written.
    for (int n = 1; n <= 28; ++n) EXPECT_FALSE(Prefs::hasKey(keys::levelKey(n))) << n;
}

// The starting value of 1 matters: 4 is larger, so a rule that only keeps the best would store it
// and thereby lock the level again.
TEST(LevelEnd, AStarCountOutsideZeroToThreeIsNotStored) {
    EndLevel l("dum2");
    Prefs::setInt("level2", 1);
    l.frames(1);
    l.cat->setPlayerprefs(4);
    l.cat->setPlayerprefs(-1);
    EXPECT_EQ(l.key("level2"), 1);
}

// ---- the end check per scene kind ----

struct KindCase {
    const char* scene;
    // Pointers to members let one test body set any kind's quests in a loop and leave out one at a
    // time.
    std::vector<bool kockaskript::*> flags;
};

class EndCheck : public ::testing::TestWithParam<KindCase> {};

// The loop runs one step past the last flag. For six flags, passes 0 to 5 each leave one quest
// open and must not end the level; in pass 6 no index matches, so all are set and it must end.
// Each pass builds a new level so that no flag carries over.
TEST_P(EndCheck, TheLevelEndsWhenEveryQuestOfItsKindIsDoneAndNotBefore) {
    const KindCase& c = GetParam();
    for (size_t missing = 0; missing <= c.flags.size(); ++missing) {
        EndLevel l(c.scene);
        l.frames(1);
        for (size_t i = 0; i < c.flags.size(); ++i)
            if (i != missing) l.cat->*c.flags[i] = true;
        l.frames(2);
        EXPECT_EQ(l.cat->konec, missing == c.flags.size()) << c.scene << " without flag " << missing;
    }
}

using K = kockaskript;
// A house has five quests and the other three kinds have six. Some flags belong to several kinds,
// such as foodDone in both house and garden, so a flag alone does not tell which kind is being
// played.
INSTANTIATE_TEST_SUITE_P(Kinds, EndCheck,
                         ::testing::Values(KindCase{"dum1MPZahrada",
                                                    {&K::ballDone, &K::popDone, &K::trampolineDone,
                                                     &K::rideDone, &K::ballPoolDone, &K::foodDone}},
                                           KindCase{"market",
                                                    {&K::mysiDone, &K::pokladnyDone, &K::ceduleDone,
                                                     &K::koseDone, &K::tyceDone, &K::secretFoodDone}},
                                           KindCase{"kancelare",
                                                    {&K::CoolerDone, &K::pavouciDone, &K::monitorDone,
                                                     &K::kopirkaDone, &K::armChairDone, &K::skladDone}},
                                           KindCase{"dum6",
                                                    {&K::vaseDone, &K::mysiDone, &K::armChairDone,
                                                     &K::koberceDone, &K::foodDone}}));

TEST(EndCheck, AGardenIsNotEndedByTheHouseQuests) {
    EndLevel l("dum1MPZahrada");
    l.frames(1);
    l.finishHouse();
    l.frames(2);
    EXPECT_FALSE(l.cat->konec);
}

// The free-play scenes play by the rules of their kind but never end and build no board.
TEST(EndCheck, AFreePlaySceneNeverEndsAndHasNoBoard) {
    // Walking the table itself means that a free-play scene added later is covered without a
    // change here.
    for (const FreePlayDef& f : freePlayScenes()) {
        SCOPED_TRACE(std::string(f.scene));
        EXPECT_EQ(sceneKindOf(f.scene), f.kind);
        EndLevel l(std::string(f.scene));
        l.frames(1);
        EXPECT_EQ(l.cat->zahrada, f.kind == SceneKind::Garden);
        for (auto& q : l.cat->questy) EXPECT_FALSE(q && q->activeSelf()) << "no quest line is shown";
        // The garden's quests and the house's are both completed, so a scene following either set
        // of rules has nothing left to wait for and still must not end.
        l.cat->ballDone = l.cat->popDone = l.cat->trampolineDone = l.cat->rideDone = l.cat->ballPoolDone =
            true;
        l.cat->foodDone = true;
        l.finishHouse();
        l.frames(2);
        EXPECT_FALSE(l.cat->konec);
    }
}

// ---- reward doubling ----

TEST(DoubleSkore, PaysTheScoreTwiceInTotalOnceAndOnlyAfterTheEnd) {
    // The balance goes 100, 350 at the end, then 600 after doubling: the second payment is the
    // score of 250 again, and the score itself becomes 500.
    EndLevel l("dum2");
    Prefs::setInt("coins", 100);
    l.frames(1);
    l.cat->skore = 250;
    l.cat->doubleSkore();  // a reward arriving before the end pays nothing
    EXPECT_EQ(l.key("coins"), 100);
    EXPECT_EQ(l.cat->skore, 250);

    l.finishHouse();
    l.frames(1);
    ASSERT_EQ(l.key("coins"), 350);
    l.cat->call("doubleSkore");
    EXPECT_EQ(l.key("coins"), 600);
    EXPECT_EQ(l.cat->skore, 500);
    EXPECT_FALSE(l.active(l.doubleButton));
    EXPECT_EQ(l.reward->text, "奖励: 250") << "the label keeps the value shown at the end";
    // The doubled score of 500 would be worth three stars, so counting them again after the reward
    // would raise this key from 1 to 3.
    EXPECT_EQ(l.key("level2"), 1) << "stars were settled at the end";
    l.frames(1);
    const auto clips = l.playing();
    EXPECT_NE(std::find(clips.begin(), clips.end(), "double"), clips.end());

    l.cat->doubleSkore();  // a repeated reward message
    EXPECT_EQ(l.key("coins"), 600);
    EXPECT_EQ(l.cat->skore, 500);
}

// ---- reward label ----

TEST(RewardLabel, EveryLanguageHasItsPrefixAndOthersLeaveTheLabel) {
    const std::pair<int, const char*> prefixes[] = {
        {0, "奖励: "},        {1, "награда: "},    {2, "RECOMPENSA: "}, {3, "RECOMPENSA: "},
        {4, "ODUL: "},        {5, "NAGRODA: "},    {6, "RICOMPENSA: "}, {7, "BELOHNUNG: "},
        {8, "PENGHARGAAN: "}, {9, "RECOMPENSE: "}, {10, "REWARD: "}};
    for (auto [lang, prefix] : prefixes) {
        EndLevel l("dum2", {.language = lang});
        l.frames(1);
        l.cat->skore = 77;
        l.cat->updateLabel();
        EXPECT_EQ(l.reward->text, std::string(prefix) + "77") << lang;
    }
    // Language 12 has no prefix, and the label must then keep its old text rather than show a bare
    // number.
    EndLevel l("dum2", {.language = 12});
    l.frames(1);
    l.reward->text = "as it was";
    l.cat->updateLabel();
    EXPECT_EQ(l.reward->text, "as it was");
    EXPECT_FALSE(rewardPrefix(-1));
}

// ---- next level and menu ----

TEST(NextLevelTable, TheSequenceVisitsTheGardenAndTheFirstOfficeAndWrapsAround) {
    const std::vector<std::string> walk = {
        "dum1",   "dum1MPZahrada", "dum2",   "dum3",   "dum4",   "kancelare",   "dum5",
        "dum6",   "dum7",          "market", "_dum1",  "_dum2",  "_dum3",       "_dum4",
        "_dum5",  "_dum6",         "_dum7",  "_dum8",  "_dum9",  "__dum1",      "__dum2",
        "__dum3", "__dum4",        "__dum5", "__dum6", "__dum7", "Vanoce_level"};
    // The modulo closes the circle: after the last entry, Vanoce_level, the expected scene is dum1
    // again.
    for (size_t i = 0; i < walk.size(); ++i) {
        const std::string& expected = walk[(i + 1) % walk.size()];
        auto next = nextSceneOf(walk[i]);
        ASSERT_TRUE(next) << walk[i];
        EXPECT_EQ(*next, expected) << walk[i];
    }
    // This scene leads into the circle, but no scene in the circle leads to it. That is the one
    // extra in the count below, which fails if another catalogue row gains a next scene without
    // being added to the walk.
    EXPECT_EQ(nextSceneOf("Kancelare Novy").value_or(""), "dum1");
    for (const char* none : {"ZabavniPark", "menu", "dum8", "", "dum1MP", "index"})
        EXPECT_FALSE(nextSceneOf(none)) << none;
    size_t withNext = 0;
    for (const LevelDef& l : levelCatalogue()) withNext += l.next.empty() ? 0 : 1;
    EXPECT_EQ(withNext, walk.size() + 1);
}

TEST(NextLevel, LoadsTheNextSceneAtOnceBehindTheLoadingBar) {
    EndLevel l("dum1");
    l.frames(1);
    l.cat->skore = 250;
    l.finishHouse();
    l.frames(1);
    ASSERT_EQ(l.ads->calls, 1);
    // This handle is taken before the load because the level's objects go away with the old scene;
    // it then tests false, which the last check relies on.
    Ref<test::AdProbe> ads = l.ads;
    l.cat->call("NextLevel");
    EXPECT_TRUE(l.cat->nextLevelBool);
    EXPECT_TRUE(l.active(l.bar->gameObject()));
    EXPECT_TRUE(l.e().loadPending()) << "no wait before the load in a level";
    EXPECT_EQ(l.ads->calls, 2);
    ASSERT_TRUE(l.until([&] { return l.scene() == "dum1MPZahrada"; }, 50));
    EXPECT_FALSE(ads) << "the old scene went with the load";
}

TEST(NextLevel, TheBackKeyAfterTheEndRequestsTheNextLevelOnce) {
    EndLevel l("dum2");
    l.frames(1);
    l.cat->skore = 250;
    l.finishHouse();
    l.frames(1);
    l.cat->nextLevelBool = true;  // as if requested already: the back key does nothing more
    l.press(Key::Escape);
    EXPECT_FALSE(l.e().loadPending());
    EXPECT_EQ(l.ads->calls, 1);
    // The key has to come up first, so that the second press counts as a new one.
    l.release(Key::Escape);
    l.cat->nextLevelBool = false;
    Ref<kockaskript> cat = l.cat;  // the load may replace the scene within the frame
    l.press(Key::Escape);
    // If the cat is already gone, the load has happened within the frame, which proves the request
    // just as well as the flag does.
    EXPECT_TRUE(!cat || cat->nextLevelBool);
    EXPECT_TRUE(l.e().loadPending() || l.scene() == "dum3");
    ASSERT_TRUE(l.until([&] { return l.scene() == "dum3"; }, 50));
}

TEST(NextLevel, ASceneWithNoNextSceneLoadsNothingButStillAsksForTheInterstitial) {
    EndLevel l("ZabavniPark");
    l.frames(1);
    l.cat->NextLevel();
    EXPECT_TRUE(l.cat->nextLevelBool);
    // The level has not ended here, so this single request comes from NextLevel itself.
    EXPECT_EQ(l.ads->calls, 1);
    l.frames(5);
    EXPECT_EQ(l.scene(), "ZabavniPark");
    EXPECT_FALSE(l.active(l.bar->gameObject()));
}

TEST(ToMenu, LoadsTheMenuAndRestoresTheTimeScaleFromThePausePanel) {
    EndLevel l("dum3");
    l.frames(1);
    l.cat->pauza();
    ASSERT_FLOAT_EQ(l.e().time().timeScale, 0.0f);
    l.cat->call("tomenu");
    // The time scale belongs to the engine and not to the scene, so the 0 set by the pause would
    // otherwise outlast the level.
    EXPECT_FLOAT_EQ(l.e().time().timeScale, 1.0f);
    EXPECT_EQ(l.ads->calls, 2);
    ASSERT_TRUE(l.until([&] { return l.scene() == "menu"; }, 50));
}

// ---- Christmas ----

TEST(Christmas, CountdownText) {
    // Fractions of a second are cut off, not rounded: 239.99 becomes 239 seconds, which is 3
    // minutes and 59. Seconds are padded to two digits, and time below zero reads as 0:00.
    const std::pair<float, const char*> cases[] = {{240.0f, "4:00"}, {239.99f, "3:59"}, {60.0f, "1:00"},
                                                   {59.0f, "0:59"},  {9.5f, "0:09"},    {0.0f, "0:00"},
                                                   {-3.0f, "0:00"}};
    for (auto [t, text] : cases) EXPECT_EQ(countdownText(t), text) << t;
}

TEST(Christmas, TheClockRunsOnTheBoardAndEndsTheRunWhateverTheScore) {
    EndLevel l("Vanoce_level");
    Prefs::setInt("coins", 5);
    l.frames(1);
    EXPECT_EQ(l.quest[0]->text, "MAKE MONEY   4:00");
    EXPECT_EQ(l.cat->cass, "4:00");
    l.cat->timer = 59.0f;
    // The text shows the time before this frame's 0.02 s is taken off; 58.98 would already read
    // 0:58.
    l.frames(1);
    EXPECT_EQ(l.quest[0]->text, "MAKE MONEY   0:59");
    // Paused, the clock stands still but the text still refreshes.
    l.cat->pauza();
    const float held = l.cat->timer;
    l.frames(10);
    EXPECT_FLOAT_EQ(l.cat->timer, held);
    EXPECT_FALSE(l.cat->konec);
    l.cat->pauza();

    l.cat->skore = 320;
    l.cat->timer = 0.05f;
    // At 0.02 s a frame, 0.05 falls to 0.03 and then 0.01, so the clock is still running after two
    // frames. The third takes it below zero, where it is held at 0 and the run ends.
    l.frames(2);
    EXPECT_FALSE(l.cat->konec);
    l.frames(1);
    EXPECT_TRUE(l.cat->konec);
    EXPECT_FLOAT_EQ(l.cat->timer, 0.0f);
    EXPECT_EQ(l.key("coins"), 325);
    EXPECT_EQ(l.fx->ea, 2);
    for (int n = 1; n <= 28; ++n) EXPECT_FALSE(Prefs::hasKey(keys::levelKey(n))) << n;
    l.frames(1);
    EXPECT_EQ(l.quest[0]->text, "MAKE MONEY   0:00");
}

// ---- score rewards and vases ----

TEST(ScoreRewards, EachRewardDrawsFromItsRange) {
    struct Case {
        const char* scene;
        const char* op;
        int lo, hi;
    };
    const Case cases[] = {{"market", "odmena", 5, 14},
                          {"dum1", "odmena", 10, 29},
                          {"dum1", "odmenaTV", 50, 149},
                          {"Vanoce_level", "odmenaVanoce", 5, 59}};
    for (const Case& c : cases) {
        EndLevel l(c.scene);
        l.frames(1);
        std::set<int> seen;
        // The set is sorted, so its first and last entries are the smallest and largest rewards
        // drawn. With at most 100 values in a range, 3000 even draws practically cannot miss
        // either end, and one value outside the range fails the test.
        for (int i = 0; i < 3000; ++i) {
            const int before = l.cat->skore;
            l.cat->call(c.op);
            seen.insert(l.cat->skore - before);
        }
        EXPECT_EQ(*seen.begin(), c.lo) << c.scene << " " << c.op;
        EXPECT_EQ(*seen.rbegin(), c.hi) << c.scene << " " << c.op;
        EXPECT_EQ(l.score->text, std::to_string(l.cat->skore));
        EXPECT_TRUE(l.pulsing(l.score));
    }
}

TEST(ScoreRewards, VasesCountAndClampEvenInTheOnlineMode) {
    EndLevel l("dum1", {.single = 0});
    l.cat->maxVases = 2;
    l.frames(1);
    // Three vases are added against a maximum of 2: the third must not push the count past it, or
    // the label would read 3 / 2.
    for (int i = 0; i < 3; ++i) l.cat->call("pridatVazy");
    EXPECT_EQ(l.cat->vases, 2);
    EXPECT_TRUE(l.cat->vaseDone);
    EXPECT_EQ(l.quest[2]->text, "破坏花瓶:  2 / 2") << "the vase label refreshes whatever the play mode";
}

// ---- star reveal ----

TEST(StarFx, RevealsTheStarsOneAfterAnotherAndResetsOnTheDownArrow) {
    EndLevel l("dum2");
    l.frames(1);
    l.cat->skore = 350;
    l.finishHouse();
    l.frames(1);
    ASSERT_EQ(l.fx->ea, 2);
    EXPECT_EQ(starFxController::myStarFxController.get(), l.fx);
    auto shown = [&] {
        int n = 0;
        for (auto& s : l.fx->starFX) n += s->activeSelf() ? 1 : 0;
        return n;
    };
    // One star every 0.5 s after the star camera came on.
    l.frames(24);
    EXPECT_EQ(shown(), 0);
    l.frames(2);
    EXPECT_EQ(shown(), 1);
    EXPECT_TRUE(l.fx->starFX[0]->activeSelf());
    l.frames(23);
    EXPECT_EQ(shown(), 1);
    l.frames(2);
    EXPECT_EQ(shown(), 2);
    EXPECT_FALSE(l.fx->isEnd);
    // The reveal is only marked as finished one more interval after the last star, and its counter
    // is back at 0 by then.
    l.frames(25);
    EXPECT_TRUE(l.fx->isEnd);
    EXPECT_EQ(l.fx->currentEa, 0);
    l.frames(100);
    EXPECT_EQ(shown(), 2) << "never more stars than earned";

    // The reset hides the stars but keeps the number earned, so the reveal plays again by itself:
    // 60 frames are 1.2 s, enough for stars at 0.5 s and 1.0 s.
    l.press(Key::Down);
    EXPECT_EQ(shown(), 0);
    EXPECT_FALSE(l.fx->isEnd);
    l.release(Key::Down);
    l.frames(60);
    EXPECT_EQ(shown(), 2);
}

// ---- paid edition ----

TEST(KockaPro, OpensTheAddressFromTheSettingAndNothingWithoutOne) {
    std::vector<std::string> opened;
    // The launcher is replaced by one that records the address, so the test opens no browser.
    platform::setUrlLauncher([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    EndLevel l("dum2");
    l.frames(1);
    setPaidEditionAddress("");
    l.cat->call("KockaPro");
    EXPECT_TRUE(opened.empty());
    setPaidEditionAddress("https://store.example/cat-pro");
    l.cat->call("KockaPro");
    setPaidEditionAddress("");
    // The launcher and the address outlive this test. The recorder refers to a local vector, so
    // leaving it in place would let a later call write to memory that no longer exists.
    platform::setUrlLauncher({});
    EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/cat-pro"});
}

}  // namespace
}  // namespace hc::game
