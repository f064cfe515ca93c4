#pragma once
// Engine log: levels, a process-wide off switch and a tail of recent lines for dumps.
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace hc::log {

enum class Level { Debug, Info, Warning, Error };

void write(Level level, std::string_view text);

// The launch screens switch the log off for the rest of the process.
void setEnabled(bool on);
bool enabled();
void setMinLevel(Level level);
// Echo to stderr (on by default for warnings and errors only).
void setEcho(Level from);

// The most recent lines (oldest first), kept even when echo is off; empty while disabled.
std::vector<std::string> recent();
void clearRecent();

template <class... A>
void debug(fmt::format_string<A...> f, A&&... a) {
    write(Level::Debug, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void info(fmt::format_string<A...> f, A&&... a) {
    write(Level::Info, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void warn(fmt::format_string<A...> f, A&&... a) {
    write(Level::Warning, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void error(fmt::format_string<A...> f, A&&... a) {
    write(Level::Error, fmt::format(f, std::forward<A>(a)...));
}

}  // namespace hc::log
