#pragma once

namespace hc::game {

// Registers the publisher's scene components with the reflection tables (once per process).
// Types deriving from HostElement register after this call, with HostElement as their base.
void registerPublisherTypes();

}  // namespace hc::game
