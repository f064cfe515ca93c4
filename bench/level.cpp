// A whole level headless, as tests and bots run it: how long a scene takes to load, and how
// many simulated frames per second the game runs with every system on (no window).
#include <benchmark/benchmark.h>

#include "app/setup.hpp"
#include "engine/core/input.hpp"
#include "engine/core/log.hpp"

namespace {
using namespace hc;

app::RunOptions options() {
    app::RunOptions o;
    o.headless = true;
    return o;
}

void loadScene(benchmark::State& state, const char* scene) {
    log::setEcho(log::Level::Error);
    app::GameSession session;
    std::string error;
    if (!session.open(options(), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Engine& e = session.engine();
    if (e.buildIndexOf(scene) < 0) {
        state.SkipWithError("scene not in the build");
        return;
    }
    for (auto _ : state) {
        e.loadScene(scene);
        e.frame(1.0f / 60);
    }
}

// How the cat is driven while frames are measured.
enum class Drive {
    // Nobody touches the controls: the cat sits.
    Idle,
    // The forward key held from the start. Within two seconds the cat is pressed against a wall
    // and its move repeats, so this mostly measures a cat pushing on the spot (a repeated move is
    // answered from the kept one); kept as it is, since earlier figures compare with it.
    Forward,
    // The forward key held and the stick turned part way: the cat keeps running round a wide
    // circle through the room, never stuck against anything, so every frame pays a fresh move,
    // its contacts and the follow camera's casts.
    Circling,
};

void runFrames(benchmark::State& state, const char* scene, Drive drive = Drive::Idle) {
    log::setEcho(log::Level::Error);
    app::GameSession session;
    std::string error;
    if (!session.open(options(), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Engine& e = session.engine();
    if (e.buildIndexOf(scene) < 0 || !e.loadSceneNow(scene)) {
        state.SkipWithError("scene did not load");
        return;
    }
    Input::reset();
    if (drive != Drive::Idle) Input::injectKey(Key::W, true);
    if (drive == Drive::Circling) Input::setAxis("Horizontal", 0.6f);
    for (int i = 0; i < 60; ++i) e.frame(1.0f / 60);  // settle: starts, first music track
    for (auto _ : state) e.frame(1.0f / 60);
    Input::clearAxis("Horizontal");
    Input::reset();
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(loadScene, dum1, "dum1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadScene, showcase, "showcase")->Unit(benchmark::kMillisecond);
// The smallest scene of the build: what dum1's load costs beyond it.
BENCHMARK_CAPTURE(loadScene, consent, "consent")->Unit(benchmark::kMillisecond);
// The menu with its room, five menu cats, five care cats and every panel, to its first frame.
BENCHMARK_CAPTURE(loadScene, menu, "menu")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runFrames, dum1, "dum1", Drive::Idle)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(runFrames, dum1_cat_running, "dum1", Drive::Forward)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(runFrames, dum1_cat_circling, "dum1", Drive::Circling)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(runFrames, showcase, "showcase")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
