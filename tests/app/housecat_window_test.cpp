// The housecat binary in a window on SDL's offscreen driver: scripted captures end to end.
#include <gtest/gtest.h>

#include "tests/engine/render/gl_required.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "engine/core/reflect.hpp"

// Each test launches the built housecat program as a child process, waits for it to end, and
// judges it by what it leaves: exit status, stderr text, PNG files, JSON and settings files.
// runHousecat does the launching and returns a Result, while the HousecatWindowTest fixture
// supplies a scratch directory and an environment that points the child's config, data, pictures
// and cache folders into it. Before a test demands status 0 from its first run, it looks for
// status 1 with "cannot open the game window" and hands that case to HC_NO_GL. environ is declared
// here because runHousecat builds the child's environment from the parent's.
extern char** environ;

namespace hc::app {
namespace {

namespace fs = std::filesystem;

// status stays -1 when the process could not be started or was ended by a signal. Real exit codes
// run from 0 to 255, so the two cannot be confused.
struct Result {
    int status = -1;
    std::string err;
};

// A file that cannot be opened gives an empty string, not an error. Callers lean on this: the loop
// that polls stderr simply tries again, and a missing JSON file fails at the parse check.
std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs housecat with `args` and extra environment, stderr captured. `whileRunning` gets the
// process and its stderr file before the run is waited for.
Result runHousecat(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                   const fs::path& dir,
                   const std::function<void(pid_t, const fs::path&)>& whileRunning = nullptr) {
    // argStore owns the text and argv only points into it. The pointers are taken once the vector
    // is complete, because a later insertion could move the strings and leave them dangling; the
    // same holds for envStore and envp below.
    std::vector<std::string> argStore{HC_BINARY_DIR "/app/housecat"};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(a.data());
    // posix_spawn finds the end of the list by this null pointer; envp needs one too.
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        // An inherited variable that `env` overrides is dropped, so the child sees one value per
        // name. For example "SDL_VIDEODRIVER=x11" is cut at the '=' to SDL_VIDEODRIVER, found in
        // `env` and skipped; the override is added after the loop.
        if (!env.count(kv.substr(0, kv.find('=')))) envStore.push_back(kv);
    }
    for (auto& [k, v] : env) envStore.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& kv : envStore) envp.push_back(kv.data());
    envp.push_back(nullptr);

    const fs::path errFile = dir / "stderr.txt";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child's stderr goes straight into a file, which lets whileRunning read it during the
    // run. O_TRUNC matters to tests that run the program several times in one directory: without
    // it, the tail of an earlier, longer log could remain.
    posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    Result r;
    // posix_spawn returns 0 on success and an error number otherwise. On failure there is no
    // child, so both the callback and the wait are skipped.
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) == 0) {
        // The callback runs on this thread before waitpid. Even if the child has already exited,
        // its pid stays reserved until it is waited for, so a signal sent from the callback cannot
        // hit some other process.
        if (whileRunning) whileRunning(pid, errFile);
        int ws = 0;
        waitpid(pid, &ws, 0);
        r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    // Read after the wait, when the child has finished writing.
    r.err = readFile(errFile);
    return r;
}

// Holds the scratch directory and the child's environment. Both are rebuilt for each test, so a
// test may change `env` without affecting the next one.
class HousecatWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's files.
        // A directory left by an earlier process with the same id is removed first.
        dir = fs::temp_directory_path() / ("hc_housecat_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        env = {{"SDL_VIDEODRIVER", "offscreen"},
               {"SDL_AUDIODRIVER", "dummy"},
               {"XDG_CONFIG_HOME", (dir / "config").string()},
               {"XDG_DATA_HOME", (dir / "data").string()},
               {"XDG_PICTURES_DIR", (dir / "pictures").string()},
               {"XDG_CACHE_HOME", (dir / "cache").string()}};
        // In sanitizer builds: see __asan_default_options in showcase_test.cpp.
        const char* asan = std::getenv("ASAN_OPTIONS");
        // Adds the option to whatever the caller had set, with ':' as the separator.
        // "detect_leaks=0" becomes "detect_leaks=0:intercept_tls_get_addr=0"; an unset or empty
        // variable gives the option alone, without a leading colon.
        env["ASAN_OPTIONS"] =
            std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "intercept_tls_get_addr=0";
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    std::map<std::string, std::string> env;
};

TEST_F(HousecatWindowTest, ScriptedCaptureWritesTheShowcaseAndLeavesThePlayerSettingsAlone) {
    const fs::path shot = dir / "shots" / "showcase.png";
    Result r =
        runHousecat({"--scene", "showcase", "--screenshot", shot.string(), "--seconds", "0.5"}, env, dir);
    if (r.status == 1 && r.err.find("cannot open the game window") != std::string::npos)
        HC_NO_GL("no GL context on the offscreen video driver: " + std::string(r.err));
    ASSERT_EQ(r.status, 0) << r.err;

    int w = 0, h = 0, n = 0;
    // The last argument makes stb return three bytes per pixel whatever the file holds (`n` gets
    // the file's own count), so the i * 3 indexing below is right even for a PNG with alpha.
    unsigned char* px = stbi_load(shot.c_str(), &w, &h, &n, 3);
    ASSERT_TRUE(px) << "not a PNG: " << shot;
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    // Not one flat colour: the room, the labels, the buttons.
    int differing = 0;
    // Each pixel is compared with the top-left one by the sum of its three channel differences; a
    // sum of 30 or less counts as the same colour.
    for (int i = 0; i < w * h; ++i)
        if (std::abs(px[i * 3] - px[0]) + std::abs(px[i * 3 + 1] - px[1]) + std::abs(px[i * 3 + 2] - px[2]) >
            30)
            ++differing;
    stbi_image_free(px);
    // At 1280 x 720 there are 921600 pixels, so more than 230400 must differ from the corner.
    EXPECT_GT(differing, w * h / 4);

    EXPECT_FALSE(fs::exists(dir / "config" / "housecat" / "window.json"))
        << "a scripted run keeps the window size";
    EXPECT_FALSE(fs::exists(dir / "data" / "housecat" / "profile.db")) << "nor touches the player's profile";
}

TEST_F(HousecatWindowTest, FrameLimitAndReplayEndTheRunAndFailuresAreClear) {
    Result r = runHousecat({"--scene", "showcase", "--frames", "5"}, env, dir);
    if (r.status == 1 && r.err.find("cannot open the game window") != std::string::npos)
        HC_NO_GL("no GL context on the offscreen video driver: " + std::string(r.err));
    EXPECT_EQ(r.status, 0) << r.err;

    // A replay plays in the window and the run ends with it; a failed step fails the run.
    std::ofstream(dir / "ok.txt") << "wait 0.1\nset Canvas/Title Label text PAWS\nframes 2\n"
                                     "expect Canvas/Title Label text \"PAWS\"\n";
    r = runHousecat({"--scene", "showcase", "--replay", (dir / "ok.txt").string()}, env, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    // The expectation is the script's first line, so the error must point at bad.txt:1.
    std::ofstream(dir / "bad.txt") << "expect Canvas/Title Label text \"MICE\"\n";
    r = runHousecat({"--scene", "showcase", "--replay", (dir / "bad.txt").string()}, env, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("bad.txt:1"), std::string::npos) << r.err;

    r = runHousecat({"--scene", "no-such-scene", "--frames", "5"}, env, dir);
    // An unknown scene has its own exit code, 3, apart from the 1 of a failed replay step or a
    // window that does not open.
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("no-such-scene"), std::string::npos) << r.err;

    // Changed last because the runs in this test share `env`. The message that elsewhere means "no
    // GL here" is now the expected result.
    env["SDL_VIDEODRIVER"] = "no-such-driver";
    r = runHousecat({"--scene", "showcase", "--frames", "5"}, env, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot open the game window"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << "it says what to do instead";
}

// dum1 with the cat's back to every wall and to the big furniture: in each shot the follow
// camera shows the cat, drawn by the replay in a marker magenta nothing else in the house has,
// neither lost behind something nor filling the screen from a camera squeezed into its back.
TEST_F(HousecatWindowTest, TheCatIsInEveryShotWithItsBackToTheWallsOfTheFirstHouse) {
    // The script names its screenshots by bare file name. It is copied line by line with those
    // names replaced by full paths in the scratch directory, which are also collected for the
    // checks below.
    std::istringstream replay(readFile(HC_SOURCE_DIR "/tests/scenes/dum1_walls.txt"));
    std::ostringstream rewritten;
    std::vector<fs::path> shots;
    for (std::string line; std::getline(replay, line);) {
        // rfind with position 0 tests for a prefix; "screenshot " is 11 characters long, hence
        // substr(11) for the name.
        if (line.rfind("screenshot ", 0) == 0) {
            shots.push_back(dir / "shots" / line.substr(11));
            line = "screenshot " + shots.back().string();
        }
        rewritten << line << "\n";
    }
    // Guards against an empty pass: if the script could not be read there would be no shots, and
    // the loop at the end would check nothing.
    ASSERT_GE(shots.size(), 20u);
    std::ofstream(dir / "walls.txt") << rewritten.str();
    Result r = runHousecat({"--scene", "dum1", "--replay", (dir / "walls.txt").string()}, env, dir);
    if (r.status == 1 && r.err.find("cannot open the game window") != std::string::npos)
        HC_NO_GL("no GL context on the offscreen video driver: " + std::string(r.err));
    ASSERT_EQ(r.status, 0) << r.err;
    for (const fs::path& shot : shots) {
        SCOPED_TRACE(shot.filename().string());
        int w = 0, h = 0, n = 0;
        unsigned char* px = stbi_load(shot.c_str(), &w, &h, &n, 3);
        ASSERT_TRUE(px) << "not written";
        int cat = 0;
        // Counts marker pixels, red and blue above 200 with green below 70; each comparison adds 0
        // or 1.
        for (int i = 0; i < w * h; ++i) cat += px[i * 3] > 200 && px[i * 3 + 1] < 70 && px[i * 3 + 2] > 200;
        stbi_image_free(px);
        EXPECT_GT(cat, 3000);
        // At 1280 x 720 this upper bound is 153600 pixels, a sixth of the picture.
        EXPECT_LT(cat, w * h / 6);
    }
}

// The attract mode: the bot plays the level in the window, a frame of 1/60 s per frame drawn,
// on a throwaway profile that speaks the system's language, and reports as a headless run does.
TEST_F(HousecatWindowTest, AutoplayPlaysTheLevelInTheWindowOnAThrowawayProfile) {
    const fs::path dump = dir / "attract.json", recording = dir / "attract.txt";
    Result r = runHousecat({"--autoplay", "--scene", "Vanoce_level", "--frames", "30", "--dump",
                            dump.string(), "--record", recording.string()},
                           env, dir);
    if (r.status == 1 && r.err.find("cannot open the game window") != std::string::npos)
        HC_NO_GL("no GL context on the offscreen video driver: " + std::string(r.err));
    // The show ending before the level is no failure of the run.
    ASSERT_EQ(r.status, 0) << r.err;
    // With exceptions turned off, bad or missing JSON gives a value that is not an object. The
    // assertion below then fails and prints the start of the file.
    const Json d = Json::parse(readFile(dump), nullptr, false);
    ASSERT_TRUE(d.is_object() && d.contains("autoplay")) << readFile(dump).substr(0, 400);
    EXPECT_EQ(d["autoplay"]["scene"], "Vanoce_level");
    EXPECT_EQ(d["autoplay"]["finished"], false);
    EXPECT_EQ(d["frames"], 30);
    // 30 frames of 1/60 s make 0.5 s, however long the drawing really took.
    EXPECT_NEAR(d["unscaledTime"].get<double>(), 30 / 60.0, 1e-4) << "not the real time between frames";
    glm::vec3 at(0.0f);
    for (auto& o : d["objects"])
        if (o["path"] == "Cat/Kocka") at = {o["position"][0], o["position"][1], o["position"][2]};
    // Only x and z are compared, so a change in y alone does not count as leaving the start.
    EXPECT_GT(glm::distance(glm::vec2(at.x, at.z), glm::vec2(1.5f, -3.2f)), 0.1f) << "the cat left its start";
    EXPECT_NE(readFile(recording).find("axis Vertical"), std::string::npos);
    // Holds active labels only. Looking up a path that is not there gives an empty string, so a
    // hidden or missing label fails its expectation below instead of crashing.
    std::map<std::string, std::string> labels;
    for (auto& l : d["labels"])
        if (l["active"].get<bool>()) labels[l["path"].get<std::string>()] = l["text"].get<std::string>();
    EXPECT_TRUE(labels["HUD/Board/Q0"].starts_with("MAKE MONEY   3:59")) << labels["HUD/Board/Q0"];
    EXPECT_EQ(labels["AttractBanner/Card/Text"], "Demo · press any key to play")
        << "how to take over, in English";
    EXPECT_FALSE(fs::exists(dir / "data" / "housecat" / "profile.db"))
        << "the player's profile is left alone";
}

TEST_F(HousecatWindowTest, ClosingThePlayersWindowQuitsCleanlyAndRemembersItsSize) {
    const fs::path settings = dir / "config" / "housecat" / "window.json";
    fs::create_directories(settings.parent_path());
    // A size other than the 1280 x 720 of the scripted capture, so finding it again at the end
    // shows that the file was honoured.
    std::ofstream(settings) << R"({"width": 900, "height": 600})";
    bool loaded = false;
    Result r = runHousecat({"--scene", "showcase", "-v"}, env, dir, [&](pid_t pid, const fs::path& err) {
        // Close it once it plays (SDL turns the interrupt into a window close).
        for (int i = 0; i < 600 && !loaded; ++i) {
            // Up to 600 waits of 50 ms, so about 30 s for the scene to load.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            loaded = readFile(err).find("scene \"showcase\" loaded") != std::string::npos;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Sent even when the scene never loaded, since runHousecat goes on to wait for the process
        // and needs it to end. The ASSERT on `loaded` reports that case afterwards.
        kill(pid, SIGINT);
    });
    if (r.status == 1 && r.err.find("cannot open the game window") != std::string::npos)
        HC_NO_GL("no GL context on the offscreen video driver: " + std::string(r.err));
    ASSERT_TRUE(loaded) << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    const Json saved = Json::parse(readFile(settings), nullptr, false);
    EXPECT_EQ(saved, (Json{{"width", 900}, {"height", 600}})) << "opened at the remembered size and kept it";
    EXPECT_TRUE(fs::exists(dir / "data" / "housecat" / "profile.db")) << "a player's run keeps its progress";
}

}  // namespace
}  // namespace hc::app
