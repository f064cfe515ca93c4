// Adding colliders to one body: the cost of one more shape should not grow with the number
// the body already has. Balloons: N trigger spheres under one kinematic object, added over 30
// frames as a level spawning them would.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/physics/physics_components.hpp"
#include "engine/physics/world.hpp"

namespace {

// Each iteration starts from an empty world and one bare body, so the time covers making and
// destroying the world as well as the n shapes.
void worldAddShape(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        hc::physics::World w;
        hc::physics::BodyDesc d;
        d.type = hc::physics::BodyType::Kinematic;
        auto body = w.createBody(d);
        for (int i = 0; i < n; ++i) {
            // Spheres lie on a grid 32 wide with a spacing of 1: shape 33 goes to x 1, z 1. At
            // radius 0.2 neighbours stay apart.
            auto s = hc::physics::ShapeDesc::sphere(
                0.2f, {{static_cast<float>(i % 32), 0, static_cast<float>(i / 32)}, {}});
            s.trigger = true;
            w.addShape(body, s);
        }
        benchmark::DoNotOptimize(w.shapes(body).size());
    }
    // The inverted rate gives seconds per shape: 1000 shapes in a 5 ms iteration read as 5 us.
    // Equal figures at 250 and 1000 mean the cost does not grow.
    state.counters["per_shape"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void balloons(benchmark::State& state) {
    hc::registerPhysicsTypes();
    const int n = static_cast<int>(state.range(0));
    constexpr int kFrames = 30;
    for (auto _ : state) {
        state.PauseTiming();
        auto e = std::make_unique<hc::Engine>();
        hc::addPhysics(*e);
        hc::GameObject* party = e->createObject("Party");
        party->addComponent<hc::Rigidbody>()->isKinematic = true;
        // The party's own first frame is run here, outside the timing.
        e->frame(0.02f);
        state.ResumeTiming();
        for (int f = 0; f < kFrames; ++f) {
            // Integer bounds share n over the frames without loss: for 250, frame 0 adds 0 to 7,
            // frame 2 adds 16 to 24, and the last ends at 250.
            for (int i = f * n / kFrames; i < (f + 1) * n / kFrames; ++i) {
                hc::GameObject* b = e->createObject("Balloon", party);
                b->setLocalPosition({static_cast<float>(i % 32), 1, static_cast<float>(i / 32)});
                auto* s = b->addComponent<hc::SphereCollider>();
                s->isTrigger = true;
                s->radius = 0.2f;
            }
            e->frame(0.02f);
        }
        // The engine is destroyed by hand so that its teardown falls inside the pause.
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
    state.counters["per_balloon"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(worldAddShape)
    ->Name("compound/world_add_shapes")
    ->Arg(250)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(balloons)
    ->Name("compound/balloons_over_30_frames")
    ->Arg(250)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
