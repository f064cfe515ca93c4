/*
 * Runs the coin, sign-in, wheel and stamina panel. On start it looks up its parts by name, wires
 * their buttons to operations listed in reflect, and prepares the sign-in page, the wheel and
 * stamina in turn. After that, button operations and a repeating refill change the balances held
 * in Prefs, and showCoins and showStamina copy them to the labels, so each change of a balance is
 * followed by one of these. The per-frame update hides the strip under covering windows, opens a
 * delayed sign-in page and turns the wheel. A spin picks its prize first, and the turning only
 * brings the wheel to that sector.
 */
#include "game/publisher/ad_more.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/services/clock.hpp"
#include "engine/services/prefs.hpp"
#include "game/publisher/my_helper.hpp"

namespace hc::game {

namespace {

// Draw ranges of the wheel, from the top: the rarer the prize, the narrower its range.
struct WheelRange {
    // Lowest draw that lands in this row; the row ends just below the `from` of the row above it.
    int from;
    WheelPrize prize;
};
// The rows must stay in descending order of `from`, because the first match wins. A draw of 60
// passes 96, 86, 76 and 66 and stops at 56, which gives sector 2 and 20 coins.
constexpr WheelRange kWheel[] = {
    {96, {1, 40}}, {86, {0, 35}}, {76, {6, 30}}, {66, {5, 25}},
    {56, {2, 20}}, {11, {7, 15}}, {4, {4, 10}},  {0, {3, 5}},
};

// Ceiling of the timed refill alone; bought and free stamina may go past it.
constexpr int kMaxRefilledStamina = 10;
// WEEK in the profile counts the days claimed in the current cycle, from 0 up to this number.
constexpr int kCycleDays = 7;

// The whole text must be a number that fits. Empty text, trailing characters ("12a") and overflow
// give 0, which refillStamina then reads as a refill made at the very start of the time count.
int64_t readMillis(const std::string& text) {
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc() && end == text.data() + text.size() ? v : 0;
}

}  // namespace

WheelPrize wheelPrizeFor(int draw) {
    for (const WheelRange& r : kWheel)
        if (draw >= r.from) return r.prize;
    // Reached only by a negative draw, since the last row starts at 0.
    return kWheel[std::size(kWheel) - 1].prize;
}

// Keys must be sorted by x. With the default wheel curve, t = 0.2 lies halfway between (0, 1) and
// (0.4, 0.45) and gives 0.725.
float sampleCurve(const std::vector<Vec2>& keys, float t) {
    // No keys means a constant factor of 1, so a wheel with an empty curve still turns.
    if (keys.empty()) return 1.0f;
    if (t <= keys.front().x) return keys.front().y;
    for (size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].x) {
            const Vec2 a = keys[i - 1], b = keys[i];
            const float span = b.x - a.x;
            return span > 0 ? a.y + (b.y - a.y) * (t - a.x) / span : b.y;
        }
    return keys.back().y;
}

// Recomputes the children's places each frame from the object's own angle. With eight children the
// step is 45 degrees; at an angle of 90, child 2 gets a = 0 and so the local position (0, radius).
void WheelFace::update() {
    GameObject* g = gameObject();
    const size_t n = g->childCount();
    // Without children the step below would divide by zero.
    if (n == 0) return;
    const float step = 360.0f / static_cast<float>(n);
    const float angle = g->localEulerAngles().z;
    for (size_t i = 0; i < n; ++i) {
        // Clockwise from the top.
        const float a = glm::radians(static_cast<float>(i) * step - angle);
        g->child(i)->setLocalPosition({std::sin(a) * radius, std::cos(a) * radius, 0});
    }
}

void WheelFace::reflect(TypeBuilder<WheelFace>& t) {
    t.field("radius", &WheelFace::radius);
}

// Static, so a panel that replaces an earlier one does not open the sign-in page by itself again.
bool AdMore::onceGame = true;

// ---- finding the parts ----

GameObject* AdMore::part(std::string_view path) const {
    return gameObject()->find(path);
}
GameObject* AdMore::inSignIn(std::string_view name) const {
    return MyHelper::FindChild(signIn_.get(), name);
}
GameObject* AdMore::inWheel(std::string_view name) const {
    return MyHelper::FindChild(wheel_.get(), name);
}

// A missing object is skipped silently, while an object without a button is logged. The operation
// is given by name, so it must match an entry in reflect.
void AdMore::wire(GameObject* g, const char* op) {
    if (!g) return;
    if (Button* b = g->getComponent<Button>())
        b->onClick.add(gameObject(), op, "AdMore");
    else
        log::warn("{}: {} has no button for {}", gameObject()->path(), g->path(), op);
}

// Accepts null, so callers can pass the result of a lookup straight in.
void AdMore::show(GameObject* g, bool on) {
    if (g) g->setActive(on);
}

// ---- start ----

void AdMore::start() {
    Engine& e = gameObject()->engine();
    auto panels = e.findObjectsOfType<AdMore>();
    if (panels.size() >= 2) {
        // One panel per process: the copy that came with a later scene replaces the first.
        for (AdMore* p : panels)
            if (p != this) {
                e.destroy(p->gameObject());
                break;
            }
    }
    if (!gameObject()->parent()) e.dontDestroyOnLoad(gameObject());
    // Kept as a name because the panel can outlive the scene; onSceneLoaded and update compare
    // later scenes with it.
    homeOf_ = e.activeScene().name;

    // Both pages must be found before the set-up calls below, which search inside them.
    signIn_ = part("签到");
    wheel_ = part("抽奖");
    setUpSignIn();
    setUpWheel();
    setUpStamina();
    // Runs once right away to credit the time since the last refill, and after setUpStamina so
    // that a new profile already has its starting balance.
    refillStamina();
    invokeRepeating("refillStamina", kRefillSeconds, kRefillSeconds);
    showCoins();
    for (const char* path : {"主页/金币/金币激励", "金币不足/金币激励"}) wire(part(path), "freeCoins");
    // The menu's own way into the pages.
    wire(part("主页/签到按钮"), "openSignIn");
    wire(part("主页/抽奖按钮"), "openWheel");
    wire(part("主页/体力"), "openStamina");
}

void AdMore::onSceneLoaded(std::string_view scene) {
    // The panel outlives its scene; elsewhere its strip and pages stay out of the way.
    if (homeOf_.empty()) return;
    // The name is empty until start has run, hence the check above; without it a scene loaded
    // earlier would count as foreign and hide the strip.
    const bool home = scene == homeOf_;
    isShow(home);
    if (!home) {
        signInWaiting = false;  // the greeting window went with its scene
        closePages();
    }
}

// ---- sign-in ----

void AdMore::setUpSignIn() {
    GameObject* page = signIn_.get();
    if (!page) {
        log::warn("{}: no sign-in page \"签到\"", gameObject()->path());
        return;
    }
    GameObject* first = after.get();
    // Three outcomes: the first panel of the process opens the page now, or leaves it to update
    // while the greeting window is open; a later panel keeps it closed.
    signInWaiting = onceGame && first && first->activeInHierarchy();
    page->setActive(onceGame && !signInWaiting);
    // Cleared only after both lines above have read it. From here signInWaiting alone remembers a
    // postponed page.
    onceGame = false;
    signInDays_ = MyHelper::FindChild(page, "主签到");
    const clock::CivilTime today = clock::localNow();
    // DAY holds the day of the month of the last claim. A stored 0 matches no date, so it leads to
    // the new-day branch.
    if (Prefs::getInt("DAY") == today.day) {
        log::info("oldDay");
        // With -1 claimDay refuses to pay, and no slot gets a click handler in this branch.
        todaySlot = -1;
        markClaimed();
    } else {
        log::info("isNewDay");
        int week = Prefs::getInt("WEEK");
        // A finished cycle starts over: a stored 7 becomes 0, so markClaimed clears the ticks and
        // slot 0 is offered again. A negative count is treated the same way.
        if (week >= kCycleDays || week < 0) {
            week = 0;
            Prefs::setInt("WEEK", 0);
        }
        markClaimed();
        // The count of claimed days is also the zero-based index of the next slot: after 3 claims,
        // slot 3 is the fourth day.
        todaySlot = week;
        if (GameObject* days = signInDays_.get(); days && week < static_cast<int>(days->childCount())) {
            GameObject* slot = days->child(static_cast<size_t>(week));
            show(slot->find("guang"), true);
            Button* b = slot->getComponent<Button>();
            // Slots may come without a button. Only today's slot is given a handler, so clicks on
            // the others do not open the claim dialog.
            if (!b) b = slot->addComponent<Button>();
            b->interactable = true;
            b->onClick.add(gameObject(), "openClaim", "AdMore");
        }
    }
    if (GameObject* dialog = inSignIn("领取")) {
        wire(MyHelper::FindChild(dialog, "双倍领取"), "claimDouble");
        wire(MyHelper::FindChild(dialog, "单倍领取"), "claimSingle");
    }
}

// Ticks the first WEEK slots: with WEEK at 3, slots 0 to 2 show "ylq". The glow is only switched
// off here; setUpSignIn lights it for today's slot.
void AdMore::markClaimed() {
    const int week = Prefs::getInt("WEEK");
    log::info("之前累计签到的天数 {}", week);
    GameObject* days = signInDays_.get();
    if (!days) return;
    for (size_t i = 0; i < days->childCount(); ++i) {
        GameObject* slot = days->child(i);
        const bool claimed = static_cast<int>(i) < week;
        if (claimed) show(slot->find("guang"), false);
        show(slot->find("ylq"), claimed);
    }
}

void AdMore::openClaim() {
    log::info("一次");
    show(inSignIn("领取"), true);
}

// Pays the day's coins, once or doubled, and moves the calendar on. The date is read again here
// because the panel may have stayed open past midnight since start.
void AdMore::claimDay(bool twice) {
    const clock::CivilTime today = clock::localNow();
    // One claim a day, however often the dialog is reached.
    if (todaySlot < 0 || Prefs::getInt("DAY") == today.day) {
        log::info("oldDay");
        show(inSignIn("领取"), false);
        return;
    }
    // Darkens and disables the slot so it cannot open the dialog again.
    GameObject* days = signInDays_.get();
    if (days && todaySlot < static_cast<int>(days->childCount())) {
        GameObject* slot = days->child(static_cast<size_t>(todaySlot));
        show(slot->find("guang"), false);
        if (Button* b = slot->getComponent<Button>()) b->interactable = false;
    }
    // The new count is also the one-based day to pay. WEEK 2 becomes 3, which pays signInCoins[2],
    // 15 by default, or 30 when doubled.
    const int week = std::clamp(Prefs::getInt("WEEK") + 1, 1, kCycleDays);
    // A list shorter than the cycle repeats its last entry, and an empty one pays nothing but
    // still uses up the day.
    const int coins =
        signInCoins.empty()
            ? 0
            : signInCoins[static_cast<size_t>(std::min<int>(week, static_cast<int>(signInCoins.size())) - 1)];
    // Date, count and coins are written in one transaction because they belong to the same claim.
    Prefs::transaction([&] {
        Prefs::setInt("DAY", today.day);
        Prefs::setInt("WEEK", week);
        Prefs::setInt("Coin", Prefs::getInt("Coin") + coins * (twice ? 2 : 1));
    });
    // Must come after the slot lookup above, which needs the index; markClaimed in turn needs the
    // new WEEK to tick today.
    todaySlot = -1;
    markClaimed();
    log::info("签到成功，奖励处理");
    show(inSignIn("签到成功"), true);
    show(inSignIn("领取"), false);
    showCoins();
}

// ---- wheel ----

void AdMore::setUpWheel() {
    turning = false;
    wheelDialog_ = MyHelper::FindChild(wheel_.get(), "主抽奖");
    if (GameObject* dialog = wheelDialog_.get()) {
        wire(MyHelper::FindChild(dialog, "关闭"), "closeWheel");
        wire(MyHelper::FindChild(dialog, "领取"), "spin");
    }
    // Two different objects share the name "领取": the one inside the main dialog starts the spin,
    // and the one directly under the wheel page is the prize dialog.
    if (GameObject* claim = wheel_.get() ? wheel_.get()->find("领取") : nullptr) {
        wire(MyHelper::FindChild(claim, "双倍领取"), "prizeDouble");
        wire(MyHelper::FindChild(claim, "单倍领取"), "prizeSingle");
    }
}

// With wheelStep_ cleared, update no longer reaches its stop test, so a spin cut short here does
// not schedule its prize dialog.
void AdMore::closeWheel() {
    turning = false;
    wheelStep_ = false;
    show(wheel_.get(), false);
}

void AdMore::spin() {
    // A second press while the wheel turns would replace the prize and the target in mid-spin.
    if (turning) return;
    turning = true;
    const int draw = Random::range(0, 100);
    log::info("随机到 {}", draw);
    const WheelPrize p = wheelPrizeFor(draw);
    // The coin list has priority over the amounts in the wheel table, which serve only sectors
    // beyond its end. A draw of 70 falls in the row from 66: sector 5, wheelCoins[5] = 25 coins,
    // target 225 degrees.
    prize =
        p.sector < static_cast<int>(wheelCoins.size()) ? wheelCoins[static_cast<size_t>(p.sector)] : p.coins;
    // 45 degrees a sector holds for eight sectors and must agree with the step in
    // WheelFace::update.
    targetAngle = p.sector * 45;
    log::info("{}抽奖金币，目标值{}", prize, targetAngle);
    if (GameObject* label = inWheel("Text金币"))
        if (Label* l = label->getComponent<Label>()) l->text = std::to_string(prize) + "金币";
    wheelTime = 0;
    wheelStep_ = true;
}

// fmod keeps the sign, so a negative angle gets a full turn added: -90 becomes 270. A missing
// wheel reads as 0.
float AdMore::wheelAngle() const {
    GameObject* w = wheelDialog_.get() ? MyHelper::FindChild(wheelDialog_.get(), "wheelVideo") : nullptr;
    if (!w) return 0;
    float z = std::fmod(w->localEulerAngles().z, 360.0f);
    if (z < 0) z += 360.0f;
    return z;
}

void AdMore::update() {
    // Only in the home scene; elsewhere onSceneLoaded has hidden the strip and it must stay
    // hidden.
    if (!coveredBy.empty() && gameObject()->engine().activeScene().name == homeOf_) {
        bool covered = false;
        for (auto& r : coveredBy)
            if (GameObject* w = r.get()) covered = covered || w->activeInHierarchy();
        // Acts on a change only, so a call to isShow from elsewhere is not overruled on each
        // frame.
        if (covered != stripCovered) {
            stripCovered = covered;
            isShow(!covered);
        }
    }
    if (signInWaiting) {
        GameObject* first = after.get();
        // A greeting window that no longer exists counts as closed; otherwise the page would wait
        // forever.
        if (!first || !first->activeInHierarchy()) {
            signInWaiting = false;
            show(signIn_.get(), true);
        }
    }
    if (!wheelStep_) return;
    const float dt = gameObject()->engine().time().deltaTime;
    // Speed factor: the curve's value times the progress, so the wheel starts from rest. At 4 of 8
    // seconds the default curve gives 0.3575, times 0.5 is about 0.179, or some 1790 degrees a
    // second. Past 8 seconds the curve stays flat at 0.012 and the wheel creeps on at about 120
    // degrees a second.
    const float f = sampleCurve(curve, wheelTime / kSpinSeconds) * (wheelTime / kSpinSeconds);
    wheelTime += dt;
    if (GameObject* w =
            wheelDialog_.get() ? MyHelper::FindChild(wheelDialog_.get(), "wheelVideo") : nullptr) {
        Vec3 euler = w->localEulerAngles();
        euler.z = std::fmod(euler.z + dt * f * 10000.0f, 360.0f);
        w->setLocalEulerAngles(euler);
    }
    // After the full time the wheel stops once it is within half a sector of the target; for 90
    // that is 67.5 to 112.5. At the creeping speed a frame at 60 a second moves it about 2
    // degrees, far less than that window.
    if (wheelTime > kSpinSeconds && std::fabs(wheelAngle() - static_cast<float>(targetAngle)) <= 22.5f) {
        turning = false;
        wheelStep_ = false;
        invoke("openPrizeDialog", 2.0f);
    }
}

void AdMore::openPrizeDialog() {
    show(wheel_.get() ? wheel_.get()->find("领取") : nullptr, true);
}

void AdMore::claimPrize(bool twice) {
    GameObject* dialog = wheel_.get() ? wheel_.get()->find("领取") : nullptr;
    // The prize is paid once per spin.
    if (prize <= 0) {
        show(dialog, false);
        return;
    }
    // A prize of 25 adds 25 coins, or 50 when doubled. The balance must be written before prize is
    // zeroed below.
    Prefs::setInt("Coin", Prefs::getInt("Coin") + prize * (twice ? 2 : 1));
    prize = 0;
    showCoins();
    show(dialog, false);
    show(inWheel("领取成功"), true);
}

// ---- stamina ----

void AdMore::setUpStamina() {
    for (const char* path : {"主页/体力/体力激励"}) wire(part(path), "freeStamina");
    stamina_ = part("体力");
    if (GameObject* page = stamina_.get()) {
        wire(MyHelper::FindChild(page, "视频体力"), "freeStamina");
        wire(MyHelper::FindChild(page, "金币体力"), "buyStamina");
        // The back button is found by position, not by name: the first child's first child, or one
        // level deeper if there is something there. Reordering the page's children would wire
        // another object.
        if (GameObject* holder = page->child(0); holder && holder->child(0))
            wire(holder->child(0)->child(0) ? holder->child(0)->child(0) : holder->child(0), "staminaBack");
    }
    // TiLiFirst marks that the starting stamina has been given, so a balance later spent down to 0
    // is not topped up again here.
    if (Prefs::getInt("TiLiFirst") == 0) {
        Prefs::transaction([&] {
            Prefs::setInt("TiLiFirst", 1);
            Prefs::setInt("TiLi", defaultTiLi);
        });
    }
}

// Not capped: 9 becomes 14, and the timed refill leaves such a balance alone.
void AdMore::freeStamina() {
    Prefs::setInt("TiLi", Prefs::getInt("TiLi") + 5);
    showStamina();
}

void AdMore::freeCoins() {
    Prefs::setInt("Coin", Prefs::getInt("Coin") + 10);
    showCoins();
}

// Trades 10 coins for 1 stamina, with no upper limit. Without enough coins it opens the page whose
// button runs freeCoins, and one press there adds exactly the price.
void AdMore::buyStamina() {
    if (Prefs::getInt("Coin") >= 10) {
        Prefs::transaction([] {
            Prefs::setInt("Coin", Prefs::getInt("Coin") - 10);
            Prefs::setInt("TiLi", Prefs::getInt("TiLi") + 1);
        });
        showCoins();
        showStamina();
        show(stamina_.get() ? MyHelper::FindChild(stamina_.get(), "获得体力") : nullptr, true);
    } else {
        show(part("金币不足"), true);
    }
}

void AdMore::staminaBack() {
    gameObject()->engine().loadScene(homeScene);
}

// UTC shifted by the change of the zone offset since 1970. Where the two offsets are equal this is
// plain UTC; one extra hour of summer time adds 3,600,000 ms, which the refill counts as 30 steps.
int64_t AdMore::nowMillis() {
    const clock::WallTime now = clock::now();
    return now.utcMillis + static_cast<int64_t>(now.offsetSeconds - clock::offsetAt(0)) * 1000;
}

// Grants one stamina for each full 120 seconds since the stored time. With a balance of 4 and 300
// seconds gone, the division gives 2 and the balance becomes 6. If the clock was set back, the
// result is below 1 and nothing is written.
void AdMore::refillStamina() {
    const int64_t now = nowMillis();
    const std::string before = Prefs::getString("beforeTime", "0");
    const int64_t gained = (now - readMillis(before)) / kRefillMillis;
    log::info("增加的体力{}", gained);
    const int tili = Prefs::getInt("TiLi");
    if (gained >= 1 && tili <= kMaxRefilledStamina - 1) {
        // The sum is capped while still 64-bit; a missing stored time gives a huge gain that must
        // not reach the cast to int.
        const int64_t refilled = std::min<int64_t>(tili + gained, kMaxRefilledStamina);
        Prefs::transaction([&] {
            Prefs::setInt("TiLi", static_cast<int>(refilled));
            Prefs::setString("beforeTime", std::to_string(now));
        });
    }
    showStamina();
}

// Not a pure question: true means one stamina has just been spent, so call it once per attempt. On
// false the stamina page has been opened.
bool AdMore::judgeHaveTiLi() {
    const int tili = Prefs::getInt("TiLi");
    if (tili >= 1) {
        Prefs::setInt("TiLi", tili - 1);
        showStamina();
        return true;
    }
    openStamina();
    return false;
}

// Shows or hides only the panel's first child, so the strip must stay first in the hierarchy.
void AdMore::isShow(bool on) {
    if (GameObject* first = gameObject()->child(0)) first->setActive(on);
}

// ---- pages ----

void AdMore::openSignIn() {
    show(signIn_.get(), true);
}
void AdMore::openWheel() {
    show(wheel_.get(), true);
}
void AdMore::openStamina() {
    show(stamina_.get(), true);
}
void AdMore::closePages() {
    // Stops a running spin first; hiding the page alone would leave update turning the wheel and
    // the spin button blocked.
    if (turning) closeWheel();
    for (GameObject* g : {signIn_.get(), wheel_.get(), stamina_.get(), part("金币不足")}) show(g, false);
}

// Closes the message windows and leaves the sign-in, wheel and stamina pages as they are.
void AdMore::closePopups() {
    show(inSignIn("签到成功"), false);
    show(inWheel("领取成功"), false);
    show(part("金币不足"), false);
    show(stamina_.get() ? MyHelper::FindChild(stamina_.get(), "获得体力") : nullptr, false);
}

void AdMore::showCoins() {
    if (Label* l = coinText.get()) l->text = std::to_string(Prefs::getInt("Coin"));
}
void AdMore::showStamina() {
    if (Label* l = staminaText.get()) l->text = std::to_string(Prefs::getInt("TiLi"));
}

// Buttons, invoke and invokeRepeating refer to these operations by their text, so a renamed entry
// must be changed there too.
void AdMore::reflect(TypeBuilder<AdMore>& t) {
    t.field("签到金币", &AdMore::signInCoins)
        .field("抽奖金币", &AdMore::wheelCoins)
        .field("defaultTiLi", &AdMore::defaultTiLi)
        .field("体力Txt", &AdMore::staminaText)
        .field("金币Txt", &AdMore::coinText)
        .field("curve", &AdMore::curve)
        .field("homeScene", &AdMore::homeScene)
        .field("after", &AdMore::after)
        .field("coveredBy", &AdMore::coveredBy)
        .field("stripCovered", &AdMore::stripCovered)
        .field("signInWaiting", &AdMore::signInWaiting)
        .field("turning", &AdMore::turning)
        .field("targetAngle", &AdMore::targetAngle)
        .field("prize", &AdMore::prize)
        .field("wheelTime", &AdMore::wheelTime)
        .field("todaySlot", &AdMore::todaySlot)
        .op("openClaim", &AdMore::openClaim)
        .op("claimDouble", &AdMore::claimDouble)
        .op("claimSingle", &AdMore::claimSingle)
        .op("spin", &AdMore::spin)
        .op("closeWheel", &AdMore::closeWheel)
        .op("prizeDouble", &AdMore::prizeDouble)
        .op("prizeSingle", &AdMore::prizeSingle)
        .op("openPrizeDialog", &AdMore::openPrizeDialog)
        .op("freeCoins", &AdMore::freeCoins)
        .op("freeStamina", &AdMore::freeStamina)
        .op("buyStamina", &AdMore::buyStamina)
        .op("staminaBack", &AdMore::staminaBack)
        .op("refillStamina", &AdMore::refillStamina)
        .op("openSignIn", &AdMore::openSignIn)
        .op("openWheel", &AdMore::openWheel)
        .op("openStamina", &AdMore::openStamina)
        .op("closePages", &AdMore::closePages)
        .op("closePopups", &AdMore::closePopups);
}

}  // namespace hc::game
