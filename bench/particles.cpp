// Particles: one step of a world holding N live pieces (bursts of 20, as a level makes them),
// and an engine frame with an idle particle system against one without.
#include <benchmark/benchmark.h>

#include "engine/particles/particle_components.hpp"

namespace {

using namespace hc;

void BM_StepLivePieces(benchmark::State& state) {
    particles::ParticleWorld w(1 << 16);
    particles::EffectDesc d;
    d.burst = 20;
    d.lifeMin = d.lifeMax = 1e6f;
    for (int i = 0; i < state.range(0) / 20; ++i) w.start(d);
    for (auto _ : state) {
        w.step(1.0f / 60);
        benchmark::DoNotOptimize(w.particles().data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w.particleCount()));
}
BENCHMARK(BM_StepLivePieces)->Arg(100)->Arg(1000)->Arg(4000);

void BM_EngineFrame(benchmark::State& state) {
    Engine e;
    if (state.range(0)) addParticles(e);
    for (auto _ : state) e.frame(1.0f / 60);
}
BENCHMARK(BM_EngineFrame)->Arg(0)->Arg(1);

}  // namespace
BENCHMARK_MAIN();
