// Bodies, queries, impacts and determinism of the physics world.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/physics/world.hpp"

using namespace hc::physics;

namespace {

// Drives the physics world purely through its public calls. Each test builds a fresh scene from
// the small helpers, advances it in fixed steps of 0.02 s, and compares poses, velocities, contact
// events or cast hits with values worked out by hand from the scene's sizes. Bodies and shapes
// carry user ids, and the tests use these to tell which one an event or a hit names. Contact
// events are only seen in what a step returns, so a test that needs them must call step itself and
// keep the result, while the others use the helper that drops it. The query tests share one
// fixture scene laid out along the x axis.
constexpr float kDt = 0.02f;

// The body has no shape yet. A caller that wants it to collide or be hit by casts must add one.
BodyId body(World& w, BodyType t, glm::vec3 at, std::uint64_t user, bool gravity = true) {
    BodyDesc d;
    d.type = t;
    d.pose.position = at;
    d.userId = user;
    d.useGravity = gravity;
    return w.createBody(d);
}

// The shape's user id is ten times the body's, so body 2 carries shape 20 and a test can tell from
// the number which of the two ids was reported.
BodyId box(World& w, BodyType t, glm::vec3 at, glm::vec3 half, std::uint64_t user, bool gravity = true) {
    BodyId b = body(w, t, at, user, gravity);
    ShapeDesc s = ShapeDesc::box(half);
    s.userId = user * 10;
    w.addShape(b, s);
    return b;
}

// The centre at -0.5 plus a half height of 0.5 puts the top face at y = 0, so resting heights
// below equal the body's own extent. Its user id 1 is relied on when landings are counted.
BodyId floorBox(World& w) {
    return box(w, BodyType::Static, {0, -0.5f, 0}, {10, 0.5f, 10}, 1);
}

// Throws away the events of every step; use it only where poses or velocities are what is checked.
void steps(World& w, int n) {
    for (int i = 0; i < n; ++i) w.step(kDt);
}

// --- Determinism ------------------------------------------------------------------------------

struct Snapshot {
    // Ten floats for each body, in creation order: position, rotation, then linear velocity.
    std::vector<float> numbers;
    // One "kind:userA-userB" string for each event, in the order reported, so a change of order
    // alone makes two runs differ.
    std::vector<std::string> events;
};

// Uses only fixed numbers, with no clock or random input, so a difference between two calls can
// only come from the world itself. The lowest box starts 0.01 above the floor (0.26 - 0.25), and
// the spacing of 0.5 equals a box's height, so the tower starts stacked without overlap.
Snapshot simulateStack() {
    World w;
    floorBox(w);
    std::vector<BodyId> bodies;
    for (int i = 0; i < 8; ++i)  // a slightly staggered tower that topples
        bodies.push_back(box(w, BodyType::Dynamic, {0.03f * i, 0.26f + 0.5f * i, 0.02f * (i % 3)},
                             {0.25f, 0.25f, 0.25f}, 10 + i));
    for (int i = 0; i < 4; ++i) {
        BodyId s = body(w, BodyType::Dynamic, {1.0f + 0.1f * i, 2.0f + i, 0.05f * i}, 30 + i);
        w.addShape(s, ShapeDesc::sphere(0.2f));
        bodies.push_back(s);
    }
    // Index 7 is the top box, because the boxes are pushed before the spheres. Pushing 0.2 above
    // its centre turns it as well as moving it.
    w.applyImpulseAtPoint(bodies[7], {0.4f, 0, 0.1f}, w.pose(bodies[7]).position + glm::vec3(0, 0.2f, 0));
    Snapshot snap;
    for (int i = 0; i < 300; ++i)
        for (const ContactEvent& e : w.step(kDt))
            snap.events.push_back(std::to_string(static_cast<int>(e.kind)) + ":" + std::to_string(e.userA) +
                                  "-" + std::to_string(e.userB));
    // Read only after all 300 steps (6 s), so a small difference early on has had time to grow
    // through the collisions.
    for (BodyId b : bodies) {
        const Pose p = w.pose(b);
        const glm::vec3 v = w.linearVelocity(b);
        for (float f : {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.y, p.rotation.z,
                        p.rotation.w, v.x, v.y, v.z})
            snap.numbers.push_back(f);
    }
    return snap;
}

TEST(World, SameStartGivesIdenticalRuns) {
    const Snapshot a = simulateStack();
    const Snapshot b = simulateStack();
    // Must be an ASSERT and come first: the memcmp below reads as many bytes from b as a holds.
    ASSERT_EQ(a.numbers.size(), b.numbers.size());
    // Compares bits rather than values, so there is no tolerance, and even 0.0 against -0.0 counts
    // as a difference.
    EXPECT_EQ(std::memcmp(a.numbers.data(), b.numbers.data(), a.numbers.size() * sizeof(float)), 0);
    EXPECT_EQ(a.events, b.events);
    // Two runs without a single event would also compare equal; this keeps the check above from
    // passing on nothing.
    EXPECT_FALSE(a.events.empty());
}

// --- Impacts ------------------------------------------------------------------------------------

const ContactEvent* find(const std::vector<ContactEvent>& events, EventKind kind) {
    // The result points into the caller's vector and is valid only until that vector is assigned
    // again. That is why callers declare the vector outside their loop and stop stepping once a
    // hit is found. Gives the first event of the kind, or null.
    for (const ContactEvent& e : events)
        if (e.kind == kind) return &e;
    return nullptr;
}

// The relative velocity is the one before the solver stopped the sphere.
TEST(World, ImpactRelativeVelocityIsTakenBeforeTheSolver) {
    World w;
    floorBox(w);
    // The sphere's lowest point is 0.45 - 0.25 = 0.2 above the floor. With gravity off it
    // approaches at exactly 5 m/s, or 0.1 a step, so ten steps are ample and the expected speed
    // needs no correction for falling.
    BodyId ball = body(w, BodyType::Dynamic, {0, 0.45f, 0}, 2, false);
    w.addShape(ball, ShapeDesc::sphere(0.25f));
    w.setLinearVelocity(ball, {0, -5, 0});
    const ContactEvent* hit = nullptr;
    std::vector<ContactEvent> events;
    for (int i = 0; i < 10 && !hit; ++i) {
        events = w.step(kDt);
        hit = find(events, EventKind::CollisionEnter);
    }
    ASSERT_NE(hit, nullptr);
    // Either body may be reported as A. With the ball as B, both the relative velocity and the
    // normal point the other way, so one sign corrects the two.
    const float sign = hit->userA == 2 ? 1.0f : -1.0f;  // velocity of the ball relative to the floor
    EXPECT_NEAR(sign * hit->relativeVelocity.y, -5.0f, 1e-4f);
    EXPECT_NEAR(glm::length(hit->relativeVelocity), 5.0f, 1e-4f);
    EXPECT_NEAR(sign * hit->normal.y, 1.0f, 1e-3f);  // from the floor towards the ball
    EXPECT_NEAR(hit->point.y, 0.0f, 0.02f);
    EXPECT_GT(w.linearVelocity(ball).y, -1.0f);  // the solver has stopped it since
}

TEST(World, HeadOnImpactAddsBothVelocities) {
    World w;
    BodyId a = box(w, BodyType::Dynamic, {-1, 0, 0}, {0.25f, 0.25f, 0.25f}, 2, false);
    BodyId b = box(w, BodyType::Dynamic, {1, 0, 0}, {0.25f, 0.25f, 0.25f}, 3, false);
    w.setLinearVelocity(a, {3, 0, 0});
    w.setLinearVelocity(b, {-2, 0, 0});
    const ContactEvent* hit = nullptr;
    std::vector<ContactEvent> events;
    // The facing sides start 1.5 apart (2 between centres, less 0.25 for each box) and close at 5
    // m/s, 0.1 a step. That takes about 15 steps, well inside the 40.
    for (int i = 0; i < 40 && !hit; ++i) {
        events = w.step(kDt);
        hit = find(events, EventKind::CollisionEnter);
    }
    ASSERT_NE(hit, nullptr);
    EXPECT_NEAR(glm::length(hit->relativeVelocity), 5.0f, 1e-4f);
    // A and B close in: A's velocity relative to B points against the normal from B to A.
    EXPECT_LT(glm::dot(hit->relativeVelocity, hit->normal), -4.9f);
}

// A kinematic body's velocity comes from how it was moved.
TEST(World, KinematicVelocityFollowsItsMotion) {
    World w;
    BodyId k = box(w, BodyType::Kinematic, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, 2);
    // Sets a target for the coming step. Covering 0.1 in 0.02 s is 5 m/s, which the velocity must
    // show after the step.
    w.moveKinematic(k, {{0.1f, 0, 0}, {}});
    w.step(kDt);
    EXPECT_NEAR(w.linearVelocity(k).x, 0.1f / kDt, 1e-3f);
    EXPECT_NEAR(w.pose(k).position.x, 0.1f, 1e-6f);
    w.setPose(k, {{3, 0, 0}, {}});  // a teleport carries no speed
    w.step(kDt);
    EXPECT_NEAR(w.linearVelocity(k).x, 0.0f, 1e-6f);
    // It pushes a dynamic body it moves into and reports the impact speed.
    BodyId d = box(w, BodyType::Dynamic, {4.05f, 0, 0}, {0.5f, 0.5f, 0.5f}, 3, false);
    const ContactEvent* hit = nullptr;
    std::vector<ContactEvent> events;
    // The box now ends at x = 3.5 and the dynamic one begins at 3.55. At 0.04 a move the 0.05 gap
    // closes on the second move, and the speed is 0.04 / 0.02 = 2 m/s, the impact speed checked
    // below.
    for (int i = 0; i < 5 && !hit; ++i) {
        w.moveKinematic(k, {w.pose(k).position + glm::vec3(0.04f, 0, 0), {}});
        events = w.step(kDt);
        hit = find(events, EventKind::CollisionEnter);
    }
    ASSERT_NE(hit, nullptr);
    EXPECT_NEAR(glm::length(hit->relativeVelocity), 2.0f, 1e-3f);
    steps(w, 3);
    EXPECT_GT(w.linearVelocity(d).x, 0.5f);
}

// --- Bodies -------------------------------------------------------------------------------------

TEST(World, ImpulsesForcesGravityAndDrag) {
    World w;
    BodyId b = box(w, BodyType::Dynamic, {0, 10, 0}, {0.5f, 0.5f, 0.5f}, 2, false);
    w.setMass(b, 2.0f);
    w.applyImpulse(b, {4, 0, 0});
    // An impulse divides by mass: 4 / 2 = 2 m/s, visible at once without a step.
    EXPECT_NEAR(w.linearVelocity(b).x, 2.0f, 1e-5f);
    // 100 on a mass of 2 gives 50 m/s², or 1 m/s over one step. Three steps are run because a
    // force that was not cleared would reach 3 m/s.
    w.applyForce(b, {0, 0, 100});  // acts for one step only
    steps(w, 3);
    EXPECT_NEAR(w.linearVelocity(b).z, 100.0f / 2.0f * kDt, 1e-4f);
    EXPECT_NEAR(w.linearVelocity(b).y, 0.0f, 1e-6f);  // gravity is off
    // Off-centre impulse spins it.
    w.applyImpulseAtPoint(b, {0, 0, 1}, w.pose(b).position + glm::vec3(0.5f, 0, 0));
    // The lever (0.5, 0, 0) crossed with the impulse (0, 0, 1) gives (0, -0.5, 0), hence a
    // negative spin about y.
    EXPECT_LT(w.angularVelocity(b).y, -0.1f);

    w.setUseGravity(b, true);
    const float vy = w.linearVelocity(b).y;
    steps(w, 10);
    // Measured as a change from the speed saved above: -9.81 over 0.2 s is -1.962 m/s.
    EXPECT_NEAR(w.linearVelocity(b).y - vy, -9.81f * 10 * kDt, 1e-3f);

    // Drag k: speed decays as exp(-k t).
    BodyId slow = box(w, BodyType::Dynamic, {5, 0, 0}, {0.5f, 0.5f, 0.5f}, 3, false);
    w.setDrag(slow, 2.0f, 0.0f);
    w.setLinearVelocity(slow, {1, 0, 0});
    steps(w, 50);
    // 50 steps are one second, so exp(-2) = 0.1353 is expected. The tolerance is tight enough to
    // tell this from scaling the speed by 1 - 2 * 0.02 each step, which would end near 0.130.
    EXPECT_NEAR(w.linearVelocity(slow).x, std::exp(-2.0f * 50 * kDt), 1e-3f);
}

TEST(World, KinematicSwitchAtRunTime) {
    World w;
    floorBox(w);
    BodyId b = box(w, BodyType::Dynamic, {0, 3, 0}, {0.25f, 0.25f, 0.25f}, 2);
    steps(w, 10);
    // Saved after 0.2 s of falling, so the body has both moved and gained speed when it is
    // switched. The later checks need both: the height must freeze and the speed must not come
    // back.
    const float falling = w.pose(b).position.y;
    EXPECT_LT(falling, 3.0f);
    w.setType(b, BodyType::Kinematic);
    EXPECT_EQ(w.type(b), BodyType::Kinematic);
    steps(w, 10);
    EXPECT_FLOAT_EQ(w.pose(b).position.y, falling);  // held in place
    w.setType(b, BodyType::Dynamic);
    EXPECT_NEAR(w.linearVelocity(b).y, 0.0f, 1e-6f);  // starts at rest
    // Two seconds, while the remaining drop of roughly 2.6 m takes about 0.75 s, so the box has
    // time to settle. It then rests at its half height, 0.25.
    steps(w, 100);
    EXPECT_NEAR(w.pose(b).position.y, 0.25f, 0.02f);  // fell and landed on the floor
}

TEST(World, CompoundAndConvexShapesRestWhereTheyShould) {
    World w;
    floorBox(w);
    // Two boxes side by side, offset from the body origin: the lower faces reach y = -0.3.
    BodyId dumbbell = body(w, BodyType::Dynamic, {0, 1, 0}, 2);
    w.addShape(dumbbell, ShapeDesc::box({0.2f, 0.2f, 0.2f}, {{-0.5f, -0.1f, 0}, {}}));
    w.addShape(dumbbell, ShapeDesc::box({0.2f, 0.2f, 0.2f}, {{0.5f, -0.1f, 0}, {}}));
    // A square pyramid with its base at local y = 0.
    BodyId pyramid = body(w, BodyType::Dynamic, {3, 1, 0}, 3);
    ShapeId hull = w.addShape(
        pyramid, ShapeDesc::convex(
                     {{-0.3f, 0, -0.3f}, {0.3f, 0, -0.3f}, {0.3f, 0, 0.3f}, {-0.3f, 0, 0.3f}, {0, 0.4f, 0}}));
    ASSERT_TRUE(hull) << w.lastError();
    steps(w, 150);
    EXPECT_NEAR(w.pose(dumbbell).position.y, 0.3f, 0.02f);
    // The pose reports the body's origin, not its centre of mass. The base lies at local y = 0, so
    // the origin itself ends at floor level.
    EXPECT_NEAR(w.pose(pyramid).position.y, 0.0f, 0.02f);
    EXPECT_EQ(w.shapes(dumbbell).size(), 2u);
    // Without its shapes nothing holds it up.
    for (ShapeId s : w.shapes(dumbbell)) EXPECT_TRUE(w.removeShape(s));
    // The floor is still there. 0.6 s of free fall covers well over a metre from y = 0.3, so a
    // negative height shows that the body passed through it.
    steps(w, 30);
    EXPECT_LT(w.pose(dumbbell).position.y, 0.0f);
}

// The contact pools are sized for our levels, not for every world: one with far more resting
// pairs than they hold must still hold every box up and report every landing.
TEST(World, MoreContactsThanThePoolsHoldAreAllKeptAndReported) {
    World w;
    floorBox(w);
    constexpr int kBoxes = 1200;
    std::vector<BodyId> boxes;
    // Rows of 35 boxes, 0.55 apart and 0.4 wide, leave 0.15 between neighbours, so each box should
    // touch only the floor. The first centre is at -9.5 and the last column's at 9.2, inside the
    // floor's edge at 10. Each box starts 0.01 above the floor.
    for (int i = 0; i < kBoxes; ++i)
        boxes.push_back(
            box(w, BodyType::Dynamic,
                {0.55f * static_cast<float>(i % 35) - 9.5f, 0.21f, 0.55f * static_cast<float>(i / 35) - 9.5f},
                {0.2f, 0.2f, 0.2f}, 100 + static_cast<std::uint64_t>(i)));
    std::vector<int> landed(kBoxes, 0);
    for (int s = 0; s < 30; ++s)
        for (const ContactEvent& e : w.step(kDt))
            if (e.kind == EventKind::CollisionEnter) {
                // The floor (user 1) may be either side of the event, so take the other one. The
                // range check below keeps the index inside the array.
                const std::uint64_t user = e.userA == 1 ? e.userB : e.userA;
                if (user >= 100 && user < 100 + kBoxes) ++landed[user - 100];
            }
    for (int i = 0; i < kBoxes; ++i) {
        // Exactly one: zero means a landing was lost, and more means a contact was dropped and
        // then reported as new.
        EXPECT_EQ(landed[static_cast<std::size_t>(i)], 1) << "box " << i;
        EXPECT_NEAR(w.pose(boxes[static_cast<std::size_t>(i)]).position.y, 0.2f, 0.02f) << "box " << i;
    }
}

TEST(World, ShapesAddedToACompoundJoinItWithoutARebuildAndReportTheirContacts) {
    World w;
    // A shelf of many small boxes on one static body, and a row of sensors on another: the
    // way a thousand balloons sit under one object.
    BodyId shelf = body(w, BodyType::Static, {0, 0, 0}, 2);
    BodyId sensors = body(w, BodyType::Static, {0, 0, 5}, 3);
    constexpr int kShapes = 1000;
    // Read before any shape is added, so the difference taken later covers both bodies' 2000
    // additions and nothing earlier.
    const std::size_t before = w.shapeRebuilds();
    for (int i = 0; i < kShapes; ++i) {
        // 40 columns by 25 rows: x runs from -20 to 19 and z from -12 to 12. The division on i is
        // done in integers and must stay so, or the rows would drift.
        const float x = static_cast<float>(i % 40) - 20.0f, z = static_cast<float>(i / 40) - 12.0f;
        ShapeDesc s = ShapeDesc::box({0.5f, 0.1f, 0.5f}, {{x, 0, z}, {}});
        // Boxes get 1000 to 1999 and sensors 5000 to 5999, so an id alone tells both the kind and
        // the index.
        s.userId = 1000 + static_cast<std::uint64_t>(i);
        ASSERT_TRUE(w.addShape(shelf, s)) << w.lastError();
        ShapeDesc t = ShapeDesc::sphere(0.3f, {{x, 0, z}, {}});
        t.trigger = true;
        t.userId = 5000 + static_cast<std::uint64_t>(i);
        ASSERT_TRUE(w.addShape(sensors, t)) << w.lastError();
    }
    // The first shapes of each body build it; the rest join the compound as they come.
    EXPECT_LE(w.shapeRebuilds() - before, 6u);
    EXPECT_EQ(w.shapes(shelf).size(), static_cast<std::size_t>(kShapes));

    // A ball dropped on the last box lands on it and names it; one dropped through the last
    // sensor names that one.
    const glm::vec3 last{static_cast<float>((kShapes - 1) % 40) - 20.0f, 0,
                         static_cast<float>((kShapes - 1) / 40) - 12.0f};
    BodyId ball = body(w, BodyType::Dynamic, last + glm::vec3(0, 1, 0), 7);
    w.addShape(ball, ShapeDesc::sphere(0.2f));
    // The sensor body sits at z = 5, so the last sensor is at z = 17, clear of the shelf, which
    // ends at 12.5. Only the sensor lies in the probe's way.
    BodyId probe = body(w, BodyType::Dynamic, last + glm::vec3(0, 1, 5), 8);
    w.addShape(probe, ShapeDesc::sphere(0.1f));
    bool landed = false, entered = false;
    for (int i = 0; i < 100; ++i)
        for (const ContactEvent& e : w.step(kDt)) {
            // Picks the shape id from the side that is not the ball. An event without the ball
            // gives 0, which cannot equal the id looked for.
            const std::uint64_t other = e.userA == 7 ? e.shapeUserB : e.userB == 7 ? e.shapeUserA : 0;
            landed = landed || (e.kind == EventKind::CollisionEnter && other == 1000 + kShapes - 1);
            const std::uint64_t sensor = e.userA == 8 ? e.shapeUserB : e.userB == 8 ? e.shapeUserA : 0;
            entered = entered || (e.kind == EventKind::TriggerEnter && sensor == 5000 + kShapes - 1);
        }
    EXPECT_TRUE(landed);
    EXPECT_TRUE(entered);
    // The box's top face is at 0.1 and the ball's radius is 0.2.
    EXPECT_NEAR(w.pose(ball).position.y, 0.3f, 0.03f) << "resting on the last box added";
}

TEST(World, BadInputIsRefusedWithAReason) {
    World w;
    BodyId b = body(w, BodyType::Dynamic, {0, 0, 0}, 2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Bad {
        // A shape to be refused, paired with a piece of text the reason must contain, so a refusal
        // on other grounds fails the test.
        ShapeDesc shape;
        const char* mentions;
    };
    const Bad bad[] = {
        {ShapeDesc::box({0.5f, 0.0f, 0.5f}), "half extents"},
        {ShapeDesc::box({0.5f, nan, 0.5f}), "half extents"},
        {ShapeDesc::sphere(-1.0f), "radius"},
        {ShapeDesc::capsule(0.0f, 1.0f), "radius"},
        {ShapeDesc::convex({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), "at least 4"},
        {ShapeDesc::convex({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}), "plane"},
        {ShapeDesc::convex({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, nan}}), "not finite"},
        {ShapeDesc::box({0.5f, 0.5f, 0.5f}, {{nan, 0, 0}, {}}), "offset"},
    };
    for (const Bad& x : bad) {
        EXPECT_FALSE(w.addShape(b, x.shape));
        EXPECT_NE(w.lastError().find(x.mentions), std::string::npos) << w.lastError();
    }
    // Every refusal must leave the body as it was, with no half-added shape.
    EXPECT_TRUE(w.shapes(b).empty());

    BodyDesc massless;
    massless.type = BodyType::Dynamic;
    massless.mass = 0.0f;
    EXPECT_FALSE(w.createBody(massless));
    EXPECT_NE(w.lastError().find("mass"), std::string::npos);
    BodyDesc badLayer;
    // Query masks are built as 1u << layer, so with 32 bits the highest layer is 31 and 32 is the
    // first one out of range.
    badLayer.layer = 32;
    EXPECT_FALSE(w.createBody(badLayer));

    w.setPose(b, {{nan, 0, 0}, {}});
    EXPECT_EQ(w.pose(b).position, glm::vec3(0.0f));
    w.setLinearVelocity(b, {0, nan, 0});
    EXPECT_EQ(w.linearVelocity(b), glm::vec3(0.0f));
    // The body has gravity on, so a step that was carried out in spite of its bad length would
    // show in the position checked below.
    EXPECT_TRUE(w.step(-1.0f).empty());
    EXPECT_TRUE(w.step(nan).empty());
    EXPECT_EQ(w.pose(b).position, glm::vec3(0.0f));  // nothing moved

    // A removed body's id stays harmless, even once its slot is reused.
    w.removeBody(b);
    EXPECT_FALSE(w.contains(b));
    BodyId reused = body(w, BodyType::Static, {1, 2, 3}, 5);
    // Makes sure the slot really was reused. Otherwise the calls with the old id below would prove
    // nothing about the new body.
    EXPECT_EQ(reused.index, b.index);
    w.setPose(b, {{9, 9, 9}, {}});
    w.removeBody(b);
    EXPECT_TRUE(w.contains(reused));
    EXPECT_EQ(w.pose(reused).position, glm::vec3(1, 2, 3));
    // The old id must give 0 and not 5, which belongs to the body now in its slot.
    EXPECT_EQ(w.userId(b), 0u);
}

// --- Queries ------------------------------------------------------------------------------------

class Queries : public ::testing::Test {
  protected:
    // Along the x axis from the origin come the trigger sphere (1.5 to 2.5), the near box (4.5 to
    // 5.5) and the far body's second shape (7.3 to 8.3). The far body's first shape spans z from
    // 0.5 to 1.5, so a line along the axis misses it. The distances in the tests below follow from
    // this layout.
    void SetUp() override {
        near_ = box(w, BodyType::Static, {5, 0, 0}, {0.5f, 1, 1}, 2);  // face at x = 4.5
        BodyDesc d;
        d.pose.position = {8, 0, 0};
        d.userId = 3;
        d.layer = 5;
        far_ = w.createBody(d);
        ShapeDesc a = ShapeDesc::box({0.5f, 0.5f, 0.5f}, {{0, 0, 1}, {}});
        a.userId = 31;
        ShapeDesc b = ShapeDesc::box({0.5f, 0.5f, 0.5f}, {{-0.2f, 0, 0}, {}});  // face at x = 7.3
        b.userId = 32;
        w.addShape(far_, a);
        w.addShape(far_, b);
        BodyDesc t;
        t.pose.position = {2, 0, 0};
        t.userId = 4;
        trigger_ = w.createBody(t);
        ShapeDesc s = ShapeDesc::sphere(0.5f);
        s.trigger = true;
        w.addShape(trigger_, s);
    }
    // gtest builds a new fixture for each test, so what one test does to this world cannot reach
    // another.
    World w;
    BodyId near_, far_, trigger_;
};

TEST_F(Queries, LineCastFindsTheFirstSolidHit) {
    // The line crosses the trigger sphere first; getting the near box shows that triggers are
    // skipped unless the filter asks for them.
    auto hit = w.lineCast({0, 0, 0}, {10, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->userId, 2u);
    EXPECT_EQ(hit->shapeUserId, 20u);
    EXPECT_EQ(hit->body, near_);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->point.x, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.x, -1.0f, 1e-3f);
    EXPECT_FALSE(hit->trigger);
    EXPECT_FALSE(w.lineCast({0, 0, 0}, {4.4f, 0, 0}));  // stops short
}

TEST_F(Queries, FiltersByLayerTriggerAndIgnoredBody) {
    QueryFilter triggers;
    triggers.hitTriggers = true;
    auto t = w.lineCast({0, 0, 0}, {10, 0, 0}, triggers);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->userId, 4u);
    EXPECT_TRUE(t->trigger);
    // Centre at 2 less the radius of 0.5.
    EXPECT_NEAR(t->distance, 1.5f, 1e-3f);

    QueryFilter onlyFive;
    // One bit for each layer; the near box is not on layer 5, so the line goes past it to the far
    // body.
    onlyFive.layerMask = 1u << 5;
    auto f = w.lineCast({0, 0, 0}, {10, 0, 0}, onlyFive);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->userId, 3u);
    EXPECT_EQ(f->shapeUserId, 32u);  // the child shape that was hit
    // Body at 8, shape offset -0.2, half extent 0.5: 8 - 0.2 - 0.5 = 7.3.
    EXPECT_NEAR(f->distance, 7.3f, 1e-3f);

    QueryFilter skipNear;
    skipNear.ignore = near_;
    auto g = w.lineCast({0, 0, 0}, {10, 0, 0}, skipNear);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->userId, 3u);
}

TEST_F(Queries, RayCastHonoursDirectionAndDistance) {
    auto hit = w.rayCast({0, 0, 0}, {3, 0, 0}, 100.0f);  // direction need not be unit length
    ASSERT_TRUE(hit);
    // The distance is in world units; counted in lengths of the given direction it would be 1.5.
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    EXPECT_FALSE(w.rayCast({0, 0, 0}, {1, 0, 0}, 4.0f));
    EXPECT_FALSE(w.rayCast({0, 0, 0}, {-1, 0, 0}, 100.0f));
    EXPECT_TRUE(w.rayCast({0, 0, 0}, {1, 0, 0}, std::numeric_limits<float>::infinity()));
    // Starting inside a body does not hit that body.
    auto out = w.rayCast({5, 0, 0}, {1, 0, 0}, 100.0f);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->userId, 3u);
    EXPECT_FALSE(w.rayCast({0, 0, 0}, {0, 0, 0}, 10.0f));
    // A zero direction also yields no hit, like a plain miss; only the error text tells the two
    // apart.
    EXPECT_FALSE(w.lastError().empty());
}

TEST_F(Queries, SphereCastStopsARadiusShortAndPassesGapsTheSphereFits) {
    auto hit = w.sphereCast({0, 0, 0}, {10, 0, 0}, 0.25f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->userId, 2u);
    // The distance is how far the sphere's centre travels: the face at 4.5 less the radius of
    // 0.25.
    EXPECT_NEAR(hit->distance, 4.25f, 0.02f);
    // Alongside the near box (it ends at y = 1) a thin ray passes and a fat sphere does not.
    EXPECT_FALSE(w.lineCast({0, 1.1f, 0}, {6, 1.1f, 0}));
    // The path runs 0.1 above the box, so a radius of 0.2 touches it and the radius of 0.05 below
    // does not.
    EXPECT_TRUE(w.sphereCast({0, 1.1f, 0}, {6, 1.1f, 0}, 0.2f));
    EXPECT_FALSE(w.sphereCast({0, 1.1f, 0}, {6, 1.1f, 0}, 0.05f));

    // Dynamic bodies and controllers can be left out.
    World d;
    box(d, BodyType::Dynamic, {3, 0, 0}, {0.5f, 0.5f, 0.5f}, 7);
    QueryFilter solidOnly;
    solidOnly.hitDynamic = false;
    EXPECT_TRUE(d.sphereCast({0, 0, 0}, {6, 0, 0}, 0.1f));
    EXPECT_FALSE(d.sphereCast({0, 0, 0}, {6, 0, 0}, 0.1f, solidOnly));
    ControllerDesc c;
    // On the z axis, away from the dynamic box at x = 3, so each pair of casts meets just the one
    // body its filter is about.
    c.position = {0, 0, 3};
    d.createController(c);
    QueryFilter noControllers;
    noControllers.hitControllers = false;
    EXPECT_TRUE(d.sphereCast({0, 0, 0}, {0, 0, 6}, 0.1f));
    EXPECT_FALSE(d.sphereCast({0, 0, 0}, {0, 0, 6}, 0.1f, noControllers));

    EXPECT_FALSE(w.sphereCast({0, 0, 0}, {1, 0, 0}, 0.0f));
    EXPECT_FALSE(w.lastError().empty());
}

TEST_F(Queries, LineCastAllListsEveryShapeNearestFirst) {
    auto hits = w.lineCastAll({0, 0, 0}, {10, 0, 0});
    // Two rather than three, because the far body's shape 31 lies beside the line. Allowing
    // triggers below adds the sphere as the third.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].userId, 2u);
    EXPECT_NEAR(hits[0].distance, 4.5f, 1e-3f);
    EXPECT_EQ(hits[1].userId, 3u);
    EXPECT_NEAR(hits[1].distance, 7.3f, 1e-3f);
    QueryFilter triggers;
    triggers.hitTriggers = true;
    EXPECT_EQ(w.lineCastAll({0, 0, 0}, {10, 0, 0}, triggers).size(), 3u);
    EXPECT_TRUE(w.lineCastAll({0, 0, 0}, {1, 0, 0}).empty());
}

// A cast asked again is answered from the last one only while nothing it could meet changed:
// every kind of change on its path gives the fresh answer.
TEST(World, ACastAskedAgainSeesEveryChangeOnItsPath) {
    struct Case {
        const char* what;
        // A plain function pointer, so the rows can use only lambdas without captures; whatever
        // they change must come in through the arguments.
        void (*change)(World&, BodyId wall);
        std::uint64_t firstUser;  // 0: nothing hit
        // 0 also means the distance is not checked, as in the controller row, where only the body
        // hit matters.
        float distance;           // of the sphere's centre
        QueryFilter filter = {};
    };
    QueryFilter layerZeroOnly;
    layerZeroOnly.layerMask = 1u;
    QueryFilter noDynamic;
    noDynamic.hitDynamic = false;
    const Case cases[] = {
        {"the wall teleported further on",
         [](World& w, BodyId b) {
             // 8 - 0.5 - 0.25 = 7.25: the new centre less the half extent and the sphere's radius.
             // The rows with something at x = 2 give 1.25 the same way.
             w.setPose(b, {{8, 0, 0}, {}});
         },
         2, 7.25f},
        {"the wall removed", [](World& w, BodyId b) { w.removeBody(b); }, 0, 0},
        {"the wall switched off", [](World& w, BodyId b) { w.setEnabled(b, false); }, 0, 0},
        {"the wall's shape switched off",
         [](World& w, BodyId b) { w.setShapeEnabled(w.shapes(b).front(), false); }, 0, 0},
        {"the wall put on a layer the cast leaves out", [](World& w, BodyId b) { w.setLayer(b, 3); }, 0, 0,
         layerZeroOnly},
        {"the wall made dynamic, which the cast leaves out",
         [](World& w, BodyId b) { w.setType(b, BodyType::Dynamic); }, 0, 0, noDynamic},
        {"a box made on the path",
         [](World& w, BodyId) {
             box(w, BodyType::Static, {2, 0, 0}, {0.5f, 0.5f, 0.5f}, 5);
         },
         5, 1.25f},
        {"a shape added to the wall nearer the start",
         [](World& w, BodyId b) {
             // Offset -3 from the wall's centre at 5 puts it at x = 2. The user id is still the
             // wall's, so in this row only the distance shows that the answer is new.
             w.addShape(b, ShapeDesc::box({0.5f, 0.5f, 0.5f}, {{-3, 0, 0}, {}}));
         },
         2, 1.25f},
        {"a kinematic box moved onto the path",
         [](World& w, BodyId) {
             BodyId k = box(w, BodyType::Kinematic, {2, 3, 0}, {0.5f, 0.5f, 0.5f}, 6);
             w.step(kDt);
             // No step follows, so the casts must see the new place straight after this call. The
             // step before it ran with the box still 3 above the path.
             w.moveKinematic(k, {{2, 0, 0}, {}});
         },
         6, 1.25f},
        {"a dynamic box fallen onto the path",
         [](World& w, BodyId) {
             box(w, BodyType::Dynamic, {2, 3, 0}, {0.5f, 0.5f, 0.5f}, 7);
             // 2.4 s, enough to drop 3 m and settle. The floor's top is at -0.5, so the box comes
             // to rest centred on y = 0, right on the path.
             steps(w, 120);
         },
         7, 1.25f},
        {"a controller walked onto the path",
         [](World& w, BodyId) {
             ControllerDesc c;
             c.position = {2, 0.6f, 3};
             c.userId = 8;
             BodyId id = w.createController(c);
             w.move(id, {0, 0, -3});
         },
         8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        // Its top is at -0.5, so the sphere of radius 0.25 passes above it without touching.
        box(w, BodyType::Static, {0, -1, 0}, {10, 0.5f, 10}, 1);  // a floor under the path
        BodyId wall = box(w, BodyType::Static, {5, 0, 0}, {0.5f, 0.5f, 0.5f}, 2);
        box(w, BodyType::Static, {-5, 0, 5}, {0.5f, 0.5f, 0.5f}, 9);  // off the path
        for (int i = 0; i < 2; ++i) {                                 // twice: the second is the kept answer
            auto hit = w.sphereCast({0, 0, 0}, {10, 0, 0}, 0.25f, c.filter);
            ASSERT_TRUE(hit);
            EXPECT_EQ(hit->userId, 2u);
            auto all = w.lineCastAll({0, 0, 0}, {10, 0, 0}, c.filter);
            ASSERT_FALSE(all.empty());
            EXPECT_EQ(all.front().userId, 2u);
        }
        c.change(w, wall);
        // Same arguments as before the change; any difference here would ask a new question
        // instead of repeating the old one.
        auto hit = w.sphereCast({0, 0, 0}, {10, 0, 0}, 0.25f, c.filter);
        auto all = w.lineCastAll({0, 0, 0}, {10, 0, 0}, c.filter);
        if (c.firstUser == 0) {
            EXPECT_FALSE(hit);
            EXPECT_TRUE(all.empty());
            // The checks below read through the hit, which is empty in these rows.
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->userId, c.firstUser);
        if (c.distance > 0) {
            EXPECT_NEAR(hit->distance, c.distance, 0.05f);
        }
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all.front().userId, c.firstUser);
    }
}

// Queries see bodies where the last step left them, not where they were before it.
TEST(World, QueriesSeeBodiesAfterTheStep) {
    World w;
    BodyId b = box(w, BodyType::Dynamic, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, 2, false);
    w.setLinearVelocity(b, {50, 0, 0});
    w.step(kDt);  // moved 1 m
    // At x = 1 the line misses the box's old place (-0.5 to 0.5) and goes through its new one (0.5
    // to 1.5). The line at -0.3 below does the reverse.
    auto hit = w.lineCast({1, 5, 0}, {1, -5, 0});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 0.5f, 1e-3f);
    EXPECT_FALSE(w.lineCast({-0.3f, 5, 0}, {-0.3f, -5, 0}));
}

}  // namespace
