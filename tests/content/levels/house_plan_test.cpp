// The floor-plan generator: merged walls and floors where the plan puts them, props placed and
// numbered from the legend, and faults named with their row and column.
#include <gtest/gtest.h>

#include "content/levels/house_plan.hpp"
#include "content/levels/register_levels.hpp"
#include "engine/core/joystick.hpp"
#include "engine/physics/physics_components.hpp"
#include "engine/render/render_components.hpp"
#include "engine/scene/scene_loader.hpp"

namespace hc::content {
namespace {

// Two rooms of 3 x 2 squares side by side, a doorway between them, a window on the top wall.
Json twoRooms() {
    return Json::parse(R"({
      "expand": "house", "cell": 1, "origin": [0, 0], "height": 3,
      "floors": {".": {"name": "Hall"}, ",": {"name": "Kitchen", "material": {"color": [1, 0, 0, 1]}}},
      "plan": ["#==#####",
               "#..#,,,#",
               "#.m+,c,#",
               "########"],
      "legend": {"m": {"name": "GIANT_mouse", "at": [0, 0.1, 0.25]},
                 "c": [{"name": "carpet", "yaw": 90}, {"name": "Lamp", "at": [0.5, 1, 0]}]}
    })");
}

const Json* byName(const Json& list, const std::string& name) {
    for (auto& o : list)
        if (o.value("name", "") == name) return &o;
    return nullptr;
}

std::vector<float> floats(const Json& j) {
    return j.get<std::vector<float>>();
}

TEST(HousePlan, WallsAndFloorsMergeIntoBoxesOverTheirSquares) {
    std::string err;
    Json out = expandHousePlan(twoRooms(), err);
    ASSERT_TRUE(err.empty()) << err;
    const Json& house = out[0];
    EXPECT_EQ(house["name"], "House");
    const Json& floors = house["children"][0]["children"];
    const Json& walls = house["children"][1]["children"];

    // The hall (with the mouse square and the doorway) is 3 x 2 squares: one box.
    const Json* hall = byName(floors, "Hall");
    ASSERT_NE(hall, nullptr) << floors.dump();
    EXPECT_EQ((*hall)["tag"], "podlaha");
    EXPECT_EQ(floats((*hall)["scale"]), (std::vector<float>{2, 0.2f, 2}));
    EXPECT_EQ(floats((*hall)["position"]), (std::vector<float>{2, -0.1f, -2}));
    // The kitchen takes its carpet square and the doorway next to it: every floor square is
    // covered once, in the kitchen's own material.
    int kitchenSquares = 0;
    for (auto& f : floors)
        if (f["name"].get<std::string>().rfind("Kitchen", 0) == 0) {
            auto s = floats(f["scale"]);
            kitchenSquares += static_cast<int>(s[0] * s[2] + 0.5f);
            EXPECT_EQ(f["components"][0]["material"]["color"][0], 1);
            EXPECT_EQ(f["tag"], "podlaha");
        }
    EXPECT_EQ(kitchenSquares, 7);

    // The solid wall squares merge into a handful of boxes, all full height.
    int wallBoxes = 0, squares = 0;
    for (auto& w : walls)
        if (w["name"].get<std::string>().rfind("Wall", 0) == 0) {
            ++wallBoxes;
            auto s = floats(w["scale"]);
            squares += static_cast<int>(s[0] * s[2] + 0.5f);
            EXPECT_FLOAT_EQ(s[1], 3.0f);
        }
    EXPECT_EQ(squares, 19);  // every '#' covered exactly once
    EXPECT_LE(wallBoxes, 6);
    // Doorway: a lintel from the door height up; window: sill, glass and header.
    const Json* lintel = byName(walls, "Lintel");
    ASSERT_NE(lintel, nullptr);
    EXPECT_FLOAT_EQ(floats((*lintel)["position"])[1], 2.55f);
    // A tiled floor keeps one collider box and draws as tiles of about a metre.
    Json tiled = twoRooms();
    tiled["floors"]["."]["tile"] = 1;
    Json tiledOut = expandHousePlan(tiled, err);
    ASSERT_TRUE(err.empty()) << err;
    const Json* hallTiled = byName(tiledOut[0]["children"][0]["children"], "Hall");
    ASSERT_NE(hallTiled, nullptr);
    EXPECT_EQ((*hallTiled)["components"].size(), 1u);  // the collider only
    EXPECT_EQ((*hallTiled)["children"].size(), 4u);    // 2 m x 2 m in metre tiles
    EXPECT_EQ(floats((*hallTiled)["children"][3]["position"]), (std::vector<float>{0.25f, 0, -0.25f}));
    // A floor of hundreds of metres in 5 cm tiles gets larger tiles instead of millions of them.
    tiled["cell"] = 10;
    tiled["floors"]["."]["tile"] = 0.05;
    Json bigOut = expandHousePlan(tiled, err);
    ASSERT_TRUE(err.empty()) << err;
    const Json* hallBig = byName(bigOut[0]["children"][0]["children"], "Hall");
    ASSERT_NE(hallBig, nullptr);
    EXPECT_EQ((*hallBig)["children"].size(), 64u * 64u);
    // A guard closes the house above low walls: unseen wall colliders and a lid.
    Json guarded = twoRooms();
    guarded["guard"] = 5;
    Json guardedOut = expandHousePlan(guarded, err);
    ASSERT_TRUE(err.empty()) << err;
    const Json& guard = guardedOut[0]["children"][2];
    EXPECT_EQ(guard["name"], "Guard");
    const Json* lid = byName(guard["children"], "Lid");
    ASSERT_NE(lid, nullptr);
    EXPECT_EQ((*lid)["components"].size(), 1u);  // a collider, nothing drawn
    auto lidScale = floats((*lid)["scale"]);
    EXPECT_FLOAT_EQ(lidScale[0], 8.0f);
    EXPECT_FLOAT_EQ(lidScale[2], 4.0f);
    EXPECT_FLOAT_EQ(floats((*lid)["position"])[1], 5.1f);
    const Json* window = byName(walls, "Window");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ((*window)["children"].size(), 3u);
    auto glass = floats((*window)["children"][1]["scale"]);
    EXPECT_FLOAT_EQ(glass[0], 2.0f);  // along the wall
    EXPECT_LT(glass[2], 1.0f);        // thinner than the wall
}

TEST(HousePlan, LegendPropsArePlacedTurnedAndNumbered) {
    Json plan = twoRooms();
    plan["plan"][1] = "#..#c,c#";  // two more carpets: three in all
    std::string err;
    Json out = expandHousePlan(plan, err);
    ASSERT_TRUE(err.empty()) << err;
    // A single mouse keeps its name; "at" moves it up and toward +z (up the page).
    const Json* mouse = byName(out, "GIANT_mouse");
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(floats((*mouse)["position"]), (std::vector<float>{2.5f, 0.1f, -2.25f}));
    EXPECT_FALSE(mouse->contains("at"));
    // Three carpet squares: carpet1..3 in reading order, each with its lamp.
    for (int i = 1; i <= 3; ++i) EXPECT_NE(byName(out, "carpet" + std::to_string(i)), nullptr) << i;
    EXPECT_EQ(byName(out, "carpet"), nullptr);
    const Json* first = byName(out, "carpet1");
    EXPECT_EQ(floats((*first)["position"]), (std::vector<float>{4.5f, 0, -1.5f}));
    EXPECT_EQ(floats((*first)["rotation"]), (std::vector<float>{0, 90, 0}));
    EXPECT_FALSE(first->contains("yaw"));
    const Json* lamp = byName(out, "Lamp3");
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(floats((*lamp)["position"]), (std::vector<float>{6, 1, -2.5f}));
}

TEST(HousePlan, FaultsNameWhatAndWhere) {
    struct Case {
        const char* what;
        std::function<void(Json&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"unknown square", [](Json& p) { p["plan"][2] = "#.m+,x,#"; }, "row 3 column 6: 'x'"},
        {"reserved legend key",
         [](Json& p) {
             p["legend"]["#"] = {{"name", "a"}};
         },
         "'#' is a reserved square"},
        {"position in legend",
         [](Json& p) {
             p["legend"]["m"]["position"] = {0, 0, 0};
         },
         "\"at\", not \"position\""},
        {"no floors", [](Json& p) { p.erase("floors"); }, "\"floors\""},
        {"floor and legend",
         [](Json& p) {
             p["legend"]["."] = {{"name", "a"}};
         },
         "both a floor and a legend"},
        {"non-ASCII square", [](Json& p) { p["plan"][1] = "#..#,\xc3\xa9,#"; }, "row 2 column 6"},
        {"bad origin", [](Json& p) { p["origin"] = {1}; }, "\"origin\""},
        {"negative cell", [](Json& p) { p["cell"] = -1; }, "\"cell\""},
        {"bad at",
         [](Json& p) {
             p["legend"]["m"]["at"] = {1, 2};
         },
         "\"at\" must be"},
        {"misspelt key", [](Json& p) { p["heigth"] = 2; }, "unknown key \"heigth\""},
        {"window above the wall", [](Json& p) { p["windowTop"] = 4; }, "fit under the walls"},
        // Sizes beyond any house: each would otherwise build without limit.
        {"huge cell", [](Json& p) { p["cell"] = 1000; }, "\"cell\" must be a number from 0.05 to 10"},
        {"tiny cell", [](Json& p) { p["cell"] = 1e-9; }, "\"cell\" must be a number from 0.05 to 10"},
        {"huge wall", [](Json& p) { p["height"] = 1e30; }, "\"height\" must be a number from"},
        {"far origin",
         [](Json& p) {
             p["origin"] = {1e308, 0};
         },
         "\"origin\" must be [x, z]"},
        {"tiny tile", [](Json& p) { p["floors"]["."]["tile"] = 1e-6; },
         "\"tile\" must be a number of metres"},
        {"too many rows", [](Json& p) { p["plan"] = Json(std::vector<std::string>(201, "#")); }, "201 rows"},
        {"too long a row", [](Json& p) { p["plan"][1] = std::string(201, '.'); },
         "plan row 2 has 201 squares"},
        {"huge key", [](Json& p) { p[std::string(1 << 20, 'q')] = 1; }, "unknown key \"qqqq"},
    };
    for (const Case& c : cases) {
        Json plan = twoRooms();
        c.spoil(plan);
        std::string err;
        Json out = expandHousePlan(plan, err);
        EXPECT_TRUE(out.empty()) << c.what;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err.substr(0, 300);
        EXPECT_LT(err.size(), 300u) << c.what;
    }
}

TEST(HousePlan, ASceneFileBuildsTheHouseWithBodiesAndTheFloorTag) {
    registerCoreTypes();
    registerPhysicsTypes();
    registerRenderTypes();
    registerLevelContent();
    Json scene = {{"objects", Json::array({twoRooms()})}};
    ContentLibrary lib(HC_SOURCE_DIR "/content");
    std::string err;
    auto tree = lib.prepareText(scene.dump(), "house.json", false, err);
    ASSERT_NE(tree, nullptr) << err;
    Engine e;
    addPhysics(e);
    lib.build(e, *tree, &e.activeScene(), nullptr, true);
    e.frame(0.02f);
    auto floors = e.findGameObjectsWithTag("podlaha");
    EXPECT_EQ(floors.size(), 3u);  // the hall, and the kitchen in two boxes
    GameObject* carpet = e.find("carpet");
    ASSERT_NE(carpet, nullptr);
    // A ray straight down from above the carpet square lands on the kitchen floor at y = 0.
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({5.5f, 2.0f, -2.5f}, {0, -1, 0}, &hit));
    EXPECT_EQ(hit.gameObject->name().rfind("Kitchen", 0), 0u) << hit.gameObject->name();
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    // A wall square stops a ray along the floor.
    ASSERT_TRUE(Physics::raycast({2.0f, 1.0f, -2.5f}, {-1, 0, 0}, &hit));
    EXPECT_EQ(hit.gameObject->parent()->name(), "Walls");
    EXPECT_NEAR(hit.point.x, 1.0f, 1e-3f);

    // A fault in the plan is a load error naming the file and the generator.
    Json bad = twoRooms();
    bad["plan"][0] = "#==#####?";
    auto none = lib.prepareText(Json({{"objects", Json::array({bad})}}).dump(), "house.json", false, err);
    EXPECT_EQ(none, nullptr);
    EXPECT_NE(err.find("house.json"), std::string::npos) << err;
    EXPECT_NE(err.find("generator \"house\""), std::string::npos) << err;
}

TEST(HousePlan, LegendEntriesMayBeGeneratedBlocksThemselves) {
    registerCoreTypes();
    registerPhysicsTypes();
    registerRenderTypes();
    registerLevelContent();
    // A stand-alone generator of two named boxes, and one that only ever produces itself.
    ContentLibrary::addExpander("twin", [](const Json& e, std::string&) {
        std::string n = e.value("name", "twin");
        Json out = Json::array();
        for (const char* side : {"L", "R"}) out.push_back({{"name", n + side}, {"position", e["position"]}});
        return out;
    });
    ContentLibrary::addExpander("forever", [](const Json& e, std::string&) { return Json::array({e}); });
    Json plan = twoRooms();
    plan["legend"]["m"] = {{"expand", "twin"}, {"name", "Bench"}, {"at", {0, 0.4, 0}}};
    ContentLibrary lib(HC_SOURCE_DIR "/content");
    std::string err;
    auto tree = lib.prepareText(Json({{"objects", Json::array({plan})}}).dump(), "house.json", false, err);
    ASSERT_NE(tree, nullptr) << err;
    Engine e;
    lib.build(e, *tree, &e.activeScene(), nullptr, true);
    GameObject* left = e.find("BenchL");
    ASSERT_NE(left, nullptr);
    EXPECT_NE(e.find("BenchR"), nullptr);
    EXPECT_NEAR(left->position().y, 0.4f, 1e-5f);

    plan["legend"]["m"] = {{"expand", "forever"}};
    EXPECT_EQ(lib.prepareText(Json({{"objects", Json::array({plan})}}).dump(), "house.json", false, err),
              nullptr);
    EXPECT_NE(err.find("nest too deeply"), std::string::npos) << err;
}

}  // namespace
}  // namespace hc::content
