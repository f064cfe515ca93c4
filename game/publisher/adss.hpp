#pragma once
// The bridge to the publisher's host: interstitials, reward videos and the other pages the
// host owns. One per process, on an object named "ADSS" that survives scene loads; the host
// sends its reward message to that name.
#include <functional>
#include <string>

#include "engine/core/engine.hpp"

namespace hc::game {

class ADSS : public Component {
  public:
    // Run when the host reports a finished reward video; the latest request's grant wins and
    // stays set afterwards. It may run after the screen that set it is gone, so it must hold
    // handles (Ref), never raw pointers to scene objects.
    std::function<void()> rewardCallback;

    // The bridge, created on first use (null only when no engine is running).
    static ADSS* Ins();

    void ShowCustomAd();  // interstitial or native ad
    void ShowAD_JL();     // reward video
    void ShowRewardVideoAd();
    void StartGame();
    void GameExit();
    void CleanPackageData();
    void ShowAD_Panel();
    void ShowAD_Test();
    // The host's message after a reward video was watched; the argument is not used.
    void RVCallBack(std::string arg);

    // A host call with no arguments; every failure is swallowed.
    static void ShowAD(const std::string& name);

    static void reflect(TypeBuilder<ADSS>& t);
};

}  // namespace hc::game
