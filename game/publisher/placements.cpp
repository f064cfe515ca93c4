/*
 * Implements scene components that react to being enabled, to clicks or to passing time. ShowAD
 * and ShowJlVideo store the reward in the bridge's rewardCallback and then request the video.
 * ShowJlVideo keeps its unlock state in Prefs under the button's object name; start builds the
 * button list and binds each click to a position, which buttonClicked reads back. BaoXiangClick
 * adds up frame time and closes itself once. The reflect methods publish fields and operations
 * under text names.
 */
#include "game/publisher/placements.hpp"

#include <utility>

#include "engine/core/log.hpp"
#include "engine/services/prefs.hpp"
#include "game/publisher/adss.hpp"
#include "game/publisher/reward_grants.hpp"

namespace hc::game {

// ---- ShowAD ----

void ShowAD::onEnable() {
    if (isEnableShow) ShowCustomAd();
}

void ShowAD::ShowYS() {
    ShowCustomAd();
}

void ShowAD::ShowCustomAd() {
    if (ADSS* bridge = ADSS::Ins()) bridge->ShowCustomAd();
}

void ShowAD::Show_JL() {
    ADSS* bridge = ADSS::Ins();
    if (!bridge) return;
    // Stored before the request, so the grant is in place whenever the video reports back. It
    // captures nothing, so it does not depend on this component staying alive.
    bridge->rewardCallback = [] { Prefs::addInt("Total_Cash", 500); };
    bridge->ShowRewardVideoAd();
}

void ShowAD::CleanPackageData() {
    if (ADSS* bridge = ADSS::Ins()) bridge->CleanPackageData();
}

void ShowAD::Home() {
    gameObject()->engine().loadScene("Home");
}

void ShowAD::reflect(TypeBuilder<ShowAD>& t) {
    t.field("isEnableShow", &ShowAD::isEnableShow)
        .op("ShowYS", &ShowAD::ShowYS)
        .op("ShowCustomAd", &ShowAD::ShowCustomAd)
        .op("Show_JL", &ShowAD::Show_JL)
        .op("CleanPackageData", &ShowAD::CleanPackageData)
        .op("首页", &ShowAD::Home);
}

// ---- ShowJlVideo ----

namespace {
struct Target {
    const char* button;
    const char* scene;
};
// Button names are matched exactly, so renaming a button in the scene cuts its link here. The same
// name is also its Prefs key, so a rename loses the unlock too.
constexpr Target kTargets[] = {
    {"按钮_挑战关卡", "场景_挑战关卡选择"},
    {"按钮_双人模式", "场景_PVP_前院白天"},
    {"按钮_沙盒后院", "场景_沙盒_后院"},
    {"按钮_沙盒前院", "场景_沙盒"},
    {"按钮_关卡_病毒式扩散", "场景_挑战_病毒性扩散"},
    {"按钮_关卡_蘑菇派对", "场景_挑战_蘑菇派对"},
};
constexpr Color kUnlocked{1, 1, 1, 1};
constexpr Color kLocked{0.5f, 0.5f, 0.5f, 1};
}  // namespace

std::string ShowJlVideo::targetOf(const std::string& name) {
    for (const Target& t : kTargets)
        if (name == t.button) return t.scene;
    return {};
}

void ShowJlVideo::tint(Button* b, bool unlocked) {
    if (Image* img = b->getComponent<Image>()) img->color = unlocked ? kUnlocked : kLocked;
}

// Tints the buttons already listed in the scene; start then rebuilds the list from the children
// and tints again.
void ShowJlVideo::awake() {
    for (auto& r : objs)
        if (Button* b = r.get()) tint(b, Prefs::getInt(b->gameObject()->name()) != 0);
}

void ShowJlVideo::start() {
    objs.clear();
    for (Button* b : gameObject()->getComponentsInChildren<Button>(true)) objs.emplace_back(b);
    // Both bounds matter: with unClockNum 3 and two buttons, only positions 0 and 1 are written.
    // This runs before the loop below, which reads the keys to decide who gets a badge.
    for (int i = 0; i < unClockNum && i < static_cast<int>(objs.size()); ++i)
        if (Button* b = objs[static_cast<size_t>(i)].get()) Prefs::setInt(b->gameObject()->name(), 1);
    for (size_t i = 0; i < objs.size(); ++i) {
        Button* b = objs[i].get();
        if (!b) continue;
        const bool unlocked = Prefs::getInt(b->gameObject()->name()) != 0;
        if (!unlocked) {
            if (GameObject* badge = VideoImg.get()) {
                GameObject* copy = gameObject()->engine().instantiate(badge, b->gameObject());
                copy->setActive(true);
                copy->setLocalPosition({0, 0, 0});
            }
        }
        tint(b, unlocked);
        // The call is bound by text, so the last name must match the op registered in reflect. The
        // stored position holds only while objs keeps its order.
        b->onClick.calls.push_back(
            {Ref<GameObject>(gameObject()), "ShowJlVideo", "buttonClicked", Value(static_cast<int>(i))});
    }
}

void ShowJlVideo::buttonClicked(int index) {
    if (index < 0 || index >= static_cast<int>(objs.size())) return;
    Button* b = objs[static_cast<size_t>(index)].get();
    if (!b) return;
    const std::string name = b->gameObject()->name();
    if (Prefs::getInt(name) != 0) {
        open(name);
        return;
    }
    ADSS* bridge = ADSS::Ins();
    if (!bridge) return;
    // The grant holds the name, not the button: it may arrive after the page is gone.
    bridge->rewardCallback = [name] {
        Prefs::setInt(name, 1);
        open(name);
    };
    bridge->ShowRewardVideoAd();
}

void ShowJlVideo::open(const std::string& name) {
    if (const std::string scene = targetOf(name); !scene.empty())
        if (Engine* e = Engine::current()) e->loadScene(scene);
    log::info("{}", name);
}

void ShowJlVideo::reflect(TypeBuilder<ShowJlVideo>& t) {
    t.field("objs", &ShowJlVideo::objs)
        .field("unClockNum", &ShowJlVideo::unClockNum)
        .field("VideoImg", &ShowJlVideo::VideoImg)
        .op("buttonClicked", &ShowJlVideo::buttonClicked);
}

// ---- VideoRek ----

bool VideoRek::showEnabled = false;

void VideoRek::addMoney() {
    grantCoinsOrDoubleScore();
    if (AudioSource* a = audio.get()) a->play();
}

void VideoRek::reflect(TypeBuilder<VideoRek>& t) {
    t.field("audio", &VideoRek::audio).op("addMoney", &VideoRek::addMoney);
}

// ---- BaoXiangClick ----

void BaoXiangClick::start() {
    autoClose = true;
}

void BaoXiangClick::update() {
    const float dt = gameObject()->engine().time().deltaTime;
    // The rate is per second: 0.5 with a frame of 0.1 s takes 0.05 off the slider.
    if (Slider* s = m_slider.get()) s->setValue(s->value - valueReduceRate * dt);
    noClickTime += dt;
    if (noClickTime >= kAutoCloseSeconds && autoClose) CloseThis();
}

void BaoXiangClick::CloseThis() {
    if (closed_) return;
    // Set before the callbacks run, so a callback that calls CloseThis again returns at once and
    // the popup is destroyed once.
    closed_ = true;
    ue.invoke();
    if (act) act();
    gameObject()->engine().destroy(gameObject());
}

void BaoXiangClick::reflect(TypeBuilder<BaoXiangClick>& t) {
    t.field("m_slider", &BaoXiangClick::m_slider)
        .field("valueReduceRate", &BaoXiangClick::valueReduceRate)
        .field("ue", &BaoXiangClick::ue)
        .field("noClickTime", &BaoXiangClick::noClickTime)
        .field("autoClose", &BaoXiangClick::autoClose)
        .op("CloseThis", &BaoXiangClick::CloseThis);
}

}  // namespace hc::game
