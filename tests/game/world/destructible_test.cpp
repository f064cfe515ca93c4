// Breakables: what breaks them, what the cat is told, and what is left of them.
#include <gtest/gtest.h>

#include "game/world/destructible.hpp"
#include "tests/game/world/world_fixture.hpp"

namespace hc::game {
namespace {

class DestructibleTest : public test::WorldTest {
  protected:
    // A breakable standing on the floor, out of the cat's way.
    Destructible* breakable(const std::string& name = "vase", Vec3 at = {0, 0.1f, 0}) {
        GameObject* g = e().createObject(name);
        // Callers pass a height of at least 0.1 m, half the box, so the object starts on the floor
        // or above it.
        g->setPosition(at);
        g->addComponent<Rigidbody>();
        g->addComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
        g->addComponent<MeshRenderer>();
        auto* d = g->addComponent<Destructible>();
        // This prefab's instance is named "shards(Clone)", the name pieces() looks for.
        d->fracturedPrefab = "test_shards";
        d->breakSound = {"vase_break"};
        d->removeShards = 6.0f;
        return d;
    }
    // Null as long as nothing has broken. Tests with several cases destroy the group after each
    // one, or the next lookup could return old pieces.
    GameObject* pieces() { return e().find("shards(Clone)"); }
};

// The whole speed counts, not one axis: 2.1 on two axes gives 2.97 and holds, 2.2 gives 3.11 and
// breaks. Exactly 3 is not enough.
TEST_F(DestructibleTest, OnlyImpactsFasterThanThreeBreak) {
    struct Case {
        Vec3 velocity;
        bool breaks;
    };
    const Case cases[] = {
        {{3.0f, 0, 0}, false},   {{0, -3.01f, 0}, true}, {{2.1f, 2.1f, 0}, false},  // 2.97
        {{2.2f, 2.2f, 0}, true},                                                    // 3.11
        {{0, 0, 0}, false},
    };
    GameObject* shelf = thing();
    for (const Case& c : cases) {
        // The record of calls to the cat is shared and keeps growing, so it is emptied before each
        // case.
        test::catCalls().clear();
        Destructible* d = breakable();
        Ref<GameObject> obj = d->gameObject();
        // Impacts in the first half second are ignored, so the tests wait 0.6 s before they hit
        // anything.
        seconds(0.6f);
        d->onCollisionEnter(hitBy(shelf, c.velocity));
        EXPECT_EQ(d->frac, c.breaks) << c.velocity.x << "," << c.velocity.y;
        if (c.breaks) {
            // The velocity of the impact is kept, and later decides which way the pieces fly.
            EXPECT_EQ(d->dir, c.velocity);
        }
        frames(1);
        EXPECT_EQ(!obj, c.breaks);
        EXPECT_EQ(test::joinedCalls(), c.breaks ? "Food odmena" : "");
        // An unbroken object or the pieces of a broken one would otherwise stand in the way of the
        // next case.
        if (obj) e().destroy(obj.get());
        if (GameObject* p = pieces()) e().destroy(p);
        frames(1);
    }
}

TEST_F(DestructibleTest, NothingBreaksInTheFirstHalfSecondAndBreaksLaterStill) {
    GameObject* shelf = thing();
    Destructible* plain = breakable("plate", {-1, 0.1f, 0});
    Destructible* linked = breakable("cup", {1, 0.1f, 0});
    // Naming the cat in advance must not shorten the waiting time, so both breakables get the same
    // early hit.
    linked->kocka.cat = cat;  // a scene may name the cat itself
    seconds(0.4f);
    for (Destructible* d : {plain, linked}) d->onCollisionEnter(hitBy(shelf, {0, 6, 0}));
    EXPECT_FALSE(plain->frac);
    EXPECT_FALSE(linked->frac);
    // The body is not linked until the wait is over; the check after 0.6 s finds it.
    EXPECT_FALSE(plain->rb);
    EXPECT_EQ(test::joinedCalls(), "");

    seconds(0.2f);
    EXPECT_TRUE(plain->rb);
    // Nobody set this one: outside a room the breakable finds the cat by itself.
    EXPECT_EQ(plain->kocka.get(), cat);
    for (Destructible* d : {plain, linked}) d->onCollisionEnter(hitBy(shelf, {0, 6, 0}));
    EXPECT_TRUE(plain->frac);
    EXPECT_TRUE(linked->frac);
    EXPECT_EQ(test::joinedCalls(), "Food odmena Food odmena");
}

// Each break earns odmena. A vase adds pridatVazy, whatever the scene or `ukol` say. Anything else
// also counts as Food, unless the cat counted it before or the scene is the market.
TEST_F(DestructibleTest, WhatTheCatIsToldDependsOnVaseFoodAndMarket) {
    struct Case {
        const char* scene;
        bool vase;
        bool counted;  // `ukol`: the cat already counted it as food
        const char* calls;
    };
    const Case cases[] = {
        {"dum1", true, false, "odmena pridatVazy"}, {"dum1", true, true, "odmena pridatVazy"},
        {"dum1", false, false, "Food odmena"},      {"dum1", false, true, "odmena"},
        {"market", false, false, "odmena"},         {"market", true, false, "odmena pridatVazy"},
    };
    GameObject* shelf = thing();
    for (const Case& c : cases) {
        e().activeScene().name = c.scene;
        test::catCalls().clear();
        Destructible* d = breakable();
        d->Vaza = c.vase;
        d->ukol = c.counted;
        seconds(0.6f);
        d->onCollisionEnter(hitBy(shelf, {0, 5, 0}));
        EXPECT_EQ(test::joinedCalls(), c.calls) << c.scene << " vase=" << c.vase << " ukol=" << c.counted;
        // Called directly, past the speed and time checks, so only the breakable's own state can
        // stop a second reward.
        d->Fracture();  // a second break is ignored
        EXPECT_EQ(test::joinedCalls(), c.calls);
        frames(1);
        if (GameObject* p = pieces()) e().destroy(p);
        frames(1);
    }
}

// Follows one break along its timeline: the object goes within a frame, the pieces lose their
// physics after 3 s and vanish after 6 s, the value of removeShards.
TEST_F(DestructibleTest, TheBrokenVersionTakesItsPlaceFliesApartSettlesAndGoes) {
    Destructible* d = breakable();
    GameObject* vase = d->gameObject();
    vase->addComponent<DropSound>();
    Ref<GameObject> alive = vase;
    seconds(0.6f);
    // Read just before the hit, as the broken version must appear where the object stood at that
    // moment.
    const Vec3 at = vase->position();
    d->onCollisionEnter(hitBy(thing(), {1, 4, 0}));

    // The intact object is silenced, untouchable and undrawn at once.
    EXPECT_FALSE(vase->getComponent<DropSound>()->enabled());
    EXPECT_FALSE(vase->getComponent<Collider>()->enabled());
    EXPECT_EQ(vase->getComponent<MeshRenderer>(), nullptr);
    GameObject* group = pieces();
    ASSERT_NE(group, nullptr);
    EXPECT_NEAR(glm::length(group->position() - at), 0.0f, 1e-4f);
    std::vector<Rigidbody*> bodies = group->getComponentsInChildren<Rigidbody>();
    ASSERT_EQ(bodies.size(), 2u) << "the inactive piece is left alone";
    // The pieces bounce back from what was hit and fly apart.
    const Vec3 v0 = bodies[0]->velocity(), v1 = bodies[1]->velocity();
    // A negative product means moving against the impact. Its length is about 4.12, so -1 asks for
    // at least 0.24 m/s backwards.
    for (const Vec3& v : {v0, v1}) EXPECT_LT(glm::dot(v, Vec3(1, 4, 0)), -1.0f);
    const Vec3 apart = bodies[1]->gameObject()->position() - bodies[0]->gameObject()->position();
    // The difference in velocity points along the line between the pieces, so the gap between them
    // is growing.
    EXPECT_GT(glm::dot(v1 - v0, apart), 0.1f);
    Ref<GameObject> piece = bodies[0]->gameObject();
    Ref<GameObject> dust = group->find("dust");

    frames(1);
    EXPECT_FALSE(alive);
    EXPECT_TRUE(sounding("vase_break"));
    // One frame and 2.9 s bring the time just short of 3 s; the next 0.2 s pass it.
    seconds(2.9f);
    ASSERT_TRUE(piece);
    EXPECT_NE(piece->getComponent<Rigidbody>(), nullptr);
    seconds(0.2f);
    EXPECT_EQ(piece->getComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(piece->getComponent<Collider>(), nullptr);
    EXPECT_NE(piece->getComponent<MeshRenderer>(), nullptr) << "still seen until the shards go";
    ASSERT_TRUE(dust);
    // The dust still has its body at a time when the flying piece has lost its own.
    EXPECT_NE(dust->getComponent<Rigidbody>(), nullptr);
    // The total is now a little over 5.9 s, so the pieces must still be there; 0.2 s later they
    // must not.
    seconds(2.8f);
    EXPECT_TRUE(piece);
    seconds(0.2f);
    EXPECT_FALSE(piece);
    EXPECT_EQ(pieces(), nullptr);
}

TEST_F(DestructibleTest, PiecesLightOrHeavyLeaveAtABelievableSpeedAndStayInTheRoom) {
    // A room 2.5 m high under an upper floor 0.2 m thick with a vase on it right overhead,
    // and a wall 1 m to the side; the pieces weigh 20 g and 400 g.
    GameObject* upper = e().createObject("upper floor");
    // Centred at 2.6 m and 0.2 m thick, its underside lies at 2.5 m, the height limit checked
    // below. The vase upstairs, centred at 2.8 m, rests on its top at 2.7 m.
    upper->setPosition({0, 2.6f, 0});
    upper->addComponent<BoxCollider>()->size = {6, 0.2f, 6};
    GameObject* wall = e().createObject("wall");
    // The near face is at 1.1 - 0.1 = 1.0 m, the limit checked for x.
    wall->setPosition({1.1f, 1.25f, 0});
    wall->addComponent<BoxCollider>()->size = {0.2f, 2.5f, 6};
    struct Case {
        const char* what;
        Vec3 at, velocity;
    };
    const Case cases[] = {
        {"knocked off a shelf", {0, 1.2f, 0}, {0, 0, 0}},
        {"flung down", {0, 0.6f, 0}, {0, -14, 0}},
        {"thrown at the wall", {0.5f, 0.6f, 0}, {12, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Destructible* upstairs = breakable("upstairs", {0, 2.8f, 0});
        Destructible* d = breakable("vase", c.at);
        d->fracturedPrefab = "test_shards_mixed";
        Rigidbody* body = d->gameObject()->getComponent<Rigidbody>();
        // Without gravity the vase hangs at its starting place until impacts count. If it fell at
        // once, a landing inside the first half second would be ignored.
        body->setUseGravity(false);
        seconds(0.6f);
        body->setUseGravity(true);
        body->setVelocity(c.velocity);
        GameObject* group = nullptr;
        // The break comes from a real collision here, so the test waits up to 100 frames for the
        // pieces to appear.
        for (int i = 0; i < 100 && !group; ++i) {
            frames(1);
            group = e().find("mixed_shards(Clone)");
        }
        ASSERT_NE(group, nullptr) << "it broke";
        std::vector<Ref<GameObject>> pieces;
        for (Rigidbody* b : group->getComponentsInChildren<Rigidbody>()) {
            pieces.emplace_back(b->gameObject());
            // Measured in the frame where the pieces first appear. Even the vase flung at 14 m/s
            // must not pass that speed on to them.
            EXPECT_LT(glm::length(b->velocity()), 5.0f) << b->gameObject()->name();
        }
        ASSERT_EQ(pieces.size(), 4u);
        // Checked in each frame and not just at the end, which also catches a piece that slips
        // through a surface and comes back. The floor limit allows 5 cm of sinking in.
        for (int i = 0; i < 125; ++i) {
            frames(1);
            for (const Ref<GameObject>& p : pieces) {
                const Vec3 at = p->position();
                ASSERT_GT(at.y, -0.05f) << p->name() << " frame " << i;
                ASSERT_LT(at.y, 2.5f) << p->name() << " frame " << i;
                ASSERT_LT(at.x, 1.0f) << p->name() << " frame " << i;
            }
        }
        // Pieces thrown up against the ceiling must not reach through it and break what stands
        // above.
        EXPECT_FALSE(upstairs->frac) << "the vase upstairs stands";
        e().destroy(upstairs->gameObject());
        e().destroy(group);
        frames(1);
    }
}

TEST_F(DestructibleTest, AVaseKnockedOffAShelfBreaksOnTheFloorWithoutAKnock) {
    // The fall is 2.4 m, as the box is 0.1 m deep below its centre. Under earth gravity that takes
    // about 0.7 s, so the landing comes after the half second in which nothing breaks.
    Destructible* d = breakable("vase", {0, 2.5f, 0});
    d->Vaza = true;
    d->gameObject()->addComponent<DropSound>();  // after the breakable, as the kit adds it
    Ref<GameObject> vase = d->gameObject();
    // Ends as soon as the vase is gone; the limit of 150 frames keeps an unbroken vase from
    // hanging the test.
    for (int i = 0; i < 150 && vase; ++i) frames(1);
    EXPECT_FALSE(vase);
    EXPECT_EQ(test::joinedCalls(), "odmena pridatVazy");
    EXPECT_NE(pieces(), nullptr);
    EXPECT_TRUE(sounding("vase_break"));
    // DropSound sits on the same object and would knock on this landing, but breaking switches it
    // off.
    EXPECT_FALSE(sounding("food_knock"));
}

TEST_F(DestructibleTest, AKnockOnHardImpactsOnlyWhileSwitchedOn) {
    GameObject* box = thing("box");
    auto* knock = box->addComponent<DropSound>();
    GameObject* other = thing("floorboard");
    struct Case {
        float speed;
        bool enabled;
        bool knocks;
    };
    // A speed of 1.5 is silent and 2.0 already knocks, so the limit lies between them and well
    // below the speed that breaks things.
    for (const Case& c : {Case{1.5f, true, false}, Case{2.0f, true, true}, Case{4.0f, false, false}}) {
        seconds(1.0f);  // past the one-knock-per-bounce interval, earlier knocks faded
        knock->setEnabled(c.enabled);
        // The handler is called by hand, past the engine's own delivery, so the test itself leaves
        // the call out for a switched-off component.
        if (c.enabled) knock->onCollisionEnter(hitBy(other, {0, c.speed, 0}));
        frames(1);
        EXPECT_EQ(sounding("food_knock"), c.knocks) << c.speed;
    }
}

TEST_F(DestructibleTest, AGnomeBreaksAtTheCatsGentlestTouchWithScoreAndNoSound) {
    Destructible* gnome = breakable("gnome");
    // This flag makes the difference: the same touch at 0.5 breaks the gnome and leaves the pot
    // whole.
    gnome->trpaslik = true;
    Destructible* pot = breakable("pot", {1, 0.1f, 0});
    seconds(0.6f);
    pot->onCollisionEnter(hitBy(catModel, {0.5f, 0, 0}));
    EXPECT_FALSE(pot->frac) << "an ordinary breakable needs a fast impact";

    GameObject* g = gnome->gameObject();
    gnome->onCollisionEnter(hitBy(catModel, {0.5f, 0, 0}));
    EXPECT_TRUE(gnome->frac);
    // The reward comes without Food, which an ordinary breakable would also report.
    EXPECT_EQ(test::joinedCalls(), "odmena");
    EXPECT_TRUE(g->getComponent<Collider>()->enabled()) << "left as it is: the object goes anyway";
    EXPECT_NE(pieces(), nullptr);
    frames(1);
    EXPECT_FALSE(sounding("vase_break"));
    EXPECT_EQ(e().find("gnome"), nullptr);
}

TEST_F(DestructibleTest, InARoomAGnomeBreaksAtATouchWithoutAReward) {
    Prefs::setInt("single", 0);
    Destructible* gnome = breakable("gnome");
    gnome->trpaslik = true;
    seconds(0.6f);
    // The cat reaches `kocka` through this touch.
    gnome->onCollisionEnter(hitBy(catModel, {0.5f, 0, 0}));
    EXPECT_TRUE(gnome->frac);
    EXPECT_EQ(gnome->kocka.get(), cat) << "the touching cat is known";
    // The break itself happens in a room as it does alone; only the calls to the cat are left out.
    EXPECT_EQ(test::joinedCalls(), "");
    EXPECT_NE(pieces(), nullptr);
}

TEST_F(DestructibleTest, WithoutTheCatNothingBreaks) {
    // Removed before the breakable exists, so its search for the cat finds nothing. An impact of
    // 9, three times the limit, then has no effect.
    e().destroy(catModel);
    Destructible* d = breakable();
    seconds(0.6f);
    d->onCollisionEnter(hitBy(thing(), {0, 9, 0}));
    EXPECT_FALSE(d->frac);
    frames(1);
    EXPECT_NE(e().find("vase"), nullptr);
}

TEST_F(DestructibleTest, InARoomTheCatThatHitsItIsTheOneAndOnlyTheLogHearsOfIt) {
    Prefs::setInt("single", 0);
    Destructible* d = breakable();
    seconds(0.6f);
    EXPECT_FALSE(d->kocka) << "no look-up in a room";
    // A hit by a plain object names no cat, so even a fast one does nothing. The same speed from
    // the cat's model both links that cat and breaks the object.
    d->onCollisionEnter(hitBy(thing(), {0, 9, 0}));
    EXPECT_FALSE(d->frac);
    d->onCollisionEnter(hitBy(catModel, {0, 9, 0}));
    EXPECT_TRUE(d->frac);
    EXPECT_EQ(d->kocka.get(), cat);
    EXPECT_EQ(test::joinedCalls(), "");
    // With no calls to the cat in a room, this log line is the trace that the break leaves.
    EXPECT_TRUE(loggedContaining("[info] Fracture"));
}

TEST_F(DestructibleTest, NoSoundsOrNoBrokenVersionStillBreaksAndRemovesTheObject) {
    Destructible* quiet = breakable("quiet");
    quiet->breakSound.clear();
    Destructible* unmade = breakable("unmade", {1, 0.1f, 0});
    // The name leads to no prefab. The object must still break, pay and disappear, with the
    // missing name in the log.
    unmade->fracturedPrefab = "no_such_prefab";
    seconds(0.6f);
    quiet->onCollisionEnter(hitBy(thing(), {0, 5, 0}));
    unmade->onCollisionEnter(hitBy(thing(), {0, 5, 0}));
    EXPECT_EQ(test::joinedCalls(), "Food odmena Food odmena");
    frames(1);
    EXPECT_EQ(e().find("quiet"), nullptr);
    EXPECT_EQ(e().find("unmade"), nullptr);
    EXPECT_TRUE(loggedContaining("no_such_prefab"));
    // The second breakable kept its sound, so one clip is playing although two objects broke.
    EXPECT_EQ(playing(), std::vector<std::string>{"vase_break"}) << "only the breakable with sounds is heard";
}

TEST_F(DestructibleTest, ASceneNamesTheCatByItsObject) {
    const char* text = R"({"objects": [
      {"name": "kitty", "tag": "Player", "components": [{"type": "kockaskript"}]},
      {"name": "vase", "components": [{"type": "Destructible", "kocka": {"ref": "kitty"}, "Vaza": true,
                                        "fracturedPrefab": "test_shards", "breakSound": ["vase_break"]}]}
    ]})";
    std::string err;
    // Preparing only turns the text into a tree, or gives null and a reason; the objects appear in
    // the scene with build().
    auto tree = library.prepareText(text, "room.json", false, err);
    ASSERT_NE(tree, nullptr) << err;
    library.build(e(), *tree, &e().activeScene(), nullptr, true);
    auto* d = e().find("vase")->getComponent<Destructible>();
    // The scene names an object, and the field ends up holding the kockaskript component on it.
    ASSERT_TRUE(d->kocka);
    EXPECT_EQ(d->kocka.get()->gameObject()->name(), "kitty");
    EXPECT_TRUE(d->Vaza);

    // A reference to an object without the cat is reported where it was written.
    auto bad = library.prepareText(
        R"({"objects": [{"name": "shelf"}, {"name": "jug", "components": [{"type": "Destructible", "kocka": {"ref": "shelf"}}]}]})",
        "bad.json", false, err);
    ASSERT_NE(bad, nullptr) << err;
    // The wrong reference stops neither step: the jug is still built, with its `kocka` left empty.
    library.build(e(), *bad, &e().activeScene(), nullptr, true);
    EXPECT_FALSE(e().find("jug")->getComponent<Destructible>()->kocka);
    bool reported = false;
    // File name and reason must stand in the same log line, so that the message alone leads to the
    // mistake.
    for (auto& line : log::recent())
        reported |= line.find("bad.json") != std::string::npos &&
                    line.find("has no kockaskript") != std::string::npos;
    EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace hc::game
