/*
 * Passes render messages to one replaceable process-wide sink, which starts out printing to
 * stderr.
 */
#include "engine/render/render_log.hpp"

#include <cstdio>
#include <utility>

namespace hc::render {

namespace {
void toStderr(LogLevel level, std::string_view text) {
    const char* tag = level == LogLevel::Error ? "error" : level == LogLevel::Warning ? "warning" : "info";
    // A string_view need not end in a null byte, so its length goes in as the precision.
    std::fprintf(stderr, "[render %s] %.*s\n", tag, static_cast<int>(text.size()), text.data());
}
LogSink& sink() {
    static LogSink s = toStderr;
    return s;
}
}  // namespace

void setLogSink(LogSink s) {
    sink() = std::move(s);
}

LogSink defaultLogSink() {
    return toStderr;
}

void log(LogLevel level, std::string_view text) {
    if (sink()) sink()(level, text);
}

}  // namespace hc::render
