#pragma once
// The cat behaviour: the hub of a level. It sits on the cat's model object (tagged "Player")
// and drives the character controller on its parent. Its code is split by concern:
//   kocka_movement.cpp  creation, frame step, jump, turning, pause
//   kocka_board.cpp     level start, look, quest board, languages, quest step
//   kocka_rules.cpp     contact rules, score awards, cooldowns
//   kocka_rides.cpp     the ride effects the contact rules start
//   kocka_actions.cpp   timed actions (scratch, open) and the counters world objects call
//   kocka_end.cpp       the level end: end check, end screen, stars, rewards, next scene
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/joystick.hpp"
#include "engine/physics/physics_components.hpp"
#include "engine/ui/widgets.hpp"
#include "game/gameplay/duration_timer.hpp"
#include "game/gameplay/quest_tables.hpp"

namespace hc::game {

struct ContactRule;

class kockaskript : public Component {
  public:
    // ---- movement, jump, pause ----
    Ref<VirtualJoystick> joystick;
    Ref<Slider> skokSlider;
    Ref<Slider> SliderSkok;  // optional second charge bar
    Ref<CharacterController> controller;
    float silaSkoku = 0;
    bool skokk = false;   // a jump is in progress (release to landing)
    bool skokkk = false;  // the jump has been launched
    float gravity = 2;
    Vec3 moveDirection{0.0f};
    float jumpSpeedNew = 6;
    float speedCoefficient = 0;
    float accelerationSpeed = 0.6f;
    App::DurationTimer Jumptimer{false};
    bool trampoline = false;  // bounce flag
    bool kolotoc = false;
    Ref<GameObject> kocka;
    Ref<GameObject> rootKocka;
    bool naSkatu = false;
    Ref<Animator> animation;
    std::vector<Ref<GameObject>> pauseObj;  // [0] pause panel, [1] pause button
    std::vector<Ref<GameObject>> ovladani;  // [0] scratch, [1] [2] gameplay controls, [3] open
    bool pauzaBool = false;
    bool konec = false;
    bool nextLevelBool = false;
    // Degrees per second at full stick sideways; a little slower at full run.
    float turnSpeed = 170;

    // ---- look and quest board ----
    std::vector<std::string> textury;         // skins of cat type 0 (texture names)
    std::vector<std::string> noveTextury;     // skins of the other cat types
    std::vector<std::string> TexturyOblecky;  // clothes
    std::vector<std::string> TexturyPonozky;  // socks
    std::vector<Ref<GameObject>> Cepice;
    std::vector<Ref<GameObject>> Vlajky;
    std::vector<Ref<GameObject>> questy;  // six quest labels, each with a pulse animation
    std::vector<Ref<Label>> questyRU;
    std::vector<Ref<Label>> labelyENG, labelyRU, labelyESP, labelyBRA, labelyTUR, labelyPOL, labelyITA,
        labelyGER, labelyIND, labelyFRA;
    std::vector<Ref<GameObject>> middleGUI;  // [0] quest-complete banner
    Ref<GameObject> UIRoot;

    int typhry = 0;
    int lang = 0;
    bool zahrada = false, market = false, kancly = false, VanoceBool = false;
    int qualityLevel = 0;

    int koberce = 0, koberceMax = 3;
    bool koberceDone = false;
    int mysi = 0, mysiMax = 3;
    bool mysiDone = false;
    int vases = 0, maxVases = 6;
    bool vaseDone = false;
    int food = 0, foodMax = 7;
    bool foodDone = false;
    int armchair = 0, armchairMax = 4;
    bool armChairDone = false;
    int ballActual = 0, ballMax = 4;
    bool ballDone = false;
    int popActual = 0, popMax = 15;
    bool popDone = false;
    int rideActual = 0, rideMax = 3;
    bool rideDone = false;
    int trampolineActual = 0, trampolineMax = 3;
    bool trampolineDone = false;
    int ballPoolActual = 0, ballPoolMax = 6;
    bool ballPoolDone = false;
    int pokladnyCount = 0, pokladnyCountMax = 5;
    bool pokladnyDone = false;
    int cedule = 0, ceduleMax = 5;
    bool ceduleDone = false;
    int kose = 0, koseMax = 6;
    bool koseDone = false;
    int tyce = 0, tyceMax = 5;
    bool tyceDone = false;
    int secretFood = 0, secretFoodMax = 8;
    bool secretFoodDone = false;
    int Cooler = 0, CoolerMax = 5;
    bool CoolerDone = false;
    int pavouci = 0, pavouciMax = 8;
    bool pavouciDone = false;
    int monitor = 0, monitorMax = 10;
    bool monitorDone = false;
    int kopirka = 0, kopirkaMax = 3;
    bool kopirkaDone = false;
    int sklad = 0, skladMax = 2;
    bool skladDone = false;

    // ---- contacts ----
    int skore = 0;
    Ref<Label> scoreLabel;
    std::vector<std::string> klipy;  // [0] catch, [1] scratch, [2] double, [3] [4] open, [5] secret food
    Ref<GameObject> kolidujiciObjekt;
    bool koberec = false, kreslo = false, kopirkaTrigger = false, pokladna = false, CoolerTrigger = false;
    bool cooldownNaLidi = false;
    bool konecS = false;

    // ---- rides the contact rules start ----
    std::vector<Ref<GameObject>> skateTlacitka;  // [0] get on, [1] get off
    std::vector<Ref<GameObject>> skateObjekty;   // [0] board under the cat, [1] free board
    std::string SkateName = "Zadnyskate";
    bool SkateRPCStart = false;
    Ref<GameObject> parentObj;
    bool skluzavka = false;
    bool bezOdmeny = true;
    Ref<GameObject> mic;
    bool parentMic = false;
    Ref<GameObject> skluzavkaObjekt;
    Vec3 PoziceSkatuVector{0.0f};  // remembered board position (online)
    float yRotaceSkate = 0;        // remembered board yaw (online)
    Ref<Collider> predniKollider;  // the cat's front collider
    bool zaplyTrigger = false;
    float distance = 0;

    // ---- timed actions ----
    std::vector<Ref<GameObject>> kamery;  // [0] gameplay camera, [1] close-up during an action

    // ---- level end ----
    float timer = 240;                    // Christmas countdown, seconds
    std::string cass;                     // last countdown text
    Ref<GameObject> controls;             // touch controls, hidden at the end
    Ref<GameObject> label;                // the end panel's message for a run without stars
    std::vector<Ref<GameObject>> hvezdy;  // star sprites of the end panel
    Ref<GameObject> KameraNaHvezdy;       // star camera; a descendant reveals the stars
    Ref<Slider> loadingBar;               // shown while a requested scene loads

    // ---- engine steps ----
    void awake() override;   // creation
    void start() override;   // level start
    void update() override;  // frame step
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void onCollisionEnter(const Collision& c) override;
    void onCollisionStay(const Collision& c) override;

    // ---- operations reachable by name ----
    void zacatekSkok();
    void skok();
    void skok3();
    void pohyb();
    void pohyb2();
    void pauza();
    void nastavitJazyky();
    void vypniMiddleTest();
    void lidiZnova();
    void konecScoreKolotoc();
    void RPCSkate();
    void kolotocVypnuto();
    void trampolineKonec();
    void skluzavkaKonec();
    void nasednoutNaSkate();
    void sesednoutZeSkate();
    void nasednoutNaSkate2();
    void sesednoutZeSkate2();
    void nasednoutNaSkateRPC();
    void sesednoutZeSkateRPC();
    void predniCollider();

    // ---- timed actions and counters world objects call ----
    void skrabani();
    void skrabani2();
    void otevreniPokladny();
    void otevreniVody();
    void zavreniPokladny();
    void zavreniVody();
    void BallSlide();
    void BallFontana();
    void rozbitMonitor();
    void zapalitSklad();
    void Food();
    void cedulee();

    // ---- level end ----
    void ukazKonec();
    void updateLabel();
    void setPlayerprefs(int c);
    void NextLevel();
    void tomenu();
    void doubleSkore();
    void odmena();
    void odmenaTV();
    void odmenaVanoce();
    void pridatVazy();
    void KockaPro();

    // ---- board writers (level start) ----
    void vzahrade(const std::string& a0, const std::string& a1, const std::string& a2, const std::string& a3,
                  const std::string& a4, const std::string& a5);
    void vmarketu(const std::string& a0, const std::string& a1, const std::string& a2, const std::string& a3,
                  const std::string& a4, const std::string& a5);
    void vKancelari(const std::string& a0, const std::string& a1, const std::string& a2,
                    const std::string& a3, const std::string& a4, const std::string& a5);
    void mimozahradu(const std::string& a0, const std::string& a1, const std::string& a2,
                     const std::string& a3, const std::string& a4);

    // The one way a quest counter advances. `beforeBanner` runs between the count and the
    // completion banner (the catch sound of mice and spiders).
    void questStep(Quest q, void (kockaskript::*beforeBanner)() = nullptr);
    // Score award: a random whole number a..b (inclusive) onto `skore`, shown on the label.
    void scoreAward(int a, int b);

    // The scene kind as the level start's flags decided it.
    SceneKind sceneKind() const;
    int& counterOf(Quest q) { return this->*questSpec(q).counter; }
    int& maximumOf(Quest q) { return this->*questSpec(q).maximum; }
    bool& doneOf(Quest q) { return this->*questSpec(q).done; }

    static void reflect(TypeBuilder<kockaskript>& t);

    // Contact rule effects; public so the rule tables can name them.
    enum class Flow { Continue, Stop };
    Flow ruleFloor(GameObject& o);
    Flow ruleVanoce(GameObject& o);
    Flow ruleVanoce2(GameObject& o);
    Flow ruleCarouselScore(GameObject& o);
    Flow ruleSqueak(GameObject& o);
    Flow ruleSlide(GameObject& o);
    Flow ruleBoardCarousel(GameObject& o);
    Flow ruleMeal(GameObject& o);
    Flow ruleChicken(GameObject& o);
    Flow ruleCarpet(GameObject& o);
    Flow ruleCashRegister(GameObject& o);
    Flow ruleCooler(GameObject& o);
    Flow ruleMouse(GameObject& o);
    Flow rulePrinter(GameObject& o);
    Flow ruleSpider(GameObject& o);
    Flow ruleArmchair(GameObject& o);
    Flow rulePerson(GameObject& o);
    Flow ruleBalloonString(GameObject& o);
    Flow ruleBalloon(GameObject& o);
    Flow ruleCarouselRide(GameObject& o);
    Flow ruleTrampoline(GameObject& o);
    Flow ruleOfferSkate(GameObject& o);
    Flow ruleLeaveCarousel(GameObject& o);
    Flow ruleLeaveSkate(GameObject& o);
    Flow ruleLeaveTrampoline(GameObject& o);
    Flow ruleLeaveCarpet(GameObject& o);
    Flow ruleLeavePrinter(GameObject& o);
    Flow ruleLeaveCashRegister(GameObject& o);
    Flow ruleLeaveCooler(GameObject& o);
    Flow ruleLeaveArmchair(GameObject& o);
    Flow ruleKnockedDown(GameObject& o);
    Flow ruleTrashCan(GameObject& o);
    Flow rulePole(GameObject& o);

    // Guards: true lets the rule run.
    bool guardNotCarouselScoreClosed(GameObject& o);
    bool guardNotRiding(GameObject& o);
    bool guardNotOffice(GameObject& o);
    bool guardSingle(GameObject& o);
    bool guardNoCooldown(GameObject& o);
    bool guardSkateOffer(GameObject& o);
    bool guardKoseOpen(GameObject& o);
    bool guardTyceOpen(GameObject& o);

  private:
    void runRules(std::span<const ContactRule> rules, GameObject& other);
    void takeOff();
    void turn(float dt);
    void dressCat(int typKocky);
    void buildBoard();
    void writeBoard(SceneKind kind, const std::vector<std::string>& texts);
    void writeRussianBoard(SceneKind kind);
    void refreshQuestLabel(const QuestSpec& q);
    void showBanner();
    void pulse(GameObject* g);
    void pulseScore();
    void playClip(size_t index);
    void setActive(const std::vector<Ref<GameObject>>& list, size_t i, bool on);
    Label* questLabel(size_t slot) const;
    void playCatchSound() { playClip(0); }
    std::vector<Ref<Label>>* labelSet(int language);
    // level end
    void endCheck();
    bool christmasCountdown();  // true once the clock has run out
    void requestScene(std::string_view scene);
    void backToGameplayView();
    void printerReaction();
    bool warnedMissing_ = false;
    bool endShown_ = false;  // the end screen has paid out
    bool carriedBallWasDynamic_ = false;
    bool doubled_ = false;  // the reward doubling has paid out
};

// The plain data on Christmas ornaments the cat breaks.
class Vanoce : public Component {
  public:
    Ref<GameObject> rozbity;  // the broken version, inactive at first
    Ref<GameObject> mr;       // carries the ornament's mesh renderer
    static void reflect(TypeBuilder<Vanoce>& t);
};

}  // namespace hc::game
