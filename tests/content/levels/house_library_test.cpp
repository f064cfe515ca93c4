// Houses written with the shared library: furniture sets placed, turned, renamed and tweaked
// from a legend, styles and material names, the level skeleton, and the faults they name.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/setup.hpp"
#include "content/levels/house_library.hpp"
#include "content/levels/house_plan.hpp"
#include "engine/scene/scene_loader.hpp"

namespace hc::content {
namespace {

// One room of 4 x 3 squares of 1 m, its top-left corner at the origin.
Json room(Json legend, const std::string& middleRow = "#.tt.#") {
    return {{"expand", "house"},
            {"cell", 1},
            {"origin", {0, 0}},
            {"style", "cottage"},
            {"floors", {{".", "walnut"}}},
            {"plan", {"######", "#....#", middleRow, "#....#", "######"}},
            {"legend", std::move(legend)}};
}

const Json* byName(const Json& list, const std::string& name) {
    for (auto& o : list)
        if (o.value("name", "") == name) return &o;
    return nullptr;
}

std::vector<float> floats(const Json& j) {
    return j.get<std::vector<float>>();
}

TEST(HouseLibrary, ASetIsPlacedTurnedNamedAndTweakedFromTheLegend) {
    std::string err;
    Json out = expandHousePlan(
        room({{"t", {{"set", "table_vase"}, {"yaw", 90}, {"vase", 2}, {"color", "#ff0000"}}}}), err);
    ASSERT_TRUE(err.empty()) << err;
    // Two squares of 't': the parts are numbered per square, the vase named after its table.
    const Json* table = byName(out, "Table2");
    const Json* vase = byName(out, "Table2Vase");
    ASSERT_NE(table, nullptr);
    ASSERT_NE(vase, nullptr);
    EXPECT_EQ(byName(out, "Table2Vase2"), nullptr);
    // Square (2, 3) has its centre at (3.5, -2.5); the vase's 0.4 m along the table's length
    // turns with the table to point down the page, and it stands on the table top.
    EXPECT_EQ(floats((*table)["position"]), (std::vector<float>{3.5f, 0, -2.5f}));
    EXPECT_EQ(floats((*table)["rotation"]), (std::vector<float>{0, 90, 0}));
    const auto vp = floats((*vase)["position"]);
    EXPECT_NEAR(vp[0], 3.5f, 1e-5f);
    EXPECT_NEAR(vp[1], 0.76f, 1e-5f);
    EXPECT_NEAR(vp[2], -2.9f, 1e-5f);
    // "vase" picks the vase and its broken pieces; other keys go onto the first part only.
    EXPECT_EQ((*vase)["mesh"], "vase_2");
    EXPECT_EQ((*vase)["components"][0]["fracturedPrefab"], "vase_2_broken");
    EXPECT_EQ((*table)["color"], "#ff0000");
    EXPECT_FALSE(vase->contains("color"));
    for (auto& o : out) {
        EXPECT_FALSE(o.contains("$first"));
        EXPECT_FALSE(o.contains("set"));
    }

    // A person's notice trigger refers to the person by the name it ends up with; a squeaky
    // toy keeps the exact name its rule matches however often it repeats; "on" lifts a part
    // onto a surface.
    out = expandHousePlan(
        room({{"t", "squeaky_duck"},
              {"p", {{"set", "person"}, {"name", "M_dad"}, {"look", 3}, {"voice", "people_cheer"}}},
              {"v", {{"set", "vase"}, {"on", "counter"}, {"at", {0.1, 0, 0}}}}},
             "#ttpv#"),
        err);
    ASSERT_TRUE(err.empty()) << err;
    EXPECT_EQ(
        std::count_if(out.begin(), out.end(), [](const Json& o) { return o.value("name", "") == "Pisk1"; }),
        2);
    const Json* dad = byName(out, "M_dad");
    ASSERT_NE(dad, nullptr);
    EXPECT_EQ((*dad)["look"], 3);
    EXPECT_EQ((*dad)["components"][0]["clip"], "people_cheer");
    EXPECT_EQ((*dad)["children"][0]["components"][1]["fsm"]["ref"], "M_dad");
    const auto onCounter = floats((*byName(out, "Vase"))["position"]);
    EXPECT_NEAR(onCounter[1], 0.91f, 1e-5f);
    EXPECT_NEAR(onCounter[0], 4.6f, 1e-5f);
}

TEST(HouseLibrary, AStyleColoursTheShellAndMaterialNamesAreLookedUp) {
    std::string err;
    Json plain = resolveHouse(room(Json::object()), err);
    ASSERT_TRUE(err.empty()) << err;
    const Json& lib = houseLibrary();
    EXPECT_EQ(plain["walls"]["material"], lib["materials"]["cream"]);
    EXPECT_EQ(plain["walls"]["windowMaterial"], lib["materials"]["glass"]);
    // A floor given by name alone: the material, and textured floors drawn in tiles.
    EXPECT_EQ(plain["floors"]["."]["material"], lib["materials"]["walnut"]);
    EXPECT_EQ(plain["floors"]["."]["tile"], 1.2);
    EXPECT_FALSE(plain.contains("style"));
    // A floor without a material takes the style's; the house's own walls win over the style.
    Json own = room(Json::object());
    own["floors"]["."] = {{"name", "Hall"}};
    own["walls"] = {{"material", "brick"}};
    plain = resolveHouse(own, err);
    ASSERT_TRUE(err.empty()) << err;
    EXPECT_EQ(plain["floors"]["."]["material"], lib["materials"]["oak"]);
    EXPECT_EQ(plain["walls"]["material"], lib["materials"]["brick"]);
}

TEST(HouseLibrary, FaultsNameTheSquareAndTheSet) {
    struct Case {
        Json house;
        const char* error;
    };
    auto withStyle = [](Json h, Json style) {
        h["style"] = std::move(style);
        return h;
    };
    const Case cases[] = {
        {room({{"t", "sofa"}}), "legend 't': no furniture set \"sofa\""},
        {withStyle(room(Json::object()), "castle"), "no style \"castle\""},
        {room({{"t", {{"set", "mouse"}, {"name", "Mouse"}}}}), "name must start with \"GIANT\""},
        {room({{"t", {{"set", "carpet"}, {"name", "rug"}}}}), "name must start with \"carpet\""},
        {room({{"t", {{"set", "couch"}, {"name", "Sofa"}}}}), "\"arm\", \"couch\" or \"chair\""},
        {room({{"t", {{"set", "table"}, {"watchers", {"M_mum"}}}}}), "\"watchers\" needs a set with a TV"},
        {room({{"t", {{"set", "table_vase"}, {"vase", 7}}}}), "\"vase\" must be 0..3"},
        {room({{"t", {{"set", "vase"}, {"on", "roof"}}}}), "\"on\" must name a surface"},
        {[] {
             Json h = room(Json::object());
             h["floors"]["."] = "marble";
             return h;
         }(),
         "\"marble\" is neither a material object nor a material name"},
    };
    for (const Case& c : cases) {
        std::string err;
        Json out = expandHousePlan(c.house, err);
        EXPECT_TRUE(out.empty()) << c.error;
        EXPECT_NE(err.find(c.error), std::string::npos) << "wanted: " << c.error << "\ngot: " << err;
    }
}

// Every set of the library loads as a scene: meshes, prefabs, components and references exist.
TEST(HouseLibrary, EverySetBuildsInAScene) {
    app::registerAllTypes();
    ContentLibrary lib(HC_SOURCE_DIR "/content");
    for (auto& [name, set] : houseLibrary()["sets"].items()) {
        Json legend = {{"t", name}};
        // A television startles someone: give it a person to startle.
        if (name == "tv")
            legend = {{"t", {{"set", "tv"}, {"watchers", {"M_x"}}}},
                      {"p", {{"set", "person"}, {"name", "M_x"}}}};
        Json scene = {{"objects", Json::array({room(legend, "#.tp.#")})}};
        if (name != "tv") scene["objects"][0]["plan"][2] = "#.t..#";
        std::string err;
        EXPECT_NE(lib.prepareText(scene.dump(), name + ".json", false, err), nullptr) << name << ": " << err;
    }
}

TEST(LevelSkeleton, TheFixedObjectsOfALevelFromAFewKeys) {
    std::string err;
    Json out = expandLevelSkeleton(
        Json::parse(
            R"({"expand": "level", "cat": [2, -3], "yaw": 90, "style": "loft", "spawns": [[2, -3], [5, 1]],
                        "trees": [["tree", 9, 9, 30]], "camera": {"distanceAway": 1.9}})"),
        err);
    ASSERT_TRUE(err.empty()) << err;
    const Json* cam = byName(out, "Main Camera");
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ((*cam)["components"][1]["distanceAway"], 1.9);
    EXPECT_EQ((*cam)["components"][0]["backgroundColor"], houseLibrary()["styles"]["loft"]["sky"]);
    // The camera starts behind the cat, which faces +x.
    EXPECT_LT((*cam)["position"][0].get<float>(), 2.0f);
    bool hud = false, cat = false;
    for (auto& o : out) {
        hud = hud || o.value("prefab", "") == "level_hud";
        if (o.value("prefab", "") == "level_cat") {
            cat = true;
            EXPECT_EQ(floats(o["position"]), (std::vector<float>{2, 0.02f, -3}));
            EXPECT_EQ(floats(o["rotation"]), (std::vector<float>{0, 90, 0}));
        }
    }
    EXPECT_TRUE(hud && cat);
    const Json* fall = byName(out, "FallOut");
    ASSERT_NE(fall, nullptr);
    EXPECT_EQ((*fall)["components"][1]["pozice"][1]["ref"], "Spawns/Spawn2");
    EXPECT_EQ((*byName(out, "Spawns"))["children"].size(), 2u);
    EXPECT_NE(byName(out, "Music"), nullptr);
    EXPECT_NE(byName((*byName(out, "Outside"))["children"], "Garden1"), nullptr);

    for (const char* bad : {R"({"expand": "level"})", R"({"expand": "level", "cat": [1, 2], "sky": 3})",
                            R"({"expand": "level", "cat": [1, 2], "spawns": []})",
                            R"({"expand": "level", "cat": [1, 2], "trees": [["tree", 1]]})",
                            R"({"expand": "level", "cat": [1, 2], "colour": 1})"}) {
        err.clear();
        EXPECT_TRUE(expandLevelSkeleton(Json::parse(bad), err).empty()) << bad;
        EXPECT_FALSE(err.empty()) << bad;
    }
}

}  // namespace
}  // namespace hc::content
