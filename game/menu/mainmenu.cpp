// The menu's start-up, frame step, settings, options, exit, links, the data-collection window
// and the online-mode leftovers; the helpers every part of the menu shares.
#include "game/menu/mainmenu.hpp"

#include <cmath>

#include "engine/core/input.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/services/platform.hpp"
#include "engine/services/prefs.hpp"
#include "game/foundation/first_run.hpp"
#include "game/foundation/music_player.hpp"
#include "game/foundation/profile_keys.hpp"
#include "game/menu/level_table.hpp"
#include "game/menu/menu_links.hpp"
#include "game/publisher/adss.hpp"
#include "game/publisher/placements.hpp"

namespace hc::game {

namespace {

// A float setting read back at start: a value that is not a number (a damaged profile) is
// replaced by its first-run value, with one log line.
float readVolume(std::string_view key, float fallback) {
    // Infinity is caught as well as NaN. Nothing is written back here; for sound and music the
    // repaired value reaches the profile when start() calls the slider methods.
    float v = Prefs::getFloat(key);
    if (!std::isfinite(v)) {
        log::warn("menu: {} in the profile is not a number; using {}", key, fallback);
        return fallback;
    }
    return v;
}

// The living object tagged "MusicPlayer": a second music object that came with this scene
// is on its way out and does not count.
GameObject* livingMusicObject(Engine& e) {
    // The registered instance wins. The search by tag is for the case where none is registered,
    // and it returns the first object not already being destroyed, or null.
    if (MusicPlayer* m = MusicPlayer::_instance.get()) return m->gameObject();
    for (GameObject* g : e.findGameObjectsWithTag("MusicPlayer"))
        if (!g->isDestroying()) return g;
    return nullptr;
}

// A committed index the scene cannot show (a damaged profile) falls back to `fallback`.
int checkedIndex(std::string_view key, int value, int count, int fallback) {
    // A count of 0 rejects every value, so the fallback can itself lie outside an empty list. Code
    // that indexes with the result still needs a bounds check, as setEntry() has.
    if (value >= 0 && value < count) return value;
    log::warn("menu: {} = {} in the profile is out of range 0..{}; showing {}", key, value, count - 1,
              fallback);
    return fallback;
}

// The order and number of these names matter to jinaAnim(), which draws a position from 0 to 5 and
// loops over six entries. A name added here needs both numbers changed there.
constexpr const char* kIdleParams[] = {"menu_wriggle", "menu_idle1",   "menu_idle2",
                                       "menu_picks",   "menu_massage", "menu_play"};

}  // namespace

// ---- start-up ----

void mainmenu::start() {
    // The steps build on each other: the music object is found before its volume is set, and the
    // cat type and look are checked before they are shown. The language and the idle cat come
    // after that, and the quality setting is applied last, by a delayed call.
    Engine& e = gameObject()->engine();
    // 1. the background music must exist
    if (!MusicPlayer::_instance.get() && !e.findObjectOfType<MusicPlayer>()) {
        // Leaving here means no timer is started and no setting is read, so the menu stays as the
        // scene built it.
        log::error("{}: the menu needs the background music (a MusicPlayer); start-up stops here",
                   gameObject()->path());
        return;
    }
    // 2..5
    invokeRepeating("updateLabel", 0.0f, 1.0f);
    e.setTimeScale(1.0f);
    // QualityMusicSlider() reaches the music through this reference, so it has to be set before
    // the sliders are applied below.
    MusicPlayerObject = livingMusicObject(e);
    platform::setScreenSleepTimeout(platform::kSleepNever);
    // 6. first-run initialisation
    runFirstRun(FirstRunSequence::Menu);
    // 7. the committed cat type; a type the scene has no cat for shows the first-run type
    indexKocek = checkedIndex(keys::kTypKocky, Prefs::getInt(keys::kTypKocky),
                              static_cast<int>(typyKocek.size()), typyKocek.size() > 1 ? 1 : 0);
    // 8. the sliders from the settings, then sound and music applied
    if (Slider* s = SetSoundLevelSlider.get()) s->setValueWithoutNotify(readVolume(keys::kSetSound, 1.0f));
    if (Slider* s = SetMusicLevelSlider.get()) s->setValueWithoutNotify(readVolume(keys::kSetMusic, 0.8f));
    if (Slider* s = SetQualityLevelSlider.get())
        s->setValueWithoutNotify(readVolume(keys::kSetQualityLevel, 0.0f));
    // The sliders were filled without notifying their handlers, so sound and music are applied by
    // hand. Quality waits for the delayed call at the end of start().
    QualitySoundSlider();
    QualityMusicSlider();
    // 9. the committed look
    index = checkedIndex(keys::kSkin, Prefs::getInt(keys::kSkin), skinCount(), 0);
    // The accessory lists pair up as 0 with index2, 1 with index4, 2 with index5, 3 with index6
    // and 4 with index7. Each stored value must be checked against the length of its own list; a
    // mixed-up pair would accept indices that its list does not have.
    index2 = checkedIndex(keys::kCepice, Prefs::getInt(keys::kCepice),
                          static_cast<int>(familyObjects(0).size()), 0);
    index4 = checkedIndex(keys::kBrejle, Prefs::getInt(keys::kBrejle),
                          static_cast<int>(familyObjects(1).size()), 0);
    index5 =
        checkedIndex(keys::kFlags, Prefs::getInt(keys::kFlags), static_cast<int>(familyObjects(2).size()), 0);
    index6 = checkedIndex(keys::kCollar, Prefs::getInt(keys::kCollar),
                          static_cast<int>(familyObjects(3).size()), 0);
    index7 = checkedIndex(keys::kPendant, Prefs::getInt(keys::kPendant),
                          static_cast<int>(familyObjects(4).size()), 0);
    indexOblecek = checkedIndex(keys::kClothes, Prefs::getInt(keys::kClothes),
                                static_cast<int>(TexturyOblecky.size()), 0);
    // 10..13
    dressAtStartUp();
    nastavCoiny();
    levelLocksAtStartUp();
    setBuy(1, false);
    // 14. the language: chosen from the system once per store, then the stored one
    if (Prefs::getInt(keys::kLangOkno) == 1) {
        SetLangAuto();
        // Clearing the flag makes later starts take the other branch, so the automatic choice does
        // not run again until something sets the flag back to 1.
        Prefs::setInt(keys::kLangOkno, 0);
    } else {
        nastavitJazyk();
    }
    // 15..17 the idle cat
    invokeRepeating("jinaAnim", 7.0f, 8.0f);
    // `indexKocek` was checked against `typyKocek`, not against `kocka`, so this list needs its
    // own upper bound check. The index cannot be negative after checkedIndex().
    if (MeshRenderer* r = indexKocek < static_cast<int>(kocka.size()) ? kocka[indexKocek].get() : nullptr)
        if (Animator* a = r->gameObject()->getComponentInParent<Animator>()) a->play("A_idleMenu");
    // Entry 0 goes off first and the chosen one comes on second. In the other order a committed
    // type 0 would be switched off again.
    setEntry(typyKocek, 0, false);
    setEntry(typyKocek, indexKocek, true);
    // 18, 19
    Prefs::setInt(keys::kSingle, 1);
    // QualityLevelSlider() is called by its operation name, so the string must stay equal to the
    // one registered in reflect(). Until it runs, the quality level and texture limit are those
    // already in force.
    invoke("QualityLevelSlider", 0.8f);
}

// ---- frame step ----

void mainmenu::update() {
    // developer key
    if (Input::getKeyDown(Key::H)) Prefs::setInt(keys::kCoins, 1000000000);
    // the back key walks back one screen
    if (Input::getKeyDown(Key::Escape) && (!slotOn(2) || (okno.size() > 5 && okno[5].get()))) {
        // One branch runs per key press, in this fixed order, so with several flags set only the
        // first screen closes and the next press handles the next one. With no flag set the key
        // does nothing here.
        if (playBool)
            back();
        else if (options)
            Options();
        else if (showLang)
            nastavitJazyk();
        else if (chooseBool) {
            chooseBool = false;
            pomocnaNaChoose();
            nastavitZpet();
        } else if (kocicidumBool)
            Kocicidumzpatky();
        else if (washBool)
            KoupaniBack();
    }
    // Slot 29 is set again in every frame, so switching it through applySlots() or setAllSlots()
    // lasts only until the next update. To hide it for longer, change the flag it follows.
    setSlot(29, VideoRek::showEnabled);
    // `odpocet` says that the countdown runs, `cas` holds the time of the last tick and `cas2` the
    // ticks left. From 30, the thirtieth tick brings `cas2` to 0 and play3() closes the waiting
    // screen. A tick needs more than a full second, so the wait runs slightly over the count.
    if (odpocet && Time::time() - cas > 1.0f) {
        cas = Time::time();
        cas2 -= 1;
        if (cas2 <= 0) {
            play3();
            odpocet = false;
        }
    }
}

// start() sets a timer on this operation by name, first at once and then every second.
void mainmenu::updateLabel() {
    nastavCoiny();
}

// Gives the shown cat a new idle movement; start() has it called first after 7 seconds and then
// every 8. Nothing happens if the cat has no animator at its index.
void mainmenu::jinaAnim() {
    if (indexKocek < 0 || indexKocek >= static_cast<int>(kockaAnimator.size())) return;
    Animator* a = kockaAnimator[indexKocek].get();
    if (!a) return;
    a->crossFade("A_idleMenu", 0.25f);
    const int r = Random::range(0, 5);
    // All six parameters are written, so the one picked last time goes back to false and exactly
    // one is true. A draw of 2 sets "menu_idle2" and clears the others.
    for (int i = 0; i < 6; ++i) a->setBool(kIdleParams[i], i == r);
}

// ---- settings ----

void mainmenu::QualitySoundSlider() {
    // Applies the slider to the whole listener and stores it. Without a slider both the volume and
    // the stored setting stay as they are.
    Slider* s = SetSoundLevelSlider.get();
    if (!s) return;
    AudioListener::setVolume(s->value);
    Prefs::setFloat(keys::kSetSound, s->value);
}

void mainmenu::QualityMusicSlider() {
    Slider* s = SetMusicLevelSlider.get();
    if (!s) return;
    // The music object or its audio source may be missing; the chosen volume is stored all the
    // same, and the next start() applies it.
    if (GameObject* m = MusicPlayerObject.get())
        if (AudioSource* a = m->getComponent<AudioSource>()) a->setVolume(s->value);
    Prefs::setFloat(keys::kSetMusic, s->value);
}

void mainmenu::QualityLevelSlider() {
    Slider* s = SetQualityLevelSlider.get();
    if (!s) return;
    const float v = s->value;
    // The slider's quarter steps map to levels 1 to 5: 0.5, for example, gives level 3. Quarters
    // are exact in a float, so == is reliable for them. A value between the steps leaves the level
    // alone but is still stored below.
    if (v == 0.0f)
        QualitySettings::setLevel(1);
    else if (v == 0.25f)
        QualitySettings::setLevel(2);
    else if (v == 0.5f)
        QualitySettings::setLevel(3);
    else if (v == 0.75f)
        QualitySettings::setLevel(4);
    else if (v == 1.0f)
        QualitySettings::setLevel(5);
    Prefs::setFloat(keys::kSetQualityLevel, v);
    memory = Prefs::getInt(keys::kRam);
    // The texture limit follows the stored memory figure and not the slider: 256 gives limit 2,
    // 512 gives 1 and 1024 gives 0.
    if (memory >= 401 && memory <= 599)
        QualitySettings::setMasterTextureLimit(1);
    else if (memory <= 399)
        QualitySettings::setMasterTextureLimit(2);
    else if (memory >= 601)
        QualitySettings::setMasterTextureLimit(0);
}

// ---- options, exit, links ----

void mainmenu::Options() {
    // The old state is kept because everything below depends on it: the rewards object is hidden
    // while the options are open and returns when they close. The back key uses this same toggle,
    // but only calls it when `options` is true.
    const bool wasOpen = options;
    options = !options;
    setObject(rewardy, wasOpen);
    applySlots(wasOpen ? SlotSet::OptionsClose : SlotSet::OptionsOpen);
    showCustomAd();
}

void mainmenu::ExitGameOkno() {
    // With slot 2 off the request is ignored and the flag stays unchanged, so `exitOknoBool` does
    // not drift away from the window it describes.
    if (!slotOn(2)) return;
    const bool wasOpen = exitOknoBool;
    exitOknoBool = !exitOknoBool;
    setEntry(okno, 4, !wasOpen);
}

void mainmenu::exit() {
    log::info("menu: quitting");
    gameObject()->engine().requestQuit();
}

void mainmenu::KockaPro() {
    openMenuLink("KockaPro");
}

void mainmenu::google() {
    openMenuLink("google");
    // The second step runs a second later through its operation name, which must match the one
    // registered in reflect().
    invoke("google2", 1.0f);
}

void mainmenu::moregames() {
    // The `amazon` flag, a registered field, decides which of the two link names is opened.
    openMenuLink(amazon ? "moregamesAlt" : "moregames");
}

void mainmenu::facebook() {
    openMenuLink("facebook");
}

void mainmenu::youtube() {
    openMenuLink("youtube");
}

void mainmenu::learnMore() {
    openMenuLink("learnMore");
}

void mainmenu::SbiratData() {
    setObject(dataOkno, false);
}

void mainmenu::vypnoutSbiraniDat() {
    setObject(dataOkno, false);
}

void mainmenu::zahratzvuk() {
    playClip(0);
}

// ---- online-mode leftovers ----

void mainmenu::play2() {
    gameObject()->engine().loadScene("index");
}

// Opens the waiting screen and lets the countdown in update() run by setting `odpocet`. Whatever
// is hidden here, such as the rewards, the particles, okno[0] and the quality slider, is brought
// back by play3(), so the two methods must be changed together.
void mainmenu::play2OLd() {
    setObject(rewardy, false);
    setObject(partikly, false);
    odpocet = true;
    workerPlay2 = true;
    applySlots(SlotSet::OnlineWaitOpen);
    setEntry(okno, 0, false);
    setEntry(okno, 1, false);
    setQualitySliderObject(false);
    workerShow = true;
}

// Ends the wait, called either by the countdown or directly as an operation. It undoes what
// play2OLd() switched.
void mainmenu::play3() {
    setObject(loadinglabel, false);
    setObject(rewardy, true);
    setObject(partikly, true);
    odpocet = false;
    // The count goes back to 30 here, at the end of a wait, because play2OLd() does not set it for
    // the next one.
    cas2 = 30;
    workerPlay2 = false;
    applySlots(SlotSet::OnlineWaitEnd);
    setEntry(okno, 0, true);
    setEntry(okno, 1, false);
    setQualitySliderObject(true);
    workerShow = false;
}

// The argument is ignored: whatever box is passed, the index becomes 0.
void mainmenu::checkbox(int) {
    indexCheckboxu = 0;
}

void mainmenu::CheckPlayerNameAndRoom() {
    // Only space characters are dropped, so " My Cat " becomes "MyCat". A missing label, an empty
    // text or one of spaces alone ends in a name made of "Player " and a random number.
    std::string name;
    if (!inputLabely.empty())
        if (Label* l = inputLabely[0].get())
            for (char c : l->text)
                if (c != ' ') name += c;
    playerName = name.empty() ? "Player " + std::to_string(Random::range(111, 998)) : name;
}

// A text sets a deadline four seconds ahead on the game clock. An empty text clears the message
// and leaves the old deadline as it was.
void mainmenu::setErrorDialog(std::string text) {
    errorDialog = std::move(text);
    if (!errorDialog.empty()) timeToClearDialog = Time::time() + 4.0;
}

void mainmenu::OnJoinedRoom() {
    log::info("OnJoinedRoom");
}

void mainmenu::OnCreateRoomFailed() {
    setErrorDialog("Error: Can't create room (room name maybe already used).");
    log::info("menu: creating a room failed");
}

// The second entry of `cause` is added to the message as its detail. A list with fewer than two
// entries is accepted and adds nothing.
void mainmenu::OnJoinRoomFailed(const std::vector<std::string>& cause) {
    setErrorDialog("Error: Can't join room (full or unknown room name). " +
                   (cause.size() > 1 ? cause[1] : ""));
    log::info("menu: joining a room failed");
}

void mainmenu::OnJoinRandomFailed() {
    setErrorDialog("Error: Can't join random room (none found).");
    log::info("menu: joining a random room failed");
}

void mainmenu::OnDisconnected() {
    log::info("menu: disconnected");
}

// ---- shared helpers ----

void mainmenu::setSlot(int slot, bool on) {
    setEntry(tlacitka, slot, on);
}

// A slot outside the list or without an object counts as off. The object's own switch is read, not
// its parents', so a slot under a hidden parent can still count as on.
bool mainmenu::slotOn(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(tlacitka.size())) return false;
    GameObject* g = tlacitka[slot].get();
    return g && g->activeSelf();
}

// Both ends of a range are included: first 3 and last 5 switch slots 3, 4 and 5. Ranges apply in
// table order, so where two overlap the later one decides.
void mainmenu::applySlots(SlotSet set) {
    for (const SlotSwitch& s : slotSwitches(set))
        for (int i = s.first; i <= s.last; ++i) setSlot(i, s.on);
}

// Goes over the whole list whatever its length and skips empty entries, so follow it with the
// slots that should differ.
void mainmenu::setAllSlots(bool on) {
    for (auto& s : tlacitka)
        if (GameObject* g = s.get()) g->setActive(on);
}

void mainmenu::setObject(const Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.get()) o->setActive(on);
}

// Out-of-range indices are ignored and setObject() skips null entries. This lets the methods above
// use fixed slot and window numbers with scenes whose lists are shorter.
void mainmenu::setEntry(const std::vector<Ref<GameObject>>& list, int i, bool on) {
    if (i < 0 || i >= static_cast<int>(list.size())) return;
    setObject(list[i], on);
}

// Switches the slider's whole object. Its stored setting is not touched, so hiding it during the
// online wait loses nothing.
void mainmenu::setQualitySliderObject(bool on) {
    if (Slider* s = SetQualityLevelSlider.get()) s->gameObject()->setActive(on);
}

// An index without a clip, or a menu object without an audio source, plays nothing.
void mainmenu::playClip(int i) {
    if (i < 0 || i >= static_cast<int>(klipy.size())) return;
    if (AudioSource* a = getComponent<AudioSource>()) a->playOneShot(klipy[i]);
}

// Ins() can return null, and then the call is skipped, so Options() works without the ad object.
void mainmenu::showCustomAd() {
    if (ADSS* a = ADSS::Ins()) a->ShowCustomAd();
}

// The balance is read from the preferences on each call and not kept in a member, so a change made
// elsewhere, such as by the developer key, is seen at the next call.
int mainmenu::coins() const {
    return Prefs::getInt(keys::kCoins);
}

// ---- reflection ----

void mainmenu::reflect(TypeBuilder<mainmenu>& t) {
    using M = mainmenu;
    // Each string equals the name of its member, so renaming a member means deciding whether its
    // registered name changes too. A member left out of this list, like `timeToClearDialog`, is
    // unknown to reflection.
    t.field("coinInsufficientText", &M::coinInsufficientText)
        .field("isMessageShowing", &M::isMessageShowing)
        .field("loadinglabel", &M::loadinglabel)
        .field("textury", &M::textury)
        .field("novyTextury", &M::novyTextury)
        .field("TexturyPonozky", &M::TexturyPonozky)
        .field("TexturyOblecky", &M::TexturyOblecky)
        .field("kocka", &M::kocka)
        .field("kockaAnimator", &M::kockaAnimator)
        .field("tlacitka", &M::tlacitka)
        .field("index", &M::index)
        .field("index2", &M::index2)
        .field("index3", &M::index3)
        .field("index4", &M::index4)
        .field("index5", &M::index5)
        .field("index6", &M::index6)
        .field("index7", &M::index7)
        .field("indexKocek", &M::indexKocek)
        .field("indexOblecek", &M::indexOblecek)
        .field("ImageToShare", &M::ImageToShare)
        .field("amazon", &M::amazon)
        .field("tlacitkaBuy", &M::tlacitkaBuy)
        .field("tlacitkaSipky", &M::tlacitkaSipky)
        .field("klipy", &M::klipy)
        .field("okno", &M::okno)
        .field("zamky", &M::zamky)
        .field("PlayTlacitka", &M::PlayTlacitka)
        .field("MusicPlayerObject", &M::MusicPlayerObject)
        .field("SetQualityLevelSlider", &M::SetQualityLevelSlider)
        .field("SetSoundLevelSlider", &M::SetSoundLevelSlider)
        .field("SetMusicLevelSlider", &M::SetMusicLevelSlider)
        .field("labelyENG", &M::labelyENG)
        .field("labelyRU", &M::labelyRU)
        .field("labelyESP", &M::labelyESP)
        .field("labelyBRA", &M::labelyBRA)
        .field("labelyProRu", &M::labelyProRu)
        .field("labelyTUR", &M::labelyTUR)
        .field("labelyPOL", &M::labelyPOL)
        .field("labelyITA", &M::labelyITA)
        .field("labelyGER", &M::labelyGER)
        .field("labelyIND", &M::labelyIND)
        .field("labelyFRA", &M::labelyFRA)
        .field("labelyEN", &M::labelyEN)
        .field("inputLabely", &M::inputLabely)
        .field("roomName", &M::roomName)
        .field("playerName", &M::playerName)
        .field("indexCheckboxu", &M::indexCheckboxu)
        .field("poleNAzvuLevelu", &M::poleNAzvuLevelu)
        .field("klobouky", &M::klobouky)
        .field("klobouky1", &M::klobouky1)
        .field("klobouky2", &M::klobouky2)
        .field("klobouky3", &M::klobouky3)
        .field("klobouky4", &M::klobouky4)
        .field("brejle", &M::brejle)
        .field("brejle1", &M::brejle1)
        .field("brejle2", &M::brejle2)
        .field("brejle3", &M::brejle3)
        .field("brejle4", &M::brejle4)
        .field("flags", &M::flags)
        .field("flags1", &M::flags1)
        .field("flags2", &M::flags2)
        .field("flags3", &M::flags3)
        .field("flags4", &M::flags4)
        .field("collars", &M::collars)
        .field("collars1", &M::collars1)
        .field("collars2", &M::collars2)
        .field("collars3", &M::collars3)
        .field("collars4", &M::collars4)
        .field("pendants", &M::pendants)
        .field("pendants1", &M::pendants1)
        .field("pendants2", &M::pendants2)
        .field("pendants3", &M::pendants3)
        .field("pendants4", &M::pendants4)
        .field("kociciDomecky", &M::kociciDomecky)
        .field("animace", &M::animace)
        .field("reklamy", &M::reklamy)
        .field("odpocet", &M::odpocet)
        .field("cas", &M::cas)
        .field("cas2", &M::cas2)
        .field("partikly", &M::partikly)
        .field("zazoomovany", &M::zazoomovany)
        .field("AnimaceNaKamere", &M::AnimaceNaKamere)
        .field("options", &M::options)
        .field("exitOknoBool", &M::exitOknoBool)
        .field("typyKocek", &M::typyKocek)
        .field("kockyNaHrani", &M::kockyNaHrani)
        .field("kockyNaZrani", &M::kockyNaZrani)
        .field("kockyNaKoupani", &M::kockyNaKoupani)
        .field("novyTlacitka", &M::novyTlacitka)
        .field("voda", &M::voda)
        .field("VektorNaHrani", &M::VektorNaHrani)
        .field("VektorNaZrani", &M::VektorNaZrani)
        .field("VektorNaKoupani", &M::VektorNaKoupani)
        .field("VektorNaScale1", &M::VektorNaScale1)
        .field("VektorNaScale2", &M::VektorNaScale2)
        .field("VektorNaRot1", &M::VektorNaRot1)
        .field("VektorNaRot2", &M::VektorNaRot2)
        .field("rewardy", &M::rewardy)
        .field("levelyy", &M::levelyy)
        .field("indexLevely", &M::indexLevely)
        .field("dataOkno", &M::dataOkno)
        .field("playBool", &M::playBool)
        .field("showLang", &M::showLang)
        .field("chooseBool", &M::chooseBool)
        .field("kocicidumBool", &M::kocicidumBool)
        .field("washBool", &M::washBool)
        .field("memory", &M::memory)
        .field("loadingUI", &M::loadingUI)
        .field("zaplaVoda", &M::zaplaVoda)
        .field("errorDialog", &M::errorDialog)
        .field("levelButtons", &M::levelButtons)
        .field("levelButtonScenes", &M::levelButtonScenes)
        .field("skinsByType", &M::skinsByType)
        .field("sparkle", &M::sparkle)
        .field("workerPlay2", &M::workerPlay2)
        .field("workerShow", &M::workerShow);

    // Operations are found by these strings. The timers in start() and google() use "updateLabel",
    // "jinaAnim", "QualityLevelSlider" and "google2", so those four must keep their spelling on
    // both sides.
    t.op("updateLabel", &M::updateLabel)
        .op("jinaAnim", &M::jinaAnim)
        .op("QualityLevelSlider", &M::QualityLevelSlider)
        .op("QualitySoundSlider", &M::QualitySoundSlider)
        .op("QualityMusicSlider", &M::QualityMusicSlider)
        .op("Options", &M::Options)
        .op("ExitGameOkno", &M::ExitGameOkno)
        .op("exit", &M::exit)
        .op("KockaPro", &M::KockaPro)
        .op("google", &M::google)
        .op("google2", &M::google2)
        .op("moregames", &M::moregames)
        .op("facebook", &M::facebook)
        .op("youtube", &M::youtube)
        .op("learnMore", &M::learnMore)
        .op("rate", &M::rate)
        .op("zobrazitOkno", &M::zobrazitOkno)
        .op("Rewards", &M::Rewards)
        .op("playMP", &M::playMP)
        .op("playMP2", &M::playMP2)
        .op("SbiratData", &M::SbiratData)
        .op("vypnoutSbiraniDat", &M::vypnoutSbiraniDat)
        .op("zahratzvuk", &M::zahratzvuk)
        .op("play2", &M::play2)
        .op("play2OLd", &M::play2OLd)
        .op("play3", &M::play3)
        .op("checkbox", &M::checkbox)
        .op("checkbox1", &M::checkbox1)
        .op("checkbox2", &M::checkbox2)
        .op("checkbox3", &M::checkbox3)
        .op("checkbox4", &M::checkbox4)
        .op("checkbox5", &M::checkbox5)
        .op("checkbox6", &M::checkbox6)
        .op("checkbox7", &M::checkbox7)
        .op("CheckPlayerNameAndRoom", &M::CheckPlayerNameAndRoom)
        .op("OnJoinedRoom", &M::OnJoinedRoom)
        .op("OnCreateRoomFailed", &M::OnCreateRoomFailed)
        .op("OnJoinRandomFailed", &M::OnJoinRandomFailed)
        .op("OnDisconnected", &M::OnDisconnected)
        .op("USA", &M::USA)
        .op("Ru", &M::Ru)
        .op("BRA", &M::BRA)
        .op("ESP", &M::ESP)
        .op("TUR", &M::TUR)
        .op("POL", &M::POL)
        .op("ITA", &M::ITA)
        .op("GER", &M::GER)
        .op("IND", &M::IND)
        .op("FRA", &M::FRA)
        .op("ENG", &M::ENG)
        .op("SetLangAuto", &M::SetLangAuto)
        .op("showLanguages", &M::showLanguages)
        .op("nastavitJazyk", &M::nastavitJazyk)
        .op("nastavCoiny", &M::nastavCoiny)
        .op("play", &M::play)
        .op("back", &M::back)
        .op("nextLevels", &M::nextLevels)
        .op("LoadingLevel", &M::LoadingLevel);
    // The level operations come from the table, so a level with a button in the catalogue gets its
    // operation without a line here. All of them lead to startLevel() with their own name. The
    // lambda copies the string_view and not its characters, so the table's text must live as long
    // as the registration.
    for (const LevelButtonRow& row : levelButtonTable())
        t.opCall(std::string(row.op), [op = row.op](M& m) { m.startLevel(op); });
    // The chain starts again from `t` because the loop above had to break it.
    t.op("choose", &M::choose)
        .op("choose2", &M::choose2)
        .op("choose3", &M::choose3)
        .op("choose4", &M::choose4)
        .op("choose5", &M::choose5)
        .op("choose6", &M::choose6)
        .op("vyberObleceni", &M::vyberObleceni)
        .op("vyberKocky", &M::vyberKocky)
        .op("left", &M::left)
        .op("right", &M::right)
        .op("left2", &M::left2)
        .op("right2", &M::right2)
        .op("left4", &M::left4)
        .op("right4", &M::right4)
        .op("left5", &M::left5)
        .op("right5", &M::right5)
        .op("left6", &M::left6)
        .op("right6", &M::right6)
        .op("left7", &M::left7)
        .op("right7", &M::right7)
        .op("leftOblecek", &M::leftOblecek)
        .op("rightOblecek", &M::rightOblecek)
        .op("chooseCat", &M::chooseCat)
        .op("chooseHat", &M::chooseHat)
        .op("chooseFlag", &M::chooseFlag)
        .op("chooseGlasses", &M::chooseGlasses)
        .op("chooseCollar", &M::chooseCollar)
        .op("choosePendant", &M::choosePendant)
        .op("chooseClothes", &M::chooseClothes)
        .op("backShop", &M::backShop)
        .op("pomocnaNaChoose", &M::pomocnaNaChoose)
        .op("nastavitZpet", &M::nastavitZpet)
        .op("spolecnyProChoose", &M::spolecnyProChoose)
        .op("na2", &M::na2)
        .op("na4", &M::na4)
        .op("zaZoomovatKamerou", &M::zaZoomovatKamerou)
        .op("odZoomovatKamerou", &M::odZoomovatKamerou)
        .op("buy", &M::buy)
        .op("buyHat", &M::buyHat)
        .op("buyBrejle", &M::buyBrejle)
        .op("buyFlags", &M::buyFlags)
        .op("buyCollar", &M::buyCollar)
        .op("buyPendant", &M::buyPendant)
        .op("buyClothes", &M::buyClothes)
        .op("buyHouse", &M::buyHouse)
        .op("ShowCoinInsufficientMessage", &M::ShowCoinInsufficientMessage)
        .op("hideSparkle", &M::hideSparkle)
        .op("Kocicidum", &M::Kocicidum)
        .op("zapniOvladani", &M::zapniOvladani)
        .op("left3", &M::left3)
        .op("right3", &M::right3)
        .op("PlayButton", &M::PlayButton)
        .op("FeedButton", &M::FeedButton)
        .op("WashButton", &M::WashButton)
        .op("zapniKoupani", &M::zapniKoupani)
        .op("zapniVodu", &M::zapniVodu)
        .op("vypniVodu", &M::vypniVodu)
        .op("KoupaniBack", &M::KoupaniBack)
        .op("Kocicidumzpatky", &M::Kocicidumzpatky)
        .op("Kocicidumzpatky2", &M::Kocicidumzpatky2)
        .op("vypniKocky", &M::vypniKocky)
        .op("nastavitKocku", &M::nastavitKocku);
}

}  // namespace hc::game
