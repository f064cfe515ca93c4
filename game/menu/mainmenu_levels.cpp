// The level window: opening and closing it, its pages, the locks of the first seven levels and
// the level buttons, which start their scene behind the loading bar.
#include "engine/core/log.hpp"
#include "engine/services/prefs.hpp"
#include "engine/ui/widgets.hpp"
#include "game/foundation/level_loader.hpp"
#include "game/foundation/profile_keys.hpp"
#include "game/menu/level_table.hpp"
#include "game/menu/mainmenu.hpp"
#include "game/publisher/adss.hpp"

namespace hc::game {

void mainmenu::levelLocksAtStartUp() {
    for (int n = 1; n <= 7; ++n) {
        if (Prefs::getInt(keys::levelKey(n)) == 4)
            setEntry(zamky, n - 2, true);
        else
            setEntry(PlayTlacitka, n - 1, true);
    }
    // Levels this build does not have yet say so and take no press, instead of a loading bar
    // that never fills.
    Engine& e = gameObject()->engine();
    for (size_t i = 0; i < levelButtons.size() && i < levelButtonScenes.size(); ++i) {
        GameObject* b = levelButtons[i].get();
        if (!b || e.buildIndexOf(levelButtonScenes[i]) >= 0) continue;
        if (GameObject* soon = b->find("Soon")) soon->setActive(true);
        for (GameObject* c : b->children())
            if (Button* button = c->getComponent<Button>()) button->interactable = false;
        if (Button* button = b->getComponent<Button>()) button->interactable = false;
    }
}

void mainmenu::play() {
    playBool = true;
    setObject(rewardy, false);
    setObject(partikly, false);
    applySlots(SlotSet::LevelWindowOpen);
    setEntry(okno, 0, false);
    setEntry(okno, 1, true);
    setQualitySliderObject(false);
    if (ADSS* a = ADSS::Ins()) a->StartGame();
}

void mainmenu::back() {
    playBool = false;
    setObject(rewardy, true);
    setObject(partikly, true);
    setQualitySliderObject(true);
    applySlots(SlotSet::LevelWindowBack);
    setEntry(okno, 0, true);
    setEntry(okno, 1, false);
    // Every page off and the index at 0; the first page is shown again so that the window
    // opens where the page index says, never on an empty page.
    for (int i = 0; i < static_cast<int>(levelyy.size()); ++i) setEntry(levelyy, i, false);
    indexLevely = 0;
    setEntry(levelyy, 0, true);
    showCustomAd();
}

void mainmenu::nextLevels() {
    setEntry(levelyy, indexLevely, false);
    if (indexLevely == 1) {
        log::info("限定为2页关卡");
        indexLevely = 0;
    } else {
        indexLevely += 1;
    }
    setEntry(levelyy, indexLevely, true);
    showCustomAd();
}

void mainmenu::startLevel(std::string_view op) {
    const LevelButtonRow* row = levelButton(op);
    if (!row) return;
    Engine& e = gameObject()->engine();
    if (e.buildIndexOf(row->scene) < 0) {
        log::info("menu: {} is coming soon; this build does not have it", row->scene);
        return;
    }
    // One load per menu: a second press while the bar fills changes nothing.
    if (levelStarted_) return;
    levelStarted_ = true;
    Prefs::setInt(keys::kSingle, 1);
    startCoroutine(PlayLoading(std::string(row->scene), loadingUI, true));
    if (row->interstitial) showCustomAd();
}

void mainmenu::LoadingLevel() {
    gameObject()->engine().loadSceneAsync(0);
}

}  // namespace hc::game
