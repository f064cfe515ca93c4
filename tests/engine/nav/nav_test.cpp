// The navigation grid on small rooms built from static boxes: what a cat can reach by
// walking, by a jump and by dropping off an edge, and what it cannot.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <memory>

#include "engine/nav/nav_grid.hpp"
#include "engine/nav/nav_physics.hpp"

namespace {
using namespace hc;
using nav::LinkKind;

class Room : public ::testing::Test {
  protected:
    std::unique_ptr<physics::World> world = std::make_unique<physics::World>();
    // A solid box by its centre and full size.
    physics::BodyId box(glm::vec3 centre, glm::vec3 size,
                        physics::BodyType type = physics::BodyType::Static) {
        physics::BodyDesc d;
        d.type = type;
        d.pose.position = centre;
        physics::BodyId id = world->createBody(d);
        world->addShape(id, physics::ShapeDesc::box(size * 0.5f));
        return id;
    }
    // A floor slab whose top is at `top`.
    void floor(float x0, float x1, float z0, float z1, float top = 0.0f) {
        box({(x0 + x1) / 2, top - 0.25f, (z0 + z1) / 2}, {x1 - x0, 0.5f, z1 - z0});
    }
    // A box by its centre and full size, turned about z by `degrees`.
    void tilted(glm::vec3 centre, glm::vec3 size, float degrees) {
        physics::BodyDesc d;
        d.pose.position = centre;
        d.pose.rotation = glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1));
        physics::BodyId id = world->createBody(d);
        world->addShape(id, physics::ShapeDesc::box(size * 0.5f));
    }
    nav::Grid grid;
    void build(float x0 = -3, float x1 = 3, float z0 = -3, float z1 = 3, nav::Settings s = {}) {
        nav::WorldProbe probe(*world);
        nav::Bounds b{x0, z0, x1, z1, 4.0f, -1.0f};
        grid.build(probe, b, s);
    }
    static bool uses(const nav::Path& p, LinkKind k) {
        for (const auto& s : p.steps)
            if (s.kind == k) return true;
        return false;
    }
};

TEST_F(Room, ShelfIsReachedOnlyByAJumpAndLeftByADrop) {
    floor(-3, 3, -3, 3);
    box({1.5f, 0.4f, 0}, {1.0f, 0.8f, 0.6f});   // a shelf 0.8 m high
    box({-1.5f, 1.0f, 0}, {1.0f, 2.0f, 0.6f});  // a cupboard far too high to jump on
    box({1.4f, 0.9f, 0.0f}, {0.1f, 0.2f, 0.1f}, physics::BodyType::Dynamic);  // a vase: not in the way
    build();
    const glm::vec3 start{0, 0, -2}, shelf{1.5f, 0.8f, 0}, cupboard{-1.5f, 2.0f, 0};
    ASSERT_NE(grid.at(shelf, 0.05f), nav::kNoNode) << grid.summary();
    const nav::Path up = grid.findPath(start, shelf);
    ASSERT_TRUE(up.found());
    EXPECT_NEAR(up.steps.back().position.y, 0.8f, 0.02f);
    EXPECT_TRUE(uses(up, LinkKind::Jump));
    const nav::Path down = grid.findPath(shelf, start);
    ASSERT_TRUE(down.found());
    EXPECT_TRUE(uses(down, LinkKind::Drop));
    EXPECT_FALSE(uses(down, LinkKind::Jump));
    // The cupboard's top is a place, but no link leads there.
    const std::uint32_t top = grid.at(cupboard, 0.05f);
    ASSERT_NE(top, nav::kNoNode);
    EXPECT_FALSE(grid.findPath(grid.nearest(start), top).found());
}

TEST_F(Room, StairsLeadUpToALandingAboveTheRoom) {
    floor(-3, 4.5f, -3, 3);
    // The storey above: a landing over the left of the room, 2.5 m up, open over the stairwell.
    box({-1.5f, 2.4f, 0}, {3.0f, 0.2f, 6.0f});
    // The flight's ramp, 4 m long, from the floor at x = 4 up to the landing's edge at x = 0.
    const float slope = std::atan2(2.5f, 4.0f);
    tilted({2.0f + 0.05f * std::sin(slope), 1.25f - 0.05f * std::cos(slope), 2.0f},
           {std::hypot(4.0f, 2.5f), 0.1f, 1.0f}, -glm::degrees(slope));
    // A table under the landing.
    box({-1.9f, 0.38f, -2.0f}, {1.2f, 0.76f, 0.8f});
    nav::Settings s;
    s.maxSlope = 40;
    s.jumpUp = 2.0f;  // a full charge: the landing is still out of reach from the table
    build(-3, 4.5f, -3, 3, s);

    // One column, two storeys: the floor under the landing and the landing are two places.
    const glm::vec3 below{-1.5f, 0, 0}, landing{-1.5f, 2.5f, 0};
    const std::uint32_t a = grid.at(below, 0.05f), b = grid.at(landing, 0.05f);
    ASSERT_NE(a, nav::kNoNode) << grid.summary();
    ASSERT_NE(b, nav::kNoNode);
    EXPECT_NE(a, b);
    EXPECT_NEAR(grid.node(grid.nearest(landing + glm::vec3(0, 0.1f, 0))).position.y, 2.5f, 0.02f);

    // Up by the flight: the landing is walked onto, never jumped to through its floor from below
    // (from the table a jump would reach its height). The table under it is left by a drop.
    struct Case {
        const char* from;
        glm::vec3 start;
        bool offTheTable;
    };
    for (const Case c : {Case{"the room", {3.0f, 0, -2.0f}, false}, Case{"under the landing", below, false},
                         Case{"the table under the landing", {-1.9f, 0.76f, -2.0f}, true}}) {
        SCOPED_TRACE(c.from);
        const nav::Path p = grid.findPath(c.start, landing);
        ASSERT_TRUE(p.found());
        EXPECT_NEAR(p.steps.back().position.y, 2.5f, 0.02f);
        bool onFlight = false, arrived = false;
        for (const auto& st : p.steps) {
            onFlight = onFlight || (st.position.y > 0.8f && st.position.y < 2.0f && st.position.x > 0.5f);
            if (!arrived && st.position.y > 2.4f) {
                arrived = true;
                EXPECT_EQ(st.kind, LinkKind::Walk) << st.position.x << ", " << st.position.z;
            }
        }
        EXPECT_TRUE(onFlight);
        if (c.offTheTable) {
            EXPECT_EQ(p.steps[0].position.y, 0.76f);
            std::size_t i = 1;
            while (i < p.steps.size() && p.steps[i].kind == LinkKind::Walk) ++i;
            ASSERT_LT(i, p.steps.size());
            EXPECT_EQ(p.steps[i].kind, LinkKind::Drop);
            EXPECT_NEAR(p.steps[i].position.y, 0.0f, 0.02f);
        }
    }
    // And down again: off the landing by the stairs or over its edge, to the floor of the room.
    const nav::Path down = grid.findPath(landing, {3.0f, 0, -2.0f});
    ASSERT_TRUE(down.found());
    EXPECT_NEAR(down.steps.back().position.y, 0.0f, 0.02f);
}

TEST_F(Room, AnEdgeUnderALowOverhangIsNotWalkedOff) {
    floor(-3, 3, -3, 3);
    box({0, 0.5f, 0}, {1.0f, 1.0f, 2.0f});  // a platform 1 m high, its east edge at x = 0.5
    // East of it, a window's sill 0.3 m above the platform (and its header, so the sill is no
    // place to stand): no room for the cat to walk off under it.
    box({1.0f, 1.55f, 0.5f}, {1.0f, 0.5f, 1.0f});
    box({1.0f, 2.2f, 0.5f}, {1.0f, 0.4f, 1.0f});
    build();
    // Drops east off the platform: none to the floor under the sill.
    bool underSill = false, elsewhere = false;
    for (float x = -0.45f; x < 0.5f; x += 0.1f)
        for (float z = -0.95f; z < 1.0f; z += 0.1f) {
            const std::uint32_t n = grid.at({x, 1.0f, z}, 0.05f);
            if (n == nav::kNoNode) continue;
            for (const nav::Link& l : grid.links(n)) {
                const glm::vec3 to = grid.node(l.to).position;
                if (l.kind == LinkKind::Drop && to.x > 0.5f)
                    (to.z > 0 && to.z < 1 ? underSill : elsewhere) = true;
            }
        }
    EXPECT_FALSE(underSill);
    EXPECT_TRUE(elsewhere);  // where the sill does not reach, the edge is walked off as before
}

TEST_F(Room, AWayKeepsOffTheSideOfABlockWhereTheRoomAllows) {
    // A knee-high block (a flight's side at its foot): the cat's body would rub along it on a
    // way drawn at the least clearance, so the way bends out into the open room.
    floor(-3, 3, -3, 3);
    box({0, 0.15f, 0.5f}, {2.0f, 0.3f, 1.0f});
    build();
    const nav::Path p = grid.findPath({-2, 0, -0.25f}, {2, 0, -0.25f});
    ASSERT_TRUE(p.found());
    float nearest = 1e9f;
    for (const auto& s : p.steps)
        if (std::abs(s.position.x) < 0.5f) nearest = std::min(nearest, -s.position.z);
    EXPECT_GE(nearest, 0.35f);
}

TEST_F(Room, DoorwayOpenAndClosed) {
    floor(-3, 3, -3, 3);
    // A wall across the room at z = 0 with a 0.7 m doorway at x = 0.65 .. 1.35.
    box({-1.175f, 1.25f, 0}, {3.65f, 2.5f, 0.2f});
    box({2.175f, 1.25f, 0}, {1.65f, 2.5f, 0.2f});
    build();
    const glm::vec3 a{-2, 0, -2}, b{-2, 0, 2};
    const nav::Path open = grid.findPath(a, b);
    ASSERT_TRUE(open.found());
    EXPECT_FALSE(uses(open, LinkKind::Jump));
    bool throughDoor = false;
    for (const auto& s : open.steps)
        if (std::abs(s.position.z) < 0.15f) throughDoor = std::abs(s.position.x - 1.0f) < 0.3f;
    EXPECT_TRUE(throughDoor);

    box({1.0f, 1.25f, 0}, {0.7f, 2.5f, 0.1f});  // the door shut
    build();
    EXPECT_FALSE(grid.findPath(a, b).found());

    // Ajar: a gap narrower than the cat is neither walked nor jumped through.
    world = std::make_unique<physics::World>();
    floor(-3, 3, -3, 3);
    box({-1.175f, 1.25f, 0}, {3.65f, 2.5f, 0.2f});
    box({2.175f, 1.25f, 0}, {1.65f, 2.5f, 0.2f});
    box({0.9f, 1.25f, 0}, {0.5f, 2.5f, 0.1f});
    build();
    EXPECT_FALSE(grid.findPath(a, b).found());
}

TEST_F(Room, GapsNarrowEnoughAreJumpedWiderOnesAreNot) {
    struct Case {
        float gap;
        bool crossed;
    };
    for (const Case c : {Case{0.3f, true}, Case{0.5f, true}, Case{1.0f, false}}) {
        SCOPED_TRACE(c.gap);
        world = std::make_unique<physics::World>();
        // Two platforms over a pit.
        floor(-3, -c.gap / 2, -1, 1);
        floor(c.gap / 2, 3, -1, 1);
        build(-3, 3, -1, 1);
        const nav::Path p = grid.findPath({-2, 0, 0}, {2, 0, 0});
        EXPECT_EQ(p.found(), c.crossed) << grid.summary();
        if (p.found()) {
            EXPECT_TRUE(uses(p, LinkKind::Jump));
        }
    }
}

TEST_F(Room, FollowingAMovingTargetCatchesIt) {
    floor(-4, 4, -4, 4);
    box({0, 0.5f, 0}, {1.6f, 1.0f + 1.5f, 1.6f});  // a pillar to go round
    build(-4, 4, -4, 4);
    nav::Follower follow;
    glm::vec3 agent{-3, 0, -3};
    const float dt = 0.05f, speed = 1.2f;
    bool caught = false;
    for (int tick = 0; tick < 400 && !caught; ++tick) {
        const float t = tick * dt;
        // The target circles the pillar at half the agent's speed.
        const float a = 0.6f / 2.5f * t;
        const glm::vec3 target{2.5f * std::sin(a), 0, 2.5f * std::cos(a)};
        if (tick % 5 == 0) {
            nav::Path p = grid.findPath(agent, target);
            ASSERT_TRUE(p.found()) << "at tick " << tick;
            EXPECT_LT(glm::length(p.steps.back().position - target), 0.25f);
            follow.setPath(std::move(p));
        }
        const nav::Steer s = follow.update(agent);
        glm::vec3 d = s.aim - agent;
        d.y = 0;
        if (glm::length(d) > 1e-4f) agent += glm::normalize(d) * std::min(speed * dt, glm::length(d));
        // Never through the pillar.
        ASSERT_FALSE(std::abs(agent.x) < 0.8f && std::abs(agent.z) < 0.8f) << "at tick " << tick;
        caught = glm::length(agent - target) < 0.3f;
    }
    EXPECT_TRUE(caught);
}

}  // namespace
