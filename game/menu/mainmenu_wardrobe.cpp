// The wardrobe: cat types, skins, the five accessory families and clothes browsed on the live
// cat, and leaving, which commits what the player owns and puts the committed look back on.
#include "engine/core/log.hpp"
#include "engine/services/prefs.hpp"
#include "game/foundation/profile_keys.hpp"
#include "game/menu/mainmenu.hpp"
#include "game/menu/wardrobe_table.hpp"

namespace hc::game {

namespace {

// Zooming in and out share this one clip, played forwards or backwards.
constexpr const char* kZoomClip = "AniamceKameryVmenuObojek";
// The bools setAnimatorPose writes together; a pose absent here could not be switched on or
// cleared by it.
constexpr const char* kPoseParams[] = {"menu_wriggle", "menu_idle1",   "menu_idle2",
                                       "menu_picks",   "menu_massage", "menu_play"};

// Gives a pointer to the member, not its value, so callers can read or move the index through
// `this->*`. The digits do not count the families: index3 belongs to the house in the shop.
int mainmenu::*browseIndex(Accessory f) {
    switch (f) {
        case Accessory::Hat:
            return &mainmenu::index2;
        case Accessory::Glasses:
            return &mainmenu::index4;
        case Accessory::Flag:
            return &mainmenu::index5;
        case Accessory::Collar:
            return &mainmenu::index6;
        case Accessory::Pendant:
            return &mainmenu::index7;
    }
    return &mainmenu::index2;
}

// Any nonzero value counts as owned for the buttons, while ownedAtCommit accepts exactly 1 before
// anything is stored.
bool ownedWhileBrowsing(std::string_view family, int i) {
    return Prefs::getInt(keys::itemKey(family, i)) != 0;
}

bool ownedAtCommit(std::string_view family, int i) {
    return Prefs::getInt(keys::itemKey(family, i)) == 1;
}

}  // namespace

// ---- shared ----

const std::vector<Ref<GameObject>>& mainmenu::familyObjects(int family) const {
    // Static, so the reference returned for an index out of range stays valid after the call.
    static const std::vector<Ref<GameObject>> kNone;
    using List = std::vector<Ref<GameObject>> mainmenu::*;
    // Rows follow the values of Accessory and columns the cat type: family 2 with indexKocek 3
    // gives flags3.
    static constexpr List kLists[5][5] = {
        {&mainmenu::klobouky, &mainmenu::klobouky1, &mainmenu::klobouky2, &mainmenu::klobouky3,
         &mainmenu::klobouky4},
        {&mainmenu::brejle, &mainmenu::brejle1, &mainmenu::brejle2, &mainmenu::brejle3, &mainmenu::brejle4},
        {&mainmenu::flags, &mainmenu::flags1, &mainmenu::flags2, &mainmenu::flags3, &mainmenu::flags4},
        {&mainmenu::collars, &mainmenu::collars1, &mainmenu::collars2, &mainmenu::collars3,
         &mainmenu::collars4},
        {&mainmenu::pendants, &mainmenu::pendants1, &mainmenu::pendants2, &mainmenu::pendants3,
         &mainmenu::pendants4},
    };
    if (family < 0 || family >= 5 || indexKocek < 0 || indexKocek >= 5) return kNone;
    return this->*kLists[family][indexKocek];
}

// A type's own skin list is used only when it covers all skinCount() skins; a shorter one is
// passed over whole, for textury on type 0 and novyTextury on the others. Null means the chosen
// list has no such skin. The pointer leads into the member list, so do not keep it across a change
// there.
const std::string* mainmenu::skinTexture(int skin) const {
    const bool ownSet = indexKocek >= 0 && indexKocek < static_cast<int>(skinsByType.size()) &&
                        static_cast<int>(skinsByType[indexKocek].size()) >= skinCount();
    const auto& list = ownSet ? skinsByType[indexKocek] : indexKocek == 0 ? textury : novyTextury;
    if (skin < 0 || skin >= static_cast<int>(list.size())) return nullptr;
    return &list[skin];
}

// Leaves the present texture on when the renderer or the skin does not exist.
void mainmenu::setMainTexture(int skin) {
    if (indexKocek < 0 || indexKocek >= static_cast<int>(kocka.size())) return;
    MeshRenderer* r = kocka[indexKocek].get();
    const std::string* tex = skinTexture(skin);
    if (r && tex) r->mat().setTexture("_MainTex", *tex);
}

// Type 0 is left untouched. Both layers come from the same index or both get an empty name: with
// clothes 3, five entries in TexturyOblecky and three in TexturyPonozky, 3 < 3 fails and neither
// is used.
void mainmenu::setClothesTextures(int clothes) {
    if (indexKocek <= 0 || indexKocek >= static_cast<int>(kocka.size())) return;
    MeshRenderer* r = kocka[indexKocek].get();
    if (!r) return;
    const bool dressed = clothes > 0 && clothes < static_cast<int>(TexturyOblecky.size()) &&
                         clothes < static_cast<int>(TexturyPonozky.size());
    r->mat().setTexture("_BlendTex1", dressed ? TexturyOblecky[clothes] : "");
    r->mat().setTexture("_BlendTex2", dressed ? TexturyPonozky[clothes] : "");
}

// Writes every pose bool, so the previous pose is cleared and at most one stays true; a name
// outside kPoseParams clears them all.
void mainmenu::setAnimatorPose(std::string_view param) {
    if (indexKocek < 0 || indexKocek >= static_cast<int>(kockaAnimator.size())) return;
    if (Animator* a = kockaAnimator[indexKocek].get())
        for (const char* p : kPoseParams) a->setBool(p, param == p);
}

// Dresses from the browse indices, which must already be set. It only switches entries on, and the
// pendant needs a collar, that is index6 other than 0.
void mainmenu::dressAtStartUp() {
    setEntry(familyObjects(0), index2, true);
    setEntry(familyObjects(2), index5, true);
    setEntry(familyObjects(1), index4, true);
    setEntry(familyObjects(3), index6, true);
    setClothesTextures(indexOblecek);
    if (index6 != 0) setEntry(familyObjects(4), index7, true);
    setMainTexture(index);
}

void mainmenu::spolecnyProChoose() {
    applySlots(SlotSet::WardrobeCommon);
    setQualitySliderObject(false);
}

void mainmenu::na2() {
    setAnimatorPose("menu_idle2");
}

void mainmenu::na4() {
    setAnimatorPose("menu_idle1");
}

// The flag makes a repeated call do nothing, so moving between two close-up tabs does not restart
// the clip. Speed and time are reset because zooming out leaves the same clip state set to run
// backwards.
void mainmenu::zaZoomovatKamerou() {
    if (zazoomovany) return;
    zazoomovany = true;
    Animation* a = AnimaceNaKamere.get();
    if (!a) return;
    a->stop(kZoomClip);
    if (Animation::State* s = a->state(kZoomClip)) {
        s->speed = 1;
        s->time = 0;
    }
    a->play(kZoomClip);
}

void mainmenu::odZoomovatKamerou() {
    if (!zazoomovany) return;
    if (Animation* a = AnimaceNaKamere.get()) {
        if (Animation::State* s = a->state(kZoomClip)) {
            // Backwards from the end: with the time at 0 and a speed of -1 there would be nothing
            // to play back.
            s->speed = -1;
            s->time = s->length();
        }
        a->play(kZoomClip);
    }
    zazoomovany = false;
}

// ---- opening and tabs ----

void mainmenu::choose() {
    chooseBool = true;
    setObject(rewardy, false);
    // Cancelled first, so opening again does not stack a second repeating jinaAnim.
    cancelInvoke("jinaAnim");
    invokeRepeating("jinaAnim", 1.0f, 8.0f);
    setObject(partikly, false);
    // Slot 34 is in neither set applied below and MainRestored switches it off, so opening has to
    // set it from the cat type.
    setSlot(34, indexKocek != 0);
    setMainTexture(index);
    spolecnyProChoose();
    applySlots(SlotSet::WardrobeOpen);
    setSlot(34, indexKocek != 0);
    for (int i = 0; i < static_cast<int>(tlacitkaSipky.size()); ++i) setArrow(i, false);
    setArrow(0, true);
    setArrow(1, true);
    for (int i = 0; i < static_cast<int>(tlacitkaBuy.size()); ++i) setBuy(i, false);
    setBuy(0, true);
    odZoomovatKamerou();
    showCustomAd();
}

namespace {

struct TabRow {
    Accessory family;
    bool restartIdle;  // else the idle animation is only cancelled
    std::string_view pose;
    bool zoomIn;  // else zoom out at the end
};

// Indexed by openTab's argument, so the order is fixed. An empty pose leaves the animator as it
// is: tab 0 restarts the idle, keeps the pose and zooms out, while tab 3 cancels the idle, takes
// menu_idle2 and zooms in.
constexpr TabRow kTabs[] = {
    {Accessory::Hat, true, "", false},
    {Accessory::Glasses, false, "menu_idle2", true},
    {Accessory::Flag, false, "menu_idle1", false},
    {Accessory::Collar, false, "menu_idle2", true},
    {Accessory::Pendant, false, "menu_idle2", true},
};

}  // namespace

void mainmenu::openTab(int tab) {
    const TabRow& t = kTabs[tab];
    const AccessoryRow& row = accessoryRow(t.family);
    cancelInvoke("jinaAnim");
    if (t.restartIdle) invokeRepeating("jinaAnim", 1.0f, 8.0f);
    if (!t.pose.empty()) setAnimatorPose(t.pose);
    if (t.zoomIn) zaZoomovatKamerou();
    const auto& objects = familyObjects(static_cast<int>(t.family));
    // The whole family goes off first, so only the entry at the browse index is left on.
    for (int i = 0; i < static_cast<int>(objects.size()); ++i) setEntry(objects, i, false);
    setEntry(objects, this->*browseIndex(t.family), true);
    spolecnyProChoose();
    for (int i = 0; i < static_cast<int>(tlacitkaSipky.size()); ++i) setArrow(i, false);
    setArrow(row.leftArrow, true);
    setArrow(row.rightArrow, true);
    for (int i = 0; i < static_cast<int>(tlacitkaBuy.size()); ++i) setBuy(i, false);
    if (t.family != Accessory::Pendant || index6 != 0) setBuy(row.selectSlot, true);
    // Collar 0 counts as no collar, so it takes the pendant off as well.
    if (t.family == Accessory::Collar && index6 == 0) setEntry(familyObjects(4), index7, false);
    if (!t.zoomIn) odZoomovatKamerou();
}

// choose2 to choose6 open tabs 0 to 4, their number less 2.
void mainmenu::choose2() {
    openTab(0);
}
void mainmenu::choose3() {
    openTab(1);
}
void mainmenu::choose4() {
    openTab(2);
}
void mainmenu::choose5() {
    openTab(3);
}
void mainmenu::choose6() {
    openTab(4);
}

void mainmenu::vyberObleceni() {
    for (int i = 0; i < static_cast<int>(tlacitkaSipky.size()); ++i) setArrow(i, false);
    for (int i = 0; i < static_cast<int>(tlacitkaBuy.size()); ++i) setBuy(i, false);
    // 15 is the clothes' buy button, shown here without looking at ownership. The arrows stay off
    // for type 0, which setClothesTextures does not dress.
    setBuy(15, true);
    setArrow(14, indexKocek != 0);
    setArrow(15, indexKocek != 0);
}

// Steps the type round 0 to 4, so 3 gives 4 and 4 gives 0, and restarts the skins at 0. The old
// object must go off before indexKocek moves, as that index finds it. The type is not stored until
// nastavitZpet.
void mainmenu::vyberKocky() {
    index = 0;
    setEntry(typyKocek, indexKocek, false);
    indexKocek = indexKocek >= 4 ? 0 : indexKocek + 1;
    if (indexKocek != 0) {
        setSlot(34, true);
    } else {
        setSlot(34, false);
        setArrow(14, false);
        setArrow(15, false);
    }
    setEntry(typyKocek, indexKocek, true);
}

// ---- arrows ----

void mainmenu::browseAccessory(int family, bool forward) {
    const AccessoryRow& row = accessoryTable()[family];
    if (row.family == Accessory::Pendant && index6 == 0) return;
    // A reference to the member, so the step below moves the browse index itself; the old entry
    // has to go off before that.
    int& i = this->*browseIndex(row.family);
    const auto& objects = familyObjects(family);
    setEntry(objects, i, false);
    i = forward ? nextIndex(i, row.lastIndex) : previousIndex(i, row.lastIndex);
    const bool owned = i == 0 || ownedWhileBrowsing(row.committedKey, i);
    setBuy(row.selectSlot, owned);
    setBuy(row.buySlot, !owned);
    // Collar 0 hides the pendant at index7, and any other collar shows it again.
    if (row.family == Accessory::Collar) setEntry(familyObjects(4), index7, i != 0);
    setEntry(objects, i, true);
}

// The digit names the index moved, index2 for right2 and index7 for right7; the argument is the
// family, 0 to 4.
void mainmenu::right2() {
    browseAccessory(0, true);
}
void mainmenu::left2() {
    browseAccessory(0, false);
}
void mainmenu::right4() {
    browseAccessory(1, true);
}
void mainmenu::left4() {
    browseAccessory(1, false);
}
void mainmenu::right5() {
    browseAccessory(2, true);
}
void mainmenu::left5() {
    browseAccessory(2, false);
}
void mainmenu::right6() {
    browseAccessory(3, true);
}
void mainmenu::left6() {
    browseAccessory(3, false);
}
void mainmenu::right7() {
    browseAccessory(4, true);
}
void mainmenu::left7() {
    browseAccessory(4, false);
}

void mainmenu::browseSkin(bool forward) {
    const int last = skinCount() - 1;
    index = forward ? nextIndex(index, last) : previousIndex(index, last);
    // Skins 0 and 1 are offered for selection without a key.
    const bool owned = index <= 1 || Prefs::getInt(keys::skinKey(index)) != 0;
    setBuy(0, owned);
    setBuy(1, !owned);
    if (!forward) setSlot(34, indexKocek != 0);
    setMainTexture(index);
}

void mainmenu::right() {
    browseSkin(true);
}
void mainmenu::left() {
    browseSkin(false);
}

void mainmenu::browseClothes(bool forward) {
    const int last = kClothesCount - 1;
    indexOblecek = forward ? nextIndex(indexOblecek, last) : previousIndex(indexOblecek, last);
    const bool owned = ownedWhileBrowsing(keys::kClothes, indexOblecek);
    setBuy(14, owned);
    setBuy(15, !owned);
    if (indexKocek != 0) setClothesTextures(indexOblecek);
}

void mainmenu::rightOblecek() {
    browseClothes(true);
}
void mainmenu::leftOblecek() {
    browseClothes(false);
}

// ---- leaving ----

void mainmenu::leaveWardrobe() {
    chooseBool = false;
    pomocnaNaChoose();
    nastavitZpet();
}

// These handlers all end the same way: the skin, every family and the clothes are committed
// together, not just the tab in view.
void mainmenu::chooseCat() {
    leaveWardrobe();
}
void mainmenu::chooseHat() {
    leaveWardrobe();
}
void mainmenu::chooseFlag() {
    leaveWardrobe();
}
void mainmenu::chooseGlasses() {
    leaveWardrobe();
}
void mainmenu::chooseCollar() {
    leaveWardrobe();
}
void mainmenu::choosePendant() {
    leaveWardrobe();
}
void mainmenu::chooseClothes() {
    leaveWardrobe();
}

// Going back commits owned choices too; it is no cancel.
void mainmenu::backShop() {
    leaveWardrobe();
    showCustomAd();
}

void mainmenu::pomocnaNaChoose() {
    setObject(rewardy, true);
    setObject(partikly, true);
    applySlots(SlotSet::MainRestored);
    playClip(1);
    setQualitySliderObject(true);
}

// Stores each browsed item only when owned, then shows what is stored, so an item merely tried on
// comes off: with hat 5 browsed but not owned and 3 stored, 3 stays stored and is worn. Storing
// must therefore come before reading back.
void mainmenu::nastavitZpet() {
    // 1, 2: the skin, when owned
    if (Prefs::getInt(keys::skinKey(index)) == 1) Prefs::setInt(keys::kSkin, index);
    int skin = Prefs::getInt(keys::kSkin);
    // The stored skin can lie outside this type's list. Skin 0 is then shown, but the stored
    // number is kept.
    if (!skinTexture(skin)) {
        log::warn("menu: skin {} does not exist for cat type {}; showing skin 0", skin, indexKocek);
        skin = 0;
    }
    setMainTexture(skin);
    index = skin;
    // 3. everything off
    for (int f = 0; f < 5; ++f) {
        // Must run before step 6, or the entry last browsed would stay on beside the committed
        // one.
        const auto& objects = familyObjects(f);
        for (int i = 0; i < static_cast<int>(objects.size()); ++i) setEntry(objects, i, false);
    }
    // 4. the owned browse indices become the committed look
    for (const AccessoryRow& row : accessoryTable()) {
        const int i = this->*browseIndex(row.family);
        // committedKey serves twice: with an index it forms the ownership key, alone it holds the
        // index worn.
        if (ownedAtCommit(row.committedKey, i)) Prefs::setInt(row.committedKey, i);
    }
    if (ownedAtCommit(keys::kClothes, indexOblecek)) Prefs::setInt(keys::kClothes, indexOblecek);
    // 5. clothes
    const int clothes = Prefs::getInt(keys::kClothes);
    // Browse index 0 shows no clothes whatever is stored. Otherwise the stored ones show: 6
    // browsed but not owned, with 4 stored, gives 4.
    setClothesTextures(indexOblecek != 0 && clothes != 0 ? clothes : 0);
    // 6. the committed accessories
    auto committed = [](std::string_view key) { return Prefs::getInt(key); };
    setEntry(familyObjects(0), committed(keys::kCepice), true);
    setEntry(familyObjects(2), committed(keys::kFlags), true);
    setEntry(familyObjects(1), committed(keys::kBrejle), true);
    const int collar = committed(keys::kCollar);
    setEntry(familyObjects(3), collar, true);
    if (collar != 0) setEntry(familyObjects(4), committed(keys::kPendant), true);
    // 7, 8
    Prefs::setInt(keys::kTypKocky, indexKocek);
    applySlots(SlotSet::WardrobeCommit);
}

}  // namespace hc::game
