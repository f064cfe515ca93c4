// housecat --autoplay --headless: the bot plays the level on simulated time. The windowed
// attract mode (app/windowed.cpp) shares the end of the run: report, recording and dump.
#include <chrono>
#include <fstream>
#include <iostream>

#include "app/runner.hpp"
#include "app/setup.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/services/prefs.hpp"
#include "game/foundation/profile_keys.hpp"
#include "game/gameplay/autoplay.hpp"

namespace hc::app {

namespace {
constexpr double kDefaultLimit = 600;  // simulated seconds
}

// The status can only get worse on the way down: a replay that cannot be written sets kFailed, yet
// the dump is still attempted.
int finishAutoplay(Engine& e, const RunOptions& o, const game::Autoplay& bot, const std::string& scene,
                   double wallSeconds, bool mustFinish) {
    if (!bot.ready()) std::cerr << "housecat: autoplay found no cat in \"" << scene << "\"\n";
    std::cout << bot.reportText(wallSeconds) << std::flush;

    // An unfinished level counts as a failure only when `mustFinish` is set; without it the status
    // starts as kOk whatever the bot reached.
    int status = bot.finished() || !mustFinish ? kOk : kFailed;
    if (!o.record.empty()) {
        std::ofstream out(o.record);
        // The heading lines start with "#", which the replay parser drops, so the file can be
        // played back as it is.
        out << "# " << scene << ": played by autoplay (seed " << o.seed << "); replay with\n"
            << "# housecat --headless --scene \"" << scene << "\" --seed " << o.seed << " --replay FILE\n"
            << "# on a profile with single = 1, as the menu leaves it before a level.\n"
            << bot.hands().script();
        // A stream that failed to open ignores the writes above and still tests false here, so
        // this one check covers that case too.
        if (!out) {
            std::cerr << "housecat: cannot write the replay " << o.record.string() << "\n";
            status = kFailed;
        }
    }
    if (!o.dump.empty()) {
        // Built here and not through writeDump, because the bot's report has to go into the
        // document before it becomes text.
        Json d = makeDump(e);
        d["autoplay"] = bot.report(wallSeconds);
        std::string text = d.dump(2, ' ', false, Json::error_handler_t::replace);
        if (o.dump == "-") {
            std::cout << text << "\n";
        } else {
            std::ofstream out(o.dump);
            out << text << "\n";
            if (!out) {
                std::cerr << "housecat: cannot write dump " << o.dump << "\n";
                status = kFailed;
            }
        }
    }
    return status;
}

int runAutoplay(const RunOptions& o) {
    log::setEcho(o.verbose ? log::Level::Info : log::Level::Warning);
    const auto wallStart = std::chrono::steady_clock::now();
    // Seeded before the session opens, so that draws made during opening or the first load already
    // follow --seed.
    Random::seed(o.seed);
    GameSession session;
    std::string err;
    if (!session.open(o, err)) {
        std::cerr << "housecat: " << err << "\n";
        return kContentError;
    }
    Engine& e = session.engine();
    e.setSynchronousLoads(true);
    // As a level button leaves the profile: single-player play, so the quest board is up.
    Prefs::setInt(game::keys::kSingle, 1);
    ReplayRunner runner(e, o.fixedDt);
    if (int rc = startFirstScene(e, o, runner); rc != kOk) return rc;
    // A copy, since the loop below compares it with the active scene's name, and a change of scene
    // ends the run.
    const std::string scene = e.activeScene().name;

    game::Autoplay bot(e, {o.seed});
    const double limit = o.seconds.value_or(kDefaultLimit);
    // The two bot calls must bracket exactly one frame each. The run ends on a quit or failed
    // load, when the bot is over, at the time limit, or when the level is left.
    while (!runner.halted() && !bot.over() && runner.simTime() < limit && e.activeScene().name == scene) {
        bot.beforeFrame();
        runner.stepFrame();
        bot.afterFrame();
        // Tested after the step and against the engine's own frame count, not the turns of this
        // loop.
        if (o.frames && static_cast<int64_t>(e.time().frameCount) >= *o.frames) break;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    // The report and files come out first; a failed scene change then replaces whatever status
    // they gave.
    const int status = finishAutoplay(e, o, bot, scene, wall, true);
    if (int rc = reportLoadFailures(e, runner); rc != kOk) return rc;
    return status;
}

}  // namespace hc::app
