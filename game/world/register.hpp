#pragma once

namespace hc::game {

// Registers the level world's scene components with the reflection tables (once per process).
void registerWorldTypes();

}  // namespace hc::game
