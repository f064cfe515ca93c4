#pragma once
// Scene events the host can switch on: every enabled HostEventByAnd makes the manager
// register with the host, and a "-1" answer fires the events of all active ones at once.
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/events.hpp"
#include "engine/services/clock.hpp"

namespace hc::game {

class HostEventByAnd : public Component {
  public:
    EventList ue;  // fired on the host's "-1"

    // Every enable: fetch (or create) the manager and run its registration.
    void onEnable() override;

    // Whether the release moment (2024-08-10 19:00:00 on the device's clock) has passed.
    static bool canShowAd();

    static void reflect(TypeBuilder<HostEventByAnd>& t);
};

// One per process, on a persistent object named "HostEventByAndMgr" when created here.
class HostEventByAndMgr : public Component {
  public:
    std::string TestValue = "-1";  // third argument of the registration
    bool FirstEnable = false;      // set by the first registration

    static HostEventByAndMgr* Ins();

    // Runs the registration; creating the manager through Ins therefore registers too.
    void onEnable() override;
    // "SetHostEvent"(own object name, "hostSetHostEvent", TestValue).
    void registerWithHost();
    // The host's answer: exactly "-1" fires `ue` of every active HostEventByAnd.
    void hostSetHostEvent(std::string answer);

    // A three-string host call; every failure is swallowed.
    static void ShowAD(const std::string& name, const std::string& objectName, const std::string& method,
                       const std::string& value);

    static void reflect(TypeBuilder<HostEventByAndMgr>& t);
};

}  // namespace hc::game
