/*
 * Hands each diagnostic line to one process-wide sink, or writes it to stderr as "[level] text"
 * while that sink is empty.
 */
#include "engine/services/log_sink.hpp"

#include <cstdio>
#include <mutex>
#include <string>

namespace hc::services {
namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

const char* levelName(int level) {
    switch (level) {
        case kLogDebug:
            return "debug";
        case kLogInfo:
            return "info";
        case kLogWarning:
            return "warning";
        default:
            return "error";
    }
}

}  // namespace

void setLogSink(LogSink sink) {
    std::lock_guard lock(sinkMutex());
    currentSink() = std::move(sink);
}

void logLine(int level, std::string_view text) {
    LogSink sink;
    {
        // The sink is copied under the lock and called after it is released, because std::mutex is
        // not recursive: a sink that itself logs or calls setLogSink could otherwise deadlock.
        std::lock_guard lock(sinkMutex());
        sink = currentSink();
    }
    if (sink) {
        sink(level, text);
        return;
    }
    std::string line = std::string("[") + levelName(level) + "] " + std::string(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace hc::services
