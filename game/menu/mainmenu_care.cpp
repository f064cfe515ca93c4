// The care corner: the camera moves to the cat's house, where houses are browsed and bought
// and the cat plays, eats or takes a bath; every view change hides the buttons and the next
// view's buttons come up when the camera has arrived.
#include "engine/core/log.hpp"
#include "engine/services/prefs.hpp"
#include "game/foundation/profile_keys.hpp"
#include "game/menu/mainmenu.hpp"
#include "game/menu/wardrobe_table.hpp"

namespace hc::game {

namespace {

// Both clips run forwards on the way in and backwards on the way back, so their state must be
// rewound before the next way in.
constexpr const char* kHouseClip = "AniamceKameryVMenu";
constexpr const char* kBathClip = "AnimaceKameryVMenu2";
// Seconds between the start of a camera move and the invoke that brings up the next view's
// buttons; keep it in step with the length of the clips.
constexpr float kCameraMove = 5.0f;

// The values index kCare, so the order here and the order of the rows there must match.
enum CareAction { Play, Feed, Wash };

// The vectors are held as pointers to members, so a row reads the values the scene gave this menu
// at the moment of use, not copies of the defaults.
struct CareRow {
    int sound;  // klipy index, -1 none
    const char* state;
    Vec3 mainmenu::*position;
    Vec3 mainmenu::*rotation;
    Vec3 mainmenu::*scale;
};

constexpr CareRow kCare[] = {
    {5, "HRANI", &mainmenu::VektorNaHrani, &mainmenu::VektorNaRot1, &mainmenu::VektorNaScale1},
    {3, "ZRANI", &mainmenu::VektorNaZrani, &mainmenu::VektorNaRot1, &mainmenu::VektorNaScale1},
    {-1, "A_idle", &mainmenu::VektorNaKoupani, &mainmenu::VektorNaRot2, &mainmenu::VektorNaScale2},
};

// The way back leaves speed at -1 in the clip's state. Without this reset the next plain play()
// would run backwards again.
void rewind(Animation* a, const char* clip) {
    if (!a) return;
    a->stop(clip);
    if (Animation::State* s = a->state(clip)) {
        s->speed = 1;
        s->time = 0;
    }
}

bool houseOwned(int i) {
    return Prefs::getInt(keys::itemKey(keys::kDomecek, i)) != 0;
}

}  // namespace

void mainmenu::Kocicidum() {
    setEntry(kockyNaHrani, indexKocek, false);
    setObject(rewardy, false);
    setObject(partikly, false);
    setAllSlots(false);
    if (Animation* a = AnimaceNaKamere.get()) a->play(kHouseClip);
    // The bare key holds the house last shown, while itemKey(kDomecek, i) holds whether house i is
    // owned.
    int house = Prefs::getInt(keys::kDomecek);
    if (house < 0 || house >= static_cast<int>(kociciDomecky.size())) {
        log::warn("menu: domecek = {} in the profile is out of range; showing house 0", house);
        house = 0;
    }
    for (int i = 0; i < static_cast<int>(kociciDomecky.size()); ++i) setEntry(kociciDomecky, i, false);
    setEntry(kociciDomecky, house, true);
    // browseHouse hides the house at index3 and Kocicidumzpatky saves index3, so it must name the
    // house now on show.
    index3 = house;
    invoke("zapniOvladani", kCameraMove);
    nastavitKocku();
}

// Reached by name through invoke, from Kocicidum and again from KoupaniBack, so it clears all
// arrows and buy buttons and sets up its own from scratch.
void mainmenu::zapniOvladani() {
    kocicidumBool = true;
    for (int i = 0; i < static_cast<int>(tlacitkaSipky.size()); ++i) setArrow(i, false);
    for (int i = 0; i < static_cast<int>(tlacitkaBuy.size()); ++i) setBuy(i, false);
    setQualitySliderObject(false);
    const bool owned = Prefs::getInt(keys::itemKey(keys::kDomecek, Prefs::getInt(keys::kDomecek))) == 1;
    // Entries 4 and 5 are the house's pair: 4 shows for an owned house, 5 for one still to be
    // bought, never both.
    setBuy(4, owned);
    setBuy(5, !owned);
    setArrow(4, true);
    setArrow(5, true);
    applySlots(SlotSet::HouseControls);
    for (int i = 0; i < 3; ++i) setEntry(novyTlacitka, i, true);
    rewind(AnimaceNaKamere.get(), kBathClip);
}

// Each step is saved at once, owned or not, so zapniOvladani finds the same house after a bath.
// Ownership lies under a separate key and is not touched.
void mainmenu::browseHouse(bool forward) {
    setEntry(kociciDomecky, index3, false);
    const int last = kHouseCount - 1;
    index3 = forward ? nextIndex(index3, last) : previousIndex(index3, last);
    const bool owned = houseOwned(index3);
    setBuy(4, owned);
    setBuy(5, !owned);
    Prefs::setInt(keys::kDomecek, index3);
    setEntry(kociciDomecky, index3, true);
}

void mainmenu::right3() {
    browseHouse(true);
}
void mainmenu::left3() {
    browseHouse(false);
}

// One cat from kockyNaHrani serves all three actions and is moved, turned and scaled for each.
// Feed, for example, takes row 1: klipy[3], state "ZRANI", position VektorNaZrani. The sound comes
// before the checks, so it plays even when there is no cat for indexKocek.
void mainmenu::placeCareCat(int action) {
    const CareRow& row = kCare[action];
    if (row.sound >= 0) playClip(row.sound);
    vypniKocky();
    if (indexKocek < 0 || indexKocek >= static_cast<int>(kockyNaHrani.size())) return;
    GameObject* cat = kockyNaHrani[indexKocek].get();
    if (!cat) return;
    cat->setActive(true);
    if (Animator* a = cat->getComponentInChildren<Animator>()) a->play(row.state);
    cat->setLocalPosition(this->*row.position);
    cat->setEulerAngles(this->*row.rotation);
    cat->setLocalScale(this->*row.scale);
}

void mainmenu::PlayButton() {
    placeCareCat(Play);
    nastavitKocku();
}

void mainmenu::FeedButton() {
    placeCareCat(Feed);
    nastavitKocku();
}

void mainmenu::WashButton() {
    showCustomAd();
    log::info("洗澡!!!!!!!!!!!!!!!");
    kocicidumBool = false;
    setAllSlots(false);
    if (Animation* a = AnimaceNaKamere.get()) a->play(kBathClip);
    invoke("zapniKoupani", kCameraMove);
    // Must follow setAllSlots(false), which would switch this slot off again.
    setSlot(6, true);
    // The house's buttons (care actions, house arrows, select and buy) would float over the
    // bath; the house controls bring them back after the way back.
    for (int i = 0; i < 3; ++i) setEntry(novyTlacitka, i, false);
    for (int i = 4; i <= 5; ++i) {
        setArrow(i, false);
        setBuy(i, false);
    }
    placeCareCat(Wash);
    nastavitKocku();
}

void mainmenu::zapniKoupani() {
    washBool = true;
    applySlots(SlotSet::BathControls);
}

// While the water runs, further presses do nothing, so only one vypniVodu is ever pending. Pressed
// at 0 s and 3 s, the water still stops at 5 s; a press at 6 s starts a new run.
void mainmenu::zapniVodu() {
    if (zaplaVoda) return;
    playClip(4);
    setObject(voda, true);
    zaplaVoda = true;
    invoke("vypniVodu", 5.0f);
}

void mainmenu::vypniVodu() {
    zaplaVoda = false;
    setObject(voda, false);
}

void mainmenu::KoupaniBack() {
    washBool = false;
    Animation* a = AnimaceNaKamere.get();
    if (a)
        if (Animation::State* s = a->state(kBathClip)) {
            // Played backwards, the clip has to start from its end; from time 0 there would be
            // nothing left to play.
            s->speed = -1;
            s->time = s->length();
        }
    setAllSlots(false);
    if (a) a->play(kBathClip);
    invoke("zapniOvladani", kCameraMove);
    applySlots(SlotSet::BathControlsOff);
    showCustomAd();
}

// First half of the way out: it starts the camera and hides the buttons, and Kocicidumzpatky2
// restores the main view kCameraMove seconds later.
void mainmenu::Kocicidumzpatky() {
    kocicidumBool = false;
    Animation* a = AnimaceNaKamere.get();
    if (a)
        if (Animation::State* s = a->state(kHouseClip)) {
            s->speed = -1;
            s->time = s->length();
        }
    setAllSlots(false);
    if (a) a->play(kHouseClip);
    invoke("Kocicidumzpatky2", kCameraMove);
    Prefs::setInt(keys::kDomecek, index3);
    for (int i = 0; i < 3; ++i) setEntry(novyTlacitka, i, false);
    showCustomAd();
}

void mainmenu::Kocicidumzpatky2() {
    setObject(rewardy, true);
    setObject(partikly, true);
    rewind(AnimaceNaKamere.get(), kHouseClip);
    // Everything goes on first and the slot set is applied after it, so the set has the last word.
    setAllSlots(true);
    applySlots(SlotSet::MainAfterCare);
    setBuy(4, false);
    setBuy(5, false);
    setArrow(4, false);
    setArrow(5, false);
    setQualitySliderObject(true);
}

// Each list is walked to its own size, as the two need not be equally long.
void mainmenu::vypniKocky() {
    for (int i = 0; i < static_cast<int>(kockyNaZrani.size()); ++i) setEntry(kockyNaZrani, i, false);
    for (int i = 0; i < static_cast<int>(kockyNaHrani.size()); ++i) setEntry(kockyNaHrani, i, false);
}

void mainmenu::nastavitKocku() {
    log::info("取消换皮肤");
}

}  // namespace hc::game
