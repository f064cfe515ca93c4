// The garden with N live effects, half fires and half fountain sprays as the amusement park
// places them (a stream each, never stopping): the cost of a whole engine frame headless, and
// drawn at 1280x720 on SDL's offscreen driver (llvmpipe without a GPU). Arg 0 is the garden
// without effects, the baseline.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/setup.hpp"
#include "engine/core/log.hpp"
#include "engine/particles/particle_components.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/ui_renderer.hpp"
#include "engine/render/window.hpp"
#include "engine/ui/ui_system.hpp"

namespace {

using namespace hc;

// Fires and sprays with the park's settings, spread over the lawn.
void addEffects(Engine& e, int n) {
    for (int i = 0; i < n; ++i) {
        GameObject* g = e.createObject("Effect" + std::to_string(i));
        // Two rows of ten, x from -9 to 9, at z -3 and 3. Twenty effects fill the places; from
        // index 20 on, an effect would share the place of an earlier one.
        g->setPosition({-9.0f + static_cast<float>(i % 10) * 2.0f, 0.6f, i < 10 ? -3.0f : 3.0f});
        auto* p = g->addComponent<ParticleEmitter>();
        p->burst = 0;
        p->duration = -1;
        p->mesh = "icosphere";
        // Even indices are fires and odd ones sprays, so a count of 20 gives ten of each.
        if (i % 2 == 0) {  // fire
            p->rate = 45;
            p->spread = 18;
            p->speedMin = 0.6f, p->speedMax = 1.2f;
            p->lifeMin = 0.45f, p->lifeMax = 0.8f;
            p->sizeStart = 0.09f, p->sizeEnd = 0.01f;
            p->colorStart = {1.0f, 0.8f, 0.25f, 1.0f};
            p->colorEnd = {0.95f, 0.25f, 0.05f, 0.0f};
            p->gravity = -1.5f;
        } else {  // spray
            p->rate = 90;
            p->spread = 14;
            p->speedMin = 3.2f, p->speedMax = 4.2f;
            p->lifeMin = 0.7f, p->lifeMax = 0.95f;
            p->sizeStart = 0.07f, p->sizeEnd = 0.03f;
            p->colorStart = {0.85f, 0.95f, 1.0f, 0.9f};
            p->colorEnd = {0.45f, 0.75f, 1.0f, 0.0f};
        }
        // Each emitter gets its own seed, and the same one on each run, so streams differ from
        // each other while runs stay comparable.
        p->seed = i + 1;
        // Started last, when all the settings above are in place.
        p->Play();
    }
}

// The session is local, so effects added for one argument are gone before the next one runs and
// the baseline of 0 stays bare.
void BM_GardenHeadless(benchmark::State& state) {
    log::setEcho(log::Level::Error);
    app::GameSession session;
    app::RunOptions o;
    o.headless = true;
    std::string error;
    if (!session.open(o, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Engine& e = session.engine();
    if (!e.loadSceneNow("dum1MPZahrada")) {
        state.SkipWithError("the garden did not load");
        return;
    }
    addEffects(e, static_cast<int>(state.range(0)));
    // 90 frames are 1.5 s, longer than the longest life of 0.95 s, so by then pieces die about as
    // fast as they appear.
    for (int i = 0; i < 90; ++i) e.frame(1.0f / 60);  // the streams fill up
    for (auto _ : state) e.frame(1.0f / 60);
    if (auto* ps = e.subsystem<ParticleSystem>())
        state.counters["pieces"] = static_cast<double>(ps->world.particleCount());
}
BENCHMARK(BM_GardenHeadless)->Arg(0)->Arg(20)->Unit(benchmark::kMicrosecond);

// Window, renderer, UI renderer and session are each built on the ones before, and open() stops at
// the first that fails, leaving its reason in error.
struct Drawn {
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<UiRenderer> ui;
    std::unique_ptr<app::GameSession> session;
    std::string error;

    bool open() {
        // The last argument 0 keeps a driver already set in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowConfig config;
        config.size = {1280, 720};
        config.vsync = false;
        window = Window::create(config, error);
        if (!window) return false;
        renderer = Renderer::create(*window, error);
        if (!renderer) return false;
        ui = UiRenderer::create(*renderer, error);
        if (!ui) return false;
        app::RunOptions o;
        // The session opens without a window of its own; drawing comes from the render system
        // added below.
        o.headless = true;
        session = std::make_unique<app::GameSession>();
        if (!session->open(o, error)) return false;
        Engine& e = session->engine();
        // The callback keeps this object's address, so a Drawn must stay where it is while its
        // session lives.
        e.addSubsystem<RenderSystem>(e, *renderer, ui.get()).setPresent([this] {
            renderer->finish();
            window->swap();
        });
        e.subsystem<UiSystem>()->setScreenSize({1280, 720});
        return true;
    }
    // The session goes first because its render system refers to the renderer and the UI renderer;
    // the window goes last because the renderer was made on it.
    ~Drawn() {
        session.reset();
        ui.reset();
        renderer.reset();
        window.reset();
    }
};

void BM_GardenDrawn(benchmark::State& state) {
    log::setEcho(log::Level::Error);
    // Opened once and shared by all runs of this benchmark. A failure is remembered too, so later
    // runs skip with the same message.
    static Drawn d;
    static const bool ok = d.open();
    if (!ok) {
        state.SkipWithError(("cannot draw: " + d.error).c_str());
        return;
    }
    Engine& e = d.session->engine();
    if (!e.loadSceneNow("dum1MPZahrada")) {
        state.SkipWithError("the garden did not load");
        return;
    }
    addEffects(e, static_cast<int>(state.range(0)));
    for (int i = 0; i < 90; ++i) e.frame(1.0f / 60);
    for (auto _ : state) e.frame(1.0f / 60);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall-clock time is used so that drawing done on other threads or on a GPU counts, and the fps
// rate is worked out from it.
BENCHMARK(BM_GardenDrawn)->Arg(0)->Arg(20)->Iterations(200)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
