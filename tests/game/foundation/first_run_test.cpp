/*
 * Calls runFirstRun on empty and partly filled stores and checks which numbered blocks it reports
 * and what the store then holds. The fixture points Prefs at its own ProfileStore, so writes
 * through Prefs and reads from store_ meet in one place. Expected contents come from
 * firstRunStore() and actual ones from state(); both are maps, so the store's key order plays no
 * part. Several tests run the Menu and GetMemory sequences one after the other to see what the
 * second still has to write.
 */
#include "game/foundation/first_run.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/services/prefs.hpp"
#include "engine/services/profile_store.hpp"
#include "game/foundation/profile_keys.hpp"

namespace hc::game {
namespace {

using ::testing::ElementsAre;
using Value = ProfileStore::Value;
using State = std::map<std::string, Value>;

// The store a new device has after every block, written out independently of the routine's table.
State firstRunStore() {
    State s;
    // Both ends are included: ints("level", 2, 7, 4) sets the six keys level2 to level7 to 4. An
    // empty prefix gives bare number keys such as "14".
    auto ints = [&](const std::string& prefix, int from, int to, int v) {
        for (int n = from; n <= to; ++n) s[prefix + std::to_string(n)] = v;
    };
    for (const char* k :
         {"ad", "skin", "showToast", "remindValue", "poutac", "language", "single", "cepice", "domecek",
          "brejle", "flags", "collar", "pendant", "clothes", "removeads", "server"}) {
        s[k] = 0;
    }
    s["coins"] = 100;
    s["langOkno"] = 1;
    s["typKocky"] = 1;
    // The f suffixes matter: Value keeps the type along with the number, so an int 0 here would
    // fail the type comparison.
    s["SetQualityLevel"] = 0.0f;
    s["SetSound"] = 1.0f;
    s["SetMusic"] = 0.8f;
    s["catName"] = std::string();
    ints("", 0, 1, 1);
    ints("", 2, 14, 0);
    ints("domecek", 0, 4, 0);
    ints("cepice", 0, 1, 1);
    ints("cepice", 2, 17, 0);
    ints("level", 1, 1, 0);
    ints("level", 2, 7, 4);
    ints("level", 8, 28, 0);
    for (const char* family : {"brejle", "flags", "collar", "pendant", "clothes"}) ints(family, 0, 0, 1);
    ints("brejle", 1, 34, 0);
    ints("flags", 1, 27, 0);
    ints("collar", 1, 26, 0);
    ints("pendant", 1, 16, 0);
    ints("clothes", 1, 4, 0);
    return s;
}

class FirstRun : public ::testing::Test {
  protected:
    void SetUp() override { Prefs::use(&store_); }
    // TearDown runs before store_ is destroyed, so Prefs is not left pointing at a dead store.
    void TearDown() override { Prefs::use(nullptr); }

    State state() const {
        State out;
        for (const auto& e : store_.keys()) out[e.key] = e.value;
        return out;
    }

    ProfileStore store_;
};

TEST_F(FirstRun, NewDeviceThroughTheMenuGetsEveryKeyWithItsType) {
    EXPECT_THAT(runFirstRun(FirstRunSequence::Menu), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));
    const State want = firstRunStore();
    const State got = state();
    EXPECT_EQ(got.size(), want.size());
    for (const auto& [k, v] : want) {
        auto it = got.find(k);
        ASSERT_NE(it, got.end()) << "missing " << k;
        EXPECT_EQ(it->second.index(), v.index()) << "type of " << k;
        EXPECT_EQ(it->second, v) << "value of " << k;
    }
    for (const auto& [k, v] : got) EXPECT_TRUE(want.count(k)) << "unexpected key " << k;

    // Nothing runs twice.
    EXPECT_TRUE(runFirstRun(FirstRunSequence::Menu).empty());
    EXPECT_TRUE(runFirstRun(FirstRunSequence::GetMemory).empty());
    // want has no "Eula": once the menu has run block 1, GetMemory skips that block and the key is
    // not added afterwards.
    EXPECT_EQ(state(), want);
}

TEST_F(FirstRun, GetMemoryWritesEulaAndLeavesTheMenuOnlyBlocksToTheMenu) {
    EXPECT_THAT(runFirstRun(FirstRunSequence::GetMemory), ElementsAre(1, 2, 4, 5, 6, 7, 8, 9, 10, 12));
    State want = firstRunStore();
    // These three keys belong to blocks 3 and 11, which are absent from the list above. The Menu
    // call further down runs just those two and brings the keys back.
    want.erase("0");
    want.erase("1");
    want.erase("level28");
    want["Eula"] = 0;
    EXPECT_EQ(state(), want);

    EXPECT_THAT(runFirstRun(FirstRunSequence::Menu), ElementsAre(3, 11));
    want = firstRunStore();
    want["Eula"] = 0;
    EXPECT_EQ(state(), want);
}

TEST_F(FirstRun, OlderStoreReceivesOnlyTheBlocksItLacks) {
    struct Case {
        FirstRunSequence sequence;
        bool hasSkinOne;
        std::vector<int> ran;
    };
    const Case cases[] = {
        {FirstRunSequence::GetMemory, false, {5, 6, 7, 8, 9, 10, 12}},
        {FirstRunSequence::Menu, true, {5, 6, 7, 8, 9, 10, 11, 12}},
        {FirstRunSequence::Menu, false, {3, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so what the previous case wrote has to go first.
        store_.deleteAll();
        // A store from a version that had blocks 1, 2 and 4, played a while.
        store_.setInt("ad", 0);
        store_.setInt("language", 6);
        store_.setInt("brejle", 3);
        store_.setInt("coins", 555);
        store_.setInt("cepice", 2);
        store_.setInt("domecek", 1);
        store_.setInt("level2", 3);
        store_.setInt("level8", 2);
        // langOkno 0, brejle5 1 and SetMusic 0.3 differ from the first-run values 1, 0 and 0.8, so
        // an overwrite shows up in the comparison with before.
        store_.setInt("langOkno", 0);
        store_.setInt("brejle0", 1);
        store_.setInt("brejle5", 1);
        store_.setFloat("SetMusic", 0.3f);
        // In the Menu sequence, having key "1" is what keeps block 3 from running.
        if (c.hasSkinOne) store_.setInt("1", 1);
        const State before = state();

        EXPECT_EQ(runFirstRun(c.sequence), c.ran);
        const State after = state();
        for (const auto& [k, v] : before) EXPECT_EQ(after.at(k), v) << k << " was rewritten";
        EXPECT_EQ(after.at("typKocky"), Value(1));
        EXPECT_EQ(after.at("clothes0"), Value(1));
        EXPECT_EQ(after.at("14"), Value(0));
        EXPECT_EQ(after.count("level9"), 0u);  // block 4 did not run
        EXPECT_EQ(after.count("Eula"), 0u);    // block 1 did not run
        EXPECT_EQ(after.count("level28"), c.sequence == FirstRunSequence::Menu ? 1u : 0u);
        EXPECT_EQ(after.at("catName"), Value(std::string()));
    }
}

TEST_F(FirstRun, EarnedLevelResultsAreNeverLockedAgain) {
    runFirstRun(FirstRunSequence::GetMemory);
    runFirstRun(FirstRunSequence::Menu);
    // n % 4 gives 0 to 3, never the 4 that a first run puts in level2 to level7. level6 gets 2,
    // for example, so locking it again would be seen.
    for (int n = 1; n <= 28; ++n) Prefs::setInt(keys::levelKey(n), n % 4);
    // A store missing later guards still gets only those blocks; earned results stay.
    Prefs::deleteKey("catName");
    Prefs::deleteKey("server");
    EXPECT_THAT(runFirstRun(FirstRunSequence::Menu), ElementsAre(10, 12));
    EXPECT_TRUE(runFirstRun(FirstRunSequence::GetMemory).empty());
    for (int n = 1; n <= 28; ++n) EXPECT_EQ(Prefs::getInt(keys::levelKey(n)), n % 4) << "level" << n;
}

TEST(ProfileKeys, ComputedNames) {
    EXPECT_EQ(keys::levelKey(7), "level7");
    EXPECT_EQ(keys::levelKey("12"), "level12");
    EXPECT_EQ(keys::skinKey(14), "14");
    EXPECT_EQ(keys::itemKey(keys::kCepice, 17), "cepice17");
    EXPECT_EQ(keys::vypnoutKey(2), "vypnout2");
}

}  // namespace
}  // namespace hc::game
