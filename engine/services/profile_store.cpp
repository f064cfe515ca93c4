#include "engine/services/profile_store.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <set>
#include <stdexcept>
#include <utility>

#include "engine/services/log_sink.hpp"

namespace fs = std::filesystem;

namespace hc {
namespace {

constexpr const char* kCreateSchema =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL CHECK(type BETWEEN 0 AND 2),"
    " value ANY) STRICT, WITHOUT ROWID";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3)"
    " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";
constexpr int kBusyTimeoutMs = 5000;

// Files this process has open, so a second connection to one of them is refused.
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}
std::set<std::string>& openFiles() {
    static std::set<std::string> files;
    return files;
}

bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || rc == SQLITE_IOERR_SHORT_READ;
}

std::string describe(sqlite3* db, int rc) {
    std::string text = sqlite3_errstr(rc);
    if (db) {
        const char* detail = sqlite3_errmsg(db);
        if (detail && text != detail) text += std::string(": ") + detail;
    }
    return text;
}

std::string errnoText(int err) {
    return std::strerror(err);
}

}  // namespace

// A plain owner of a connection and its prepared statements.
struct detail::ProfileConnection {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;

    ProfileConnection() = default;
    ProfileConnection(const ProfileConnection&) = delete;
    ProfileConnection& operator=(const ProfileConnection&) = delete;
    ~ProfileConnection() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        sqlite3_finalize(removeAll);
        sqlite3_close_v2(db);
    }

    int exec(const char* sql) const { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    void rollbackIfOpen() const {
        if (!sqlite3_get_autocommit(db)) exec("ROLLBACK");
    }
};

namespace {

using Connection = detail::ProfileConnection;

// Runs a statement that yields one text row (pragmas); `out` gets the first column of the first row.
int queryText(sqlite3* db, const char* sql, std::string* out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(stmt, 0);
        if (out) *out = text ? reinterpret_cast<const char*>(text) : "";
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        if (out) out->clear();
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
}

struct Integrity {
    int rc = SQLITE_OK;
    bool ok = false;
    std::string problem;
};

Integrity integrityCheck(sqlite3* db) {
    Integrity result;
    std::string first;
    result.rc = queryText(db, "PRAGMA integrity_check", &first);
    if (result.rc != SQLITE_OK) {
        result.problem = describe(db, result.rc);
        return result;
    }
    result.ok = first == "ok";
    if (!result.ok) result.problem = "integrity check failed: " + first.substr(0, 200);
    return result;
}

int bindValue(sqlite3_stmt* stmt, int index, const ProfileStore::Value& value) {
    switch (value.index()) {
        case 0:
            return sqlite3_bind_int(stmt, index, std::get<0>(value));
        case 1: {
            const float f = std::get<1>(value);
            // SQLite cannot hold a NaN REAL; NULL stands for it.
            if (std::isnan(f)) return sqlite3_bind_null(stmt, index);
            return sqlite3_bind_double(stmt, index, static_cast<double>(f));
        }
        default: {
            const std::string& s = std::get<2>(value);
            return sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
    }
}

int runUpsert(const Connection& c, const std::string& key, const ProfileStore::Value& value) {
    sqlite3_stmt* s = c.upsert;
    int rc = sqlite3_bind_text64(s, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(s, 2, static_cast<int>(value.index()));
    if (rc == SQLITE_OK) rc = bindValue(s, 3, value);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int runDelete(const Connection& c, const std::string& key) {
    sqlite3_stmt* s = c.remove;
    int rc = sqlite3_bind_text64(s, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int runDeleteAll(const Connection& c) {
    int rc = sqlite3_step(c.removeAll);
    sqlite3_reset(c.removeAll);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

using ValueMap = std::unordered_map<std::string, ProfileStore::Value>;

// Reads every row; rows that do not fit the three value types are skipped with a warning.
int loadRows(sqlite3* db, const fs::path& where, ValueMap* out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        std::string key(keyText ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
        const int type = sqlite3_column_int(stmt, 1);
        const int storage = sqlite3_column_type(stmt, 2);
        bool fits = false;
        if (type == 0 && storage == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
            if (v >= std::numeric_limits<std::int32_t>::min() &&
                v <= std::numeric_limits<std::int32_t>::max()) {
                (*out)[key] = static_cast<std::int32_t>(v);
                fits = true;
            }
        } else if (type == 1 && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
            (*out)[key] = static_cast<float>(sqlite3_column_double(stmt, 2));
            fits = true;
        } else if (type == 1 && storage == SQLITE_NULL) {
            (*out)[key] = std::numeric_limits<float>::quiet_NaN();
            fits = true;
        } else if (type == 2 && (storage == SQLITE_TEXT || storage == SQLITE_BLOB)) {
            const auto* text = static_cast<const char*>(sqlite3_column_blob(stmt, 2));
            (*out)[key] =
                std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, 2)));
            fits = true;
        }
        if (!fits) {
            services::logLine(
                services::kLogWarning,
                fmt::format("profile store {}: skipped key \"{}\", its stored value does not fit "
                            "its type",
                            where.string(), key));
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

enum class Verdict { Ok, Damaged, Unusable };

struct Opened {
    std::unique_ptr<Connection> conn;
    Verdict verdict = Verdict::Unusable;
    std::string reason;
};

// The connection is closed by the caller's return, without a checkpoint.
Opened fail(int rc, std::string reason) {
    Opened o;
    o.verdict = isDamage(rc) ? Verdict::Damaged : Verdict::Unusable;
    o.reason = std::move(reason);
    return o;
}

// sqlite URIs percent-encode everything but unreserved characters and '/'.
std::string fileUri(const fs::path& p, bool immutable) {
    std::string uri = "file:";
    for (unsigned char ch : p.string()) {
        if (std::isalnum(ch) || ch == '/' || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            uri += static_cast<char>(ch);
        } else {
            uri += fmt::format("%{:02X}", ch);
        }
    }
    uri += immutable ? "?mode=ro&immutable=1" : "?mode=ro";
    return uri;
}

enum class Mode { ReadWrite, ReadOnly, Immutable, Memory };

// Opens and checks a store: integrity, schema, WAL. Fills `values` when given.
Opened openConnection(const fs::path& file, Mode mode, ValueMap* values) {
    auto conn = std::make_unique<Connection>();
    int flags = SQLITE_OPEN_NOMUTEX;
    std::string target;
    switch (mode) {
        case Mode::ReadWrite:
            flags |= SQLITE_OPEN_READWRITE;  // the file is created beforehand with the right mode
            target = file.string();
            break;
        case Mode::ReadOnly:
        case Mode::Immutable:
            flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
            target = fileUri(file, mode == Mode::Immutable);
            break;
        case Mode::Memory:
            flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY;
            target = ":memory:";
            break;
    }
    int rc = sqlite3_open_v2(target.c_str(), &conn->db, flags, nullptr);
    if (rc != SQLITE_OK) return fail(rc, describe(conn->db, rc));
    sqlite3_extended_result_codes(conn->db, 1);
    sqlite3_busy_timeout(conn->db, kBusyTimeoutMs);
    // Until the file is known good, closing must not fold the WAL into it.
    sqlite3_db_config(conn->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const bool writable = mode == Mode::ReadWrite || mode == Mode::Memory;
    if (writable && sqlite3_db_readonly(conn->db, "main") == 1) {
        return fail(SQLITE_READONLY, "the file is read-only");
    }

    Integrity check = integrityCheck(conn->db);
    if (check.rc != SQLITE_OK) return fail(check.rc, check.problem);
    if (!check.ok) return fail(SQLITE_CORRUPT, check.problem);

    std::string count;
    rc = queryText(conn->db, "SELECT count(*) FROM sqlite_schema", &count);
    if (rc != SQLITE_OK) return fail(rc, describe(conn->db, rc));
    const bool empty = count == "0";
    if (!empty) {
        std::string columns;
        rc = queryText(conn->db,
                       "SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_table_info('prefs') "
                       "ORDER BY cid)",
                       &columns);
        if (rc != SQLITE_OK) return fail(rc, describe(conn->db, rc));
        if (columns != "key,type,value") {
            return fail(SQLITE_NOTADB, "the file is an SQLite database but not a profile store");
        }
    }

    if (writable) {
        std::string journal;
        rc = queryText(conn->db, mode == Mode::Memory ? "PRAGMA journal_mode" : "PRAGMA journal_mode=WAL",
                       &journal);
        if (rc != SQLITE_OK) return fail(rc, describe(conn->db, rc));
        if (mode == Mode::ReadWrite && journal != "wal") {
            return fail(SQLITE_CANTOPEN, "cannot switch the file to a WAL journal");
        }
        rc = conn->exec("PRAGMA synchronous=FULL");
        if (rc != SQLITE_OK) return fail(rc, describe(conn->db, rc));
        if (empty) {
            rc = conn->exec("BEGIN IMMEDIATE");
            if (rc == SQLITE_OK) rc = conn->exec(kCreateSchema);
            if (rc == SQLITE_OK) rc = conn->exec("PRAGMA user_version=1");
            if (rc == SQLITE_OK) rc = conn->exec("COMMIT");
            if (rc != SQLITE_OK) {
                std::string why = describe(conn->db, rc);
                conn->rollbackIfOpen();
                return fail(rc, why);
            }
        }
        for (auto [sql, stmt] : {std::pair{kUpsert, &conn->upsert}, std::pair{kDelete, &conn->remove},
                                 std::pair{kDeleteAll, &conn->removeAll}}) {
            rc = sqlite3_prepare_v3(conn->db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
            if (rc != SQLITE_OK) return fail(rc, describe(conn->db, rc));
        }
    }

    if (values && !empty) {
        rc = loadRows(conn->db, file, values);
        if (rc != SQLITE_OK) return fail(rc, describe(conn->db, rc));
    }
    if (writable) sqlite3_db_config(conn->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    Opened o;
    o.conn = std::move(conn);
    o.verdict = Verdict::Ok;
    return o;
}

// Creates missing directories of `dir` with mode 0700; existing ones are left as they are.
bool makePrivateDirs(const fs::path& dir, std::string* error) {
    fs::path partial;
    for (const fs::path& part : dir) {
        partial /= part;
        if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            *error = fmt::format("cannot create directory {}: {}", partial.string(), errnoText(errno));
            return false;
        }
    }
    return true;
}

bool createPrivateFile(const fs::path& file, std::string* error) {
    const int fd = ::open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno == EEXIST) return true;
    *error = fmt::format("cannot create {}: {}", file.string(), errnoText(errno));
    return false;
}

// Renames without ever replacing an existing file. Returns 0 or an errno value.
int renameNoReplace(const fs::path& from, const fs::path& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // The file system lacks RENAME_NOREPLACE: link() refuses an existing target too.
    if (link(from.c_str(), to.c_str()) != 0) return errno;
    if (unlink(from.c_str()) != 0) return errno;
    return 0;
}

std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

bool pathExists(const fs::path& p) {
    struct stat st {};
    return lstat(p.c_str(), &st) == 0;
}

// Moves a damaged store and its sidecar files to "<name>.damaged-<UTC time>[-N]".
bool moveAside(const fs::path& file, fs::path* movedTo, std::string* error) {
    const std::string base = file.string() + ".damaged-" + utcStamp();
    for (int n = 1; n < 1000; ++n) {
        const fs::path candidate = n == 1 ? base : fmt::format("{}-{}", base, n);
        bool taken = false;
        for (const char* side : kSidecars) taken = taken || pathExists(candidate.string() + side);
        if (taken) continue;
        const int err = renameNoReplace(file, candidate);
        if (err == EEXIST) continue;
        if (err != 0) {
            *error = fmt::format("cannot move it aside to {}: {}", candidate.string(), errnoText(err));
            return false;
        }
        *movedTo = candidate;
        for (const char* side : kSidecars) {
            const fs::path from = file.string() + side;
            if (!pathExists(from)) continue;
            const int sideErr = renameNoReplace(from, candidate.string() + side);
            if (sideErr != 0) {
                *error = fmt::format("moved it to {} but cannot move {}: {}", candidate.string(),
                                     from.string(), errnoText(sideErr));
                return false;
            }
        }
        return true;
    }
    *error = "no free name to move it aside to";
    return false;
}

bool sameValue(const ProfileStore::Value& a, const ProfileStore::Value& b) {
    if (a.index() != b.index()) return false;
    if (a.index() == 1) {
        // Bitwise, so -0.0 and NaN payloads are kept exactly as written.
        const float x = std::get<1>(a), y = std::get<1>(b);
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    return a == b;
}

}  // namespace

fs::path defaultProfilePath() {
    const fs::path tail = fs::path("housecat") / "profile.db";
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
        return fs::path(xdg) / tail;
    }
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else {
        passwd pw{};
        passwd* found = nullptr;
        std::vector<char> buf(16384);
        if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir) {
            home = found->pw_dir;
        }
    }
    if (home.empty()) return {};
    return fs::path(home) / ".local" / "share" / tail;
}

const char* ProfileStore::typeName(Type type) {
    switch (type) {
        case Type::Int:
            return "int";
        case Type::Float:
            return "float";
        case Type::String:
            return "string";
    }
    return "?";
}

ProfileStore::ProfileStore() : path_(std::string(kInMemory)) {
    openFile();
}

ProfileStore::ProfileStore(const fs::path& path) {
    if (path == kInMemory) {
        path_ = std::string(kInMemory);
    } else {
        std::error_code ec;
        path_ = fs::absolute(path, ec).lexically_normal();
        if (ec) path_ = path;
        std::lock_guard lock(registryMutex());
        if (!openFiles().insert(path_.string()).second) {
            throw std::logic_error("profile store " + path_.string() + " is already open in this process");
        }
        registered_ = true;
    }
    openFile();
}

ProfileStore::~ProfileStore() {
    if (state_ == State::Failing && !retry()) {
        services::logLine(
            services::kLogWarning,
            fmt::format("profile store {}: this run's changes could not be saved", path_.string()));
    }
    db_.reset();
    if (registered_) {
        std::lock_guard lock(registryMutex());
        openFiles().erase(path_.string());
    }
}

void ProfileStore::openFile() {
    ValueMap loaded;
    if (inMemory()) {
        Opened o = openConnection(path_, Mode::Memory, nullptr);
        if (o.verdict == Verdict::Ok) {
            db_ = std::move(o.conn);
        } else {
            noteFailure(o.reason);
        }
        return;
    }

    std::string error;
    if (!makePrivateDirs(path_.parent_path(), &error) || !createPrivateFile(path_, &error)) {
        noteFailure(error);
        return;
    }
    Opened o = openConnection(path_, Mode::ReadWrite, &loaded);
    if (o.verdict == Verdict::Damaged) {
        loaded.clear();
        fs::path movedTo;
        if (!moveAside(path_, &movedTo, &error)) {
            services::logLine(
                services::kLogError,
                fmt::format("profile store {} is damaged ({}) and {}; this run starts from an empty "
                            "store and saves nothing",
                            path_.string(), o.reason, error));
            movedAside_ = movedTo;
            state_ = State::Off;
            return;
        }
        movedAside_ = movedTo;
        services::logLine(
            services::kLogError,
            fmt::format("profile store {} is damaged ({}); moved it to {} and started a fresh store",
                        path_.string(), o.reason, movedTo.string()));
        if (!createPrivateFile(path_, &error)) {
            noteFailure(error);
            return;
        }
        o = openConnection(path_, Mode::ReadWrite, &loaded);
    }
    if (o.verdict == Verdict::Ok) {
        db_ = std::move(o.conn);
    } else {
        // Cannot write it: still show the player what the file holds.
        noteFailure(o.reason);
        loaded.clear();
        Opened ro = openConnection(path_, Mode::ReadOnly, &loaded);
        if (ro.verdict != Verdict::Ok) {
            loaded.clear();
            ro = openConnection(path_, Mode::Immutable, &loaded);
        }
        if (ro.verdict != Verdict::Ok) loaded.clear();
    }
    for (auto& [key, value] : loaded) values_.emplace(key, std::move(value));
}

void ProfileStore::noteFailure(const std::string& what) {
    if (state_ != State::Saving) return;
    state_ = State::Failing;
    services::logLine(services::kLogError,
                      fmt::format("profile store {} cannot be written ({}); the game goes on with this run's "
                                  "values in memory and keeps trying to save them",
                                  path_.string(), what));
}

bool ProfileStore::retry() {
    if (state_ == State::Off) return false;
    if (!db_) {
        Opened o = openConnection(path_, inMemory() ? Mode::Memory : Mode::ReadWrite, nullptr);
        if (o.verdict != Verdict::Ok) return false;
        db_ = std::move(o.conn);
    }
    persistEverything();
    return state_ == State::Saving;
}

// Replaces the file's contents with the mirror in one transaction.
void ProfileStore::persistEverything() {
    const Connection& c = *db_;
    int rc = c.exec("BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) rc = runDeleteAll(c);
    for (auto it = values_.begin(); rc == SQLITE_OK && it != values_.end(); ++it) {
        rc = runUpsert(c, it->first, it->second);
    }
    if (rc == SQLITE_OK) rc = c.exec("COMMIT");
    if (rc != SQLITE_OK) {
        c.rollbackIfOpen();
        return;
    }
    if (state_ == State::Failing) {
        state_ = State::Saving;
        services::logLine(services::kLogInfo,
                          fmt::format("profile store {} is being saved again", path_.string()));
    }
}

void ProfileStore::persistKey(const std::string& key) {
    if (state_ == State::Off) return;
    if (state_ == State::Failing) {
        retry();
        return;
    }
    auto it = values_.find(key);
    const int rc = it == values_.end() ? runDelete(*db_, key) : runUpsert(*db_, key, it->second);
    if (rc != SQLITE_OK) {
        std::string why = describe(db_->db, rc);
        db_->rollbackIfOpen();
        noteFailure(why);
    }
}

void ProfileStore::write(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (state_ == State::Saving && sameValue(it->second, value)) return;
        it->second = std::move(value);
    } else {
        it = values_.emplace(std::string(key), std::move(value)).first;
    }
    if (batchDepth_ > 0) {
        batchKeys_.insert(it->first);
        return;
    }
    persistKey(it->first);
}

void ProfileStore::setInt(std::string_view key, std::int32_t value) {
    write(key, Value(value));
}
void ProfileStore::setFloat(std::string_view key, float value) {
    write(key, Value(value));
}
void ProfileStore::setString(std::string_view key, std::string_view value) {
    write(key, Value(std::in_place_index<2>, value));
}

void ProfileStore::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end() && state_ == State::Saving) return;
    std::string owned(key);
    if (it != values_.end()) values_.erase(it);
    if (batchDepth_ > 0) {
        batchKeys_.insert(owned);
        return;
    }
    persistKey(owned);
}

void ProfileStore::deleteAll() {
    values_.clear();
    if (batchDepth_ > 0) {
        batchDeleteAll_ = true;
        batchKeys_.clear();
        return;
    }
    if (state_ == State::Off) return;
    if (state_ == State::Failing) {
        retry();
        return;
    }
    const int rc = runDeleteAll(*db_);
    if (rc != SQLITE_OK) {
        std::string why = describe(db_->db, rc);
        db_->rollbackIfOpen();
        noteFailure(why);
    }
}

void ProfileStore::batch(const std::function<void()>& writes) {
    struct Commit {
        ProfileStore& store;
        ~Commit() {
            if (--store.batchDepth_ > 0) return;
            const bool deleteAll = std::exchange(store.batchDeleteAll_, false);
            const auto touched = std::exchange(store.batchKeys_, {});
            if (store.state_ == State::Off) return;
            if (store.state_ == State::Failing) {
                store.retry();
                return;
            }
            if (!deleteAll && touched.empty()) return;
            const Connection& c = *store.db_;
            int rc = c.exec("BEGIN IMMEDIATE");
            if (rc == SQLITE_OK && deleteAll) rc = runDeleteAll(c);
            for (auto k = touched.begin(); rc == SQLITE_OK && k != touched.end(); ++k) {
                auto it = store.values_.find(*k);
                rc = it == store.values_.end() ? runDelete(c, *k) : runUpsert(c, *k, it->second);
            }
            if (rc == SQLITE_OK) rc = c.exec("COMMIT");
            if (rc != SQLITE_OK) {
                std::string why = describe(c.db, rc);
                c.rollbackIfOpen();
                store.noteFailure(why);
            }
        }
    };
    ++batchDepth_;
    Commit commit{*this};
    writes();
}

std::int32_t ProfileStore::getInt(std::string_view key, std::int32_t fallback) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.index() != 0) return fallback;
    return std::get<0>(it->second);
}

float ProfileStore::getFloat(std::string_view key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.index() != 1) return fallback;
    return std::get<1>(it->second);
}

std::string ProfileStore::getString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.index() != 2) return std::string(fallback);
    return std::get<2>(it->second);
}

bool ProfileStore::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

std::optional<ProfileStore::Type> ProfileStore::typeOf(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return static_cast<Type>(it->second.index());
}

std::vector<ProfileStore::Entry> ProfileStore::keys() const {
    std::vector<Entry> out;
    out.reserve(values_.size());
    for (const auto& [key, value] : values_) out.push_back({key, value});
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return out;
}

bool ProfileStore::checkIntegrity() const {
    if (!db_) return false;
    const Integrity check = integrityCheck(db_->db);
    return check.rc == SQLITE_OK && check.ok;
}

}  // namespace hc
