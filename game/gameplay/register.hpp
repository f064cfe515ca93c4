#pragma once
// Registers the cat gameplay components with the engine's reflection.

namespace hc::game {

void registerGameplayTypes();

}  // namespace hc::game
