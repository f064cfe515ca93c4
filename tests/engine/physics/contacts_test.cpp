// Contact events: which pairs report what, for every kind of body and every way of meeting.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "engine/physics/world.hpp"

using namespace hc::physics;

namespace {

enum class Kind { Static, Kinematic, Dynamic, StaticTrigger, KinematicTrigger, DynamicTrigger, Controller };
enum class Expect { Nothing, Collision, Trigger };
enum class Motion { Approach, Rest, Separate, Removed };

const char* name(Kind k) {
    switch (k) {
        case Kind::Static:
            return "Static";
        case Kind::Kinematic:
            return "Kinematic";
        case Kind::Dynamic:
            return "Dynamic";
        case Kind::StaticTrigger:
            return "StaticTrigger";
        case Kind::KinematicTrigger:
            return "KinematicTrigger";
        case Kind::DynamicTrigger:
            return "DynamicTrigger";
        case Kind::Controller:
            return "Controller";
    }
    return "?";
}

const char* name(Motion m) {
    switch (m) {
        case Motion::Approach:
            return "Approach";
        case Motion::Rest:
            return "Rest";
        case Motion::Separate:
            return "Separate";
        case Motion::Removed:
            return "Removed";
    }
    return "?";
}

// Which side moves: dynamic bodies are pushed by velocity, controllers by move(), the
// rest by pose.
int rank(Kind k) {
    switch (k) {
        case Kind::Dynamic:
        case Kind::DynamicTrigger:
            return 3;
        case Kind::Controller:
            return 2;
        case Kind::Kinematic:
        case Kind::KinematicTrigger:
            return 1;
        default:
            return 0;
    }
}

// Every body is 1 m wide along x: a 0.5 half-extent box or a controller of radius 0.5.
BodyId make(World& w, Kind k, float x, std::uint64_t user) {
    if (k == Kind::Controller) {
        ControllerDesc d;
        d.position = {x, 0, 0};
        d.settings.radius = 0.5f;
        d.settings.height = 2.0f;
        d.settings.stepOffset = 0.0f;
        d.userId = user;
        return w.createController(d);
    }
    BodyDesc d;
    d.pose.position = {x, 0, 0};
    d.useGravity = false;
    d.userId = user;
    d.type = k == Kind::Static || k == Kind::StaticTrigger         ? BodyType::Static
             : k == Kind::Kinematic || k == Kind::KinematicTrigger ? BodyType::Kinematic
                                                                   : BodyType::Dynamic;
    // The dynamic trigger is flagged on the body, the others on the shape: both count.
    d.trigger = k == Kind::DynamicTrigger;
    BodyId b = w.createBody(d);
    ShapeDesc s = ShapeDesc::box({0.5f, 0.5f, 0.5f});
    s.trigger = k == Kind::StaticTrigger || k == Kind::KinematicTrigger;
    s.userId = user * 10;
    w.addShape(b, s);
    return b;
}

void drive(World& w, BodyId b, Kind k, float speed, float dt) {
    const glm::vec3 step(speed * dt, 0, 0);
    switch (rank(k)) {
        case 3:
            w.setLinearVelocity(b, {speed, 0, 0});
            break;
        case 2:
            w.move(b, step);
            break;
        case 1:
            w.moveKinematic(b, {w.pose(b).position + step, {}});
            break;
        default:
            w.setPose(b, {w.pose(b).position + step, {}});
            break;
    }
}

char symbol(EventKind k) {
    switch (k) {
        case EventKind::TriggerEnter:
            return 'e';
        case EventKind::TriggerStay:
            return 's';
        case EventKind::TriggerLeave:
            return 'x';
        case EventKind::CollisionEnter:
            return 'E';
        case EventKind::CollisionStay:
            return 'S';
        case EventKind::CollisionExit:
            return 'X';
    }
    return '?';
}

// Per step: '.' for no event, or the event's symbol. Any second event in a step is an error.
std::string run(Kind ka, Kind kb, Motion motion) {
    World w;
    const bool aMoves = rank(ka) >= rank(kb);
    const Kind moverKind = aMoves ? ka : kb;
    const float gap = motion == Motion::Approach ? 0.1f : 0.0f;
    BodyId a = make(w, ka, -(1.0f + gap), 1);
    BodyId b = make(w, kb, 0.0f, 2);
    EXPECT_TRUE(a && b) << w.lastError();
    const BodyId mover = aMoves ? a : b;
    const float dir = aMoves ? 1.0f : -1.0f;  // towards the other body
    constexpr float dt = 0.02f;
    std::string out;
    for (int i = 0; i < 16; ++i) {
        float speed = 0.0f;
        if (motion == Motion::Approach) speed = 1.0f;
        if (motion == Motion::Separate && i >= 3) speed = -1.0f;
        if (motion == Motion::Removed && i == 3) w.removeBody(mover);
        if (w.contains(mover)) drive(w, mover, moverKind, speed * dir, dt);
        const auto& events = w.step(dt);
        char c = '.';
        for (const ContactEvent& e : events) {
            const bool ours = (e.userA == 1 && e.userB == 2) || (e.userA == 2 && e.userB == 1);
            EXPECT_TRUE(ours) << "unexpected pair " << e.userA << "-" << e.userB;
            if (c != '.') ADD_FAILURE() << "two events for one pair in step " << i;
            c = symbol(e.kind);
        }
        out += c;
    }
    return out;
}

std::string pattern(Expect e, Motion m) {
    if (e == Expect::Nothing) return "\\.+";
    std::string p;
    switch (m) {
        case Motion::Approach:
            p = "\\.+ES+";
            break;  // meets after a few steps, then stays
        case Motion::Rest:
            p = "ES+";
            break;  // touching from the first step
        case Motion::Separate:
            p = "ESS+X\\.+";
            break;  // pulled apart from step 4
        case Motion::Removed:
            p = "ESSX\\.+";
            break;  // removed before step 4
    }
    if (e == Expect::Trigger)
        for (char& ch : p)
            if (ch == 'E' || ch == 'S' || ch == 'X') ch = static_cast<char>(ch - 'A' + 'a');
    return p;
}

struct Pair {
    Kind a, b;
    Expect expect;
};

// Collisions need a dynamic body and no trigger; triggers need a trigger and a body that
// is dynamic or kinematic (a controller counts as kinematic).
const Pair kPairs[] = {
    {Kind::Static, Kind::Static, Expect::Nothing},
    {Kind::Static, Kind::Kinematic, Expect::Nothing},
    {Kind::Static, Kind::Dynamic, Expect::Collision},
    {Kind::Static, Kind::StaticTrigger, Expect::Nothing},
    {Kind::Static, Kind::KinematicTrigger, Expect::Trigger},
    {Kind::Static, Kind::DynamicTrigger, Expect::Trigger},
    {Kind::Static, Kind::Controller, Expect::Nothing},
    {Kind::Kinematic, Kind::Kinematic, Expect::Nothing},
    {Kind::Kinematic, Kind::Dynamic, Expect::Collision},
    {Kind::Kinematic, Kind::StaticTrigger, Expect::Trigger},
    {Kind::Kinematic, Kind::KinematicTrigger, Expect::Trigger},
    {Kind::Kinematic, Kind::DynamicTrigger, Expect::Trigger},
    {Kind::Kinematic, Kind::Controller, Expect::Nothing},
    {Kind::Dynamic, Kind::Dynamic, Expect::Collision},
    {Kind::Dynamic, Kind::StaticTrigger, Expect::Trigger},
    {Kind::Dynamic, Kind::KinematicTrigger, Expect::Trigger},
    {Kind::Dynamic, Kind::DynamicTrigger, Expect::Trigger},
    {Kind::Dynamic, Kind::Controller, Expect::Collision},
    {Kind::StaticTrigger, Kind::StaticTrigger, Expect::Nothing},
    {Kind::StaticTrigger, Kind::KinematicTrigger, Expect::Trigger},
    {Kind::StaticTrigger, Kind::DynamicTrigger, Expect::Trigger},
    {Kind::StaticTrigger, Kind::Controller, Expect::Trigger},
    {Kind::KinematicTrigger, Kind::KinematicTrigger, Expect::Trigger},
    {Kind::KinematicTrigger, Kind::DynamicTrigger, Expect::Trigger},
    {Kind::KinematicTrigger, Kind::Controller, Expect::Trigger},
    {Kind::DynamicTrigger, Kind::DynamicTrigger, Expect::Trigger},
    {Kind::DynamicTrigger, Kind::Controller, Expect::Trigger},
    {Kind::Controller, Kind::Controller, Expect::Nothing},
};

struct Case {
    Pair pair;
    Motion motion;
};

std::vector<Case> allCases() {
    std::vector<Case> v;
    for (const Pair& p : kPairs)
        for (Motion m : {Motion::Approach, Motion::Rest, Motion::Separate, Motion::Removed})
            v.push_back({p, m});
    return v;
}

class ContactTable : public ::testing::TestWithParam<Case> {};

TEST_P(ContactTable, ReportsTheExpectedEvents) {
    const Case& c = GetParam();
    const std::string seen = run(c.pair.a, c.pair.b, c.motion);
    const std::string want = pattern(c.pair.expect, c.motion);
    EXPECT_TRUE(std::regex_match(seen, std::regex(want))) << "steps: " << seen << "  expected: " << want;
}

INSTANTIATE_TEST_SUITE_P(Physics, ContactTable, ::testing::ValuesIn(allCases()), [](const auto& p) {
    return std::string(name(p.param.pair.a)) + "_" + name(p.param.pair.b) + "_" + name(p.param.motion);
});

BodyId box(World& w, BodyType t, glm::vec3 at, glm::vec3 half, std::uint64_t user, int layer = 0) {
    BodyDesc d;
    d.type = t;
    d.pose.position = at;
    d.userId = user;
    d.layer = layer;
    BodyId b = w.createBody(d);
    ShapeDesc s = ShapeDesc::box(half);
    s.userId = user * 10;
    w.addShape(b, s);
    return b;
}

// One body with a solid box and a larger trigger sphere: the box collides with the floor,
// the sphere reports trigger events, each naming its own shape.
TEST(Contacts, MixedCompoundReportsPerShape) {
    World w;
    box(w, BodyType::Static, {0, -0.5f, 0}, {5, 0.5f, 5}, 1);
    BodyDesc d;
    d.type = BodyType::Dynamic;
    d.pose.position = {0, 0.3f, 0};
    d.userId = 2;
    BodyId b = w.createBody(d);
    ShapeDesc solid = ShapeDesc::box({0.25f, 0.25f, 0.25f});
    solid.userId = 21;
    ShapeDesc sensor = ShapeDesc::sphere(0.6f, {{0, 0.1f, 0}, {}});
    sensor.trigger = true;
    sensor.userId = 22;
    w.addShape(b, solid);
    w.addShape(b, sensor);
    bool collision = false, trigger = false;
    for (int i = 0; i < 30; ++i)
        for (const ContactEvent& e : w.step(0.02f)) {
            if (e.kind == EventKind::CollisionEnter) {
                collision = true;
                EXPECT_EQ(e.shapeUserA == 21 ? e.shapeUserB : e.shapeUserA, 10u);
                EXPECT_TRUE(e.shapeUserA == 21 || e.shapeUserB == 21);
            }
            if (e.kind == EventKind::TriggerEnter) {
                trigger = true;
                EXPECT_TRUE(e.shapeUserA == 22 || e.shapeUserB == 22);
            }
        }
    EXPECT_TRUE(collision);
    EXPECT_TRUE(trigger);
    // The trigger sphere does not hold the body up: the box rests on the floor.
    EXPECT_NEAR(w.pose(b).position.y, 0.25f, 0.02f);
}

// Removing bodies while walking the events just returned is safe; their partners hear
// about it in the next step, and the removed ones never again.
// A trigger resting in something is still told about every change of the contact: its partner
// teleported, itself moved, the partner taken away.
TEST(Contacts, ATriggerAtRestFollowsEveryChangeOfItsContact) {
    World w;
    BodyDesc fd;
    fd.pose.position = {0, -0.5f, 0};
    fd.userId = 1;
    const BodyId floor = w.createBody(fd);
    w.addShape(floor, ShapeDesc::box({2, 0.5f, 2}));
    BodyDesc td;
    td.type = BodyType::Kinematic;
    td.trigger = true;
    td.pose.position = {0, 0.2f, 0};
    td.userId = 2;
    const BodyId volume = w.createBody(td);
    w.addShape(volume, ShapeDesc::box({0.3f, 0.3f, 0.3f}));
    auto next = [&](EventKind kind) {
        std::optional<glm::vec3> at;
        for (const ContactEvent& e : w.step(0.02f))
            if (e.kind == kind && e.userA + e.userB == 3) at = e.point;
        return at;
    };
    std::optional<glm::vec3> before;
    for (int i = 0; i < 10; ++i) before = next(EventKind::TriggerStay);
    ASSERT_TRUE(before);
    w.setPose(floor, {{0, -0.42f, 0}, {}});
    const auto raised = next(EventKind::TriggerStay);
    ASSERT_TRUE(raised);
    EXPECT_GT(raised->y - before->y, 0.01f);
    w.moveKinematic(volume, {{0.5f, 0.2f, 0}, {}});
    const auto moved = next(EventKind::TriggerStay);
    ASSERT_TRUE(moved);
    EXPECT_GT(moved->x - raised->x, 0.1f);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(next(EventKind::TriggerStay));
    w.setPose(floor, {{0, -10, 0}, {}});
    EXPECT_TRUE(next(EventKind::TriggerLeave));
}

// A box sliding over the floor: the contact goes on step after step, its point following the box
// (the manifold is the same one throughout, refreshed by the narrowphase).
TEST(Contacts, AContactGoingOnFollowsTheSlidingBody) {
    World w;
    box(w, BodyType::Static, {0, -0.5f, 0}, {20, 0.5f, 20}, 1);
    const BodyId b = box(w, BodyType::Dynamic, {0, 0.25f, 0}, {0.25f, 0.25f, 0.25f}, 2);
    w.setLinearVelocity(b, {3, 0, 0});
    int stays = 0;
    for (int i = 0; i < 30; ++i) {
        const float before = w.pose(b).position.x;
        for (const ContactEvent& e : w.step(0.02f)) {
            if (e.kind != EventKind::CollisionStay) continue;
            ++stays;
            const float after = w.pose(b).position.x;
            EXPECT_GT(e.point.x, std::min(before, after) - 0.3f) << "step " << i;
            EXPECT_LT(e.point.x, std::max(before, after) + 0.3f) << "step " << i;
        }
    }
    EXPECT_GT(stays, 25);
    EXPECT_GT(w.pose(b).position.x, 1.0f);
}

// A box asleep on a static shelf falls as soon as the shelf is taken away from under it, and one
// asleep on another shelf stays where it is.
TEST(Contacts, ABodyAsleepOnAShelfThatJumpsAwayFalls) {
    World w;
    const BodyId shelf = box(w, BodyType::Static, {0, -0.5f, 0}, {1, 0.5f, 1}, 1);
    box(w, BodyType::Static, {5, -0.5f, 0}, {1, 0.5f, 1}, 2);
    const BodyId onShelf = box(w, BodyType::Dynamic, {0, 0.25f, 0}, {0.25f, 0.25f, 0.25f}, 3);
    const BodyId onOther = box(w, BodyType::Dynamic, {5, 0.25f, 0}, {0.25f, 0.25f, 0.25f}, 4);
    for (int i = 0; i < 400 && !(w.isSleeping(onShelf) && w.isSleeping(onOther)); ++i) w.step(0.02f);
    ASSERT_TRUE(w.isSleeping(onShelf));
    ASSERT_TRUE(w.isSleeping(onOther));
    const float restY = w.pose(onOther).position.y;
    w.setPose(shelf, {{-5, -0.5f, 0}, {}});
    for (int i = 0; i < 25; ++i) w.step(0.02f);
    EXPECT_LT(w.pose(onShelf).position.y, -0.5f);
    EXPECT_EQ(w.pose(onOther).position.y, restY);
    EXPECT_TRUE(w.isSleeping(onOther));
}

TEST(Contacts, RemovalDuringDispatch) {
    World w;
    box(w, BodyType::Static, {0, -0.5f, 0}, {5, 0.5f, 5}, 1);
    for (int i = 0; i < 5; ++i)
        box(w, BodyType::Dynamic, {i * 1.5f - 3.0f, 0.25f, 0}, {0.25f, 0.25f, 0.25f}, 10 + i);
    std::vector<std::uint64_t> removed;
    bool dispatched = false;
    for (int s = 0; s < 5 && !dispatched; ++s) {
        const auto& events = w.step(0.02f);
        for (const ContactEvent& e : events)
            if (e.kind == EventKind::CollisionEnter) {
                const BodyId mover = e.userA == 1 ? e.bodyB : e.bodyA;
                removed.push_back(w.userId(mover));
                w.removeBody(mover);
                dispatched = true;
            }
    }
    ASSERT_EQ(removed.size(), 5u);
    EXPECT_EQ(w.bodyCount(), 1u);
    std::vector<std::uint64_t> exited;
    for (const ContactEvent& e : w.step(0.02f)) {
        EXPECT_EQ(e.kind, EventKind::CollisionExit);
        exited.push_back(e.userA == 1 ? e.userB : e.userA);
    }
    std::sort(exited.begin(), exited.end());
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(exited, removed);
    EXPECT_TRUE(w.step(0.02f).empty());
}

// Disabling a shape ends its contacts like a removal; enabling it starts them again.
TEST(Contacts, DisabledShapeEndsAndResumes) {
    World w;
    box(w, BodyType::Static, {0, 0, 0}, {1, 1, 1}, 1);
    BodyDesc d;
    d.type = BodyType::Kinematic;
    d.userId = 2;
    BodyId k = w.createBody(d);
    ShapeDesc s = ShapeDesc::sphere(0.5f);
    s.trigger = true;
    ShapeId sensor = w.addShape(k, s);
    ASSERT_EQ(w.step(0.02f).size(), 1u);
    ASSERT_TRUE(w.setShapeEnabled(sensor, false));
    const auto& ended = w.step(0.02f);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].kind, EventKind::TriggerLeave);
    EXPECT_TRUE(w.step(0.02f).empty());
    w.setShapeEnabled(sensor, true);
    const auto& again = w.step(0.02f);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].kind, EventKind::TriggerEnter);

    // The same for the whole body; a disabled body is not found by queries either.
    w.setEnabled(k, false);
    const auto& off = w.step(0.02f);
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0].kind, EventKind::TriggerLeave);
    QueryFilter all;
    all.hitTriggers = true;
    all.ignore = BodyId{0, 1};  // the static box
    EXPECT_FALSE(w.lineCast({0, 5, 0}, {0, -5, 0}, all));
    w.setEnabled(k, true);
    EXPECT_TRUE(w.lineCast({0, 5, 0}, {0, -5, 0}, all));
    const auto& on = w.step(0.02f);
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0].kind, EventKind::TriggerEnter);
}

// Layers that do not collide, and an ignored pair, pass through each other without events.
TEST(Contacts, LayersAndIgnoredPairs) {
    World w;
    box(w, BodyType::Static, {0, -0.5f, 0}, {5, 0.5f, 5}, 1, 3);
    BodyId ghost = box(w, BodyType::Dynamic, {-2, 0.3f, 0}, {0.25f, 0.25f, 0.25f}, 2, 4);
    BodyId friendly = box(w, BodyType::Dynamic, {2, 0.3f, 0}, {0.25f, 0.25f, 0.25f}, 3, 0);
    BodyId landed = box(w, BodyType::Dynamic, {0, 0.3f, 0}, {0.25f, 0.25f, 0.25f}, 4, 0);
    w.setLayersCollide(3, 4, false);
    w.setIgnoreCollision(friendly, BodyId{0, 1});  // the floor is the first body
    EXPECT_FALSE(w.layersCollide(4, 3));
    for (int i = 0; i < 50; ++i)
        for (const ContactEvent& e : w.step(0.02f)) {
            EXPECT_TRUE(e.userA == 4 || e.userB == 4) << e.userA << "-" << e.userB;
        }
    EXPECT_LT(w.pose(ghost).position.y, -1.0f);
    EXPECT_LT(w.pose(friendly).position.y, -1.0f);
    EXPECT_NEAR(w.pose(landed).position.y, 0.25f, 0.02f);
}

}  // namespace
