#include "game/publisher/publisher_start.hpp"

#include "game/publisher/adss.hpp"
#include "game/publisher/host_event.hpp"

namespace hc::game {

void PublisherStart::awake() {
    ADSS::Ins();
    HostEventByAndMgr::Ins();
}

}  // namespace hc::game
