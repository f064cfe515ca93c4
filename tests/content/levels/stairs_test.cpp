// Stairs up to a storey: a ramp the cat walks from the floor to the top step, steps under it,
// and faults named; and a house storey raised onto the floor above, closed by it.
#include <gtest/gtest.h>

#include <cmath>

#include "content/levels/house_plan.hpp"
#include "content/levels/register_levels.hpp"
#include "content/levels/stairs.hpp"
#include "engine/core/joystick.hpp"
#include "engine/physics/physics_components.hpp"
#include "engine/render/render_components.hpp"
#include "engine/scene/scene_loader.hpp"

namespace hc::content {
namespace {

Json flight() {
    // Up towards -x from x = 5: ten steps of 0.25 m over 4 m.
    return Json::parse(R"({"expand": "stairs", "from": [5, -3], "heading": 270, "rise": 2.5, "run": 4,
                           "width": 1.5, "steps": 10})");
}

TEST(Stairs, TheRampRunsFromTheFloorToTheTopStepOverTheStepEdges) {
    registerCoreTypes();
    registerPhysicsTypes();
    registerRenderTypes();
    registerLevelContent();
    ContentLibrary lib(HC_SOURCE_DIR "/content");
    // On the floor, and the second flight of a stair that turns on a landing 1.25 m up.
    for (const float base : {0.0f, 1.25f}) {
        SCOPED_TRACE(base);
        Json f = flight();
        if (base != 0) f["base"] = base;
        std::string err;
        auto tree = lib.prepareText(Json({{"objects", Json::array({f})}}).dump(), "stairs.json", false, err);
        ASSERT_NE(tree, nullptr) << err;
        Engine e;
        addPhysics(e);
        lib.build(e, *tree, &e.activeScene(), nullptr, true);
        e.frame(0.02f);
        EXPECT_EQ(e.findGameObjectsWithTag("podlaha").size(), 11u);  // ten steps and the ramp

        // Straight down onto the flight: the surface rises 2.5 m over the 4 m from one step in
        // front of the first (x = 5.4) to the front of the top step (x = 1.4), then stays level.
        const float step = 0.4f;
        struct Probe {
            float x, y;
        };
        const Probe probes[] = {
            {5.35f, 0.03125f}, {5.0f, 0.25f}, {3.2f, 1.375f}, {1.5f, 2.4375f}, {1.2f, 2.5f}};
        for (const Probe& p : probes) {
            RaycastHit hit;
            ASSERT_TRUE(Physics::raycast({p.x, 9.0f, -3.0f}, {0, -1, 0}, &hit)) << p.x;
            EXPECT_NEAR(hit.point.y, base + p.y, 0.02f) << "at x " << p.x;
        }
        // No front edge sticks out of the ramp: halfway along a step the surface is the ramp's.
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast({5.0f - 2.5f * step, 9.0f, -3.0f}, {0, -1, 0}, &hit));
        EXPECT_NEAR(hit.point.y, base + 0.25f + 2.5f * step * 2.5f / 4.0f, 0.02f);
        // Beside the flight there is nothing.
        EXPECT_FALSE(Physics::raycast({3.0f, 9.0f, -3.9f}, {0, -1, 0}, &hit));
    }
}

TEST(Stairs, FaultsNameWhatIsWrong) {
    struct Case {
        const char* key;
        Json value;
        const char* message;
    };
    const Case cases[] = {
        {"from", Json::array({1}), "\"from\" must be [x, z]"},
        {"rise", -1, "\"rise\" must be a number"},
        {"rise", 5, "climbs 51 degrees"},
        {"steps", 2.5, "whole number"},
        {"base", "up", "\"base\" must be a number"},
        {"material", "oak", "\"material\" must be an object"},
        {"colour", 1, "unknown key \"colour\""},
    };
    for (const Case& c : cases) {
        Json f = flight();
        f[c.key] = c.value;
        std::string err;
        EXPECT_TRUE(expandStairs(f, err).empty()) << c.key;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.key << ": " << err;
    }
}

TEST(HouseStorey, AnUpperStoreyStandsOnItsBaseAndTheLowerOneMayLeaveItsLidOff) {
    Json storey = Json::parse(R"({
      "expand": "house", "cell": 1, "origin": [0, 0], "height": 1.4, "doorHeight": 1.4, "sill": 0.45, "windowTop": 1.15, "guard": 2.3, "base": 2.5,
      "floors": {".": {"name": "Upstairs"}},
      "plan": ["####", "#.m#", "####"],
      "legend": {"m": {"name": "GIANT_mouse", "at": [0, 0.1, 0]}}})");
    std::string err;
    Json out = expandHousePlan(storey, err);
    ASSERT_TRUE(err.empty()) << err;
    EXPECT_FLOAT_EQ(out[0]["position"][1].get<float>(), 2.5f);  // the shell: floors, walls, guard
    EXPECT_FLOAT_EQ(out[1]["position"][1].get<float>(), 2.6f);  // a prop, 0.1 over that floor
    auto lidOf = [](const Json& house) {
        for (auto& g : house["children"][2]["children"])
            if (g["name"] == "Lid") return true;
        return false;
    };
    EXPECT_TRUE(lidOf(out[0]));
    storey["lid"] = false;
    storey.erase("base");
    out = expandHousePlan(storey, err);
    ASSERT_TRUE(err.empty()) << err;
    EXPECT_FALSE(out[0].contains("position"));
    EXPECT_FALSE(lidOf(out[0]));
    storey["lid"] = 1;
    EXPECT_TRUE(expandHousePlan(storey, err).empty());
    EXPECT_NE(err.find("\"lid\" must be true or false"), std::string::npos) << err;
}

}  // namespace
}  // namespace hc::content
