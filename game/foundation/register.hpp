#pragma once

namespace hc::game {

// Registers the foundation's scene components with the reflection tables (once per process).
void registerFoundationTypes();

}  // namespace hc::game
