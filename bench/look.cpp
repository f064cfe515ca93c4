// What the look made by code costs when a level first shows it: painting a skin, building a
// cat's parts and a room's props, and preparing the cat prefab with its generated parts.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "content/models/breakable.hpp"
#include "content/models/cat.hpp"
#include "content/models/props.hpp"
#include "content/models/register_models.hpp"
#include "content/textures/skins.hpp"
#include "content/textures/sprites.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/joystick.hpp"
#include "engine/physics/physics_components.hpp"
#include "engine/render/render_components.hpp"
#include "engine/scene/scene_loader.hpp"

namespace {

void PaintSkin(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(hc::content::makeSkin(2, 7));
}
BENCHMARK(PaintSkin)->Unit(benchmark::kMillisecond);

void PaintUiSprite(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(hc::content::makeUiSprite("ui_star"));
}
BENCHMARK(PaintUiSprite)->Unit(benchmark::kMillisecond);

void BuildCatParts(benchmark::State& state) {
    for (auto _ : state)
        for (int p = 0; p < hc::content::cat::kPartCount; ++p)
            benchmark::DoNotOptimize(hc::content::cat::makePart(1, static_cast<hc::content::cat::Part>(p)));
}
BENCHMARK(BuildCatParts)->Unit(benchmark::kMillisecond);

void BuildEveryProp(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& n : hc::content::props::names())
            benchmark::DoNotOptimize(hc::content::props::make(n));
}
BENCHMARK(BuildEveryProp)->Unit(benchmark::kMillisecond);

void BuildVasePieces(benchmark::State& state) {
    for (auto _ : state)
        for (int k = 0; k < hc::content::breakable::shardCount("vase_2"); ++k) {
            benchmark::DoNotOptimize(hc::content::breakable::makeShard("vase_2", k));
            benchmark::DoNotOptimize(hc::content::breakable::shardHull("vase_2", k));
        }
}
BENCHMARK(BuildVasePieces)->Unit(benchmark::kMillisecond);

// Parsing and checking the level cat: its prefab, the nested model and ~130 generated
// objects (parts and hidden accessories). A fresh library each time, so nothing is cached.
void PrepareCatPrefab(benchmark::State& state) {
    hc::registerCoreTypes();
    hc::registerPhysicsTypes();
    hc::registerRenderTypes();
    hc::registerAnimTypes();
    hc::registerAudioTypes();
    hc::content::registerModels();
    const std::filesystem::path root = std::filesystem::path(HC_SOURCE_DIR) / "content";
    for (auto _ : state) {
        hc::ContentLibrary lib(root);
        std::string error;
        auto tree = lib.preparePrefab("cat_model_4", error);
        if (!tree) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(tree);
    }
}
BENCHMARK(PrepareCatPrefab)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
