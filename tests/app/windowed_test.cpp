// The window loop's pieces that need no window: events into the input model, and the
// remembered window size.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "app/windowed.hpp"
#include "engine/core/input.hpp"

namespace hc::app {
namespace {

namespace fs = std::filesystem;

// Feeds hand-made window events and settings files to the code around the window loop and checks
// the results without opening a window. In the InputPump tests an event goes through handle(),
// waits in the pump until applyFrame(), and is then read back through Input after beginFrame();
// the fixture's frame() makes those two calls in that order. Input is global, so that fixture
// resets it before and after each test. The window size tests work on a file in a scratch
// directory, and the config path test changes environment variables and puts them back.
TEST(WindowKeysTest, WindowNamesMapToGameKeys) {
    const struct {
        const char* window;
        std::optional<Key> key;
    } cases[] = {
        {"Escape", Key::Escape},
        {"Space", Key::Space},
        {"W", Key::W},
        {"A", Key::A},
        {"S", Key::S},
        {"D", Key::D},
        {"H", Key::H},
        {"G", Key::G},
        {"Up", Key::Up},
        {"Left", Key::Left},
        {"Num0", Key::Num0},
        {"Num7", Key::Num7},
        {"F12", Key::F12},
        {"Return", Key::Return},
        {"KeypadEnter", std::nullopt},
        {"Unknown57", std::nullopt},
        {"", std::nullopt},
        {"None", std::nullopt},
    };
    // The comparison is between optionals, so a name without a game key must give nullopt and not
    // some default key.
    for (const auto& c : cases) EXPECT_EQ(keyFromWindow(c.window), c.key) << c.window;
}

// Each test gets a new pump, but Input outlives it. Without the resets, a key or axis left held by
// one test would show up in the next.
class InputPumpTest : public ::testing::Test {
  protected:
    void SetUp() override { Input::reset(); }
    void TearDown() override { Input::reset(); }
    // What the game sees in the next frame.
    void frame() {
        // The pump must hand its events to Input before beginFrame(), or the checks would see them
        // a frame late.
        pump.applyFrame();
        Input::beginFrame();
    }
    InputPump pump;
};

TEST(AttractModeTest, APressClickOrTouchTakesTheCatOverButMovingTheMouseDoesNot) {
    // The two flags of a KeyEvent are "pressed" and "repeating", and only a first press takes
    // over. For a stick it is the size of the push that counts, not its sign: -0.8 is enough and
    // 0.3 is not.
    const struct {
        const char* what;
        WindowEvent ev;
        bool takes;
    } cases[] = {
        {"a key", KeyEvent{"W", 26, true, false}, true},
        {"Escape", KeyEvent{"Escape", 41, true, false}, true},
        {"the screenshot key", KeyEvent{"F12", 69, true, false}, false},
        {"a key let go", KeyEvent{"W", 26, false, false}, false},
        {"a key held down repeating", KeyEvent{"W", 26, true, true}, false},
        {"a click", MouseButtonEvent{1, true, {10, 10}, 1, false}, true},
        {"a button let go", MouseButtonEvent{1, false, {10, 10}, 1, false}, false},
        {"the mouse moved", MouseMoveEvent{{10, 10}, {40, 0}, false}, false},
        {"the wheel", MouseWheelEvent{{0, 1}}, false},
        {"a pad button", PadButtonEvent{PadButton::A, true}, true},
        {"a stick pushed", PadAxisEvent{PadAxis::LeftY, -0.8f}, true},
        {"a stick drifting", PadAxisEvent{PadAxis::LeftX, 0.3f}, false},
        {"a finger down", TouchEvent{TouchEvent::Phase::Down, 1, {0.5f, 0.5f}, {0, 0}, 1.0f}, true},
        {"a finger moving", TouchEvent{TouchEvent::Phase::Move, 1, {0.5f, 0.5f}, {0.1f, 0}, 1.0f}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(handsOverToPlayer(c.ev), c.takes) << c.what;
}

TEST_F(InputPumpTest, KeysReachTheGameAndF12AsksForAScreenshot) {
    EXPECT_FALSE(pump.handle(KeyEvent{"W", 26, true, false}));
    // handle() returns true when the event asks for a screenshot. Ordinary keys return false and
    // show their effect through Input instead.
    EXPECT_TRUE(pump.handle(KeyEvent{"F12", 69, true, false}));
    EXPECT_FALSE(pump.handle(KeyEvent{"F12", 69, true, true})) << "a held key's repeats take no second shot";
    EXPECT_FALSE(pump.handle(KeyEvent{"F12", 69, false, false}));
    frame();
    EXPECT_TRUE(Input::getKeyDown(Key::W));
    // W held pushes the Vertical axis to 1, and its release below brings it back to 0.
    EXPECT_EQ(Input::getAxis("Vertical"), 1.0f);
    pump.handle(KeyEvent{"W", 26, false, false});
    frame();
    EXPECT_TRUE(Input::getKeyUp(Key::W));
    EXPECT_EQ(Input::getAxis("Vertical"), 0.0f);
}

TEST_F(InputPumpTest, APadMovesTheCatTurnsTheCameraAndPressesTheGameKeys) {
    pump.handle(PadConnectionEvent{true, "pad"});
    pump.handle(PadAxisEvent{PadAxis::LeftY, 0.8f});
    pump.handle(PadAxisEvent{PadAxis::LeftX, -0.1f});  // inside the dead zone
    pump.handle(PadAxisEvent{PadAxis::RightX, 0.5f});
    pump.handle(PadButtonEvent{PadButton::A, true});
    frame();
    EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), 0.8f);
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(Input::getAxis("CameraX"), 0.5f);
    EXPECT_TRUE(Input::getKeyDown(Key::Space)) << "A jumps";
    // Axes hold until the stick moves again; a replay's own axis is not overwritten meanwhile.
    Input::setAxis("Horizontal", 0.3f);
    // No stick event has arrived since the last frame, so the pump leaves the axes alone: Vertical
    // keeps 0.8 and the 0.3 set by hand survives.
    frame();
    EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), 0.8f);
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 0.3f);
    pump.handle(PadButtonEvent{PadButton::A, false});
    pump.handle(PadButtonEvent{PadButton::Start, true});
    // The return to centre has to arrive as an event of its own; until then the last value would
    // hold.
    pump.handle(PadAxisEvent{PadAxis::LeftY, 0.0f});
    frame();
    EXPECT_TRUE(Input::getKeyUp(Key::Space));
    EXPECT_TRUE(Input::getKeyDown(Key::Escape)) << "Start pauses";
    EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), 0.0f);
    pump.handle(PadButtonEvent{PadButton::X, true});
    frame();
    EXPECT_TRUE(Input::getKeyDown(Key::E)) << "X acts";
}

TEST_F(InputPumpTest, PointerIsScaledToTheDrawableAndAQuickClickSpansTwoFrames) {
    // A HiDPI window: 640 x 360 window pixels over a 1280 x 720 framebuffer.
    pump.setSizes({640, 360}, {1280, 720});
    // The framebuffer is twice the window in each direction, so (100, 50) becomes (200, 100) and
    // the release at (110, 60) becomes (220, 120).
    pump.handle(MouseMoveEvent{{100, 50}, {0, 0}, false});
    pump.handle(MouseButtonEvent{1, true, {100, 50}, 1, false});
    // Press and release both arrive before a frame is drawn. Applied together, the game might
    // never see the button down, so the release is held back one frame.
    pump.handle(MouseButtonEvent{1, false, {110, 60}, 1, false});
    frame();
    EXPECT_TRUE(Input::pointerDown());
    EXPECT_EQ(Input::pointerPosition(), Vec2(200, 100));
    frame();
    EXPECT_TRUE(Input::pointerUp()) << "the release is kept for the next frame, not lost";
    EXPECT_EQ(Input::pointerPosition(), Vec2(220, 120));
    frame();
    // The release is reported for a single frame and then cleared.
    EXPECT_FALSE(Input::pointerUp());

    // Right button and mouse events made up from fingers are left out.
    pump.handle(MouseButtonEvent{3, true, {10, 10}, 1, false});
    // The final true marks a click made up from a touch. The finger already arrives as a touch
    // event, so counting this too would report it twice.
    pump.handle(MouseButtonEvent{1, true, {10, 10}, 1, true});
    frame();
    EXPECT_FALSE(Input::pointerDown());
    EXPECT_FALSE(Input::pointerHeld());

    // A resize changes the scale from then on.
    pump.handle(ResizeEvent{{1280, 720}, {1280, 720}});
    // Window and framebuffer are now the same size, so the scale is 1 and the position comes
    // through unchanged.
    pump.handle(MouseMoveEvent{{100, 50}, {0, 0}, false});
    frame();
    EXPECT_EQ(Input::pointerPosition(), Vec2(100, 50));
}

TEST_F(InputPumpTest, FingersBecomeTouchesInPixelsWithEveryPhaseSeen) {
    pump.setSizes({800, 600}, {800, 600});
    // Finger positions are fractions of the window: 0.5 of 800 and 0.25 of 600 give the (400, 150)
    // expected below.
    pump.handle(TouchEvent{TouchEvent::Phase::Down, 9001, {0.5f, 0.25f}, {}, 1});
    pump.handle(TouchEvent{TouchEvent::Phase::Move, 9001, {0.55f, 0.25f}, {}, 1});
    pump.handle(TouchEvent{TouchEvent::Phase::Down, 42, {0.1f, 0.1f}, {}, 1});
    frame();
    ASSERT_EQ(Input::touches().size(), 2u);
    // The game sees small ids counted from 0, not the system's 9001 and 42.
    EXPECT_EQ(Input::touches()[0].id, 0);
    EXPECT_EQ(Input::touches()[0].phase, Touch::Began) << "a move in the same frame must not hide the press";
    EXPECT_EQ(Input::touches()[0].position, Vec2(400, 150));
    EXPECT_EQ(Input::touches()[1].id, 1);
    frame();
    EXPECT_EQ(Input::touches()[0].phase, Touch::Moved);
    // The move held back from the first frame shows up now: 0.55 of 800 is 440.
    EXPECT_EQ(Input::touches()[0].position, Vec2(440, 150));

    // Moves in a row merge; a lift after them waits its turn.
    pump.handle(TouchEvent{TouchEvent::Phase::Move, 9001, {0.6f, 0.5f}, {}, 1});
    pump.handle(TouchEvent{TouchEvent::Phase::Move, 9001, {0.7f, 0.5f}, {}, 1});
    pump.handle(TouchEvent{TouchEvent::Phase::Up, 9001, {0.7f, 0.5f}, {}, 1});
    frame();
    EXPECT_EQ(Input::touches()[0].phase, Touch::Moved);
    // Of the two moves the later one wins: 0.7 of 800 is 560 and 0.5 of 600 is 300. The lift is
    // kept for the next frame, so the final position is seen before the touch ends.
    EXPECT_EQ(Input::touches()[0].position, Vec2(560, 300));
    frame();
    EXPECT_EQ(Input::touches()[0].phase, Touch::Ended);
    // Finger 9001 is gone and 42 is still down.
    EXPECT_EQ(pump.activeTouches(), 1);

    // The freed id is given to the next finger; unknown fingers' moves are ignored.
    pump.handle(TouchEvent{TouchEvent::Phase::Move, 777, {0.3f, 0.3f}, {}, 1});
    pump.handle(TouchEvent{TouchEvent::Phase::Down, 5, {0.3f, 0.3f}, {}, 1});
    frame();
    ASSERT_EQ(Input::touches().size(), 2u);
    // The list keeps finger 42, with id 1, in front, and the new finger follows with the freed id
    // 0. A touch's place in the list is therefore not its id.
    EXPECT_EQ(Input::touches()[1].id, 0);
    EXPECT_EQ(Input::touches()[1].phase, Touch::Began);
}

class WindowSizeFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("hc_window_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        // Neither the file nor its folders are created here, so the first save in a test has to
        // make them itself.
        file = dir / "housecat" / "window.json";
    }
    void TearDown() override { fs::remove_all(dir); }
    void write(const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    fs::path dir, file;
};

TEST_F(WindowSizeFileTest, SizeRoundTripsAndDamagedFilesFallBackToTheDefault) {
    EXPECT_EQ(loadWindowSize(file), std::nullopt) << "no file yet";
    // An empty string means the save worked; otherwise the text says what went wrong.
    EXPECT_EQ(saveWindowSize(file, {1600, 900}), "");
    EXPECT_EQ(loadWindowSize(file), glm::ivec2(1600, 900));
    // No temporary file may stay behind beside the saved one.
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));

    // Each entry fails in its own way: empty, not JSON, not an object, a missing height, a string
    // for a number, a width too small, a height beyond a 32-bit int, and a fraction.
    const char* bad[] = {"",
                         "not json",
                         "[1600, 900]",
                         R"({"width": 1600})",
                         R"({"width": "1600", "height": 900})",
                         R"({"width": 10, "height": 900})",
                         R"({"width": 1600, "height": 99999999999})",
                         R"({"width": 1600.5, "height": 900})"};
    for (const char* text : bad) {
        write(text);
        EXPECT_EQ(loadWindowSize(file), std::nullopt) << text;
        // get() gives EOF at once only for an empty file, so the two sides agree when the empty
        // case is still empty and the others still have content. Loading must not erase or replace
        // a damaged file.
        EXPECT_EQ(std::ifstream(file).get() == EOF, std::string(text).empty())
            << "the file is left as it was";
    }
    // An empty path, which windowConfigPath() gives when it finds no folder, must produce an error
    // text.
    EXPECT_EQ(saveWindowSize({}, {800, 600}).empty(), false);
}

TEST_F(WindowSizeFileTest, ConfigFolderFollowsXdg) {
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    // The values are copied now because a later setenv may invalidate the pointers from getenv.
    // Afterwards the old pointers serve only to tell "was set" from "was not set".
    const std::string xdg = oldXdg ? oldXdg : "", home = oldHome ? oldHome : "";
    setenv("XDG_CONFIG_HOME", "/srv/conf", 1);
    EXPECT_EQ(windowConfigPath(), fs::path("/srv/conf/housecat/window.json"));
    setenv("XDG_CONFIG_HOME", "relative/conf", 1);  // not absolute: ignored, as XDG says
    setenv("HOME", "/home/cat", 1);
    EXPECT_EQ(windowConfigPath(), fs::path("/home/cat/.config/housecat/window.json"));
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    // With neither variable set there is no folder to build on, and the result is an empty path.
    EXPECT_EQ(windowConfigPath(), fs::path());
    // The environment belongs to the whole test process, so it is put back for later tests, and a
    // variable that was unset becomes unset again and not empty.
    if (oldXdg)
        setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    // No else is needed: HOME was already unset above.
    if (oldHome) setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace hc::app
