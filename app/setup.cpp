#include "app/setup.hpp"

#include "engine/core/joystick.hpp"
#include "engine/core/log.hpp"
#include "engine/host/host.hpp"

namespace hc::app {

void registerAllTypes() {
    registerCoreTypes();
}

struct GameSession::Services {};

GameSession::GameSession() = default;

GameSession::~GameSession() {
    engine_.reset();
    HostBridge::setHost(nullptr);
    if (ContentLibrary::current() == content_.get()) ContentLibrary::setCurrent(nullptr);
}

bool GameSession::open(const RunOptions& o, std::string& error) {
    registerAllTypes();
    engine_ = std::make_unique<Engine>();
    content_ = std::make_unique<ContentLibrary>(contentDir(o));
    ContentLibrary::setCurrent(content_.get());
    auto build = content_->readBuildList(error);
    if (!error.empty()) return false;
    engine_->setBuildList(build);
    engine_->setSceneSource(content_->makeSource());
    engine_->time().fixedDeltaTime = 0.02f;

    auto host = std::make_unique<ScriptedHost>();
    if (!o.hostConfig.empty() && !host->loadConfig(o.hostConfig, error)) return false;
    HostBridge::setHost(std::move(host));
    HostBridge::clearCalls();
    engine_->addSubsystem<HostSubsystem>(*engine_);
    services_ = std::make_unique<Services>();
    return true;
}

}  // namespace hc::app
