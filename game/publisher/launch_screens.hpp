#pragma once
// The launch screens: the splash that brings up the privacy panel once per process, the
// consent step (agree, refuse, read the policy), the policy page itself and the numbered start
// button.
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/ui/widgets.hpp"

namespace hc::game {

// Quiets the engine log for the rest of the process: the chatter goes, warnings and errors
// stay, so a damaged file later in the run is still reported.
void quietLogForLaunch();

class Splansh2024 : public Component {
  public:
    static bool isNoFirst;  // the splash has run in this process
    static constexpr float kPolicyDelay = 3.0f;

    void start() override;
    // Shows the child "policy", the privacy panel.
    void policyShow();
    static void reflect(TypeBuilder<Splansh2024>& t);
};

class ConsentStart : public Component {
  public:
    int m_index = 0;  // 0: open the policy scene by itself two seconds after the start
    // The player agreed in this process; the policy page then offers its way back instead of
    // the consent buttons.
    static bool agreed;
    static constexpr int kGameScene = 2;  // build position after the consent

    void start() override;
    void OpenPolicy();
    void Agree();
    // Leaves the game: a player who does not agree does not play.
    void Refuse();
    static void reflect(TypeBuilder<ConsentStart>& t);
};

// The privacy policy page: the text in the player's language (English where we have none),
// scrolled a line window at a time by its buttons, the arrow keys and its scroll bar. Its
// title, hint and button captions follow the same language.
class PolicyPage : public Component {
  public:
    Ref<Label> text;
    Ref<Label> title, hint, agreeCaption, refuseCaption, backCaption;
    Ref<Slider> scrollBar;
    Ref<GameObject> consentButtons;  // shown while consent is pending
    Ref<GameObject> backButton;      // shown once the player has agreed
    int visibleLines = 14;
    int offset = 0;  // first line shown

    void start() override;
    void update() override;
    void scrollUp();
    void scrollDown();
    void pageUp();
    void pageDown();
    void scrollTo(float position);  // the scroll bar, 0 top .. 1 bottom
    void back();                    // to the menu

    int lineCount() const { return static_cast<int>(lines_.size()); }
    int maxOffset() const;
    static void reflect(TypeBuilder<PolicyPage>& t);

  private:
    void show();
    std::vector<std::string> lines_;
};

// The policy text in a language (index of the `language` key), English when we have none.
const std::vector<std::string>& policyText(int language);

// The page's own words around the text, in the same languages as the text.
struct PolicyPageTexts {
    const char* title;
    const char* hint;
    const char* agree;
    const char* refuse;
    const char* back;
};
const PolicyPageTexts& policyPageTexts(int language);

class homeSrc : public Component {
  public:
    // Loads the scene named by key `Level` + 1 ("1" when the key is absent).
    void startGame();
    static void reflect(TypeBuilder<homeSrc>& t);
};

}  // namespace hc::game
