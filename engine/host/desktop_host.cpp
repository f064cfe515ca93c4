#include "engine/host/desktop_host.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/input_limits.hpp"
#include "engine/core/log.hpp"
#include "engine/services/prefs.hpp"

namespace hc {

namespace {

constexpr float kPi = 3.14159265f;

// Anchor is the point of the parent, as a fraction, that `pos` is measured from, and pivot the
// point of the element placed there. The close button uses {1, 1} for both with {-16, -16}, so its
// top right corner sits 16 units inside the panel's.
GameObject* element(Engine& e, const std::string& name, GameObject* parent, Vec2 size, Vec2 pos = {0, 0},
                    Vec2 anchor = {0.5f, 0.5f}, Vec2 pivot = {0.5f, 0.5f}) {
    GameObject* g = e.createObject(name, parent);
    auto* rt = g->addComponent<RectTransform>();
    rt->size = size;
    rt->anchor = anchor;
    rt->pivot = pivot;
    g->setLocalPosition({pos.x, pos.y, 0});
    return g;
}

Image* image(GameObject* g, Color c, const std::string& sprite = {}) {
    auto* img = g->addComponent<Image>();
    img->color = c;
    img->sprite = sprite;
    return img;
}

// Wrapping is on for each label, so the long body texts break within the size of their element.
Label* label(GameObject* g, const std::string& text, int size, Color c = {1, 1, 1, 1}, bool bold = false) {
    auto* l = g->addComponent<Label>();
    l->text = text;
    l->fontSize = size;
    l->color = c;
    l->bold = bold;
    l->wrap = true;
    return l;
}

// Rounds up, so 4.2 s left reads "5 s" and zero shows only when the time is out. A negative rest,
// as on the frame that passes the end, counts as 0.
std::string countdownText(float left) {
    const int s = static_cast<int>(std::ceil(std::max(0.0f, left)));
    return "Reward in " + std::to_string(s) + " s";
}

}  // namespace

// ---- the overlay ----

void HostOverlay::update() {
    const float dt = gameObject()->engine().time().unscaledDeltaTime;
    elapsed += dt;
    // The other kinds have no moving parts and no time limit; they stay until a button is pressed.
    if (kind != RewardVideo) return;

    if (GameObject* p = paw.get()) {
        // A paw batting at something just out of view: a quick press, a slower lift.
        const float phase = std::fmod(elapsed * 1.6f, 1.0f);
        // Rises from 0 to 1 in the first 30% of a cycle and falls back over the other 70%: phase
        // 0.15 gives 0.5, and so does phase 0.65. At 1.6 cycles a second, one bat takes 0.625 s.
        const float press = phase < 0.3f ? phase / 0.3f : 1.0f - (phase - 0.3f) / 0.7f;
        p->setLocalPosition({std::sin(elapsed * 2.1f) * 18.0f, 40.0f - 26.0f * press, 0});
        // Width and height scales add up to 2, so a full press gives 1.08 by 0.92 and the paw
        // flattens as it spreads.
        const float squash = 1.0f + 0.08f * press;
        p->setLocalScale({squash, 2.0f - squash, 1});
        p->setLocalEulerAngles({0, 0, std::sin(elapsed * kPi * 0.7f) * 8.0f});
    }
    // The clamp holds the bar at full while the overlay lingers after the end. Setting the value
    // without notifying keeps this animation from looking like a change made by the player.
    if (Slider* s = progress.get()) s->setValueWithoutNotify(std::clamp(elapsed / duration, 0.0f, 1.0f));
    if (!finished) {
        if (Label* l = countdown.get()) l->text = countdownText(duration - elapsed);
        if (elapsed >= duration) {
            // This flag lets the branch run once, so a video pays a single time however long the
            // overlay stays up.
            finished = true;
            // Measured on the same clock as `elapsed`, which keeps running: a 5 s video closes by
            // itself at about 5.8 s, leaving time to read the last text. Pressing close in between
            // loses nothing, since the reward message is posted in this same frame.
            closeAt_ = elapsed + 0.8f;
            if (Label* l = countdown.get()) l->text = "Reward earned!";
            log::info("desktop host: reward video watched to the end; RVCallBack sent to ADSS");
            gameObject()->engine().postMessage("ADSS", "RVCallBack", "");
        }
    } else if (closeAt_ >= 0 && elapsed >= closeAt_) {
        close();
    }
}

// Reached from the close button and from the timed end of a video. The guard makes a second call
// harmless when the root is already being destroyed.
void HostOverlay::close() {
    if (!gameObject() || gameObject()->isDestroying()) return;
    if (kind == RewardVideo && !finished)
        log::info("desktop host: reward video closed after {:.1f} s; no reward", elapsed);
    else if (kind == Interstitial)
        log::info("desktop host: interstitial closed");
    gameObject()->engine().destroy(gameObject());
}

// The operation can be called by name on an overlay of any kind, so the kind is checked before
// anything is erased.
void HostOverlay::confirm() {
    if (kind != ConfirmErase || !gameObject() || gameObject()->isDestroying()) return;
    Engine& e = gameObject()->engine();
    log::warn("desktop host: the player confirmed; erasing the local profile");
    Prefs::deleteAll();
    // The root survives scene loads, so it has to be destroyed here; loading the scene alone would
    // leave the question on screen.
    e.destroy(gameObject());
    // Started again, the scene meets the empty profile as a first run.
    e.loadScene(e.activeScene().name);
}

// The operation names must match the strings that build() gives to the buttons' onClick, or a
// press finds nothing to call.
void HostOverlay::reflect(TypeBuilder<HostOverlay>& t) {
    t.field("kind", &HostOverlay::kind)
        .field("duration", &HostOverlay::duration)
        .field("elapsed", &HostOverlay::elapsed)
        .field("finished", &HostOverlay::finished)
        .op("close", &HostOverlay::close)
        .op("confirm", &HostOverlay::confirm);
}

// build() calls this for each overlay, so both registrations have to stand being repeated.
void registerDesktopHostTypes() {
    registerUiTypes();
    registerType<HostOverlay>("HostOverlay");
}

// ---- the host ----

bool DesktopHost::interstitialsShown() const {
    // The type is tested again here because a config given to the constructor or to setConfig()
    // never passes through checkEntry().
    auto it = config_.find("showInterstitials");
    return it != config_.end() && it->is_boolean() && it->get<bool>();
}

float DesktopHost::rewardSeconds() const {
    auto it = config_.find("rewardVideo");
    if (it == config_.end() || !it->is_object()) return kRewardSeconds;
    auto s = it->find("seconds");
    if (s == it->end() || !s->is_number()) return kRewardSeconds;
    // A video of no length would pay at once; a very long one would never end a test.
    return std::clamp(s->get<float>(), 0.1f, 600.0f);
}

// Available unless the config plainly says false: a missing entry, a missing key or a value of
// another type all count as true.
bool DesktopHost::rewardAvailable() const {
    auto it = config_.find("rewardVideo");
    if (it == config_.end() || !it->is_object()) return true;
    auto a = it->find("available");
    return a == it->end() || !a->is_boolean() || a->get<bool>();
}

// A non-empty result makes the loader drop the whole entry, not just the bad key. With {"seconds":
// 0, "available": false} both settings are lost, and the video is available at its default 5 s.
std::string DesktopHost::checkEntry(const std::string& key, const Json& v) const {
    if (key == "showInterstitials") return v.is_boolean() ? std::string() : "expected true or false";
    if (key != "rewardVideo") return ScriptedHost::checkEntry(key, v);
    if (!v.is_object()) return "expected {\"seconds\": S, \"available\": true|false}";
    for (auto& [k, x] : v.items()) {
        if (k == "seconds") {
            if (!x.is_number() || !(x.get<double>() >= 0.1 && x.get<double>() <= 600))
                return "\"seconds\" must be from 0.1 to 600";
        } else if (k == "available") {
            if (!x.is_boolean()) return "\"available\" must be true or false";
        } else {
            return "unknown key \"" + excerpt(k) + "\"";
        }
    }
    return {};
}

// For the first three methods and the registrations below, an entry in the config wins, and the
// call falls through to the scripted host. Even a null entry counts: "ShowAD_JL": null shows no
// overlay and sends no answer.
void DesktopHost::call(const std::string& method, const std::vector<std::string>& args) {
    if (method == "ShowAD_JL" && !config_.contains("ShowAD_JL")) {
        if (!rewardAvailable()) {
            log::info("host call ShowAD_JL(): no reward video available");
            return;
        }
        log::info("host call ShowAD_JL(): showing a simulated reward video");
        requests_.push_back(HostOverlay::RewardVideo);
        return;
    }
    if (method == "Policy" && !config_.contains("Policy")) {
        log::info("host call Policy(): opening the game's privacy page");
        policyRequested_ = true;
        return;
    }
    if (method == "CleanPackageData" && !config_.contains("CleanPackageData")) {
        log::info("host call CleanPackageData(): asking the player to confirm");
        requests_.push_back(HostOverlay::ConfirmErase);
        return;
    }
    // Three arguments mark a registration: the object's name, its callback and a third text that
    // the answer does not use. The answer has no delay, so it goes out with the next update.
    if (args.size() == 3 && !config_.contains(method)) {
        static const std::pair<const char*, const char*> kDesktopAnswers[] = {
            {"SetMoreGame", "-1"}, {"SetEmail", "-1"}, {"SetGameName", "Housecat"}};
        for (auto [name, answer] : kDesktopAnswers)
            if (method == name) {
                log::info("host call {}({}): answered \"{}\"", method, fmt::join(args, ", "), answer);
                sendLater(args[0], args[1], answer);
                return;
            }
    }
    if (method == "ShowAD_YS") {
        if (interstitialsShown()) {
            log::info("host call ShowAD_YS(): showing a simulated interstitial");
            requests_.push_back(HostOverlay::Interstitial);
        } else {
            log::info("host call ShowAD_YS(): no interstitial on the desktop (\"showInterstitials\" is off)");
        }
        return;
    }
    ScriptedHost::call(method, args);
}

void DesktopHost::update(Engine& e) {
    // Runs first, so the clock is brought up to date and due answers are posted before a scene
    // load or a new overlay.
    ScriptedHost::update(e);
    if (policyRequested_) {
        // Several policy calls within a frame share this flag and load the scene once.
        policyRequested_ = false;
        if (e.buildIndexOf("Policy") >= 0)
            e.loadScene("Policy");
        else
            log::warn("desktop host: the build has no \"Policy\" scene to show");
    }
    if (requests_.empty()) return;
    std::vector<HostOverlay::Kind> requests;
    // Emptying the member before building means a request that arrives during the loop waits for
    // the next update instead of changing the list being walked.
    requests.swap(requests_);
    for (HostOverlay::Kind k : requests) {
        if (overlay_.get()) {
            // The request is lost, not kept for later. If a reward video and an interstitial are
            // asked for in one frame, the first is built and the second ends here; an ignored
            // reward video never sends its callback.
            log::info("desktop host: an overlay is already showing; {} request ignored",
                      k == HostOverlay::RewardVideo    ? "reward video"
                      : k == HostOverlay::Interstitial ? "interstitial"
                                                       : "erase");
            continue;
        }
        overlay_ = build(e, k);
    }
}

GameObject* DesktopHost::build(Engine& e, HostOverlay::Kind kind) {
    registerDesktopHostTypes();
    const bool reward = kind == HostOverlay::RewardVideo;
    const bool erase = kind == HostOverlay::ConfirmErase;
    GameObject* root = e.createObject(reward  ? "Host Reward Video"
                                      : erase ? "Host Erase Profile"
                                              : "Host Interstitial");
    e.dontDestroyOnLoad(root);
    auto* canvas = root->addComponent<Canvas>();
    canvas->referenceResolution = {1280, 720};
    canvas->sortOrder = 10000;  // over every game screen
    auto* ctl = root->addComponent<HostOverlay>();
    ctl->kind = kind;
    ctl->duration = reward ? rewardSeconds() : kRewardSeconds;

    // The shade takes every pointer, so nothing of the game underneath reacts.
    GameObject* shade = e.createObject("Shade", root);
    auto* shadeRect = shade->addComponent<RectTransform>();
    shadeRect->stretch = true;
    shadeRect->size = {0, 0};  // right to the screen's edges
    Image* shadeImg = image(shade, {0.02f, 0.02f, 0.05f, 0.72f});
    // Square corners, so the shade also covers the corners of the screen.
    shadeImg->rounded = false;
    shadeImg->raycastTarget = true;

    GameObject* panel = element(e, "Panel", root, {620, 420});
    image(panel, {0.15f, 0.16f, 0.22f, 0.97f});

    GameObject* title = element(e, "Title", panel, {560, 56}, {0, -22}, {0.5f, 1}, {0.5f, 1});
    label(title,
          reward  ? "Reward video"
          : erase ? "Delete your profile?"
                  : "Advertisement",
          34, {1, 0.86f, 0.45f, 1}, true);

    GameObject* close = element(e, "Close", panel, {120, 46}, {-16, -16}, {1, 1}, {1, 1});
    image(close, {0.85f, 0.33f, 0.3f, 1});
    auto* btn = close->addComponent<Button>();
    // Bound by object, operation and type name, all plain strings. Renaming the operation or the
    // type means changing the registration as well.
    btn->onClick.add(root, "close", "HostOverlay");
    GameObject* closeText = e.createObject("Text", close);
    label(closeText, "Close", 24, {1, 1, 1, 1}, true);

    if (reward) {
        // A cat paw: the big pad and four toe beans, batting up and down.
        GameObject* paw = element(e, "Paw", panel, {200, 200}, {0, 40});
        GameObject* fur = element(e, "Fur", paw, {190, 200}, {0, 0});
        image(fur, {0.96f, 0.72f, 0.42f, 1}, "Circle");
        GameObject* pad = element(e, "Pad", paw, {92, 76}, {0, -28});
        image(pad, {0.98f, 0.62f, 0.68f, 1}, "Circle");
        // Offsets from the paw's centre, mirrored left to right, with the two middle toes higher.
        const Vec2 toes[4] = {{-62, 22}, {-22, 52}, {22, 52}, {62, 22}};
        for (int i = 0; i < 4; ++i) {
            GameObject* toe = element(e, "Toe " + std::to_string(i + 1), paw, {40, 44}, toes[i]);
            image(toe, {0.98f, 0.62f, 0.68f, 1}, "Circle");
        }
        // The animated parts are set for reward videos alone; in the other kinds these references
        // stay empty.
        ctl->paw = paw;

        GameObject* bar = element(e, "Progress", panel, {520, 20}, {0, 96}, {0.5f, 0}, {0.5f, 0.5f});
        auto* s = bar->addComponent<Slider>();
        // The slider only displays progress; the player must not be able to drag it.
        s->interactable = false;
        s->fill = {0.45f, 0.85f, 0.5f, 1};
        s->background = {0.05f, 0.05f, 0.08f, 0.8f};
        ctl->progress = s;

        GameObject* count = element(e, "Countdown", panel, {520, 40}, {0, 52}, {0.5f, 0}, {0.5f, 0.5f});
        ctl->countdown = label(count, countdownText(ctl->duration), 26);
    } else if (erase) {
        GameObject* body = element(e, "Body", panel, {540, 170}, {0, 30});
        label(body,
              "Your coins, stars, cats and everything they wear will be erased from this computer. "
              "This cannot be undone.",
              26);
        // The ordinary close button becomes the refusal: it still runs close(), which removes the
        // overlay and leaves the profile alone.
        closeText->getComponent<Label>()->text = "Keep";
        GameObject* yes = element(e, "Erase", panel, {240, 64}, {0, 40}, {0.5f, 0}, {0.5f, 0});
        image(yes, {0.85f, 0.33f, 0.3f, 1});
        yes->addComponent<Button>()->onClick.add(root, "confirm", "HostOverlay");
        label(e.createObject("Text", yes), "Delete", 28, {1, 1, 1, 1}, true);
        // Red now belongs to the delete button, so the button that keeps the profile turns green.
        close->getComponent<Image>()->color = {0.35f, 0.55f, 0.4f, 1};
    } else {
        GameObject* body = element(e, "Body", panel, {520, 160}, {0, 10});
        label(body, "A short break. On a phone an advertisement would show here.", 28);
        // Only the interstitial gives its button a key; a stray Return should neither end a video
        // early nor answer the erase question.
        btn->key = "Return";
    }
    log::info("desktop host: {} on screen", reward  ? "reward video"
                                            : erase ? "erase confirmation"
                                                    : "interstitial");
    return root;
}

}  // namespace hc
