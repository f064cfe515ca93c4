/*
 * Makes each sound effect by name and checks its format, length, loudness and clipping, that it
 * comes out the same twice, and that looping ones join smoothly. The effects are mono, so the
 * helpers and the loop test treat neighbouring samples as neighbours in time. Limits are relative
 * to full scale, 32768.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "content/audio/audio_catalogue.hpp"

namespace hc::content {
namespace {

double rms(const std::vector<std::int16_t>& s) {
    double e = 0;
    for (auto v : s) e += static_cast<double>(v) * v;
    // The divisor is at least 1, so an empty clip gives 0, which fails the loudness check instead
    // of dividing by zero.
    return std::sqrt(e / std::max<std::size_t>(1, s.size())) / 32768.0;
}

double clippedFraction(const std::vector<std::int16_t>& s) {
    std::size_t n = 0;
    for (auto v : s) n += std::abs(static_cast<int>(v)) >= 32734;  // within 0.1 % of full scale
    return static_cast<double>(n) / std::max<std::size_t>(1, s.size());
}

TEST(Sounds, EveryEffectIsMadeAudibleAndInRange) {
    const auto& names = soundNames();
    ASSERT_GE(names.size(), 40u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const AudioClip c = makeSound(name);
        EXPECT_EQ(c.name(), name);
        EXPECT_EQ(c.channels(), 1);
        EXPECT_EQ(c.sampleRate(), 44100);
        EXPECT_GE(c.length(), 0.05);
        EXPECT_LE(c.length(), 2.0);
        const auto s = c.toInt16();
        EXPECT_GT(rms(s), 0.02);  // clearly audible, not a whisper
        // Fewer than one sample in a thousand: a clip of one second may have 44 of its 44100 near
        // full scale, but not 45.
        EXPECT_LT(clippedFraction(s), 0.001);
    }
    EXPECT_THROW(makeSound("no_such_sound"), std::out_of_range);
    EXPECT_FALSE(hasSound("no_such_sound"));
}

TEST(Sounds, SameBytesEveryTimeAndVariantsDiffer) {
    for (const std::string& name : soundNames())
        EXPECT_EQ(makeSound(name).toInt16(), makeSound(name).toInt16()) << name;
    EXPECT_NE(makeSound("meow1").toInt16(), makeSound("meow2").toInt16());
    EXPECT_NE(makeSound("star1").toInt16(), makeSound("star3").toInt16());
}

TEST(Sounds, LoopsJoinWithoutAClick) {
    for (const std::string& name : soundNames()) {
        if (!soundLoops(name)) continue;
        SCOPED_TRACE(name);
        const auto s = makeSound(name).toInt16();
        // The step from the last sample back to the first is like the steps around it (10 ms either side).
        int local = 0;
        // Reaches back to s[size - 441], so a loop needs at least 441 samples; the 0.05 s minimum
        // checked above means 2205.
        for (std::size_t i = 1; i < 441; ++i) {
            local = std::max(local, std::abs(s[i] - s[i - 1]));
            local = std::max(local, std::abs(s[s.size() - i] - s[s.size() - i - 1]));
        }
        EXPECT_LE(std::abs(s.front() - s.back()), 2 * local + 64);
        // Two zero ends would pass the step check with a jump of 0, so that case is ruled out
        // separately.
        EXPECT_GT(std::abs(s.front()) + std::abs(s.back()), 0) << "a loop that fades to silence has a gap";
    }
}

}  // namespace
}  // namespace hc::content
