/*
 * Pushes made-up SDL events into a window and checks the plain structs that pollEvents returns,
 * then checks sizes, frame counting and the treatment of software rasterisers. The WindowTest
 * cases use the window and renderer of the shared fixture; the SoftwareRenderer cases do not, and
 * the last of them makes its own window on the offscreen driver. Each event test polls once before
 * it pushes, because a poll empties the queue and leftovers would spoil the counts.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "tests/engine/render/render_fixture.hpp"

namespace hc::test {
namespace {

// Copies out the events that hold a T, in queue order, so a test can count one kind and ignore
// others that arrive in the same poll.
template <class T>
std::vector<T> only(const std::vector<WindowEvent>& events) {
    std::vector<T> out;
    for (const WindowEvent& e : events)
        if (const T* t = std::get_if<T>(&e)) out.push_back(*t);
    return out;
}

using WindowTest = RenderTest;

TEST_F(WindowTest, SystemEventsBecomePlainStructsWithOurCoordinates) {
    window->pollEvents();  // whatever the window's creation queued
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on failure. The ASSERT leaves only this lambda, so the test itself runs on.
    auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_A;
    push(e);
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    e.key.repeat = 1;
    push(e);
    e.type = SDL_KEYUP;
    // The struct is reused from the push before, so repeat has to be put back to 0 here.
    e.key.repeat = 0;
    e.key.keysym.scancode = SDL_SCANCODE_0;
    push(e);
    e.key.keysym.scancode = SDL_SCANCODE_KP_ENTER;
    push(e);
    // SDL_Event is a union: without clearing it, bytes of the key event would show up in the
    // button fields.
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 10;
    e.button.y = 20;
    e.button.clicks = 2;
    push(e);
    e = {};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 7;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.2f;
    push(e);
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = 1.5f;
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    push(e);
    e = {};
    e.type = SDL_QUIT;
    push(e);

    const std::vector<WindowEvent> events = window->pollEvents();
    const auto keys = only<KeyEvent>(events);
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].key, "A");
    EXPECT_TRUE(keys[0].down);
    EXPECT_EQ(keys[1].key, "Escape");
    EXPECT_TRUE(keys[1].repeat);
    EXPECT_EQ(keys[2].key, "Num0");
    EXPECT_FALSE(keys[2].down);
    EXPECT_EQ(keys[3].key, "KeypadEnter");

    const auto buttons = only<MouseButtonEvent>(events);
    ASSERT_EQ(buttons.size(), 1u);
    // SDL numbers the buttons left 1, middle 2, right 3, and the number comes through unchanged.
    EXPECT_EQ(buttons[0].button, 3);
    EXPECT_EQ(buttons[0].clicks, 2);
    EXPECT_EQ(buttons[0].position, glm::vec2(10, kHeight - 20));  // origin bottom-left

    const auto touches = only<TouchEvent>(events);
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_EQ(touches[0].phase, TouchEvent::Phase::Down);
    EXPECT_EQ(touches[0].finger, 7);
    EXPECT_FLOAT_EQ(touches[0].position.x, 0.25f);
    // Touch positions run from 0 to 1 and SDL measures y from the top, so 0.2 becomes 1 - 0.2 =
    // 0.8.
    EXPECT_FLOAT_EQ(touches[0].position.y, 0.8f);

    const auto wheels = only<MouseWheelEvent>(events);
    ASSERT_EQ(wheels.size(), 1u);
    EXPECT_FLOAT_EQ(wheels[0].delta.y, -1.5f);  // flipped wheels are turned back
    EXPECT_EQ(only<QuitEvent>(events).size(), 1u);
}

TEST_F(WindowTest, TextEventsFlowOnlyWhileTextInputIsOn) {
    auto pushText = [] {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, "ğ", sizeof e.text.text);
        SDL_PushEvent(&e);
    };
    window->pollEvents();
    pushText();
    EXPECT_TRUE(only<TextEvent>(window->pollEvents()).empty());
    window->setTextInput(true);
    pushText();
    const auto texts = only<TextEvent>(window->pollEvents());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "ğ");
    window->setTextInput(false);
}

TEST_F(WindowTest, ReportsItsContextAndSize) {
    EXPECT_EQ(window->videoDriver(), "offscreen");
    EXPECT_FALSE(window->glRenderer().empty());
    EXPECT_EQ(window->size(), glm::ivec2(kWidth, kHeight));
    EXPECT_EQ(window->drawableSize(), glm::ivec2(kWidth, kHeight));
    EXPECT_EQ(renderer->targetSize(), glm::ivec2(kWidth, kHeight));
    window->setSize({400, 300});
    EXPECT_EQ(window->size(), glm::ivec2(400, 300));
}

TEST_F(WindowTest, EveryFrameSwappedIsCountedDrawnWithPacingOnOrOff) {
    RenderList list;
    list.cameras.push_back({});
    for (const bool paced : {true, false}) {
        SCOPED_TRACE(paced ? "paced" : "unpaced");
        window->setFramePacing(paced);
        EXPECT_EQ(window->framePacing(), paced);
        // The counters keep running from pass to pass, so the checks below compare against these
        // starting values.
        const uint64_t submitted = window->framesSubmitted(), drawn = window->framesDrawn();
        for (int i = 0; i < 6; ++i) {
            renderer->render(list);
            window->swap();
            EXPECT_EQ(window->framesSubmitted(), submitted + static_cast<uint64_t>(i) + 1);
            EXPECT_LE(window->framesDrawn(), window->framesSubmitted());
            // Paced, the frame before is always drawn by the time swap returns.
            if (paced) {
                // Example: after the swap with i = 2 three frames are submitted, and at least two
                // of them must be drawn.
                EXPECT_GE(window->framesDrawn(), submitted + static_cast<uint64_t>(i));
            }
        }
        window->drainFrames();
        // Exactly 6 also needs no older frame to be outstanding when drawn was read; the drain in
        // the first pass ensures that for the second.
        EXPECT_EQ(window->framesDrawn() - drawn, 6u);
    }
    window->setFramePacing(true);
}

// Upper and lower case count the same, "Mesa DRI" alone does not mean software, and an empty name
// counts as hardware.
TEST(SoftwareRenderer, TheRasterisersThatRunOnTheProcessorAreKnownByName) {
    struct Case {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa DRI swrast", true},
        {"Software Rasterizer", true},
        {"LLVMPIPE", true},
        {"Mesa DRI Example GPU (0x1234)", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isSoftwareRenderer(c.renderer), c.software) << c.renderer;
}

// Asked for multisampling, a window on a software rasteriser gets none (the window is made
// again before it is shown), and still draws.
TEST(SoftwareRenderer, AWindowOnOneGetsNoMultisampling) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowConfig config;
    config.size = {64, 48};
    config.msaaSamples = 4;
    config.vsync = false;
    std::string error;
    std::unique_ptr<Window> w = Window::create(config, error);
    if (!w) HC_NO_GL("no GL context on the offscreen video driver: " + error);
    if (!w->softwareRenderer()) GTEST_SKIP() << "not a software rasteriser: " << w->glRenderer();
    EXPECT_EQ(w->msaaSamples(), 0);
    EXPECT_EQ(w->drawableSize(), glm::ivec2(64, 48));
    // Declared after w, so it is destroyed before the window it was created on.
    std::unique_ptr<Renderer> r = Renderer::create(*w, error);
    ASSERT_TRUE(r) << error;
    EXPECT_TRUE(r->softwarePath());
}

}  // namespace
}  // namespace hc::test
