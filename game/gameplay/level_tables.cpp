#include "game/gameplay/level_tables.hpp"

#include <cmath>

namespace hc::game {

namespace {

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

void setPaidEditionAddress(std::string address) {
    paidEdition() = std::move(address);
}

const std::string& paidEditionAddress() {
    return paidEdition();
}

}  // namespace hc::game
