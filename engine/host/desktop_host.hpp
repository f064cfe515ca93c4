#pragma once
// The host of a desktop run. It logs every call, answers registrations from the host config
// like the scripted host, and stands in for the ad network in the window:
//
//   - "ShowAD_YS" (interstitial) shows nothing, since a desktop player should not sit
//     through fake ads, unless the config sets "showInterstitials": true; then a panel
//     appears that the player closes;
//   - "ShowAD_JL" (reward video) plays a short simulated video: a pawing cat, a progress
//     bar, a countdown and a close button. Only a video that ran to the end sends
//     `RVCallBack` to "ADSS"; closing it early sends nothing.
//
// Tests script the video in the config: "rewardVideo": {"seconds": 2} shortens it,
// {"available": false} makes the host show nothing and answer nothing (no ad to show), and a
// "ShowAD_JL" entry of the scripted host's form replaces the overlay with those answers.
//
// The pages the host owns on a phone have desktop stand-ins: "Policy" opens the game's own
// "Policy" scene; "CleanPackageData" asks the player to confirm and then erases the local
// profile and starts the scene again. There is no more-games page and no support mailbox on
// the desktop, so their registrations are answered "-1" (hidden) unless the config says
// otherwise; the game-name label is answered with the game's name.
//
// The overlays are UI objects that survive scene loads and run on unscaled time, so they
// work while the game is paused.
#include <string>
#include <vector>

#include "engine/host/host.hpp"
#include "engine/ui/widgets.hpp"

namespace hc {

// Drives one overlay; lives on the overlay's root object.
class HostOverlay : public Component {
  public:
    enum Kind { Interstitial = 0, RewardVideo = 1, ConfirmErase = 2 };
    int kind = Interstitial;
    float duration = 5.0f;  // reward videos: seconds until the reward is earned
    float elapsed = 0.0f;
    bool finished = false;  // the reward was sent

    void update() override;
    void close();    // bound to the close button
    void confirm();  // the erase confirmation's yes
    static void reflect(TypeBuilder<HostOverlay>& t);

    // Parts it animates (set by the host when it builds the overlay).
    Ref<Label> countdown;
    Ref<Slider> progress;
    Ref<GameObject> paw;

  private:
    float closeAt_ = -1.0f;
};

class DesktopHost : public ScriptedHost {
  public:
    using ScriptedHost::ScriptedHost;

    void call(const std::string& method, const std::vector<std::string>& args) override;
    void update(Engine& e) override;
    std::string checkEntry(const std::string& key, const Json& value) const override;

    // The overlay on screen, or null.
    GameObject* overlay() const { return overlay_.get(); }
    bool interstitialsShown() const;

    static constexpr float kRewardSeconds = 5.0f;
    // The configured length of a reward video, and whether one is available at all.
    float rewardSeconds() const;
    bool rewardAvailable() const;

  private:
    GameObject* build(Engine& e, HostOverlay::Kind kind);
    std::vector<HostOverlay::Kind> requests_;
    Ref<GameObject> overlay_;
    bool policyRequested_ = false;
};

void registerDesktopHostTypes();

}  // namespace hc
