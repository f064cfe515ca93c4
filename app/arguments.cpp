/*
 * Turns the text of a command-line option into a verdict: an empty string accepts it, anything
 * else is the message to show.
 */
#include "app/arguments.hpp"

#include <fmt/format.h>
#include <cmath>
#include <cstdlib>

#include "engine/core/input_limits.hpp"

namespace hc::app {

namespace {
std::string num(double v) {
    // Whole bounds are spelled out, so 1e7 reads 10000000 where {:g} would give 1e+07; a bound
    // like 0.0001 takes {:g}.
    return v == std::floor(v) && std::fabs(v) < 1e15 ? fmt::format("{:.0f}", v) : fmt::format("{:g}", v);
}
}  // namespace

std::string checkNumber(const std::string& text, double lo, double hi, bool whole, const char* what) {
    const std::string expected =
        fmt::format("expected {}{} from {} to {}", whole ? "a whole number of " : "", what, num(lo), num(hi));
    const std::string got = ", not \"" + excerpt(text, 24) + "\"";
    char* end = nullptr;
    // Empty text skips strtod and leaves `end` null, so the emptiness test below must come first.
    const double v = text.empty() ? 0 : std::strtod(text.c_str(), &end);
    // The whole text, with nothing after the number (a NUL byte included).
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v) || v < lo || v > hi ||
        (whole && v != std::floor(v)))
        return expected + got;
    return {};
}

std::string checkSeed(const std::string& text) {
    static const std::string kMax = "18446744073709551615";
    bool digits = !text.empty() && text.size() <= kMax.size();
    for (char c : text) digits = digits && c >= '0' && c <= '9';
    // Digit strings of equal length sort as their values do, so 18446744073709551616 is refused on
    // its last digit without overflowing anything.
    if (digits && text.size() == kMax.size() && text > kMax) digits = false;
    return digits ? std::string()
                  : "expected a whole number from 0 to 2^64 - 1, not \"" + excerpt(text, 24) + "\"";
}

}  // namespace hc::app
