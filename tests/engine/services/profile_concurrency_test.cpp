// Several processes on one profile: a game, a second game, `housecat profile`, a program holding the
// file's lock. Each process forks its helpers before it opens the file itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <map>
#include <sstream>

#include "engine/services/profile_cli.hpp"
#include "engine/services/profile_store.hpp"
#include "process_util.hpp"
#include "profile_files.hpp"
#include "service_test_util.hpp"

namespace hc {
namespace {

using ::hc::testing::Child;
using ::hc::testing::childFails;
using ::hc::testing::intsIn;
using ::hc::testing::LogRecorder;
using ::hc::testing::ScratchDir;
using ::hc::testing::seed;
using ::hc::testing::Signal;
namespace fs = std::filesystem;

int tool(std::vector<std::string> args) {
    std::istringstream in;
    std::ostringstream out, err;
    const int code = runProfileCommand(args, in, out, err);
    if (code != 0) std::fprintf(stderr, "%s", err.str().c_str());
    return code;
}

// Another program holds the write lock while a game writes: the write must come back at once, stay in
// the game's view, and land after the lock is gone next to what the other program committed.
TEST(ProfileLocks, AWriteThatMeetsALockWaitsAndNeverDeletesWhatOthersCommitted) {
    ScratchDir dir;
    const fs::path file = dir / "profile.db";
    seed(file, {{"coins", 100}, {"level2", 4}});
    Signal go, held, release;
    Child holder([&] {
        if (!go.await()) return childFails("no go");
        sqlite3* db = nullptr;
        if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return childFails("open");
        sqlite3_busy_timeout(db, 5000);
        if (sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO prefs VALUES('theirs', 0, 7)", nullptr, nullptr,
                         nullptr) != SQLITE_OK)
            return childFails("lock", sqlite3_errmsg(db));
        held.raise();
        if (!release.await(30000)) return childFails("no release");
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return childFails("commit");
        sqlite3_close(db);
        return 0;
    });
    LogRecorder log;
    {
        ProfileStore s(file);
        go.raise();
        ASSERT_TRUE(held.await());
        s.setInt("mine", 1);
        s.addInt("coins", 5);
        s.transaction([&] {
            s.setInt("level2", 2);
            s.setInt("level3", 0);
        });
        s.refresh();  // still locked: nothing to do but wait
        EXPECT_FALSE(s.saving());
        EXPECT_EQ(s.getInt("mine"), 1);
        EXPECT_EQ(s.getInt("coins"), 105);
        EXPECT_EQ(s.getInt("level2"), 2);
        release.raise();
        ASSERT_EQ(holder.wait(), 0);
        s.refresh();
        EXPECT_TRUE(s.saving()) << s.problem();
        EXPECT_EQ(s.getInt("theirs"), 7) << "the other program's commit is seen";
    }
    EXPECT_EQ(intsIn(file), (std::map<std::string, int>{
                                {"coins", 105}, {"level2", 2}, {"level3", 0}, {"mine", 1}, {"theirs", 7}}));
    EXPECT_EQ(log.count(services::kLogError), 0) << log.all();
    EXPECT_EQ(log.count(services::kLogWarning), 1) << "the lock is logged once\n" << log.all();
}

// `housecat profile set` in another process while a game runs: the game's next read, write or
// transaction sees it.
TEST(ProfileMirror, AnotherProcessCommitIsSeenAtTheMomentOfUse) {
    enum class Use { NextFrame, AddInt, Transaction, SetTheOldValue };
    struct Case {
        const char* name;
        Use use;
        int seen;    // what the game reads after its own step
        int inFile;  // what the file holds after the game closes
    };
    const Case cases[] = {
        {"the next frame's refresh", Use::NextFrame, 1000, 1000},
        {"an addInt", Use::AddInt, 1165, 1165},
        {"a read-modify-write in a transaction", Use::Transaction, 1165, 1165},
        // The mirror still says 100, but the file does not: the write must happen.
        {"setting the value the mirror last saw", Use::SetTheOldValue, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const fs::path file = dir / "profile.db";
        seed(file, {{"coins", 100}});
        Signal go;
        Child cli([&] {
            if (!go.await()) return childFails("no go");
            return tool({"--profile", file.string(), "set", "coins", "int", "1000"});
        });
        {
            ProfileStore game(file);
            ASSERT_EQ(game.getInt("coins"), 100);
            go.raise();
            ASSERT_EQ(cli.wait(), 0);
            switch (c.use) {
                case Use::NextFrame:
                    game.refresh();
                    break;
                case Use::AddInt:
                    game.addInt("coins", 165);
                    break;
                case Use::Transaction:
                    game.transaction([&] { game.setInt("coins", game.getInt("coins") + 165); });
                    break;
                case Use::SetTheOldValue:
                    game.setInt("coins", 100);
                    break;
            }
            EXPECT_EQ(game.getInt("coins"), c.seen);
            EXPECT_TRUE(game.saving());
        }
        EXPECT_EQ(intsIn(file)["coins"], c.inFile);
    }
}

// Two games on one profile, each paying 165 at its level end: both payments count, whether they come
// one after the other or at the same moment.
TEST(ProfileMirror, TwoGamesPayingIntoOneBalanceBothCount) {
    for (const bool together : {false, true}) {
        SCOPED_TRACE(together ? "at the same moment" : "one after the other");
        const int rounds = together ? 10 : 1;
        for (int round = 0; round < rounds; ++round) {
            ScratchDir dir;
            const fs::path file = dir / "profile.db";
            seed(file, {{"coins", 100}, {"level2", 4}});
            Signal openedA, openedB, payA, paidA, payB;
            auto game = [&](Signal& opened, Signal& pay, Signal* paid) {
                ProfileStore s(file);
                if (s.getInt("coins") != 100) return childFails("start balance");
                opened.raise();
                if (!pay.await()) return childFails("no pay");
                s.transaction([&] {
                    s.addInt("coins", 165);
                    if (s.getInt("level2") == 4) s.setInt("level2", 1);
                });
                // Under load the other game's commit can hold the lock past the short wait; the
                // payment is then kept and lands once the lock is free, as on the game's next frame.
                if (!s.saving() && !s.flush(10000)) return childFails("payment not saved", s.problem());
                if (paid) paid->raise();
                return 0;
            };
            Child a([&] { return game(openedA, payA, &paidA); });
            Child b([&] { return game(openedB, payB, nullptr); });
            ASSERT_TRUE(openedA.await());
            ASSERT_TRUE(openedB.await());
            payA.raise();
            if (!together) {
                ASSERT_TRUE(paidA.await());
            }
            payB.raise();
            ASSERT_EQ(a.wait(), 0);
            ASSERT_EQ(b.wait(), 0);
            const auto ints = intsIn(file);
            EXPECT_EQ(ints.at("coins"), 430);
            EXPECT_EQ(ints.at("level2"), 1);
        }
    }
}

// Two `housecat profile set` at once, on a new path and on an existing store: both are confirmed and
// both are kept.
TEST(ProfileRaces, RacingToolWritesAreAllKept) {
    int confirmed = 0;
    for (const bool fresh : {true, false}) {
        for (int round = 0; round < 15; ++round) {
            SCOPED_TRACE(std::string(fresh ? "new path" : "existing store") + ", round " +
                         std::to_string(round));
            ScratchDir dir;
            const fs::path file = dir / "profile.db";
            if (!fresh) seed(file, {{"coins", 100}});
            Signal go;
            auto writer = [&](const char* key) {
                if (!go.await()) return childFails("no go");
                return tool({"--profile", file.string(), "set", key, "int", "1"});
            };
            Child a([&] { return writer("a"); });
            Child b([&] { return writer("b"); });
            go.raise();
            const int codeA = a.wait(), codeB = b.wait();
            EXPECT_EQ(codeA, 0);
            EXPECT_EQ(codeB, 0);
            const auto ints = intsIn(file);
            if (codeA == 0) {
                EXPECT_EQ(ints.count("a"), 1u) << "an acknowledged write is lost";
            }
            if (codeB == 0) {
                EXPECT_EQ(ints.count("b"), 1u) << "an acknowledged write is lost";
            }
            if (!fresh) {
                EXPECT_EQ(ints.count("coins"), 1u);
            }
            confirmed += (codeA == 0) + (codeB == 0);
        }
    }
    EXPECT_EQ(confirmed, 60);
}

// A path that holds no regular file is refused before SQLite could block on it or write into it.
TEST(ProfileFiles, PathsThatAreNoRegularFileAreRefusedWithoutBlocking) {
    enum class Thing { Fifo, Folder, FifoJournal, FifoSharedMemory };
    struct Case {
        const char* name;
        Thing thing;
    };
    const Case cases[] = {
        {"a FIFO", Thing::Fifo},
        {"a folder", Thing::Folder},
        {"a FIFO as the journal", Thing::FifoJournal},
        {"a FIFO as the shared memory file", Thing::FifoSharedMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const fs::path file = dir / "profile.db";
        switch (c.thing) {
            case Thing::Fifo:
                ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
                break;
            case Thing::Folder:
                fs::create_directory(file);
                break;
            case Thing::FifoJournal:
                seed(file, {{"coins", 100}});
                ASSERT_EQ(mkfifo((file.string() + "-wal").c_str(), 0600), 0);
                break;
            case Thing::FifoSharedMemory:
                seed(file, {{"coins", 100}});
                ASSERT_EQ(mkfifo((file.string() + "-shm").c_str(), 0600), 0);
                break;
        }
        Child game(
            [&] {
                LogRecorder log;
                ProfileStore s(file);
                if (s.health() != ProfileStore::Health::NotAFile)
                    return childFails("not refused", s.problem());
                if (s.saving() || !s.keys().empty()) return childFails("refused store claims to work");
                s.setInt("coins", 5);
                s.transaction([&] { s.addInt("coins", 1); });
                s.refresh();
                if (s.getInt("coins") != 6) return childFails("the run's values are not kept in memory");
                if (log.count(services::kLogError) != 1) return childFails("expected one error", log.all());
                if (log.all().find("not a regular file") == std::string::npos &&
                    log.all().find("a FIFO") == std::string::npos &&
                    log.all().find("a folder") == std::string::npos)
                    return childFails("the log does not say what is there", log.all());
                return 0;
            },
            20);
        EXPECT_EQ(game.wait(), 0) << "(142 means it blocked until the watchdog)";
        struct stat st {};
        ASSERT_EQ(lstat(file.c_str(), &st), 0);
        EXPECT_EQ(S_ISFIFO(st.st_mode), c.thing == Thing::Fifo);
        EXPECT_EQ(S_ISDIR(st.st_mode), c.thing == Thing::Folder);
        if (c.thing == Thing::Folder) {
            EXPECT_TRUE(fs::is_empty(file));
        }
    }
}

}  // namespace
}  // namespace hc
