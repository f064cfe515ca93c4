// The two offices played end to end by the housecat binary: the monitors knocked off the
// desks, the spiders bitten until dead, the printers scratched, the coolers opened, the
// armchairs scratched and the warehouse lit, up to the end panel, with the stars and coins
// in the profile.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/reflect.hpp"

// Each row runs the housecat binary as a child process against one temporary profile: first to
// seed keys, then to play a recorded replay headless, and last to dump the profile. The checks
// read two JSON texts, the world dump the replay run writes to a file and the profile dump taken
// from stdout. Order matters: the expected coins build on the amount seeded before the run.
extern char** environ;

namespace hc {
namespace {

namespace fs = std::filesystem;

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
    // The pointers lead into the strings of `store`, so it must be complete before this loop;
    // growing it later could leave them dangling.
    for (auto& a : store) argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path o = dir / "stdout.txt", e = dir / "stderr.txt";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Each call truncates both files, so they hold the output of the latest run alone.
    posix_spawn_file_actions_addopen(&fa, 1, o.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, e.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Stays -1 when the spawn fails, and a child ended by a signal gives -1 too, so neither passes
    // for exit status 0.
    int status = -1;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
        int ws = 0;
        waitpid(pid, &ws, 0);
        status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    if (out) *out = readFile(o);
    // Records a failure with the child's stderr but does not return, so the caller still gets the
    // status.
    if (status != 0) ADD_FAILURE() << readFile(e);
    return status;
}

struct OfficeCase {
    const char* scene;
    const char* replay;
    const char* levelKey;
};

void PrintTo(const OfficeCase& c, std::ostream* os) {
    *os << c.scene;
}

class Offices : public ::testing::TestWithParam<OfficeCase> {};

// The result points into `dump`, which must outlive it; null when no object at `path` has a
// component of that type.
const Json* componentFields(const Json& dump, const std::string& path, const std::string& type) {
    for (auto& o : dump["objects"])
        if (o["path"] == path)
            for (auto& c : o["components"])
                if (c["type"] == type) return &c["fields"];
    return nullptr;
}

TEST_P(Offices, EveryOfficeQuestIsDoneThroughPlayUpToTheEndPanel) {
    const OfficeCase& c = GetParam();
    // The process id and level key keep concurrent runs and the two rows in separate directories.
    const fs::path dir = fs::temp_directory_path() /
                         ("hc_offices_" + std::to_string(::getpid()) + "_" + std::string(c.levelKey));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string profile = (dir / "profile.db").string();
    // The first element spells out std::pair so that the bare braces after it can convert to the
    // same type.
    for (auto [key, value] : {std::pair{"single", 1}, {"language", 0}, {"coins", 100}, {c.levelKey, 0}})
        ASSERT_EQ(housecat({"profile", "--profile", profile, "set", key, "int", std::to_string(value)}, dir),
                  0);
    const std::string dumpFile = (dir / "dump.json").string();
    ASSERT_EQ(housecat({"--headless", "--scene", c.scene, "--replay",
                        HC_SOURCE_DIR "/tests/scenes/" + std::string(c.replay), "--profile", profile,
                        "--seed", "7", "--dump", dumpFile},
                       dir),
              0);
    // With exceptions off, an empty or broken dump becomes a discarded value, caught by the next
    // check.
    const Json d = Json::parse(readFile(dumpFile), nullptr, false);
    ASSERT_FALSE(d.is_discarded());
    const Json* cat = componentFields(d, "Cat/Kocka", "kockaskript");
    ASSERT_NE(cat, nullptr);
    for (const char* done :
         {"CoolerDone", "pavouciDone", "monitorDone", "kopirkaDone", "armChairDone", "skladDone", "konec"})
        EXPECT_EQ((*cat)[done], true) << done;
    EXPECT_EQ((*cat)["Cooler"], 5);
    EXPECT_EQ((*cat)["pavouci"], 8);
    EXPECT_EQ((*cat)["monitor"], 10);
    EXPECT_EQ((*cat)["kopirka"], 3);
    EXPECT_EQ((*cat)["armchair"], 4);
    EXPECT_EQ((*cat)["sklad"], 2);

    // The world shows it: dead spiders under their new name, charred printers, no live spider.
    int deadSpiders = 0, burntPrinters = 0, liveSpiders = 0;
    for (auto& o : d["objects"]) {
        deadSpiders += o["name"] == "deadSpider";
        liveSpiders += o["name"] == "araneae_tenebrae";
        burntPrinters += o["name"] == "tiskarnaKonec";
    }
    EXPECT_EQ(deadSpiders, 8);
    EXPECT_EQ(liveSpiders, 0);
    EXPECT_EQ(burntPrinters, 3);
    // Stays false if the panel is absent, so a missing panel fails like an inactive one.
    bool endPanel = false;
    for (auto& o : d["objects"])
        if (o["path"] == "HUD/EndPanel") endPanel = o["active"].get<bool>();
    EXPECT_TRUE(endPanel);

    std::string out;
    ASSERT_EQ(housecat({"profile", "--profile", profile, "dump"}, dir, &out), 0);
    const Json p = Json::parse(out, nullptr, false);
    const int score = (*cat)["skore"].get<int>();
    EXPECT_GT(score, 0);
    EXPECT_EQ(p["coins"]["value"].get<int>(), 100 + score);
    // The limits are strict: a score of 350 gives 2 stars and 450 coins, while exactly 200 gives
    // no star.
    const int stars = score > 400 ? 3 : score > 300 ? 2 : score > 200 ? 1 : 0;
    EXPECT_EQ(p[c.levelKey]["value"].get<int>(), stars);
    // Not reached after a failed ASSERT, which leaves the files for inspection.
    fs::remove_all(dir);
}

// Tests are named by level key because gtest names cannot hold the space in "Kancelare Novy".
INSTANTIATE_TEST_SUITE_P(
    Levels, Offices,
    ::testing::Values(OfficeCase{"kancelare", "kancelare_all_quests.txt", "level10"},
                      OfficeCase{"Kancelare Novy", "kancelare_novy_all_quests.txt", "level27"}),
    [](const ::testing::TestParamInfo<OfficeCase>& level) { return std::string(level.param.levelKey); });

}  // namespace
}  // namespace hc
