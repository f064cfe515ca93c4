// Seeded random mutations of web replies (the geolocation reply, the calendar's records): each
// is read or refused with a short reason, and none crashes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/log.hpp"
#include "tests/game/publisher/web_reply_fuzz_body.hpp"
#include "tests/mutate.hpp"

namespace hc::test {
namespace {

// Each seed is read once unchanged and then mutated 750 times by default, 1500 shared between two
// seeds. The generator starts from a fixed value, so a failure can be repeated with the same
// iteration count.
TEST(WebReplyFuzz, RandomMutationsNeverCrashAndAlwaysExplain) {
    const std::vector<std::string> seeds = {
        R"({"code": 0, "data": {"country": "CN", "province": "Guangdong", "city": "Shenzhen", "ip": "1.2.3.4",
            "server_time": 1700000000}})",
        R"({"specialDays": [{"holiday": true, "name": "New Year", "wage": 3, "after": false,
            "date": "2024-01-01", "rest": 1}]})",
    };
    // Fragments for the mutator that sit at the edges of JSON: a number too large for a double,
    // one below the 64-bit range, a lone surrogate, unclosed arrays and a byte that is not valid
    // UTF-8.
    const std::vector<std::string> interesting = {
        "null",     "true",        "[]",   "{}", "1e309", "-9223372036854775809",
        "\"data\"", "\"\\ud800\"", "[[[[", ",",  ":",     "\xff"};
    int iterations = 1500;
    if (const char* n = std::getenv("HC_FUZZ_ITERATIONS")) iterations = std::max(1, std::atoi(n));
    std::mt19937 rng(31);
    log::setEnabled(false);
    int read = 0, refused = 0;
    for (const std::string& seed : seeds) {
        (void)exerciseWebReplyText(seed);
        for (int i = 0; i < iterations / static_cast<int>(seeds.size()); ++i) {
            // An empty result means that the geolocation reader took the text. The calendar reader
            // runs too, but its verdict is not counted.
            const std::string err = exerciseWebReplyText(mutateText(seed, rng, interesting));
            (err.empty() ? read : refused)++;
            if (err.size() > 400) {
                ADD_FAILURE() << "too long a reason: " << err.substr(0, 300);
                break;
            }
        }
    }
    log::setEnabled(true);
    // Both outcomes must exceed a twentieth of the runs, 75 of 1500, so a mutator that breaks
    // everything or changes next to nothing fails the test.
    EXPECT_GT(read, iterations / 20);
    EXPECT_GT(refused, iterations / 20);
    std::printf("web reply fuzz: %d read, %d refused\n", read, refused);
}

}  // namespace
}  // namespace hc::test
