// Paths and followers: constant speed along the curve, the ends, degenerate paths, ids.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/spline/spline.hpp"
#include "engine/spline/spline_components.hpp"

namespace {
using namespace hc;
using spline::EndMode;
using spline::Splines;

// Uneven spans (1 m, then 6 m, then 2 m) would make a follower stepping the curve parameter
// race through the long span and crawl through the short ones.
std::vector<glm::vec3> unevenSquare() {
    return {{0, 0, 0}, {1, 0, 0}, {1, 0, 6}, {-1, 0, 6}};
}

TEST(Splines, FollowerCoversEqualDistancesInEqualTimes) {
    Splines s;
    auto path = s.createPath(unevenSquare(), true);
    const float len = s.length(path);
    ASSERT_GT(len, 14.0f);  // at least the polygon's perimeter (1 + 6 + 2 + ~6.1)
    auto f = s.createFollower({path, 2.0f});
    glm::vec3 prev = s.position(f)->position;
    float minStep = 1e9f, maxStep = 0;
    for (int i = 0; i < 600; ++i) {
        s.step(0.01f);
        const glm::vec3 here = s.position(f)->position;
        const float d = glm::length(here - prev);
        minStep = std::min(minStep, d);
        maxStep = std::max(maxStep, d);
        prev = here;
    }
    // Chords of 2 cm along the curve: all the same length within a few per cent.
    EXPECT_NEAR(maxStep, 0.02f, 0.002f);
    EXPECT_NEAR(minStep, 0.02f, 0.002f);
    EXPECT_NEAR(s.state(f).distance, std::fmod(12.0f, len), 1e-3f);
}

TEST(Splines, PassesThroughEveryControlPoint) {
    Splines s;
    const auto pts = unevenSquare();
    auto path = s.createPath(pts, false);
    // Walk the curve finely and check each point is met.
    for (const glm::vec3& p : pts) {
        float best = 1e9f;
        for (float d = 0; d <= s.length(path); d += 0.005f)
            best = std::min(best, glm::length(s.sampleAt(path, d)->position - p));
        EXPECT_LT(best, 0.01f);
    }
}

TEST(Splines, EndModesOfAnOpenPath) {
    struct Case {
        EndMode end;
        float seconds;
        float expectDistance;  // of a 10 m straight path at 1 m/s
        int expectDirection;
        bool finished;
    };
    const Case cases[] = {
        {EndMode::Stop, 12, 10, 1, true},
        {EndMode::Loop, 12, 2, 1, false},
        {EndMode::PingPong, 12, 8, -1, false},
        {EndMode::PingPong, 23, 3, 1, false},
    };
    for (const Case& c : cases) {
        Splines s;
        auto path = s.createPath({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, false);
        ASSERT_NEAR(s.length(path), 10.0f, 1e-3f);
        auto f = s.createFollower({path, 1.0f, 0, c.end});
        for (int i = 0; i < static_cast<int>(c.seconds * 10 + 0.5f); ++i) s.step(0.1f);
        EXPECT_NEAR(s.state(f).distance, c.expectDistance, 1e-3f)
            << static_cast<int>(c.end) << " " << c.seconds;
        EXPECT_EQ(s.state(f).direction, c.expectDirection);
        EXPECT_EQ(s.state(f).finished, c.finished);
    }
}

TEST(Splines, EmptyAndOnePointPaths) {
    Splines s;
    auto empty = s.createPath({}, true);
    auto single = s.createPath({{2, 1, 3}}, true);
    EXPECT_EQ(s.length(empty), 0.0f);
    EXPECT_FALSE(s.sampleAt(empty, 1.0f));
    EXPECT_FALSE(s.closed(single));
    auto onEmpty = s.createFollower({empty, 1.0f});
    auto onSingle = s.createFollower({single, 1.0f});
    s.step(1.0f);
    EXPECT_FALSE(s.position(onEmpty));
    ASSERT_TRUE(s.position(onSingle));
    EXPECT_EQ(s.position(onSingle)->position, glm::vec3(2, 1, 3));
    EXPECT_EQ(s.state(onSingle).distance, 0.0f);
    // Non-finite points are dropped rather than poisoning the lengths.
    auto bad = s.createPath({{0, 0, 0}, {NAN, 0, 0}, {3, 0, 0}}, false);
    EXPECT_NEAR(s.length(bad), 3.0f, 1e-3f);
}

TEST(Splines, DisabledFollowerStandsAndRemovedIdsReadDead) {
    Splines s;
    auto path = s.createPath({{0, 0, 0}, {4, 0, 0}}, false);
    auto f = s.createFollower({path, 1.0f});
    s.setEnabled(f, false);
    s.step(1.0f);
    EXPECT_EQ(s.state(f).distance, 0.0f);
    s.setEnabled(f, true);
    s.step(1.0f);
    EXPECT_NEAR(s.state(f).distance, 1.0f, 1e-4f);
    s.removeFollower(f);
    EXPECT_FALSE(s.contains(f));
    auto g = s.createFollower({path, 1.0f});  // reuses the slot with a new generation
    EXPECT_EQ(g.index, f.index);
    EXPECT_FALSE(s.contains(f));
    EXPECT_TRUE(s.contains(g));
    s.removePath(path);
    EXPECT_FALSE(s.position(g));
}

TEST(SplineComponents, FollowerCarriesItsObjectAndStopsWhenSwitchedOff) {
    registerSplineTypes();
    Engine e;
    GameObject* route = e.createObject("Route");
    route->addComponent<SplinePath>()->closed = false;
    for (int i = 0; i < 3; ++i) e.createObject("p" + std::to_string(i), route)->setPosition({i * 2.0f, 0, 0});
    GameObject* spider = e.createObject("spider");
    auto* f = spider->addComponent<SplineFollower>();
    f->speed = 1.0f;
    f->endMode = 0;
    f->setPath(route);
    for (int i = 0; i < 60; ++i) e.frame(1.0f / 60);
    EXPECT_NEAR(spider->position().x, 1.0f, 0.03f);
    EXPECT_NEAR(spider->eulerAngles().y, 90.0f, 1.0f);  // facing +x, the way it goes
    f->setEnabled(false);
    for (int i = 0; i < 60; ++i) e.frame(1.0f / 60);
    EXPECT_NEAR(spider->position().x, 1.0f, 0.03f);
    f->setEnabled(true);
    for (int i = 0; i < 60; ++i) e.frame(1.0f / 60);
    EXPECT_NEAR(spider->position().x, 2.0f, 0.03f);
    Json d;
    e.subsystem<SplineSystem>()->dump(d);
    ASSERT_EQ(d["splines"].size(), 1u);
    EXPECT_EQ(d["splines"][0]["object"], "spider");
    EXPECT_NEAR(d["splines"][0]["length"].get<float>(), 4.0f, 1e-3f);
}

}  // namespace
