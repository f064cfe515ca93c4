// The level catalogue against the build: every level it calls built is in content/build.json
// with a scene file, every level scene of the build has its row, and the levels still to come
// are exactly the list below.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "content/levels/house_library.hpp"
#include "engine/core/reflect.hpp"
#include "game/foundation/level_catalogue.hpp"

namespace hc {
namespace {

namespace fs = std::filesystem;
using namespace hc::game;

const fs::path kContent = HC_SOURCE_DIR "/content";

// Levels not built yet. Whoever lands one removes it here, flips its row to built, adds the
// scene to content/build.json and its run to tests/levels/levels_test.cpp.
const std::set<std::string> kNotBuiltYet = {};

// Scenes of the build that are not levels, besides the free-play yards of the catalogue.
const std::set<std::string> kNotLevels = {"launch", "consent", "menu", "showcase", "Policy"};

Json readJson(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return Json::parse(ss.str(), nullptr, false);
}

std::set<std::string> buildScenes() {
    std::set<std::string> out;
    const Json b = readJson(kContent / "build.json");
    EXPECT_TRUE(b.is_object());
    if (b.is_object())
        for (auto& s : b["scenes"]) out.insert(s.get<std::string>());
    return out;
}

// The tracks of the first music object found anywhere in a scene's JSON (a level skeleton
// block is expanded into the objects it makes; `keep` holds them).
const Json* findKlipy(const Json& j, std::deque<Json>& keep) {
    if (j.is_object() && j.value("expand", "") == "level") {
        std::string error;
        keep.push_back(content::expandLevelSkeleton(j, error));
        EXPECT_TRUE(error.empty()) << error;
        return findKlipy(keep.back(), keep);
    }
    if (j.is_object()) {
        if (auto it = j.find("klipy"); it != j.end() && it->is_array()) return &*it;
        for (auto& [k, v] : j.items())
            if (const Json* f = findKlipy(v, keep)) return f;
    } else if (j.is_array()) {
        for (auto& v : j)
            if (const Json* f = findKlipy(v, keep)) return f;
    }
    return nullptr;
}

TEST(LevelCatalogue, MatchesTheBuildListBothWays) {
    const std::set<std::string> build = buildScenes();
    std::set<std::string> notBuilt;
    for (const LevelDef& l : levelCatalogue()) {
        const std::string scene(l.scene);
        if (!l.built) {
            notBuilt.insert(scene);
            EXPECT_FALSE(build.contains(scene)) << scene << " is in the build: flip its row to built";
            continue;
        }
        EXPECT_TRUE(build.contains(scene)) << scene << " is called built but is not in content/build.json";
        const fs::path file = kContent / "scenes" / (scene + ".json");
        ASSERT_TRUE(fs::exists(file)) << file;
        // Its music object carries the track of its kind among the six.
        const Json s = readJson(file);
        ASSERT_FALSE(s.is_discarded()) << file;
        std::deque<Json> expanded;  // findKlipy points into it
        const Json* klipy = findKlipy(s, expanded);
        ASSERT_NE(klipy, nullptr) << scene << " has no music object";
        EXPECT_EQ(klipy->size(), 6u) << scene;
        EXPECT_NE(std::find(klipy->begin(), klipy->end(), std::string(l.music)), klipy->end()) << scene;
    }
    EXPECT_EQ(notBuilt, kNotBuiltYet);
    // The free-play yards are played but are no levels: in the build with their files, no row.
    for (const FreePlayDef& f : freePlayScenes()) {
        const std::string scene(f.scene);
        EXPECT_TRUE(build.contains(scene)) << scene;
        EXPECT_TRUE(fs::exists(kContent / "scenes" / (scene + ".json"))) << scene;
        EXPECT_EQ(levelDef(scene), nullptr) << scene << " is a level and a free-play yard";
    }
    for (const std::string& scene : build)
        if (!kNotLevels.contains(scene) && !freePlayDef(scene)) {
            const LevelDef* l = levelDef(scene);
            ASSERT_NE(l, nullptr) << scene << " is in the build without a catalogue row";
            EXPECT_TRUE(l->built) << scene;
        }
}

TEST(LevelCatalogue, KeysButtonsAndTheNextWalkHangTogether) {
    std::set<int> keys;
    std::set<std::string_view> ops, scenes;
    for (const LevelDef& l : levelCatalogue()) {
        EXPECT_TRUE(scenes.insert(l.scene).second) << "two rows for " << l.scene;
        if (l.key) {
            EXPECT_TRUE(keys.insert(l.key).second) << "key " << l.key << " twice";
        }
        if (!l.menuOp.empty()) {
            EXPECT_TRUE(ops.insert(l.menuOp).second) << l.menuOp << " twice";
        }
        if (!l.next.empty()) {
            EXPECT_NE(levelDef(l.next), nullptr) << l.scene << " leads to " << l.next;
        }
    }
    for (const LevelDef& l : levelCatalogue())
        if (l.unlocks) {
            EXPECT_TRUE(keys.contains(l.unlocks)) << l.scene << " unlocks key " << l.unlocks;
        }
    // Every level with a key is reached by the next-level walk from the first level, but the
    // new offices: only their window button leads there.
    std::set<std::string_view> walked;
    for (std::string_view s = firstLevel().scene; walked.insert(s).second;)
        if (auto n = nextSceneOf(s)) s = *n;
    for (const LevelDef& l : levelCatalogue())
        if (l.key && l.scene != "Kancelare Novy") {
            EXPECT_TRUE(walked.contains(l.scene)) << l.scene;
        }
}

TEST(LevelCatalogue, TheNextLevelButtonOnlyLeadsToBuiltLevels) {
    for (const LevelDef& l : levelCatalogue()) {
        if (!l.built || l.next.empty()) continue;
        auto next = nextBuiltSceneOf(l.scene);
        ASSERT_TRUE(next) << l.scene;
        const LevelDef* n = levelDef(*next);
        ASSERT_NE(n, nullptr) << *next;
        EXPECT_TRUE(n->built) << l.scene << " leads to " << *next;
        if (levelDef(l.next)->built) {
            EXPECT_EQ(*next, l.next) << l.scene;
        }
    }
    EXPECT_FALSE(nextBuiltSceneOf("ZabavniPark"));
    EXPECT_FALSE(nextBuiltSceneOf("menu"));
}

// With every level built, the next-level button takes a player from the first house through
// the whole series to the Christmas house, never passing over a level.
TEST(LevelCatalogue, TheNextLevelWalkReachesTheChristmasHouseWithoutSkipping) {
    std::set<std::string_view> seen;
    std::string_view s = firstLevel().scene;
    while (s != "Vanoce_level" && seen.insert(s).second) {
        auto next = nextBuiltSceneOf(s);
        ASSERT_TRUE(next) << s << " leads nowhere";
        EXPECT_EQ(*next, levelDef(s)->next) << s << " skips a level";
        s = *next;
    }
    EXPECT_EQ(s, "Vanoce_level");
    EXPECT_TRUE(seen.contains("__dum7"));
}

}  // namespace
}  // namespace hc
