#pragma once
// What the game does when a scene change fails (a damaged level file, a scene the build does
// not have): one short notice for the player, and back to a scene that works.
#include <string>

#include "engine/core/engine.hpp"
#include "engine/ui/widgets.hpp"

namespace hc::game {

// The notice on screen: a card over every screen that closes on OK or by itself after a few
// seconds. It lives on an object that survives scene loads, on unscaled time.
class LoadNotice : public Component {
  public:
    std::string message;
    float elapsed = 0.0f;
    float duration = kSeconds;

    void update() override;
    void close();  // bound to the OK button
    static void reflect(TypeBuilder<LoadNotice>& t);

    Ref<Label> text;
    static constexpr float kSeconds = 6.0f;
};

// Where the game goes after a failed change to `failed` from `from`: the menu, unless the
// menu is what failed, then the scene it came from; empty when neither can help (the failed
// scene is the fallback itself, or the scene it came from loads on by itself at start).
std::string fallbackScene(const Engine& e, const LoadFailure& f);

// The notice's text in the profile's language.
std::string loadFailureMessage(int language);

// Installs the handling on the engine: logs the failure with its file and reason, shows the
// notice and loads the fallback scene.
void handleFailedSceneChanges(Engine& e);

inline constexpr const char* kNoticeObject = "Load Failure Notice";

}  // namespace hc::game
