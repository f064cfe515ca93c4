// Every level of the build, headless: the time a level takes to load to its first frame, and
// how many frames per second it simulates with every system on while the cat runs about.
// The list is the level catalogue's levels in the build, so a level added to the build is
// measured too.
// Pin it to one core for the figures: taskset -c 2 build/release/bench/bench_levels
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/setup.hpp"
#include "engine/core/input.hpp"
#include "engine/core/log.hpp"
#include "engine/services/prefs.hpp"
#include "game/foundation/level_catalogue.hpp"

namespace {
using namespace hc;

constexpr float kFrame = 1.0f / 60;
constexpr int kFramesPer10s = 600;

bool openSession(app::GameSession& session, benchmark::State& state) {
    log::setEcho(log::Level::Error);
    app::RunOptions o;
    o.headless = true;
    std::string error;
    if (!session.open(o, error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    // As the menu leaves it before a level: the quest board is built.
    Prefs::setInt("single", 1);
    return true;
}

// The levels of the catalogue that this build carries, in build order.
std::vector<std::string> levelScenes() {
    app::GameSession session;
    app::RunOptions o;
    o.headless = true;
    std::string error;
    std::vector<std::string> out;
    log::setEcho(log::Level::Error);
    if (!session.open(o, error)) return out;
    for (const std::string& scene : session.engine().buildList())
        if (game::levelDef(scene)) out.push_back(scene);
    return out;
}

void loadLevel(benchmark::State& state, const std::string& scene) {
    app::GameSession session;
    if (!openSession(session, state)) return;
    Engine& e = session.engine();
    for (auto _ : state) {
        e.loadScene(scene);
        e.frame(kFrame);
    }
    if (e.activeScene().name != scene) state.SkipWithError("the level did not load");
}

// Ten simulated seconds per iteration. The cat runs with the forward key held and swerves for
// half a second every three, so it meets walls, furniture and loose props as a player does.
void simulateLevel(benchmark::State& state, const std::string& scene) {
    app::GameSession session;
    if (!openSession(session, state)) return;
    Engine& e = session.engine();
    if (!e.loadSceneNow(scene)) {
        state.SkipWithError("the level did not load");
        return;
    }
    Input::reset();
    for (int i = 0; i < 60; ++i) e.frame(kFrame);  // settle: starts, the first music track
    Input::injectKey(Key::W, true);
    long frames = 0;
    for (auto _ : state) {
        for (int i = 0; i < kFramesPer10s; ++i, ++frames) {
            const int phase = static_cast<int>(frames % 180);
            if (phase == 0) Input::injectKey(Key::A, true);
            if (phase == 30) Input::injectKey(Key::A, false);
            e.frame(kFrame);
        }
    }
    Input::reset();
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const std::vector<std::string> levels = levelScenes();
    if (levels.empty()) {
        std::fprintf(stderr, "bench_levels: no level in the build\n");
        return 1;
    }
    for (const std::string& scene : levels) {
        benchmark::RegisterBenchmark(("load/" + scene).c_str(), loadLevel, scene)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("simulate10s/" + scene).c_str(), simulateLevel, scene)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
