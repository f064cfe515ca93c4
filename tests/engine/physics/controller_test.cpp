// Character controller: walking, slopes, steps, walls, ceilings, platforms and fast runs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/physics/world.hpp"

using namespace hc::physics;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kRadius = 0.25f;
constexpr float kSkin = 0.01f;
constexpr float kStepOffset = 0.3f;

// The controller's position is its foot: the capsule (radius 0.25, height 1) sits on it.
ControllerDesc catLike(glm::vec3 position) {
    ControllerDesc d;
    d.position = position;
    d.settings.center = {0.0f, 0.5f, 0.0f};
    d.settings.radius = kRadius;
    d.settings.height = 1.0f;
    d.settings.slopeLimit = 45.0f;
    d.settings.stepOffset = kStepOffset;
    d.settings.skinWidth = kSkin;
    d.userId = 99;
    return d;
}

BodyId staticBox(World& w, glm::vec3 centre, glm::vec3 half, std::uint64_t user,
                 glm::quat rot = glm::quat(1, 0, 0, 0)) {
    BodyDesc d;
    d.pose = {centre, rot};
    d.userId = user;
    BodyId b = w.createBody(d);
    w.addShape(b, ShapeDesc::box(half));
    return b;
}

// Floor with its top face at y = 0.
void floorAt0(World& w) {
    staticBox(w, {0, -0.5f, 0}, {20, 0.5f, 20}, 1);
}

// A ramp rising towards +x from the floor at x = x0, at `degrees`.
void ramp(World& w, float x0, float degrees) {
    const float a = glm::radians(degrees);
    const glm::vec2 half(4.0f, 0.5f);
    // Put the upper-left corner of the rotated box's top face at (x0, 0).
    const glm::vec2 corner(-half.x, half.y);
    const glm::vec2 rotated(corner.x * std::cos(a) - corner.y * std::sin(a),
                            corner.x * std::sin(a) + corner.y * std::cos(a));
    staticBox(w, {x0 - rotated.x, -rotated.y, 0}, {half.x, half.y, 3}, 2,
              glm::angleAxis(a, glm::vec3(0, 0, 1)));
}

// Height of the foot of a capsule resting on the ramp at axis position x.
float footOnRamp(float x, float x0, float degrees) {
    const float a = glm::radians(degrees);
    return (x - x0) * std::tan(a) + (kRadius + kSkin) / std::cos(a) - kRadius;
}

struct Case {
    std::string name;
    std::function<void(World&)> build;
    glm::vec3 start;
    glm::vec3 perFrame;  // displacement of every move
    int frames;
    glm::vec3 expect;  // NaN components are not checked
    float tolerance;
    bool grounded;
    // Runs before every move; may carry the controller or move the scene.
    std::function<void(World&, BodyId, int)> beforeMove = nullptr;
    // Checked after every move.
    std::function<void(World&, BodyId, int)> invariant = nullptr;
    std::function<void(World&, BodyId)> adjust = nullptr;  // once, before the first move
};

class ControllerTable : public ::testing::TestWithParam<Case> {};

TEST_P(ControllerTable, EndsWhereExpected) {
    const Case& c = GetParam();
    World w;
    c.build(w);
    BodyId ctrl = w.createController(catLike(c.start));
    ASSERT_TRUE(ctrl) << w.lastError();
    if (c.adjust) c.adjust(w, ctrl);
    for (int f = 0; f < c.frames; ++f) {
        if (c.beforeMove) c.beforeMove(w, ctrl, f);
        w.move(ctrl, c.perFrame);
        if (c.invariant) c.invariant(w, ctrl, f);
    }
    const glm::vec3 p = w.pose(ctrl).position;
    for (int i = 0; i < 3; ++i)
        if (!std::isnan(c.expect[i])) {
            EXPECT_NEAR(p[i], c.expect[i], c.tolerance) << "axis " << i;
        }
    EXPECT_EQ(w.isGrounded(ctrl), c.grounded);
}

const float kWallFace = 1.0f;

std::vector<Case> cases() {
    std::vector<Case> v;
    // Lands on the floor and walks on it at full speed.
    v.push_back({"FlatFloor", floorAt0, {0, 0.3f, 0}, {0.1f, -0.05f, 0}, 20, {2.0f, kSkin, 0}, 1e-3f, true});
    // 43 degrees with a 45 degree limit: walked up at full horizontal speed.
    v.push_back({"SlopeJustUnderLimit",
                 [](World& w) {
                     floorAt0(w);
                     ramp(w, 1.0f, 43.0f);
                 },
                 {0, 0.01f, 0},
                 {0.1f, -0.05f, 0},
                 25,
                 {2.5f, footOnRamp(2.5f, 1.0f, 43.0f), 0},
                 2e-3f,
                 true});
    // 47 degrees: a wall. The controller stays on the floor in front of it.
    v.push_back({"SlopeJustOverLimit",
                 [](World& w) {
                     floorAt0(w);
                     ramp(w, 1.0f, 47.0f);
                 },
                 {0, 0.01f, 0},
                 {0.1f, -0.05f, 0},
                 25,
                 {kNaN, kSkin, 0},
                 1e-3f,
                 true,
                 nullptr,
                 [](World& w, BodyId c, int) { EXPECT_LT(w.pose(c).position.x, 1.0f); }});
    // Standing on the too-steep slope: slides down to the floor, not grounded on the way.
    v.push_back({"SlidesOffTooSteepSlope",
                 [](World& w) {
                     floorAt0(w);
                     ramp(w, 1.0f, 60.0f);
                 },
                 {1.6f, 1.4f, 0},
                 {0, -0.1f, 0},
                 80,
                 {kNaN, kSkin, 0},
                 1e-3f,
                 true,
                 nullptr,
                 [](World& w, BodyId c, int f) {
                     if (f < 5) {
                         EXPECT_FALSE(w.isGrounded(c)) << "frame " << f;
                     }
                     EXPECT_LE(w.pose(c).position.x, 1.6f);
                     if (f == 79) {
                         EXPECT_LT(w.pose(c).position.x, 1.2f);  // down at the foot of the slope
                     }
                 }});
    // The same slope becomes walkable when the limit is raised at run time.
    v.push_back({"SlopeLimitRaisedAtRunTime",
                 [](World& w) {
                     floorAt0(w);
                     ramp(w, 1.0f, 47.0f);
                 },
                 {0, 0.01f, 0},
                 {0.1f, -0.05f, 0},
                 25,
                 {2.5f, footOnRamp(2.5f, 1.0f, 47.0f), 0},
                 2e-3f,
                 true,
                 nullptr,
                 nullptr,
                 [](World& w, BodyId c) {
                     ControllerSettings s = w.controllerSettings(c);
                     s.slopeLimit = 65.0f;
                     ASSERT_TRUE(w.setControllerSettings(c, s));
                 }});
    // A 0.28 step with a 0.3 step offset is climbed; the walk continues on top.
    v.push_back({"StepJustUnderOffset",
                 [](World& w) {
                     floorAt0(w);
                     staticBox(w, {3, 0.14f, 0}, {2, 0.14f, 2}, 3);
                 },
                 {0, 0.01f, 0},
                 {0.1f, -0.05f, 0},
                 20,
                 {kNaN, 0.28f + kSkin, 0},
                 1e-3f,
                 true,
                 nullptr,
                 [](World& w, BodyId c, int f) {
                     // Climbing may cost part of one frame's progress, no more.
                     if (f == 19) {
                         EXPECT_GT(w.pose(c).position.x, 2.0f - 0.1f);
                     }
                 }});
    // A 0.33 step blocks.
    v.push_back({"StepJustOverOffset",
                 [](World& w) {
                     floorAt0(w);
                     staticBox(w, {3, 0.165f, 0}, {2, 0.165f, 2}, 3);
                 },
                 {0, 0.01f, 0},
                 {0.1f, -0.05f, 0},
                 20,
                 {1.0f - kRadius - kSkin, kSkin, 0},
                 2e-3f,
                 true});
    // Walls at x = 1 and z = 1: a diagonal walk ends in the corner, clear of both.
    v.push_back({"Corner",
                 [](World& w) {
                     floorAt0(w);
                     staticBox(w, {kWallFace + 0.5f, 1, 0}, {0.5f, 1, 5}, 4);
                     staticBox(w, {0, 1, kWallFace + 0.5f}, {5, 1, 0.5f}, 5);
                 },
                 {0, 0.01f, 0},
                 {0.1f, -0.05f, 0.1f},
                 30,
                 {kWallFace - kRadius - kSkin, kSkin, kWallFace - kRadius - kSkin},
                 2e-3f,
                 true,
                 nullptr,
                 [](World& w, BodyId c, int f) {
                     if (f != 29) return;
                     std::vector<std::uint64_t> users;
                     for (const ControllerHit& h : w.controllerHits(c)) users.push_back(h.userId);
                     EXPECT_NE(std::find(users.begin(), users.end(), 4u), users.end());
                     EXPECT_NE(std::find(users.begin(), users.end(), 5u), users.end());
                 }});
    // Moving up into a ceiling at y = 1.3 stops with the head a skin below it.
    v.push_back({"Ceiling",
                 [](World& w) {
                     floorAt0(w);
                     staticBox(w, {0, 1.8f, 0}, {5, 0.5f, 5}, 6);
                 },
                 {0, 0.01f, 0},
                 {0, 0.05f, 0},
                 10,
                 {0, 1.3f - 1.0f - kSkin, 0},
                 1e-3f,
                 false,
                 nullptr,
                 [](World& w, BodyId c, int) { EXPECT_LE(w.pose(c).position.y + 1.0f, 1.3f); }});
    // A platform moving up and sideways: the controller is carried (set position each frame,
    // as a re-parented object is) and stays on it, grounded, at the same offset.
    v.push_back({"MovingPlatformCarried",
                 [](World& w) {
                     BodyDesc d;
                     d.type = BodyType::Kinematic;
                     d.pose.position = {0, 0.25f, 0};
                     d.userId = 7;
                     w.addShape(w.createBody(d), ShapeDesc::box({1, 0.25f, 1}));
                 },
                 {0.2f, 0.5f + kSkin, 0},
                 {0, -0.05f, 0},
                 50,
                 {0.2f + 50 * 0.02f, 0.5f + 50 * 0.01f + kSkin, 0},
                 2e-3f,
                 true,
                 [](World& w, BodyId c, int) {
                     // The platform is the first body created.
                     const BodyId platform{0, 1};
                     const glm::vec3 delta(0.02f, 0.01f, 0);
                     w.moveKinematic(platform, {w.pose(platform).position + delta, {}});
                     w.step(0.02f);
                     w.setPose(c, {w.pose(c).position + delta, {}});
                 },
                 [](World& w, BodyId c, int f) { EXPECT_TRUE(w.isGrounded(c)) << "frame " << f; }});
    // A platform rising into a controller that is not carried pushes it up; it never sinks in.
    v.push_back({"PlatformRisesIntoController",
                 [](World& w) {
                     BodyDesc d;
                     d.type = BodyType::Kinematic;
                     d.pose.position = {0, 0.25f, 0};
                     w.addShape(w.createBody(d), ShapeDesc::box({1, 0.25f, 1}));
                 },
                 {0, 0.5f + kSkin, 0},
                 {0, -0.05f, 0},
                 30,
                 {0, kNaN, 0},
                 1e-3f,
                 true,
                 [](World& w, BodyId, int) {
                     const BodyId platform{0, 1};
                     w.moveKinematic(platform, {w.pose(platform).position + glm::vec3(0, 0.03f, 0), {}});
                     w.step(0.02f);
                 },
                 [](World& w, BodyId c, int) {
                     const float top = w.pose(BodyId{0, 1}).position.y + 0.25f;
                     EXPECT_GE(w.pose(c).position.y, top - 1e-3f);
                     EXPECT_LE(w.pose(c).position.y, top + kSkin + 1e-3f);
                 }});
    // Running at 10 m/s at 60 Hz into a 2 cm wall: never passes it.
    v.push_back({"NoTunnellingThroughThinWall",
                 [](World& w) {
                     floorAt0(w);
                     staticBox(w, {2.01f, 1, 0}, {0.01f, 1, 5}, 8);
                 },
                 {0, 0.01f, 0},
                 {10.0f / 60.0f, -0.05f, 0},
                 60,
                 {2.0f - kRadius - kSkin, kSkin, 0},
                 2e-3f,
                 true,
                 nullptr,
                 [](World& w, BodyId c, int) { EXPECT_LT(w.pose(c).position.x + kRadius, 2.0f); }});
    return v;
}

INSTANTIATE_TEST_SUITE_P(Physics, ControllerTable, ::testing::ValuesIn(cases()),
                         [](const auto& p) { return p.param.name; });

// The cat's own capsule set-up at run time: centre, height and radius change where it stands.
TEST(Controller, SettingsChangeAtRunTime) {
    World w;
    floorAt0(w);
    BodyId c = w.createController(catLike({0, 0.01f, 0}));
    ControllerSettings s = w.controllerSettings(c);
    s.center = {0, 0.2f, 0.02f};
    s.height = 0.45f;
    s.radius = 0.1f;
    ASSERT_TRUE(w.setControllerSettings(c, s));
    for (int i = 0; i < 5; ++i) w.move(c, {0, -0.05f, 0});
    // Capsule bottom (centre 0.2 - half height 0.225) rests a skin above the floor.
    EXPECT_NEAR(w.pose(c).position.y, kSkin + 0.025f, 1e-3f);
    EXPECT_TRUE(w.isGrounded(c));

    s.radius = -1.0f;
    EXPECT_FALSE(w.setControllerSettings(c, s));
    EXPECT_NE(w.lastError().find("radius"), std::string::npos);
    EXPECT_EQ(w.controllerSettings(c).radius, 0.1f);
}

// Grounded reflects the last move: a move without a downward part off a ledge is airborne.
TEST(Controller, GroundedComesFromTheLastMove) {
    World w;
    staticBox(w, {0, -0.5f, 0}, {1, 0.5f, 1}, 1);  // a table top 2 m wide at y = 0
    BodyId c = w.createController(catLike({0, 0.01f, 0}));
    EXPECT_FALSE(w.isGrounded(c));  // no move yet
    w.move(c, {0, -0.02f, 0});
    EXPECT_TRUE(w.isGrounded(c));
    MoveResult r = w.move(c, {0, 0.1f, 0});
    EXPECT_FALSE(w.isGrounded(c));
    EXPECT_FALSE(r.below);
    w.move(c, {0, -0.2f, 0});
    EXPECT_TRUE(w.isGrounded(c));
    // Walk off the edge: the step offset keeps it on the ground only while there is ground.
    for (int i = 0; i < 20; ++i) w.move(c, {0.1f, -0.05f, 0});
    EXPECT_FALSE(w.isGrounded(c));
    EXPECT_LT(w.pose(c).position.y, 0.0f);
}

// Teleporting into a wall: the next move pushes the capsule out instead of sticking.
TEST(Controller, RecoversFromPenetration) {
    World w;
    floorAt0(w);
    staticBox(w, {1.5f, 1, 0}, {0.5f, 1, 5}, 4);  // face at x = 1
    BodyId c = w.createController(catLike({0, 0.01f, 0}));
    w.setPose(c, {{0.9f, 0.01f, 0}, {}});  // 0.15 inside the wall
    w.move(c, {0, -0.05f, 0});
    EXPECT_LE(w.pose(c).position.x, 1.0f - kRadius + 1e-3f);
    EXPECT_GT(w.pose(c).position.x, 0.6f);
    EXPECT_TRUE(w.isGrounded(c));
}

// The cat's own colliders overlap its capsule: ignored (by pair or by layer) they neither
// push it out nor block it, while the same box on a colliding layer does.
TEST(Controller, OwnCollidersDoNotHitIt) {
    for (int mode = 0; mode < 3; ++mode) {
        World w;
        floorAt0(w);
        BodyId c = w.createController(catLike({0, 0.01f, 0}));
        BodyDesc d;
        d.type = BodyType::Kinematic;
        d.pose.position = {0.2f, 0.5f, 0};
        d.layer = mode == 2 ? 0 : 8;
        BodyId own = w.createBody(d);
        w.addShape(own, ShapeDesc::box({0.2f, 0.2f, 0.2f}));
        if (mode == 0) w.setIgnoreCollision(c, own);
        if (mode == 1) w.setLayersCollide(0, 8, false);
        for (int i = 0; i < 5; ++i) {
            w.moveKinematic(own, {w.pose(c).position + glm::vec3(0.2f, 0.5f, 0), {}});
            w.step(0.02f);
            w.move(c, {0.05f, -0.05f, 0});
        }
        if (mode < 2) {
            EXPECT_NEAR(w.pose(c).position.x, 0.25f, 1e-4f) << "mode " << mode;
            EXPECT_TRUE(w.controllerHits(c).size() == 1 && w.controllerHits(c)[0].userId == 1)
                << "mode " << mode;
        } else {
            EXPECT_LT(w.pose(c).position.x, 0.0f);  // pushed out backwards
        }
    }
}

// A dynamic box blocks the controller and is reported as hit; bad input is refused.
TEST(Controller, HitsDynamicBodiesAndRefusesBadInput) {
    World w;
    floorAt0(w);
    BodyDesc d;
    d.type = BodyType::Dynamic;
    d.pose.position = {1.0f, 0.25f, 0};
    d.userId = 42;
    BodyId box = w.createBody(d);
    ShapeDesc s = ShapeDesc::box({0.25f, 0.25f, 0.25f});
    s.userId = 43;
    w.addShape(box, s);
    for (int i = 0; i < 10; ++i) w.step(0.02f);

    BodyId c = w.createController(catLike({0, 0.01f, 0}));
    bool hitBox = false;
    for (int i = 0; i < 10 && !hitBox; ++i) {
        w.move(c, {0.1f, -0.05f, 0});
        for (const ControllerHit& h : w.controllerHits(c))
            if (h.userId == 42) {
                hitBox = true;
                EXPECT_EQ(h.shapeUserId, 43u);
                EXPECT_NEAR(h.normal.x, -1.0f, 1e-2f);
                EXPECT_NEAR(h.moveDirection.x, 0.1f / std::sqrt(0.0125f), 1e-4f);
            }
    }
    EXPECT_TRUE(hitBox);
    EXPECT_LT(w.pose(c).position.x, 0.75f - kRadius + 1e-3f);

    const glm::vec3 before = w.pose(c).position;
    w.move(c, {kNaN, 0, 0});
    EXPECT_EQ(w.pose(c).position, before);
    EXPECT_FALSE(w.lastError().empty());
    ControllerDesc bad = catLike({0, 0, 0});
    bad.settings.skinWidth = -1.0f;
    EXPECT_FALSE(w.createController(bad));
}

}  // namespace

// A cat pressing against a wall makes the same move again and again, answered from the last one
// (hits included); every change that could alter it is seen, and one far away is not.
TEST(Controller, ARepeatedMoveFollowsEveryChangeNearIt) {
    constexpr int kWallLayer = 3;
    struct Case {
        const char* what;
        std::function<void(World&, BodyId cat, BodyId wall, BodyId floor, BodyId far)> change;
        std::function<bool(glm::vec3 before, glm::vec3 after)> holds;
        bool stillRepeats = false;
    };
    auto walksOn = [](glm::vec3 before, glm::vec3 after) { return after.x > before.x + 0.1f; };
    const Case cases[] = {
        {"the wall teleported away",
         [](World& w, BodyId, BodyId wall, BodyId, BodyId) {
             w.setPose(wall, {{4.5f, 1, 0}, {}});
         },
         walksOn},
        {"the wall removed", [](World& w, BodyId, BodyId wall, BodyId, BodyId) { w.removeBody(wall); },
         walksOn},
        {"the wall switched off",
         [](World& w, BodyId, BodyId wall, BodyId, BodyId) { w.setEnabled(wall, false); }, walksOn},
        {"the wall's shape switched off",
         [](World& w, BodyId, BodyId wall, BodyId, BodyId) {
             w.setShapeEnabled(w.shapes(wall).front(), false);
         },
         walksOn},
        {"the wall's layer no longer meets the cat's",
         [](World& w, BodyId, BodyId, BodyId, BodyId) { w.setLayersCollide(0, kWallLayer, false); }, walksOn},
        {"the cat told to pass the wall",
         [](World& w, BodyId cat, BodyId wall, BodyId, BodyId) { w.setIgnoreCollision(cat, wall); }, walksOn},
        {"the wall moved into the cat",
         [](World& w, BodyId, BodyId wall, BodyId, BodyId) {
             w.setPose(wall, {{1.3f, 1, 0}, {}});
         },
         [](glm::vec3 before, glm::vec3 after) { return after.x < before.x - 0.15f; }},
        {"the floor taken away", [](World& w, BodyId, BodyId, BodyId floor, BodyId) { w.removeBody(floor); },
         [](glm::vec3 before, glm::vec3 after) { return after.y < before.y - 0.1f; }},
        {"the cat made thinner",
         [](World& w, BodyId cat, BodyId, BodyId, BodyId) {
             ControllerSettings s = w.controllerSettings(cat);
             s.radius = 0.1f;
             w.setControllerSettings(cat, s);
         },
         [](glm::vec3, glm::vec3 after) { return std::abs(after.x - (1.0f - 0.1f - kSkin)) < 1e-3f; }},
        {"a box moved far away",
         [](World& w, BodyId, BodyId, BodyId, BodyId far) {
             w.setPose(far, {{-12, 0.5f, 8}, {}});
         },
         [](glm::vec3 before, glm::vec3 after) { return before == after; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        BodyId floor = staticBox(w, {0, -0.5f, 0}, {20, 0.5f, 20}, 1);
        BodyId wall = staticBox(w, {1.5f, 1, 0}, {0.5f, 1, 5}, 4);  // face at x = 1
        w.setLayer(wall, kWallLayer);
        BodyId far = staticBox(w, {-10, 0.5f, 8}, {0.5f, 0.5f, 0.5f}, 5);
        BodyId cat = w.createController(catLike({0.3f, 0.01f, 0}));
        const glm::vec3 push{0.05f, -0.05f, 0};
        for (int i = 0; i < 30; ++i) w.move(cat, push);
        const glm::vec3 before = w.pose(cat).position;
        EXPECT_NEAR(before.x, 1.0f - kRadius - kSkin, 1e-3f);
        const std::size_t repeats = w.repeatedMoves(cat);
        EXPECT_GE(repeats, 15u);
        const auto hits = w.controllerHits(cat);
        EXPECT_TRUE(
            std::any_of(hits.begin(), hits.end(), [](const ControllerHit& h) { return h.userId == 4; }));
        EXPECT_TRUE(w.isGrounded(cat));

        c.change(w, cat, wall, floor, far);
        for (int i = 0; i < 10; ++i) w.move(cat, push);
        const glm::vec3 after = w.pose(cat).position;
        EXPECT_TRUE(c.holds(before, after)) << after.x << " " << after.y;
        EXPECT_EQ(w.repeatedMoves(cat) == repeats + 10, c.stillRepeats);
    }
}
