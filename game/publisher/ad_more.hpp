#pragma once
// The publisher's own panel: a seven-day sign-in calendar that pays coins once a day, a prize
// wheel, and stamina that refills over time and can be bought. It keeps its own balances in
// the profile (`Coin` and `TiLi`, apart from the game's coins), finds its parts by child name
// and wires their buttons itself.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/ui/widgets.hpp"

namespace hc::game {

// The wheel's prize for a draw of 0..100: its sector and coins.
struct WheelPrize {
    int sector;
    int coins;
};
WheelPrize wheelPrizeFor(int draw);

// A piecewise-linear curve over keys (time, value), held flat beyond its ends.
float sampleCurve(const std::vector<Vec2>& keys, float t);

// The prize wheel's face: its children (the sectors, in order) stand round a circle; sector k
// is at the top when the object's angle about its forward axis is k x 45 degrees.
class WheelFace : public Component {
  public:
    float radius = 125;
    void update() override;
    static void reflect(TypeBuilder<WheelFace>& t);
};

class AdMore : public Component {
  public:
    std::vector<int> signInCoins{5, 10, 15, 20, 25, 30, 35};     // 签到金币
    std::vector<int> wheelCoins{35, 40, 20, 5, 10, 25, 30, 15};  // 抽奖金币
    int defaultTiLi = 10;
    Ref<Label> staminaText;  // 体力Txt
    Ref<Label> coinText;     // 金币Txt
    std::vector<Vec2> curve{{0, 1}, {0.4f, 0.45f}, {0.8f, 0.08f}, {1, 0.012f}};
    std::string homeScene = "Home";  // where the stamina page's back button goes
    // A window of the scene that greets the player first (the menu's data question): the
    // sign-in page waits until it is closed instead of opening over it.
    Ref<GameObject> after;
    // Windows of the scene that cover the whole screen (options, languages, the level window):
    // while one is open the strip steps aside instead of drawing over it.
    std::vector<Ref<GameObject>> coveredBy;
    static bool onceGame;  // the sign-in page has not been shown in this process

    // Runtime state, shown in dumps.
    bool turning = false;
    int targetAngle = 0;
    int prize = 0;
    float wheelTime = 0;
    int todaySlot = -1;          // the slot offered today, -1 when there is none
    bool signInWaiting = false;  // the first sign-in page waits for `after` to close
    bool stripCovered = false;   // a window of `coveredBy` is open

    static constexpr float kRefillSeconds = 120.0f;
    static constexpr int64_t kRefillMillis = 120000;
    static constexpr float kSpinSeconds = 8.0f;

    void start() override;
    void update() override;
    void onSceneLoaded(std::string_view scene) override;

    bool judgeHaveTiLi();
    void isShow(bool show);

    // Button handlers (wired at start).
    void openClaim();
    void claimDouble() { claimDay(true); }
    void claimSingle() { claimDay(false); }
    void spin();
    void closeWheel();
    void prizeDouble() { claimPrize(true); }
    void prizeSingle() { claimPrize(false); }
    void openPrizeDialog();
    void freeCoins();
    void freeStamina();
    void buyStamina();
    void staminaBack();
    void refillStamina();
    // Pages the menu opens and closes.
    void openSignIn();
    void openWheel();
    void openStamina();
    void closePages();
    void closePopups();

    // Local milliseconds as the refill counts them.
    static int64_t nowMillis();
    // The wheel's angle about its forward axis, 0..360.
    float wheelAngle() const;

    static void reflect(TypeBuilder<AdMore>& t);

  private:
    GameObject* part(std::string_view path) const;
    GameObject* inSignIn(std::string_view name) const;
    GameObject* inWheel(std::string_view name) const;
    void wire(GameObject* g, const char* op);
    void setUpSignIn();
    void markClaimed();
    void claimDay(bool twice);
    void setUpWheel();
    void claimPrize(bool twice);
    void setUpStamina();
    void showCoins();
    void showStamina();
    void show(GameObject* g, bool on);

    Ref<GameObject> signIn_, wheel_, signInDays_, wheelDialog_, stamina_;
    std::string homeOf_;  // the scene the panel was made for
    bool wheelStep_ = false;
};

}  // namespace hc::game
