#include "game/gameplay/level_tables.hpp"

#include <cmath>

namespace hc::game {

namespace {

constexpr LevelKeys kLevelKeys[] = {
    {"dum1", 1, 2},       {"dum2", 2, 3},          {"dum3", 3, 4},
    {"dum4", 4, 5},       {"dum5", 5, 6},          {"dum6", 6, 7},
    {"dum7", 7, 0},       {"dum1MPZahrada", 8, 0}, {"market", 9, 0},
    {"kancelare", 10, 0}, {"_dum1", 11, 0},        {"_dum2", 12, 0},
    {"_dum3", 13, 0},     {"_dum4", 14, 0},        {"_dum5", 15, 0},
    {"_dum6", 16, 0},     {"_dum7", 17, 0},        {"_dum8", 18, 0},
    {"_dum9", 19, 0},     {"__dum1", 20, 0},       {"__dum2", 21, 0},
    {"__dum3", 22, 0},    {"__dum4", 23, 0},       {"__dum5", 24, 0},
    {"__dum6", 25, 0},    {"__dum7", 26, 0},       {"Kancelare Novy", 27, 0},
};

// The walk of the next-level button: it visits the garden after the first house and the
// first office between the fourth and fifth houses, so it differs from the key numbering.
constexpr NextScene kNextScenes[] = {
    {"dum1", "dum1MPZahrada"},  {"dum1MPZahrada", "dum2"},  {"dum2", "dum3"},
    {"dum3", "dum4"},           {"dum4", "kancelare"},      {"kancelare", "dum5"},
    {"dum5", "dum6"},           {"dum6", "dum7"},           {"dum7", "market"},
    {"market", "_dum1"},        {"_dum1", "_dum2"},         {"_dum2", "_dum3"},
    {"_dum3", "_dum4"},         {"_dum4", "_dum5"},         {"_dum5", "_dum6"},
    {"_dum6", "_dum7"},         {"_dum7", "_dum8"},         {"_dum8", "_dum9"},
    {"_dum9", "__dum1"},        {"__dum1", "__dum2"},       {"__dum2", "__dum3"},
    {"__dum3", "__dum4"},       {"__dum4", "__dum5"},       {"__dum5", "__dum6"},
    {"__dum6", "__dum7"},       {"__dum7", "Vanoce_level"}, {"Vanoce_level", "dum1"},
    {"Kancelare Novy", "dum1"},
};

constexpr std::string_view kRewardPrefixes[] = {
    "奖励: ",         // 0
    "награда: ",      // 1
    "RECOMPENSA: ",   // 2
    "RECOMPENSA: ",   // 3
    "ODUL: ",         // 4
    "NAGRODA: ",      // 5
    "RICOMPENSA: ",   // 6
    "BELOHNUNG: ",    // 7
    "PENGHARGAAN: ",  // 8
    "RECOMPENSE: ",   // 9
    "REWARD: ",       // 10, English
};

struct StarThreshold {
    int above;
    int stars;
};
constexpr StarThreshold kStars[] = {{400, 3}, {300, 2}, {200, 1}};

std::string& paidEdition() {
    static std::string address;
    return address;
}

}  // namespace

const LevelKeys* levelKeysOf(std::string_view scene) {
    for (auto& k : kLevelKeys)
        if (k.scene == scene) return &k;
    return nullptr;
}

std::span<const LevelKeys> levelKeyTable() {
    return kLevelKeys;
}

std::optional<std::string_view> nextSceneOf(std::string_view scene) {
    for (auto& n : kNextScenes)
        if (n.scene == scene) return n.next;
    return std::nullopt;
}

std::span<const NextScene> nextSceneTable() {
    return kNextScenes;
}

int starsForScore(int skore) {
    for (auto& t : kStars)
        if (skore > t.above) return t.stars;
    return 0;
}

std::optional<int> nextStarScore(int skore) {
    const int have = starsForScore(skore);
    // Thresholds run from three stars down: the last one above `have` is the next star.
    std::optional<int> next;
    for (auto& t : kStars)
        if (t.stars == have + 1) next = t.above + 1;
    return next;
}

std::optional<std::string_view> rewardPrefix(int lang) {
    if (lang < 0 || lang >= static_cast<int>(std::size(kRewardPrefixes))) return std::nullopt;
    return kRewardPrefixes[lang];
}

std::string countdownText(float seconds) {
    // A scene may start the clock below zero; it shows as 0:00 rather than negative digits.
    const float t = seconds > 0 ? seconds : 0.0f;
    const int secs = static_cast<int>(std::fmod(t, 60.0f));
    const int mins = static_cast<int>(std::fmod(t / 60.0f, 60.0f));
    std::string out = std::to_string(mins) + ":";
    if (secs < 10) out += '0';
    out += std::to_string(secs);
    return out;
}

ScoreRange odmenaRange(std::string_view scene) {
    return scene == "market" ? ScoreRange{5, 14} : ScoreRange{10, 29};
}

void setPaidEditionAddress(std::string address) {
    paidEdition() = std::move(address);
}

const std::string& paidEditionAddress() {
    return paidEdition();
}

}  // namespace hc::game
