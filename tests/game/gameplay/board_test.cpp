// Level start: the quest board in every scene kind and language, the static label sets, the
// online mode without a board, and the cat's look from the profile.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/game/gameplay/cat_fixture.hpp"

namespace hc::game {
namespace {

using test::CatLevel;
using test::Profile;

// Both ends are included: range(0, 4) holds five numbers. The set is empty when a is above b.
std::set<int> range(int a, int b) {
    std::set<int> s;
    for (int i = a; i <= b; ++i) s.insert(i);
    return s;
}
// Takes the first set by value, so the caller's set is untouched; numbers in both appear once.
std::set<int> join(std::set<int> a, const std::set<int>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// One expected board. Russian has its own larger set of labels, so its cases leave `board` empty
// and fill the two `ru` members, except in Vanoce_level, where it shares the ordinary countdown
// label.
struct BoardCase {
    const char* scene;
    int lang;
    std::vector<std::string> board;  // texts of the active quest labels, slot order
    // The exact set: a Russian label that is not listed must be off.
    std::set<int> ruActive;
    // Only the labels that carry a live count; the other active ones are checked for visibility
    // alone.
    std::map<int, std::string> ruTexts;
};

// Language 0 is Chinese, 1 Russian, 7 German and 10 English. Each case starts a level of its own
// and reads the board after one frame, when the level start has filled it.
TEST(Board, TextsOfEverySceneKindInChineseRussianGermanAndEnglish) {
    const BoardCase cases[] = {
        {"dum1",
         10,
         {"SCRATCH CARPETS:  0 / 3", "MICE CAUGHT:  0 / 3", "VASES BROKEN:  0 / 6",
          "FOOD KNOCKED OVER:  0 / 7", "SCRATCH ARMCHAIRS:  0 / 4"},
         {},
         {}},
        {"dum1",
         0,
         {"抓挠地毯:  0 / 3", "捕捉的老鼠:  0 / 3", "破坏花瓶:  0 / 6", "弄乱食物:  0 / 7",
          "抓挠扶手椅:  0 / 4"},
         {},
         {}},
        {"dum1",
         7,
         {"KRATZEN TEPPICHE:  0 / 3", "MAUSE GEFANGEN:  0 / 3", "BASEN ZERSTORT:  0 / 6",
          "CHAOS ESSEN:  0 / 7", "KRATZEN SESSEL:  0 / 4"},
         {},
         {}},
        {"__dum4",
         1,
         {},
         range(0, 9),
         {{0, "0 / 3"}, {1, "0 / 3"}, {2, "0 / 6"}, {3, "0 / 7"}, {4, "0 / 4"}}},
        {"dum1MPZahrada",
         0,
         {"滑梯上推球:  0 / 4", "戳气球:  0 / 15", "乘坐旋转木马:  0 / 3", "弄乱食物:  0 / 19",
          "跳蹦床:  0 / 3", "把球推到水池里:  0 / 6"},
         {},
         {}},
        {"ZabavniPark",
         7,
         {"PUSHKUGELN VON DIAS:  0 / 4", "KNALBALLONE:  0 / 15", "FAHRT AUF KARUSSELL:  0 / 3",
          "CHAOS ESSEN:  0 / 19", "SPRINGEN AUF TRAMPOLIN:  0 / 3", "PUSH BALL POOL:  0 / 6"},
         {},
         {}},
        {"dum1MPZahrada",
         1,
         {},
         join(range(0, 4), range(10, 16)),
         {{0, "0 / 4"}, {1, "0 / 15"}, {2, "0 / 3"}, {3, "0 / 19"}, {4, "0 / 3"}, {16, "0 / 6"}}},
        {"market",
         0,
         {"赚钱:  0 / 5", "捕捉的老鼠:  0 / 3", "敲打广告牌:  0 / 5", "撞击垃圾桶:  0 / 6",
          "敲打杆子:  0 / 5", "隐藏的食物:  0 / 8"},
         {},
         {}},
        {"market",
         7,
         {"BEKOMMEN GELD:  0 / 5", "MAUSE GEFANGEN:  0 / 3", "KLOPFEN PLAKATWAND:  0 / 5",
          "KLOPFEN MULLEIMER:  0 / 6", "KLOPFEN FELD:  0 / 5", "GEHEIMNIS ESSEN:  0 / 8"},
         {},
         {}},
        {"market",
         1,
         {},
         join(range(0, 4), range(16, 22)),
         {{0, "0 / 5"}, {1, "0 / 3"}, {2, "0 / 5"}, {3, "0 / 6"}, {4, "0 / 5"}, {16, "0 / 8"}}},
        {"kancelare",
         0,
         {"开放水域:  0 / 5", "消灭蜘蛛:  0 / 8", "破坏显示器:  0 / 10", "破坏打印机:  0 / 3",
          "抓挠扶手椅:  0 / 4", "烧毁仓库:  0 / 2"},
         {},
         {}},
        {"Kancelare Novy",
         7,
         {"OFFENES WASSER:  0 / 5", "SPINNE GETOTET:  0 / 8", "MONITORE ZERSTOREN:  0 / 10",
          "DRUCKER ZERSTOREN:  0 / 3", "KRATZEN SESSEL:  0 / 4", "DAS LAGER BRENNEN:  0 / 2"},
         {},
         {}},
        {"kancelare",
         1,
         {},
         join(range(0, 4), range(22, 28)),
         {{0, "0 / 5"}, {1, "0 / 8"}, {2, "0 / 10"}, {3, "0 / 3"}, {4, "0 / 4"}, {22, "0 / 2"}}},
        {"Vanoce_level", 0, {"MAKE MONEY   4:00"}, {}, {}},  // the countdown from the first frame
        {"Vanoce_level", 1, {"MAKE MONEY   4:00"}, {}, {}},
        {"Vanoce_level", 7, {"MAKE MONEY   4:00"}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " language " + std::to_string(c.lang));
        CatLevel l(c.scene, Profile{.language = c.lang});
        l.frames(1);
        for (size_t i = 0; i < l.quest.size(); ++i) {
            // The number of texts also says how many slots are on: dum1 lists five, so slots 0 to
            // 4 show and slot 5 must be hidden.
            bool shown = i < c.board.size();
            EXPECT_EQ(l.quest[i]->gameObject()->activeSelf(), shown) << "slot " << i;
            if (shown) {
                EXPECT_EQ(l.quest[i]->text, c.board[i]) << "slot " << i;
            }
        }
        for (int i = 0; i < static_cast<int>(l.ru.size()); ++i)
            EXPECT_EQ(l.ru[static_cast<size_t>(i)]->gameObject()->activeSelf(), c.ruActive.count(i) == 1)
                << "Russian label " << i;
        for (auto& [i, text] : c.ruTexts)
            EXPECT_EQ(l.ru[static_cast<size_t>(i)]->text, text) << "Russian label " << i;
        // Only the chosen language's static labels show; English uses the first set.
        const int shownSet = c.lang == 10 ? 0 : c.lang;
        // The order here is the language number, so that the index can be compared with the
        // profile's language: 1 is Russian and 7 German. Chinese, at 0, falls on the same set as
        // English.
        std::vector<Ref<Label>>* sets[] = {
            &l.cat->labelyENG, &l.cat->labelyRU,  &l.cat->labelyBRA, &l.cat->labelyESP, &l.cat->labelyTUR,
            &l.cat->labelyPOL, &l.cat->labelyITA, &l.cat->labelyGER, &l.cat->labelyIND, &l.cat->labelyFRA};
        for (int s = 0; s < 10; ++s)
            for (auto& r : *sets[s])
                EXPECT_EQ(r->gameObject()->activeSelf(), s == shownSet) << "label set " << s;
        // The UI must have been detached from any parent by the time the level has started.
        EXPECT_EQ(l.ui->parent(), nullptr);
    }
}

// The office uses Russian labels 22 to 28 on top of the common first five, with sizes and places
// of its own.
TEST(Board, OfficeRussianLayout) {
    CatLevel l("kancelare", Profile{.language = 1});
    l.frames(1);
    for (int i = 23; i <= 28; ++i) EXPECT_EQ(l.ru[static_cast<size_t>(i)]->fontSize, 20) << i;
    // Label 22 holds the warehouse count, 0 / 2 at the start, and is set larger than the six after
    // it.
    EXPECT_EQ(l.ru[22]->fontSize, 28);
    EXPECT_EQ(l.ru[0]->gameObject()->localPosition(), Vec3(130, -70, 0));
    EXPECT_EQ(l.ru[4]->gameObject()->localPosition(), Vec3(230, -267, 0));
    EXPECT_EQ(l.ru[22]->gameObject()->localPosition(), Vec3(120, -316, 0));
}

// Two ways to end up without a board. Online the language step is skipped altogether; with an
// unknown language it runs and finds nothing to show.
TEST(Board, NoBoardInTheOnlineModeOrInAnUnknownLanguage) {
    for (const char* scene : {"dum1", "dum1MPZahrada", "market", "kancelare", "Vanoce_level"}) {
        SCOPED_TRACE(scene);
        CatLevel l(scene, Profile{.single = 0});
        l.frames(1);
        for (auto* q : l.quest) EXPECT_FALSE(q->gameObject()->activeSelf());
        for (auto* r : l.ru) EXPECT_FALSE(r->gameObject()->activeSelf());
        // nastavitJazyky did not run: the static labels are as the scene left them.
        EXPECT_TRUE(l.cat->labelyENG[0]->gameObject()->activeSelf());
        EXPECT_TRUE(l.cat->labelyGER[0]->gameObject()->activeSelf());
        // Offline the garden's food quest asks for 19 and the market's for 8, so a 7 in those
        // scenes shows that the start left the number alone.
        EXPECT_EQ(l.cat->foodMax, 7);  // the scene's value stays in a garden or the market
        EXPECT_EQ(l.ui->parent(), nullptr);
        EXPECT_EQ(l.cat->typhry, 0);
    }
    // The label sets cover languages 0 to 9, with 10 mapped to the first. 12 matches none of them,
    // so the static labels are all expected off, while online they stay on.
    CatLevel l("dum1", Profile{.language = 12});
    l.frames(1);
    for (auto* q : l.quest) EXPECT_FALSE(q->gameObject()->activeSelf());
    EXPECT_FALSE(l.cat->labelyENG[0]->gameObject()->activeSelf());
    EXPECT_FALSE(l.cat->labelyFRA[1]->gameObject()->activeSelf());
}

// An ordinary house such as dum3 is the kind with no flag set. Playing online clears the market
// flag but not the garden one, which is why both of those scenes appear with single = 0.
TEST(Board, SceneKindFlags) {
    struct Case {
        const char* scene;
        int single;
        bool zahrada, market, kancly, vanoce;
    } cases[] = {
        {"dum3", 1, false, false, false, false},        {"dum1MPZahrada", 1, true, false, false, false},
        {"ZabavniPark", 0, true, false, false, false},  {"market", 1, false, true, false, false},
        {"market", 0, false, false, false, false},      {"Kancelare Novy", 1, false, false, true, false},
        {"Vanoce_level", 1, false, false, false, true},
    };
    for (auto& c : cases) {
        CatLevel l(c.scene, Profile{.single = c.single});
        l.frames(1);
        EXPECT_EQ(l.cat->zahrada, c.zahrada) << c.scene;
        EXPECT_EQ(l.cat->market, c.market) << c.scene;
        EXPECT_EQ(l.cat->kancly, c.kancly) << c.scene;
        EXPECT_EQ(l.cat->VanoceBool, c.vanoce) << c.scene;
        // Expected in every scene kind, online or not.
        EXPECT_FLOAT_EQ(l.joystick->verticalSpeed, 1.2f) << c.scene;
    }
}

// Type 0 takes its skin from `textury` and keeps the blend textures it has; types 1 and 3 use
// `noveTextury` and take clothes and socks by the same index.
TEST(Look, SkinClothesHatAndFlagFromTheProfile) {
    struct Case {
        Profile p;
        std::string main, blend1, blend2;
    } cases[] = {
        {{.typKocky = 0, .skin = 1, .clothes = 2}, "skin0_1", "keep1", "keep2"},  // type 0 keeps its blends
        {{.typKocky = 3, .skin = 2, .clothes = 2}, "skinN_2", "clothes2", "socks2"},
        {{.typKocky = 1, .skin = 0, .clothes = 0}, "skinN_0", "", ""},  // clothes 0 clears both
    };
    for (auto& c : cases) {
        CatLevel l("dum1", c.p);
        // The lists and the starting blends must be in place before the first frame, because that
        // is when the look is applied.
        l.cat->textury = {"skin0_0", "skin0_1"};
        l.cat->noveTextury = {"skinN_0", "skinN_1", "skinN_2"};
        // Entry 0 exists but must not be used: clothes 0 means none, so both blends end up empty
        // instead of "clothes0" and "socks0".
        l.cat->TexturyOblecky = {"clothes0", "clothes1", "clothes2"};
        l.cat->TexturyPonozky = {"socks0", "socks1", "socks2"};
        l.renderer->mat().setTexture("_BlendTex1", "keep1");
        l.renderer->mat().setTexture("_BlendTex2", "keep2");
        l.frames(1);
        EXPECT_EQ(l.renderer->mat().texture("_MainTex"), c.main);
        EXPECT_EQ(l.renderer->mat().texture("_BlendTex1"), c.blend1);
        EXPECT_EQ(l.renderer->mat().texture("_BlendTex2"), c.blend2);
    }

    CatLevel l("dum1", Profile{.cepice = 1, .flags = 2});
    // Empties the fixture's own lists so that the profile's indices refer to the hats and flags
    // made below, which all start switched off.
    l.cat->Cepice.clear();
    l.cat->Vlajky.clear();
    for (int i = 0; i < 3; ++i) {
        l.cat->Cepice.emplace_back(l.object("hat" + std::to_string(i), false, l.model));
        l.cat->Vlajky.emplace_back(l.object("flag" + std::to_string(i), false, l.model));
    }
    // With hat 1 and flag 2 in the profile, exactly those should come on; a neighbour of each is
    // checked to stay off.
    l.frames(1);
    EXPECT_TRUE(l.cat->Cepice[1]->activeSelf());
    EXPECT_FALSE(l.cat->Cepice[0]->activeSelf());
    EXPECT_TRUE(l.cat->Vlajky[2]->activeSelf());
    EXPECT_FALSE(l.cat->Vlajky[1]->activeSelf());
}

// A profile can hold numbers that a scene has no entry for, too high or negative. Each must be
// passed over without stopping the rest of the level start.
TEST(Look, IndicesTheSceneDoesNotHaveAreSkipped) {
    CatLevel l("dum1", Profile{.typKocky = 2, .skin = 40, .clothes = 9, .cepice = 18, .flags = -1});
    l.cat->noveTextury = {"skinN_0"};
    // A marker: with one skin in the list, index 40 has no entry, so this texture must still be
    // there afterwards.
    l.renderer->mat().setTexture("_MainTex", "base");
    l.frames(2);
    EXPECT_EQ(l.renderer->mat().texture("_MainTex"), "base");
    // The level still starts: the board is there.
    EXPECT_EQ(l.quest[0]->text, "抓挠地毯:  0 / 3");
}

TEST(Look, MarketQualityTweakRunsInEveryPlayMode) {
    for (int single : {0, 1}) {
        // The quality level is global and the market reads it when it starts, so it is set before
        // each level is built.
        QualitySettings::setLevel(5);
        {
            // The block ends this level before the next one is made, so that only one engine is
            // alive when the settings change.
            CatLevel l("market", Profile{.single = single});
            l.frames(1);
            EXPECT_EQ(l.cat->qualityLevel, 5);
            EXPECT_FLOAT_EQ(QualitySettings::shadowDistance(), 20.0f);
            EXPECT_FLOAT_EQ(QualitySettings::lodBias(), 1.2f);
        }
        // At level 2 the same scene has to turn shadows off, where level 5 gave them a distance of
        // 20.
        QualitySettings::setLevel(2);
        CatLevel l("market", Profile{.single = single});
        l.frames(1);
        EXPECT_FLOAT_EQ(QualitySettings::shadowDistance(), 0.0f);
    }
}

}  // namespace
}  // namespace hc::game
