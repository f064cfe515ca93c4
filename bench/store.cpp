// Profile store costs: reads come from the in-memory mirror; each write is a committed, fsynced
// transaction on a file store (in $TMPDIR, or the directory named by HC_BENCH_DIR to measure a
// particular disk).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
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

// The game's once-a-frame check for other processes' commits, when nobody committed.
void BM_RefreshNothingNew(benchmark::State& state) {
    BenchDir dir;
    hc::ProfileStore s(dir.file());
    fill(s);
    for (auto _ : state) s.refresh();
}
BENCHMARK(BM_RefreshNothingNew);

// ... and when another process committed one key since the last frame: the mirror is reloaded.
void BM_RefreshAfterAnotherProcessCommitted(benchmark::State& state) {
    BenchDir dir;
    hc::ProfileStore s(dir.file());
    fill(s);
    sqlite3* other = nullptr;  // stands in for the other process: a second connection
    sqlite3_open(dir.file().c_str(), &other);
    int v = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string sql = "UPDATE prefs SET value = " + std::to_string(++v) + " WHERE key = 'key1'";
        sqlite3_exec(other, sql.c_str(), nullptr, nullptr, nullptr);
        state.ResumeTiming();
        s.refresh();
    }
    sqlite3_close(other);
    if (s.getInt("key1") != v) state.SkipWithError("the commit was not seen");
}
BENCHMARK(BM_RefreshAfterAnotherProcessCommitted)->Unit(benchmark::kMicrosecond);

// How long a game's write blocks when another process holds the file's lock: the short bounded wait,
// after which the write is kept for later.
void BM_WriteMeetingAHeldLock(benchmark::State& state) {
    BenchDir dir;
    {
        hc::ProfileStore seed(dir.file());
        fill(seed);
    }
    int ready[2];
    if (pipe(ready) != 0) std::abort();
    const pid_t holder = fork();
    if (holder == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(dir.file().c_str(), &db);
        sqlite3_exec(db, "BEGIN IMMEDIATE; UPDATE prefs SET value = 0 WHERE key = 'key0'", nullptr, nullptr,
                     nullptr);
        char b = 1;
        if (write(ready[1], &b, 1) != 1) std::_Exit(1);
        for (;;) pause();
    }
    char b = 0;
    if (read(ready[0], &b, 1) != 1) std::abort();
    {
        hc::ProfileStore s(dir.file());
        std::int32_t v = 0;
        for (auto _ : state) s.setInt("coins", ++v);
        if (s.saving()) state.SkipWithError("the lock was not met");
        kill(holder, SIGKILL);
        waitpid(holder, nullptr, 0);
    }
    close(ready[0]);
    close(ready[1]);
}
BENCHMARK(BM_WriteMeetingAHeldLock)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
