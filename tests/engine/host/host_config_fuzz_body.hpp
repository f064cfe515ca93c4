#pragma once
// What one fuzzed host config goes through: the loader's checks, and when it is accepted,
// every configured method called both ways and a few frames of answers delivered.
#include <string>

#include "engine/host/desktop_host.hpp"

namespace hc::test {

class FuzzAnswerProbe : public Component {
  public:
    void answered(std::string) {}
    void again() { HostBridge::call("ShowAD_JL"); }
    static void reflect(TypeBuilder<FuzzAnswerProbe>& t) {
        t.op("RVCallBack", &FuzzAnswerProbe::answered)
            .op("onAnswer", &FuzzAnswerProbe::answered)
            .op("again", &FuzzAnswerProbe::again);
    }
};

// Returns the loader's refusal ("" when the config loaded, whatever its answers did).
inline std::string exerciseHostConfigText(const std::string& text) {
    registerDesktopHostTypes();
    registerType<FuzzAnswerProbe>("FuzzAnswerProbe");
    auto host = std::make_unique<DesktopHost>();
    std::string error;
    if (!host->loadConfigText(text, "fuzz.json", error)) return error.empty() ? "(no error text)" : error;
    std::vector<std::string> methods;
    for (auto& [k, v] : host->config().items())
        if (methods.size() < 16) methods.push_back(k);
    {
        Engine e;
        e.addSubsystem<HostSubsystem>(e);
        addUi(e);
        for (const char* name : {"ADSS", "Element"}) e.createObject(name)->addComponent<FuzzAnswerProbe>();
        HostBridge::setHost(std::move(host));
        for (const std::string& m : methods) {
            HostBridge::call(m);
            HostBridge::call(m, "Element", "onAnswer", "-1");
        }
        for (int i = 0; i < 8; ++i) e.frame(0.25f);
        HostBridge::setHost(nullptr);
    }
    HostBridge::clearCalls();
    return {};
}

}  // namespace hc::test
