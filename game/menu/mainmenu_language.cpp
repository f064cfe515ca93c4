// Languages: the buttons, the automatic choice from the system language, the language panel,
// the label sets and the coin label.
#include "engine/core/log.hpp"
#include "engine/services/platform.hpp"
#include "engine/services/prefs.hpp"
#include "game/foundation/profile_keys.hpp"
#include "game/menu/languages.hpp"
#include "game/menu/mainmenu.hpp"

namespace hc::game {

namespace {

using LabelSet = std::vector<Ref<Label>> mainmenu::*;

// The label set of each language index.
constexpr LabelSet kSets[kMenuLanguageCount] = {
    &mainmenu::labelyENG, &mainmenu::labelyRU,  &mainmenu::labelyBRA, &mainmenu::labelyESP,
    &mainmenu::labelyTUR, &mainmenu::labelyPOL, &mainmenu::labelyITA, &mainmenu::labelyGER,
    &mainmenu::labelyIND, &mainmenu::labelyFRA, &mainmenu::labelyEN,
};

// The order in which the sets are switched off.
constexpr LabelSet kSwitchOffOrder[] = {
    &mainmenu::labelyENG, &mainmenu::labelyBRA, &mainmenu::labelyESP, &mainmenu::labelyRU,
    &mainmenu::labelyTUR, &mainmenu::labelyPOL, &mainmenu::labelyITA, &mainmenu::labelyGER,
    &mainmenu::labelyIND, &mainmenu::labelyFRA, &mainmenu::labelyEN,
};

// An index past the end or an empty reference is skipped, so sets of different lengths can share
// one loop.
void setLabel(const std::vector<Ref<Label>>& set, size_t i, bool on) {
    if (i < set.size())
        if (Label* l = set[i].get()) l->gameObject()->setActive(on);
}

// The index must be stored first, because nastavitJazyk takes no argument and reads the language
// back from the profile.
void chooseLanguage(mainmenu& m, int language) {
    Prefs::setInt(keys::kLanguage, language);
    m.nastavitJazyk();
}

}  // namespace

// The number in each of these buttons is a position in kSets: BRA stores 2, which selects
// labelyBRA. Reordering kSets would also change the meaning of languages already saved.
void mainmenu::USA() {
    chooseLanguage(*this, 0);
}
void mainmenu::Ru() {
    chooseLanguage(*this, 1);
}
void mainmenu::BRA() {
    chooseLanguage(*this, 2);
}
void mainmenu::ESP() {
    chooseLanguage(*this, 3);
}
void mainmenu::TUR() {
    chooseLanguage(*this, 4);
}
void mainmenu::POL() {
    chooseLanguage(*this, 5);
}
void mainmenu::ITA() {
    chooseLanguage(*this, 6);
}
void mainmenu::GER() {
    chooseLanguage(*this, 7);
}
void mainmenu::IND() {
    chooseLanguage(*this, 8);
}
void mainmenu::FRA() {
    chooseLanguage(*this, 9);
}
void mainmenu::ENG() {
    chooseLanguage(*this, kEnglish);
}

// A negative result means no match; the stored language and the labels then stay as they are.
void mainmenu::SetLangAuto() {
    const int language = languageForSystem(platform::systemLanguage());
    if (language >= 0) chooseLanguage(*this, language);
}

// The rewards object stays hidden until nastavitJazyk shows it again.
void mainmenu::showLanguages() {
    showLang = true;
    setObject(rewardy, false);
    applySlots(SlotSet::LanguagesOpen);
}

void mainmenu::nastavitJazyk() {
    showLang = false;
    setObject(rewardy, true);
    applySlots(SlotSet::LanguageApplied);
    const auto& eng = this->*kSets[0];
    // All sets go off before the chosen one comes on, so an object listed in two sets ends up on.
    // The size of labelyENG drives the loop, so no other set may be longer.
    for (size_t i = 0; i < eng.size(); ++i)
        for (LabelSet set : kSwitchOffOrder) setLabel(this->*set, i, false);
    const int language = Prefs::getInt(keys::kLanguage);
    if (language >= 0 && language < kMenuLanguageCount) {
        const auto& set = this->*kSets[language];
        for (size_t i = 0; i < set.size(); ++i) setLabel(set, i, true);
    }
    // The coin text depends on the language too, so it is written anew after each change.
    nastavCoiny();
}

void mainmenu::nastavCoiny() {
    const int language = Prefs::getInt(keys::kLanguage);
    if (language < 0 || language >= kMenuLanguageCount) return;
    const std::string text = coinLabelText(language, coins());
    // Russian keeps its coin label apart, in entry 0 of labelyProRu; the other languages have it
    // at kCoinLabelEntry of their own set. Language 4, for example, writes to
    // labelyTUR[kCoinLabelEntry]. A set too short for that entry is left alone.
    const auto& set = language == kRussian ? labelyProRu : this->*kSets[language];
    const size_t entry = language == kRussian ? 0 : kCoinLabelEntry;
    if (entry < set.size())
        if (Label* l = set[entry].get()) l->text = text;
}

}  // namespace hc::game
