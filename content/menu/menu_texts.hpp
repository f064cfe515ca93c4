#pragma once
// Every text of the main menu in the menu's eleven label sets, and the language buttons'
// captions. Sets in language-index order: ENG (0), RU, BRA, ESP, TUR, POL, ITA, GER, IND, FRA,
// EN (10); sets 0 and 10 are both English.
#include <array>
#include <string_view>

namespace hc::content::menu {

inline constexpr int kSetCount = 11;
inline constexpr const char* kSetNames[kSetCount] = {"ENG", "RU",  "BRA", "ESP", "TUR", "POL",
                                                     "ITA", "GER", "IND", "FRA", "EN"};

// One text: English first, then Russian, Portuguese, Spanish, Turkish, Polish, Italian,
// German, Indonesian, French.
struct MenuText {
    std::string_view id;
    std::array<std::string_view, 10> text;
};

// The text with this id; throws std::out_of_range for an unknown one (a generator fault).
const MenuText& text(std::string_view id);
// The text of set `set` (0..10).
std::string_view textIn(const MenuText& t, int set);

// Captions of the language buttons, in language-index order, each in its own language.
inline constexpr std::string_view kLanguageButtonCaptions[kSetCount] = {
    "中文",     "Русский", "Português",        "Español",  "Türkçe", "Polski",
    "Italiano", "Deutsch", "Bahasa Indonesia", "Français", "English"};
// The operation of each language button.
inline constexpr std::string_view kLanguageButtonOps[kSetCount] = {"USA", "Ru",  "BRA", "ESP", "TUR", "POL",
                                                                   "ITA", "GER", "IND", "FRA", "ENG"};

}  // namespace hc::content::menu
