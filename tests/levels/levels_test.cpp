// Every level of the build finished through the housecat binary: a fresh profile, a replay
// played headless up to the end panel, then the board, the cat and the profile read back.
// Adding a level's run is one row of kRuns plus its replay file next to this one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/reflect.hpp"
#include "game/foundation/profile_keys.hpp"
#include "game/gameplay/level_tables.hpp"
#include "game/gameplay/quest_tables.hpp"

extern char** environ;

namespace hc {
namespace {

namespace fs = std::filesystem;
using namespace hc::game;

struct Expect {
    const char* name;
    int value;
};

struct LevelRun {
    const char* scene;
    const char* replay;  // in tests/levels
    // Cat behaviour fields the run must end with, beyond the board's quests all ticked.
    std::vector<Expect> cat = {};
    // How many objects of a name the world must hold at the end (dead spiders, say).
    std::vector<Expect> named = {};
    int language = kEnglishLanguage;
    int minStars = 0;  // a run that plays the level thoroughly earns at least these
    // Labels and the text they must end with (the Christmas countdown, say).
    std::vector<std::pair<const char*, const char*>> labels = {};
};

// The house quests at their maxima: carpets, mice, vases, food, armchairs.
const std::vector<Expect> kHouseQuests = {
    {"koberce", 3}, {"mysi", 3}, {"vases", 6}, {"food", 7}, {"armchair", 4}};

const LevelRun kRuns[] = {
    {"dum2", "dum2_all_quests.txt", kHouseQuests},
    {"dum3", "dum3_all_quests.txt", kHouseQuests},
    {"dum4", "dum4_all_quests.txt", kHouseQuests},
    {"dum5", "dum5_all_quests.txt", kHouseQuests},
    {"dum6", "dum6_all_quests.txt", kHouseQuests},
    {"dum7", "dum7_all_quests.txt", kHouseQuests},
    {"_dum1", "_dum1_all_quests.txt", kHouseQuests},
    {"_dum2", "_dum2_all_quests.txt", kHouseQuests},
    {"_dum3", "_dum3_all_quests.txt", kHouseQuests},
    {"_dum4", "_dum4_all_quests.txt", kHouseQuests},
    {"_dum5", "_dum5_all_quests.txt", kHouseQuests},
    {"_dum6", "_dum6_all_quests.txt", kHouseQuests},
    {"_dum7", "_dum7_all_quests.txt", kHouseQuests},
    {"_dum8", "_dum8_all_quests.txt", kHouseQuests},
    {"_dum9", "_dum9_all_quests.txt", kHouseQuests},
    {"__dum1", "__dum1_all_quests.txt", kHouseQuests},
    {"__dum2", "__dum2_all_quests.txt", kHouseQuests},
    {"__dum3", "__dum3_all_quests.txt", kHouseQuests},
    {"__dum4", "__dum4_all_quests.txt", kHouseQuests},
    {"__dum5", "__dum5_all_quests.txt", kHouseQuests},
    {"__dum6", "__dum6_all_quests.txt", kHouseQuests},
    {"__dum7", "__dum7_all_quests.txt", kHouseQuests},
    {"kancelare",
     "kancelare_all_quests.txt",
     {{"Cooler", 5}, {"pavouci", 8}, {"monitor", 10}, {"kopirka", 3}, {"armchair", 4}, {"sklad", 2}},
     {{"deadSpider", 8}, {"araneae_tenebrae", 0}, {"tiskarnaKonec", 3}},
     0,
     1},
    {"Kancelare Novy",
     "kancelare_novy_all_quests.txt",
     {{"Cooler", 5}, {"pavouci", 8}, {"monitor", 10}, {"kopirka", 3}, {"armchair", 4}, {"sklad", 2}},
     {{"deadSpider", 8}, {"araneae_tenebrae", 0}, {"tiskarnaKonec", 3}},
     0,
     1},
    {"market", "market_all_quests.txt", {{"mysi", 3}, {"kose", 6}, {"tyce", 5}}},
    // Four minutes of baubles, presents and candles: the clock ends it.
    {"Vanoce_level",
     "Vanoce_level_all_quests.txt",
     {},
     {{"Crystal_01", 0}},
     kEnglishLanguage,
     1,
     {{"HUD/Board/Q0", "MAKE MONEY   0:00"}}},
};

void PrintTo(const LevelRun& r, std::ostream* os) {
    *os << r.scene;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// housecat with `args` (no shell); its exit status, stdout in `out`.
int housecat(const std::vector<std::string>& args, const fs::path& dir, std::string* out = nullptr) {
    std::vector<std::string> store{HC_BINARY_DIR "/app/housecat"};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : store) argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path o = dir / "stdout.txt", e = dir / "stderr.txt";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, o.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, e.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int status = -1;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
        int ws = 0;
        waitpid(pid, &ws, 0);
        status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    if (out) *out = readFile(o);
    if (status != 0) ADD_FAILURE() << readFile(e);
    return status;
}

const Json* catFields(const Json& dump) {
    // Wherever the cat is: a ride may be carrying it.
    for (auto& o : dump["objects"])
        for (auto& c : o["components"])
            if (c["type"] == "kockaskript") return &c["fields"];
    return nullptr;
}

const Json* labelAt(const Json& dump, const std::string& path) {
    for (auto& l : dump["labels"])
        if (l["path"] == path) return &l;
    return nullptr;
}

bool activeAt(const Json& dump, const std::string& path) {
    for (auto& o : dump["objects"])
        if (o["path"] == path) return o["active"].get<bool>();
    return false;
}

int profileInt(const Json& p, const std::string& key) {
    return p.contains(key) ? p[key]["value"].get<int>() : 0;
}

class Level : public ::testing::TestWithParam<LevelRun> {};

TEST_P(Level, IsFinishedThroughPlayUpToTheEndPanelAndPaysOut) {
    const LevelRun& run = GetParam();
    const fs::path dir =
        fs::temp_directory_path() / ("hc_level_" + std::to_string(::getpid()) + "_" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string profile = (dir / "profile.db").string();
    auto set = [&](const std::string& key, int value) {
        ASSERT_EQ(housecat({"profile", "--profile", profile, "set", key, "int", std::to_string(value)}, dir),
                  0);
    };
    constexpr int kCoinsBefore = 100;
    set("single", 1);
    set("language", run.language);
    set(std::string(keys::kCoins), kCoinsBefore);
    const LevelDef* def = levelDef(run.scene);
    ASSERT_NE(def, nullptr) << "not in the level catalogue";
    const LevelDef* lk = def->key ? def : nullptr;
    if (lk) {
        set(keys::levelKey(lk->key), 0);
        if (lk->unlocks) set(keys::levelKey(lk->unlocks), kLevelLocked);
    }

    const std::string dumpFile = (dir / "dump.json").string();
    ASSERT_EQ(housecat({"--headless", "--scene", run.scene, "--replay",
                        HC_SOURCE_DIR "/tests/levels/" + std::string(run.replay), "--profile", profile,
                        "--seed", "7", "--dump", dumpFile},
                       dir),
              0);
    const Json d = Json::parse(readFile(dumpFile), nullptr, false);
    ASSERT_FALSE(d.is_discarded());
    EXPECT_EQ(d["scene"], run.scene) << "the run ended in another scene";
    const Json* cat = catFields(d);
    ASSERT_NE(cat, nullptr);
    EXPECT_EQ((*cat)["konec"], true);
    for (const Expect& e : run.cat) EXPECT_EQ((*cat)[e.name], e.value) << e.name;

    // The board: every quest of the level's kind ticked, its counter at its maximum.
    for (Quest q : boardQuests(def->kind)) {
        const QuestSpec& spec = questSpec(q);
        const Json* l = labelAt(d, "HUD/Board/Q" + std::to_string(spec.slot));
        ASSERT_NE(l, nullptr) << spec.id;
        const std::string text = (*l)["text"].get<std::string>();
        EXPECT_TRUE(text.starts_with("\u2713 ")) << spec.id << ": " << text;
        const auto slash = text.rfind(" / ");
        ASSERT_NE(slash, std::string::npos) << text;
        const auto before = text.rfind(' ', slash - 1);
        EXPECT_EQ(text.substr(before + 1, slash - before - 1), text.substr(slash + 3)) << text;
    }

    for (const Expect& e : run.named) {
        int n = 0;
        for (auto& o : d["objects"]) n += o["name"] == e.name;
        EXPECT_EQ(n, e.value) << e.name;
    }
    for (const auto& [path, text] : run.labels) {
        const Json* l = labelAt(d, path);
        ASSERT_NE(l, nullptr) << path;
        EXPECT_EQ((*l)["text"], text) << path;
    }
    EXPECT_TRUE(activeAt(d, "HUD/EndPanel"));

    // The end panel's reward: the score when the level ended (a present unwrapped after it
    // still counts towards the score, not the payout).
    const Json* reward = labelAt(d, "HUD/EndPanel/Card/Reward/RewardLabel");
    ASSERT_NE(reward, nullptr);
    const std::string rewardText = (*reward)["text"].get<std::string>();
    const std::string prefix(rewardPrefix(run.language).value_or("?"));
    ASSERT_TRUE(rewardText.starts_with(prefix)) << rewardText;
    const int paid = std::stoi(rewardText.substr(prefix.size()));
    const int score = (*cat)["skore"].get<int>();
    EXPECT_GT(paid, 0);
    EXPECT_LE(paid, score);

    // The profile: the score paid into the coins, the stars kept, the next level open.
    std::string out;
    ASSERT_EQ(housecat({"profile", "--profile", profile, "dump"}, dir, &out), 0);
    const Json p = Json::parse(out, nullptr, false);
    ASSERT_FALSE(p.is_discarded()) << out;
    EXPECT_EQ(profileInt(p, std::string(keys::kCoins)), kCoinsBefore + paid);
    const int stars = starsForScore(paid);
    EXPECT_GE(stars, run.minStars) << "paid " << paid;
    if (lk) {
        EXPECT_EQ(profileInt(p, keys::levelKey(lk->key)), stars);
        if (lk->unlocks) {
            EXPECT_EQ(profileInt(p, keys::levelKey(lk->unlocks)),
                      stars > 0 || lk == &firstLevel() ? 0 : kLevelLocked);
        }
    } else {
        for (auto& [k, v] : p.items()) EXPECT_FALSE(k.starts_with("level")) << "no level key expected: " << k;
    }
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Runs, Level, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<LevelRun>& row) {
                             std::string name = row.param.scene;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// ---- autoplay: the game's own player finishes the level from a fresh profile ----

// One row for every level of the build (checked below): a level the bot cannot finish fails
// here with its report. A row with `notYet` is skipped with its reason until the bot learns it.
struct AutoplayRun {
    const char* scene;
    bool replayed = false;         // the run's recording is played back too and must reach the same end
    int minStars = 0;              // what a level played on the clock must earn
    const char* notYet = nullptr;  // why the bot does not finish it yet
};

const AutoplayRun kAutoplayRuns[] = {
    {"dum1", true, 3},
    {"dum1MPZahrada", true, 3},
    {"dum2", false, 3},
    {"dum3", false, 3},
    {"dum4", false, 3},
    {"dum5", false, 3},
    {"dum6", false, 3},
    {"dum7", false, 3},
    {"ZabavniPark", false, 3},
    {"kancelare", false, 3},
    {"Kancelare Novy", false, 3},
    {"market", true, 3},
    {"Vanoce_level", true, 3},
    {"_dum1", false, 3},
    {"_dum2", false, 3},
    {"_dum3", false, 3},
    {"_dum4", false, 3},
    {"_dum5", false, 3},
    {"_dum6", false, 3},
    {"_dum7", false, 3},
    {"_dum8", false, 3},
    {"_dum9", false, 3},
    {"__dum1", false, 3},
    {"__dum2", false, 3},
    {"__dum3", false, 3},
    {"__dum4", false, 3},
    {"__dum5", false, 3},
    {"__dum6", false, 3},
    {"__dum7", false, 3},
};

TEST(AutoplayTable, HasOneRowForEveryLevelOfTheBuild) {
    for (const LevelDef& l : levelCatalogue()) {
        int rows = 0;
        for (const AutoplayRun& r : kAutoplayRuns) rows += l.scene == r.scene;
        if (l.built)
            EXPECT_EQ(rows, 1) << l.scene
                               << " is built: give it one row in kAutoplayRuns (with `notYet` "
                                  "saying why if the bot does not finish it yet)";
        else
            EXPECT_EQ(rows, 0) << l.scene << " is not built but has an autoplay row";
    }
    for (const AutoplayRun& r : kAutoplayRuns)
        EXPECT_NE(levelDef(r.scene), nullptr) << r.scene << " is no level";
}

void PrintTo(const AutoplayRun& r, std::ostream* os) {
    *os << r.scene;
}

class Autoplayed : public ::testing::TestWithParam<AutoplayRun> {};

TEST_P(Autoplayed, FinishesTheLevelAndItsRecordingPlaysBackToTheSameEnd) {
    const AutoplayRun& run = GetParam();
    if (run.notYet) GTEST_SKIP() << "the bot does not finish it yet: " << run.notYet;
    const fs::path dir =
        fs::temp_directory_path() / ("hc_autoplay_" + std::to_string(::getpid()) + "_" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    struct Cleanup {
        fs::path dir;
        ~Cleanup() {
            if (!::testing::Test::HasFailure()) fs::remove_all(dir);
        }
    } cleanup{dir};
    const std::string profile = (dir / "profile.db").string(), replay = (dir / "run.txt").string();
    const std::string dumpFile = (dir / "dump.json").string();
    std::string report;
    const int status = housecat({"--headless", "--autoplay", "--scene", run.scene, "--profile", profile,
                                 "--seed", "7", "--record", replay, "--dump", dumpFile},
                                dir, &report);
    // A level the bot cannot finish fails here with its report: quests left, where it got stuck.
    ASSERT_EQ(status, 0) << report;
    const Json d = Json::parse(readFile(dumpFile), nullptr, false);
    ASSERT_FALSE(d.is_discarded());
    EXPECT_EQ(d["autoplay"]["finished"], true) << report;
    const Json* cat = catFields(d);
    ASSERT_NE(cat, nullptr);
    EXPECT_EQ((*cat)["konec"], true) << report;
    // The board: every quest of the level's kind ticked, its counter at its maximum.
    for (Quest q : boardQuests(sceneKindOf(run.scene))) {
        const QuestSpec& spec = questSpec(q);
        const Json* l = labelAt(d, "HUD/Board/Q" + std::to_string(spec.slot));
        ASSERT_NE(l, nullptr) << spec.id;
        const std::string text = (*l)["text"].get<std::string>();
        EXPECT_TRUE(text.starts_with("\u2713 ")) << spec.id << ": " << text << "\n" << report;
    }
    EXPECT_TRUE(activeAt(d, "HUD/EndPanel"));
    EXPECT_GE(starsForScore((*cat)["skore"].get<int>()), run.minStars) << report;
    if (!run.replayed) return;

    // Played back on a profile as the menu leaves it, the recording ends the same way.
    const std::string profile2 = (dir / "replayed.db").string(), dump2 = (dir / "replayed.json").string();
    ASSERT_EQ(housecat({"profile", "--profile", profile2, "set", "single", "int", "1"}, dir), 0);
    ASSERT_EQ(housecat({"--headless", "--scene", run.scene, "--replay", replay, "--profile", profile2,
                        "--seed", "7", "--dump", dump2},
                       dir),
              0);
    const Json r = Json::parse(readFile(dump2), nullptr, false);
    ASSERT_FALSE(r.is_discarded());
    EXPECT_EQ(r["frames"], d["frames"]);
    const Json* cat2 = catFields(r);
    ASSERT_NE(cat2, nullptr);
    EXPECT_EQ((*cat2)["konec"], true);
    // Every counter, flag and number of the cat as the bot left it.
    for (auto& [k, v] : cat->items())
        if (v.is_number() || v.is_boolean()) {
            EXPECT_EQ((*cat2)[k], v) << k;
        }
}

INSTANTIATE_TEST_SUITE_P(Runs, Autoplayed, ::testing::ValuesIn(kAutoplayRuns),
                         [](const ::testing::TestParamInfo<AutoplayRun>& row) {
                             std::string name = row.param.scene;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

}  // namespace
}  // namespace hc
