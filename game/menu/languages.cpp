/*
 * Holds one table of menu languages and answers two questions from it: which index a system
 * language name selects, and how a coin balance reads in a language.
 */
#include "game/menu/languages.hpp"

namespace hc::game {

namespace {

struct LanguageRow {
    int index;
    std::string_view systemLanguage;
    std::string_view coinPrefix;
};

constexpr LanguageRow kLanguages[] = {
    {0, "", "            "},       {1, "Russian", ""},
    {2, "Portuguese", "MOEDAS: "}, {3, "Spanish", "MONEDAS: "},
    {4, "Turkish", "PARALAR: "},   {5, "Polish", "MONETY: "},
    {6, "Italian", "MONETE: "},    {7, "German", "MUNZEN: "},
    {8, "Indonesian", "KOIN: "},   {9, "French", "PIECES DE MONNAIE: "},
    {10, "English", "COINS: "},
};

}  // namespace

int languageForSystem(std::string_view systemLanguage) {
    if (systemLanguage == "Unknown") return kEnglish;
    for (const LanguageRow& r : kLanguages)
        if (!r.systemLanguage.empty() && r.systemLanguage == systemLanguage) return r.index;
    return -1;
}

std::string coinLabelText(int language, int coins) {
    if (language < 0 || language >= kMenuLanguageCount) return {};
    // Rows are reached by position, so each must stand at its own `index`. For language 5 and 120
    // coins the result is "MONETY: 120".
    return std::string(kLanguages[language].coinPrefix) + std::to_string(coins);
}

}  // namespace hc::game
