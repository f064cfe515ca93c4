#pragma once
// The button slots of the main menu: the menu's screens are made by switching its 39 slot
// objects on and off. Each operation that changes screens applies one set of switches from
// the table in menu_slots.cpp, in order (a slot may be named twice; the last switch wins).
#include <span>
#include <string_view>

namespace hc::game {

inline constexpr int kSlotCount = 39;

// A switch of the slots first..last (inclusive).
struct SlotSwitch {
    int first, last;
    bool on;
};

enum class SlotSet {
    WardrobeCommon,   // spolecnyProChoose
    WardrobeOpen,     // choose, after the common screen
    LevelWindowOpen,  // play
    LevelWindowBack,  // back
    OptionsOpen,
    OptionsClose,
    LanguagesOpen,    // showLanguages
    LanguageApplied,  // nastavitJazyk
    MainRestored,     // pomocnaNaChoose
    WardrobeCommit,   // nastavitZpet
    OnlineWaitOpen,   // play2OLd
    OnlineWaitEnd,    // play3
    HouseControls,    // zapniOvladani
    MainAfterCare,    // Kocicidumzpatky2, after every slot went on
    BathControls,     // zapniKoupani
    BathControlsOff,  // KoupaniBack
};

std::span<const SlotSwitch> slotSwitches(SlotSet set);
std::string_view slotSetName(SlotSet set);

}  // namespace hc::game
