/*
 * Ties test resources to scope: one class owns a temporary directory, the other listens to the
 * services log until it is destroyed. The byte functions report no errors themselves, and reading
 * a missing file gives an empty string.
 */
#pragma once
// Small helpers shared by the services tests: a scratch directory and a log recorder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/services/log_sink.hpp"

namespace hc::testing {

class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "hc_services_XXXXXX").string();
        // mkdtemp fills in the X characters in place, so pattern holds the real directory name
        // afterwards.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        // A test may have removed write permission, which would block deletion. The error_code
        // overloads keep the destructor from throwing.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

inline std::string readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
    // Truncation replaces earlier content, and the stream's destructor flushes and closes the
    // file.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Records every line sent to the services log while alive.
class LogRecorder {
  public:
    LogRecorder() {
        // The sink captures this, so the recorder cannot be copied and must unregister on
        // destruction. That installs an empty sink, not a former one, so recorders should not
        // overlap.
        services::setLogSink([this](int level, std::string_view text) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(level, std::string(text));
        });
    }
    ~LogRecorder() { services::setLogSink({}); }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    // Returns a copy made under the lock, so count and all can loop without holding the mutex.
    std::vector<std::pair<int, std::string>> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    int count(int level) const {
        int n = 0;
        for (const auto& [l, text] : lines()) n += l == level;
        return n;
    }
    std::string all() const {
        std::string out;
        for (const auto& [l, text] : lines()) out += std::to_string(l) + ": " + text + "\n";
        return out;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::pair<int, std::string>> lines_;
};

}  // namespace hc::testing
