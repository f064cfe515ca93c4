#include "game/publisher/publisher_start.hpp"

#include "game/publisher/adss.hpp"
#include "game/publisher/area_ad_mgr.hpp"
#include "game/publisher/host_event.hpp"

namespace hc::game {

void PublisherStart::awake() {
    ADSS::Ins();
    HostEventByAndMgr::Ins();
    // The advertising gate asks for the player's city (only when a geolocation host is set)
    // and reads its calendar; it answers whoever asks later.
    if (AreaAdMgr* gate = AreaAdMgr::Ins()) gate->CreateInstance();
}

}  // namespace hc::game
