// Rendered frames per second: about 200 low-poly objects with a shadowing sun and fog,
// plus 30 outlined labels over it, at 1280x720 on whatever GL the machine has (without a
// display: SDL's offscreen driver and Mesa's llvmpipe).
//
// Each iteration is one whole frame: scene, UI, glFinish and the buffer swap, so the
// driver's work is inside the measured time. "Time" is wall time per frame; "CPU" is the
// main thread's (the _process variant also counts the rasteriser's worker threads).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/renderer.hpp"
#include "engine/render/ui_renderer.hpp"
#include "engine/render/window.hpp"

namespace {

using namespace hc;

// Holds everything a frame needs, kept alive between benchmark runs. Members are destroyed in
// reverse order, so the UI goes before the renderer and the renderer before the window it was
// created on.
struct Showcase {
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<UiRenderer> ui;
    std::vector<MeshId> meshes;
    // Items in the list point into this vector, so it must not be resized once they have been
    // added.
    std::vector<Material> materials;
    RenderList list;
    std::string error;

    // Builds window, renderer and UI in that order, since each is created from the one before. The
    // first failure returns false, leaving the later pointers null.
    bool open() {
        // The final 0 keeps a driver already set in the environment. This has to run before the
        // window is created.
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

        // A small cat: body, head, ears, legs and tail in one mesh.
        MeshBuilder cat;
        // The rotation applies before the translation: the capsule is turned a quarter circle
        // about x at the origin, then lifted to 0.45.
        cat.append(
            mesh::capsule(0.25f, 1.0f, 10, 3),
            glm::rotate(glm::translate(glm::mat4(1.0f), {0, 0.45f, 0}), glm::radians(90.0f), {1, 0, 0}));
        cat.append(mesh::icosphere(0.2f, 1), glm::translate(glm::mat4(1.0f), {0, 0.7f, 0.5f}));
        // The sign s mirrors the parts across x = 0, giving one ear and two legs per side.
        for (float s : {-1.0f, 1.0f}) {
            cat.append(mesh::cone(0.07f, 0.15f, 6), glm::translate(glm::mat4(1.0f), {0.1f * s, 0.92f, 0.5f}));
            for (float z : {-0.3f, 0.3f})
                cat.append(mesh::cylinder(0.06f, 0.4f, 6),
                           glm::translate(glm::mat4(1.0f), {0.15f * s, 0.2f, z}));
        }
        cat.append(
            mesh::cylinder(0.04f, 0.6f, 6),
            glm::rotate(glm::translate(glm::mat4(1.0f), {0, 0.65f, -0.7f}), glm::radians(-40.0f), {1, 0, 0}));

        meshes = {renderer->uploadMesh(mesh::box()),
                  renderer->uploadMesh(mesh::icosphere(0.5f, 1)),
                  renderer->uploadMesh(mesh::capsule(0.4f, 1.6f, 12, 3)),
                  renderer->uploadMesh(mesh::cylinder(0.4f, 1.0f, 10)),
                  renderer->uploadMesh(mesh::cone(0.5f, 1.0f, 10)),
                  renderer->uploadMesh(mesh::torus(0.45f, 0.15f, 16, 8)),
                  renderer->uploadMesh(std::move(cat).build())};
        // Kept out of the meshes vector so that the object loop below, which cycles through it,
        // never picks the floor.
        const MeshId floor = renderer->uploadMesh(mesh::plane({60, 60}, 6, 6));
        const glm::vec4 palette[] = {{0.92f, 0.45f, 0.35f, 1}, {0.35f, 0.6f, 0.92f, 1},
                                     {0.5f, 0.82f, 0.42f, 1},  {0.96f, 0.8f, 0.32f, 1},
                                     {0.7f, 0.5f, 0.85f, 1},   {0.95f, 0.95f, 0.92f, 1}};
        // One slot more than the palette: the last holds the floor colour, and the objects index
        // only the palette part.
        materials.resize(std::size(palette) + 1);
        for (size_t i = 0; i < std::size(palette); ++i) materials[i].color = palette[i];
        materials.back().color = {0.78f, 0.7f, 0.58f, 1};

        CameraView cam;
        cam.view = glm::lookAt(glm::vec3(0, 8, 15), glm::vec3(0, 0, -3), glm::vec3(0, 1, 0));
        list.cameras.push_back(cam);
        list.fog = {true, FogMode::Linear, {0.53f, 0.72f, 0.86f}, 20.0f, 60.0f, 0.0f};
        list.light.shadowResolution = 2048;
        list.light.shadowDistance = 40.0f;
        list.items.push_back({floor, &materials.back(), glm::mat4(1.0f)});
        // Lays out 20 columns by 10 rows, x from -19 to 19 and z from -14 to 8.5. For i = 45, gx
        // is 5 and gz is 2, so the object stands at x = -9, z = -9.
        for (int i = 0; i < 200; ++i) {
            const int gx = i % 20, gz = i / 20;
            const glm::vec3 pos{-19.0f + gx * 2.0f, 0.5f, -14.0f + gz * 2.5f};
            const glm::mat4 model = glm::rotate(glm::translate(glm::mat4(1.0f), pos),
                                                0.3f * static_cast<float>(i), glm::vec3(0, 1, 0));
            // Seven meshes against six colours, so pairings repeat only after 42 objects. For i =
            // 45 the mesh index is 3 and the colour index is 315 % 6 = 3.
            list.items.push_back({meshes[static_cast<size_t>(i) % meshes.size()],
                                  &materials[static_cast<size_t>(i * 7) % std::size(palette)], model});
        }
        return true;
    }

    // Needs a successful open(), as the pointers are used unchecked. The scene is drawn first so
    // the labels land on top, and finish() comes before the swap.
    void frame(bool shadows) {
        list.light.shadows = shadows;
        renderer->render(list);
        static const char* labels[] = {
            "捕捉的老鼠 3/5",        "Пойманные мыши 3/5",  "Ratos apanhados 3/5", "Ratones atrapados 3/5",
            "Yakalanan fareler 3/5", "Złapane myszy 3/5",   "Topi catturati 3/5",  "Gefangene Mäuse 3/5",
            "Tikus tertangkap 3/5",  "Souris attrapées 3/5"};
        TextStyle style;
        style.size = 22;
        style.outlineWidth = 1.5f;
        style.vAlign = VAlign::Middle;
        ui->begin(renderer->targetSize());
        for (int i = 0; i < 30; ++i) {
            // Three columns of ten, at x = 20, 440 and 860, with rows stepping from y = 660 down
            // to 264. The last column ends at 1260, inside the 1280 width; i = 25 gives x = 860, y
            // = 440.
            const Rect r{20.0f + static_cast<float>(i / 10) * 420.0f,
                         660.0f - static_cast<float>(i % 10) * 44.0f, 400.0f, 38.0f};
            ui->rect(r, {0, 0, 0, 0.35f}, 10.0f);
            ui->text({r.x + 12, r.y, r.width - 24, r.height}, labels[i % 10], style);
        }
        ui->end();
        renderer->finish();
        window->swap();
    }
};

// Both statics are initialised on the first call only, so every benchmark run shares one scene and
// a failed open() is not retried, though its message prints on each call.
Showcase& showcase() {
    static Showcase s;
    static const bool ok = s.open();
    if (!ok) std::fprintf(stderr, "render bench: %s\n", s.error.c_str());
    return s;
}

void BM_ShowcaseFrame(benchmark::State& state) {
    Showcase& s = showcase();
    // The UI is created last, so a non-null pointer here means the window and renderer exist too.
    if (!s.ui) {
        state.SkipWithError(("no GL context: " + s.error).c_str());
        return;
    }
    const bool shadows = state.range(0) != 0;
    s.frame(shadows);  // warm the glyph atlas and the driver's shader variants
    for (auto _ : state) s.frame(shadows);
    // kIsRate divides the count by elapsed time, which is wall time because both registrations use
    // UseRealTime: 300 frames in 6 seconds would report 50.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(s.window->glRenderer());
}

// Each Arg becomes state.range(0), so this runs once with shadows and once without, at a fixed 300
// frames each.
BENCHMARK(BM_ShowcaseFrame)
    ->ArgName("shadows")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(300)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowcaseFrame)
    ->Name("BM_ShowcaseFrame_process")
    ->ArgName("shadows")
    ->Arg(1)
    ->Iterations(300)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
