// The cat's movement core in a small level: jump charge and launch, landing, the first-jump
// gravity quirk, the run multiplier, turning, pause and the back key.
#include <gtest/gtest.h>

#include "tests/game/gameplay/cat_fixture.hpp"

namespace hc::game {
namespace {

using test::CatLevel;

// Frames until the cat stands on the floor after the level start.
void settle(CatLevel& l) {
    ASSERT_TRUE(l.until([&] { return l.controller()->isGrounded(); }, 100));
    l.frames(2);
}

TEST(Jump, ReleaseWithoutChargeAddsTheSceneBase) {
    struct Case {
        const char* scene;
        float expected;
    } cases[] = {{"dum1", 8.0f},
                 {"dum1MPZahrada", 8.0f},
                 {"market", 7.0f},
                 {"kancelare", 7.0f},
                 {"Kancelare Novy", 7.0f}};
    for (auto& c : cases) {
        CatLevel l(c.scene);
        settle(l);
        l.cat->skok();
        EXPECT_FLOAT_EQ(l.cat->jumpSpeedNew, c.expected) << c.scene;
        EXPECT_TRUE(l.cat->skokk);
        EXPECT_TRUE(l.cat->skokkk);
        EXPECT_TRUE(l.anim->isInState("A_jump_start"));
        EXPECT_TRUE(l.anim->getBool("skok"));
        // A second release during the jump is ignored.
        l.cat->skok();
        EXPECT_FLOAT_EQ(l.cat->jumpSpeedNew, c.expected) << c.scene;
    }
}

TEST(Jump, HoldingSpaceToFullChargeLaunchesOnceAndLandingResets) {
    CatLevel l("dum1");
    settle(l);
    const float startY = l.body->position().y;
    Input::injectKey(Key::Space, true);
    // Full charge after about 0.83 s (42 frames of 0.02 s).
    ASSERT_TRUE(l.until([&] { return l.cat->skokkk; }, 60));
    EXPECT_FLOAT_EQ(l.cat->jumpSpeedNew, 6.0f + 2.0f + 5.2f);
    EXPECT_FLOAT_EQ(l.bar->value, 0.0f);
    EXPECT_FLOAT_EQ(l.cat->silaSkoku, 0.0f);
    // Still holding: no more charging, no second launch.
    l.frames(5);
    EXPECT_FLOAT_EQ(l.bar->value, 0.0f);
    float peak = l.body->position().y;
    l.release(Key::Space);
    EXPECT_TRUE(l.cat->skokkk);
    EXPECT_GT(l.body->position().y, startY + 0.05f) << "the cat left the ground";

    // In the air, then the first grounded frame after the window ends the jump.
    ASSERT_TRUE(l.until(
        [&] {
            peak = std::max(peak, l.body->position().y);
            return !l.cat->skokk;
        },
        400));
    EXPECT_GT(peak, startY + 2.0f);  // a full-charge jump
    EXPECT_TRUE(l.controller()->isGrounded());
    EXPECT_FALSE(l.cat->skokkk);
    EXPECT_FLOAT_EQ(l.cat->jumpSpeedNew, 6.0f);
    EXPECT_FALSE(l.anim->getBool("skok"));
    EXPECT_FALSE(l.anim->getBool("JumpDown"));  // not in "A_jump_idle"
}

TEST(Jump, ChargingIsIgnoredInTheAirAndTheBarIsTheChargeThatCounts) {
    CatLevel l("dum1");
    settle(l);
    l.frames(1);
    l.cat->zacatekSkok();
    EXPECT_NEAR(l.cat->silaSkoku, CatLevel::kDt * 1.2f, 1e-5f);
    EXPECT_NEAR(l.bar->value, CatLevel::kDt * 1.2f, 1e-5f);
    // The bar, not the field, decides: a bar at 0.5 gives 6 + 2 + 5.2 x 0.5.
    l.bar->setValue(0.5f);
    l.cat->skok();
    EXPECT_FLOAT_EQ(l.cat->jumpSpeedNew, 6.0f + 2.0f + 2.6f);
    l.frames(10);
    ASSERT_FALSE(l.controller()->isGrounded());
    l.cat->zacatekSkok();
    EXPECT_FLOAT_EQ(l.cat->silaSkoku, 0.0f);
    // skok3 lets a scene re-arm the launch.
    l.cat->skok3();
    EXPECT_FALSE(l.cat->skokkk);
    EXPECT_FLOAT_EQ(l.cat->jumpSpeedNew, 6.0f);
}

TEST(Jump, GravityKeepsActingOnTheGroundUntilTheFirstJump) {
    CatLevel l("dum1");
    settle(l);
    // The timer has never run: every frame lowers the vertical speed, grounded or not.
    float before = l.cat->moveDirection.y;
    l.frames(10);
    EXPECT_TRUE(l.controller()->isGrounded());
    EXPECT_NEAR(l.cat->moveDirection.y, before - 10 * 25.0f * 1.2f * CatLevel::kDt, 1e-3f);
    // Only down to a terminal speed: a long first walk must not carry the cat through the floor.
    l.frames(120);
    EXPECT_FLOAT_EQ(l.cat->moveDirection.y, -15.0f);
    EXPECT_TRUE(l.controller()->isGrounded());

    l.cat->skok();
    ASSERT_TRUE(l.until([&] { return !l.cat->skokk; }, 400));
    l.frames(2);
    // After the first jump a grounded cat is pressed down at -2.
    EXPECT_TRUE(l.controller()->isGrounded());
    EXPECT_FLOAT_EQ(l.cat->moveDirection.y, -2.0f);
    l.frames(10);
    EXPECT_FLOAT_EQ(l.cat->moveDirection.y, -2.0f);
}

TEST(Run, MultiplierRisesAboveSixTenthsAndFallsOtherwiseWithinOneToTwoPointSeven) {
    struct Case {
        float stick;
        float start;
        int frames;
        float expected;
    } cases[] = {
        {1.0f, 1.0f, 10, 1.0f + 10 * 0.6f * CatLevel::kDt},
        {0.6f, 2.0f, 10, 2.0f - 10 * 7 * 0.6f * CatLevel::kDt},  // 0.6 exactly falls
        {0.61f, 2.0f, 10, 2.0f + 10 * 0.6f * CatLevel::kDt},
        {0.0f, 1.2f, 10, 1.0f},   // never below 1
        {1.0f, 2.6f, 50, 2.7f},   // never above 2.7
        {-1.0f, 2.7f, 21, 1.0f},  // about 0.4 s from full run back to 1
    };
    for (auto& c : cases) {
        CatLevel l("dum1");
        settle(l);
        Input::setAxis("Vertical", c.stick);
        l.frames(1);  // the axis applies from the next frame on
        l.cat->speedCoefficient = c.start;
        l.frames(c.frames);
        EXPECT_NEAR(l.cat->speedCoefficient, c.expected, 1e-4f) << "stick " << c.stick;
    }
}

TEST(Run, FirstFrameStartsAtZeroAndTheRunAnimationFollowsTheMultiplier) {
    CatLevel l("dum1");
    EXPECT_FLOAT_EQ(l.cat->speedCoefficient, 0.0f);
    l.frames(1);
    EXPECT_FLOAT_EQ(l.cat->speedCoefficient, 1.0f);
    l.anim->play("A_run");
    l.cat->speedCoefficient = 2.5f;
    Input::setAxis("Vertical", 1.0f);
    l.frames(2);
    EXPECT_FLOAT_EQ(l.anim->speed(), 1.6f);  // capped
    l.anim->play("A_idle");
    l.cat->speedCoefficient = 1.0f;
    l.frames(1);
    EXPECT_FLOAT_EQ(l.anim->speed(), 1.6f);  // other states keep the last speed
}

TEST(Run, MoveStartAndEndDriveTheAnimatorUnlessOnTheBoard) {
    CatLevel l("dum1");
    l.frames(1);
    l.cat->pohyb();
    EXPECT_TRUE(l.anim->getBool("pohyb"));
    l.cat->pohyb2();
    EXPECT_FALSE(l.anim->getBool("pohyb"));
    l.cat->naSkatu = true;
    l.cat->pohyb();
    EXPECT_FALSE(l.anim->getBool("pohyb"));
    l.anim->setBool("pohyb", true);
    l.cat->pohyb2();
    EXPECT_TRUE(l.anim->getBool("pohyb"));
}

TEST(Run, TheStickMovesTheCatForwardAndSidewaysTurnsIt) {
    CatLevel l("dum1");
    settle(l);
    const Vec3 start = l.body->position();
    Input::setAxis("Vertical", 1.0f);
    l.frames(51);
    const Vec3 walked = l.body->position() - start;
    // Forward is +Z; about 1.2 m/s x multiplier for a second.
    EXPECT_GT(walked.z, 1.0f);
    EXPECT_NEAR(walked.x, 0.0f, 0.01f);

    Input::setAxis("Vertical", 0.0f);
    l.frames(15);  // back to walking pace
    Input::setAxis("Horizontal", 1.0f);
    l.frames(1);
    const float yaw0 = l.body->eulerAngles().y;
    l.frames(25);  // half a second at full stick
    float turned = l.body->eulerAngles().y - yaw0;
    EXPECT_NEAR(turned, 0.5f * 170.0f, 3.0f);
    EXPECT_GT(l.model->forward().x, 0.5f) << "stick right turns right";
}

struct AdProbe : Component {
    int calls = 0;
    void ShowCustomAd() { ++calls; }
    static void reflect(TypeBuilder<AdProbe>& t) { t.op("ShowCustomAd", &AdProbe::ShowCustomAd); }
};

TEST(Pause, TogglesPanelsControlsAndTimeScaleAndAsksForAnInterstitial) {
    registerType<AdProbe>("AdProbe");
    CatLevel l("dum1");
    auto* ads = l.e().createObject("ADSS")->addComponent<AdProbe>();
    l.frames(1);
    GameObject* panel = l.cat->pauseObj[0].get();
    GameObject* button = l.cat->pauseObj[1].get();

    l.cat->pauza();
    EXPECT_TRUE(l.cat->pauzaBool);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(button->activeSelf());
    EXPECT_FALSE(l.cat->ovladani[1]->activeSelf());
    EXPECT_FALSE(l.cat->ovladani[2]->activeSelf());
    EXPECT_FLOAT_EQ(l.e().time().timeScale, 0.0f);
    EXPECT_EQ(ads->calls, 1);

    // The back key resumes.
    l.press(Key::Escape);
    EXPECT_FALSE(l.cat->pauzaBool);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(button->activeSelf());
    EXPECT_TRUE(l.cat->ovladani[1]->activeSelf());
    EXPECT_FLOAT_EQ(l.e().time().timeScale, 1.0f);
    EXPECT_EQ(ads->calls, 2);
    // Held down, it does not toggle again.
    l.frames(3);
    EXPECT_FALSE(l.cat->pauzaBool);
    l.release(Key::Escape);
    l.press(Key::Escape);
    EXPECT_TRUE(l.cat->pauzaBool);

    // After the level end the toggle is off, but the interstitial is still asked for.
    l.cat->konec = true;
    l.cat->pauza();
    EXPECT_TRUE(l.cat->pauzaBool);
    EXPECT_EQ(ads->calls, 4);
}

// The bridge singleton as the publisher module registers it: a type named "ADSS" on an
// object that survives scene loads, whatever that object is called.
struct BridgeDouble : Component {
    int calls = 0;
    void ShowCustomAd() { ++calls; }
    static void reflect(TypeBuilder<BridgeDouble>& t) { t.op("ShowCustomAd", &BridgeDouble::ShowCustomAd); }
};

TEST(Pause, FindsTheBridgeByItsTypeBeforeAnObjectNamedADSS) {
    registerType<AdProbe>("AdProbe");
    registerType<BridgeDouble>("ADSS");
    CatLevel l("dum1");
    GameObject* keeper = l.e().createObject("MyHelper");
    l.e().dontDestroyOnLoad(keeper);
    auto* bridge = keeper->addComponent<BridgeDouble>();
    auto* byName = l.e().createObject("ADSS")->addComponent<AdProbe>();
    l.frames(1);
    l.cat->pauza();
    l.cat->pauza();
    EXPECT_EQ(bridge->calls, 2);
    EXPECT_EQ(byName->calls, 0);
}

TEST(Pause, TheBackKeyAfterTheEndDoesNotPause) {
    CatLevel l("dum1");
    l.frames(1);
    l.cat->konec = true;
    l.press(Key::Escape);
    EXPECT_FALSE(l.cat->pauzaBool);
    EXPECT_FLOAT_EQ(l.e().time().timeScale, 1.0f);
}

TEST(Pause, TimeStandsStillWhilePaused) {
    CatLevel l("dum1");
    settle(l);
    l.cat->pauza();
    const Vec3 at = l.body->position();
    Input::setAxis("Vertical", 1.0f);
    Input::setAxis("Horizontal", 1.0f);
    l.frames(20);
    EXPECT_EQ(l.body->position(), at);
    l.cat->pauza();
    l.frames(20);
    EXPECT_GT(l.body->position().z, at.z);
}

}  // namespace
}  // namespace hc::game
