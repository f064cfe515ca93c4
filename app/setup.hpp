#pragma once
// Everything a run of the game needs, opened in one place for the headless runner and the
// window: the engine, the content, every component type, the host and the player profile.
#include <memory>
#include <string>

#include "app/runner.hpp"
#include "engine/core/engine.hpp"
#include "engine/scene/scene_loader.hpp"

namespace hc::app {

// Registers every component type of the engine and the game.
void registerAllTypes();

// A run that plays itself (a replay, a frame or time limit, a screenshot) rather than a
// player's session.
bool scriptedRun(const RunOptions& o);

class GameSession {
  public:
    GameSession();
    ~GameSession();
    bool open(const RunOptions& o, std::string& error);
    Engine& engine() { return *engine_; }
    ContentLibrary& content() { return *content_; }

  private:
    struct Services;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<ContentLibrary> content_;
    std::unique_ptr<Services> services_;
};

}  // namespace hc::app
