// Profile store costs: reads come from the in-memory mirror; each write is a committed, fsynced
// transaction on a file store (in $TMPDIR, or the directory named by HC_BENCH_DIR to measure a
// particular disk).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/profile_store.hpp"

namespace {

namespace fs = std::filesystem;

class BenchDir {
  public:
    BenchDir() {
        const char* base = std::getenv("HC_BENCH_DIR");
        std::string pattern =
            ((base && *base) ? fs::path(base) : fs::temp_directory_path()) / "hc_bench_XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~BenchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    fs::path file() const { return path_ / "profile.db"; }

  private:
    fs::path path_;
};

// A store shaped like a played profile: about 300 keys of all three types.
void fill(hc::ProfileStore& s) {
    s.transaction([&] {
        for (int i = 0; i < 280; ++i) s.setInt("key" + std::to_string(i), i);
        for (int i = 0; i < 10; ++i) s.setFloat("float" + std::to_string(i), 0.1f * static_cast<float>(i));
        for (int i = 0; i < 10; ++i) s.setString("string" + std::to_string(i), "value " + std::to_string(i));
    });
}

std::vector<std::string> keyNames(int n) {
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back("key" + std::to_string(i));
    return keys;
}

void BM_ReadInt(benchmark::State& state) {
    BenchDir dir;
    hc::ProfileStore s(dir.file());
    fill(s);
    const auto keys = keyNames(280);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.getInt(keys[i]));
        i = (i + 1) % keys.size();
    }
}
BENCHMARK(BM_ReadInt);

void BM_ReadString(benchmark::State& state) {
    BenchDir dir;
    hc::ProfileStore s(dir.file());
    fill(s);
    for (auto _ : state) benchmark::DoNotOptimize(s.getString("string3"));
}
BENCHMARK(BM_ReadString);

void BM_WriteIntCommitted(benchmark::State& state) {
    BenchDir dir;
    hc::ProfileStore s(dir.file());
    fill(s);
    std::int32_t v = 0;
    for (auto _ : state) s.setInt("coins", ++v);
    if (!s.saving()) state.SkipWithError("store stopped saving");
}
BENCHMARK(BM_WriteIntCommitted)->Unit(benchmark::kMicrosecond);

void BM_WriteStringCommitted(benchmark::State& state) {
    BenchDir dir;
    hc::ProfileStore s(dir.file());
    fill(s);
    int v = 0;
    for (auto _ : state) s.setString("beforeTime", std::to_string(1700000000000LL + ++v));
    if (!s.saving()) state.SkipWithError("store stopped saving");
}
BENCHMARK(BM_WriteStringCommitted)->Unit(benchmark::kMicrosecond);

// Writing the value a key already holds is answered from the mirror.
void BM_WriteUnchanged(benchmark::State& state) {
    BenchDir dir;
    hc::ProfileStore s(dir.file());
    fill(s);
    s.setInt("single", 1);
    for (auto _ : state) s.setInt("single", 1);
}
BENCHMARK(BM_WriteUnchanged);

// One transaction for 100 writes (as the first-run blocks do).
void BM_Batch100Writes(benchmark::State& state) {
    BenchDir dir;
    hc::ProfileStore s(dir.file());
    fill(s);
    const auto keys = keyNames(100);
    std::int32_t v = 0;
    for (auto _ : state) {
        ++v;
        s.transaction([&] {
            for (const auto& k : keys) s.setInt(k, v);
        });
    }
    if (!s.saving()) state.SkipWithError("store stopped saving");
}
BENCHMARK(BM_Batch100Writes)->Unit(benchmark::kMicrosecond);

void BM_WriteIntInMemoryStore(benchmark::State& state) {
    hc::ProfileStore s;
    fill(s);
    std::int32_t v = 0;
    for (auto _ : state) s.setInt("coins", ++v);
}
BENCHMARK(BM_WriteIntInMemoryStore);

// Opening checks integrity and schema and loads the mirror.
void BM_OpenStore(benchmark::State& state) {
    BenchDir dir;
    {
        hc::ProfileStore s(dir.file());
        fill(s);
    }
    for (auto _ : state) {
        hc::ProfileStore s(dir.file());
        benchmark::DoNotOptimize(s.getInt("key1"));
    }
}
BENCHMARK(BM_OpenStore)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
