#pragma once
// The player profile store: ints, floats and strings under string keys, kept in one SQLite file that
// several processes may use at once (two games, or a game and `housecat profile`).
//
// Reads come from an in-memory mirror that picks up other processes' commits: refresh() checks once a
// frame, and every write checks under the file's write lock before it changes anything. Writes go to
// the file key by key (an upsert or a delete of that key only, never a rewrite of the whole store) and
// return only after the commit is durable (WAL journal, synchronous=FULL), so a crash or a kill never
// loses a write that has been committed. transaction() groups writes that belong together.
//
// A write that meets another process's lock waits a short, bounded time and is then kept in order with
// the writes after it (which do not wait again while the lock is held), visible in the mirror, and
// committed by a later write or refresh(); it never blocks for long and never deletes what others
// committed. A damaged file is moved aside, never
// overwritten, and a fresh store starts. A path that is not a regular file is refused without being
// opened for reading. When the file cannot be written the mirror keeps this run's values; the failure
// is logged once and later writes retry.
//
// One store per file per process (concurrent connections in one process are what trips SQLite's WAL
// bugs); use it from one thread.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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

    // What was found at the path when the store opened.
    enum class Health {
        Ok,        // a profile store, or a new one
        Damaged,   // not a profile store: moved aside (or, read-only, left alone)
        NotAFile,  // a folder, a FIFO, a device: refused, nothing read or written
        Unusable,  // cannot be opened for writing (permissions, a missing folder, a full disk)
    };

    struct Options {
        // Never creates, moves aside or writes anything: for tools that only look.
        bool readOnly = false;
        // How long a write waits for another process's lock before it is kept for later.
        int lockWaitMs = 100;
        // Problems go to the services log; tools that report them in their own words turn this off.
        bool log = true;
    };

    // The path ":memory:" keeps the store in memory only (tests and tools).
    static constexpr std::string_view kInMemory = ":memory:";

    // Opens (creating if needed) the store at `path`. Never throws for a bad or unwritable file: see the
    // file comment. Throws std::logic_error if this process already has that file open.
    explicit ProfileStore(const std::filesystem::path& path) : ProfileStore(path, Options{}) {}
    ProfileStore(const std::filesystem::path& path, Options options);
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
    // Adds to the latest committed value (a key of another type counts as 0), clamped to the int range,
    // so two processes adding at once both count.
    void addInt(std::string_view key, std::int32_t delta);
    void deleteKey(std::string_view key);
    void deleteAll();

    // Every key with its value, sorted by key.
    std::vector<Entry> keys() const;

    // Runs `body` (reads and writes of this store) as one transaction: it takes the file's write lock
    // first, so its reads see the latest committed values and nobody commits in between, and its writes
    // commit together when it returns, so a crash leaves all of them or none. Nested calls join the
    // outermost one. If the lock cannot be had in time, `body` runs on the mirror and its writes are kept
    // for later as one group (an addInt then adds to whatever is committed by then). If `body` throws,
    // none of its writes happen.
    void transaction(const std::function<void()>& body);

    // Picks up what other processes committed and retries writes kept for later, without waiting for a
    // lock. The game calls it once a frame.
    void refresh();
    // Waits up to `waitMs` for the file's lock to commit writes kept for later; true when nothing waits.
    bool flush(int waitMs);
    // Forgets the writes kept for later (the mirror keeps them): for tools that have reported them as
    // not saved, so they cannot land afterwards.
    void discardUnsaved() { pending_.clear(); }

    const std::filesystem::path& path() const { return path_; }
    bool inMemory() const { return path_ == kInMemory; }
    // True while everything written so far is committed to the file (or the in-memory database).
    bool saving() const { return state_ == State::Saving && pending_.empty(); }
    // Writes that are in the mirror but not yet committed.
    std::size_t pendingWrites() const { return pending_.size(); }
    Health health() const { return health_; }
    // Why the file is not in use or the last write failed, in a few words; empty when all is well.
    const std::string& problem() const { return problem_; }
    // Where a damaged file found at open was moved to; empty when none was.
    const std::filesystem::path& movedAsidePath() const { return movedAside_; }
    // Runs SQLite's integrity check on the open connection; false when there is none or it fails.
    bool checkIntegrity() const;
    // Transactions committed to the file by this store so far.
    std::uint64_t commits() const { return commits_; }

    static const char* typeName(Type type);

  private:
    enum class State {
        Saving,   // writes reach the file (some may wait for a lock)
        Failing,  // writes fail; they are kept and retried
        Off,      // the file must not be touched (refused, damaged and stuck, or read-only by choice)
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct Op {
        enum Kind { Set, Delete, Add, DeleteAll } kind;
        std::string key;
        Value value;
        std::int32_t delta = 0;
    };

    void openFile();
    void log(int level, const std::string& text) const;
    void write(Op op);
    void applyToMirror(const Op& op);
    bool applyToFile(const Op& op);
    void keep(std::vector<Op> ops);
    int lockWait() const;
    bool beginWrite(int waitMs);
    bool commitWrite(bool wrote);
    void finishWrite(std::vector<Op> ops);
    bool reconnect();
    bool reloadMirror();
    bool catchUp();
    void noteFailure(const std::string& what);
    void noteLocked();

    std::filesystem::path path_;
    Options options_;
    std::filesystem::path movedAside_;
    std::unique_ptr<detail::ProfileConnection> db_;
    State state_ = State::Saving;
    Health health_ = Health::Ok;
    std::string problem_;
    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;
    std::vector<Op> pending_;  // in the mirror, not yet committed; oldest first
    std::vector<Op> txnOps_;   // the open transaction's writes
    int txnDepth_ = 0;
    bool txnLocked_ = false;  // the open transaction holds the write lock
    bool txnFailed_ = false;  // a statement of the open transaction failed
    std::string txnError_;
    bool locked_ = false;  // the last try met another process's lock
    std::int64_t dataVersion_ = -1;
    std::chrono::steady_clock::time_point nextRetry_{};
    std::uint64_t commits_ = 0;
    bool registered_ = false;
};

}  // namespace hc
