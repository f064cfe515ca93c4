// Seeded random mutations of host configs: each loads (its bad entries dropped) or is refused
// with an error naming the file, and its answers never crash or flood the game.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/log.hpp"
#include "tests/engine/host/host_config_fuzz_body.hpp"
#include "tests/mutate.hpp"

namespace hc::test {
namespace {

// Each seed must load unchanged; then mutated copies go through exerciseHostConfigText, where an
// empty return counts as loaded and anything else as a refusal. One generator with a fixed seed
// serves both seeds in turn, so a run with the same iteration count draws the same mutations
// again.
TEST(HostConfigFuzz, RandomMutationsNeverCrashAndAlwaysExplain) {
    const std::vector<std::string> seeds = {
        R"({"SetPolicy": "-1", "SetEmail": "help@example.org", "ShowAD_YS": null,
            "ShowAD_JL": {"send": [{"object": "ADSS", "op": "RVCallBack", "arg": "", "after": 0.5}]}})",
        R"({"showInterstitials": true, "rewardVideo": {"seconds": 0.5, "available": true},
            "SetHostEvent": {"send": [{"op": "onAnswer", "arg": "-1"}, {"object": "ADSS", "op": "again"}]}})",
    };
    const std::vector<std::string> interesting = {
        "null",     "true",      "[]",   "{}", "\"send\"", "\"after\": 1e309", "-1",
        "\"ADSS\"", "\"again\"", "[[[[", ",",  ":",        "\"\\u0000\""};
    int iterations = 1500;
    // atoi gives 0 for text that is not a number; max raises that to 1.
    if (const char* n = std::getenv("HC_FUZZ_ITERATIONS")) iterations = std::max(1, std::atoi(n));
    std::mt19937 rng(1225);
    log::setEnabled(false);
    int loaded = 0, refused = 0;
    for (const std::string& seed : seeds) {
        ASSERT_EQ(exerciseHostConfigText(seed), "") << seed;
        for (int i = 0; i < iterations / static_cast<int>(seeds.size()); ++i) {
            const std::string text = mutateText(seed, rng, interesting);
            const std::string err = exerciseHostConfigText(text);
            if (err.empty()) {
                ++loaded;
                continue;
            }
            ++refused;
            // rfind from position 0 can match only at the very start, so this is a prefix test.
            // The break leaves the inner loop, and the next seed still runs.
            if (err.rfind("fuzz.json: ", 0) != 0 || err.size() > 300) {
                ADD_FAILURE() << "error without the file name, or too long: " << err.substr(0, 300);
                break;
            }
        }
    }
    log::setEnabled(true);
    // With 1500 iterations both counts must exceed 75, so neither the accepting nor the refusing
    // path goes nearly unused.
    EXPECT_GT(loaded, iterations / 20);
    EXPECT_GT(refused, iterations / 20);
    std::printf("host config fuzz: %d loaded, %d refused\n", loaded, refused);
}

}  // namespace
}  // namespace hc::test
