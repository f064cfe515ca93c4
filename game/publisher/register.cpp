/*
 * Ties the publisher's component classes to the string names they are registered under, in one
 * function that must run before those types are looked up by name.
 */
#include "game/publisher/register.hpp"

#include "game/publisher/ad_more.hpp"
#include "game/publisher/adss.hpp"
#include "game/publisher/area_ad_mgr.hpp"
#include "game/publisher/host_element.hpp"
#include "game/publisher/host_elements.hpp"
#include "game/publisher/host_event.hpp"
#include "game/publisher/launch_screens.hpp"
#include "game/publisher/placements.hpp"
#include "game/publisher/poutac.hpp"
#include "game/publisher/publisher_start.hpp"
#include "game/publisher/reward_grants.hpp"

namespace hc::game {

void registerPublisherTypes() {
    // HostElement goes first so that it is already registered when registerHostElementTypes runs
    // further down.
    registerType<HostElement>("HostElement");
    // The string is independent of the class name: renaming a class leaves its registered name
    // alone, while changing the string changes it.
    registerType<ADSS>("ADSS");
    registerType<AreaAdMgr>("AreaAdMgr");
    registerType<HostEventByAnd>("HostEventByAnd");
    registerType<HostEventByAndMgr>("HostEventByAndMgr");
    registerType<JL2SpeedUp>("JL2SpeedUp");
    registerType<PublisherStart>("PublisherStart");
    registerHostElementTypes();
    registerType<Splansh2024>("Splansh2024");
    registerType<ConsentStart>("ConsentStart");
    registerType<PolicyPage>("PolicyPage");
    registerType<homeSrc>("homeSrc");
    registerType<ShowAD>("ShowAD");
    registerType<ShowJlVideo>("ShowJlVideo");
    registerType<VideoRek>("VideoRek");
    registerType<BaoXiangClick>("BaoXiangClick");
    registerType<AdMore>("AdMore");
    registerType<WheelFace>("WheelFace");
    registerType<Poutac>("Poutac");
}

}  // namespace hc::game
