// The level tables on their own: quest texts, board slots, the Russian board, the quest
// step's counting, contact rule matching and slide headings.
#include <gtest/gtest.h>

#include <set>

#include "game/gameplay/contact_rules.hpp"
#include "game/gameplay/quest_tables.hpp"

namespace hc::game {
namespace {

// Checks the lookup tables behind the levels without building a scene: quest texts and boards,
// quest counting, scene kinds, contact rules and slide headings. Most tests walk a list of cases
// and print the quest, scene or object in question when one fails. The tables depend on each other
// through indices and names, so the board test compares quest slots with board positions and with
// the Russian label numbers. Lookups that find nothing answer with an empty text, an empty list or
// a null pointer, and the tests pin down which.
TEST(QuestTexts, EveryLanguageButRussianHasATextEndingInColonAndTwoSpaces) {
    for (const QuestSpec& q : allQuests()) {
        for (int lang : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, kEnglishLanguage}) {
            std::string_view t = questText(q, lang);
            if (lang == kRussian) {
                EXPECT_TRUE(t.empty()) << q.id;
                continue;
            }
            // The required ending is three characters long, so a size above 3 guarantees at least
            // one character of real text before it.
            ASSERT_GT(t.size(), 3u) << q.id << " lang " << lang;
            EXPECT_TRUE(t.ends_with(":  ")) << q.id << " lang " << lang << ": \"" << t << "\"";
            EXPECT_FALSE(t.ends_with(":   ")) << q.id << " lang " << lang;
        }
    }
}

// The label is the quest text followed directly by the counter text. The counter is shown as it
// is, even past the maximum, as in "4 / 3" and "9 / 8". Where a language has no text, as for
// Russian, 11 or -1, the whole label is empty and not a bare " / 7".
TEST(QuestTexts, LabelTextIsTextCounterSlashMaximum) {
    struct Case {
        Quest quest;
        int lang, counter, maximum;
        std::string expected;
    } cases[] = {
        {Quest::Mysi, 0, 1, 3, "捕捉的老鼠:  1 / 3"},
        {Quest::Koberce, 0, 0, 3, "抓挠地毯:  0 / 3"},
        {Quest::Mysi, 7, 4, 3, "MAUSE GEFANGEN:  4 / 3"},
        {Quest::Ride, 3, 2, 3, "MONTAR EN ËL CARRUSEL:  2 / 3"},
        {Quest::BallPool, 6, 0, 6, "SPINGERE LA SFERA DI METTERE IN COMUNE:  0 / 6"},
        {Quest::Sklad, 9, 2, 2, "BRULER L ENTREPOT:  2 / 2"},
        {Quest::Pavouci, 8, 9, 8, "LABA-LABA TERBUNUH:  9 / 8"},
        {Quest::Food, 1, 1, 7, ""},                            // Russian texts live in the scene
        {Quest::Food, 10, 1, 7, "FOOD KNOCKED OVER:  1 / 7"},  // English, the menu's eleventh
        {Quest::Sklad, 10, 0, 2, "WAREHOUSES BURNED:  0 / 2"},
        {Quest::Food, 11, 1, 7, ""},  // no such language
        {Quest::Food, -1, 1, 7, ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(questLabelText(questSpec(c.quest), c.lang, c.counter, c.maximum), c.expected)
            << questSpec(c.quest).id << " lang " << c.lang;
    // The counter part on its own does not cap the number either: 12 of 5 stays "12 / 5".
    EXPECT_EQ(counterText(12, 5), "12 / 5");
}

TEST(QuestBoard, EveryBoardQuestSitsInItsOwnSlotAndItsRussianCounterLabel) {
    struct Case {
        SceneKind kind;
        size_t slots;
    } kinds[] = {
        {SceneKind::House, 5}, {SceneKind::Garden, 6}, {SceneKind::Market, 6}, {SceneKind::Office, 6}};
    for (auto [kind, slots] : kinds) {
        auto quests = boardQuests(kind);
        // Fatal, because the loop below indexes the quest list and the Russian counters up to this
        // size.
        ASSERT_EQ(quests.size(), slots);
        const RussianBoard* ru = russianBoard(kind);
        ASSERT_NE(ru, nullptr);
        ASSERT_EQ(ru->counters.size(), slots);
        // A set makes the membership test below simple: a counter label that is written but not
        // among the activated ones would stay out of sight.
        std::set<int> activated(ru->activate.begin(), ru->activate.end());
        for (size_t i = 0; i < slots; ++i) {
            const QuestSpec& q = questSpec(quests[i]);
            // The quest step refreshes the label the level start wrote.
            EXPECT_EQ(q.slot, static_cast<int>(i)) << q.id;
            // Two tables hold this number, the quest's own and the board's. If only one is edited,
            // the start of the level and a later quest step would write to different labels.
            EXPECT_EQ(q.ruPulse[0], ru->counters[i]) << q.id;
            EXPECT_TRUE(activated.count(ru->counters[i])) << q.id;
        }
    }
    // Christmas has no board at all. The quest list is empty and the Russian board is null, so a
    // caller has to test the pointer before using it.
    EXPECT_TRUE(boardQuests(SceneKind::Christmas).empty());
    EXPECT_EQ(russianBoard(SceneKind::Christmas), nullptr);
    // Each quest appears exactly once over all boards, except the shared food, mice, armchairs.
    std::multiset<Quest> seen;
    for (auto k : {SceneKind::House, SceneKind::Garden, SceneKind::Market, SceneKind::Office})
        for (Quest q : boardQuests(k)) seen.insert(q);
    for (const QuestSpec& q : allQuests()) {
        // The four boards have 5 + 6 + 6 + 6 = 23 places. The three shared quests take two each,
        // which leaves 17 places for quests that appear once, so 20 different quests in all.
        // Adding a quest to a second board means extending this condition.
        size_t expected =
            (q.quest == Quest::Food || q.quest == Quest::Mysi || q.quest == Quest::Armchair) ? 2 : 1;
        EXPECT_EQ(seen.count(q.quest), expected) << q.id;
    }
}

// Each case starts from a progress of counter, maximum and done flag, and applies a number of
// steps. Mice from 0 of 3 go 1, 2, 3, where the quest completes, and then 4 without completing
// again. Vases from 5 of 6 reach 6, complete, and stay at 6 for the two steps that remain.
TEST(QuestStep, CountsCompletesOnceAndClampsWhereTheQuestSays) {
    struct Case {
        Quest quest;
        QuestProgress before;
        int steps;
        QuestProgress after;
        int completions;
    } cases[] = {
        // mice run past the maximum and complete once
        {Quest::Mysi, {0, 3, false}, 4, {4, 3, true}, 1},
        // spiders too
        {Quest::Pavouci, {7, 8, false}, 3, {10, 8, true}, 1},
        // vases clamp at the maximum
        {Quest::Vases, {5, 6, false}, 3, {6, 6, true}, 1},
        // trash cans stop counting once done
        {Quest::Kose, {5, 6, false}, 3, {6, 6, true}, 1},
        {Quest::Tyce, {5, 5, true}, 2, {5, 5, true}, 0},
        // a done flag already set never completes again
        {Quest::Monitor, {10, 10, true}, 1, {10, 10, true}, 0},
    };
    for (auto& c : cases) {
        QuestProgress p = c.before;
        int completions = 0;
        // advanceQuest changes the progress in place and returns true on the step that completes
        // the quest, so the sum shows a completion reported twice or not at all.
        for (int i = 0; i < c.steps; ++i) completions += advanceQuest(questSpec(c.quest), p) ? 1 : 0;
        EXPECT_EQ(p.counter, c.after.counter) << questSpec(c.quest).id;
        EXPECT_EQ(p.done, c.after.done) << questSpec(c.quest).id;
        EXPECT_EQ(completions, c.completions) << questSpec(c.quest).id;
    }
}

// A name the table does not hold counts as House, as "Market" with a capital shows, so a misspelt
// scene name raises no error but gets the House jump constants of 2 and 5.2.
TEST(SceneTables, KindsAndJumpConstantsByName) {
    struct Case {
        const char* scene;
        SceneKind kind;
        float base, gain;
    } cases[] = {
        {"dum1", SceneKind::House, 2, 5.2f},           {"__dum7", SceneKind::House, 2, 5.2f},
        {"dum1MPZahrada", SceneKind::Garden, 2, 5.2f}, {"ZabavniPark", SceneKind::Garden, 2, 5.2f},
        {"market", SceneKind::Market, 1, 5},           {"kancelare", SceneKind::Office, 1, 5},
        {"Kancelare Novy", SceneKind::Office, 1, 5},   {"Vanoce_level", SceneKind::Christmas, 2, 5.2f},
        {"Market", SceneKind::House, 2, 5.2f},  // names compare exactly
    };
    for (auto& c : cases) {
        EXPECT_EQ(sceneKindOf(c.scene), c.kind) << c.scene;
        EXPECT_FLOAT_EQ(kindOfScene(c.scene).jumpBase, c.base) << c.scene;
        EXPECT_FLOAT_EQ(kindOfScene(c.scene).jumpGain, c.gain) << c.scene;
    }
}

using Ids = std::vector<std::string_view>;

// Rules look at the name, the tag or both. "carpet_red" tagged "podlaha" gets E1 for its tag and
// E10 for its name, while "Balonek" without its tag matches nothing. Names that differ only in the
// last character, such as "Pisk2" and "Pisk3", tell whole-name rules from prefix rules.
TEST(ContactRules, MatchByTagNameAndPrefixInTableOrder) {
    struct Case {
        const char* name;
        const char* tag;
        Ids enter, leave, collide;
    } cases[] = {
        {"floor", "podlaha", {"E1"}, {}, {}},
        {"carpet_red", "podlaha", {"E1", "E10"}, {"X4"}, {}},
        {"kolotoc_karusol", "karusel", {"E4", "E7"}, {"X1"}, {}},
        {"Pisk2", "Untagged", {"E5"}, {}, {}},
        {"Pisk3", "Untagged", {}, {}, {}},
        {"bread", "meal", {"E8"}, {}, {}},
        {"mesh_cooler_01", "Pokladna", {"E11", "E12"}, {"X6", "X7"}, {}},
        {"GIANT_mouse2", "Untagged", {"E13"}, {}, {}},
        {"giant", "Untagged", {}, {}, {}},
        {"PREF_office_printer_02 (3)", "Untagged", {"E14"}, {"X5"}, {}},
        {"araneae_tenebrae", "Untagged", {"E15"}, {}, {}},
        {"armchair2", "Untagged", {"E16"}, {"X8"}, {}},
        {"couch", "Untagged", {"E16"}, {"X8"}, {}},
        {"PREF_chair_03x", "Untagged", {"E16"}, {"X8"}, {}},
        {"M_granny", "Untagged", {"E17"}, {}, {}},
        {"Provazek", "Balonek", {"E18"}, {}, {}},
        {"Balonek", "Balonek", {"E19"}, {}, {}},
        {"Balonek", "Untagged", {}, {}, {}},
        {"seat", "Kolotoc", {"E20"}, {}, {}},
        {"Arch27_066_21", "Trampolina", {"E21"}, {"X3"}, {}},
        {"board", "skate3", {"E22"}, {"X2"}, {}},
        {"vase", "ObjectZem", {}, {}, {"C1"}},
        {"bin", "trashCan", {}, {}, {"C2"}},
        {"pole", "tyce", {}, {}, {"C3"}},
        {"slide", "Skluzavka", {"E6"}, {}, {}},
        {"bauble", "Vanoce", {"E2"}, {}, {}},
        {"bauble", "Vanoce2", {"E3"}, {}, {}},
        {"egg", "chicken", {"E9"}, {}, {}},
    };
    for (auto& c : cases) {
        // The lists are compared element by element, so the order of the rules counts too: E11 has
        // to come before E12 for the cooler.
        EXPECT_EQ(matchingRules(triggerEnterRules(), c.name, c.tag), c.enter) << c.name << "/" << c.tag;
        EXPECT_EQ(matchingRules(triggerLeaveRules(), c.name, c.tag), c.leave) << c.name << "/" << c.tag;
        EXPECT_EQ(matchingRules(collisionStartRules(), c.name, c.tag), c.collide) << c.name << "/" << c.tag;
    }
}

// The cases sit on both sides of each limit. The yellow slide still starts at 25 but not at 25.5,
// the blue one not at 30 but at 30.5. Headings outside 0 to 360 are wrapped first: -10 counts as
// 350 and starts the yellow slide, 420 counts as 60 and does not start the green one.
TEST(Slides, HeadingsAtWhichEachSlideStarts) {
    struct Case {
        const char* slide;
        float yaw;
        bool starts;
    } cases[] = {
        {"Zluta_skluzavka", 25.0f, true},      {"Zluta_skluzavka", 25.5f, false},
        {"Zluta_skluzavka", 335.0f, true},     {"Zluta_skluzavka", -10.0f, true},  // 350
        {"Oranzova_skluzavka", 180.0f, false}, {"Oranzova_skluzavka", 0.0f, true},
        {"Modra_skluzavka", 30.0f, false},     {"Modra_skluzavka", 30.5f, true},
        {"Modra_skluzavka", 90.0f, false},     {"Zelena_skluzavka", 15.0f, true},
        {"Zelena_skluzavka", 16.0f, false},    {"Zelena_skluzavka", 300.0f, true},
        {"Zelena_skluzavka", 420.0f, false},  // 60
    };
    for (auto& c : cases) {
        const SlideSpec* s = slideSpec(c.slide);
        ASSERT_NE(s, nullptr) << c.slide;
        EXPECT_EQ(slideStartsAt(*s, c.yaw), c.starts) << c.slide << " at " << c.yaw;
    }
    EXPECT_TRUE(slideSpec("Zluta_skluzavka")->stopOtherwise);
    EXPECT_FALSE(slideSpec("Modra_skluzavka")->stopOtherwise);
    // A name without a slide entry gives null, which is why the loop above checks the pointer
    // before using it.
    EXPECT_EQ(slideSpec("MrtvaZona"), nullptr);
}

}  // namespace
}  // namespace hc::game
