#pragma once
// The attract mode's banner: while the game plays itself in the window, a strip at the foot
// of the screen tells the player how to take the cat over, in the profile's language.
#include <string_view>

#include "engine/core/engine.hpp"

namespace hc::game {

inline constexpr std::string_view kAttractBanner = "AttractBanner";

// The banner's text for a language index (0 and anything unknown: English).
std::string_view attractBannerText(int language);
// Puts the banner up (once; a second call keeps the first). It stays across nothing: a new
// scene takes it away with the rest.
GameObject* showAttractBanner(Engine& e, int language);
// Takes it down, if it is up.
void hideAttractBanner(Engine& e);

}  // namespace hc::game
