#pragma once
// The menu's languages: index, the system language that selects it and the coin label.
//
// Index 0 is the build's default: the English menu set, Chinese texts in the levels (stored
// profiles rely on it). Indices 1..9 are Russian, Portuguese, Spanish, Turkish, Polish,
// Italian, German, Indonesian and French. Index 10 is English throughout, menu and levels.
#include <string>
#include <string_view>

namespace hc::game {

inline constexpr int kMenuLanguageCount = 11;
inline constexpr int kRussian = 1;
inline constexpr int kEnglish = 10;
// Position of the coin label in every label set but the Russian one.
inline constexpr size_t kCoinLabelEntry = 9;

// The language index the automatic choice picks for a system language name (as
// platform::systemLanguage() gives it), or -1 when it keeps the stored one. English and a
// locale that names no language ("Unknown") pick English.
int languageForSystem(std::string_view systemLanguage);

// The coin label of a language for a balance; empty for an index outside 0..10.
std::string coinLabelText(int language, int coins);

}  // namespace hc::game
