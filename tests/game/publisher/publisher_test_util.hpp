#pragma once
// Fixture for the publisher tests: an engine with the host subsystem, a scripted host whose
// config gives the answers, an in-memory profile and the core tests' recorder and probes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/host/host.hpp"
#include "engine/services/prefs.hpp"
#include "engine/services/profile_store.hpp"
#include "game/publisher/register.hpp"
#include "tests/engine/core/core_test_util.hpp"

namespace hc::game::test {

using hc::test::Probe;
using hc::test::Recorder;

class PublisherTest : public ::testing::Test {
  protected:
    void SetUp() override {
        hc::test::registerTestTypes();
        registerPublisherTypes();
        log::setEnabled(true);
        log::clearRecent();
        HostBridge::clearCalls();
        Recorder::clear();
        Prefs::use(&store_);
        e.addSubsystem<HostSubsystem>(e);
        useHost(Json::object());
    }
    void TearDown() override {
        HostBridge::setHost(nullptr);
        HostBridge::clearCalls();
        Prefs::use(nullptr);
    }

    ScriptedHost& useHost(Json config) {
        auto h = std::make_unique<ScriptedHost>(std::move(config));
        host_ = h.get();
        HostBridge::setHost(std::move(h));
        return *host_;
    }

    // Host answers need two frames: queued by the host at the end of one, delivered in the next.
    void frames(int n = 4) {
        for (int i = 0; i < n; ++i) e.frame(0.05f);
    }

    static std::vector<HostCall> callsTo(std::string_view method) {
        std::vector<HostCall> out;
        for (const HostCall& c : HostBridge::calls())
            if (c.method == method) out.push_back(c);
        return out;
    }

    static bool logged(std::string_view text) {
        for (const std::string& line : log::recent())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    ProfileStore store_;
    Engine e;
    ScriptedHost* host_ = nullptr;
};

}  // namespace hc::game::test
