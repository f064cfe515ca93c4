#pragma once
// Small scene helpers the level and launch screens use.
#include "engine/core/engine.hpp"
#include "engine/core/events.hpp"
#include "engine/ui/widgets.hpp"

namespace hc::content {

// On an object with a Button: calls `whileHeld` once every frame while the button is held
// down (the charged jump calls the cat's charge step this way; its release launches).
class HoldRepeat : public Component {
  public:
    EventList whileHeld;

    void update() override;
    static void reflect(TypeBuilder<HoldRepeat>& t);
};

// Moves on to a scene of the build list, by a button (`next`) or by itself after `autoAfter`
// seconds when that is not negative. The stand-in consent screen uses it.
class SceneStep : public Component {
  public:
    int buildIndex = 2;
    float autoAfter = -1;

    void start() override;
    void next();
    static void reflect(TypeBuilder<SceneStep>& t);

  private:
    bool started_ = false;
};

}  // namespace hc::content
