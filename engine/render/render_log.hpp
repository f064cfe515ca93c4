#pragma once
// Where the render layer's diagnostics go. Defaults to stderr; the engine points it at
// its own log once the core is up, so the launch screens' log switch covers these lines.
#include <functional>
#include <string_view>

namespace hc::render {

enum class LogLevel { Info, Warning, Error };
using LogSink = std::function<void(LogLevel, std::string_view)>;

// An empty sink silences the render layer.
void setLogSink(LogSink sink);
LogSink defaultLogSink();  // stderr
void log(LogLevel level, std::string_view text);

}  // namespace hc::render
