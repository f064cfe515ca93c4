#include "game/foundation/level_catalogue.hpp"

#include <iterator>

namespace hc::game {

namespace {

using K = SceneKind;

constexpr KindConstants kKinds[] = {
    {K::House, "house", 2.0f, 5.2f, {10, 29}, {10, 34}},
    {K::Garden, "garden", 2.0f, 5.2f, {10, 29}, {10, 34}},
    {K::Market, "market", 1.0f, 5.0f, {5, 14}, {7, 19}},
    {K::Office, "office", 1.0f, 5.0f, {10, 29}, {10, 34}},
    {K::Christmas, "christmas", 2.0f, 5.2f, {10, 29}, {10, 34}},
};

// Scene, kind, own key, key unlocked, next scene, level-window button, interstitial on that
// button, built, music. The next-level walk visits the garden after the first house and the
// first office between the fourth and fifth houses, so it differs from the key numbering; only
// the first series unlocks its successors. A level lands with its scene file, its row flipped
// to built and its run in tests/levels.
constexpr LevelDef kLevels[] = {
    {"dum1", K::House, 1, 2, "dum1MPZahrada", "a1", true, true, "music/house"},
    {"dum2", K::House, 2, 3, "dum3", "a2", true, true, "music/house"},
    {"dum3", K::House, 3, 4, "dum4", "a3", true, true, "music/house"},
    {"dum4", K::House, 4, 5, "kancelare", "a4", true, true, "music/house"},
    {"dum5", K::House, 5, 6, "dum6", "a5", true, true, "music/house"},
    {"dum6", K::House, 6, 7, "dum7", "a6", true, true, "music/house"},
    {"dum7", K::House, 7, 0, "market", "a7", true, true, "music/house"},
    {"dum1MPZahrada", K::Garden, 8, 0, "dum2", "a8", true, true, "music/garden"},
    {"market", K::Market, 9, 0, "_dum1", "a9", true, true, "music/market"},
    {"kancelare", K::Office, 10, 0, "dum5", "a10", true, true, "music/house"},
    {"_dum1", K::House, 11, 0, "_dum2", "a11", true, true, "music/house"},
    {"_dum2", K::House, 12, 0, "_dum3", "a12", false, true, "music/house"},
    {"_dum3", K::House, 13, 0, "_dum4", "a13", true, true, "music/house"},
    {"_dum4", K::House, 14, 0, "_dum5", "a14", true, true, "music/house"},
    {"_dum5", K::House, 15, 0, "_dum6", "a15", false, true, "music/house"},
    {"_dum6", K::House, 16, 0, "_dum7", "a16", true, true, "music/house"},
    {"_dum7", K::House, 17, 0, "_dum8", "a17", true, true, "music/house"},
    {"_dum8", K::House, 18, 0, "_dum9", "a18", true, true, "music/house"},
    {"_dum9", K::House, 19, 0, "__dum1", "a19", true, true, "music/house"},
    {"__dum1", K::House, 20, 0, "__dum2", "a111", false, true, "music/house"},
    {"__dum2", K::House, 21, 0, "__dum3", "a122", false, true, "music/house"},
    {"__dum3", K::House, 22, 0, "__dum4", "a133", false, true, "music/house"},
    {"__dum4", K::House, 23, 0, "__dum5", "a144", false, true, "music/house"},
    {"__dum5", K::House, 24, 0, "__dum6", "a155", false, true, "music/house"},
    {"__dum6", K::House, 25, 0, "__dum7", "a166", false, true, "music/house"},
    {"__dum7", K::House, 26, 0, "Vanoce_level", "a177", false, true, "music/house"},
    {"Kancelare Novy", K::Office, 27, 0, "dum1", "a188", true, true, "music/house"},
    {"ZabavniPark", K::Garden, 0, 0, "", "a189", true, true, "music/fairground"},
    {"Vanoce_level", K::Christmas, 0, 0, "dum1", "chrismas", false, true, "music/christmas"},
};

// The two yards of the free-play page, both with the garden's rides and toys, and the
// how-to-play room (the menu's numbered start), which leads back to the menu by its own steps.
constexpr FreePlayDef kFreePlay[] = {
    {"场景_沙盒_后院", K::Garden},
    {"场景_沙盒", K::Garden},
    {"1", K::House},
};

}  // namespace

std::span<const FreePlayDef> freePlayScenes() {
    return kFreePlay;
}

const FreePlayDef* freePlayDef(std::string_view scene) {
    for (const FreePlayDef& f : kFreePlay)
        if (f.scene == scene) return &f;
    return nullptr;
}

const KindConstants& kindConstants(SceneKind kind) {
    for (const KindConstants& k : kKinds)
        if (k.kind == kind) return k;
    return kKinds[0];
}

std::span<const LevelDef> levelCatalogue() {
    return kLevels;
}

const LevelDef* levelDef(std::string_view scene) {
    for (const LevelDef& l : kLevels)
        if (l.scene == scene) return &l;
    return nullptr;
}

const LevelDef& firstLevel() {
    return kLevels[0];
}

SceneKind sceneKindOf(std::string_view scene) {
    if (const LevelDef* l = levelDef(scene)) return l->kind;
    if (const FreePlayDef* f = freePlayDef(scene)) return f->kind;
    return SceneKind::House;
}

std::optional<std::string_view> nextSceneOf(std::string_view scene) {
    const LevelDef* l = levelDef(scene);
    if (!l || l->next.empty()) return std::nullopt;
    return l->next;
}

std::optional<std::string_view> nextBuiltSceneOf(std::string_view scene) {
    auto next = nextSceneOf(scene);
    // At most one lap of the catalogue: a walk of unbuilt levels ends rather than loops.
    for (size_t steps = 0; next && steps < std::size(kLevels); ++steps) {
        const LevelDef* l = levelDef(*next);
        if (l && l->built) return next;
        next = nextSceneOf(*next);
    }
    return std::nullopt;
}

}  // namespace hc::game
