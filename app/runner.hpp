#pragma once
// The headless runner: loads a scene, plays a replay script against it on simulated time
// and writes a JSON dump of what happened.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"

namespace hc::game {
class Autoplay;
}

namespace hc::app {

struct RunOptions {
    bool headless = false;
    std::string scene;  // empty: build position 0
    std::optional<int64_t> frames;
    std::optional<double> seconds;
    double fixedDt = 1.0 / 60.0;
    uint64_t seed = 1;
    std::filesystem::path replay;
    std::string dump;  // path, "-" for stdout, empty for none
    std::filesystem::path profile;
    std::string systemLanguage;
    std::optional<int> memoryMb;
    std::filesystem::path hostConfig;
    std::string now;  // ISO 8601 with a zone: fixes the wall clock (empty: the system's)
    std::filesystem::path content;
    std::string screenshot;  // windowed scripted capture
    bool verbose = false;
    bool autoplay = false;         // the bot plays the level
    std::filesystem::path record;  // autoplay: write what it pressed as a replay
};

enum ExitCode { kOk = 0, kFailed = 1, kBadArguments = 2, kContentError = 3 };

// One replay line.
struct ReplayCommand {
    int line = 0;
    std::optional<double> at;  // "@T": run until simulated time T first
    std::string verb;
    std::vector<std::string> args;
    std::string rest;   // the text after the verb's fixed arguments
    double number = 0;  // the checked number of wait, frames and axis
};

// Longest simulated span one replay line may ask for (a day), and most frames.
inline constexpr double kMaxReplaySeconds = 86400;
inline constexpr double kMaxReplayFrames = 1e7;

// A finite number, the whole text of it ("0.<NUL>5" is not 0).
bool parseReplayNumber(const std::string& s, double& out);

// Parses a replay script; false with "file:line: reason" on a bad line.
bool parseReplay(const std::string& text, const std::string& label, std::vector<ReplayCommand>& out,
                 std::string& error);

// Reads and parses a replay file; false with a message for the player on failure.
bool loadReplay(const std::filesystem::path& file, std::vector<ReplayCommand>& out, std::string& error);

// Runs one command against the engine. Returns false with an error text on failure.
// `advance` runs frames for `wait`/`frames`.
class ReplayRunner {
  public:
    ReplayRunner(Engine& e, double fixedDt) : engine_(e), dt_(fixedDt) {}
    bool run(const ReplayCommand& c, std::string& error);
    void stepFrame();
    void runUntil(double simTime);
    double simTime() const { return engine_.time().unscaledTime; }
    // A quit, or (headless) a failed scene change: the run goes no further. In a window the
    // player sees the notice and plays on; the exit status still tells.
    bool halted() const {
        return engine_.quitRequested() || (stopOnLoadFailure_ && !engine_.loadFailures().empty());
    }
    void setStopOnLoadFailure(bool on) { stopOnLoadFailure_ = on; }
    bool stopsOnLoadFailure() const { return stopOnLoadFailure_; }

  private:
    Engine& engine_;
    double dt_;
    bool stopOnLoadFailure_ = true;
};

// Shared by the headless and the windowed runs: load the first scene (--scene, else build
// position 0) and step into it; play the replay; write the dump. Each prints its own error
// and returns an exit code.
int startFirstScene(Engine& e, const RunOptions& o, ReplayRunner& runner);
int playReplay(Engine& e, const RunOptions& o, const std::vector<ReplayCommand>& commands,
               ReplayRunner& runner);
int writeDump(Engine& e, const std::string& dest);
// After a failed scene change: lets the fallback scene arrive, prints every failure and
// returns kContentError; kOk when no change failed.
int reportLoadFailures(Engine& e, ReplayRunner& runner);

// The end-of-run document: scene, frames, time, objects with fields, labels, host calls, log.
Json makeDump(Engine& e);

// The content folder: --content, else $HOUSECAT_CONTENT, else the source tree's content/.
std::filesystem::path contentDir(const RunOptions& o);

int runHeadless(const RunOptions& o);
// --autoplay without a window: plays the first scene to its end panel or the time limit,
// prints the report and writes the dump (with the report) and the recorded replay.
int runAutoplay(const RunOptions& o);
// The end of an autoplay run, headless or in the window: the report on stdout, the recorded
// replay (--record) and the dump with the report (--dump). kFailed when a file cannot be
// written, or when `mustFinish` and the level was not finished.
int finishAutoplay(Engine& e, const RunOptions& o, const game::Autoplay& bot, const std::string& scene,
                   double wallSeconds, bool mustFinish);

}  // namespace hc::app
