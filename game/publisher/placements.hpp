#pragma once
// Ad placements the scene author puts on pages and buttons: the generic placement, the
// video-locked button group, the older coin-or-double-score grant and the treasure-chest
// popup. They reach the host only through the bridge.
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/events.hpp"
#include "engine/ui/widgets.hpp"

namespace hc::game {

class ShowAD : public Component {
  public:
    bool isEnableShow = false;  // ask for an interstitial whenever the object is enabled

    void onEnable() override;
    void ShowYS();
    void ShowCustomAd();
    // A reward video whose grant adds 500 to `Total_Cash`.
    void Show_JL();
    void CleanPackageData();
    void Home();  // loads the scene "Home"
    static void reflect(TypeBuilder<ShowAD>& t);
};

// A group of buttons, each locked behind a reward video until its own profile key (the
// button's name) is set. The first `unClockNum` are unlocked for good when the scene starts.
class ShowJlVideo : public Component {
  public:
    std::vector<Ref<Button>> objs;
    int unClockNum = 0;
    Ref<GameObject> VideoImg;  // badge template put on each locked button

    void awake() override;
    void start() override;
    // A button of the group was clicked (its position in `objs`).
    void buttonClicked(int index);
    static void reflect(TypeBuilder<ShowJlVideo>& t);

    // The scene a button's name opens, or "" when it opens none.
    static std::string targetOf(const std::string& buttonName);

  private:
    static void tint(Button* b, bool unlocked);
    static void open(const std::string& buttonName);
};

class VideoRek : public Component {
  public:
    Ref<AudioSource> audio;   // played after the grant
    static bool showEnabled;  // the menu shows its video-reward button while set

    void addMoney();
    static void reflect(TypeBuilder<VideoRek>& t);
};

// A popup whose slider drains while it is open; it closes itself after five seconds.
class BaoXiangClick : public Component {
  public:
    Ref<Slider> m_slider;
    float valueReduceRate = 0.5f;
    EventList ue;               // fired when the popup closes
    std::function<void()> act;  // run after `ue`
    float noClickTime = 0;
    bool autoClose = false;
    static constexpr float kAutoCloseSeconds = 5.0f;

    void start() override;
    void update() override;
    void CloseThis();
    static void reflect(TypeBuilder<BaoXiangClick>& t);

  private:
    bool closed_ = false;
};

}  // namespace hc::game
