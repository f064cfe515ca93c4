#pragma once
// Where the services module writes its diagnostic lines. Defaults to stderr; the engine log can be
// plugged in with setLogSink so services stay free of the core library.
#include <functional>
#include <string_view>

namespace hc::services {

// Same order as the engine log's levels.
enum LogLevel : int { kLogDebug = 0, kLogInfo = 1, kLogWarning = 2, kLogError = 3 };

using LogSink = std::function<void(int level, std::string_view text)>;

// An empty function restores the stderr sink. Safe to call from any thread.
void setLogSink(LogSink sink);

void logLine(int level, std::string_view text);

}  // namespace hc::services
