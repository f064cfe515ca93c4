#pragma once
// Checks of the numbers on the command line: finite, within what a run can honour, and
// refused with a short reason that never prints a huge number back.
#include <string>

namespace hc::app {

// Empty when `text` is a number from `lo` to `hi` (a whole one when `whole`); else the reason.
std::string checkNumber(const std::string& text, double lo, double hi, bool whole, const char* what);
// Empty when `text` is a whole number from 0 to 2^64 - 1.
std::string checkSeed(const std::string& text);

inline constexpr double kMaxRunSeconds = 86400;  // a day of simulated or real time
inline constexpr double kMaxRunFrames = 1e7;
inline constexpr double kMaxMemoryMb = 1 << 24;  // 16 TB

}  // namespace hc::app
