/*
 * Drives a key-value store through its public calls, first in memory, then across reopening, then
 * against damaged files, denied or full disks and killed writers. Most whole-store checks turn the
 * contents into a State map with snapshot and compare it by sameState. Persistence is checked by
 * closing one store in an inner scope before opening the next on that path, since a second store
 * on an open file throws. Cases that change user id, limits or signals run in a child process and
 * answer through its exit code. The crash case replays the child's deterministic writes in a
 * memory store to learn what the file must hold.
 */
#include "engine/services/profile_store.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>

#include "engine/services/prefs.hpp"
#include "service_test_util.hpp"

namespace hc {
namespace {

using ::hc::testing::LogRecorder;
using ::hc::testing::readBytes;
using ::hc::testing::ScratchDir;
using ::hc::testing::writeBytes;
using Value = ProfileStore::Value;
using State = std::map<std::string, Value>;
namespace fs = std::filesystem;

// A key listed twice would collapse into one map entry here; the keys test catches that through
// its entry count and strict ordering.
State snapshot(const ProfileStore& s) {
    State out;
    for (const auto& e : s.keys()) out[e.key] = e.value;
    return out;
}

// Floats compare by bits so NaN and -0.0 round trips are checked exactly.
bool sameState(const State& a, const State& b) {
    // With equal sizes and unique keys, finding each key of a in b also proves that b has no extra
    // key.
    if (a.size() != b.size()) return false;
    for (const auto& [k, v] : a) {
        auto it = b.find(k);
        // Types must agree before std::get reads the other side, and this makes int 7 differ from
        // float 7.0.
        if (it == b.end() || it->second.index() != v.index()) return false;
        // Alternative 1 is the float. Plain == would reject a NaN that came back intact and accept
        // 0.0 in place of -0.0.
        if (v.index() == 1) {
            const float x = std::get<1>(v), y = std::get<1>(it->second);
            if (std::memcmp(&x, &y, sizeof x) != 0) return false;
        } else if (v != it->second) {
            return false;
        }
    }
    return true;
}

// Meant for failure messages, not comparison: std::to_string prints six decimals, so denorm_min
// shows as f0.000000 and two differing states can look alike.
std::string show(const State& s) {
    std::string out;
    for (const auto& [k, v] : s) {
        out += k + "=";
        if (v.index() == 0) out += "i" + std::to_string(std::get<0>(v));
        if (v.index() == 1) out += "f" + std::to_string(std::get<1>(v));
        if (v.index() == 2) out += "s'" + std::get<2>(v) + "'";
        out += " ";
    }
    return out;
}

// Checks the file through SQLite directly, bypassing ProfileStore. On return detail holds "ok",
// the first problem found or SQLite's error text.
bool rawIntegrityOk(const fs::path& file, std::string* detail) {
    sqlite3* db = nullptr;
    bool ok = false;
    // Without the create flag a missing file is an error instead of a new, trivially sound
    // database. Write access lets SQLite recover a journal left by a killed process.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            *detail = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            ok = *detail == "ok";
        } else {
            *detail = sqlite3_errmsg(db);
        }
        // Finalizing null is a no-op, which covers a failed prepare. It must precede the close,
        // because sqlite3_close refuses while a statement is still open.
        sqlite3_finalize(st);
    } else {
        *detail = sqlite3_errmsg(db);
    }
    // A failed open usually still yields a handle, so both paths close it, after the error text
    // has been copied out.
    sqlite3_close(db);
    return ok;
}

// Values whose round trip is easy to get wrong: limits, signed zero, NaN, text that looks like SQL.
void writeTrickyValues(ProfileStore& s) {
    s.setInt("max", std::numeric_limits<std::int32_t>::max());
    s.setInt("min", std::numeric_limits<std::int32_t>::min());
    s.setFloat("music", 0.8f);
    s.setFloat("negzero", -0.0f);
    s.setFloat("inf", std::numeric_limits<float>::infinity());
    s.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    s.setFloat("tiny", std::numeric_limits<float>::denorm_min());
    s.setString("sql", "x'); DROP TABLE prefs; --");
    s.setString("'; DELETE FROM prefs; --", "key that looks like SQL");
    s.setString("empty", "");
    s.setString("utf8", "\xE6\x8D\x95\xE6\x8D\x89 \xD0\x9C\xD0\xB0\xD1\x83\xD1\x81");
    // The explicit length keeps the embedded NUL; built from the bare literal, the text would end
    // after "a".
    s.setString("nul", std::string_view("a\0b", 3));
    s.setString("", "empty key");
    // The second write changes the type as well as the value, so the key must end up as text with
    // no integer left beside it.
    s.setInt("replaced", 5);
    s.setString("replaced", "now text");
    // A key that looks like a number must stay text, here while its value goes from float 1.5 to
    // int 7.
    s.setFloat("7", 1.5f);
    s.setInt("7", 7);
    s.setInt("gone", 1);
    s.deleteKey("gone");
}

// The 18 set calls in writeTrickyValues leave these 15 entries: "replaced" and "7" are written
// twice and "gone" is deleted. Change both functions together.
State trickyExpected() {
    return {
        {"max", std::numeric_limits<std::int32_t>::max()},
        {"min", std::numeric_limits<std::int32_t>::min()},
        {"music", 0.8f},
        {"negzero", -0.0f},
        {"inf", std::numeric_limits<float>::infinity()},
        {"nan", std::numeric_limits<float>::quiet_NaN()},
        {"tiny", std::numeric_limits<float>::denorm_min()},
        {"sql", std::string("x'); DROP TABLE prefs; --")},
        {"'; DELETE FROM prefs; --", std::string("key that looks like SQL")},
        {"empty", std::string()},
        {"utf8", std::string("\xE6\x8D\x95\xE6\x8D\x89 \xD0\x9C\xD0\xB0\xD1\x83\xD1\x81")},
        {"nul", std::string("a\0b", 3)},
        {"", std::string("empty key")},
        {"replaced", std::string("now text")},
        {"7", 7},
    };
}

TEST(ProfileStore, AbsentKeysAndWrongTypesReadAsDefaults) {
    ProfileStore s;
    EXPECT_FALSE(s.hasKey("coins"));
    EXPECT_EQ(s.getInt("coins"), 0);
    EXPECT_EQ(s.getFloat("coins"), 0.0f);
    EXPECT_EQ(s.getString("coins"), "");
    EXPECT_EQ(s.getInt("coins", 42), 42);
    EXPECT_EQ(s.getString("beforeTime", "0"), "0");
    EXPECT_FALSE(s.typeOf("coins").has_value());

    s.setInt("coins", 100);
    EXPECT_TRUE(s.hasKey("coins"));
    EXPECT_EQ(s.getInt("coins", 42), 100);
    // A key holds one type: reading it as another type gives the default.
    EXPECT_EQ(s.getFloat("coins"), 0.0f);
    EXPECT_EQ(s.getString("coins", "x"), "x");

    // Writing another type replaces the old value outright, so getInt now gives 0, neither the
    // former 100 nor a converted 2.
    s.setFloat("coins", 2.5f);
    EXPECT_EQ(s.typeOf("coins"), ProfileStore::Type::Float);
    EXPECT_EQ(s.getInt("coins"), 0);
    EXPECT_EQ(s.getFloat("coins"), 2.5f);

    s.deleteKey("coins");
    EXPECT_FALSE(s.hasKey("coins"));
    // Deleting a key that was never set does nothing and must not create it.
    s.deleteKey("never-there");
    EXPECT_FALSE(s.hasKey("never-there"));
}

TEST(ProfileStore, KeysListsEveryValueSortedWithItsType) {
    ProfileStore s;
    writeTrickyValues(s);
    const auto entries = s.keys();
    ASSERT_EQ(entries.size(), trickyExpected().size());
    // Strict less-than fails on a duplicate as well as on wrong order. The empty key sorts first.
    for (std::size_t i = 1; i < entries.size(); ++i) EXPECT_LT(entries[i - 1].key, entries[i].key);
    EXPECT_TRUE(sameState(snapshot(s), trickyExpected())) << show(snapshot(s));
    s.deleteAll();
    EXPECT_TRUE(s.keys().empty());
    EXPECT_FALSE(s.hasKey("max"));
}

TEST(ProfileStore, ValuesSurviveReopenExactly) {
    ScratchDir dir;
    const fs::path file = dir / "profile.db";
    {
        ProfileStore s(file);
        EXPECT_TRUE(s.saving());
        writeTrickyValues(s);
        // One entry beyond the tricky set, which the next scope adds to its expected state.
        s.setInt("later-deleted-all", 3);
    }
    {
        ProfileStore s(file);
        State expected = trickyExpected();
        expected["later-deleted-all"] = 3;
        EXPECT_TRUE(sameState(snapshot(s), expected)) << show(snapshot(s));
        // Clearing and then writing in the same session shows on the next open that the deletion
        // reached the file and did not swallow the later write.
        s.deleteAll();
        s.setInt("after", 1);
    }
    ProfileStore s(file);
    EXPECT_TRUE(sameState(snapshot(s), State{{"after", 1}})) << show(snapshot(s));
    EXPECT_TRUE(s.movedAsidePath().empty());
}

TEST(ProfileStore, BatchCommitsTogetherAndNests) {
    ScratchDir dir;
    const fs::path file = dir / "profile.db";
    {
        ProfileStore s(file);
        s.setInt("old", 1);
        s.transaction([&] {
            s.setInt("a", 1);
            EXPECT_EQ(s.getInt("a"), 1);  // visible at once
            // A nested batch runs inside the outer one, so its write belongs to the outer commit.
            s.transaction([&] { s.setString("b", "two"); });
            s.deleteKey("old");
            s.setFloat("c", 3.0f);
            // Within a batch the last write to a key wins: c goes from float 3.0 to int 3.
            s.setInt("c", 3);
        });
        s.transaction([&] {
            s.setInt("d", 4);
            // deleteAll acts at its place in the batch. It removes a, b and c from the first batch
            // and the d just written, while e, set afterwards, stays; hence the single expected
            // entry.
            s.deleteAll();
            s.setInt("e", 5);
        });
        EXPECT_TRUE(s.saving());
    }
    ProfileStore s(file);
    EXPECT_TRUE(sameState(snapshot(s), State{{"e", 5}})) << show(snapshot(s));
}

TEST(ProfileStore, CreatesPrivateDirectoriesAndFile) {
    ScratchDir dir;
    // Neither "data" nor "housecat" exists yet, so opening the store has to create both levels.
    const fs::path file = dir / "data" / "housecat" / "profile.db";
    {
        ProfileStore s(file);
        s.setInt("coins", 100);
        EXPECT_TRUE(s.saving());
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        // The mask drops the file type bits and leaves the permissions: 0600 lets the owner alone
        // read and write.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // The journal holds the same values as the database, so it needs the same mode. It is
        // checked while the store is open, because SQLite normally removes it when the last
        // connection closes.
        ASSERT_EQ(stat((file.string() + "-wal").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        ASSERT_EQ(stat(file.parent_path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        ASSERT_EQ(stat(file.parent_path().parent_path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    ProfileStore again(file);
    EXPECT_EQ(again.getInt("coins"), 100);
}

TEST(ProfileStore, OneConnectionPerFilePerProcess) {
    ScratchDir dir;
    const fs::path file = dir / "profile.db";
    {
        ProfileStore first(file);
        // The extra "." spells the same file differently, so comparing path text alone would miss
        // the clash.
        EXPECT_THROW(ProfileStore second(dir.path() / "." / "profile.db"), std::logic_error);
        // Stores without a path and stores on other files must not count as a second connection to
        // the first one.
        ProfileStore memoryStoresAreIndependent;
        ProfileStore another(dir / "other.db");
    }
    // Destroying the first store gives up its claim, so the same path can be opened again.
    EXPECT_NO_THROW(ProfileStore reopened(file));
}

TEST(ProfileStore, DefaultPathFollowsXdgDataHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied before any change, since setenv and unsetenv may invalidate the text getenv returned.
    // The raw pointers are used later just to tell unset from set.
    const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // An absolute XDG_DATA_HOME is used as the base; unset, empty and relative values all fall
    // back to .local/share under HOME.
    const Case cases[] = {
        {"/x/data", "/home/cat", "/x/data/housecat/profile.db"},
        {nullptr, "/home/cat", "/home/cat/.local/share/housecat/profile.db"},
        {"", "/home/cat", "/home/cat/.local/share/housecat/profile.db"},
        {"relative/dir", "/home/cat", "/home/cat/.local/share/housecat/profile.db"},  // must be absolute
    };
    for (const Case& c : cases) {
        if (c.xdg)
            setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(defaultProfilePath().string(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    // A variable that was unset is removed again rather than set to empty, so later tests see the
    // environment as it was.
    if (oldXdg)
        setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
}

TEST(Prefs, FacadeUsesTheChosenStoreOrABuiltInOne) {
    // A null store selects the built-in one. Clearing it first drops anything an earlier user of
    // the facade left there.
    Prefs::use(nullptr);
    Prefs::deleteAll();
    Prefs::setInt("coins", 7);
    EXPECT_EQ(Prefs::getInt("coins"), 7);

    ProfileStore mine;
    // From here the facade works on mine, so coins, which lives in the built-in store, is no
    // longer visible.
    Prefs::use(&mine);
    EXPECT_FALSE(Prefs::hasKey("coins"));
    Prefs::setFloat("SetMusic", 0.8f);
    Prefs::setString("catName", "Mourek");
    Prefs::transaction([] { Prefs::setInt("a", 1); });
    EXPECT_EQ(mine.getFloat("SetMusic"), 0.8f);
    EXPECT_EQ(Prefs::getString("catName"), "Mourek");
    EXPECT_EQ(Prefs::getInt("missing", -1), -1);
    EXPECT_EQ(Prefs::getFloat("missing", 2.0f), 2.0f);
    EXPECT_EQ(Prefs::getString("missing", "d"), "d");
    EXPECT_EQ(Prefs::getInt("a"), 1);
    Prefs::deleteKey("a");
    EXPECT_FALSE(mine.hasKey("a"));

    // Coming back finds coins still 7, so switching moves no values between stores. It also
    // detaches mine before it is destroyed at the end of the test.
    Prefs::use(nullptr);
    EXPECT_EQ(Prefs::getInt("coins"), 7);
    Prefs::deleteAll();
}

// --- Faults -----------------------------------------------------------------------------------------

std::vector<fs::path> damagedCopies(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        // A moved database can bring its -wal and -shm files along under the same stem; skipping
        // those makes one incident count as one copy.
        if (name.find(".damaged-") != std::string::npos && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos) {
            out.push_back(e.path());
        }
    }
    return out;
}

// Returns the bytes of a closed store with keys entries of 200 characters each; 400 keys give at
// least 80000 bytes of values.
std::string validStoreBytes(const ScratchDir& dir, int keys) {
    const fs::path tmp = dir / "source.db";
    {
        // The store must close before the file is read: closing the last connection folds the
        // journal into the main file, and without that the bytes could lack recent writes.
        ProfileStore s(tmp);
        s.transaction([&] {
            for (int i = 0; i < keys; ++i)
                s.setString("key" + std::to_string(i), std::string(200, 'a' + i % 26));
        });
    }
    std::string bytes = readBytes(tmp);
    fs::remove(tmp);
    return bytes;
}

// Builds a database with plain SQLite, so tests can make layouts that ProfileStore itself would
// not write. Failing SQL marks the test as failed, but the bytes are still returned.
std::string databaseBytes(const ScratchDir& dir, const char* sql) {
    const fs::path tmp = dir / "other.sqlite";
    sqlite3* db = nullptr;
    sqlite3_open(tmp.c_str(), &db);
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) ADD_FAILURE() << error << " in " << sql;
    // The message belongs to SQLite's allocator. After a success it is null, which sqlite3_free
    // accepts.
    sqlite3_free(error);
    sqlite3_close(db);
    std::string bytes = readBytes(tmp);
    fs::remove(tmp);
    return bytes;
}

// A sound SQLite file with no prefs table. It must be moved aside too, rather than gain a prefs
// table among someone else's data.
std::string otherDatabaseBytes(const ScratchDir& dir) {
    return databaseBytes(
        dir, "CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT); INSERT INTO notes(body) VALUES('x')");
}

TEST(ProfileStoreDamage, NonStoresAreMovedAsideByteForByteAndAFreshStoreStarts) {
    ScratchDir dir;
    const std::string valid = validStoreBytes(dir, 400);
    ASSERT_GT(valid.size(), 40000u);
    std::string bitFlipped = valid;
    // Flips 64 bytes from offset 12288, past the header and within the size asserted above. XOR
    // with a nonzero value changes each of them, whatever it was.
    for (std::size_t i = 4096 * 3; i < 4096 * 3 + 64; ++i)
        bitFlipped[i] = static_cast<char>(bitFlipped[i] ^ 0x5a);
    // Header fields of a newer or unknown format: every write would fail, or nothing can be read.
    std::string newerSchema = valid, newerWriteVersion = valid;
    // Byte 47 is the low byte of the big-endian schema format field. SQLite knows formats up to 4
    // and write versions 1 and 2, so 9 and 3 are unknown to it.
    newerSchema[47] = 9;
    newerWriteVersion[18] = 3;
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Each entry becomes the entire profile file. Half a store keeps a valid header that promises
    // more pages than exist, while 60 bytes end inside SQLite's 100-byte header.
    const Case cases[] = {
        {"a newer schema format", newerSchema},
        {"a newer write version", newerWriteVersion},
        {"garbage", std::string(5000, '\x7f') + "not a database"},
        {"short garbage", "hello"},
        {"truncated store", valid.substr(0, valid.size() / 2)},
        {"truncated header", valid.substr(0, 60)},
        {"corrupted pages", bitFlipped},
        {"another program's database", otherDatabaseBytes(dir)},
        // SQLite itself would take this for an empty database and write over it.
        {"one byte", "x"},
        // A prefs table every write would then fail on, or that hides somebody else's data.
        {"prefs without a primary key", databaseBytes(dir,
                                                      "CREATE TABLE prefs(key TEXT, type INTEGER, value ANY);"
                                                      "INSERT INTO prefs VALUES('coins', 0, 5)")},
        {"prefs is a view", databaseBytes(dir,
                                          "CREATE TABLE t(key TEXT PRIMARY KEY, type INTEGER, value ANY);"
                                          "CREATE VIEW prefs AS SELECT * FROM t")},
        {"prefs with other columns", databaseBytes(dir, "CREATE TABLE prefs(k TEXT PRIMARY KEY, v ANY)")},
        {"prefs with a trigger",
         databaseBytes(dir,
                       "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL,"
                       " value ANY) STRICT, WITHOUT ROWID;"
                       "CREATE TRIGGER wipe AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory per case keeps the count of damaged copies at one.
        ScratchDir home;
        const fs::path file = home / "profile.db";
        writeBytes(file, c.bytes);
        // Created before the store, because the error line is logged while the store opens.
        LogRecorder log;
        {
            ProfileStore s(file);
            const auto copies = damagedCopies(home.path());
            ASSERT_EQ(copies.size(), 1u) << log.all();
            EXPECT_EQ(s.movedAsidePath(), copies[0]);
            EXPECT_THAT(copies[0].filename().string(),
                        ::testing::MatchesRegex("profile\\.db\\.damaged-[0-9]{8}T[0-9]{6}Z"));
            // Compares against the original input, so merely probing the file must not change it
            // before the move.
            EXPECT_EQ(readBytes(copies[0]), c.bytes);
            EXPECT_TRUE(s.keys().empty());
            EXPECT_TRUE(s.saving());
            // One line for the whole incident, and it must name the copy so that a user can find
            // the old data.
            ASSERT_EQ(log.count(services::kLogError), 1) << log.all();
            EXPECT_THAT(log.all(), ::testing::HasSubstr(copies[0].string()));
            s.setInt("coins", 100);
        }
        // A second open proves that the replacement is itself a valid store: the value is there
        // and no further copy appears.
        ProfileStore fresh(file);
        EXPECT_EQ(fresh.getInt("coins"), 100);
        EXPECT_EQ(damagedCopies(home.path()).size(), 1u);
    }
}

TEST(ProfileStoreDamage, NeverReplacesAnEarlierCopyAndTakesTheJournalAlong) {
    ScratchDir dir;
    const fs::path file = dir / "profile.db";
    // Occupy the names this second and the next few would get.
    const auto now = std::chrono::system_clock::now();
    std::vector<fs::path> occupied;
    // Three stamps cover this second and the two after it, so the store still meets a taken name
    // if opening is slightly delayed.
    for (int s = 0; s < 3; ++s) {
        const std::time_t t = std::chrono::system_clock::to_time_t(now + std::chrono::seconds(s));
        std::tm tm{};
        gmtime_r(&t, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
        occupied.push_back(dir / (std::string("profile.db.damaged-") + stamp));
        writeBytes(occupied.back(), "earlier copy " + std::to_string(s));
    }
    writeBytes(file, "garbage main file");
    // The journal must follow its database under the new name. Left at the old one, it would lie
    // beside the fresh file as if it were that file's journal.
    writeBytes(file.string() + "-wal", "stale journal bytes");

    ProfileStore s(file);
    ASSERT_FALSE(s.movedAsidePath().empty());
    EXPECT_EQ(readBytes(s.movedAsidePath()), "garbage main file");
    EXPECT_EQ(readBytes(s.movedAsidePath().string() + "-wal"), "stale journal bytes");
    for (int i = 0; i < 3; ++i) {
        // A taken name has to lead to a different one, with the earlier copy's contents untouched.
        EXPECT_NE(s.movedAsidePath(), occupied[static_cast<std::size_t>(i)]);
        EXPECT_EQ(readBytes(occupied[static_cast<std::size_t>(i)]), "earlier copy " + std::to_string(i));
    }
    s.setInt("ok", 1);
    EXPECT_TRUE(s.saving());
}

TEST(ProfileStoreDamage, EmptyFileIsAFreshStoreNotDamage) {
    ScratchDir dir;
    const fs::path file = dir / "profile.db";
    // Zero bytes hold nothing to preserve, unlike the one-byte case above, which is moved aside.
    writeBytes(file, "");
    LogRecorder log;
    ProfileStore s(file);
    EXPECT_TRUE(s.movedAsidePath().empty());
    EXPECT_TRUE(damagedCopies(dir.path()).empty());
    EXPECT_EQ(log.count(services::kLogError), 0) << log.all();
    s.setInt("coins", 1);
    EXPECT_TRUE(s.saving());
}

// Runs `body` in a child process; the child reports failures on stderr and with its exit code.
#define EXPECT_IN_CHILD(body) EXPECT_EXIT(std::_Exit(body()), ::testing::ExitedWithCode(0), "")

// Returns 1 so a check can print and leave in one statement. Failures recorded by gtest macros
// inside the child would not reach the parent, so child bodies use plain ifs and this.
int childFailure(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "child check failed: %s %s\n", what, detail.c_str());
    return 1;
}

TEST(ProfileStoreFaults, ReadOnlyStoreKeepsRunningOnMemoryAndLogsOnce) {
    ScratchDir dir;
    const fs::path file = dir / "profile.db";
    {
        ProfileStore s(file);
        s.setInt("coins", 100);
        s.setString("catName", "Mourek");
    }
    const std::string before = readBytes(file);
    // A directory without write permission also stops SQLite from creating journal files next to
    // the database.
    chmod(dir.path().c_str(), 0555);
    chmod(file.c_str(), 0444);
    auto child = [&] {
        // Root ignores file modes, so drop to an unprivileged user for the check.
        if (geteuid() == 0 && setuid(65534) != 0) return childFailure("setuid");
        LogRecorder log;
        {
            ProfileStore s(file);
            // The state must be known right after opening, before any write has been tried.
            if (s.saving()) return childFailure("store claims to save");
            if (s.getInt("coins") != 100) return childFailure("existing value not readable");
            // The last pass has i = 19, so coins must read 119 afterwards.
            for (int i = 0; i < 20; ++i) s.setInt("coins", 100 + i);
            s.setString("catName", "Micka");
            s.transaction([&] { s.setInt("level2", 1); });
            if (s.getInt("coins") != 119 || s.getString("catName") != "Micka" || s.getInt("level2") != 1) {
                return childFailure("in-memory values lost");
            }
        }
        // Counted after the store is gone, so lines from its destructor are included: more than
        // twenty unsaved writes, one error.
        if (log.count(services::kLogError) != 1) return childFailure("expected one error line", log.all());
        return 0;
    };
    EXPECT_IN_CHILD(child);
    // Only the child gave up root, so the parent can restore the modes, which it needs for reading
    // the file and clearing the directory.
    chmod(dir.path().c_str(), 0700);
    chmod(file.c_str(), 0600);
    // Unchanged bytes and no copy show that a file which cannot be written is not mistaken for a
    // damaged one.
    EXPECT_EQ(readBytes(file), before);
    EXPECT_TRUE(damagedCopies(dir.path()).empty());
}

TEST(ProfileStoreFaults, FullDiskKeepsValuesInMemoryLogsOnceAndSavesWhenSpaceReturns) {
    ScratchDir dir;
    const fs::path file = dir / "profile.db";
    const std::string big(1 << 20, 'x');
    auto child = [&] {
        // Growing a file past the limit raises SIGXFSZ, which ends the process by default.
        // Ignored, it lets the write fail with an error the store can handle.
        signal(SIGXFSZ, SIG_IGN);
        LogRecorder log;
        {
            ProfileStore s(file);
            s.setInt("coins", 100);
            rlimit old{};
            getrlimit(RLIMIT_FSIZE, &old);
            rlimit tight = old;
            // Only the soft limit drops. An unprivileged process could not raise a lowered hard
            // limit again, and the recovery part depends on lifting it.
            tight.rlim_cur = 64 * 1024;  // files cannot grow past this: the disk is "full"
            setrlimit(RLIMIT_FSIZE, &tight);
            s.setString("big", big);
            if (s.saving()) return childFailure("write past the limit reported as saved");
            // Ten more writes of 1 MiB while saving already fails: they must be kept in memory and
            // add no log lines.
            for (int i = 0; i < 10; ++i) s.setString("big" + std::to_string(i), big);
            s.setInt("coins", 250);
            if (s.getInt("coins") != 250 || s.getString("big") != big) return childFailure("memory values");
            if (log.count(services::kLogError) != 1)
                return childFailure("expected one error line", log.all());
            setrlimit(RLIMIT_FSIZE, &old);
            // These deletes are the first writes after space returns. They must also bring the
            // earlier unsaved values to the file, as big and coins are not written again.
            for (int i = 0; i < 10; ++i) s.deleteKey("big" + std::to_string(i));
            if (!s.saving()) return childFailure("did not recover");
        }
        // Reading through a new store proves that the recovered values are on disk and that the
        // deleted ones did not come back.
        ProfileStore again(file);
        if (again.getInt("coins") != 250 || again.getString("big") != big || again.hasKey("big3")) {
            return childFailure("values not saved after recovery");
        }
        if (log.count(services::kLogError) != 1) return childFailure("extra error lines", log.all());
        return 0;
    };
    EXPECT_IN_CHILD(child);
}

// --- Crash safety -----------------------------------------------------------------------------------

// Write number j of round r, as both the child and the checker apply it.
void applyWrite(ProfileStore& s, int round, std::uint32_t j) {
    // Everything follows from round and j, so a replay gives the same result. Round 2, j = 7
    // writes float 7.25 to r2k2; j = 10 deletes r2k0; j = 12 runs a batch.
    const std::string key = "r" + std::to_string(round) + "k" + std::to_string(j % 5);
    // The order of the branches matters where they overlap: j = 142 leaves 10 modulo 11 and 12
    // modulo 13, and the delete wins.
    if (j % 11 == 10) {
        s.deleteKey(key);
    } else if (j % 13 == 12) {
        // Three keys get the same j, so a batch that was only partly saved matches neither state
        // the checker allows.
        s.transaction([&] {
            for (int b = 0; b < 3; ++b)
                s.setInt("r" + std::to_string(round) + "b" + std::to_string(b), static_cast<int>(j));
        });
    } else if (j % 3 == 0) {
        s.setInt(key, static_cast<std::int32_t>(j));
    } else if (j % 3 == 1) {
        s.setFloat(key, static_cast<float>(j) + 0.25f);
    } else {
        s.setString(key, "v" + std::to_string(j));
    }
}

// Loads base into a memory store and replays writes 0 to writes - 1, so overwriting and deleting
// follow the store's own rules instead of a second model of them.
State stateAfter(const State& base, int round, std::uint32_t writes) {
    ProfileStore model;
    model.transaction([&] {
        for (const auto& [k, v] : base) {
            if (v.index() == 0) model.setInt(k, std::get<0>(v));
            if (v.index() == 1) model.setFloat(k, std::get<1>(v));
            if (v.index() == 2) model.setString(k, std::get<2>(v));
        }
    });
    for (std::uint32_t j = 0; j < writes; ++j) applyWrite(model, round, j);
    return snapshot(model);
}

TEST(ProfileStoreCrash, KilledWriterNeverLosesAReturnedWrite) {
    ScratchDir dir;
    const fs::path file = dir / "profile.db";
    // The seed steers only the kill delays; scheduling still varies, so the same seed need not
    // repeat a failure exactly.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // What the file held after the last check; the next round builds on it.
    State committed;
    int midRunKills = 0;
    std::uint64_t totalReturned = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // The parent has no store open here, as last round's was destroyed with its loop body.
        // SQLite connections must not be carried across a fork.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            try {
                ProfileStore s(file);
                for (std::uint32_t j = 0;; ++j) {
                    applyWrite(s, round, j);
                    // Sent only after applyWrite has returned, so a number in the pipe vouches for
                    // a finished write. The next write starts after this one is reported, which
                    // leaves at most one unreported.
                    if (write(fds[1], &j, sizeof j) != sizeof j) std::_Exit(4);
                }
            } catch (...) {
                // _Exit skips the destructors, so the child does not delete the scratch directory
                // it shares with the parent. Either exit code fails the signal check below.
                std::_Exit(3);
            }
        }
        // Once the parent's write end is closed, the child's death shows up as end of file on the
        // pipe.
        close(fds[1]);
        std::uint32_t reported = 0;
        // Reads up to 256 numbers, waiting at most timeoutMs. False means a timeout, an error or
        // end of file.
        auto drain = [&](int timeoutMs) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0) return false;
            std::uint32_t buf[256];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) return false;
            // Numbers arrive in order, so the last one counts. j starts at 0, hence the + 1: a
            // final 41 means 42 writes returned.
            for (ssize_t i = 0; i < n / 4; ++i) reported = buf[i] + 1;
            return true;
        };
        // Odd rounds kill at a random moment after the start (some land while opening); even rounds
        // wait for the first returned write so that most kills hit a writer in full flow.
        if (round % 2 == 0) {
            // The limit keeps the test from hanging if no write ever returns.
            const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (reported == 0 && std::chrono::steady_clock::now() < patience) drain(100);
        }
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(rng));
        // Draining during the delay keeps the pipe from filling up, which would block the child in
        // write and stall its stream of store writes.
        while (std::chrono::steady_clock::now() < deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // The cast drops fractions, so 0.4 ms left polls without waiting. The clamp covers a
            // deadline that has just passed, since poll waits forever on a negative timeout.
            drain(static_cast<int>(std::max<long>(0, left.count())));
        }
        // SIGKILL cannot be caught, so neither the store's destructor nor SQLite gets to tidy up.
        kill(pid, SIGKILL);
        int status = 0;
        // Reaping the child first means nothing more can be sent. Numbers already in the pipe
        // outlive it and are collected by the loop below.
        waitpid(pid, &status, 0);
        while (drain(0)) {
        }
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "child ended by itself: " << status;
        if (reported > 0) ++midRunKills;
        totalReturned += reported;

        std::string detail;
        // Must run before ProfileStore opens the file, which would move a damaged one aside and
        // hide the problem. Round 0 waits for a write, so the file is there even if a later child
        // dies before opening it.
        ASSERT_TRUE(rawIntegrityOk(file, &detail)) << detail;
        ProfileStore s(file);
        ASSERT_TRUE(s.movedAsidePath().empty());
        ASSERT_TRUE(s.checkIntegrity());
        const State got = snapshot(s);
        // Every returned write is there; the write in flight may or may not be.
        const State returned = stateAfter(committed, round, reported);
        // With 12 reported, writes 0 to 11 must be there, and number 12, a batch, may be there as
        // a whole or not at all.
        const State inFlight = stateAfter(committed, round, reported + 1);
        ASSERT_TRUE(sameState(got, returned) || sameState(got, inFlight))
            << reported << " writes returned\n got " << show(got) << "\nwant " << show(returned);
        // Either outcome is allowed, so the next round starts from what was found. Keys carry
        // their round number, so loss of older rounds' values would show up too.
        committed = got;
    }
    std::printf("30 kills, %d while writing, %llu returned writes checked\n", midRunKills,
                static_cast<unsigned long long>(totalReturned));
    // The 15 even rounds wait for a returned write, so they alone can meet this minimum.
    EXPECT_GE(midRunKills, 15) << "too few kills landed while writes were running";
    EXPECT_TRUE(damagedCopies(dir.path()).empty());
}

}  // namespace
}  // namespace hc
