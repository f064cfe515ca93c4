#pragma once
// Names of the player profile keys, and the builders of the computed ones.
#include <string>
#include <string_view>

namespace hc::game::keys {

// Settings
inline constexpr std::string_view kLanguage = "language";
inline constexpr std::string_view kLangOkno = "langOkno";
inline constexpr std::string_view kSetQualityLevel = "SetQualityLevel";
inline constexpr std::string_view kSetSound = "SetSound";
inline constexpr std::string_view kSetMusic = "SetMusic";
inline constexpr std::string_view kRam = "ram";

// Progress and economy
inline constexpr std::string_view kCoins = "coins";
inline constexpr std::string_view kSingle = "single";

// The cat's committed look
inline constexpr std::string_view kTypKocky = "typKocky";
inline constexpr std::string_view kSkin = "skin";
inline constexpr std::string_view kCepice = "cepice";
inline constexpr std::string_view kBrejle = "brejle";
inline constexpr std::string_view kFlags = "flags";
inline constexpr std::string_view kCollar = "collar";
inline constexpr std::string_view kPendant = "pendant";
inline constexpr std::string_view kClothes = "clothes";
inline constexpr std::string_view kDomecek = "domecek";

// Markers
inline constexpr std::string_view kAd = "ad";
inline constexpr std::string_view kRemoveAds = "removeads";
inline constexpr std::string_view kShowToast = "showToast";
inline constexpr std::string_view kRemindValue = "remindValue";
inline constexpr std::string_view kEula = "Eula";

// Publisher services
inline constexpr std::string_view kPoutac = "poutac";
inline constexpr std::string_view kIndex = "index";
inline constexpr std::string_view kIndexNahoda = "indexNahoda";
inline constexpr std::string_view kUpdates = "Updates";
inline constexpr std::string_view kUpdatee = "Updatee";
inline constexpr std::string_view kTotalCash = "Total_Cash";
inline constexpr std::string_view kLevelPublisher = "Level";
inline constexpr std::string_view kCoin = "Coin";
inline constexpr std::string_view kTiLi = "TiLi";
inline constexpr std::string_view kTiLiFirst = "TiLiFirst";
inline constexpr std::string_view kDay = "DAY";
inline constexpr std::string_view kWeek = "WEEK";
inline constexpr std::string_view kBeforeTime = "beforeTime";

// Online mode
inline constexpr std::string_view kCatName = "catName";
inline constexpr std::string_view kServer = "server";
inline constexpr std::string_view kPlayerName = "PlayerName";

// Item families whose ownership keys are the family word followed by the item index.
inline constexpr std::string_view kFamilies[] = {kCepice,  kBrejle,  kFlags,  kCollar,
                                                 kPendant, kClothes, kDomecek};

// "level" + N: best star count 0..3, or 4 while locked.
inline std::string levelKey(int n) {
    return "level" + std::to_string(n);
}
// "level" + a level button's object name.
inline std::string levelKey(std::string_view buttonName) {
    return "level" + std::string(buttonName);
}
// Skin ownership: the bare skin index, shared by every cat type.
inline std::string skinKey(int skin) {
    return std::to_string(skin);
}
// Ownership of item `index` of a family (kCepice, kBrejle, ...).
inline std::string itemKey(std::string_view family, int index) {
    return std::string(family) + std::to_string(index);
}
// 1 once the promotion panel at `position` is retired.
inline std::string vypnoutKey(int position) {
    return "vypnout" + std::to_string(position);
}

}  // namespace hc::game::keys
