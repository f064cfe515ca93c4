// The showcase scene drawn the way the game draws it (content, scene loader, render system,
// UI) on SDL's offscreen driver, checked for what a person would notice.
#include <gtest/gtest.h>

#include "tests/engine/render/gl_required.hpp"

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "app/setup.hpp"
#include "engine/host/desktop_host.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/ui_renderer.hpp"
#include "engine/ui/ui_system.hpp"
#include "tests/engine/render/render_fixture.hpp"

// GCC 12's leak checker follows the dynamic TLS blocks it saw handed out, and after the GL
// driver grows a thread's TLS table it may read a stale one and crash at exit, depending only
// on memory layout. Not following them costs nothing here: none of our objects live there.
extern "C" __attribute__((used)) const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}

namespace hc::app {
namespace {

constexpr int kW = 1280, kH = 720;

class ShowcaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowConfig wc;
        wc.size = {kW, kH};
        wc.vsync = false;
        wc.hidden = true;
        wc.msaaSamples = 0;
        std::string err;
        window = Window::create(wc, err);
        if (!window) HC_NO_GL("no GL context on the offscreen video driver: " + std::string(err));
        renderer = Renderer::create(*window, err);
        ASSERT_TRUE(renderer) << err;
        uiRenderer = UiRenderer::create(*renderer, err);
        ASSERT_TRUE(uiRenderer) << err;

        RunOptions o;
        o.headless = true;  // in-memory profile, scripted host, no sound; the drawing is added here
        o.scene = "showcase";
        session = std::make_unique<GameSession>();
        ASSERT_TRUE(session->open(o, err)) << err;
        Engine& e = session->engine();
        e.addSubsystem<RenderSystem>(e, *renderer, uiRenderer.get());
        ui = e.subsystem<UiSystem>();
        ASSERT_TRUE(ui);
        ui->setScreenSize({kW, kH});
        ASSERT_TRUE(e.loadSceneNow("showcase")) << e.lastLoadError();
    }
    void TearDown() override {
        session.reset();
        uiRenderer.reset();
        renderer.reset();
        window.reset();
    }

    RgbaImage frame(int n = 1) {
        for (int i = 0; i < n; ++i) session->engine().frame(1.0f / 60.0f);
        return renderer->readPixels();
    }
    GameObject* byPath(const std::string& path) {
        GameObject* found = nullptr;
        session->engine().forEachObject([&](GameObject* g) {
            if (!found && g->path() == path) found = g;
        });
        return found;
    }
    // Pixels (origin bottom-left) inside `r` that pass `pred`.
    static int count(const RgbaImage& img, const UiRect& r, const std::function<bool(glm::ivec4)>& pred) {
        int n = 0;
        for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(img.height, static_cast<int>(r.top()));
             ++y)
            for (int x = std::max(0, static_cast<int>(r.x));
                 x < std::min(img.width, static_cast<int>(r.right())); ++x)
                if (pred(glm::ivec4(img.at(x, img.height - 1 - y)))) ++n;
        return n;
    }
    static bool ink(glm::ivec4 c) { return c.r > 200 && c.g > 200 && c.b > 200; }  // white label text
    static bool magenta(glm::ivec4 c) { return c.r > 200 && c.b > 200 && c.g < 80; }

    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<UiRenderer> uiRenderer;
    std::unique_ptr<GameSession> session;
    UiSystem* ui = nullptr;
};

TEST_F(ShowcaseTest, TheRoomIsDrawnWithItsLabelsAndWithoutTheHiddenObject) {
    RgbaImage img = frame(3);
    const UiRect all{0, 0, kW, kH};

    // Not blank: many colours, none of them filling the frame.
    std::set<int> colours;
    for (int y = 0; y < kH; y += 3)
        for (int x = 0; x < kW; x += 3) {
            const glm::u8vec4 c = img.at(x, y);
            colours.insert((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
        }
    EXPECT_GT(colours.size(), 200u);
    const glm::ivec4 corner(img.at(kW / 2, kH / 2));
    EXPECT_LT(count(img, all, [&](glm::ivec4 c) { return c == corner; }), kW * kH / 3);
    // The floor and rug fill the lower middle (warm colours, nothing like the clear colour).
    const UiRect floor{kW * 0.45f, kH * 0.25f, kW * 0.2f, kH * 0.1f};
    EXPECT_GT(count(img, floor, [](glm::ivec4 c) { return c.r > c.b + 40; }),
              floor.width * floor.height * 0.9f);

    // The Chinese and Russian labels hold glyphs: ink where their text starts, gone once the
    // text is cleared.
    EXPECT_TRUE(uiRenderer->fonts().hasGlyph(U'鼠')) << "the CJK font is missing";
    EXPECT_TRUE(uiRenderer->fonts().hasGlyph(U'ы')) << "the Cyrillic font is missing";
    for (const char* name : {"Chinese", "Russian"}) {
        GameObject* g = byPath(std::string("Canvas/Quest Board/") + name);
        ASSERT_TRUE(g) << name;
        const UiElement* el = ui->layout().find(g);
        ASSERT_TRUE(el) << name;
        UiRect words = el->rect;
        words.width = 5 * 24.0f;  // the first five characters: 捕捉的老鼠, Пойма
        const int withText = count(img, words, ink);
        EXPECT_GT(withText, 150) << name;
        const std::string text = g->getComponent<Label>()->text;
        g->getComponent<Label>()->text.clear();
        const int without = count(frame(), words, ink);
        EXPECT_LT(without, withText / 10) << name << ": the ink came from the text";
        g->getComponent<Label>()->text = text;
    }

    // The hidden ball sits in plain view but is never drawn; made active, it shows up.
    GameObject* ball = byPath("Room/Hidden Ball");
    ASSERT_TRUE(ball);
    ASSERT_FALSE(ball->activeSelf());
    const RgbaImage hidden = frame();
    EXPECT_EQ(count(hidden, all, magenta), 0);
    ball->setActive(true);
    const RgbaImage shown = frame();
    // Its screen region: where the magenta lands once it is drawn.
    UiRect region{1e9f, 1e9f, 0, 0};
    float right = -1, top = -1;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (magenta(glm::ivec4(shown.at(x, kH - 1 - y)))) {
                region.x = std::min(region.x, static_cast<float>(x));
                region.y = std::min(region.y, static_cast<float>(y));
                right = std::max(right, x + 1.0f);
                top = std::max(top, y + 1.0f);
            }
    ASSERT_GT(right, 0) << "the ball, once active, is drawn";
    region.width = right - region.x;
    region.height = top - region.y;
    EXPECT_GT(region.width, 40);
    EXPECT_GT(count(shown, region, magenta), region.width * region.height * 0.5f);
    EXPECT_EQ(count(hidden, region, magenta), 0);
    EXPECT_GT(count(hidden, region, [](glm::ivec4 c) { return c.r > 60; }),
              region.width * region.height * 0.5f)
        << "where the ball would be, the room shows";
    (void)writePng(shown, HC_BINARY_DIR "/showcase-with-hidden-ball.png");
}

TEST_F(ShowcaseTest, TheRewardVideoDrawsOverTheGame) {
    HostBridge::setHost(std::make_unique<DesktopHost>());
    HostBridge::call("ShowAD_JL");
    const RgbaImage img = frame(20);
    (void)writePng(img, HC_BINARY_DIR "/showcase-reward-video.png");
    // The panel in the middle, the fur of the paw on it, the dimmed room around it.
    const UiRect mid{kW / 2.0f - 280, kH / 2.0f - 60, 40, 20};  // the panel's left, clear of its parts
    EXPECT_GT(count(img, mid, [](glm::ivec4 c) { return c.r < 70 && c.g < 70 && c.b < 90; }), 700);
    const UiRect paw{kW / 2.0f - 60, kH / 2.0f - 10, 120, 80};
    EXPECT_GT(count(img, paw, [](glm::ivec4 c) { return c.r > 200 && c.g > 120 && c.b < 160; }), 1000);
    const UiRect edge{kW - 200.0f, 300, 100, 50};
    EXPECT_GT(count(img, edge, [](glm::ivec4 c) { return c.r < 90; }), 4000) << "the room is dimmed";
}

}  // namespace
}  // namespace hc::app
