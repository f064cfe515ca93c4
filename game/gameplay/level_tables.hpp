#pragma once
// The level-end tables of the cat behaviour: which profile keys a scene owns and unlocks,
// the next-level sequence, the star thresholds, the reward label prefixes, the Christmas
// countdown text and the address of the paid edition's store page.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace hc::game {

// The level keys of a scene by number ("level" + N); 0 where a scene has none.
struct LevelKeys {
    std::string_view scene;
    int own;   // the level's best star count
    int next;  // unlocked (4 -> 0) when the level ends with a result
};
// Null for scenes without an own key ("ZabavniPark", "Vanoce_level", the menu, ...).
const LevelKeys* levelKeysOf(std::string_view scene);
std::span<const LevelKeys> levelKeyTable();

// What the level select and the end screen store for a level that has not been unlocked.
inline constexpr int kLevelLocked = 4;

// The scene the next-level button loads; nullopt when none follows.
struct NextScene {
    std::string_view scene;
    std::string_view next;
};
std::optional<std::string_view> nextSceneOf(std::string_view scene);
std::span<const NextScene> nextSceneTable();

inline constexpr std::string_view kMenuScene = "menu";

// 3 above 400 points, 2 above 300, 1 above 200, else 0.
int starsForScore(int skore);
// The lowest score that earns one more star than `skore` does; none at three stars.
std::optional<int> nextStarScore(int skore);

// "BELOHNUNG: " and the like (10 is English); nullopt for a language index outside 0..10.
std::optional<std::string_view> rewardPrefix(int lang);

// The countdown as minutes and two-digit seconds: 240 -> "4:00", 59.5 -> "0:59".
std::string countdownText(float seconds);
inline constexpr float kChristmasSeconds = 240.0f;

// The score a breakable or a falling object pays: 5..14 in the market, 10..29 elsewhere.
struct ScoreRange {
    int lo, hi;
};
ScoreRange odmenaRange(std::string_view scene);
inline constexpr ScoreRange kOdmenaTV{50, 149};
inline constexpr ScoreRange kOdmenaVanoce{5, 59};

// Address of the paid edition's store page, opened by `KockaPro`. Process-wide, set by the
// host from its settings; empty (the default) opens nothing.
void setPaidEditionAddress(std::string address);
const std::string& paidEditionAddress();

}  // namespace hc::game
