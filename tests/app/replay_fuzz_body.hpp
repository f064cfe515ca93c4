#pragma once
// What one fuzzed replay goes through: the parser, and when it accepts the script, a run of it
// against a small engine (long waits cut short so a run stays quick).
#include <string>
#include <vector>

#include "app/runner.hpp"
#include "engine/core/input.hpp"
#include "engine/ui/widgets.hpp"

namespace hc::test {

// Returns the parser's refusal ("" when the script parsed, whatever its run did). The libFuzzer
// target, built against the parser alone, defines HC_REPLAY_PARSE_ONLY.
inline std::string exerciseReplayText(const std::string& text) {
    std::vector<app::ReplayCommand> commands;
    std::string error;
    if (!app::parseReplay(text, "fuzz.txt", commands, error))
        return error.empty() ? "(no error text)" : error;
#ifndef HC_REPLAY_PARSE_ONLY
    registerUiTypes();
    Engine e;
    GameObject* hud = e.createObject("HUD");
    hud->addComponent<Label>()->text = "hello";
    e.createObject("Button", hud)->addComponent<Button>();
    app::ReplayRunner runner(e, 1.0 / 60.0);
    for (app::ReplayCommand c : commands) {
        // Nothing that leaves the process: no files written, no scenes loaded.
        if (c.verb == "screenshot" || c.verb == "load") continue;
        if (c.at) c.at = std::min(*c.at, 0.5);
        if (c.verb == "wait" || c.verb == "frames") c.number = std::min(c.number, 5.0);
        std::string ignored;
        runner.run(c, ignored);
    }
    Input::reset();
#endif
    return {};
}

}  // namespace hc::test
