#include "game/publisher/register.hpp"

#include "game/publisher/adss.hpp"
#include "game/publisher/host_element.hpp"
#include "game/publisher/host_event.hpp"

namespace hc::game {

void registerPublisherTypes() {
    registerType<HostElement>("HostElement");
    registerType<ADSS>("ADSS");
    registerType<HostEventByAnd>("HostEventByAnd");
    registerType<HostEventByAndMgr>("HostEventByAndMgr");
}

}  // namespace hc::game
