/*
 * Keeps one process-wide generator with its last seed and maps its raw 64-bit output onto int and
 * float ranges.
 */
#include "engine/core/random.hpp"

#include <utility>

namespace hc {
namespace {
uint64_t g_seed = 12345;
std::mt19937_64 g_engine(g_seed);
}  // namespace

void Random::seed(uint64_t s) {
    g_seed = s;
    g_engine.seed(s);
}
uint64_t Random::currentSeed() {
    return g_seed;
}
std::mt19937_64& Random::engine() {
    return g_engine;
}

int Random::range(int lo, int hi) {
    if (lo > hi) std::swap(lo, hi);
    // Our own mapping keeps results identical across standard libraries.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    // Bounds 3 and 5 give span 3, so r is 0 to 2; the full int range gives 2^32, which still fits.
    uint64_t r = g_engine() % span;
    return static_cast<int>(static_cast<int64_t>(lo) + static_cast<int64_t>(r));
}

float Random::range(float lo, float hi) {
    // The shift leaves 53 bits, which a double holds exactly.
    double u = static_cast<double>(g_engine() >> 11) * (1.0 / 9007199254740991.0);  // [0,1]
    return static_cast<float>(lo + (hi - lo) * u);
}

float Random::value() {
    return range(0.0f, 1.0f);
}

}  // namespace hc
