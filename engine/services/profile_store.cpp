/*
 * Keeps typed key/value settings in an in-memory mirror, values_, backed by an SQLite table, and
 * answers reads from the mirror alone. Opening inspects the path, lets SQLite check the database
 * and loads its rows; a damaged file is renamed away and replaced by a fresh one. A write goes
 * through beginWrite, which takes the write lock, catches the mirror up and replays pending_, then
 * through the mirror, the file and finishWrite. If the lock or the disk is in the way, the change
 * stays in the mirror and in pending_ until refresh(), flush() or a later write lands it. Only the
 * registry of open files is guarded by a mutex.
 */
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
#include <thread>
#include <utility>

#include "engine/services/log_sink.hpp"

namespace fs = std::filesystem;

namespace hc {
namespace {

// The type column holds the index of the Value variant: 0 int, 1 float, 2 string. STRICT with ANY
// keeps each value in the storage class it was bound with, which loadRows relies on to check a
// row.
constexpr const char* kCreateSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL CHECK(type BETWEEN 0 AND 2),"
    " value ANY) STRICT, WITHOUT ROWID";
// The upsert replaces type together with value, so a key may change from int to string without
// leaving a mismatched pair.
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3)"
    " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";
// Opening may meet another process creating the same new store; it is not a frame of the game.
constexpr int kOpenLockWaitMs = 2000;
// A store that fails to write is retried at most this often by refresh().
constexpr auto kFailingRetryEvery = std::chrono::seconds(1);
// SQLite's smallest page: a shorter file cannot be a database.
constexpr off_t kMinDatabaseBytes = 512;
constexpr char kSqliteMagic[] = "SQLite format 3";  // with its NUL, the first 16 bytes of a database

// Files this process has open, so a second connection to one of them is refused.
std::mutex& registryMutex() {
    // A function-local static is built on first use, so a store created during static
    // initialisation of another unit still finds it ready.
    static std::mutex m;
    return m;
}
std::set<std::string>& openFiles() {
    static std::set<std::string> files;
    return files;
}

// What the file's content causes, as opposed to the machine (permissions, space, locks). SQLITE_ERROR
// is what a header from a newer or unknown format gives ("unsupported file format").
bool isDamage(int rc) {
    // Extended codes carry the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
    // 0xff gives 11, SQLITE_CORRUPT.
    const int primary = rc & 0xff;
    // The last two are compared in full. Of the I/O errors only a short read speaks about the
    // content; the rest, such as a failed write, are the machine's doing and must not get the file
    // moved aside.
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT ||
           rc == SQLITE_ERROR || rc == SQLITE_IOERR_SHORT_READ;
}

bool isBusy(int rc) {
    // SQLITE_BUSY_SNAPSHOT is 517, and its low byte is 5, SQLITE_BUSY, so the extended forms count
    // as busy too.
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Joins the general text for the code with the connection's own message, unless both are the same.
// Call it before any further statement on the connection, a ROLLBACK included, because that
// replaces the message.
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
    sqlite3_stmt* dataVersion = nullptr;

    ProfileConnection() = default;
    ProfileConnection(const ProfileConnection&) = delete;
    ProfileConnection& operator=(const ProfileConnection&) = delete;
    // Statements go before the connection they belong to. Finalizing or closing a null pointer
    // does nothing, so a connection that failed halfway through openOnce is cleaned up here as
    // well.
    ~ProfileConnection() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        sqlite3_finalize(removeAll);
        sqlite3_finalize(dataVersion);
        sqlite3_close_v2(db);
    }

    int exec(const char* sql) const { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    void rollbackIfOpen() const {
        // Some errors make SQLite roll back by itself, and a ROLLBACK with no transaction open is
        // an error of its own. Autocommit is off just while a transaction is open.
        if (!sqlite3_get_autocommit(db)) exec("ROLLBACK");
    }

    // Changes whenever another connection commits; -1 when it cannot be read.
    std::int64_t readDataVersion() const {
        // The read-only modes prepare no statements, so there is no version to read.
        if (!dataVersion) return -1;
        std::int64_t v = -1;
        if (sqlite3_step(dataVersion) == SQLITE_ROW) v = sqlite3_column_int64(dataVersion, 0);
        // Without the reset the statement would stay active and hold its read transaction open.
        sqlite3_reset(dataVersion);
        return v;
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
        // The text belongs to the statement and dies with sqlite3_finalize, so it is copied out
        // first.
        if (out) *out = text ? reinterpret_cast<const char*>(text) : "";
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        if (out) out->clear();
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
}

// Two separate answers: rc tells whether the check could run, ok whether the database passed it.
// problem is filled when either went wrong.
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
    // A sound database yields the single row "ok"; otherwise the first row is the first problem
    // found, cut to 200 bytes to keep the log line short.
    result.ok = first == "ok";
    if (!result.ok) result.problem = "integrity check failed: " + first.substr(0, 200);
    return result;
}

// Binds by variant index, the same number that is stored in the type column. Reordering the
// variant's alternatives would change the meaning of rows already on disk.
int bindValue(sqlite3_stmt* stmt, int index, const ProfileStore::Value& value) {
    switch (value.index()) {
        case 0:
            return sqlite3_bind_int(stmt, index, std::get<0>(value));
        case 1: {
            const float f = std::get<1>(value);
            // SQLite cannot hold a NaN REAL; NULL stands for it.
            if (std::isnan(f)) return sqlite3_bind_null(stmt, index);
            // Widening a float to double is exact, so loadRows gets the same float back when it
            // narrows the value again.
            return sqlite3_bind_double(stmt, index, static_cast<double>(f));
        }
        default: {
            const std::string& s = std::get<2>(value);
            // SQLITE_STATIC means SQLite keeps the pointer and makes no copy: the value has to
            // outlive the step. The explicit size lets a string hold NUL bytes.
            return sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
    }
}

// Binds, steps and resets the shared prepared statement. A failed bind skips the rest but still
// reaches the reset, so the statement is ready for the next call.
int runUpsert(const Connection& c, const std::string& key, const ProfileStore::Value& value) {
    sqlite3_stmt* s = c.upsert;
    int rc = sqlite3_bind_text64(s, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(s, 2, static_cast<int>(value.index()));
    if (rc == SQLITE_OK) rc = bindValue(s, 3, value);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    sqlite3_reset(s);
    // The bindings point into the caller's key and value, so they are dropped before those can go
    // away.
    sqlite3_clear_bindings(s);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Deleting a key the table does not have also ends in SQLITE_DONE and counts as success.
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

// Adds the rows to `out` without clearing it, and on an error may leave part of them there.
// Callers therefore clear the map or load into a fresh one. A row that does not fit its type is
// skipped and does not fail the load.
template <class Map>
int loadRows(sqlite3* db, const fs::path& where, bool warn, Map* out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        // The length comes from SQLite, not from a terminating NUL, so a key with an embedded NUL
        // stays whole.
        std::string key(keyText ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
        const int type = sqlite3_column_int(stmt, 1);
        const int storage = sqlite3_column_type(stmt, 2);
        bool fits = false;
        if (type == 0 && storage == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
            // The column can hold 64 bits, but the value is an int32: a stored 3000000000 is above
            // 2147483647 and is skipped instead of being cut down to a wrong number.
            if (v >= std::numeric_limits<std::int32_t>::min() &&
                v <= std::numeric_limits<std::int32_t>::max()) {
                out->insert_or_assign(key, ProfileStore::Value(static_cast<std::int32_t>(v)));
                fits = true;
            }
        } else if (type == 1 && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
            // A whole number stored as INTEGER is accepted for a float key and converted.
            out->insert_or_assign(key,
                                  ProfileStore::Value(static_cast<float>(sqlite3_column_double(stmt, 2))));
            fits = true;
        } else if (type == 1 && storage == SQLITE_NULL) {
            // The reverse of bindValue, which writes NaN as NULL.
            out->insert_or_assign(key, ProfileStore::Value(std::numeric_limits<float>::quiet_NaN()));
            fits = true;
        } else if (type == 2 && (storage == SQLITE_TEXT || storage == SQLITE_BLOB)) {
            // An empty blob comes back as a null pointer, hence the fallback to "" with a length
            // of 0.
            const auto* text = static_cast<const char*>(sqlite3_column_blob(stmt, 2));
            out->insert_or_assign(
                key, ProfileStore::Value(std::in_place_index<2>, text ? text : "",
                                         static_cast<std::size_t>(sqlite3_column_bytes(stmt, 2))));
            fits = true;
        }
        if (!fits && warn) {
            services::logLine(
                services::kLogWarning,
                fmt::format("profile store {}: skipped key \"{}\", its stored value does not fit "
                            "its type",
                            where.string(), key.substr(0, 80)));
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The shape every profile store has had: one table `prefs` keyed by `key` alone, and nothing else
// that could change what a write does (triggers, views, extra indexes).
int checkShape(sqlite3* db, bool* empty, std::string* problem) {
    // Reading the schema table works on a database with no tables at all, where asking for prefs
    // directly would not. A count of 0 means a new store, which is no problem to report.
    std::string count;
    int rc = queryText(db, "SELECT count(*) FROM sqlite_schema", &count);
    if (rc != SQLITE_OK) return rc;
    *empty = count == "0";
    if (*empty) return SQLITE_OK;
    std::string kind, columns, others;
    rc = queryText(db, "SELECT type FROM sqlite_schema WHERE name = 'prefs'", &kind);
    // Builds one text of column names with their place in the primary key, in declared order. The
    // expected table gives "key:1,type:0,value:0"; a key made of key and type together would give
    // type:1 or type:2 and be refused.
    if (rc == SQLITE_OK)
        rc = queryText(db,
                       "SELECT group_concat(name || ':' || pk, ',') FROM (SELECT name, pk FROM "
                       "pragma_table_info('prefs') ORDER BY cid)",
                       &columns);
    // Names starting with sqlite_ are internal, such as the automatic index of a primary key, and
    // are left out. The underscore is escaped because a bare one in LIKE matches any character.
    // With no row left group_concat gives NULL, which arrives as an empty string.
    if (rc == SQLITE_OK)
        rc = queryText(
            db,
            "SELECT group_concat(type || ' ' || name, ', ') FROM sqlite_schema WHERE name <> 'prefs'"
            " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
            &others);
    if (rc != SQLITE_OK) return rc;
    if (kind.empty()) {
        *problem = "the file is an SQLite database but has no prefs table";
    } else if (kind != "table") {
        *problem = "its prefs is a " + kind + ", not a table";
    } else if (columns != "key:1,type:0,value:0") {
        *problem = "its prefs table has the wrong shape (" + columns.substr(0, 120) + ")";
    } else if (!others.empty()) {
        *problem = "it holds objects a profile store never has (" + others.substr(0, 120) + ")";
    }
    return SQLITE_OK;
}

// The verdict decides the fate of the file: openFile moves a Damaged one aside when it may write,
// but leaves an Unusable one in place, since a lock or a missing permission says nothing about its
// content.
enum class Verdict { Ok, Damaged, Unusable };

// conn is set only with Verdict::Ok; on the other paths the half-open connection is closed when
// openOnce returns.
struct Opened {
    std::unique_ptr<Connection> conn;
    Verdict verdict = Verdict::Unusable;
    std::string reason;
    bool busy = false;  // another connection was in the way: worth another try
};

// The connection is closed by the caller's return, without a checkpoint.
Opened fail(int rc, std::string reason) {
    Opened o;
    // The caller's choice of code picks the verdict, so a made-up failure needs a code that
    // isDamage classifies as intended, as with SQLITE_READONLY and SQLITE_CANTOPEN in openOnce.
    o.verdict = isDamage(rc) ? Verdict::Damaged : Verdict::Unusable;
    o.reason = std::move(reason);
    o.busy = isBusy(rc);
    return o;
}

Opened damaged(std::string reason) {
    Opened o;
    o.verdict = Verdict::Damaged;
    o.reason = std::move(reason);
    return o;
}

// sqlite URIs percent-encode everything but unreserved characters and '/'.
std::string fileUri(const fs::path& p, bool immutable) {
    // Without the encoding a '?' in a folder name would start the query part. "/a b?.db" becomes
    // "file:/a%20b%3F.db?mode=ro".
    std::string uri = "file:";
    for (unsigned char ch : p.string()) {
        if (std::isalnum(ch) || ch == '/' || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
            uri += static_cast<char>(ch);
        } else {
            uri += fmt::format("%{:02X}", ch);
        }
    }
    // immutable=1 tells SQLite that the file cannot change, so it takes no locks and looks at no
    // journal. That opens a database in a folder where no sidecar file can be made, but commits
    // still waiting in a -wal file are not seen.
    uri += immutable ? "?mode=ro&immutable=1" : "?mode=ro";
    return uri;
}

// ReadWrite and Memory give a connection with prepared write statements. ReadOnly and Immutable
// only check and load.
enum class Mode { ReadWrite, ReadOnly, Immutable, Memory };

// One attempt at opening. The order matters: everything up to the shape check only looks at the
// content, and just after that may the journal mode, the schema or a checkpoint touch the file.
template <class Map>
Opened openOnce(const fs::path& file, Mode mode, bool warn, Map* values) {
    auto conn = std::make_unique<Connection>();
    // NOMUTEX turns off SQLite's own locking of the connection, so one connection must not be used
    // by two threads at once.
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
    // SQLite usually hands back a handle even when opening fails; it supplies the message here and
    // is closed by its owner.
    if (rc != SQLITE_OK) return fail(rc, describe(conn->db, rc));
    sqlite3_extended_result_codes(conn->db, 1);
    sqlite3_busy_timeout(conn->db, kOpenLockWaitMs);
    // Until the file is known good, closing must not fold the WAL into it.
    sqlite3_db_config(conn->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const bool writable = mode == Mode::ReadWrite || mode == Mode::Memory;
    // Asked for read-write, SQLite may quietly fall back to read-only when permissions forbid
    // writing. That is the machine's doing, so the verdict is Unusable and the file stays where it
    // is.
    if (writable && sqlite3_db_readonly(conn->db, "main") == 1) {
        return fail(SQLITE_READONLY, "the file is read-only");
    }

    Integrity check = integrityCheck(conn->db);
    if (check.rc != SQLITE_OK) return fail(check.rc, check.problem);
    if (!check.ok) return fail(SQLITE_CORRUPT, check.problem);
    // The header has been read now; one that marks the file read-only (a newer write version) leaves
    // a store every write would fail on.
    if (writable && sqlite3_db_readonly(conn->db, "main") == 1) {
        return damaged("its header marks it read-only");
    }

    bool empty = false;
    std::string shapeProblem;
    rc = checkShape(conn->db, &empty, &shapeProblem);
    if (rc != SQLITE_OK) return fail(rc, describe(conn->db, rc));
    if (!shapeProblem.empty()) return damaged(shapeProblem);

    if (writable) {
        std::string journal;
        rc = queryText(conn->db, mode == Mode::Memory ? "PRAGMA journal_mode" : "PRAGMA journal_mode=WAL",
                       &journal);
        if (rc != SQLITE_OK) return fail(rc, describe(conn->db, rc));
        if (mode == Mode::ReadWrite && journal != "wal") {
            return fail(SQLITE_CANTOPEN, "cannot switch the file to a WAL journal");
        }
        // In WAL mode FULL syncs the log at each commit, so a committed change survives a power
        // cut.
        rc = conn->exec("PRAGMA synchronous=FULL");
        if (rc != SQLITE_OK) return fail(rc, describe(conn->db, rc));
        if (empty) {
            // Another process may be creating the same new store: decide under the write lock.
            rc = conn->exec("BEGIN IMMEDIATE");
            // Checked again because the first look was made without the lock: if the other process
            // has created the table since, empty turns false and nothing is created here.
            if (rc == SQLITE_OK) rc = checkShape(conn->db, &empty, &shapeProblem);
            if (rc == SQLITE_OK && shapeProblem.empty() && empty) {
                rc = conn->exec(kCreateSchema);
                if (rc == SQLITE_OK) rc = conn->exec("PRAGMA user_version=1");
            }
            if (rc == SQLITE_OK) rc = conn->exec("COMMIT");
            if (rc != SQLITE_OK) {
                // The message is fetched before the rollback, which would overwrite it.
                std::string why = describe(conn->db, rc);
                conn->rollbackIfOpen();
                return fail(rc, why);
            }
            if (!shapeProblem.empty()) return damaged(shapeProblem);
            // The table exists now whoever made it, so the load below runs and picks up rows
            // another process may already have written.
            empty = false;
        }
        // Has to follow the schema step: preparing a statement against a table that does not exist
        // fails.
        for (auto [sql, stmt] : {std::pair{kUpsert, &conn->upsert}, std::pair{kDelete, &conn->remove},
                                 std::pair{kDeleteAll, &conn->removeAll}}) {
            rc = sqlite3_prepare_v3(conn->db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
            if (rc != SQLITE_OK) return fail(rc, describe(conn->db, rc));
        }
        rc = sqlite3_prepare_v3(conn->db, "PRAGMA data_version", -1, SQLITE_PREPARE_PERSISTENT,
                                &conn->dataVersion, nullptr);
        if (rc != SQLITE_OK) return fail(rc, describe(conn->db, rc));
    }

    // An empty database opened read-only has no prefs table to select from and simply leaves
    // `values` as it was.
    if (values && !empty) {
        rc = loadRows(conn->db, file, warn, values);
        if (rc != SQLITE_OK) return fail(rc, describe(conn->db, rc));
    }
    // All checks have passed, so closing may fold the WAL into the file again. Every earlier
    // return leaves that switched off.
    if (writable) sqlite3_db_config(conn->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    Opened o;
    o.conn = std::move(conn);
    o.verdict = Verdict::Ok;
    return o;
}

// Opens and checks a store: integrity, shape, WAL. Fills `values` when given. Some of the locks met
// while another process opens or creates the same file fail at once instead of waiting, so those
// are tried again for a while.
template <class Map>
Opened openConnection(const fs::path& file, Mode mode, bool warn, Map* values) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOpenLockWaitMs);
    for (;;) {
        Opened o = openOnce(file, mode, warn, values);
        // The clock is read after the attempt, so at least one is made, and one that is under way
        // may run past the 2000 ms.
        if (!o.busy || std::chrono::steady_clock::now() >= deadline) return o;
        // A failed attempt may already have loaded some rows, which the next one must not inherit.
        if (values) values->clear();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// What is at a path, found without ever blocking (a FIFO is opened non-blocking and never read) and
// before SQLite sees it: SQLite would wait forever on a FIFO and take a few stray bytes for an empty
// database it may then write over.
struct Inspection {
    // Missing and Empty both lead to a new store. Database means the header matched or, with
    // readHeader false, only that the path is a regular file.
    enum Kind { Missing, Empty, Database, Damaged, NotAFile, Unreadable } kind = Missing;
    std::string reason;
};

const char* fileKind(mode_t m) {
    if (S_ISDIR(m)) return "a folder";
    if (S_ISFIFO(m)) return "a FIFO";
    if (S_ISSOCK(m)) return "a socket";
    if (S_ISCHR(m) || S_ISBLK(m)) return "a device";
    return "not a regular file";
}

// With readHeader false the answer is only about the kind of file, which is all openFile needs to
// know of the sidecars.
Inspection inspect(const fs::path& p, bool readHeader) {
    Inspection r;
    struct stat st {};
    if (stat(p.c_str(), &st) != 0) {
        if (errno == ENOENT) return r;
        r.kind = Inspection::Unreadable;
        r.reason = errnoText(errno);
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.kind = Inspection::NotAFile;
        r.reason = std::string("it is ") + fileKind(st.st_mode);
        return r;
    }
    if (!readHeader) {
        r.kind = Inspection::Database;
        return r;
    }
    if (st.st_size == 0) {
        r.kind = Inspection::Empty;
        return r;
    }
    // The path may have changed since stat. O_NONBLOCK keeps the open from waiting on a FIFO, and
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        r.kind = errno == ENOENT ? Inspection::Missing : Inspection::Unreadable;
        r.reason = errnoText(errno);
        return r;
    }
    struct stat opened {};
    char header[sizeof kSqliteMagic] = {};
    // The open descriptor is examined, not the path, so kind, size and header are all read from
    // the same file.
    const bool regular = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
    const ssize_t got = regular ? pread(fd, header, sizeof header, 0) : 0;
    ::close(fd);
    if (!regular) {  // swapped between the two looks
        r.kind = Inspection::NotAFile;
        r.reason = std::string("it is ") + fileKind(opened.st_mode);
        return r;
    }
    // A file of 100 bytes is Damaged here, before SQLite gets to see it. Size 0 was already
    // answered as Empty above.
    if (opened.st_size < kMinDatabaseBytes) {
        r.kind = Inspection::Damaged;
        r.reason = fmt::format("{} bytes are too few for a database", opened.st_size);
    } else if (got != static_cast<ssize_t>(sizeof header) ||
               std::memcmp(header, kSqliteMagic, sizeof header) != 0) {
        r.kind = Inspection::Damaged;
        r.reason = "the file is not an SQLite database";
    } else {
        r.kind = Inspection::Database;
    }
    return r;
}

// Creates missing directories of `dir` with mode 0700; existing ones are left as they are.
bool makePrivateDirs(const fs::path& dir, std::string* error) {
    fs::path partial;
    // Walks from the root down: for "/home/p/data" it tries "/", "/home", "/home/p" and then the
    // full path. Existing ones answer EEXIST, which is fine. An empty path has no parts and
    // succeeds.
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
    // O_EXCL creates the file or fails, so an existing one keeps its content and mode and counts
    // as success. The new file is empty, and SQLite treats that as a database with no tables yet.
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
    // Only these two errors mean the call is not supported. Others, EEXIST among them, are the
    // real answer and go to the caller.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // The file system lacks RENAME_NOREPLACE: link() refuses an existing target too.
    if (link(from.c_str(), to.c_str()) != 0) return errno;
    if (unlink(from.c_str()) != 0) return errno;
    return 0;
}

// Digits, a T and a Z, 16 characters in all and no colon, so the stamp fits the buffer and can be
// part of a file name.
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
    // lstat does not follow links, so a dangling symbolic link still counts as a name in use.
    return lstat(p.c_str(), &st) == 0;
}

// Moves a damaged store and its sidecar files to "<name>.damaged-<UTC time>[-N]".
bool moveAside(const fs::path& file, fs::path* movedTo, std::string* error) {
    const std::string base = file.string() + ".damaged-" + utcStamp();
    for (int n = 1; n < 1000; ++n) {
        const fs::path candidate = n == 1 ? base : fmt::format("{}-{}", base, n);
        bool taken = false;
        // A database and its sidecars must share one base name, so a candidate is skipped when any
        // of its sidecar names is in use. The database's own name is tested by the rename itself.
        for (const char* side : kSidecars) taken = taken || pathExists(candidate.string() + side);
        if (taken) continue;
        const int err = renameNoReplace(file, candidate);
        if (err == EEXIST) continue;
        if (err != 0) {
            *error = fmt::format("cannot move it aside to {}: {}", candidate.string(), errnoText(err));
            return false;
        }
        *movedTo = candidate;
        // The main file has moved by now, and movedTo is set even if a sidecar fails. That failure
        // has to stop the caller: SQLite would pair a -wal or -journal left behind with the fresh
        // database.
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
    // An int 1 and a float 1.0 are different values, so a change of type alone is still written.
    if (a.index() != b.index()) return false;
    if (a.index() == 1) {
        // Bitwise, so -0.0 and NaN payloads are kept exactly as written.
        const float x = std::get<1>(a), y = std::get<1>(b);
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    return a == b;
}

}  // namespace

// Picks the data folder from XDG_DATA_HOME, then HOME, then the user database. A relative
// XDG_DATA_HOME is ignored, and the result is empty when no home can be found, which callers need
// to test.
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
            // pw_dir points into buf, so it is copied while the buffer still exists.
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

// Registers the path before opening it, and throws std::logic_error if another store in this
// process holds it. In-memory stores are not registered, so several can exist side by side.
ProfileStore::ProfileStore(const fs::path& path, Options options) : options_(options) {
    if (path == kInMemory) {
        path_ = std::string(kInMemory);
    } else {
        std::error_code ec;
        // Normalising makes different spellings one registry entry: "/d/x/../p.db" becomes
        // "/d/p.db". If the absolute path cannot be found, the given one is used.
        path_ = fs::absolute(path, ec).lexically_normal();
        if (ec) path_ = path;
        std::lock_guard lock(registryMutex());
        if (!openFiles().insert(path_.string()).second) {
            throw std::logic_error("profile store " + path_.string() + " is already open in this process");
        }
        // Set only after the insert succeeded, so the destructor removes an entry this object made
        // and not someone else's.
        registered_ = true;
    }
    openFile();
}

ProfileStore::~ProfileStore() {
    // Leaving is not a frame of the game: a held lock may be waited for a little longer.
    if (state_ != State::Off && !saving() && !flush(std::max(options_.lockWaitMs, 1000))) {
        log(services::kLogWarning,
            fmt::format("profile store {}: {} of this run's changes could not be saved", path_.string(),
                        pending_.size()));
    }
    // The connection closes before the name leaves the registry; the other way round another store
    // could open the file while this one still holds it.
    db_.reset();
    if (registered_) {
        std::lock_guard lock(registryMutex());
        openFiles().erase(path_.string());
    }
}

void ProfileStore::log(int level, const std::string& text) const {
    if (options_.log) services::logLine(level, text);
}

// Brings the store into one of three states: saving, Failing with retries ahead, or Off, where
// changes live in memory only. Rows are gathered in `loaded` and become the mirror at the very
// end.
void ProfileStore::openFile() {
    using Map = decltype(values_);
    Map loaded;
    if (inMemory()) {
        Opened o = openConnection(path_, Mode::Memory, options_.log, &loaded);
        if (o.verdict == Verdict::Ok) {
            db_ = std::move(o.conn);
            dataVersion_ = db_->readDataVersion();
        } else {
            health_ = Health::Unusable;
            noteFailure(o.reason);
        }
        return;
    }

    Inspection found = inspect(path_, true);
    // SQLite opens the sidecars by itself, so a FIFO under one of their names could block it just
    // as one in place of the database would.
    for (const char* side : kSidecars) {
        const fs::path sideFile = path_.string() + side;
        if (Inspection s = inspect(sideFile, false); s.kind == Inspection::NotAFile) {
            found.kind = Inspection::NotAFile;
            found.reason = "its journal " + sideFile.string() + " is not a regular file (" + s.reason + ")";
        }
    }
    if (found.kind == Inspection::NotAFile) {
        health_ = Health::NotAFile;
        state_ = State::Off;
        problem_ = found.reason;
        log(services::kLogError, fmt::format("profile store {} cannot be used: {}; this run keeps its "
                                             "progress in memory only",
                                             path_.string(), found.reason));
        return;
    }
    // Reading must not create anything, so a missing file just leaves an empty mirror.
    if (options_.readOnly && found.kind == Inspection::Missing) {
        state_ = State::Off;
        problem_ = "there is no file";
        return;
    }

    std::string error;
    if (!options_.readOnly &&
        (!makePrivateDirs(path_.parent_path(), &error) || !createPrivateFile(path_, &error))) {
        health_ = Health::Unusable;
        noteFailure(error);
        return;
    }
    Opened o;
    // The header already settled it, so SQLite is not asked to open the file at all.
    if (found.kind == Inspection::Damaged) {
        o = damaged(found.reason);
    } else if (options_.readOnly) {
        o = openConnection(path_, Mode::ReadOnly, options_.log, &loaded);
        // Unusable often means the sidecar files cannot be used, which the immutable mode does
        // without. A Damaged verdict gets no second try.
        if (o.verdict == Verdict::Unusable) {
            loaded.clear();
            o = openConnection(path_, Mode::Immutable, options_.log, &loaded);
        }
    } else {
        o = openConnection(path_, Mode::ReadWrite, options_.log, &loaded);
    }
    if (o.verdict == Verdict::Damaged) {
        loaded.clear();
        health_ = Health::Damaged;
        problem_ = o.reason;
        if (options_.readOnly) {
            state_ = State::Off;
            return;
        }
        fs::path movedTo;
        if (!moveAside(path_, &movedTo, &error)) {
            log(services::kLogError,
                fmt::format("profile store {} is damaged ({}) and {}; this run starts from an empty store "
                            "and saves nothing",
                            path_.string(), o.reason, error));
            // May name the new place even though the move failed: the database can have moved
            // while one of its sidecars did not.
            movedAside_ = movedTo;
            state_ = State::Off;
            return;
        }
        movedAside_ = movedTo;
        log(services::kLogError,
            fmt::format("profile store {} is damaged ({}); moved it to {} and started a fresh store",
                        path_.string(), o.reason, movedTo.string()));
        if (!createPrivateFile(path_, &error)) {
            noteFailure(error);
            return;
        }
        o = openConnection(path_, Mode::ReadWrite, options_.log, &loaded);
    }
    // Reached by the first attempt and by the fresh store after a move; in the second case health_
    // stays Damaged as a record of what happened.
    if (o.verdict == Verdict::Ok) {
        db_ = std::move(o.conn);
        dataVersion_ = db_->readDataVersion();
        // The connection stays for checkIntegrity, but Off makes refresh() return early, so a
        // read-only store shows the rows as they were at opening.
        if (options_.readOnly) state_ = State::Off;
    } else if (options_.readOnly) {
        health_ = Health::Unusable;
        problem_ = o.reason;
        state_ = State::Off;
        loaded.clear();
    } else {
        // Cannot write it: still show the player what the file holds.
        if (health_ == Health::Ok) health_ = Health::Unusable;
        // Turns Saving into Failing while db_ stays empty; refresh() then retries, and reconnect()
        // opens the file once it can be written.
        noteFailure(o.reason);
        loaded.clear();
        // Used just to fill `loaded`; this connection closes at the end of the block. Warnings are
        // off because the attempt before may already have logged the same rows.
        Opened ro = openConnection(path_, Mode::ReadOnly, false, &loaded);
        if (ro.verdict != Verdict::Ok) {
            loaded.clear();
            ro = openConnection(path_, Mode::Immutable, false, &loaded);
        }
        if (ro.verdict != Verdict::Ok) loaded.clear();
    }
    values_ = std::move(loaded);
}

// The newest reason is kept each time, but only the step from Saving to Failing is logged, so
// retries do not fill the log. Off is left as it is.
void ProfileStore::noteFailure(const std::string& what) {
    problem_ = what;
    if (state_ != State::Saving) return;
    state_ = State::Failing;
    log(services::kLogError, fmt::format("profile store {} cannot be written ({}); keeping this run's "
                                         "changes in memory and trying again",
                                         path_.string(), what));
}

void ProfileStore::noteLocked() {
    if (locked_) return;  // logged once for each time the lock is met
    locked_ = true;
    log(services::kLogWarning, fmt::format("profile store {} is locked by another process; changes wait in "
                                           "memory and are saved once it lets go",
                                           path_.string()));
}

// Opens without loading rows. The caller gets them through catchUp(), since a version of -1
// matches no real one and forces a reload.
bool ProfileStore::reconnect() {
    if (db_) return true;
    if (state_ == State::Off) return false;
    Opened o =
        openConnection<decltype(values_)>(path_, inMemory() ? Mode::Memory : Mode::ReadWrite, false, nullptr);
    if (o.verdict != Verdict::Ok) {
        noteFailure(o.reason);
        return false;
    }
    db_ = std::move(o.conn);
    dataVersion_ = -1;  // what the file holds is not known yet
    return true;
}

// Reads the file into a fresh map, then applies the waiting ops on top. With +5 waiting on a key
// and another process having stored 50, the mirror ends at 55. A failed load leaves the old mirror
// alone.
bool ProfileStore::reloadMirror() {
    decltype(values_) fresh;
    if (loadRows(db_->db, path_, false, &fresh) != SQLITE_OK) return false;
    values_ = std::move(fresh);
    for (const Op& op : pending_) applyToMirror(op);
    return true;
}

bool ProfileStore::catchUp() {
    // Read before the rows are loaded: a commit that lands in between leaves an older number here,
    // and the next call reloads. This connection's own commits do not change the number.
    const std::int64_t v = db_->readDataVersion();
    if (v >= 0 && v == dataVersion_) return true;
    if (!reloadMirror()) return false;
    dataVersion_ = v;
    return true;
}

// Once a write has met the lock, the ones after it cannot land before it anyway: they only check.
int ProfileStore::lockWait() const {
    return locked_ ? 0 : options_.lockWaitMs;
}

// On true the write lock is held, the mirror is current and the waiting ops are already written in
// the open transaction. On false no transaction is open, and the caller must keep its ops.
bool ProfileStore::beginWrite(int waitMs) {
    if (state_ == State::Off || !reconnect()) return false;
    sqlite3_busy_timeout(db_->db, waitMs);
    // IMMEDIATE takes the write lock at the start. A plain BEGIN would take it at the first write,
    // after the mirror had been compared with a state that could still change.
    const int rc = db_->exec("BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) {
        std::string why = describe(db_->db, rc);
        db_->rollbackIfOpen();
        if (isBusy(rc)) {
            noteLocked();
            catchUp();  // what runs on the mirror meanwhile should at least see the latest commits
        } else {
            noteFailure(why);
        }
        return false;
    }
    // Under the lock nobody commits: bring the mirror up to date, then write what waited.
    bool ok = catchUp();
    // The ops stay in pending_ until commitWrite succeeds, so a rollback loses none of them.
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) ok = applyToFile(*it);
    if (!ok) {
        std::string why = describe(db_->db, sqlite3_errcode(db_->db));
        db_->rollbackIfOpen();
        noteFailure(why);
        return false;
    }
    return true;
}

bool ProfileStore::commitWrite(bool wrote) {
    const int rc = db_->exec("COMMIT");
    if (rc != SQLITE_OK) {
        std::string why = describe(db_->db, rc);
        db_->rollbackIfOpen();
        if (isBusy(rc))
            noteLocked();
        else
            noteFailure(why);
        return false;
    }
    // Counts only commits that carried ops. refresh() and flush() can also commit with nothing to
    // write, which merely proves that the file is writable again.
    if (wrote) ++commits_;
    pending_.clear();
    locked_ = false;
    if (state_ == State::Failing) {
        state_ = State::Saving;
        problem_.clear();
        log(services::kLogInfo, fmt::format("profile store {} is being saved again", path_.string()));
    }
    return true;
}

// Ends what beginWrite started, whether or not it got the lock. `ops` are the new changes, already
// in the mirror; unless the commit succeeds they join pending_ for a later try.
void ProfileStore::finishWrite(std::vector<Op> ops) {
    txnDepth_ = 0;
    bool committed = false;
    if (txnLocked_) {
        if (txnFailed_) {
            db_->rollbackIfOpen();
            noteFailure(txnError_);
        } else {
            committed = commitWrite(!ops.empty() || !pending_.empty());
        }
    }
    txnLocked_ = txnFailed_ = false;
    if (!committed) keep(std::move(ops));
}

void ProfileStore::applyToMirror(const Op& op) {
    switch (op.kind) {
        case Op::Set:
            values_.insert_or_assign(op.key, op.value);
            break;
        case Op::Delete:
            if (auto it = values_.find(op.key); it != values_.end()) values_.erase(it);
            break;
        case Op::DeleteAll:
            values_.clear();
            break;
        case Op::Add: {
            // The sum is made in 64 bits and then clamped: 2147483647 + 1 gives 2147483648, which
            // is stored as 2147483647 instead of wrapping to a negative number.
            const std::int64_t sum = static_cast<std::int64_t>(getInt(op.key)) + op.delta;
            const auto clamped = static_cast<std::int32_t>(std::clamp<std::int64_t>(
                sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
            values_.insert_or_assign(op.key, Value(clamped));
            break;
        }
    }
}

// Writes what the mirror holds for the op's key (the mirror already has the op applied).
bool ProfileStore::applyToFile(const Op& op) {
    int rc;
    if (op.kind == Op::DeleteAll) {
        rc = runDeleteAll(*db_);
    } else {
        auto it = values_.find(op.key);
        // An Add is thus written as its finished value, and replaying several ops for one key
        // writes the same final value each time. A key missing from the mirror is deleted from the
        // file.
        rc = it == values_.end() ? runDelete(*db_, op.key) : runUpsert(*db_, op.key, it->second);
    }
    return rc == SQLITE_OK;
}

// Kept writes are applied in order later; a write that a later one makes moot is dropped so the list
// stays as short as the number of keys touched.
void ProfileStore::keep(std::vector<Op> ops) {
    for (Op& op : ops) {
        // After DeleteAll nothing earlier matters. The entry itself has to stay, since rows from
        // other processes must go too when it is replayed.
        if (op.kind == Op::DeleteAll) {
            pending_.clear();
        } else if (op.kind != Op::Add) {
            // A waiting Set a and Add a followed by a new Set a leave only the last. An Add
            // removes nothing, because its result depends on what came before it. DeleteAll
            // entries hold no key and are kept.
            std::erase_if(pending_, [&](const Op& p) { return p.kind != Op::DeleteAll && p.key == op.key; });
        }
        pending_.push_back(std::move(op));
    }
}

void ProfileStore::write(Op op) {
    if (txnDepth_ > 0) {
        applyToMirror(op);
        // After the first failed write the file is left alone, but the body's later writes still
        // reach the mirror and txnOps_, so finishWrite can keep them all.
        if (txnLocked_ && !txnFailed_ && !applyToFile(op)) {
            txnFailed_ = true;
            txnError_ = describe(db_->db, sqlite3_errcode(db_->db));
        }
        txnOps_.push_back(std::move(op));
        return;
    }
    if (state_ == State::Off) {
        applyToMirror(op);
        return;
    }
    // Writing what the key already holds costs nothing, once the mirror is known to be current.
    if (op.kind == Op::Set && saving() && db_ && catchUp()) {
        auto it = values_.find(op.key);
        if (it != values_.end() && sameValue(it->second, op.value)) return;
    }
    if (op.kind == Op::Delete && saving() && db_ && catchUp() && !hasKey(op.key)) return;
    txnDepth_ = 1;
    txnLocked_ = beginWrite(lockWait());
    // Must follow beginWrite: catching up replaces the mirror and would lose an op not yet in
    // pending_, and an Add has to count from the current value.
    applyToMirror(op);
    if (txnLocked_ && !applyToFile(op)) {
        txnFailed_ = true;
        txnError_ = describe(db_->db, sqlite3_errcode(db_->db));
    }
    std::vector<Op> ops;
    ops.push_back(std::move(op));
    finishWrite(std::move(ops));
}

// Groups the writes of `body` into one commit. If the lock is not available the body still runs on
// the mirror and its writes wait as one batch. An exception undoes the mirror and the file and is
// passed on.
void ProfileStore::transaction(const std::function<void()>& body) {
    // An inner call joins the outer one: its writes are committed with it, and it has no rollback
    // of its own.
    if (txnDepth_ > 0) {
        body();
        return;
    }
    if (state_ == State::Off) {
        auto saved = values_;
        try {
            body();
        } catch (...) {
            values_ = std::move(saved);
            throw;
        }
        return;
    }
    txnDepth_ = 1;
    txnOps_.clear();
    txnLocked_ = beginWrite(lockWait());
    // Copied after beginWrite, so undoing the body keeps the commits of other processes that were
    // just read in.
    auto saved = values_;
    try {
        body();
    } catch (...) {
        // This also takes back the waiting ops beginWrite wrote to the file, but they are still in
        // pending_ and in the saved mirror.
        if (txnLocked_) db_->rollbackIfOpen();
        txnDepth_ = 0;
        txnLocked_ = txnFailed_ = false;
        txnOps_.clear();
        values_ = std::move(saved);
        throw;
    }
    finishWrite(std::exchange(txnOps_, {}));
}

// Meant to be called again and again: it saves what waits, or else picks up commits of other
// processes. It does nothing inside a transaction, whose mirror must not change under it.
void ProfileStore::refresh() {
    if (txnDepth_ > 0 || state_ == State::Off) return;
    if (!pending_.empty() || state_ == State::Failing) {
        if (state_ == State::Failing) {
            const auto now = std::chrono::steady_clock::now();
            if (now < nextRetry_) return;
            // Set before the attempt, so a failing one also counts toward the interval. Waiting
            // for a lock alone is not held back this way and is tried on each call.
            nextRetry_ = now + kFailingRetryEvery;
        }
        txnDepth_ = 1;
        // A wait of 0 ms makes a held lock fail at once instead of stalling the caller.
        txnLocked_ = beginWrite(0);
        finishWrite({});
        return;
    }
    if (db_) catchUp();
}

// Tries once to save what waits, with the caller's own wait time, and returns whether the store is
// saving afterwards. Inside a transaction it only reports.
bool ProfileStore::flush(int waitMs) {
    if (txnDepth_ > 0 || state_ == State::Off) return saving();
    if (saving()) return true;
    txnDepth_ = 1;
    txnLocked_ = beginWrite(waitMs);
    finishWrite({});
    return saving();
}

void ProfileStore::setInt(std::string_view key, std::int32_t value) {
    write(Op{Op::Set, std::string(key), Value(value)});
}
void ProfileStore::setFloat(std::string_view key, float value) {
    write(Op{Op::Set, std::string(key), Value(value)});
}
void ProfileStore::setString(std::string_view key, std::string_view value) {
    write(Op{Op::Set, std::string(key), Value(std::in_place_index<2>, value)});
}
void ProfileStore::addInt(std::string_view key, std::int32_t delta) {
    // The op carries the delta and not a result, so it can be added to whatever value the file
    // holds when it is finally written.
    write(Op{Op::Add, std::string(key), Value(0), delta});
}
void ProfileStore::deleteKey(std::string_view key) {
    write(Op{Op::Delete, std::string(key), Value(0)});
}
void ProfileStore::deleteAll() {
    write(Op{Op::DeleteAll, {}, Value(0)});
}

// The getters convert nothing: a key holding int 5 gives getFloat its fallback, just as a missing
// key does. They read the mirror, so they see changes that are not saved yet.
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
    // Works only while the enumerators of Type stand in the same order as the alternatives of
    // Value.
    return static_cast<Type>(it->second.index());
}

// Returns copies sorted by key, so the result stays the same when the store changes later.
std::vector<ProfileStore::Entry> ProfileStore::keys() const {
    std::vector<Entry> out;
    out.reserve(values_.size());
    for (const auto& [key, value] : values_) out.push_back({key, value});
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return out;
}

bool ProfileStore::checkIntegrity() const {
    // Without a connection nothing can be checked, so the answer is false even if the file is
    // sound.
    if (!db_) return false;
    const Integrity check = integrityCheck(db_->db);
    return check.rc == SQLITE_OK && check.ok;
}

}  // namespace hc
