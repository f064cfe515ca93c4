#pragma once
// The main menu: the hub scene "menu". One component runs every screen of it: start-up, the
// button slots that make the screens, settings, languages and the coin label, exit and links,
// the level window, the wardrobe and shop, and the care corner. Screens are sets of scene
// objects switched on and off; what each slot shows is the scene's business (the menu scene's
// generator in content/menu).
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/render_components.hpp"
#include "engine/ui/widgets.hpp"
#include "game/menu/menu_slots.hpp"

namespace hc::game {

class mainmenu : public Component {
  public:
    // ---- scene fields, in declaration order ----
    Ref<GameObject> coinInsufficientText;
    bool isMessageShowing = false;
    Ref<GameObject> loadinglabel;
    std::vector<std::string> textury;         // skins of cat type 0 (9)
    std::vector<std::string> novyTextury;     // skins of cat types 1..4 (15)
    std::vector<std::string> TexturyPonozky;  // "_BlendTex2" per clothes index (5)
    std::vector<std::string> TexturyOblecky;  // "_BlendTex1" per clothes index (5)
    std::vector<Ref<MeshRenderer>> kocka;     // body renderer per cat type
    std::vector<Ref<Animator>> kockaAnimator;
    std::vector<Ref<GameObject>> tlacitka;  // button slots 0..38
    int index = 0;                          // skin shown
    int index2 = 0;                         // hat
    int index3 = 0;                         // house
    int index4 = 0;                         // glasses
    int index5 = 0;                         // flag
    int index6 = 0;                         // collar
    int index7 = 0;                         // pendant
    int indexKocek = 0;                     // cat type
    int indexOblecek = 0;                   // clothes
    std::string ImageToShare;
    bool amazon = false;
    std::vector<Ref<GameObject>> tlacitkaBuy;    // select and buy buttons, a pair per family
    std::vector<Ref<GameObject>> tlacitkaSipky;  // browse arrows, a pair per family
    // [0] purchase, [1] leaving the wardrobe, [2] not enough coins, [3] feeding, [4] bath water,
    // [5] playing
    std::vector<std::string> klipy;
    std::vector<Ref<GameObject>> okno;   // [0] main window, [1] level window, [4] exit dialog, [5] back gate
    std::vector<Ref<GameObject>> zamky;  // lock marks of levels 2..7
    std::vector<Ref<GameObject>> PlayTlacitka;  // play buttons of levels 1..7
    Ref<GameObject> MusicPlayerObject;
    Ref<Slider> SetQualityLevelSlider, SetSoundLevelSlider, SetMusicLevelSlider;
    std::vector<Ref<Label>> labelyENG, labelyRU, labelyESP, labelyBRA, labelyProRu, labelyTUR, labelyPOL,
        labelyITA, labelyGER, labelyIND, labelyFRA;
    // The English set of language 10, a language the game speaks beyond the original ten.
    std::vector<Ref<Label>> labelyEN;
    std::vector<Ref<Label>> inputLabely;
    std::string roomName, playerName;
    int indexCheckboxu = 0;
    std::vector<std::string> poleNAzvuLevelu = {"dum1MP", "dum2", "dum3", "dum4", "dum5", "dum6", "dum7"};
    std::vector<Ref<GameObject>> klobouky, klobouky1, klobouky2, klobouky3, klobouky4;
    std::vector<Ref<GameObject>> brejle, brejle1, brejle2, brejle3, brejle4;
    std::vector<Ref<GameObject>> flags, flags1, flags2, flags3, flags4;
    std::vector<Ref<GameObject>> collars, collars1, collars2, collars3, collars4;
    std::vector<Ref<GameObject>> pendants, pendants1, pendants2, pendants3, pendants4;
    std::vector<Ref<GameObject>> kociciDomecky;
    std::string animace;
    std::vector<Ref<GameObject>> reklamy;
    bool odpocet = false;
    float cas = 0;
    float cas2 = 30;
    Ref<GameObject> partikly;
    bool zazoomovany = false;
    Ref<Animation> AnimaceNaKamere;
    bool options = false;
    bool exitOknoBool = false;
    std::vector<Ref<GameObject>> typyKocek;
    std::vector<Ref<GameObject>> kockyNaHrani;
    std::vector<Ref<GameObject>> kockyNaZrani;
    std::vector<Ref<GameObject>> kockyNaKoupani;
    std::vector<Ref<GameObject>> novyTlacitka;
    Ref<GameObject> voda;
    Vec3 VektorNaHrani{-0.116f, -0.486f, -0.207f};
    Vec3 VektorNaZrani{0.426f, -0.486f, 0.8f};
    Vec3 VektorNaKoupani{8.8f, -0.3f, 16.3f};
    Vec3 VektorNaScale1{2, 2, 2};
    Vec3 VektorNaScale2{5, 5, 5};
    Vec3 VektorNaRot1{0, 180, 0};
    Vec3 VektorNaRot2{0, -90, 0};
    Ref<GameObject> rewardy;
    std::vector<Ref<GameObject>> levelyy;
    int indexLevely = 0;
    Ref<GameObject> dataOkno;
    bool playBool = false, showLang = false, chooseBool = false, kocicidumBool = false, washBool = false;
    int memory = 0;
    Ref<Slider> loadingUI;
    bool zaplaVoda = false;
    std::string errorDialog;
    double timeToClearDialog = 0;

    // The level buttons and the scene each starts, in the same order. A scene the build does
    // not have yet shows the button's "Soon" child and loads nothing.
    std::vector<Ref<GameObject>> levelButtons;
    std::vector<std::string> levelButtonScenes;
    // The skins per cat type (each type's fur is painted for its own body); when a type has
    // none here, textury (type 0) or novyTextury (types 1..4) serve.
    std::vector<std::vector<std::string>> skinsByType;
    // Sparkle shown over the cat after a purchase, for a moment.
    Ref<GameObject> sparkle;

    // The online menu's two flags; nothing reads them without the online mode.
    bool workerPlay2 = false, workerShow = false;

    // ---- lifecycle ----
    void start() override;
    void update() override;

    // ---- start-up, settings, exit, links (mainmenu.cpp) ----
    void updateLabel();
    void jinaAnim();
    void QualityLevelSlider();
    void QualitySoundSlider();
    void QualityMusicSlider();
    void Options();
    void ExitGameOkno();
    void exit();
    void KockaPro();
    void google();
    void google2() {}
    void moregames();
    void facebook();
    void youtube();
    void learnMore();
    void rate() {}
    void zobrazitOkno() {}
    void Rewards() {}
    void playMP() {}
    void playMP2() {}
    void SbiratData();
    void vypnoutSbiraniDat();
    void zahratzvuk();
    // Online-mode leftovers: reachable by name only; no visible button leads to them.
    void play2();
    void play2OLd();
    void play3();
    void checkbox(int a);
    void checkbox1() { indexCheckboxu = 0; }
    void checkbox2() { indexCheckboxu = 1; }
    void checkbox3() { indexCheckboxu = 2; }
    void checkbox4() { indexCheckboxu = 3; }
    void checkbox5() { indexCheckboxu = 4; }
    void checkbox6() { indexCheckboxu = 5; }
    void checkbox7() { indexCheckboxu = 6; }
    void CheckPlayerNameAndRoom();
    const std::string& ErrorDialog() const { return errorDialog; }
    void setErrorDialog(std::string text);
    void OnJoinedRoom();
    void OnCreateRoomFailed();
    void OnJoinRoomFailed(const std::vector<std::string>& cause);
    void OnJoinRandomFailed();
    void OnDisconnected();

    // ---- languages (mainmenu_language.cpp) ----
    void USA();
    void Ru();
    void BRA();
    void ESP();
    void TUR();
    void POL();
    void ITA();
    void GER();
    void IND();
    void FRA();
    void ENG();  // language 10, English in the levels too
    void SetLangAuto();
    void showLanguages();
    void nastavitJazyk();
    void nastavCoiny();

    // ---- level window (mainmenu_levels.cpp) ----
    void play();
    void back();
    void nextLevels();
    void levelLocksAtStartUp();
    // Starts the level of a level-button operation ("a1", "chrismas", ...).
    void startLevel(std::string_view op);
    void LoadingLevel();

    // ---- wardrobe (mainmenu_wardrobe.cpp) ----
    void dressAtStartUp();
    void choose();
    void choose2();
    void choose3();
    void choose4();
    void choose5();
    void choose6();
    void vyberObleceni();
    void vyberKocky();
    void left();
    void right();
    void left2();
    void right2();
    void left4();
    void right4();
    void left5();
    void right5();
    void left6();
    void right6();
    void left7();
    void right7();
    void leftOblecek();
    void rightOblecek();
    void chooseCat();
    void chooseHat();
    void chooseFlag();
    void chooseGlasses();
    void chooseCollar();
    void choosePendant();
    void chooseClothes();
    void backShop();
    void pomocnaNaChoose();
    void nastavitZpet();
    void spolecnyProChoose();
    void na2();
    void na4();
    void zaZoomovatKamerou();
    void odZoomovatKamerou();

    // ---- shop (mainmenu_shop.cpp) ----
    void buy();
    void buyHat();
    void buyBrejle();
    void buyFlags();
    void buyCollar();
    void buyPendant();
    void buyClothes();
    void buyHouse();
    void ShowCoinInsufficientMessage();
    Task HideMessageAfterSeconds(float seconds);
    void hideSparkle();

    // ---- care corner (mainmenu_care.cpp) ----
    void Kocicidum();
    void zapniOvladani();
    void left3();
    void right3();
    void PlayButton();
    void FeedButton();
    void WashButton();
    void zapniKoupani();
    void zapniVodu();
    void vypniVodu();
    void KoupaniBack();
    void Kocicidumzpatky();
    void Kocicidumzpatky2();
    void vypniKocky();
    void nastavitKocku();

    static void reflect(TypeBuilder<mainmenu>& t);

    // ---- helpers the parts share ----
    void setSlot(int slot, bool on);
    bool slotOn(int slot) const;
    void applySlots(SlotSet set);
    void setAllSlots(bool on);
    void setObject(const Ref<GameObject>& g, bool on);
    void setEntry(const std::vector<Ref<GameObject>>& list, int i, bool on);
    void setBuy(int i, bool on) { setEntry(tlacitkaBuy, i, on); }
    void setArrow(int i, bool on) { setEntry(tlacitkaSipky, i, on); }
    void setQualitySliderObject(bool on);
    void playClip(int i);
    void showCustomAd();
    // The current cat type's array of a family ("klobouky", ...), empty when out of range.
    const std::vector<Ref<GameObject>>& familyObjects(int family) const;
    int skinCount() const { return indexKocek == 0 ? 9 : 15; }
    const std::string* skinTexture(int skin) const;
    void setMainTexture(int skin);
    void setClothesTextures(int clothes);
    void setAnimatorPose(std::string_view param);
    int coins() const;

  private:
    void openTab(int tab);
    void browseAccessory(int family, bool forward);
    void browseSkin(bool forward);
    void browseClothes(bool forward);
    void leaveWardrobe();
    void purchase(int item);
    void placeCareCat(int action);
    void browseHouse(bool forward);

    bool levelStarted_ = false;
};

}  // namespace hc::game
