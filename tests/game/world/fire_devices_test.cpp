// Candles and fires, the fountain and the slide's ball counters, the office devices, the
// hidden skateboard and the respawners.
#include <gtest/gtest.h>

#include "engine/ui/widgets.hpp"
#include "game/foundation/secret_skate.hpp"
#include "game/world/devices.hpp"
#include "game/world/fire_water.hpp"
#include "tests/game/world/world_fixture.hpp"

namespace hc::game {
namespace {

class FireDevicesTest : public test::WorldTest {
  protected:
    // By default the box reaches from the floor to a height of 1 and one unit either way from the
    // origin in x and z. As a trigger it lets bodies pass through instead of stopping them.
    GameObject* volume(const std::string& name, Vec3 at = {0, 0.5f, 0}) {
        GameObject* g = e().createObject(name);
        g->setPosition(at);
        auto* box = g->addComponent<BoxCollider>();
        box->size = {2, 1, 2};
        box->isTrigger = true;
        return g;
    }
    // The collider is parked at (-8, -8), far outside a default volume, so the physics step adds
    // no entries of its own and the tests decide when onTriggerEnter runs.
    Collider& tagged(const std::string& tag, const std::string& name = "thing") {
        GameObject* g = e().createObject(name);
        g->setPosition({-8, 0.5f, -8});
        g->setTag(tag);
        return *g->addComponent<SphereCollider>();
    }
    // Starting inactive matters, because the tests read activeSelf() as "lit" or "running" and
    // would otherwise pass before the device had done anything.
    GameObject* effect(const std::string& name) {
        GameObject* g = e().createObject(name);
        g->setActive(false);
        return g;
    }
};

TEST_F(FireDevicesTest, ACandleLightsADecorationOnceAndItPaysOnce) {
    GameObject* garland = volume("garland");
    auto* burn = garland->addComponent<horeni>();
    burn->ohen = effect("flames");
    seconds(1.1f);  // the cat is looked up 0 or 1 s after creation
    ASSERT_EQ(burn->kocka.get(), cat);

    Collider& candle = tagged("svicka", "candle");
    burn->onTriggerEnter(candle);
    seconds(0.5f);
    burn->onTriggerEnter(candle);  // a second touch within the second
    EXPECT_FALSE(burn->hori) << "it catches one second after the touch";
    // The first touch is now 1.1 s old and its fire has caught, while the second touch, made 0.5 s
    // later, still has its own pending.
    seconds(0.6f);
    EXPECT_TRUE(burn->hori);
    EXPECT_TRUE(burn->ohen->activeSelf());
    // This wait runs past 1.5 s, when the second touch's fire comes due. It finds the decoration
    // already burning and must not pay again.
    seconds(1.0f);
    EXPECT_EQ(test::joinedCalls(), "odmenaVanoce") << "two scheduled fires, one light, one payment";

    burn->onTriggerEnter(tagged("Player", "cat2"));
    seconds(1.5f);
    EXPECT_EQ(test::joinedCalls(), "odmenaVanoce");
}

TEST_F(FireDevicesTest, OnlineCandlesStillLightButPayNothing) {
    Prefs::setInt("single", 0);
    GameObject* garland = volume("garland");
    auto* burn = garland->addComponent<horeni>();
    burn->ohen = effect("flames");
    auto* look = garland->addComponent<MeshRenderer>();
    auto* charred = garland->addComponent<BurnEffect>();
    // The colour differs from the renderer's starting look, so comparing materials later tells a
    // charred decoration from an untouched one.
    charred->burnMat.color = Color{0.1f, 0.08f, 0.06f, 1};
    seconds(1.1f);
    EXPECT_EQ(burn->kocka.get(), nullptr);
    Collider& candle = tagged("svicka", "candle");
    burn->onTriggerEnter(candle);
    // One candle drives two independent delays on the same object: the flames are up when checked
    // at 1.1 s, while the charred material is absent then and present at 3.1 s.
    charred->onTriggerEnter(candle);
    seconds(1.1f);
    EXPECT_TRUE(burn->hori);
    EXPECT_FALSE(look->material == charred->burnMat) << "the charred look comes 3 s after the touch";
    seconds(2.0f);
    EXPECT_TRUE(look->material == charred->burnMat);
    EXPECT_EQ(test::joinedCalls(), "");
}

TEST_F(FireDevicesTest, TheWarehouseLightsItsFiresOneByOneAndBurnsOut) {
    GameObject* store = volume("warehouse");
    auto* wh = store->addComponent<horeni2>();
    for (int i = 0; i < 3; ++i) wh->ohne.push_back(effect("fire" + std::to_string(i)));
    // A single frame is enough for this component to find the cat, whereas the candle decoration
    // may need a full second.
    frames(1);
    ASSERT_EQ(wh->kocka.get(), cat);
    wh->onTriggerEnter(tagged("meal"));
    EXPECT_FALSE(wh->done) << "only the cat lights it";

    // The first touch sets done, which makes the second one do nothing. Without that latch there
    // would be two zapalitSklad calls and two overlapping runs of fires.
    wh->onTriggerEnter(*catModel->getComponent<Collider>());
    wh->onTriggerEnter(*catModel->getComponent<Collider>());
    EXPECT_EQ(test::joinedCalls(), "zapalitSklad");
    // Fire k lights at k x 3 s + 1 s.
    const struct {
        float at;
        int lit;
    } timeline[] = {{0.9f, 0}, {1.1f, 1}, {3.9f, 1}, {4.1f, 2}, {7.1f, 3}, {36.9f, 3}, {37.2f, 0}};
    // The table holds times since the touch, but seconds() waits relative to now, so each step
    // waits for the difference: from 0.9 to 1.1 is a wait of 0.2 s. The fires light at 1, 4 and 7
    // s and go out together between 36.9 and 37.2 s.
    float now = 0;
    for (auto& step : timeline) {
        seconds(step.at - now);
        now = step.at;
        int lit = 0;
        for (auto& f : wh->ohne) lit += f->activeSelf() ? 1 : 0;
        EXPECT_EQ(lit, step.lit) << "at " << step.at << " s";
    }
    // The index ends equal to the number of fires and is not wound back when they go out.
    EXPECT_EQ(wh->index, 3);
}

TEST_F(FireDevicesTest, AWarehouseWithoutACatIgnoresThePlayer) {
    Prefs::setInt("single", 0);  // no look-up online; nothing preset
    auto* wh = volume("warehouse")->addComponent<horeni2>();
    wh->ohne.push_back(effect("fire"));
    frames(1);
    wh->onTriggerEnter(*catModel->getComponent<Collider>());
    // The touch is ignored without setting done, so the single lighting is not used up by a moment
    // when no cat is known.
    EXPECT_FALSE(wh->done);
    EXPECT_EQ(test::joinedCalls(), "");
}

// The fountain and the slide top count a ball once, only in single-player play.
TEST_F(FireDevicesTest, BallCountersCountEachBallOnce) {
    struct Case {
        const char* what;
        int single;
        const char* expected;
    } cases[] = {
        {"voda", 1, "BallFontana"}, {"micTrigger", 1, "BallSlide"}, {"voda", 0, ""}, {"micTrigger", 0, ""}};
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " single " + std::to_string(c.single));
        test::catCalls().clear();
        Prefs::setInt("single", c.single);
        GameObject* water = volume(std::string(c.what) + "_volume");
        // The cast gives both branches of the conditional one common type, and the calls below
        // then reach the right handler through the base class.
        Component* counter = std::string(c.what) == "voda"
                                 ? static_cast<Component*>(water->addComponent<voda>())
                                 : water->addComponent<micTrigger>();
        frames(1);
        Collider& ball = tagged("Ball", "ball");
        Collider& pebble = tagged("Untagged", "pebble");
        counter->onTriggerEnter(pebble);
        counter->onTriggerEnter(ball);  // in
        counter->onTriggerEnter(ball);  // out and in again
        EXPECT_EQ(test::joinedCalls(), c.expected);
        // Losing the tag is what stops a second count, as the next entry sees an untagged object.
        // Online nothing is counted, so the ball must keep its tag.
        EXPECT_EQ(ball.gameObject()->tag(), c.single ? "Untagged" : "Ball");
    }
}

TEST_F(FireDevicesTest, ARealBallFallingIntoThePoolCounts) {
    GameObject* pool = volume("pool", {0, 0.5f, 0});
    pool->addComponent<voda>();
    GameObject* ball = e().createObject("ball");
    ball->setTag("Ball");
    // The ball starts above the volume, whose top is at height 1, and drops in by itself. Unlike
    // the table above, this takes the engine's own trigger detection through to the handler.
    ball->setPosition({0, 3, 0});
    ball->addComponent<Rigidbody>()->mass = 0.3f;
    ball->addComponent<SphereCollider>()->radius = 0.15f;
    seconds(2);
    EXPECT_EQ(test::joinedCalls(), "BallFontana");
}

TEST_F(FireDevicesTest, APrinterSmokesOnceAndStaysCharred) {
    GameObject* printer = e().createObject("xx");
    auto* look = printer->addComponent<MeshRenderer>();
    auto* dev = printer->addComponent<vodaNadrz>();
    dev->partikly = effect("smoke");
    dev->burnMat.color = Color{0.1f, 0.1f, 0.1f, 1};
    // The effect, the material and the name all change within this call; only the smoke has a
    // later end, checked at 19.9 s and 20.1 s.
    dev->funkce();
    EXPECT_EQ(printer->name(), "tiskarnaKonec");
    EXPECT_TRUE(dev->partikly->activeSelf());
    EXPECT_TRUE(look->material == dev->burnMat);
    seconds(19.9f);
    EXPECT_TRUE(dev->partikly->activeSelf());
    seconds(0.2f);
    EXPECT_FALSE(dev->partikly->activeSelf());
    EXPECT_TRUE(look->material == dev->burnMat) << "the used-up look stays";
}

TEST_F(FireDevicesTest, ACoolerSpillsForSevenSecondsAndLosesItsCollider) {
    GameObject* cooler = e().createObject("mesh_cooler_01");
    auto* box = cooler->addComponent<BoxCollider>();
    GameObject* bottleObj = e().createObject("bottle", cooler);
    auto* bottle = bottleObj->addComponent<MeshRenderer>();
    auto* dev = cooler->addComponent<vodaNadrz>();
    dev->partikly = effect("spill");
    dev->bottle = bottle;
    // The same material field that chars a printer here replaces the bottle's look, and the cooler
    // keeps its name where the printer was renamed.
    dev->burnMat.color = Color{0.8f, 0.9f, 1.0f, 0.3f};
    dev->funkce();
    EXPECT_EQ(cooler->name(), "mesh_cooler_01");
    // The collider is switched off at once rather than when the spill ends, which the checks at
    // 6.9 s and 7.1 s bracket.
    EXPECT_FALSE(box->enabled());
    EXPECT_TRUE(bottle->material == dev->burnMat);
    seconds(6.9f);
    EXPECT_TRUE(dev->partikly->activeSelf());
    seconds(0.2f);
    EXPECT_FALSE(dev->partikly->activeSelf());

    // Without a box collider or a bottle the cooler still spills.
    GameObject* bare = e().createObject("mesh_cooler_01");
    auto* dev2 = bare->addComponent<vodaNadrz>();
    dev2->partikly = effect("spill2");
    // Both the missing collider and the null bottle have to be passed over before or after the
    // effect starts, without cutting the spill short.
    dev2->funkce();
    EXPECT_TRUE(dev2->partikly->activeSelf());
}

TEST_F(FireDevicesTest, RespawnersPutAFallenObjectBack) {
    GameObject* ball = e().createObject("ball");
    ball->addComponent<Rigidbody>();
    ball->addComponent<SphereCollider>()->radius = 0.15f;
    auto* sp = ball->addComponent<Spawner>();
    sp->startPosition = {2, 1, 2};
    sp->underY = -2;
    // The ball was created without a position, so finding it at x = 2 after one frame shows that
    // the spawner places it at the start and not just after a fall.
    frames(1);
    EXPECT_NEAR(ball->position().x, 2, 1e-3);
    ball->setPosition({30, 1, 30});  // off the floor: it falls
    seconds(1.2f);
    EXPECT_NEAR(ball->position().x, 2, 1e-3) << "back at its start once below underY";
    EXPECT_GT(ball->position().y, -2);

    // The pit spans heights -3.5 to -2.5, below the ball's limit of -2, so the ball is put back
    // before it gets there. Its width of 200 keeps a falling crate from missing it.
    GameObject* pit = volume("pit", {0, -3, 0});
    pit->getComponent<BoxCollider>()->size = {200, 1, 200};
    GameObject* crate = e().createObject("crate");
    crate->addComponent<Rigidbody>();
    crate->addComponent<BoxCollider>()->size = {0.3f, 0.3f, 0.3f};
    auto* rc = crate->addComponent<RespawnController>();
    rc->StartingMinHeight = 3;
    rc->StartingMaxHeight = 4;
    // The first two numbers are the lowest x and z and the last two are the extent, so drops land
    // between 20 and 22 on both axes.
    rc->StartingRange = {20, 20, 2, 2};  // beyond the floor, so it falls into the pit
    rc->RespawnCollider = pit->getComponent<Collider>();
    frames(1);
    int drops = 0;
    float lastY = crate->position().y;
    for (int i = 0; i < 300; ++i) {
        frames(1);
        const Vec3 p = crate->position();
        // A falling crate only loses height, so a rise of more than 1 in a frame can only be a
        // respawn: from the pit's top at about -2.5 to at least 3 is a jump of over 5.
        if (p.y > lastY + 1) {
            ++drops;
            EXPECT_TRUE(p.x >= 20 && p.x <= 22 && p.z >= 20 && p.z <= 22 && p.y >= 3 && p.y <= 4) << p.y;
        }
        lastY = p.y;
        EXPECT_GT(p.y, -4) << "never lost below the pit";
    }
    EXPECT_GE(drops, 2);
}

TEST_F(FireDevicesTest, TheHiddenBoardMovesEveryFifteenSecondsUntilStopped) {
    // This flag outlives the test's objects, so it is cleared here in case it was left set, and
    // again at the end for whatever runs next.
    secretSkateStopped() = false;
    GameObject* spots = e().createObject("spots");
    std::vector<Ref<GameObject>> points;
    // Five points are offered although four are used, so a board at x = 40 would reveal a draw
    // that reaches too far.
    for (int i = 0; i < 5; ++i) {
        GameObject* p = e().createObject("p" + std::to_string(i), spots);
        p->setPosition({static_cast<float>(i * 10), 0, 0});
        points.push_back(p);
    }
    GameObject* holder = e().createObject("secret");
    GameObject* board = e().createObject("board", holder);
    // This spot matches none of the points, which makes the first move visible.
    board->setPosition({-3, 0, -3});
    auto* skate = holder->addComponent<Spawn_tajnySkate>();
    skate->body = points;
    skate->skate = board;
    // Stopping 0.1 s short of the first move puts each later 15 s wait across exactly one move,
    // with the sample taken well after it.
    seconds(14.9f);
    EXPECT_EQ(board->position().x, -3);
    int shown = 0, moves = 0;
    for (int i = 0; i < 30; ++i) {
        seconds(15.0f);
        ++moves;
        const float x = board->position().x;
        EXPECT_TRUE(x == 0 || x == 10 || x == 20 || x == 30) << "only the first four points: " << x;
        shown += board->activeSelf() ? 1 : 0;
    }
    // Place and visibility are drawn at random, so the limits are loose: more than 10 of the 30
    // samples shown, but not all of them.
    EXPECT_GT(shown, 10);
    EXPECT_LT(shown, moves) << "sometimes hidden";

    Spawn_tajnySkate::vypnuto() = true;
    const Vec3 at = board->position();
    const bool was = board->activeSelf();
    // Four moves would fit into this minute, so an unchanged place and visibility show that the
    // board has stopped rather than happened to stay.
    seconds(60);
    EXPECT_EQ(board->position(), at);
    EXPECT_EQ(board->activeSelf(), was);
    secretSkateStopped() = false;
}

TEST_F(FireDevicesTest, ModeSwitchesAndTheThreeWayToggle) {
    for (int single : {1, 0}) {
        Prefs::setInt("single", single);
        GameObject* online = e().createObject("onlineOnly");
        online->addComponent<NotRat>();
        GameObject* solo = e().createObject("soloOnly");
        solo->addComponent<PokudMp>();
        // The switches act by the first frame after creation and read the mode then, which is why
        // it is set before the objects are made.
        frames(1);
        EXPECT_EQ(online->activeSelf(), single == 0);
        EXPECT_EQ(solo->activeSelf(), single == 1);
    }

    auto* sel = e().createObject("menu")->addComponent<SelectDifficulty>();
    GameObject* opts[3];
    for (int i = 0; i < 3; ++i) {
        opts[i] = e().createObject("opt" + std::to_string(i));
        opts[i]->addComponent<Toggle>();
    }
    // This gives one digit per toggle in easy, medium, hard order, so "001" means that only hard
    // is on.
    auto on = [&] {
        std::string s;
        for (auto* o : opts) s += o->getComponent<Toggle>()->isOn ? '1' : '0';
        return s;
    };
    sel->SelectHard(opts[0], opts[1], opts[2]);
    EXPECT_EQ(on(), "001");
    sel->SelectEasy(opts[0], opts[1], opts[2]);
    EXPECT_EQ(on(), "100");
    // The medium toggle is already off and is not passed in, while the other two are cleared, so
    // no toggle ends up on.
    sel->SelectMed(opts[0], nullptr, opts[2]);
    EXPECT_EQ(on(), "000") << "a missing object is skipped";

    // Wired once, a slider's thirds pick the toggle.
    sel->easy = opts[0];
    sel->med = opts[1];
    sel->hard = opts[2];
    // The pairs close in on both borders: the choice moves to medium between 0.33 and 0.34 and to
    // hard between 0.66 and 0.67, with both ends of the slider included.
    const std::pair<float, const char*> thirds[] = {{0.0f, "100"},  {0.33f, "100"}, {0.34f, "010"},
                                                    {0.66f, "010"}, {0.67f, "001"}, {1.0f, "001"}};
    for (auto [value, expected] : thirds) {
        sel->Nearest(value);
        EXPECT_EQ(on(), expected) << value;
    }
}

}  // namespace
}  // namespace hc::game
