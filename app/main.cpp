// housecat: the game, its headless runner and its tools.
#include <CLI/CLI.hpp>

#include <iostream>

#include "app/arguments.hpp"
#include "app/runner.hpp"
#include "app/windowed.hpp"
#include "engine/services/clock.hpp"
#include "engine/services/profile_cli.hpp"
#include "game/foundation/level_catalogue.hpp"

// Parses the options into one RunOptions and hands it to the headless or the windowed run, whose
// result is the process's exit code.
int main(int argc, char** argv) {
    using namespace hc::app;
    // `housecat profile ...`: the player profile tool, for players and support.
    if (argc > 1 && std::string_view(argv[1]) == "profile") {
        // Skips the program name and the word "profile", so `housecat profile --help` passes on
        // just "--help".
        std::vector<std::string> args(argv + 2, argv + argc);
        return hc::runProfileCommand(args, std::cin, std::cout, std::cerr);
    }
    // The options below bind to these fields by reference; one that is not given leaves its
    // field's default in place.
    RunOptions o;
    CLI::App cli{
        "Housecat: a 3D game in which you are a house cat.\n  housecat profile --help   the player profile "
        "tool"};
    cli.set_help_flag("--help,-h", "Show this help");
    cli.add_flag("--headless", o.headless, "Run without a window or sound (tests, scripted play)");
    cli.add_option("--scene", o.scene, "Scene to start in (default: build position 0)");
    // Numbers are checked as text, before conversion: finite, and within what a run can honour.
    auto number = [](double lo, double hi, bool whole, const char* what) {
        // Captures by value, because the bounds are parameters of the outer lambda and are gone
        // when the parser calls the check. `what` stays a bare pointer, so pass it a string
        // literal.
        return [=](const std::string& t) { return checkNumber(t, lo, hi, whole, what); };
    };
    // The pointer is kept so that --seconds can exclude it: giving both limits is a parse error.
    auto* frames = cli.add_option("--frames", o.frames, "Frames to run, then quit")
                       ->check(number(0, kMaxRunFrames, true, "frames"));
    cli.add_option("--seconds", o.seconds, "Seconds to run, then quit (simulated headless, real in a window)")
        ->check(number(0, kMaxRunSeconds, false, "seconds"))
        ->excludes(frames);
    // The lower bound must stay above zero: runUntil reaches its target by adding up frames of
    // this length.
    cli.add_option("--fixed-dt", o.fixedDt, "Frame time in seconds for headless runs (default 1/60)")
        ->check(number(1e-4, 1.0, false, "seconds"));
    // Checked as digits and not through `number`, since a double cannot tell all whole numbers
    // above 2^53 apart.
    cli.add_option("--seed", o.seed, "Seed of the random generator")->check(checkSeed);
    auto* replay = cli.add_option("--replay", o.replay, "Replay script to play")->check(CLI::ExistingFile);
    cli.add_option("--dump", o.dump, "Write a JSON dump at the end (path, or - for stdout)");
    cli.add_option("--profile", o.profile, "Player profile file");
    cli.add_option("--system-language", o.systemLanguage, "Pretend the system language is NAME");
    // The upper bound, 16777216, fits the int that receives it, and the whole-number check keeps
    // out text such as "1.5".
    cli.add_option("--memory-mb", o.memoryMb, "Pretend the system memory is N MB")
        ->check(number(1, kMaxMemoryMb, true, "MB"));
    cli.add_option("--host-config", o.hostConfig, "Host answers (JSON)")->check(CLI::ExistingFile);
    // The time is parsed here only to reject bad text early; the result is dropped and `o.now`
    // keeps the text.
    cli.add_option("--now", o.now,
                   "Fix the wall clock and time zone at TIME (ISO 8601 with a zone, e.g. "
                   "2024-02-04T10:00:00+08:00); it then moves on with the run")
        ->check([](const std::string& text) {
            hc::clock::WallTime w;
            std::string error;
            return hc::clock::parseIso8601(text, w, error) ? std::string() : error;
        });
    cli.add_option("--content", o.content, "Content folder")->check(CLI::ExistingDirectory);
    cli.add_option("--screenshot", o.screenshot,
                   "Write a PNG screenshot at the end of a windowed run (after --seconds, default 1)");
    cli.add_flag("--verbose,-v", o.verbose, "Echo the whole log to stderr");
    // Must be declared after --replay, whose pointer it excludes: a run is steered by the bot or
    // by a script, not both.
    auto* autoplay =
        cli.add_flag("--autoplay", o.autoplay,
                     "The game plays the level (--scene, else the first level) by itself to its "
                     "end panel (headless: --seconds is the time limit, default 300 simulated; in "
                     "a window it is an attract mode: any key, click, pad button or touch hands "
                     "the cat to the player)")
            ->excludes(replay);
    // Without --autoplay this option is a parse error.
    cli.add_option("--record", o.record, "With --autoplay: write what it pressed as a replay file")
        ->needs(autoplay);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help arrives here as an exception too; exit prints the text and returns 0 for it. The
        // library's other codes are folded into kBadArguments.
        int code = cli.exit(e);
        return code == 0 ? 0 : kBadArguments;
    }
    // The bot plays levels: without --scene, the first one.
    if (o.autoplay && o.scene.empty()) o.scene = std::string(hc::game::firstLevel().scene);
    if (o.headless) return runHeadless(o);
    return runWindowed(o);
}
