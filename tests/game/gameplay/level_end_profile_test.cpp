// The level end against a profile file that other processes use too: it commits once, a kill leaves
// all of it or none, and it pays onto whatever was committed meanwhile.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>

#include "engine/services/profile_cli.hpp"
#include "engine/services/profile_store.hpp"
#include "tests/engine/services/process_util.hpp"
#include "tests/engine/services/profile_files.hpp"
#include "tests/engine/services/service_test_util.hpp"
#include "tests/game/gameplay/end_fixture.hpp"

namespace hc::game {
namespace {

using hc::testing::Child;
using hc::testing::childFails;
using hc::testing::intsIn;
using hc::testing::ScratchDir;
using hc::testing::seed;
using hc::testing::Signal;
using test::EndLevel;
namespace fs = std::filesystem;

// Plays the level to its end on `store`: the payout happens in the frame after the quests are done.
void finishLevel(EndLevel& l, ProfileStore& store, int skore) {
    Prefs::use(&store);
    l.frames(1);
    l.cat->skore = skore;
    l.finishHouse();
    l.frames(1);
}

TEST(LevelEndProfile, TheEndCommitsOnceWithEveryKeyItOwns) {
    struct Case {
        const char* scene;
        int skore;
        std::map<std::string, int> before, after;
    };
    const Case cases[] = {
        {"dum2",
         301,
         {{"coins", 100}, {"level2", 0}, {"level3", 4}},
         {{"coins", 401}, {"level2", 2}, {"level3", 0}}},
        {"dum1",
         50,
         {{"coins", 10}, {"level1", 3}, {"level2", 4}},
         {{"coins", 60}, {"level1", 3}, {"level2", 0}}},
        {"dum3",
         401,
         {{"coins", 0}, {"level3", 1}, {"level4", 2}},
         {{"coins", 401}, {"level3", 3}, {"level4", 2}}},
        {"_dum1", 250, {{"coins", 7}, {"level11", 0}}, {{"coins", 257}, {"level11", 1}}},
        {"dum7", 150, {{"coins", 7}, {"level7", 2}}, {{"coins", 157}, {"level7", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        ScratchDir dir;
        const fs::path file = dir / "profile.db";
        seed(file, c.before);
        {
            EndLevel l(c.scene);
            ProfileStore store(file);
            const std::uint64_t before = store.commits();
            finishLevel(l, store, c.skore);
            ASSERT_TRUE(l.cat->konec);
            EXPECT_EQ(store.commits() - before, 1u) << "coins, stars and unlock in one commit";
            Prefs::use(nullptr);
        }
        auto got = intsIn(file);
        for (const auto& [k, v] : c.after) EXPECT_EQ(got[k], v) << k;
    }
}

// A level end killed at a random moment leaves the profile as before it or with all of it.
TEST(LevelEndProfile, AKillAtTheLevelEndLeavesAllOfItOrNone) {
    ScratchDir dir;
    const fs::path file = dir / "profile.db";
    const unsigned seedValue = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seedValue));
    std::mt19937 rng(seedValue);
    constexpr int kSkore = 301;
    int ended = 0, before = 0;
    for (int round = 0; round < 20; ++round) {
        seed(file, {{"round", round}, {"coins", 100}, {"level2", 0}, {"level3", 4}});
        Signal started;
        Child game([&] {
            EndLevel l("dum2");
            ProfileStore store(file);
            started.raise();
            finishLevel(l, store, kSkore);
            // Stay alive so that the kill, not the exit, ends every round.
            for (;;) pause();
            return 0;
        });
        ASSERT_TRUE(started.await());
        usleep(std::uniform_int_distribution<unsigned>(0, 15000)(rng));
        game.kill();
        game.wait();
        const auto got = intsIn(file);
        ASSERT_EQ(got.at("round"), round);
        const bool none = got.at("coins") == 100 && got.at("level2") == 0 && got.at("level3") == 4;
        const bool all = got.at("coins") == 100 + kSkore && got.at("level2") == 2 && got.at("level3") == 0;
        ASSERT_TRUE(none || all) << "partial level end: coins " << got.at("coins") << ", level2 "
                                 << got.at("level2") << ", level3 " << got.at("level3");
        ended += all;
        before += none;
    }
    std::printf("20 kills at a level end: %d after it, %d before it, 0 partial\n", ended, before);
}

// Two games on one profile, and `housecat profile set` while a level runs: every payment lands on the
// latest balance.
TEST(LevelEndProfile, EveryPaymentLandsOnTheLatestBalance) {
    ScratchDir dir;
    const fs::path file = dir / "profile.db";

    // Two games, each paying 165 onto 100.
    seed(file, {{"coins", 100}, {"level2", 4}});
    Signal openedA, openedB, endA, endedA, endB;
    auto game = [&](Signal& opened, Signal& end, Signal* ended) {
        EndLevel l("dum2");
        ProfileStore store(file);
        Prefs::use(&store);
        l.frames(1);
        opened.raise();
        if (!end.await()) return childFails("no end");
        finishLevel(l, store, 165);
        if (!store.saving()) return childFails("not saved", store.problem());
        if (ended) ended->raise();
        Prefs::use(nullptr);
        return 0;
    };
    {
        Child a([&] { return game(openedA, endA, &endedA); });
        Child b([&] { return game(openedB, endB, nullptr); });
        ASSERT_TRUE(openedA.await());
        ASSERT_TRUE(openedB.await());
        endA.raise();
        ASSERT_TRUE(endedA.await());
        endB.raise();
        ASSERT_EQ(a.wait(), 0);
        ASSERT_EQ(b.wait(), 0);
    }
    EXPECT_EQ(intsIn(file).at("coins"), 430);

    // The tool sets 1000 while a level runs; the level end pays onto it.
    seed(file, {{"coins", 100}});
    Signal set;
    Child tool([&] {
        if (!set.await()) return childFails("no go");
        std::istringstream in;
        std::ostringstream out, err;
        return runProfileCommand({"--profile", file.string(), "set", "coins", "int", "1000"}, in, out, err);
    });
    {
        EndLevel l("dum2");
        ProfileStore store(file);
        Prefs::use(&store);
        l.frames(1);
        set.raise();
        ASSERT_EQ(tool.wait(), 0);
        finishLevel(l, store, 165);
        EXPECT_EQ(Prefs::getInt("coins"), 1165);
        Prefs::use(nullptr);
    }
    EXPECT_EQ(intsIn(file).at("coins"), 1165);
}

}  // namespace
}  // namespace hc::game
