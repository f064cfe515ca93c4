/*
 * Leads the player from the splash through consent to the game, and shows the policy text as a
 * sliding window of lines. Two static flags, isNoFirst and agreed, carry state between scenes for
 * the life of the process and are not written to the preferences here. On the policy page every
 * scrolling path changes offset and then calls show(), which rewrites both the text and the scroll
 * bar from it.
 */
#include "game/publisher/launch_screens.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/input.hpp"
#include "engine/core/log.hpp"
#include "engine/services/prefs.hpp"

namespace hc::game {

namespace {
constexpr const char* kPolicyScene = "Policy";
// 0 at the top of the text, 1 at its end; a vertical bar has its top at the high end.
float barPosition(const Slider& s) {
    // Only direction 1 is flipped: a normalized value of 0.75 there means position 0.25, while
    // other directions pass through unchanged.
    const float v = s.normalizedValue();
    return s.direction == 1 ? 1.0f - v : v;
}
constexpr const char* kMenuScene = "menu";
}  // namespace

void quietLogForLaunch() {
    log::setMinLevel(log::Level::Warning);
}

// ---- splash ----

bool Splansh2024::isNoFirst = false;

void Splansh2024::start() {
    quietLogForLaunch();
    // A later splash in the same process hides itself and schedules nothing.
    if (isNoFirst) {
        gameObject()->setActive(false);
        return;
    }
    isNoFirst = true;
    log::info("!isNoFirst");
    // The delayed call goes by name, so the string has to match the op registered in reflect.
    invoke("policyShow", kPolicyDelay);
}

void Splansh2024::policyShow() {
    log::info("policyShow");
    if (GameObject* panel = gameObject()->find("policy"))
        panel->setActive(true);
    else
        log::warn("{}: no child \"policy\" to show", gameObject()->path());
}

void Splansh2024::reflect(TypeBuilder<Splansh2024>& t) {
    t.op("policyShow", &Splansh2024::policyShow);
}

// ---- consent ----

bool ConsentStart::agreed = false;

void ConsentStart::start() {
    if (m_index == 0) invoke("OpenPolicy", 2.0f);
}

void ConsentStart::OpenPolicy() {
    gameObject()->engine().loadScene(kPolicyScene);
}

void ConsentStart::Agree() {
    log::info("ConsentStart: the player agreed");
    quietLogForLaunch();
    // Set before the load is requested, so a policy page that starts afterwards shows its back
    // button.
    agreed = true;
    gameObject()->engine().loadSceneAsync(kGameScene);
}

void ConsentStart::Refuse() {
    // Staying on a screen that can only be refused again helps nobody: the game closes, as
    // the player asked, and nothing is stored.
    log::warn("ConsentStart: the player refused; quitting");
    gameObject()->engine().requestQuit();
}

void ConsentStart::reflect(TypeBuilder<ConsentStart>& t) {
    t.field("m_index", &ConsentStart::m_index)
        .op("OpenPolicy", &ConsentStart::OpenPolicy)
        .op("Agree", &ConsentStart::Agree)
        .op("Refuse", &ConsentStart::Refuse);
}

// ---- policy page ----

void PolicyPage::start() {
    const int language = static_cast<int>(Prefs::getInt("language"));
    // The lines have to be in place before show(), because lineCount() and maxOffset() are
    // computed from them.
    lines_ = policyText(language);
    const PolicyPageTexts& page = policyPageTexts(language);
    auto put = [](Ref<Label>& l, const char* words) {
        if (Label* label = l.get()) label->text = words;
    };
    put(title, page.title);
    put(hint, page.hint);
    put(agreeCaption, page.agree);
    put(refuseCaption, page.refuse);
    put(backCaption, page.back);
    // The two groups take opposite states from the same flag, read only here; a page already open
    // does not react to a later change.
    if (GameObject* g = consentButtons.get()) g->setActive(!ConsentStart::agreed);
    if (GameObject* g = backButton.get()) g->setActive(ConsentStart::agreed);
    // Discards any offset given through the reflected field, so the page opens at the top.
    offset = 0;
    show();
}

void PolicyPage::update() {
    if (Input::getKeyDown(Key::Down)) scrollDown();
    if (Input::getKeyDown(Key::Up)) scrollUp();
    // The scroll bar follows a drag.
    if (Slider* s = scrollBar.get(); s && maxOffset() > 0) {
        const int wanted = static_cast<int>(std::lround(barPosition(*s) * maxOffset()));
        if (wanted != offset) {
            offset = wanted;
            show();
        }
    }
}

int PolicyPage::maxOffset() const {
    // The last offset that still fills the window: 30 lines with 14 visible give 16, and 10 lines
    // give 0. A visibleLines below 1 counts as 1.
    return std::max(0, lineCount() - std::max(1, visibleLines));
}

void PolicyPage::scrollUp() {
    offset = std::max(0, offset - 1);
    show();
}
void PolicyPage::scrollDown() {
    offset = std::min(maxOffset(), offset + 1);
    show();
}
void PolicyPage::pageUp() {
    // A page step is one line less than the window, so 14 visible lines move by 13 and one line
    // stays in view for continuity. The step never drops below 1.
    offset = std::max(0, offset - std::max(1, visibleLines - 1));
    show();
}
void PolicyPage::pageDown() {
    offset = std::min(maxOffset(), offset + std::max(1, visibleLines - 1));
    show();
}
void PolicyPage::scrollTo(float position) {
    // The clamp takes care of positions outside 0 to 1.
    offset = std::clamp(static_cast<int>(std::lround(position * maxOffset())), 0, maxOffset());
    show();
}

void PolicyPage::back() {
    gameObject()->engine().loadScene(kMenuScene);
}

void PolicyPage::show() {
    // offset and visibleLines are reflected fields and may have changed outside the scroll
    // methods, so the range is enforced again before lines_ is indexed.
    offset = std::clamp(offset, 0, maxOffset());
    if (Label* l = text.get()) {
        std::string shown;
        const int end = std::min(lineCount(), offset + std::max(1, visibleLines));
        for (int i = offset; i < end; ++i) {
            if (i > offset) shown += '\n';
            shown += lines_[static_cast<size_t>(i)];
        }
        l->text = shown;
    }
    if (Slider* s = scrollBar.get()) {
        // The test avoids dividing by zero when all the text fits. The flip for direction 1 below
        // is the inverse of barPosition(), and the two have to stay matched or update() would read
        // back a different line.
        const float position =
            maxOffset() > 0 ? static_cast<float>(offset) / static_cast<float>(maxOffset()) : 0.0f;
        s->setNormalizedValue(s->direction == 1 ? 1.0f - position : position);
    }
}

void PolicyPage::reflect(TypeBuilder<PolicyPage>& t) {
    t.field("text", &PolicyPage::text)
        .field("title", &PolicyPage::title)
        .field("hint", &PolicyPage::hint)
        .field("agreeCaption", &PolicyPage::agreeCaption)
        .field("refuseCaption", &PolicyPage::refuseCaption)
        .field("backCaption", &PolicyPage::backCaption)
        .field("scrollBar", &PolicyPage::scrollBar)
        .field("consentButtons", &PolicyPage::consentButtons)
        .field("backButton", &PolicyPage::backButton)
        .field("visibleLines", &PolicyPage::visibleLines)
        .field("offset", &PolicyPage::offset)
        .op("scrollUp", &PolicyPage::scrollUp)
        .op("scrollDown", &PolicyPage::scrollDown)
        .op("pageUp", &PolicyPage::pageUp)
        .op("pageDown", &PolicyPage::pageDown)
        .op("back", &PolicyPage::back);
}

// ---- numbered start ----

void homeSrc::startGame() {
    // A stored Level of 4 loads scene "5". The sum is done in 64 bits, so the largest 32-bit value
    // does not overflow.
    const std::string scene = std::to_string(static_cast<int64_t>(Prefs::getInt("Level")) + 1);
    gameObject()->engine().loadScene(scene);
}

void homeSrc::reflect(TypeBuilder<homeSrc>& t) {
    // Calls by name have to use this string, not the method's C++ name.
    t.op("开始游戏", &homeSrc::startGame);
}

}  // namespace hc::game
