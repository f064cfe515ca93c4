#pragma once
// The level-end tables of the cat behaviour (the keys and the next-level walk are in the level
// catalogue): the star thresholds, the reward label prefixes, the Christmas
// countdown text and the address of the paid edition's store page.
#include <optional>
#include <string>
#include <string_view>

#include "game/foundation/level_catalogue.hpp"

namespace hc::game {

// What the level select and the end screen store for a level that has not been unlocked.
inline constexpr int kLevelLocked = 4;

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

// What a breakable or a falling object pays is its level kind's (`KindConstants::odmena`).
inline constexpr ScoreRange kOdmenaTV{50, 149};
inline constexpr ScoreRange kOdmenaVanoce{5, 59};

// Address of the paid edition's store page, opened by `KockaPro`. Process-wide, set by the
// host from its settings; empty (the default) opens nothing.
void setPaidEditionAddress(std::string address);
const std::string& paidEditionAddress();

}  // namespace hc::game
