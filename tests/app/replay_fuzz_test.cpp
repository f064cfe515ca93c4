// Seeded random mutations of our own replay scripts: the parser answers each with a script
// that runs or an error naming the file and line, and never crashes (the sanitizer build runs
// this too). HC_FUZZ_ITERATIONS raises the count for a longer local run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/log.hpp"
#include "tests/app/replay_fuzz_body.hpp"
#include "tests/mutate.hpp"

namespace hc::test {
namespace {

TEST(ReplayFuzz, RandomMutationsNeverCrashAndAlwaysExplain) {
    std::vector<std::string> seeds;
    for (const char* f : {"dum1_catch_mouse.txt", "start_to_dum1.txt"}) {
        std::ifstream in(std::string(HC_SOURCE_DIR "/tests/scenes/") + f);
        std::stringstream ss;
        ss << in.rdbuf();
        seeds.push_back(ss.str());
    }
    seeds.push_back(
        "@0.5 key down W # walk\nset HUD Label text \"a # b\"\nexpect HUD Label text \"a # b\"\n"
        "pointer 10 20 down\nclick HUD/Button\nlog done\nmessage HUD Nothing x\n");
    const std::vector<std::string> interesting = {
        "#",   "\"",    "@",        "\n",      " ", "1e309", "nan", "-1", "\\", "\t", std::string(1, '\0'),
        "[[[", "wait ", "frames 3", "key tap "};
    int iterations = 1500;
    if (const char* n = std::getenv("HC_FUZZ_ITERATIONS")) iterations = std::max(1, std::atoi(n));
    std::mt19937 rng(20261225);
    log::setEnabled(false);
    int parsed = 0, refused = 0;
    for (const std::string& seed : seeds) {
        ASSERT_EQ(exerciseReplayText(seed), "") << seed;
        for (int i = 0; i < iterations / static_cast<int>(seeds.size()); ++i) {
            const std::string text = mutateText(seed, rng, interesting);
            const std::string err = exerciseReplayText(text);
            if (err.empty()) {
                ++parsed;
                continue;
            }
            ++refused;
            if (err.rfind("fuzz.txt:", 0) != 0 || err.size() > 300) {
                ADD_FAILURE() << "error without the file and line, or too long: " << err.substr(0, 300);
                break;
            }
        }
    }
    log::setEnabled(true);
    EXPECT_GT(parsed, iterations / 20);
    EXPECT_GT(refused, iterations / 20);
    std::printf("replay fuzz: %d parsed, %d refused\n", parsed, refused);
}

}  // namespace
}  // namespace hc::test
