#pragma once
// The one seedable generator every random draw goes through, so replays repeat exactly.
#include <cstdint>
#include <random>

namespace hc {

class Random {
  public:
    static void seed(uint64_t s);
    static uint64_t currentSeed();
    // Whole numbers with both bounds inclusive; bounds in either order.
    static int range(int lo, int hi);
    // Floats in [lo, hi].
    static float range(float lo, float hi);
    static float value();  // [0, 1]
    static std::mt19937_64& engine();
};

}  // namespace hc
