// Frames per second of the showcase scene at 1280x720, drawn the way the game draws it: the
// scene file loaded through the content library, a whole engine frame (behaviours, UI
// layout, the render system building its list from the scene, the 3D pass with shadows and
// fog, the UI pass), then glFinish and the buffer swap. Without a display it runs on SDL's
// offscreen driver and Mesa's llvmpipe.
//
// "Time" is wall time per frame; "CPU" the main thread's; the _process variant also counts
// the rasteriser's worker threads.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/setup.hpp"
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
    std::string error;

    bool open() {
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
            renderer->finish();
            window->swap();
        });
        e.subsystem<UiSystem>()->setScreenSize({1280, 720});
        if (!e.loadSceneNow("showcase")) {
            error = e.lastLoadError();
            return false;
        }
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

void BM_ShowcaseScene(benchmark::State& state) {
    Game& g = game();
    if (!g.session || !g.ui) {
        state.SkipWithError(("cannot draw the showcase: " + g.error).c_str());
        return;
    }
    Engine& e = g.session->engine();
    for (int i = 0; i < 3; ++i) e.frame(1.0f / 60.0f);  // uploads, glyphs, shader variants
    for (auto _ : state) e.frame(1.0f / 60.0f);
    const FrameStats& s = e.subsystem<RenderSystem>()->lastStats();
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["triangles"] = static_cast<double>(s.triangles);
    state.SetLabel(g.window->glRenderer());
}

BENCHMARK(BM_ShowcaseScene)->Iterations(300)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowcaseScene)
    ->Name("BM_ShowcaseScene_process")
    ->Iterations(300)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
