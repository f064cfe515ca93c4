/*
 * Filters log lines by level, keeps a bounded tail of them and echoes the more serious ones to
 * stderr. The switch and both thresholds are atomics read without the lock; g_mutex guards the
 * tail and keeps echoed lines in the same order as stored ones.
 */
#include "engine/core/log.hpp"

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>

namespace hc::log {
namespace {
std::atomic<bool> g_enabled{true};
std::atomic<int> g_min{static_cast<int>(Level::Debug)};
std::atomic<int> g_echo{static_cast<int>(Level::Warning)};
std::mutex g_mutex;
std::deque<std::string> g_recent;
constexpr size_t kRecentMax = 4000;

const char* levelName(Level l) {
    switch (l) {
        case Level::Debug:
            return "debug";
        case Level::Info:
            return "info";
        case Level::Warning:
            return "warning";
        case Level::Error:
            return "error";
    }
    return "?";
}
}  // namespace

void write(Level level, std::string_view text) {
    // A line below g_min is neither stored nor echoed: with g_min at Error and g_echo at Warning,
    // a warning vanishes.
    if (!g_enabled.load() || static_cast<int>(level) < g_min.load()) return;
    std::string line = fmt::format("[{}] {}", levelName(level), text);
    std::lock_guard lock(g_mutex);
    if (static_cast<int>(level) >= g_echo.load()) std::fprintf(stderr, "%s\n", line.c_str());
    g_recent.push_back(std::move(line));
    // With 4000 lines held, the next push makes 4001 and the oldest one goes.
    if (g_recent.size() > kRecentMax) g_recent.pop_front();
}

void setEnabled(bool on) {
    g_enabled = on;
}
bool enabled() {
    return g_enabled;
}
void setMinLevel(Level level) {
    g_min = static_cast<int>(level);
}
void setEcho(Level from) {
    g_echo = static_cast<int>(from);
}

std::vector<std::string> recent() {
    std::lock_guard lock(g_mutex);
    return {g_recent.begin(), g_recent.end()};
}
void clearRecent() {
    std::lock_guard lock(g_mutex);
    g_recent.clear();
}

}  // namespace hc::log
