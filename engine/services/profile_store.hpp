#pragma once
// The player profile store: ints, floats and strings under string keys, kept in one SQLite file.
//
// Reads come from an in-memory mirror. Every write is its own committed transaction and returns only
// after the commit is durable (WAL journal, synchronous=FULL), so a crash or a kill never loses a write
// that has returned. A damaged file is moved aside, never overwritten, and a fresh store starts. When the
// file cannot be written the game keeps running on the mirror; the failure is logged once and later
// writes retry quietly.
//
// One store per file per process (concurrent connections in one process are what trips SQLite's WAL
// bugs); use it from one thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

namespace hc {

namespace detail {
struct ProfileConnection;
}

// $XDG_DATA_HOME/housecat/profile.db, else ~/.local/share/housecat/profile.db; empty when neither
// XDG_DATA_HOME nor a home directory is known.
std::filesystem::path defaultProfilePath();

class ProfileStore {
  public:
    enum class Type { Int, Float, String };
    using Value = std::variant<std::int32_t, float, std::string>;

    struct Entry {
        std::string key;
        Value value;
        Type type() const { return static_cast<Type>(value.index()); }
    };

    // The path ":memory:" keeps the store in memory only (tests and tools).
    static constexpr std::string_view kInMemory = ":memory:";

    // Opens (creating if needed) the store at `path`. Never throws for a bad or unwritable file: see the
    // file comment. Throws std::logic_error if this process already has that file open.
    explicit ProfileStore(const std::filesystem::path& path);
    // An in-memory store.
    ProfileStore();
    ~ProfileStore();
    ProfileStore(const ProfileStore&) = delete;
    ProfileStore& operator=(const ProfileStore&) = delete;

    // Absent keys, and keys that hold another type, read as 0, 0.0f, "" (or the fallback).
    std::int32_t getInt(std::string_view key) const { return getInt(key, 0); }
    std::int32_t getInt(std::string_view key, std::int32_t fallback) const;
    float getFloat(std::string_view key) const { return getFloat(key, 0.0f); }
    float getFloat(std::string_view key, float fallback) const;
    std::string getString(std::string_view key) const { return getString(key, {}); }
    std::string getString(std::string_view key, std::string_view fallback) const;
    bool hasKey(std::string_view key) const;
    std::optional<Type> typeOf(std::string_view key) const;

    // A key holds one value of one type: writing another type replaces it.
    void setInt(std::string_view key, std::int32_t value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);
    void deleteKey(std::string_view key);
    void deleteAll();

    // Every key with its value, sorted by key.
    std::vector<Entry> keys() const;

    // Runs `writes` (calls to this store's setters and deleters) as one transaction, committed when it
    // returns, so a crash leaves all of them or none. Nested calls join the outermost one. Reads inside
    // see the new values at once.
    void batch(const std::function<void()>& writes);

    const std::filesystem::path& path() const { return path_; }
    bool inMemory() const { return path_ == kInMemory; }
    // True while everything written so far is committed to the file (or the in-memory database).
    bool saving() const { return state_ == State::Saving; }
    // Where a damaged file found at open was moved to; empty when none was.
    const std::filesystem::path& movedAsidePath() const { return movedAside_; }
    // Runs SQLite's integrity check on the open connection; false when there is none or it fails.
    bool checkIntegrity() const;

    static const char* typeName(Type type);

  private:
    enum class State {
        Saving,   // the file holds every value of the mirror
        Failing,  // writes fail; the mirror is ahead of the file and each write retries
        Off,      // the file must not be touched (a damaged file that could not be moved aside)
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    void openFile();
    void write(std::string_view key, Value value);
    void persistKey(const std::string& key);
    void persistEverything();
    void noteFailure(const std::string& what);
    bool retry();

    std::filesystem::path path_;
    std::filesystem::path movedAside_;
    std::unique_ptr<detail::ProfileConnection> db_;
    State state_ = State::Saving;
    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;
    int batchDepth_ = 0;
    bool batchDeleteAll_ = false;
    std::unordered_set<std::string> batchKeys_;
    bool registered_ = false;
};

}  // namespace hc
