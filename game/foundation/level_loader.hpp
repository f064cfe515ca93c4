#pragma once
// The level loader: loads a scene in the background while a progress bar fills.
#include <string>

#include "engine/core/engine.hpp"
#include "engine/ui/widgets.hpp"

namespace hc::game {

// A waiting routine for its owner to start (owner.startCoroutine(PlayLoading(...))). Shows the
// bar, waits 0.2 s when started from the menu (none in a level), starts the background load
// and moves the bar with its progress until the new scene replaces the old one, owner and
// routine included. A name the build does not have is refused by the engine: the bar stays
// shown and the player stays where they are.
Task PlayLoading(std::string NameLevel, Ref<Slider> bar, bool inMenu);

inline constexpr float kMenuLoadDelay = 0.2f;

}  // namespace hc::game
