// The game as a fresh process: how long until a scene's first frame is done, and how much memory
// the run took at its peak. Each iteration starts `housecat` anew (headless, or windowed through
// SDL's offscreen driver) for one frame (or a few seconds) and waits for it to quit.
//
// "Time" is the wall time of the whole process; the `peak_mib` counter is its largest resident
// set. What a scene costs to reach is its time beyond the smallest scene's (consent).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
    bool ok = false;
    long peakKiB = 0;
    double wallMs = 0;
    double cpuMs = 0;  // user + system, all of the child's threads
};

double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

double ms(const timeval& t) {
    return 1e3 * static_cast<double>(t.tv_sec) + 1e-3 * static_cast<double>(t.tv_usec);
}

// A throwaway profile: a windowed run would otherwise open the player's own.
std::string scratchProfile() {
    return (std::filesystem::temp_directory_path() / ("housecat-bench-" + std::to_string(getpid()) + ".db"))
        .string();
}

Run runHousecat(const std::vector<std::string>& args, bool windowed) {
    const std::string profile = scratchProfile();
    std::vector<std::string> store{HC_HOUSECAT, "--profile", profile};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : store) argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
    if (windowed) envStore.emplace_back("SDL_VIDEODRIVER=offscreen");
    std::vector<char*> envp;
    for (auto& s : envStore) envp.push_back(s.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const double start = nowMs();
    const int rc = posix_spawn(&pid, HC_HOUSECAT, &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    Run r;
    if (rc != 0) return r;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return r;
    r.wallMs = nowMs() - start;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    r.peakKiB = usage.ru_maxrss;
    r.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    std::error_code ec;
    std::filesystem::remove(profile, ec);
    return r;
}

// Runs housecat once per iteration and reports the highest peak memory of the runs.
void timeRuns(benchmark::State& state, std::vector<std::string> args, bool windowed) {
    if (!windowed) args.insert(args.begin(), "--headless");
    long peak = 0;
    for (auto _ : state) {
        Run r = runHousecat(args, windowed);
        if (!r.ok) {
            state.SkipWithError("housecat did not run to its end");
            return;
        }
        peak = std::max(peak, r.peakKiB);
    }
    state.counters["peak_mib"] = static_cast<double>(peak) / 1024.0;
}

void firstFrame(benchmark::State& state, const char* scene, bool windowed) {
    timeRuns(state, {"--scene", scene, "--frames", "1", "--seed", "1"}, windowed);
}

// Peak memory of a level played for a while: the music started, the first sounds made.
void playedFor(benchmark::State& state, const char* scene, bool windowed) {
    timeRuns(state, {"--scene", scene, "--seconds", windowed ? "3" : "10", "--seed", "1"}, windowed);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// What a scene's first frame costs beyond the smallest scene's, paired: each iteration runs both
// (the order alternating), so a change in the machine's load falls on both runs of a pair. The
// time shown is the median difference of wall times; `cpu_ms` the same for the processor time.
void firstFrameBeyond(benchmark::State& state, const char* scene, bool windowed) {
    std::vector<std::string> args{"--frames", "1", "--seed", "1"};
    if (!windowed) args.insert(args.begin(), "--headless");
    auto with = [&](const char* name) {
        std::vector<std::string> a = args;
        a.insert(a.end(), {"--scene", name});
        return a;
    };
    std::vector<double> wall, cpu;
    bool sceneFirst = false;
    for (auto _ : state) {
        Run base, run;
        if (sceneFirst) run = runHousecat(with(scene), windowed);
        base = runHousecat(with("consent"), windowed);
        if (!sceneFirst) run = runHousecat(with(scene), windowed);
        sceneFirst = !sceneFirst;
        if (!base.ok || !run.ok) {
            state.SkipWithError("housecat did not run to its end");
            return;
        }
        wall.push_back(run.wallMs - base.wallMs);
        cpu.push_back(run.cpuMs - base.cpuMs);
        state.SetIterationTime(std::max(0.0, wall.back()) / 1e3);
    }
    state.counters["wall_ms"] = median(wall);
    state.counters["cpu_ms"] = median(cpu);
}

BENCHMARK_CAPTURE(firstFrame, headless_consent, "consent", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(firstFrame, headless_dum1, "dum1", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(firstFrame, window_consent, "consent", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(firstFrame, window_dum1, "dum1", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(firstFrameBeyond, headless_dum1, "dum1", false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(40);
BENCHMARK_CAPTURE(playedFor, headless_dum1, "dum1", false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(playedFor, window_dum1, "dum1", true)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
