#pragma once
// The levels of the game as data: one row per level scene with its kind, its profile keys,
// the scene its next-level button loads, its level-window button and whether this build
// carries it; and the constants every level of a kind shares. Code that behaves differently
// by level asks here, never by comparing scene names.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace hc::game {

enum class SceneKind : std::uint8_t { House, Garden, Market, Office, Christmas };

// The score a breakable or a falling object pays, both bounds included.
struct ScoreRange {
    int lo, hi;
};

struct KindConstants {
    SceneKind kind;
    std::string_view name;  // for logs and tests
    // Jump: the charge adds base + gain x charge to the take-off speed.
    float jumpBase, jumpGain;
    ScoreRange odmena;
    ScoreRange knockedDown;  // what the cat earns for knocking a "pad" object over
};
const KindConstants& kindConstants(SceneKind kind);

struct LevelDef {
    std::string_view scene;
    SceneKind kind;
    int key;                  // its result lives under "level" + key; 0: none
    int unlocks;              // the level key it opens (4 -> 0) when it ends with a result; 0: none
    std::string_view next;    // what the next-level button loads; empty: none
    std::string_view menuOp;  // the level-window button bound to it; empty: not in the window
    bool interstitial;        // that button also asks the host for an interstitial
    bool built;               // this build carries the scene (content/build.json)
    std::string_view music;   // the track of its kind, among the six its music object carries
};

// Every level in the order of the level window.
std::span<const LevelDef> levelCatalogue();
// Null for scenes that are not levels (the menu, the launch screens, "dum1MP", ...).
const LevelDef* levelDef(std::string_view scene);
// The level that unlocks the next one whatever its stars: the first of the catalogue.
const LevelDef& firstLevel();

// Scenes the player plays in that are not levels: free roam, with no quest board, no end panel
// and no result. Their kind gives them the rules of the levels they look like.
struct FreePlayDef {
    std::string_view scene;
    SceneKind kind;
};
std::span<const FreePlayDef> freePlayScenes();
// Null for every other scene.
const FreePlayDef* freePlayDef(std::string_view scene);

// The kind of a scene; a free-play scene has its own, any other scene counts as a house.
SceneKind sceneKindOf(std::string_view scene);
inline bool sceneIs(std::string_view scene, SceneKind kind) {
    return sceneKindOf(scene) == kind;
}
inline const KindConstants& kindOfScene(std::string_view scene) {
    return kindConstants(sceneKindOf(scene));
}

// The scene the next-level button of `scene` loads; nullopt when none follows.
std::optional<std::string_view> nextSceneOf(std::string_view scene);
// The same walk, past the levels this build does not carry, so the next-level button never
// leads to a scene that cannot load; nullopt when no built level follows.
std::optional<std::string_view> nextBuiltSceneOf(std::string_view scene);

}  // namespace hc::game
