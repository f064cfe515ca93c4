// The numbers of the command line: refused unless finite and within what a run can honour,
// with a short reason.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/reflect.hpp"

// POSIX leaves this declaration to the program; passing it on gives the child the test's own
// environment.
extern char** environ;

namespace hc::app {
namespace {

namespace fs = std::filesystem;

// A status of -1 means the program did not start or did not exit normally, so a crash cannot pass
// for an expected exit code.
struct Outcome {
    int status = -1;
    std::string err;
};

Outcome housecat(std::vector<std::string> args) {
    args.insert(args.begin(), HC_BINARY_DIR "/app/housecat");
    std::vector<char*> argv;
    // These pointers reach into the strings of args, which must not change until the spawn is
    // done. The list ends with a null pointer, as the call requires.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The process id keeps test processes running side by side from sharing a file.
    const fs::path err = fs::temp_directory_path() / ("hc_cli_" + std::to_string(::getpid()) + ".txt");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    // A file takes any amount of error text, whereas an unread pipe could fill up and block the
    // child while waitpid waits for it.
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Outcome r;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
        int ws = 0;
        waitpid(pid, &ws, 0);
        r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    std::ifstream in(err);
    std::stringstream ss;
    ss << in.rdbuf();
    r.err = ss.str();
    fs::remove(err);
    return r;
}

TEST(CommandLine, NumbersARunCannotHonourAreRefusedShortly) {
    // Covers non-finite, huge, negative, zero, fractional and malformed values. The seed
    // 18446744073709551616 is 2^64, one more than 64 unsigned bits hold.
    const std::vector<std::vector<std::string>> cases = {
        {"--seconds", "nan"},     {"--fixed-dt", "nan"},    {"--seconds", "1e308"},
        {"--seconds", "inf"},     {"--seconds", "-1"},      {"--frames", "99999999999999999999"},
        {"--frames", "2.5"},      {"--frames", "-1"},       {"--seed", "18446744073709551616"},
        {"--seed", "-1"},         {"--seed", "0x10"},       {"--fixed-dt", "1e308"},
        {"--fixed-dt", "0"},      {"--memory-mb", "1e308"}, {"--memory-mb", "0"},
        {"--seconds", "1.5junk"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--headless"};
        args.insert(args.end(), c.begin(), c.end());
        const Outcome r = housecat(args);
        EXPECT_EQ(r.status, 2) << c[0] << " " << c[1] << ": " << r.err;
        // The message has to name the option that was refused, not merely fail.
        EXPECT_NE(r.err.find(c[0] + ": expected"), std::string::npos) << c[0] << " " << c[1] << ": " << r.err;
        EXPECT_LT(r.err.size(), 200u) << c[0] << " " << c[1] << ": " << r.err;
    }
}

TEST(CommandLine, TheLargestSeedAndOrdinaryNumbersRun) {
    const Outcome r =
        housecat({"--headless", "--seed", "18446744073709551615", "--frames", "2", "--fixed-dt", "0.02"});
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(CommandLine, AutoplayWithoutASceneGoesForTheFirstLevel) {
    const fs::path dump =
        fs::temp_directory_path() / ("hc_cli_autoplay_" + std::to_string(::getpid()) + ".json");
    // Two frames are no finished level: the exit status says so, the dump says where it played.
    const Outcome r = housecat({"--headless", "--autoplay", "--frames", "2", "--dump", dump.string()});
    EXPECT_EQ(r.status, 1) << r.err;
    std::ifstream in(dump);
    // With exceptions off, a missing or broken dump yields a discarded value, which the is_object
    // check reports as a plain test failure.
    const Json d = Json::parse(in, nullptr, false);
    // Removed before the assertion, which may leave the test early.
    fs::remove(dump);
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["scene"], "dum1");
    EXPECT_EQ(d["autoplay"]["finished"], false);
}

}  // namespace
}  // namespace hc::app
