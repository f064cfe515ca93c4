// The long versions of the profile store's crash and race tests; prints what it saw and exits 1 when
// anything was lost. Run through tests/stress/profile_stress.sh.
//
//   profile_stress [--writer-kills N] [--level-end-kills N] [--pairs N] [--game-ends N] [--seed S]
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/services/log_sink.hpp"
#include "engine/services/profile_cli.hpp"
#include "engine/services/profile_store.hpp"
#include "tests/engine/services/process_util.hpp"
#include "tests/engine/services/profile_files.hpp"
#include "tests/game/gameplay/end_fixture.hpp"

namespace {

using namespace hc;
using hc::testing::Child;
using hc::testing::intsIn;
using hc::testing::seed;
using hc::testing::Signal;
namespace fs = std::filesystem;
using Ints = hc::testing::ProfileInts;

// Owns a new directory directly under the system's temporary path and deletes it with everything
// in it when it goes out of scope, so each test starts with no profile there.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "hc_stress_XXXXXX").string();
        // mkdtemp writes the chosen name over the six X's in place, so it needs the string's own
        // writable buffer.
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~TempDir() {
        // With an error code remove_all does not throw on a failed delete, which in a destructor
        // would end the program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    fs::path operator/(const std::string& name) const { return path_ / name; }

  private:
    fs::path path_;
};

// Runs a profile command inside the calling process with empty input; its output is dropped and
// the exit code is the only result.
int tool(const std::vector<std::string>& args) {
    std::istringstream in;
    std::ostringstream out, err;
    return runProfileCommand(args, in, out, err);
}

// Write j of a round: a key of eight, every fifth one a transaction of three keys.
void applyWrite(ProfileStore& s, int round, int j) {
    // Round 3, write 7 gives 300007, so a value in the file names the write it came from. This
    // holds while j stays below 100000, and fits an int up to round 21473.
    const int v = round * 100000 + j;
    // Writes 4, 9, 14 and so on give t0 to t2 one common value, so a transaction kept only in part
    // matches no state that after() builds.
    if (j % 5 == 4) {
        s.transaction([&] {
            for (int t = 0; t < 3; ++t) s.setInt("t" + std::to_string(t), v);
        });
    } else {
        s.setInt("k" + std::to_string(j % 8), v);
    }
}

// Replays the first `writes` writes of a round on a copy of `state`, without a store. Keys, values
// and the split by five must stay the same as in applyWrite; zero writes give the state back
// unchanged.
Ints after(Ints state, int round, int writes) {
    for (int j = 0; j < writes; ++j) {
        const int v = round * 100000 + j;
        if (j % 5 == 4)
            for (int t = 0; t < 3; ++t) state["t" + std::to_string(t)] = v;
        else
            state["k" + std::to_string(j % 8)] = v;
    }
    return state;
}

// A writer killed at a random moment: every write it saw return must be in the file.
bool writerKills(int kills, std::mt19937& rng) {
    TempDir dir;
    const fs::path file = dir / "profile.db";
    Ints committed;
    long acknowledged = 0;
    int whileWriting = 0, lost = 0;
    for (int round = 0; round < kills; ++round) {
        int fds[2];
        if (pipe(fds) != 0) std::abort();
        Child writer([&] {
            close(fds[0]);
            ProfileStore s(file);
            for (int j = 0;; ++j) {
                applyWrite(s, round, j);
                if (!s.saving()) return 2;
                // The index is reported only once applyWrite has returned. A pipe takes so few
                // bytes in one piece, so the reader gets whole ints.
                if (write(fds[1], &j, sizeof j) != sizeof j) return 4;
            }
        });
        // Leaves the writer process with the only write end, so if it dies early the first drain
        // sees the end of the pipe at once and does not sit out its five seconds.
        close(fds[1]);
        int reported = 0;
        // Takes up to 256 waiting indices and keeps the last one; they count from 0, so a last
        // index of 41 means 42 returned writes. False means a timeout, the end of the pipe or an
        // error.
        auto drain = [&](int timeoutMs) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0) return false;
            int buf[256];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) return false;
            reported = buf[n / static_cast<ssize_t>(sizeof(int)) - 1] + 1;
            return true;
        };
        if (round % 2 == 0) drain(5000);  // half the kills wait for the first returned write
        usleep(std::uniform_int_distribution<unsigned>(0, 40000)(rng));
        writer.kill();
        // Waiting before the last drains means no more reports can arrive, so the loop empties the
        // pipe for good and `reported` is final.
        const int status = writer.wait();
        while (drain(0)) {
        }
        close(fds[0]);
        // 128 + SIGKILL is the status of a writer that was killed. Its own exits, 2 when the store
        // stops saving and 4 when the pipe fails, end the test.
        if (status != 128 + SIGKILL) {
            std::printf("writer round %d ended by itself (%d)\n", round, status);
            return false;
        }
        whileWriting += reported > 0;
        acknowledged += reported;
        const Ints got = intsIn(file);
        // With 7 reported writes the file must hold exactly writes 0 to 6, or 0 to 7: the kill can
        // fall after write 7 is stored but before its index is sent.
        if (got != after(committed, round, reported) && got != after(committed, round, reported + 1)) {
            ++lost;
            std::printf("writer round %d: the file does not hold the %d returned writes\n", round, reported);
        }
        // The next round builds on what the file really holds, so an unreported last write is
        // carried on and one loss is not counted again in later rounds.
        committed = got;
    }
    std::printf("writer kills: %d kills (%d while writing), %ld acknowledged writes checked, %d lost\n",
                kills, whileWriting, acknowledged, lost);
    return lost == 0;
}

// A game killed around its level end: coins, stars and the unlock are all there or none is. A few
// rounds without a kill first measure how long the end takes, so the kills fall around its commit.
bool levelEndKills(int kills, std::mt19937& rng) {
    TempDir dir;
    const fs::path file = dir / "profile.db";
    constexpr int kSkore = 301;
    constexpr int kCalibration = 10;
    std::vector<long> tookUs;
    long windowUs = 0;
    int all = 0, none = 0, partial = 0;
    for (int round = -kCalibration; round < kills; ++round) {
        // Rounds -10 to -1 are the calibration. The round number goes into the file as well, so
        // the check below can tell that it reads this round's profile.
        seed(file, {{"round", round}, {"coins", 100}, {"level2", 0}, {"level3", 4}});
        Signal started, ended;
        Child game([&] {
            game::test::EndLevel l("dum2");
            ProfileStore store(file);
            Prefs::use(&store);
            l.frames(1);
            // Raised after the level is loaded and has run a frame on the store, so neither the
            // measured time nor the kill delay includes the loading.
            started.raise();
            l.cat->skore = kSkore;
            l.finishHouse();
            l.frames(1);
            ended.raise();
            for (;;) pause();  // stay alive: the kill ends every round
            return 0;
        });
        if (!started.await()) return false;
        const auto t0 = std::chrono::steady_clock::now();
        if (round < 0) {
            if (!ended.await()) return false;
            tookUs.push_back(
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0)
                    .count());
            if (round == -1) {
                std::sort(tookUs.begin(), tookUs.end());
                // One and a half times the median, so kills also land after the end is done: a
                // median of 4000 us gives a window of 6001 us.
                windowUs = tookUs[tookUs.size() / 2] * 3 / 2 + 1;
            }
            continue;
        }
        usleep(static_cast<useconds_t>(std::uniform_int_distribution<long>(0, windowUs)(rng)));
        game.kill();
        game.wait();
        const Ints got = intsIn(file);
        const bool before = got.at("coins") == 100 && got.at("level2") == 0 && got.at("level3") == 4;
        // A paid end turns 100 coins into 401, level2 from 0 to 2 and level3 from 4 to 0. A mix of
        // old and new values matches neither state and counts as partial.
        const bool paid = got.at("coins") == 100 + kSkore && got.at("level2") == 2 && got.at("level3") == 0;
        if (got.at("round") != round || !(before || paid)) {
            ++partial;
            std::printf("level-end round %d: coins %d, level2 %d, level3 %d\n", round, got.at("coins"),
                        got.at("level2"), got.at("level3"));
        }
        all += paid;
        none += before;
    }
    std::printf(
        "level-end kills: %d kills within %ld us of the end's start (%d after the end, %d before it), "
        "%d partial\n",
        kills, windowUs, all, none, partial);
    return partial == 0;
}

// Two `housecat profile set` at the same moment, half on a new path: both acknowledged, both kept.
bool racingPairs(int pairs) {
    int acknowledged = 0, refused = 0, lost = 0;
    for (int pair = 0; pair < pairs; ++pair) {
        TempDir dir;
        const fs::path file = dir / "profile.db";
        // Even pairs leave the path empty, so both writers also race to create the profile; odd
        // pairs start from a seeded one.
        const bool fresh = pair % 2 == 0;
        if (!fresh) seed(file, {{"coins", 100}});
        // Both children wait on this one signal, so their start-up time does not pull the two
        // writes apart.
        Signal go;
        auto writer = [&](const char* key) {
            if (!go.await()) return 9;
            return tool({"--profile", file.string(), "set", key, "int", std::to_string(pair)});
        };
        Child a([&] { return writer("a"); });
        Child b([&] { return writer("b"); });
        go.raise();
        const int codeA = a.wait(), codeB = b.wait();
        const Ints got = intsIn(file);
        for (auto [code, key] : {std::pair{codeA, "a"}, std::pair{codeB, "b"}}) {
            // A refused write may be missing from the file, so it is not counted as lost, but it
            // still fails the test at the end.
            if (code != 0) {
                ++refused;
                continue;
            }
            ++acknowledged;
            if (!got.count(key) || got.at(key) != pair) ++lost;
        }
        // The racing writers must also keep what was in the profile before them.
        if (!fresh && got.count("coins") == 0) ++lost;
    }
    std::printf(
        "racing writer pairs: %d pairs (%d on a new path), %d writes acknowledged, %d refused, %d lost\n",
        pairs, (pairs + 1) / 2, acknowledged, refused, lost);
    return lost == 0 && refused == 0;
}

// Two games on one profile, each finishing level after level at the same time as the other.
bool twoGames(int endsEach, unsigned seedValue) {
    TempDir dir;
    const fs::path file = dir / "profile.db";
    seed(file, {{"coins", 100}, {"level2", 4}});
    Signal go;
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    // Runs in each child. The salt gives the two games different scores that the same seed
    // repeats.
    auto game = [&](unsigned salt) {
        close(fds[0]);
        std::mt19937 rng(seedValue + salt);
        if (!go.await()) return 9;
        long paid = 0;
        // One store for the whole run, as a game keeps it: its mirror goes stale behind the other game.
        ProfileStore store(file);
        for (int n = 0; n < endsEach; ++n) {
            game::test::EndLevel l("dum2");
            Prefs::use(&store);
            const int skore = std::uniform_int_distribution<int>(0, 500)(rng);
            l.frames(1);
            l.cat->skore = skore;
            l.finishHouse();
            l.frames(1);
            // The score is added to `paid` only after the flush succeeds, so the total covers only
            // ends the store has reported as written.
            if (!store.flush(5000)) return 2;
            paid += skore;
            // Detaches the store before this level is destroyed and the next one is built, and
            // before the store itself goes away on return.
            Prefs::use(nullptr);
        }
        return write(fds[1], &paid, sizeof paid) == sizeof paid ? 0 : 4;
    };
    Child a([&] { return game(1); });
    Child b([&] { return game(2); });
    // Without this a read below would wait forever if a game ended without sending its total.
    close(fds[1]);
    go.raise();
    const int codeA = a.wait(), codeB = b.wait();
    long paidA = 0, paidB = 0;
    // The totals may arrive in either order; only their sum is used.
    const bool readA = read(fds[0], &paidA, sizeof paidA) == sizeof paidA;
    const bool readB = read(fds[0], &paidB, sizeof paidB) == sizeof paidB;
    close(fds[0]);
    if (codeA != 0 || codeB != 0 || !readA || !readB) {
        std::printf("two games: a game failed (%d, %d)\n", codeA, codeB);
        return false;
    }
    const long expected = 100 + paidA + paidB;
    const long coins = intsIn(file).at("coins");
    // A flag, not a count: the sum shows that coins are missing or extra, but not how many updates
    // went wrong.
    const long lostUpdates = coins == expected ? 0 : 1;
    std::printf(
        "two games on one profile: 2 x %d level ends, coins 100 + %ld + %ld = %ld expected, %ld in the "
        "file, %ld lost updates\n",
        endsEach, paidA, paidB, expected, coins, lostUpdates);
    return lostUpdates == 0;
}

}  // namespace

// Reads the options as pairs of flag and value, then runs the four tests in turn; exits 0 when all
// pass, 1 when one fails and 2 on an unknown option.
int main(int argc, char** argv) {
    int writerKillCount = 1000, levelEndKillCount = 1000, pairCount = 500, gameEnds = 100;
    unsigned seedValue = std::random_device{}();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (flag == "--writer-kills")
            writerKillCount = value;
        else if (flag == "--level-end-kills")
            levelEndKillCount = value;
        else if (flag == "--pairs")
            pairCount = value;
        else if (flag == "--game-ends")
            gameEnds = value;
        else if (flag == "--seed")
            seedValue = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    // Printed first so that a run can be repeated with --seed. That repeats the chosen delays and
    // scores, not the exact instant a kill lands. The flush keeps child processes from inheriting
    // buffered text.
    std::printf("seed %u\n", seedValue);
    std::fflush(stdout);
    log::setEnabled(false);
    services::setLogSink([](int, std::string_view) {});
    // The two kill tests draw from this one generator in turn, so another --writer-kills count
    // also changes the delays of the level-end kills.
    std::mt19937 rng(seedValue);
    bool ok = true;
    // The call stands before `&& ok`, so each test runs even when an earlier one has failed.
    ok = writerKills(writerKillCount, rng) && ok;
    std::fflush(stdout);
    ok = levelEndKills(levelEndKillCount, rng) && ok;
    std::fflush(stdout);
    ok = racingPairs(pairCount) && ok;
    std::fflush(stdout);
    ok = twoGames(gameEnds, seedValue) && ok;
    std::printf("%s\n", ok ? "nothing lost" : "SOMETHING WAS LOST");
    return ok ? 0 : 1;
}
