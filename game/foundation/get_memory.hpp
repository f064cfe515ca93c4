#pragma once
// The launch scene's first component: prepares the profile on a new device and records the
// device's memory size, which the menu's quality handler reads shortly after the menu starts.
#include "engine/core/engine.hpp"

namespace hc::game {

class GetMemory : public Component {
  public:
    int memory = 0;  // megabytes, as last written to "ram"

    // Every start: the launch-time first-run sequence, then "ram" = the system memory.
    void start() override;

    static void reflect(TypeBuilder<GetMemory>& t);
};

}  // namespace hc::game
