// The first house played end to end by the housecat binary: replays drive the cat with the
// joystick axes and the HUD's own buttons, and the run's JSON dump and the player profile
// are read back and checked.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/reflect.hpp"

extern char** environ;

namespace hc {
namespace {

namespace fs = std::filesystem;

const fs::path kReplays = HC_SOURCE_DIR "/tests/scenes";

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct RunResult {
    int status = -1;
    std::string out, err;
};

// housecat with `args`, no shell in between; stdout and stderr kept.
RunResult housecat(const std::vector<std::string>& args, const fs::path& dir) {
    std::vector<std::string> store{HC_BINARY_DIR "/app/housecat"};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : store) argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    RunResult r;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
        int ws = 0;
        waitpid(pid, &ws, 0);
        r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = readFile(out);
    r.err = readFile(err);
    return r;
}

class FirstHouse : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("hc_scenes_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        profile = dir / "profile.db";
    }
    void TearDown() override { fs::remove_all(dir); }

    // The profile as the menu leaves it before a level: single-player play, Chinese quests.
    void setProfile(const std::map<std::string, int>& keys) {
        for (auto& [k, v] : keys) {
            RunResult r =
                housecat({"profile", "--profile", profile.string(), "set", k, "int", std::to_string(v)}, dir);
            ASSERT_EQ(r.status, 0) << r.err;
        }
    }
    Json profileDump() {
        RunResult r = housecat({"profile", "--profile", profile.string(), "dump"}, dir);
        EXPECT_EQ(r.status, 0) << r.err;
        Json j = Json::parse(r.out, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << r.out;
        return j;
    }
    int profileInt(const Json& dump, const std::string& key) {
        if (!dump.contains(key)) return 0;  // an absent key reads as 0
        return dump[key]["value"].get<int>();
    }

    // Plays `replay` in dum1 headless and returns the dump.
    Json play(const fs::path& replay, const std::string& scene = "dum1") {
        const fs::path dumpFile = dir / "dump.json";
        RunResult r = housecat({"--headless", "--scene", scene, "--replay", replay.string(), "--profile",
                                profile.string(), "--seed", "7", "--dump", dumpFile.string()},
                               dir);
        EXPECT_EQ(r.status, 0) << r.err;
        Json d = Json::parse(readFile(dumpFile), nullptr, false);
        EXPECT_FALSE(d.is_discarded()) << "no readable dump";
        return d;
    }

    static const Json* object(const Json& dump, const std::string& path) {
        for (auto& o : dump["objects"])
            if (o["path"] == path) return &o;
        return nullptr;
    }
    static const Json* fields(const Json& dump, const std::string& path, const std::string& type) {
        const Json* o = object(dump, path);
        if (!o) return nullptr;
        for (auto& c : (*o)["components"])
            if (c["type"] == type) return &c["fields"];
        return nullptr;
    }
    static const Json* label(const Json& dump, const std::string& path) {
        for (auto& l : dump["labels"])
            if (l["path"] == path) return &l;
        return nullptr;
    }

    fs::path dir, profile;
};

TEST_F(FirstHouse, TheCatWalksToAMouseAndCatchesIt) {
    setProfile({{"single", 1}, {"language", 0}});
    Json d = play(kReplays / "dum1_catch_mouse.txt");
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["scene"], "dum1");
    const Json* cat = fields(d, "Cat/Kocka", "kockaskript");
    ASSERT_NE(cat, nullptr);
    EXPECT_EQ((*cat)["mysi"], 1);
    EXPECT_EQ((*cat)["mysiDone"], false);
    const Json* mouse = object(d, "GIANT_mouse_hall");
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ((*mouse)["active"], false);
    // The board in language 0: the mice quest on slot 1, the others untouched.
    const Json* mice = label(d, "HUD/Board/Q1");
    ASSERT_NE(mice, nullptr);
    EXPECT_EQ((*mice)["text"], "捕捉的老鼠:  1 / 3");
    EXPECT_EQ((*mice)["active"], true);
    EXPECT_EQ((*label(d, "HUD/Board/Q0"))["text"], "抓挠地毯:  0 / 3");
}

TEST_F(FirstHouse, TheLaunchScreensLeadIntoTheFirstHouse) {
    // A new player: nothing in the profile. The run starts at build position 0.
    const fs::path dumpFile = dir / "dump.json";
    // A Chinese system language keeps language 0: the menu's English set, Chinese quests.
    RunResult r = housecat(
        {"--headless", "--replay", (kReplays / "start_to_dum1.txt").string(), "--profile", profile.string(),
         "--seed", "7", "--dump", dumpFile.string(), "--system-language", "Chinese"},
        dir);
    ASSERT_EQ(r.status, 0) << r.err;
    Json d = Json::parse(readFile(dumpFile), nullptr, false);
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["scene"], "dum1");
    int music = 0;
    for (auto& o : d["objects"]) music += o["tag"] == "MusicPlayer" ? 1 : 0;
    EXPECT_EQ(music, 1) << "the launch scene's music plays on; the menu's and the level's own went";
    // Play made it single-player, so the board is up.
    EXPECT_EQ((*label(d, "HUD/Board/Q3"))["text"], "弄乱食物:  0 / 7");
    Json p = profileDump();
    EXPECT_EQ(profileInt(p, "single"), 1);
    EXPECT_TRUE(p.contains("ram")) << "the launch screen records the memory size";
    // The launch brought up the host bridge and the host event manager, and both lived on.
    EXPECT_NE(object(d, "ADSS"), nullptr);
    EXPECT_NE(object(d, "HostEventByAndMgr"), nullptr);
    const Json* gate = fields(d, "AreaAdMgr", "AreaAdMgr");
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ((*gate)["gotSpecialDayInfo"], true);
    EXPECT_EQ((*gate)["禁区判断"], false) << "no geolocation host is set, so nothing was asked";
    bool registered = false;
    for (auto& c : d["hostCalls"])
        registered = registered || (c["method"] == "SetHostEvent" && c["args"][0] == "HostEventByAndMgr");
    EXPECT_TRUE(registered);
}

// Stars the end panel gives for a score.
int starsFor(int score) {
    return score > 400 ? 3 : score > 300 ? 2 : score > 200 ? 1 : 0;
}

TEST_F(FirstHouse, EveryQuestDoneShowsTheEndPanelAndPaysOut) {
    setProfile({{"single", 1}, {"language", 0}, {"coins", 100}, {"level1", 0}, {"level2", 4}});
    Json d = play(kReplays / "dum1_all_quests.txt");
    ASSERT_TRUE(d.is_object());
    const Json* cat = fields(d, "Cat/Kocka", "kockaskript");
    ASSERT_NE(cat, nullptr);
    // Every house quest complete, and counted by the contacts and actions themselves.
    for (const char* done : {"koberceDone", "mysiDone", "vaseDone", "foodDone", "armChairDone", "konec"})
        EXPECT_EQ((*cat)[done], true) << done;
    EXPECT_EQ((*cat)["koberce"], 3);
    EXPECT_EQ((*cat)["mysi"], 3);
    EXPECT_EQ((*cat)["vases"], 6);
    EXPECT_EQ((*cat)["food"], 7);
    EXPECT_EQ((*cat)["armchair"], 4);
    const int score = (*cat)["skore"].get<int>();
    EXPECT_GT(score, 0);
    // The carpets and chairs were scratched (renamed), the vases broke (gone), the meals eaten.
    for (const char* gone : {"carpet_hall", "carpet_living", "carpet_bedroom", "armchair1", "armchair2",
                             "couch", "armchair_reading", "VaseConsole", "VaseCounterA1", "VaseCounterA2",
                             "VaseDiningL", "VaseDiningR", "VaseDesk"})
        EXPECT_EQ(object(d, gone), nullptr) << gone;
    for (auto& o : d["objects"]) EXPECT_NE(o["tag"], "meal") << o["path"];

    // The end panel is up, the controls gone, the reward shown.
    EXPECT_EQ((*object(d, "HUD/EndPanel"))["active"], true);
    EXPECT_EQ((*object(d, "HUD/Controls"))["active"], false);
    EXPECT_EQ((*object(d, "HUD/EndPanel/Card/Next"))["active"], true);
    const Json* reward = label(d, "HUD/EndPanel/Card/Reward/RewardLabel");
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ((*reward)["text"], "奖励: " + std::to_string(score));
    EXPECT_EQ((*reward)["active"], true);
    const int stars = starsFor(score);
    const Json* fx = fields(d, "HUD/EndPanel/Card/StarCamera/StarFx", "starFxController");
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ((*fx)["ea"], stars);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ((*fields(d, "HUD/EndPanel/Card/Stars/Star" + std::to_string(i), "Image"))["sprite"],
                  i <= stars ? "Star Center" : "Star Empty")
            << i;

    // The profile: the score paid into the coins, the stars kept, the second house open.
    Json p = profileDump();
    EXPECT_EQ(profileInt(p, "coins"), 100 + score);
    EXPECT_EQ(profileInt(p, "level1"), stars);
    EXPECT_EQ(profileInt(p, "level2"), 0);
}

// The cat's behaviour wherever the cat is (a carousel seat may be carrying it).
const Json* catFields(const Json& dump) {
    for (auto& o : dump["objects"])
        for (auto& c : o["components"])
            if (c["type"] == "kockaskript") return &c["fields"];
    return nullptr;
}

TEST_F(FirstHouse, TheGardenIsFinishedBySlidingPushingBouncingAndRiding) {
    setProfile({{"single", 1}, {"language", 0}});
    Json d = play(kReplays / "garden_all_quests.txt", "dum1MPZahrada");
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["scene"], "dum1MPZahrada");
    const Json* cat = catFields(d);
    ASSERT_NE(cat, nullptr);
    for (const char* done :
         {"ballDone", "popDone", "rideDone", "foodDone", "trampolineDone", "ballPoolDone", "konec"})
        EXPECT_EQ((*cat)[done], true) << done;
    EXPECT_EQ((*cat)["ballActual"], 4);
    EXPECT_EQ((*cat)["popActual"], 15);
    EXPECT_EQ((*cat)["rideActual"], 3);
    EXPECT_EQ((*cat)["food"], 19);
    EXPECT_EQ((*cat)["trampolineActual"], 3);
    EXPECT_EQ((*cat)["ballPoolActual"], 6);
    // Every ball went up a slide or into the pool and was counted there: none is left tagged.
    for (auto& o : d["objects"]) {
        EXPECT_NE(o["tag"], "Ball") << o["path"];
        EXPECT_NE(o["tag"], "meal") << o["path"];
    }
    for (int i = 0; i < 6; ++i) {
        const Json* b = object(d, "Balls/PoolBall" + std::to_string(i));
        ASSERT_NE(b, nullptr);
        EXPECT_LT((*b)["position"][1].get<float>(), -0.2f) << "in the water";
    }
    EXPECT_EQ((*object(d, "HUD/EndPanel"))["active"], true);
    const int score = (*cat)["skore"].get<int>();
    const int stars = starsFor(score);
    Json p = profileDump();
    EXPECT_EQ(profileInt(p, "coins"), score);
    EXPECT_EQ(profileInt(p, "level8"), stars);
    EXPECT_GE(stars, 1);
}

TEST_F(FirstHouse, TheAmusementParkIsFinishedAndPaysOutWithoutALevelKey) {
    setProfile({{"single", 1}, {"language", 2}});
    Json d = play(kReplays / "park_all_quests.txt", "ZabavniPark");
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["scene"], "ZabavniPark");
    const Json* cat = catFields(d);
    ASSERT_NE(cat, nullptr);
    for (const char* done :
         {"ballDone", "popDone", "rideDone", "foodDone", "trampolineDone", "ballPoolDone", "konec"})
        EXPECT_EQ((*cat)[done], true) << done;
    EXPECT_EQ((*cat)["ballPoolActual"], 6) << "the fountain counts the balls";
    // The board in Portuguese, as the garden kind writes it, ticked as finished.
    EXPECT_EQ((*label(d, "HUD/Board/Q5"))["text"], "\u2713 EMPURRAR BOLAS PARA A PISCINA:  6 / 6");
    EXPECT_EQ((*object(d, "HUD/EndPanel"))["active"], true);
    // The park's devices are live: the fountain sprays, the online-only marker is hidden and the
    // single-player sign shown, the drop ball keeps falling onto its pad.
    EXPECT_GT(d["particles"]["particles"].get<int>(), 0);
    EXPECT_EQ((*object(d, "Decor/RoomSpawnMarker"))["active"], false);
    EXPECT_EQ((*object(d, "Decor/WelcomeSign"))["active"], true);
    EXPECT_GT((*object(d, "Decor/DropBall"))["position"][1].get<float>(), 0.5f);
    // The candle nudged over the fire pit's stones lit it.
    EXPECT_EQ((*fields(d, "Decor/Brazier/Basket", "horeni"))["hori"], true);
    EXPECT_EQ((*object(d, "Decor/Brazier/Fire"))["active"], true);
    const int score = (*cat)["skore"].get<int>();
    Json p = profileDump();
    EXPECT_EQ(profileInt(p, "coins"), score);
    for (auto& [k, v] : p.items()) EXPECT_FALSE(k.starts_with("level")) << "the park has no level key: " << k;
}

// The park replay opens with a ride: onto the board by the entrance, west to the tickets, off.
TEST_F(FirstHouse, TheParkBoardCarriesTheCatAndStaysWhereItGotOff) {
    setProfile({{"single", 1}, {"language", 0}});
    const std::string full = readFile(kReplays / "park_all_quests.txt");
    const size_t off = full.find("click HUD/Controls/SkateOff");
    ASSERT_NE(off, std::string::npos);
    const fs::path riding = dir / "riding.txt", left = dir / "left.txt";
    std::ofstream(riding) << full.substr(0, off);
    std::ofstream(left) << full.substr(0, full.find('\n', off) + 1) << "frames 2\n";

    Json d = play(riding, "ZabavniPark");
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ((*catFields(d))["naSkatu"], true);
    EXPECT_EQ((*object(d, "Cat/Board"))["active"], true) << "the board under the cat";
    EXPECT_EQ((*object(d, "Decor/Skateboard"))["active"], false) << "the free board is taken";
    EXPECT_EQ((*object(d, "HUD/Controls/SkateOn"))["active"], false);
    EXPECT_EQ((*object(d, "HUD/Controls/SkateOff"))["active"], true);
    const Json& ridden = (*object(d, "Cat"))["position"];
    EXPECT_LT(ridden[0].get<float>(), -4.0f) << "ridden west from the entrance at x 0";

    d = play(left, "ZabavniPark");
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ((*catFields(d))["naSkatu"], false);
    EXPECT_EQ((*object(d, "Cat/Board"))["active"], false);
    const Json& board = (*object(d, "Decor/Skateboard"))["position"];
    const Json& cat = (*object(d, "Cat"))["position"];
    EXPECT_EQ((*object(d, "Decor/Skateboard"))["active"], true);
    for (int i : {0, 2}) EXPECT_NEAR(board[i].get<float>(), cat[i].get<float>(), 1e-3) << i;
    EXPECT_LT(board[0].get<float>(), -4.0f) << "the board moved with the cat";
}

TEST_F(FirstHouse, TheNextLevelButtonLoadsTheGarden) {
    setProfile({{"single", 1}, {"language", 0}, {"level2", 4}});
    const fs::path replay = dir / "next.txt";
    std::ofstream(replay) << readFile(kReplays / "dum1_all_quests.txt")
                          << "click HUD/EndPanel/Card/Next\nwait 2\n";
    Json d = play(replay);
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["scene"], "dum1MPZahrada");
    // A fresh cat and board in the garden.
    const Json* cat = fields(d, "Cat/Kocka", "kockaskript");
    ASSERT_NE(cat, nullptr);
    EXPECT_EQ((*cat)["konec"], false);
    EXPECT_EQ((*cat)["foodMax"], 19);
    EXPECT_EQ((*label(d, "HUD/Board/Q1"))["text"], "戳气球:  0 / 15");
}

TEST_F(FirstHouse, TheHostIsAskedForAnInterstitialAtPauseLevelEndAndNextLevel) {
    setProfile({{"single", 1}, {"language", 0}, {"level2", 4}});
    const fs::path replay = dir / "pause_and_finish.txt";
    std::ofstream(replay) << "key tap Escape\nwait 1\nkey tap Escape\n"
                          << readFile(kReplays / "dum1_all_quests.txt")
                          << "wait 1\nclick HUD/EndPanel/Card/Next\nwait 2\n";
    Json d = play(replay);
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["scene"], "dum1MPZahrada");
    std::vector<double> interstitials;
    for (auto& c : d["hostCalls"])
        if (c["method"] == "ShowAD_YS") interstitials.push_back(c["time"].get<double>());
    // Pausing, resuming, the end panel and the next-level button: four requests, in that order.
    ASSERT_EQ(interstitials.size(), 4u) << d["hostCalls"].dump();
    EXPECT_LT(interstitials[0], 0.2);
    EXPECT_LT(interstitials[1], 0.2) << "paused time stands still until the resume";
    EXPECT_GT(interstitials[2], 10.0);
    EXPECT_GT(interstitials[3], interstitials[2]);
    // The bridge is the persistent one the cat created, and it outlived the level.
    const Json* bridge = object(d, "ADSS");
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ((*bridge)["components"][0]["type"], "ADSS");
}

TEST_F(FirstHouse, ADamagedLevelFileSendsThePlayerBackToTheMenuAndTheRunFails) {
    // The game's own content, with the first house damaged.
    const fs::path content = dir / "content";
    fs::copy(HC_SOURCE_DIR "/content", content, fs::copy_options::recursive);
    std::ofstream(content / "scenes" / "dum1.json") << R"({"objects": [{"name": "Hall", "colour": 1}]})";
    const fs::path dumpFile = dir / "dump.json";
    RunResult r = housecat(
        {"--headless", "--content", content.string(), "--replay", (kReplays / "start_to_dum1.txt").string(),
         "--profile", profile.string(), "--seed", "7", "--dump", dumpFile.string()},
        dir);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("scenes/dum1.json: /objects/0/colour: unknown key"), std::string::npos) << r.err;
    Json d = Json::parse(readFile(dumpFile), nullptr, false);
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["scene"], "menu");
    const Json* notice = label(d, "Load Failure Notice/Card/Text");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ((*notice)["active"], true);
    const Json* play = object(d, "MenuUI/Slot5");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ((*play)["active"], true) << "a fresh menu, not one stuck loading";
    EXPECT_EQ((*fields(d, "Menu", "mainmenu"))["playBool"], false);
}

TEST_F(FirstHouse, RefusingConsentQuitsAndReadingThePolicyLeadsOnToTheMenu) {
    const fs::path dumpFile = dir / "dump.json";
    auto run = [&](const std::string& script) {
        const fs::path replay = dir / "consent.txt";
        std::ofstream(replay) << script;
        RunResult r = housecat({"--headless", "--replay", replay.string(), "--profile", profile.string(),
                                "--dump", dumpFile.string()},
                               dir);
        EXPECT_EQ(r.status, 0) << r.err;
        return Json::parse(readFile(dumpFile), nullptr, false);
    };
    // Refused: the run ends there, cleanly, on the consent screen; the rest of the script is
    // never played.
    Json d = run("wait 5\nclick Canvas/Splash/policy/Card/Refuse\nwait 30\nclick Nothing/Here\n");
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["scene"], "consent");
    EXPECT_LT(d["unscaledTime"].get<double>(), 6.0);

    // The policy page from the consent step: it scrolls, and agreeing there starts the game.
    d =
        run("wait 5\nclick Canvas/Splash/policy/Card/ReadPolicy\nwait 0.5\nclick Canvas/Page/Sheet/Down\n"
            "click Canvas/Page/Sheet/Down\nexpect Canvas/Page PolicyPage offset 2\n"
            "click Canvas/Page/Consent/Agree\nwait 1\n");
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["scene"], "menu");
}

// The menu's publisher panel, played through the binary on a fixed clock.
class MenuPanel : public FirstHouse {
  protected:
    Json menu(const std::string& now, const std::string& script, const std::string& seed = "7") {
        const fs::path replay = dir / "panel.txt", dumpFile = dir / "dump.json";
        std::ofstream(replay) << script;
        RunResult r = housecat({"--headless", "--scene", "menu", "--now", now, "--seed", seed, "--replay",
                                replay.string(), "--profile", profile.string(), "--dump", dumpFile.string()},
                               dir);
        EXPECT_EQ(r.status, 0) << r.err;
        return Json::parse(readFile(dumpFile), nullptr, false);
    }
};

const std::string kAllow = "MenuUI/DataWindow/Card/Allow";

// On the first visit the menu's data question comes first; the daily gift opens once it is answered,
// and the panel's strip stays out of the way of the question.
TEST_F(MenuPanel, TheDailyGiftWaitsUntilTheDataQuestionIsAnswered) {
    Json j = menu("2024-03-01T10:00:00+08:00", "wait 1\n");
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ((*object(j, "MenuUI/DataWindow"))["active"], true);
    EXPECT_EQ((*object(j, "AdMore/签到"))["active"], false);
    EXPECT_EQ((*object(j, "AdMore/主页"))["active"], false) << "the panel's strip steps aside too";
    j = menu("2024-03-01T10:00:00+08:00", "wait 1\nclick MenuUI/DataWindow/Card/NoThanks\nwait 0.2\n");
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ((*object(j, "MenuUI/DataWindow"))["active"], false);
    EXPECT_EQ((*object(j, "AdMore/签到"))["active"], true);
    EXPECT_EQ((*object(j, "AdMore/主页"))["active"], true);
}

// The quality picks under the graphics slider: one is on, it sets the slider, and follows it.
TEST_F(MenuPanel, TheQualityPicksSetTheSliderAndFollowIt) {
    const std::string card = "MenuUI/Slot23/Card";
    auto picks = [&](const Json& j) {
        std::string on;
        for (const char* n : {"Low", "Medium", "High"})
            on += (*fields(j, card + "/Presets/" + n, "Toggle"))["isOn"] == true ? '1' : '0';
        return on;
    };
    Json j =
        menu("2024-03-01T10:00:00+08:00", "wait 0.5\nclick " + kAllow + "\nclick MenuUI/Slot8/Options\n" +
                                              "click " + card + "/Presets/High\nwait 0.2\n");
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(picks(j), "001");
    EXPECT_EQ((*fields(j, card + "/Quality", "Slider"))["value"], 1.0);
    EXPECT_EQ(profileDump()["SetQualityLevel"]["value"], 1.0);
    // Clicking the pick that is on keeps it on; moving the slider moves the pick.
    j = menu("2024-03-01T10:00:00+08:00",
             "wait 0.5\nclick " + kAllow + "\nclick MenuUI/Slot8/Options\nwait 0.2\nclick " + card +
                 "/Presets/High\nexpect " + card + "/Presets/High Toggle isOn true\ncall " + card +
                 "/Quality Slider setValue 0.5\nwait 0.2\n");
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(picks(j), "010");
    EXPECT_EQ(profileDump()["SetQualityLevel"]["value"], 0.5);
}

TEST_F(MenuPanel, SignInOnThreeDaysPaysDaysOneToThreeAndOnlyOnceADay) {
    const char* days[] = {"2024-03-01T10:00:00+08:00", "2024-03-02T08:30:00+08:00",
                          "2024-03-03T21:15:00+08:00"};
    const int total[] = {5, 15, 30};
    for (int d = 0; d < 3; ++d) {
        SCOPED_TRACE(days[d]);
        const std::string slot = "AdMore/签到/Card/主签到/Day" + std::to_string(d + 1);
        // Claim today's gift, then try again the same day, through the same buttons.
        Json j = menu(days[d],
                      "wait 0.5\nclick " + kAllow + "\nwait 0.1\nclick " + slot +
                          "\nclick AdMore/签到/领取/Card/单倍领取\nwait 0.5\nclick " + slot +
                          "\ncall AdMore AdMore openClaim\nclick AdMore/签到/领取/Card/双倍领取\nwait 0.5\n" +
                          (d == 0 ? "wait 5\n" : ""));
        ASSERT_TRUE(j.is_object());
        Json p = profileDump();
        EXPECT_EQ(profileInt(p, "Coin"), total[d]);
        EXPECT_EQ(profileInt(p, "WEEK"), d + 1);
        EXPECT_EQ((*label(j, "AdMore/主页/金币/Value"))["text"], std::to_string(total[d]));
        EXPECT_EQ((*object(j, slot + "/ylq"))["active"], true);
        // The success popup shows with its draining bar and closes itself after five seconds.
        const Json* popup = object(j, "AdMore/签到/签到成功");
        if (d == 0)
            EXPECT_EQ(popup, nullptr);
        else
            EXPECT_TRUE(popup && (*popup)["active"] == true);
    }
    // Later on the third day: nothing is offered.
    Json j = menu("2024-03-03T23:00:00+08:00",
                  "wait 0.5\nclick " + kAllow +
                      "\ncall AdMore AdMore openClaim\nclick AdMore/签到/领取/Card/单倍领取\nwait 0.5\n");
    EXPECT_EQ((*fields(j, "AdMore", "AdMore"))["todaySlot"], -1);
    EXPECT_EQ(profileInt(profileDump(), "Coin"), 30);
}

// The free-play page over the level window: opening it asks for an interstitial; the back yard
// is open from the start and the front yard waits behind a reward video. A video watched to its
// end unlocks it for good and takes the player there; closed early, nothing changes.
TEST_F(MenuPanel, TheFreePlayPageUnlocksTheFrontYardForGoodWithAWatchedVideo) {
    const std::string page = "MenuUI/LevelWindow/FreePlay";
    const std::string yards = page + "/Card/Yards/";
    const std::string front = "按钮_沙盒前院", back = "按钮_沙盒后院";
    const std::string badge = yards + front + "/VideoBadge(Clone)";
    const fs::path config = dir / "host.json", noVideo = dir / "no_video.json";
    std::ofstream(config) << R"({"rewardVideo": {"seconds": 1.5}})";
    std::ofstream(noVideo) << R"({"rewardVideo": {"available": false}})";
    auto open = [&](const std::string& then, const fs::path& host) {
        const fs::path replay = dir / "free.txt", dumpFile = dir / "dump.json";
        std::ofstream(replay)
            << "wait 0.5\nclick " << kAllow
            << "\nwait 0.1\nclick AdMore/签到/Card/Close\nclick MenuUI/Slot5/Play\nwait 0.3\n"
            << "click MenuUI/LevelWindow/Card/FreePlay\nwait 0.2\n"
            << then;
        RunResult r = housecat(
            {"--headless", "--scene", "menu", "--seed", "7", "--host-config", host.string(), "--replay",
             replay.string(), "--profile", profile.string(), "--dump", dumpFile.string()},
            dir);
        EXPECT_EQ(r.status, 0) << r.err;
        return Json::parse(readFile(dumpFile), nullptr, false);
    };
    auto calls = [](const Json& d, const std::string& method) {
        int n = 0;
        for (auto& c : d["hostCalls"]) n += c["method"] == method ? 1 : 0;
        return n;
    };

    // The page as it opens: one interstitial asked for, the front yard grey with its badge.
    Json d = open("", config);
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ((*object(d, page))["active"], true);
    EXPECT_EQ(calls(d, "ShowAD_YS"), 1) << d["hostCalls"].dump();
    ASSERT_NE(object(d, badge), nullptr);
    EXPECT_EQ(object(d, yards + back + "/VideoBadge(Clone)"), nullptr);
    EXPECT_NE((*fields(d, yards + front, "Image"))["color"], (*fields(d, yards + back, "Image"))["color"])
        << "the locked yard is greyed";
    EXPECT_EQ(profileInt(profileDump(), back), 1) << "the first yard is open for good";
    EXPECT_EQ(profileInt(profileDump(), front), 0);

    // With no video to show, nothing is paid: the page stays, the yard stays locked.
    d = open("click " + yards + front + "\nwait 2\n", noVideo);
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["scene"], "menu");
    EXPECT_EQ(calls(d, "ShowAD_JL"), 1);
    EXPECT_EQ(profileInt(profileDump(), front), 0);

    // Watched to the end: unlocked and on to the front yard, a free-roam scene with no board.
    d = open("click " + yards + front + "\nwait 2.5\n", config);
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["scene"], "场景_沙盒");
    EXPECT_EQ(profileInt(profileDump(), front), 1);
    EXPECT_EQ((*object(d, "HUD/Board"))["active"], false);
    EXPECT_EQ((*object(d, "HUD/PauseButton"))["active"], true);

    // Next time the yard has no badge and opens without a video.
    d = open("click " + yards + front + "\nwait 0.5\n", config);
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["scene"], "场景_沙盒");
    EXPECT_EQ(calls(d, "ShowAD_JL"), 0);

    // The back yard was open all along.
    d = open("click " + yards + back + "\nwait 0.5\n", config);
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["scene"], "场景_沙盒_后院");
    EXPECT_EQ(calls(d, "ShowAD_JL"), 0);
}

// The main page's how-to-play button is the numbered start: with no `Level` key it loads "1",
// the lesson room, whose card asks for the first move and whose HUD has no quest board.
TEST_F(MenuPanel, HowToPlayLoadsTheNumberedLessonRoom) {
    Json d = menu("2024-03-01T10:00:00+08:00", "wait 0.5\nclick " + kAllow +
                                                   "\nwait 0.1\nclick AdMore/签到/Card/Close\n"
                                                   "click MenuUI/Slot14/HowToPlay\nwait 0.5\n");
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["scene"], "1");
    EXPECT_EQ((*label(d, "Lesson/Card/Progress"))["text"], "1 / 4");
    EXPECT_EQ((*fields(d, "Lesson/Card", "HowToPlay"))["step"], 0);
    EXPECT_EQ((*object(d, "HUD/Board"))["active"], false);
}

// The lesson room can be played through: each step ticks off (the replay checks them) and the
// room goes back to the menu by itself at the end.
TEST_F(FirstHouse, TheLessonRoomIsPlayedThroughAndLeadsBackToTheMenu) {
    setProfile({{"single", 1}, {"language", 10}});
    Json d = play(kReplays / "lesson_room.txt", "1");
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["scene"], "menu");
}

TEST_F(MenuPanel, AWheelSpinWithAFixedSeedPaysItsSector) {
    const std::string script =
        "wait 0.5\nclick MenuUI/DataWindow/Card/Allow\nwait 0.1\nclick AdMore/签到/Card/Close\nclick "
        "AdMore/主页/抽奖按钮\nclick AdMore/抽奖/主抽奖/领取\n"
        "wait 14\nclick AdMore/抽奖/领取/Card/单倍领取\nwait 0.5\n";
    Json j = menu("2024-03-01T10:00:00+08:00", script, "11");
    ASSERT_TRUE(j.is_object());
    const Json* panel = fields(j, "AdMore", "AdMore");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ((*panel)["turning"], false);
    const int target = (*panel)["targetAngle"].get<int>();
    ASSERT_EQ(target % 45, 0);
    const int prizes[] = {35, 40, 20, 5, 10, 25, 30, 15};
    const int coins = profileInt(profileDump(), "Coin");
    EXPECT_EQ(coins, prizes[target / 45]);
    EXPECT_EQ((*object(j, "AdMore/抽奖/领取成功"))["active"], true);

    // The same seed spins the same way again.
    fs::remove(profile);
    menu("2024-03-01T10:00:00+08:00", script, "11");
    EXPECT_EQ(profileInt(profileDump(), "Coin"), coins);
}

// ---- the main menu ----

TEST_F(FirstHouse, AFirstStartPicksTheMenuLanguageFromTheSystem) {
    struct Case {
        const char* system;
        int language;
        const char* coinLabel;
        const char* text;
    };
    for (const Case& c : {Case{"German", 7, "MenuUI/Coins/CoinLabel/GER", "MUNZEN: 100"},
                          Case{"Russian", 1, "MenuUI/Coins/CoinLabel/RU", "100"}}) {
        fs::remove(profile);
        const fs::path dumpFile = dir / "dump.json";
        RunResult r =
            housecat({"--headless", "--replay", (kReplays / "launch_to_menu.txt").string(), "--profile",
                      profile.string(), "--dump", dumpFile.string(), "--system-language", c.system},
                     dir);
        ASSERT_EQ(r.status, 0) << r.err;
        Json d = Json::parse(readFile(dumpFile), nullptr, false);
        ASSERT_TRUE(d.is_object());
        EXPECT_EQ(d["scene"], "menu");
        const Json* coins = label(d, c.coinLabel);
        ASSERT_NE(coins, nullptr) << c.system;
        EXPECT_EQ((*coins)["text"], c.text) << c.system;
        EXPECT_EQ((*coins)["active"], true) << c.system;
        EXPECT_EQ((*label(d, "MenuUI/Coins/CoinLabel/ENG"))["active"], false) << c.system;
        Json p = profileDump();
        EXPECT_EQ(profileInt(p, "language"), c.language) << c.system;
        EXPECT_EQ(profileInt(p, "langOkno"), 0) << c.system;
    }
}

TEST_F(FirstHouse, TheMenuSetsTheMusicAndStartsLevelOneWithTheCommittedCat) {
    // A player who has been here: the first run is done, the second cat type committed.
    setProfile({{"ad", 0},
                {"language", 0},
                {"brejle", 0},
                {"typKocky", 2},
                {"removeads", 0},
                {"level10", 0},
                {"level11", 0},
                {"level20", 0},
                {"server", 0},
                {"1", 1},
                {"level28", 0},
                {"langOkno", 0}});
    const fs::path dumpFile = dir / "dump.json";
    RunResult r =
        housecat({"--headless", "--scene", "menu", "--replay", (kReplays / "menu_to_dum1.txt").string(),
                  "--profile", profile.string(), "--dump", dumpFile.string()},
                 dir);
    ASSERT_EQ(r.status, 0) << r.err;
    Json d = Json::parse(readFile(dumpFile), nullptr, false);
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["scene"], "dum1");
    const Json* music = fields(d, "Music", "AudioSource");
    ASSERT_NE(music, nullptr);
    EXPECT_NEAR((*music)["volume"].get<double>(), 0.3, 1e-4);
    EXPECT_EQ((*fields(d, "Cat/Kocka", "MeshRenderer"))["mesh"], "cat2_body")
        << "the committed type in the level";
    Json p = profileDump();
    EXPECT_NEAR(p["SetMusic"]["value"].get<double>(), 0.3, 1e-4);
    EXPECT_EQ(profileInt(p, "single"), 1);
}

TEST_F(FirstHouse, TheShopSellsAHatASkinAndAHouseRefusesTooFewCoinsAndTheLevelWearsWhatWasBought) {
    setProfile({{"ad", 0}, {"single", 1}, {"language", 10}, {"langOkno", 0}, {"coins", 7900}});
    const fs::path dumpFile = dir / "dump.json";
    RunResult r =
        housecat({"--headless", "--scene", "menu", "--replay", (kReplays / "menu_shop.txt").string(),
                  "--profile", profile.string(), "--dump", dumpFile.string()},
                 dir);
    ASSERT_EQ(r.status, 0) << r.err;
    Json d = Json::parse(readFile(dumpFile), nullptr, false);
    ASSERT_TRUE(d.is_object());
    Json p = profileDump();
    // Hat 2 (500), skin 2 of the first type (2000) and house 1 (5000) owned and committed; the
    // last hat was refused, so 400 coins stay.
    EXPECT_EQ(profileInt(p, "cepice2"), 1);
    EXPECT_EQ(profileInt(p, "cepice"), 2);
    EXPECT_EQ(profileInt(p, "2"), 1);
    EXPECT_EQ(profileInt(p, "skin"), 2);
    EXPECT_EQ(profileInt(p, "domecek1"), 1);
    EXPECT_EQ(profileInt(p, "domecek"), 1);
    EXPECT_EQ(profileInt(p, "cepice3"), 0) << "the refused hat";
    EXPECT_EQ(profileInt(p, "coins"), 400);
    EXPECT_EQ((*object(d, "MenuUI/NotEnough"))["active"], true);
    EXPECT_EQ((*label(d, "MenuUI/NotEnough/Text/EN"))["text"], "Not enough coins!");
    EXPECT_EQ((*label(d, "MenuUI/NotEnough/Text/EN"))["active"], true);
    EXPECT_EQ((*label(d, "MenuUI/Coins/CoinLabel/EN"))["text"], "COINS: 400");

    // The next level: the cat wears the bought hat and skin.
    const fs::path replay = dir / "to_level.txt";
    std::ofstream(replay) << "wait 0.5\nclick MenuUI/DataWindow/Card/Allow\nclick MenuUI/Slot5/Play\n"
                             "click MenuUI/LevelWindow/Card/Pages/Page0/1/Play\nwait 2\n";
    r = housecat({"--headless", "--scene", "menu", "--replay", replay.string(), "--profile", profile.string(),
                  "--dump", dumpFile.string()},
                 dir);
    ASSERT_EQ(r.status, 0) << r.err;
    d = Json::parse(readFile(dumpFile), nullptr, false);
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["scene"], "dum1");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ((*object(d, "Cat/Kocka/body/head/hat_" + std::to_string(i)))["active"], i == 2) << i;
    EXPECT_EQ((*fields(d, "Cat/Kocka", "MeshRenderer"))["material"]["mainTexture"], "skin1_2");
    EXPECT_EQ(profileInt(profileDump(), "coins"), 400);
}

TEST_F(FirstHouse, FinishingTheFirstHouseOpensLevelTwoAndShowsItsStarsInTheMenu) {
    // "ad" marks the first run as done, so the menu keeps the level keys the run writes.
    setProfile({{"ad", 0}, {"single", 1}, {"language", 0}, {"coins", 100}, {"level1", 0}, {"level2", 4}});
    // The full run of dum1, then back to the menu and into its level window.
    const fs::path replay = dir / "dum1_and_back.txt";
    std::ofstream(replay)
        << readFile(kReplays / "dum1_all_quests.txt")
        << "\ncall Cat/Kocka kockaskript tomenu\nwait 1\nclick MenuUI/DataWindow/Card/Allow\n"
           "click MenuUI/Slot5/Play\nwait 0.5\n";
    Json d = play(replay);
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["scene"], "menu");
    const std::string tiles = "MenuUI/LevelWindow/Card/Pages/Page0/";
    EXPECT_EQ((*object(d, tiles + "2/Lock"))["active"], false);
    EXPECT_EQ((*object(d, tiles + "2/Play"))["active"], true);
    Json p = profileDump();
    EXPECT_EQ(profileInt(p, "level2"), 0);
    // The button shows the stars the run stored (this replay's score earns none; the menu
    // tests light two from a stored two).
    const int stars = profileInt(p, "level1");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ((*object(d, tiles + "1/Star" + std::to_string(i)))["active"], i < stars) << i;
}

}  // namespace
}  // namespace hc
