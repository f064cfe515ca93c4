// The timed actions (scratch, open register, open cooler) with the close-up camera and the
// action buttons, and the counter operations world components call by name.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/gameplay/cat_feel.hpp"
#include "game/gameplay/level_tables.hpp"
#include "tests/game/gameplay/end_fixture.hpp"

namespace hc::game {
namespace {

using test::EndLevel;
using test::Profile;

// The office devices' effect, as the cat sees it: it records what the counters showed when
// it was called.
struct vodaNadrz : Component {
    // Zero calls is also a checked result: leaving the cooler early must leave this at 0.
    int calls = 0;
    // Starts at -1 so that a call made before any count, which would record 0, can be told from no
    // recording at all.
    int kopirkaSeen = -1;
    bool bannerSeen = false;
    // Takes its samples at the moment of the call, because by the time the test looks, the count
    // and the banner have both reached their final state. Something tagged Player has to exist,
    // since the lookup is dereferenced at once; if it lacks the cat component, only `calls`
    // changes.
    void funkce() {
        ++calls;
        if (auto* cat = gameObject()->engine().findWithTag("Player")->getComponent<kockaskript>()) {
            kopirkaSeen = cat->kopirka;
            bannerSeen = cat->middleGUI[0]->activeSelf();
        }
    }
    // The struct is local to this file, so game code cannot name it at compile time; the operation
    // has to be published by name to be reached.
    static void reflect(TypeBuilder<vodaNadrz>& t) { t.op("funkce", &vodaNadrz::funkce); }
};

// Also the base of the two parameterised suites below, so they get the same type registration.
class Actions : public ::testing::Test {
  protected:
    void SetUp() override { registerType<vodaNadrz>("vodaNadrz"); }
};

// 250 frames of 0.02 s. Tests add a frame or two to land just past the end, since the count is due
// right at the 5 s mark.
constexpr int kActionFrames = 250;  // 5 s

// Slot 0 is the scratch button, 1 and 2 are the gameplay controls, and 3 is the open button that a
// register arms.
GameObject* control(EndLevel& l, size_t i) {
    return l.cat->ovladani[i].get();
}
// Slot 0 is the gameplay camera, slot 1 the close-up.
GameObject* camera(EndLevel& l, size_t i) {
    return l.cat->kamery[i].get();
}

// During an action: close-up camera, the action and gameplay buttons hidden.
void expectActionView(EndLevel& l) {
    EXPECT_FALSE(camera(l, 0)->activeSelf());
    EXPECT_TRUE(camera(l, 1)->activeSelf());
    // Stops before slot 3, the open button; the register test, which arms it, checks that one
    // itself.
    for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(control(l, i)->activeSelf()) << "control " << i;
}
// After it: the gameplay camera and controls back, the action buttons still hidden.
void expectGameplayView(EndLevel& l) {
    EXPECT_TRUE(camera(l, 0)->activeSelf());
    EXPECT_FALSE(camera(l, 1)->activeSelf());
    EXPECT_TRUE(control(l, 1)->activeSelf());
    EXPECT_TRUE(control(l, 2)->activeSelf());
    EXPECT_FALSE(control(l, 0)->activeSelf());
    EXPECT_FALSE(control(l, 3)->activeSelf());
    // The view only counts as restored when the action's animation has ended too, so a cat stuck
    // in its scratching state fails here.
    EXPECT_TRUE(l.anim->isInState("A_idle"));
}

// Matches the whole clip name. Callers run one frame after starting an action before they ask.
bool playingClip(EndLevel& l, const std::string& clip) {
    auto p = l.playing();
    return std::find(p.begin(), p.end(), clip) != p.end();
}

// Follows one scratch through its whole life: armed on entering, started by name, counted once at
// the end, then spent.
TEST_F(Actions, ScratchingACarpetCountsItOnceAfterFiveSeconds) {
    EndLevel l("dum1");
    l.frames(1);
    GameObject* carpet = l.prop("carpet_hall", "Untagged");
    l.enter(carpet);
    ASSERT_TRUE(control(l, 0)->activeSelf());
    l.cat->call("skrabani");
    expectActionView(l);
    // The rename comes at the start of the action, not with the count, so the same carpet cannot
    // be armed again while it is being scratched.
    EXPECT_EQ(carpet->name(), "xx");
    EXPECT_TRUE(l.anim->isInState("C_massage"));
    l.frames(1);
    EXPECT_TRUE(playingClip(l, "scratch"));
    // Leaving the renamed carpet does not disarm the action.
    l.leave(carpet);
    EXPECT_TRUE(l.cat->koberec);
    // One frame has run already, so this reaches frame 246, or 4.92 s, with nothing counted yet.
    // The ten frames below reach 256, or 5.12 s, just past the end.
    l.frames(kActionFrames - 5);
    EXPECT_EQ(l.cat->koberce, 0);
    expectActionView(l);
    l.frames(10);
    EXPECT_EQ(l.cat->koberce, 1);
    EXPECT_FALSE(l.cat->koberec);
    EXPECT_EQ(l.quest[0]->text, "抓挠地毯:  1 / 3");
    expectGameplayView(l);
    // Under its new name the carpet arms nothing.
    l.enter(carpet);
    EXPECT_FALSE(control(l, 0)->activeSelf());
}

// The same operation serves carpets and armchairs; the name of the prop entered decides which flag
// is armed and so which counter steps.
TEST_F(Actions, ScratchingAnArmchairCountsArmchairs) {
    EndLevel l("dum1");
    l.frames(1);
    l.enter(l.prop("couch_red", "Untagged"));
    l.cat->skrabani();
    l.frames(kActionFrames + 2);
    EXPECT_EQ(l.cat->armchair, 1);
    EXPECT_EQ(l.cat->koberce, 0);
    EXPECT_FALSE(l.cat->kreslo);
    expectGameplayView(l);
}

TEST_F(Actions, TheCatTurnsToWhatItScratchesAndPutsItsPawsOnIt) {
    EndLevel l("dum1");
    // The part whose tilt the test reads: the y of its forward vector is above zero when the front
    // is raised and below zero when it dips.
    GameObject* part = l.e().createObject("body", l.model);
    auto* feel = l.model->addComponent<KockaFeel>();
    l.frames(1);
    // An armchair to the cat's right, a step away: its near side at x = 0.7.
    GameObject* chair = l.prop("couch_red", "Untagged");
    chair->setPosition(l.body->position() + Vec3(0.9f, 0.1f, 0));
    // The centre is 0.9 m away and half the width is 0.2 m, which gives the 0.7 m side. The check
    // below uses 0.7 as a world coordinate, so it relies on the cat starting at x = 0.
    chair->getComponent<BoxCollider>()->size = {0.4f, 0.8f, 0.8f};
    l.enter(chair);
    const Vec3 stood = l.body->position();
    const Vec3 heading = l.body->forward();
    l.cat->skrabani();
    // Half a second in: time enough to turn and step up, with most of the action still to run.
    l.frames(25);
    Vec3 to = chair->position() - l.body->position();
    // Drops the height difference so that only the heading is compared; 0.98 allows about 11
    // degrees off.
    to.y = 0;
    EXPECT_GT(glm::dot(glm::normalize(to), l.body->forward()), 0.98f) << "it faces the chair";
    // Puts the body's centre between 0.18 and 0.30 m from the chair's side.
    EXPECT_NEAR(0.7f - l.body->position().x, 0.24f, 0.06f) << "its front paws reach the chair";
    EXPECT_TRUE(feel->acting());
    EXPECT_GT(part->forward().y, 0.3f) << "reared up against it";
    EXPECT_NE(l.cat->kamery[1]->localPosition(), Vec3(0.0f)) << "the close-up looks from the side";
    // Makes 275 frames in all, leaving about half a second after the action for the cat to step
    // back and turn round.
    l.frames(kActionFrames);
    EXPECT_FALSE(feel->acting());
    EXPECT_NEAR(part->forward().y, 0.0f, 1e-4f) << "and stands again";
    EXPECT_NEAR(glm::length(l.body->position() - stood), 0.0f, 0.02f) << "where it stood";
    EXPECT_GT(glm::dot(l.body->forward(), heading), 0.999f) << "facing the way it came";
    EXPECT_EQ(l.cat->kamery[1]->localPosition(), Vec3(0.0f));

    // A rug underfoot: the head goes down to it and the cat stays where it is.
    GameObject* rug = l.prop("carpet_hall", "Untagged");
    rug->setPosition(l.body->position() + Vec3(0, -0.3f, 0.5f));
    const Vec3 at = l.body->position();
    l.enter(rug);
    l.cat->skrabani();
    l.frames(25);
    EXPECT_LT(part->forward().y, -0.05f);
    EXPECT_NEAR(glm::length(l.body->position() - at), 0.0f, 0.05f);
    l.frames(kActionFrames);
}

// The action does not need an armed target: it plays for its full time and gives the controls
// back.
TEST_F(Actions, AScratchWithNoTargetCountsNothingAndRestoresTheView) {
    EndLevel l("dum1");
    l.frames(1);
    l.cat->skrabani();
    expectActionView(l);
    l.frames(kActionFrames + 2);
    // One sum covers the three things a scratch can count.
    EXPECT_EQ(l.cat->koberce + l.cat->armchair + l.cat->kopirka, 0);
    expectGameplayView(l);
}

// The pause begins before any frame of the action has run and lasts 260 frames, longer than the
// action itself, so a timer that ignored it would have counted.
TEST_F(Actions, TheActionWaitsWhilePaused) {
    EndLevel l("dum1");
    l.frames(1);
    l.enter(l.prop("carpet1", "Untagged"));
    l.cat->skrabani();
    l.cat->pauza();
    l.frames(kActionFrames + 10);
    EXPECT_EQ(l.cat->koberce, 0);
    l.cat->pauza();
    l.frames(kActionFrames + 2);
    EXPECT_EQ(l.cat->koberce, 1);
}

TEST_F(Actions, APrinterSmokesBetweenTheCountAndTheBanner) {
    EndLevel l("kancelare");
    // With a maximum of one, the first printer also completes the quest, so the count, the smoke
    // and the banner all fall in one action and their order can be seen.
    l.cat->kopirkaMax = 1;
    l.frames(1);
    GameObject* printer = l.prop("PREF_office_printer_02 (3)", "Untagged");
    auto* tank = printer->addComponent<vodaNadrz>();
    l.enter(printer);
    l.cat->skrabani();
    EXPECT_EQ(printer->name(), "xx");
    // The printer was renamed at the start, yet its component is still called five seconds later,
    // so the target cannot be looked up again by its old name.
    l.frames(kActionFrames + 2);
    EXPECT_EQ(tank->calls, 1);
    EXPECT_EQ(tank->kopirkaSeen, 1);
    EXPECT_FALSE(tank->bannerSeen);
    EXPECT_EQ(l.cat->kopirka, 1);
    EXPECT_TRUE(l.cat->kopirkaDone);
    EXPECT_TRUE(l.banner->activeSelf());
    EXPECT_FALSE(l.cat->kopirkaTrigger);
}

// The animator state each cat type is expected to enter when it opens a register.
struct OpenCase {
    int typKocky;
    const char* state;
};

class OpenRegister : public Actions, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenRegister, OpeningACashRegisterInTheMarketCountsMoney) {
    const OpenCase c = GetParam();
    EndLevel l("market", Profile{.typKocky = c.typKocky});
    l.frames(1);
    // Set beforehand so that the false below proves the action stops the walking animation.
    l.anim->setBool("pohyb", true);
    GameObject* till = l.prop("till", "Pokladna");
    l.enter(till);
    ASSERT_TRUE(control(l, 3)->activeSelf());
    l.cat->call("otevreniPokladny");
    expectActionView(l);
    EXPECT_FALSE(control(l, 3)->activeSelf());
    EXPECT_TRUE(l.anim->isInState(c.state));
    EXPECT_FALSE(l.anim->getBool("pohyb"));
    // A register is recognised by its tag, so the tag is what gets used up here, where a carpet
    // loses its name.
    EXPECT_EQ(till->tag(), "Untagged");
    l.frames(1);
    // Either opening sound will do.
    EXPECT_TRUE(playingClip(l, "open1") || playingClip(l, "open2"));
    // The untagged register no longer matches the leave rule: the action stays armed.
    l.leave(till);
    l.frames(kActionFrames + 2);
    EXPECT_EQ(l.cat->pokladnyCount, 1);
    EXPECT_FALSE(l.cat->pokladna);
    EXPECT_EQ(l.quest[0]->text, "赚钱:  1 / 5");
    expectGameplayView(l);
}

INSTANTIATE_TEST_SUITE_P(CatTypes, OpenRegister,
                         ::testing::Values(OpenCase{0, "D_chodai"}, OpenCase{1, "HRANI"},
                                           OpenCase{3, "HRANI"}));

// Pairs each operation with scenes it does not belong to; the call must change neither camera nor
// controls.
TEST_F(Actions, TheOpenButtonActsOnlyInItsOwnScenes) {
    struct Case {
        const char* scene;
        const char* op;
    };
    for (Case c : {Case{"dum1", "otevreniPokladny"}, Case{"dum1", "otevreniVody"},
                   Case{"market", "otevreniVody"}, Case{"kancelare", "otevreniPokladny"}}) {
        EndLevel l(c.scene);
        l.frames(1);
        l.cat->call(c.op);
        EXPECT_TRUE(camera(l, 0)->activeSelf()) << c.scene << " " << c.op;
        EXPECT_FALSE(camera(l, 1)->activeSelf()) << c.scene << " " << c.op;
        EXPECT_TRUE(control(l, 1)->activeSelf()) << c.scene << " " << c.op;
        // These are the delayed closing halves. Finding neither pending shows that nothing was
        // started, without running five seconds for each case.
        EXPECT_FALSE(l.cat->isInvoking("zavreniPokladny") || l.cat->isInvoking("zavreniVody"))
            << c.scene << " " << c.op;
    }
}

TEST_F(Actions, AClosedCoolerRunsItsWaterAndCounts) {
    EndLevel l("Kancelare Novy");
    l.frames(1);
    GameObject* cooler = l.prop("mesh_cooler_01", "Untagged");
    // The component sits on a child, so the water must be found below the cooler as well as on it.
    GameObject* spout = l.object("spout", true, cooler);
    auto* tank = spout->addComponent<vodaNadrz>();
    l.enter(cooler);
    l.cat->otevreniVody();
    expectActionView(l);
    l.frames(kActionFrames + 2);
    EXPECT_EQ(tank->calls, 1);
    EXPECT_EQ(l.cat->Cooler, 1);
    EXPECT_FALSE(l.cat->CoolerTrigger);
    EXPECT_EQ(l.quest[0]->text, "开放水域:  1 / 5");
    expectGameplayView(l);
}

// Unlike a carpet, the cooler keeps its name during the action, so leaving still matches and
// cancels the count. The view must come back all the same.
TEST_F(Actions, LeavingACoolerDuringTheActionCountsNothing) {
    EndLevel l("kancelare");
    l.frames(1);
    GameObject* cooler = l.prop("mesh_cooler_01", "Untagged");
    auto* tank = cooler->addComponent<vodaNadrz>();
    l.enter(cooler);
    l.cat->otevreniVody();
    l.leave(cooler);  // matched by name, so it disarms
    l.frames(kActionFrames + 2);
    EXPECT_EQ(tank->calls, 0);
    EXPECT_EQ(l.cat->Cooler, 0);
    expectGameplayView(l);
}

// ---- counters world components call ----

struct CounterCase {
    const char* scene;
    const char* op;
    // Pointers to members let one test body read a different counter and flag in each case.
    int kockaskript::*counter;
    bool kockaskript::*done;
    int max;
    // Index of the quest label that the operation updates.
    size_t slot;
};

class Counters : public Actions, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(Counters, EachOperationStepsItsQuestAndStopsAtTheMaximum) {
    const CounterCase c = GetParam();
    EndLevel l(c.scene);
    l.frames(1);
    const std::string before = l.quest[c.slot]->text;
    // Goes two calls past the maximum. With a maximum of 4 the counter reads 1, 2, 3, 4, 4, 4 and
    // the flag is set from the fourth call on.
    for (int i = 1; i <= c.max + 2; ++i) {
        l.cat->call(c.op);
        EXPECT_EQ(l.cat->*c.counter, std::min(i, c.max)) << c.op << " " << i;
        EXPECT_EQ(l.cat->*c.done, i >= c.max) << c.op << " " << i;
        if (i == c.max) {
            EXPECT_TRUE(l.banner->activeSelf()) << c.op;
            // Waiting here lets the check after the loop tell a second banner from the first one
            // still showing.
            l.frames(160);  // the banner goes off
        }
    }
    EXPECT_FALSE(l.banner->activeSelf()) << c.op << ": no second banner";
    EXPECT_NE(l.quest[c.slot]->text, before) << c.op;
    EXPECT_TRUE(l.pulsing(l.quest[c.slot])) << c.op;
}

using K = kockaskript;
// The maxima and slots agree with the boards in board_test.cpp, such as 0 / 10 in slot 2 of the
// office.
INSTANTIATE_TEST_SUITE_P(
    WorldCalls, Counters,
    ::testing::Values(CounterCase{"dum1MPZahrada", "BallSlide", &K::ballActual, &K::ballDone, 4, 0},
                      CounterCase{"dum1MPZahrada", "BallFontana", &K::ballPoolActual, &K::ballPoolDone, 6, 5},
                      CounterCase{"kancelare", "rozbitMonitor", &K::monitor, &K::monitorDone, 10, 2},
                      CounterCase{"kancelare", "zapalitSklad", &K::sklad, &K::skladDone, 2, 5},
                      CounterCase{"dum1", "Food", &K::food, &K::foodDone, 7, 3},
                      CounterCase{"market", "cedulee", &K::cedule, &K::ceduleDone, 5, 2}));

// ---- one house from start to end through the cat's own operations ----

TEST_F(Actions, TheFirstHouseEndsWhenItsQuestsAreDoneByActionsAndCounters) {
    EndLevel l("dum1");
    // Known values to start from, so that the payout and both level keys can be checked exactly at
    // the end.
    Prefs::setInt("coins", 100);
    Prefs::setInt("level1", 0);
    Prefs::setInt("level2", 4);
    l.frames(1);
    for (int i = 0; i < 3; ++i) {
        l.enter(l.prop("carpet" + std::to_string(i), "Untagged"));
        l.cat->skrabani();
        l.frames(kActionFrames + 2);
    }
    for (int i = 0; i < 4; ++i) {
        l.enter(l.prop("armchair" + std::to_string(i), "Untagged"));
        l.cat->skrabani();
        l.frames(kActionFrames + 2);
    }
    // Mice count on contact, with no action and no frames in between.
    for (int i = 0; i < 3; ++i) l.enter(l.prop("GIANT_mouse" + std::to_string(i), "Untagged"));
    for (int i = 0; i < 7; ++i) {
        l.cat->Food();
        l.cat->odmena();
    }
    // Five of the six vases, so that every other quest is complete and the last vase alone decides
    // the end.
    for (int i = 0; i < 5; ++i) {
        l.cat->pridatVazy();
        l.cat->odmena();
    }
    l.frames(1);
    EXPECT_FALSE(l.cat->konec) << "one vase still stands";
    l.cat->pridatVazy();
    l.cat->odmena();
    l.frames(1);
    ASSERT_TRUE(l.cat->konec);
    const int skore = l.cat->skore;
    // Seven foods and six vases make 13 calls to odmena, worth at least 10 each. It is a lower
    // bound because other things may score too.
    EXPECT_GE(skore, 13 * 10);
    EXPECT_EQ(l.key("coins"), 100 + skore);
    EXPECT_EQ(l.key("level1"), starsForScore(skore));
    EXPECT_EQ(l.key("level2"), 0);
    EXPECT_TRUE(l.active(l.panel));
    EXPECT_TRUE(l.active(l.nextButton));
    l.cat->NextLevel();
    ASSERT_TRUE(l.until([&] { return l.scene() == "dum1MPZahrada"; }, 50));
}

}  // namespace
}  // namespace hc::game
