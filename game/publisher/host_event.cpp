/*
 * Lets one manager register with the host on behalf of the listeners in the scene. Enabling a
 * listener reaches the manager through Ins() and repeats the registration; the host's answer comes
 * back to hostSetHostEvent, which fires the listeners' events on "-1" and otherwise only logs.
 */
#include "game/publisher/host_event.hpp"

#include <vector>

#include "engine/core/log.hpp"
#include "engine/host/host.hpp"
#include "game/publisher/my_helper.hpp"

namespace hc::game {

void HostEventByAnd::onEnable() {
    if (HostEventByAndMgr* mgr = HostEventByAndMgr::Ins()) mgr->registerWithHost();
}

bool HostEventByAnd::canShowAd() {
    const clock::CivilTime release{2024, 8, 10, 19, 0, 0, 0, 6};
    const clock::CivilTime now = clock::localNow();
    // Both sides are in milliseconds and the test is strict: at 19:00:00.000 the answer is still
    // false, at 19:00:00.001 it is true.
    return now.plainSeconds() * 1000 + now.millis > release.plainSeconds() * 1000;
}

void HostEventByAnd::reflect(TypeBuilder<HostEventByAnd>& t) {
    t.field("ue", &HostEventByAnd::ue);
}

HostEventByAndMgr* HostEventByAndMgr::Ins() {
    return MyHelper::Create<HostEventByAndMgr>();
}

void HostEventByAndMgr::onEnable() {
    registerWithHost();
}

void HostEventByAndMgr::registerWithHost() {
    log::info("HostEventByAndMgr: refreshing the host event registration");
    ShowAD("SetHostEvent", gameObject()->name(), "hostSetHostEvent", TestValue);
    FirstEnable = true;
}

void HostEventByAndMgr::hostSetHostEvent(std::string answer) {
    log::info("hostSetHostEvent: {}", answer);
    if (answer != "-1") return;
    // Collected first, fired after: an event may switch other listeners off or destroy them.
    std::vector<Ref<HostEventByAnd>> listeners;
    for (HostEventByAnd* h : gameObject()->engine().findObjectsOfType<HostEventByAnd>())
        listeners.emplace_back(h);
    // Each reference is resolved again just before firing, so a listener destroyed by an earlier
    // event is skipped. One that was merely switched off still fires, and one enabled during the
    // loop waits for the next answer.
    for (auto& r : listeners)
        if (HostEventByAnd* h = r.get(); h && !h->ue.empty()) h->ue.invoke();
}

void HostEventByAndMgr::ShowAD(const std::string& name, const std::string& objectName,
                               const std::string& method, const std::string& value) {
    HostBridge::call(name, objectName, method, value);
}

void HostEventByAndMgr::reflect(TypeBuilder<HostEventByAndMgr>& t) {
    t.field("TestValue", &HostEventByAndMgr::TestValue)
        .op("hostSetHostEvent", &HostEventByAndMgr::hostSetHostEvent);
}

}  // namespace hc::game
