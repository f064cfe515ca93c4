// Cost of making the game's audio: each music track, every sound effect, and the engine's per-frame update.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "content/audio/audio_catalogue.hpp"
#include "engine/audio/audio_engine.hpp"

static void BM_MusicTrack(benchmark::State& state) {
    const auto i = static_cast<std::size_t>(state.range(0));
    state.SetLabel(hc::content::musicTrackInfo(i).name);
    for (auto _ : state) benchmark::DoNotOptimize(hc::content::makeMusicTrack(i));
}
BENCHMARK(BM_MusicTrack)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(3);

// All six with the catalogue's parallel loader and no cache: the worst first start.
static void BM_AllMusicTracksParallel(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(hc::content::loadOrMakeMusicTracks({}));
}
BENCHMARK(BM_AllMusicTracksParallel)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// A track from a warm cache: what every start after the first pays.
static void BM_MusicTrackFromCache(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "hc_audio_bench_cache";
    hc::content::loadOrMakeMusicTrack(0, dir);
    for (auto _ : state) benchmark::DoNotOptimize(hc::content::loadOrMakeMusicTrack(0, dir));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MusicTrackFromCache)->Unit(benchmark::kMillisecond);

static void BM_AllSounds(benchmark::State& state) {
    for (auto _ : state)
        for (const auto& name : hc::content::soundNames())
            benchmark::DoNotOptimize(hc::content::makeSound(name));
}
BENCHMARK(BM_AllSounds)->Unit(benchmark::kMillisecond)->Iterations(3);

// One frame's update with many sources and one-shots playing on the silent backend.
static void BM_EngineUpdate(benchmark::State& state) {
    hc::AudioEngine audio;
    const hc::AudioClip clip = hc::AudioClip::fromSamples("c", std::vector<std::int16_t>(44100, 0), 1, 44100);
    for (int i = 0; i < state.range(0); ++i) {
        const hc::SourceId s = audio.createSource();
        audio.setClip(s, clip);
        audio.setLoop(s, true);
        audio.play(s);
    }
    for (auto _ : state) audio.update(1.0 / 60);
}
BENCHMARK(BM_EngineUpdate)->Arg(16)->Arg(128);
BENCHMARK_MAIN();
