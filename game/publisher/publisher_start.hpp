#pragma once
// Placed on the launch scene: brings up the host bridge, the host event manager and the
// advertising gate before anything can ask for an ad, so every request of the session reaches
// the host. All live on persistent objects and outlast the launch scene.
#include "engine/core/engine.hpp"

namespace hc::game {

class PublisherStart : public Component {
  public:
    void awake() override;
};

}  // namespace hc::game
