#pragma once
// The quest tables of the cat behaviour: quests with their counters, board slots and texts
// in ten languages, the boards of the level kinds and the Russian board layout.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "game/foundation/level_catalogue.hpp"

namespace hc::game {

class kockaskript;

inline constexpr int kLanguageCount = 10;
inline constexpr int kRussian = 1;
// English, the menu's eleventh choice: the levels show the English static labels (set 0) and
// English quest texts.
inline constexpr int kEnglishLanguage = 10;
// Whether a level can show its board and labels in `lang` (0..9 and English).
constexpr bool levelSpeaks(int lang) {
    return (lang >= 0 && lang < kLanguageCount) || lang == kEnglishLanguage;
}

enum class Quest : std::uint8_t {
    Koberce,     // carpets
    Mysi,        // mice
    Vases,       // vases
    Food,        // food
    Armchair,    // armchairs
    BallSlide,   // balls up the slide
    Pop,         // balloons
    Ride,        // carousel rides
    Trampoline,  // trampolines
    BallPool,    // balls into the pool
    Pokladny,    // money
    Cedule,      // billboards
    Kose,        // trash cans
    Tyce,        // poles
    SecretFood,  // secret food
    Cooler,      // open water
    Pavouci,     // spiders
    Monitor,     // monitors
    Kopirka,     // printers
    Sklad,       // warehouse fire
    Count
};
inline constexpr int kQuestCount = static_cast<int>(Quest::Count);

struct QuestSpec {
    Quest quest;
    std::string_view id;  // short name for logs and tests
    int kockaskript::*counter;
    int kockaskript::*maximum;
    bool kockaskript::*done;
    int slot;                    // index into `questy`
    std::array<int, 2> ruPulse;  // `questyRU` labels pulsed in Russian; the first gets the counter
    bool clamp;                  // the counter never stays above the maximum
    bool onlyWhileOpen;          // counts only while the quest is not done
    bool refreshOnlySingle;      // the label refresh needs `typhry` 1
    // Board texts by language index; Russian (1) is empty: its texts live in the scene.
    std::array<std::string_view, kLanguageCount> texts;
};

const QuestSpec& questSpec(Quest q);
std::span<const QuestSpec> allQuests();

// The quests of a scene kind's board in slot order (house 5, garden/market/office 6,
// Christmas none: its one slot is the countdown).
std::span<const Quest> boardQuests(SceneKind kind);

// Where the Russian board lives in `questyRU` for a scene kind.
struct RussianBoard {
    std::span<const int> activate;  // labels switched on at start
    std::span<const int> counters;  // counter label per board slot
};
// Null for the Christmas level, which has no Russian board.
const RussianBoard* russianBoard(SceneKind kind);

// The office's Russian layout: font sizes and counter label positions.
struct RussianOfficeLayout {
    std::span<const int> smallFont;  // labels set to font size 20 first
    struct Place {
        int label;
        float x, y;
    };
    std::span<const Place> places;
    int bigFontLabel;  // set to font size 28 last
};
const RussianOfficeLayout& russianOfficeLayout();

// "3 / 5": what a Russian counter label shows, and the tail of every board label.
std::string counterText(int counter, int maximum);
// The board text of a quest in a language 0 or 2..9: text, counter, " / ", maximum. Empty
// for Russian and for language values outside 0..9.
std::string questLabelText(const QuestSpec& q, int lang, int counter, int maximum);
// The board text of a quest in `lang` (English included); empty for Russian and unknown values.
std::string_view questText(const QuestSpec& q, int lang);

// Steps 1-3 of the quest step over plain numbers: count, complete, clamp. Returns true when
// this step completed the quest (the banner shows). A quest that only counts while open
// does nothing once done.
struct QuestProgress {
    int counter;
    int maximum;
    bool done;
};
bool advanceQuest(const QuestSpec& q, QuestProgress& p);

}  // namespace hc::game
