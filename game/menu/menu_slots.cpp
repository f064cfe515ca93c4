/*
 * Holds the screen changes as constant data: one array of switches for each change, and a table
 * that ties every SlotSet to its array and a name. Both public functions go through the same
 * lookup and return views of that constant data, so callers own nothing and nothing is built at
 * run time. A set touches only the slots it names; the others keep the state the previous screen
 * left.
 */
#include "game/menu/menu_slots.hpp"

namespace hc::game {

namespace {

constexpr SlotSwitch on(int s) {
    return {s, s, true};
}
constexpr SlotSwitch off(int s) {
    return {s, s, false};
}
// Both ends count: onRange(26, 30) switches five slots, 26 to 30.
constexpr SlotSwitch onRange(int a, int b) {
    return {a, b, true};
}
constexpr SlotSwitch offRange(int a, int b) {
    return {a, b, false};
}

constexpr SlotSwitch kWardrobeCommon[] = {on(0),  on(1),  off(2),           on(3),
                                          off(7), off(8), offRange(26, 30), off(35)};
constexpr SlotSwitch kWardrobeOpen[] = {off(25), off(23), off(11), on(12),  off(14), off(18), on(19), on(20),
                                        on(21),  on(22),  on(31),  off(35), off(36), off(37), off(38)};
constexpr SlotSwitch kLevelWindowOpen[] = {off(0), off(1),           on(2),  off(3), off(5),
                                           off(7), offRange(26, 30), off(35)};
// Slots 0, 1, 3 and 7 stay off on the way back too; 5, 26 to 30 and 35 return.
constexpr SlotSwitch kLevelWindowBack[] = {off(0), off(1), on(2),           off(3), on(5),
                                           off(7), on(18), onRange(26, 30), on(35)};
constexpr SlotSwitch kOptionsOpen[] = {on(23),  off(2),  off(8),  off(30), off(11),
                                       off(18), off(25), off(24), off(14), off(28)};
// The exact reverse of kOptionsOpen, slot for slot; a slot added to one belongs in the other, or
// it stays as the options left it.
constexpr SlotSwitch kOptionsClose[] = {off(23), on(2),  on(8),  on(30), on(11),
                                        on(18),  on(25), on(24), on(14), on(28)};
constexpr SlotSwitch kLanguagesOpen[] = {off(23), off(24), off(25), off(14), off(18), on(7),
                                         off(11), off(17), off(2),  off(8),  off(28)};
// Reverses kLanguagesOpen except for slot 23, which the options switch on and which stays off
// here.
constexpr SlotSwitch kLanguageApplied[] = {on(25), on(24), on(17), on(2),  on(8),
                                           on(28), on(14), on(18), off(7), on(11)};
// Puts out what kWardrobeOpen lit (12, 19 to 22 and 31) along with slot 34. It does not touch 25,
// which the wardrobe also hides; kWardrobeCommit brings that back.
constexpr SlotSwitch kMainRestored[] = {
    off(0),  off(1),  on(2),   off(3),  on(5),   off(7),  on(8),  on(18), on(11), off(12), on(14),
    off(19), off(20), off(21), off(22), off(31), off(34), on(36), on(37), on(38), on(35),  onRange(26, 30)};
constexpr SlotSwitch kWardrobeCommit[] = {on(25), on(24)};
constexpr SlotSwitch kOnlineWaitOpen[] = {
    off(0), off(1), off(2),  off(3),  off(5),  off(7),  off(8),  off(9),  off(10),          off(11), off(14),
    on(15), on(16), off(18), off(25), off(24), off(37), off(36), off(38), offRange(26, 30), off(35)};
// Slots 15 and 16 are lit only for the wait. 0, 1, 3, 7 and 9 are off in both sets, so they do not
// come back here.
constexpr SlotSwitch kOnlineWaitEnd[] = {off(0), off(1), on(2),  off(3), on(5),   off(7),          on(8),
                                         off(9), on(10), on(11), on(14), off(15), off(16),         on(18),
                                         on(25), on(24), on(36), on(37), on(38),  onRange(26, 30), on(35)};
constexpr SlotSwitch kHouseControls[] = {on(0), on(1), on(3), on(10), on(6), on(13), off(14), off(17)};
constexpr SlotSwitch kMainAfterCare[] = {off(9),  off(7),  off(12), off(13), off(15), off(16),
                                         on(17),  on(18),  off(31), off(19), off(20), off(21),
                                         off(22), off(23), off(32), off(33), off(34)};
constexpr SlotSwitch kBathControls[] = {on(32), on(33)};
constexpr SlotSwitch kBathControlsOff[] = {off(32), off(33)};

// The span only views its array, which must therefore have static lifetime, as the constants above
// do.
struct Row {
    SlotSet set;
    std::string_view name;
    std::span<const SlotSwitch> switches;
};

constexpr Row kRows[] = {
    {SlotSet::WardrobeCommon, "spolecnyProChoose", kWardrobeCommon},
    {SlotSet::WardrobeOpen, "choose", kWardrobeOpen},
    {SlotSet::LevelWindowOpen, "play", kLevelWindowOpen},
    {SlotSet::LevelWindowBack, "back", kLevelWindowBack},
    {SlotSet::OptionsOpen, "Options opening", kOptionsOpen},
    {SlotSet::OptionsClose, "Options closing", kOptionsClose},
    {SlotSet::LanguagesOpen, "showLanguages", kLanguagesOpen},
    {SlotSet::LanguageApplied, "nastavitJazyk", kLanguageApplied},
    {SlotSet::MainRestored, "pomocnaNaChoose", kMainRestored},
    {SlotSet::WardrobeCommit, "nastavitZpet", kWardrobeCommit},
    {SlotSet::OnlineWaitOpen, "play2OLd", kOnlineWaitOpen},
    {SlotSet::OnlineWaitEnd, "play3", kOnlineWaitEnd},
    {SlotSet::HouseControls, "zapniOvladani", kHouseControls},
    {SlotSet::MainAfterCare, "Kocicidumzpatky2", kMainAfterCare},
    {SlotSet::BathControls, "zapniKoupani", kBathControls},
    {SlotSet::BathControlsOff, "KoupaniBack", kBathControlsOff},
};

// Searches by value, so the rows need not follow the enum's order. A set without a row gets the
// first one, the wardrobe's common screen, so a new SlotSet needs its own row in kRows.
const Row& row(SlotSet set) {
    for (const Row& r : kRows)
        if (r.set == set) return r;
    return kRows[0];
}

}  // namespace

std::span<const SlotSwitch> slotSwitches(SlotSet set) {
    return row(set).switches;
}

std::string_view slotSetName(SlotSet set) {
    return row(set).name;
}

}  // namespace hc::game
