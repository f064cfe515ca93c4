// The level end: the end check per scene kind, the end screen with its payout and stars,
// the level keys, the next scene, the reward doubling, the score rewards world components
// call, the Christmas countdown and the link to the paid edition.
#include "engine/core/log.hpp"
#include "engine/services/platform.hpp"
#include "engine/services/prefs.hpp"
#include "game/foundation/level_loader.hpp"
#include "game/foundation/profile_keys.hpp"
#include "game/gameplay/by_name.hpp"
#include "game/gameplay/kockaskript.hpp"
#include "game/gameplay/level_tables.hpp"
#include "game/gameplay/star_fx.hpp"

namespace hc::game {

namespace {

using K = kockaskript;

constexpr std::string_view kStarSprite = "Star Center";
constexpr std::string_view kMakeMoney = "MAKE MONEY   ";

void activate(const Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.get()) o->setActive(on);
}

// 0..3 is a result; 4 is the lock mark, and anything else is damage: neither is a result
// a finished run has to beat.
bool holdsResult(int stored) {
    return stored >= 0 && stored <= 3;
}

}  // namespace

// ---- end check (frame step 8) ----

void K::endCheck() {
    // Free play goes on until the player leaves it.
    if (freePlayDef(gameObject()->engine().activeScene().name)) return;
    bool over;
    if (zahrada)
        over = ballDone && popDone && trampolineDone && rideDone && ballPoolDone && foodDone;
    else if (market)
        over = mysiDone && pokladnyDone && ceduleDone && koseDone && tyceDone && secretFoodDone;
    else if (VanoceBool)
        over = christmasCountdown();
    else if (kancly)
        over = CoolerDone && pavouciDone && monitorDone && kopirkaDone && armChairDone && skladDone;
    else
        over = vaseDone && mysiDone && armChairDone && koberceDone && foodDone;
    if (over && !konec) {
        konec = true;
        ukazKonec();
    }
}

bool K::christmasCountdown() {
    cass = countdownText(timer);
    if (Label* l = questLabel(0)) l->text = std::string(kMakeMoney) + cass;
    timer -= Time::deltaTime();
    if (timer < 0) timer = 0;
    return timer <= 0;
}

// ---- end screen ----

void K::ukazKonec() {
    konec = true;
    // Coins and stars are settled once per run, whoever calls this again.
    if (endShown_) {
        log::warn("{}: the end screen has already paid out; ignored", gameObject()->path());
        return;
    }
    endShown_ = true;
    updateLabel();

    activate(controls, false);
    setActive(pauseObj, 1, false);
    setActive(ovladani, 1, false);
    setActive(ovladani, 2, false);
    setActive(middleGUI, 0, false);
    setActive(middleGUI, 1, true);

    const std::string scene = gameObject()->engine().activeScene().name;
    const int stars = starsForScore(skore);
    // The payout, the stars and the unlock land together or not at all, on top of whatever another
    // process committed meanwhile.
    Prefs::transaction([&] {
        Prefs::addInt(keys::kCoins, skore);
        if (stars > 0) setPlayerprefs(stars);
        if (scene == firstLevel().scene) setPlayerprefs(0);
    });
    if (stars == 0 && scene != firstLevel().scene) {
        activate(label, true);
        setActive(middleGUI, 3, false);
    }

    if (Animator* a = animation.get()) a->play("A_idle");

    for (size_t i = 0; i < static_cast<size_t>(stars) && i < hvezdy.size(); ++i) {
        GameObject* star = hvezdy[i].get();
        if (!star) continue;
        Image* img = star->getComponent<Image>();
        if (!img) img = star->getComponentInChildren<Image>(true);
        if (img)
            img->sprite = std::string(kStarSprite);
        else
            log::warn("{}: star {} has no image", gameObject()->path(), star->path());
    }

    if (GameObject* cam = KameraNaHvezdy.get()) {
        cam->setActive(true);
        if (auto* fx = cam->getComponentInChildren<starFxController>(true))
            fx->ea = stars;
        else
            log::warn("{}: the star camera has no star reveal effect", gameObject()->path());
    }

    callPublisher(gameObject()->engine(), "ShowCustomAd");
}

void K::updateLabel() {
    const auto prefix = rewardPrefix(lang);
    if (!prefix) return;
    if (labelyENG.size() <= 12) {
        log::warn("{}: labelyENG has no reward label (entry 12)", gameObject()->path());
        return;
    }
    if (Label* l = labelyENG[12].get()) l->text = std::string(*prefix) + std::to_string(skore);
}

void K::setPlayerprefs(int c) {
    if (!holdsResult(c)) {
        log::warn("{}: {} is not a star count; nothing stored", gameObject()->path(), c);
        return;
    }
    const LevelDef* k = levelDef(gameObject()->engine().activeScene().name);
    if (!k || k->key == 0) return;
    const std::string own = keys::levelKey(k->key);
    Prefs::transaction([&] {
        // A level reached through the next-level button may still carry the lock mark; its first
        // result replaces the mark rather than losing to it.
        const int stored = Prefs::getInt(own);
        if (!holdsResult(stored) || c >= stored) Prefs::setInt(own, c);
        if (k->unlocks != 0) {
            const std::string next = keys::levelKey(k->unlocks);
            if (Prefs::getInt(next) == kLevelLocked) Prefs::setInt(next, 0);
        }
    });
}

// ---- leaving the level ----

void K::requestScene(std::string_view scene) {
    startCoroutine(PlayLoading(std::string(scene), loadingBar, false));
}

void K::NextLevel() {
    nextLevelBool = true;
    const std::string& scene = gameObject()->engine().activeScene().name;
    if (auto next = nextBuiltSceneOf(scene))
        requestScene(*next);
    else
        log::info("no level follows {}", scene);
    callPublisher(gameObject()->engine(), "ShowCustomAd");
}

void K::tomenu() {
    requestScene(kMenuScene);
    gameObject()->engine().setTimeScale(1.0f);
    callPublisher(gameObject()->engine(), "ShowCustomAd");
}

void K::doubleSkore() {
    // The offer belongs to the end screen and pays once: a late or repeated reward message
    // must not pay the run again.
    if (!endShown_) {
        log::warn("{}: reward doubling before the level end; ignored", gameObject()->path());
        return;
    }
    if (doubled_) {
        log::warn("{}: the reward has already been doubled; ignored", gameObject()->path());
        return;
    }
    doubled_ = true;
    playClip(2);
    Prefs::addInt(keys::kCoins, skore);
    skore *= 2;
    setActive(middleGUI, 2, false);
}

// ---- score rewards and the vase counter ----

void K::odmena() {
    pulseScore();
    const ScoreRange r = kindOfScene(gameObject()->engine().activeScene().name).odmena;
    scoreAward(r.lo, r.hi);
}

void K::odmenaTV() {
    pulseScore();
    scoreAward(kOdmenaTV.lo, kOdmenaTV.hi);
}

void K::odmenaVanoce() {
    pulseScore();
    scoreAward(kOdmenaVanoce.lo, kOdmenaVanoce.hi);
}

void K::pridatVazy() {
    if (vases > maxVases) return;
    questStep(Quest::Vases);
}

// ---- paid edition ----

void K::KockaPro() {
    const std::string& address = paidEditionAddress();
    if (address.empty()) {
        log::info("no store page address of the paid edition is set");
        return;
    }
    platform::openUrl(address);
}

}  // namespace hc::game
