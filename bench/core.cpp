// Engine core costs: by-name dispatch and the per-behaviour cost of a frame.
#include <benchmark/benchmark.h>

#include "engine/core/engine.hpp"

namespace {

using namespace hc;

struct Target : Component {
    int hits = 0;
    void hit() { ++hits; }
    void hitBy(int n) { hits += n; }
    static void reflect(TypeBuilder<Target>& t) { t.op("hit", &Target::hit).op("hitBy", &Target::hitBy); }
};

// A behaviour with a frame step and nothing else.
struct Ticker : Component {
    int ticks = 0;
    void update() override { ++ticks; }
};

void registerTypes() {
    registerType<Target>("Target");
    registerType<Ticker>("Ticker");
}

// sendMessage to an object with `components` components, one of which answers.
void BM_SendMessage(benchmark::State& state) {
    registerTypes();
    Engine e;
    GameObject* g = e.createObject("G");
    for (int i = 1; i < state.range(0); ++i) g->addComponent<Ticker>();
    auto* t = g->addComponent<Target>();
    for (auto _ : state) benchmark::DoNotOptimize(g->sendMessage("hit"));
    benchmark::DoNotOptimize(t->hits);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendMessage)->Arg(1)->Arg(4);

// The same with a text argument converted to the operation's int parameter (host messages).
void BM_SendMessageTextArgument(benchmark::State& state) {
    registerTypes();
    Engine e;
    GameObject* g = e.createObject("G");
    g->addComponent<Target>();
    Value arg("42");
    for (auto _ : state) benchmark::DoNotOptimize(g->sendMessage("hitBy", arg));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendMessageTextArgument);

// A component calling one of its own operations by name, resolved through the type table.
void BM_CallByName(benchmark::State& state) {
    registerTypes();
    Engine e;
    auto* t = e.createObject("G")->addComponent<Target>();
    for (auto _ : state) benchmark::DoNotOptimize(t->call("hit"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CallByName);

// Schedule `batch` delayed calls due this frame, then run the frame that fires them; reported per
// call. The frame's fixed overhead is measured separately below and is small against the batch.
void BM_InvokeScheduleAndFire(benchmark::State& state) {
    registerTypes();
    Engine e;
    auto* t = e.createObject("G")->addComponent<Target>();
    const int batch = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) t->invoke("hit", 0.0f);
        e.frame(1.0f / 60.0f);
    }
    if (t->hits != batch * static_cast<int>(state.iterations())) state.SkipWithError("calls went missing");
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_InvokeScheduleAndFire)->Arg(1)->Arg(100);

// One frame of N behaviours that only have a frame step (N = 0: the frame's own overhead).
void BM_FrameOfTrivialBehaviours(benchmark::State& state) {
    registerTypes();
    Engine e;
    const int n = static_cast<int>(state.range(0));
    std::vector<Ticker*> all;
    for (int i = 0; i < n; ++i) all.push_back(e.createObject("T")->addComponent<Ticker>());
    e.frame(1.0f / 60.0f);  // starts run once, outside the measurement
    for (auto _ : state) e.frame(1.0f / 60.0f);
    if (!all.empty() && all.back()->ticks != static_cast<int>(state.iterations()) + 1)
        state.SkipWithError("missed updates");
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameOfTrivialBehaviours)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
