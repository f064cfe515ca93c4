// Frames per second of whole scenes at 1280x720, drawn the way the game draws them: the scene
// file loaded through the content library, a whole engine frame (behaviours, UI layout, the
// render system building its list from the scene, the 3D pass with shadows and fog, the UI
// pass), then glFinish and the buffer swap. Without a display it runs on SDL's offscreen
// driver and Mesa's llvmpipe, with the window the game itself would open (its multisampling
// and shadow path included, so a software rasteriser gets the game's software choices).
//
// "Time" is wall time per frame; "CPU" the main thread's; the _process variants also count
// the rasteriser's worker threads. The first house is drawn at each quality level (argument),
// the cat sitting still, and at the default level with the cat running, where the sun's shadow
// map follows a moving caster. BM_Outdoors (process time) draws the garden and the amusement
// park, whose balloons keep moving the shadow's casters.
//
// With HC_BENCH_SCREENSHOTS set to a folder, the scene cases write their last frame there as a PNG.
//
// BM_FirstHouseFramePacing presents as the game does (the buffer swap alone, no glFinish), with
// the window's frame pacing on (1) and off (0): frames submitted and drawn per second, the
// resident memory's peak and growth over the run, and how long the driver then takes to catch up.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/setup.hpp"
#include "engine/core/input.hpp"
#include "engine/core/log.hpp"
#include "engine/render/render_components.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/ui_renderer.hpp"
#include "engine/render/window.hpp"
#include "engine/ui/ui_system.hpp"

namespace {

using namespace hc;

struct Game {
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<UiRenderer> ui;
    std::unique_ptr<app::GameSession> session;
    std::string scene;
    std::string error;
    bool finishEachFrame = true;  // off: the swap alone presents, as in the game

    bool open() {
        log::setEcho(log::Level::Error);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowConfig config;  // the game's own settings, multisampling included
        config.size = {1280, 720};
        config.vsync = false;
        window = Window::create(config, error);
        if (!window) return false;
        renderer = Renderer::create(*window, error);
        if (!renderer) return false;
        ui = UiRenderer::create(*renderer, error);
        if (!ui) return false;
        app::RunOptions o;
        o.headless = true;  // no sound, no profile; the drawing is added below
        session = std::make_unique<app::GameSession>();
        if (!session->open(o, error)) return false;
        Engine& e = session->engine();
        e.addSubsystem<RenderSystem>(e, *renderer, ui.get()).setPresent([this] {
            if (finishEachFrame) renderer->finish();
            window->swap();
        });
        e.subsystem<UiSystem>()->setScreenSize({1280, 720});
        return true;
    }
    // Loads `name` unless it is the scene on screen.
    bool show(const std::string& name) {
        if (scene == name) return true;
        Engine& e = session->engine();
        if (!e.loadSceneNow(name)) {
            error = e.lastLoadError();
            scene.clear();
            return false;
        }
        scene = name;
        return true;
    }
    ~Game() {
        session.reset();
        ui.reset();
        renderer.reset();
        window.reset();
    }
};

Game& game() {
    static Game g;
    static const bool ok = g.open();
    if (!ok) std::fprintf(stderr, "render scene bench: %s\n", g.error.c_str());
    return g;
}

void drawFrames(benchmark::State& state, const std::string& scene, int quality, bool running) {
    Game& g = game();
    if (!g.session || !g.ui || !g.show(scene)) {
        state.SkipWithError(("cannot draw " + scene + ": " + g.error).c_str());
        return;
    }
    Engine& e = g.session->engine();
    QualitySettings::setLevel(quality);
    Input::reset();
    if (running) Input::injectKey(Key::W, true);
    for (int i = 0; i < 5; ++i) e.frame(1.0f / 60.0f);  // uploads, glyphs, shader variants
    int shadowPasses = 0, shadowPatches = 0;
    for (auto _ : state) {
        e.frame(1.0f / 60.0f);
        const FrameStats& f = e.subsystem<RenderSystem>()->lastStats();
        shadowPasses += f.shadowDrawCalls > 0 && f.shadowMapsPatched == 0;
        shadowPatches += f.shadowMapsPatched > 0;
    }
    Input::reset();
    const FrameStats& s = e.subsystem<RenderSystem>()->lastStats();
    // Frames are stepped by a fixed time from the same start, so with the same cases run (the
    // scene goes on from one to the next) the last frame can be compared pixel for pixel
    // between two builds.
    if (const char* dir = std::getenv("HC_BENCH_SCREENSHOTS")) {
        const std::string name =
            scene + "_quality" + std::to_string(quality) + (running ? "_running" : "_still");
        if (const std::string err = g.renderer->screenshot(std::string(dir) + "/" + name + ".png");
            !err.empty())
            std::fprintf(stderr, "render scene bench: %s\n", err.c_str());
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["triangles"] = static_cast<double>(s.triangles);
    // Shares of frames that drew the whole shadow map again, and that redrew a part of it.
    state.counters["shadowRedraws"] =
        static_cast<double>(shadowPasses) / static_cast<double>(state.iterations());
    state.counters["shadowPatches"] =
        static_cast<double>(shadowPatches) / static_cast<double>(state.iterations());
    state.SetLabel(g.window->glRenderer() + (g.window->msaaSamples() > 0 ? ", msaa" : ", no msaa"));
}

double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_FirstHouseFramePacing(benchmark::State& state) {
    Game& g = game();
    if (!g.session || !g.ui || !g.show("dum1")) {
        state.SkipWithError(("cannot draw dum1: " + g.error).c_str());
        return;
    }
    Engine& e = g.session->engine();
    QualitySettings::setLevel(3);
    Input::reset();
    g.finishEachFrame = false;
    g.window->setFramePacing(state.range(0) != 0);
    for (int i = 0; i < 5; ++i) e.frame(1.0f / 60.0f);
    g.window->drainFrames();
    const uint64_t drawn0 = g.window->framesDrawn();
    const double rss0 = residentMiB();
    double peak = rss0;
    for (auto _ : state) {
        e.frame(1.0f / 60.0f);
        peak = std::max(peak, residentMiB());
    }
    const double drawn = static_cast<double>(g.window->framesDrawn() - drawn0);
    const auto t0 = std::chrono::steady_clock::now();
    g.window->drainFrames();
    const double drainMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    g.window->setFramePacing(true);
    g.finishEachFrame = true;
    state.counters["submitted"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawn"] = benchmark::Counter(drawn, benchmark::Counter::kIsRate);
    state.counters["peakMiB"] = peak;
    state.counters["growthMiB"] = peak - rss0;
    state.counters["catchUpMs"] = drainMs;
    state.SetLabel(g.window->glRenderer());
}

void BM_ShowcaseScene(benchmark::State& state) {
    drawFrames(state, "showcase", 3, false);
}

void BM_FirstHouse(benchmark::State& state) {
    drawFrames(state, "dum1", static_cast<int>(state.range(0)), false);
}

// Outdoors, where balloons and other moving casters keep changing the sun's shadow map:
// the garden (0) and the amusement park (1), the cat still (0) or running (1).
void BM_Outdoors(benchmark::State& state) {
    static const char* const kScenes[] = {"dum1MPZahrada", "ZabavniPark"};
    drawFrames(state, kScenes[state.range(0)], 3, state.range(1) != 0);
}

void BM_FirstHouseCatRunning(benchmark::State& state) {
    drawFrames(state, "dum1", 3, true);
}

BENCHMARK(BM_ShowcaseScene)->Iterations(300)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowcaseScene)
    ->Name("BM_ShowcaseScene_process")
    ->Iterations(300)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstHouse)
    ->ArgName("quality")
    ->DenseRange(0, 5)
    ->Iterations(120)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstHouseFramePacing)
    ->ArgName("paced")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(300)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstHouseCatRunning)->Iterations(120)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstHouseCatRunning)
    ->Name("BM_FirstHouseCatRunning_process")
    ->Iterations(120)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Outdoors)
    ->ArgNames({"park", "running"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(120)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstHouse)
    ->Name("BM_FirstHouse_process")
    ->Arg(3)
    ->Iterations(120)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
