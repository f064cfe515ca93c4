#pragma once

namespace hc::game {

// Registers the menu's component types; call once before scenes load.
void registerMenuTypes();

}  // namespace hc::game
