// Mice scurry away from a running cat, turn aside from walls, are not bothered by a stalking
// cat, and once cornered are caught by the cat's own contact rule.
#include <gtest/gtest.h>

#include "game/gameplay/mouse_flee.hpp"
#include "tests/game/gameplay/cat_fixture.hpp"

namespace hc::game {
namespace {

using test::CatLevel;

struct MouseLevel : CatLevel {
    MouseLevel() : CatLevel("dum1") {
        mouse = e().createObject("GIANT_mouse");
        mouse->setPosition({0, 0, 2});
        mouse->addComponent<BoxCollider>()->size = {0.15f, 0.12f, 0.25f};
        flee = mouse->addComponent<MyskaUtek>();
        frames(2);
    }
    GameObject* wall(Vec3 centre, Vec3 size) {
        GameObject* g = e().createObject("wall");
        g->setPosition(centre);
        g->addComponent<BoxCollider>()->size = size;
        return g;
    }
    GameObject* mouse;
    MyskaUtek* flee;
};

TEST(Mouse, AStalkingCatGetsCloseAndCatchesIt) {
    MouseLevel l;
    Input::setAxis("Vertical", 0.6f);  // a walk: 0.72 m/s
    ASSERT_TRUE(l.until([&] { return l.cat->mysi == 1; }, 300));
    EXPECT_FALSE(l.flee->fleeing());
    EXPECT_FALSE(l.mouse->activeSelf());
}

TEST(Mouse, ARunningCatSendsItOffAlongTheFloor) {
    MouseLevel l;
    Input::setAxis("Vertical", 1);
    l.frames(40);  // the cat is running before it gets close
    ASSERT_TRUE(l.until([&] { return l.flee->fleeing(); }, 200));
    const Vec3 start = l.mouse->position();
    l.frames(20);
    EXPECT_GT(l.mouse->position().z, start.z + 0.4f) << "straight away from the cat";
    EXPECT_FLOAT_EQ(l.mouse->position().y, start.y) << "along the floor";
    Input::setAxis("Vertical", 0);
    l.frames(150);  // the scare wears off
    EXPECT_FALSE(l.flee->fleeing());
    EXPECT_EQ(l.cat->mysi, 0);
}

TEST(Mouse, AWallTurnsItAsideAndACornerTrapsIt) {
    MouseLevel l;
    // A wall just behind the mouse, across its way: it slips off to the side.
    l.wall({0, 0.5f, 2.45f}, {1.6f, 1, 0.1f});
    Input::setAxis("Vertical", 1);
    l.frames(40);
    ASSERT_TRUE(l.until([&] { return l.flee->fleeing(); }, 200));
    // Along the wall and round its end, never through it.
    for (int i = 0; i < 40; ++i) {
        l.frames(1);
        const Vec3 m = l.mouse->position();
        if (std::fabs(m.x) < 0.85f) {
            ASSERT_LT(m.z, 2.4f - 0.05f) << "frame " << i;
        }
    }
    EXPECT_GT(std::fabs(l.mouse->position().x), 0.5f);
}

TEST(Mouse, CorneredItIsCaught) {
    MouseLevel l;
    // A box open only towards the cat.
    l.wall({0, 0.5f, 2.4f}, {1.0f, 1, 0.1f});
    l.wall({-0.4f, 0.5f, 2.0f}, {0.1f, 1, 0.9f});
    l.wall({0.4f, 0.5f, 2.0f}, {0.1f, 1, 0.9f});
    Input::setAxis("Vertical", 1);
    bool cornered = false;
    ASSERT_TRUE(l.until(
        [&] {
            cornered = cornered || l.flee->cornered();
            return l.cat->mysi == 1;
        },
        400));
    EXPECT_TRUE(cornered);
    EXPECT_FALSE(l.mouse->activeSelf());
}

TEST(Mouse, ACatOnAnotherStoreyDoesNotScareIt) {
    MouseLevel l;
    // The mouse on a floor 2.5 m up, straight over the cat's run.
    l.wall({0, 2.0f, 2.0f}, {3, 0.2f, 3});
    l.mouse->setPosition({0, 2.1f, 2});
    Input::setAxis("Vertical", 1);
    for (int i = 0; i < 160; ++i) {
        l.frames(1);
        ASSERT_FALSE(l.flee->fleeing()) << "frame " << i;
    }
    EXPECT_GT(l.body->position().z, 2.5f) << "the cat ran right under it";
}

TEST(Mouse, ItDoesNotRunOffAnEdge) {
    MouseLevel l;
    // The mouse on a table top ending just behind it: away from the cat is a drop.
    l.wall({0, 0.35f, 2.0f}, {2, 0.7f, 0.7f});
    l.mouse->setPosition({0, 0.7f, 2});
    Input::setAxis("Vertical", 1);
    ASSERT_TRUE(l.until([&] { return l.flee->fleeing(); }, 200));
    for (int i = 0; i < 60 && l.mouse->activeSelf(); ++i) {
        l.frames(1);
        ASSERT_LT(l.mouse->position().z, 2.35f) << "frame " << i;
        ASSERT_LT(std::fabs(l.mouse->position().x), 1.0f) << "frame " << i;
    }
}

}  // namespace
}  // namespace hc::game
