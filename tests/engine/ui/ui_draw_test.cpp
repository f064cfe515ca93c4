// The UI drawn for real, on SDL's offscreen driver: what a player would notice, not exact pixels.
#include <gtest/gtest.h>

#include "tests/engine/render/gl_required.hpp"

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/input.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/window.hpp"
#include "engine/ui/ui_painter.hpp"
#include "engine/ui/ui_system.hpp"

namespace hc {
namespace {

// Fixture with a hidden 640 x 360 window, a renderer and a UI on one canvas. A test adds elements,
// calls draw() for an image of one frame and counts the pixels in a screen rect that pass a colour
// test.
class UiDrawTest : public ::testing::Test {
  protected:
    static constexpr int kW = 640, kH = 360;

    void SetUp() override {
        // SDL picks its video driver when video starts up, so this has to be set before the window
        // is created.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Input::reset();
        WindowConfig config;
        config.size = {kW, kH};
        config.msaaSamples = 0;
        config.vsync = false;
        config.hidden = true;
        std::string error;
        window = Window::create(config, error);
        if (!window) HC_NO_GL("no GL context on the offscreen video driver: " + std::string(error));
        renderer = Renderer::create(*window, error);
        ASSERT_TRUE(renderer) << error;
        uiRenderer = UiRenderer::create(*renderer, error);
        ASSERT_TRUE(uiRenderer) << error;
        painter = std::make_unique<UiPainter>(*uiRenderer);
        ui = &addUi(engine);
        ui->setScreenSize({kW, kH});
        painter->attach(*ui);
        canvasObj = engine.createObject("Canvas");
        canvasObj->addComponent<Canvas>()->referenceResolution = {1280, 720};  // drawn at half size
    }
    // Lets go in the reverse order of creation, since each of these was built from the one before
    // it. If SetUp stopped early some are still null, and resetting those does nothing.
    void TearDown() override {
        painter.reset();
        uiRenderer.reset();
        renderer.reset();
        window.reset();
    }

    // Size and position are in canvas units, two to a pixel here: an x of -300 puts the centre at
    // 320 - 150 = 170.
    GameObject* element(const std::string& name, Vec2 size, Vec2 pos) {
        GameObject* g = engine.createObject(name, canvasObj);
        g->addComponent<RectTransform>()->size = size;
        g->setLocalPosition({pos.x, pos.y, 0});
        return g;
    }

    // Renders an empty scene just to clear to the background colour, steps the engine once and
    // paints the UI on top. Painting has to follow the render, or the clear would wipe it out.
    RgbaImage draw() {
        RenderList list;
        CameraView cam;
        cam.clearColor = {0.1f, 0.1f, 0.15f, 1};
        list.cameras.push_back(cam);
        renderer->render(list);
        engine.frame(1.0f / 60.0f);
        painter->paint(ui->drawList());
        return renderer->readPixels();
    }

    // The clear colour of draw() in bytes, roughly (26, 26, 38). Change both together, or the ink
    // counts lose their reference.
    glm::ivec4 background() const { return glm::ivec4(glm::round(glm::vec4(0.1f, 0.1f, 0.15f, 1) * 255.0f)); }

    // Pixels of `r` (a screen rect, origin bottom-left) that pass `pred`.
    static int count(const RgbaImage& img, const UiRect& r, const std::function<bool(glm::ivec4)>& pred) {
        // The rect's edges are cut to whole pixels, with the right and top ones left out, and
        // parts outside the image are skipped. Image rows run from the top, so screen y 0 reads
        // row 359 of a 360-row image.
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.top()); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.right()); ++x)
                if (x >= 0 && y >= 0 && x < img.width && y < img.height &&
                    pred(glm::ivec4(img.at(x, img.height - 1 - y))))
                    ++n;
        return n;
    }
    // Alpha is left out of the comparison.
    static bool near(glm::ivec4 a, glm::ivec4 b, int tol) {
        glm::ivec4 d = glm::abs(a - b);
        return d.r <= tol && d.g <= tol && d.b <= tol;
    }

    // The raw pointers below are borrowed from the engine and are not freed here.
    Engine engine;
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<UiRenderer> uiRenderer;
    std::unique_ptr<UiPainter> painter;
    UiSystem* ui = nullptr;
    GameObject* canvasObj = nullptr;
};

TEST_F(UiDrawTest, LabelsDrawGlyphsAndHiddenOnesDoNot) {
    struct {
        const char* text;
        Vec2 pos;
        bool hidden;
    } labels[] = {
        {"捕捉的老鼠", {0, 200}, false}, {"Пойманные мыши", {0, 0}, false}, {"Hidden", {0, -200}, true}};
    GameObject* objs[3];
    for (int i = 0; i < 3; ++i) {
        objs[i] = element(labels[i].text, {600, 100}, labels[i].pos);
        auto* l = objs[i]->addComponent<Label>();
        l->text = labels[i].text;
        l->fontSize = 48;
        objs[i]->setActive(!labels[i].hidden);
    }
    engine.frame(1.0f / 60.0f);
    // Measured through the renderer's fonts, in canvas units.
    auto size = ui->measureLabel(*objs[0]->getComponent<Label>());
    ASSERT_TRUE(size);
    // Five full-width characters advance about one font size each, so 5 * 48 = 240 units, give or
    // take 20 %.
    EXPECT_GT(size->x, 5 * 48 * 0.8f);
    EXPECT_LT(size->x, 5 * 48 * 1.2f);

    RgbaImage img = draw();
    glm::ivec4 bg = background();
    for (int i = 0; i < 3; ++i) {
        // Each label's rect at half scale: 300 x 50 around (320, 180 + pos / 2).
        UiRect r{170, 155 + labels[i].pos.y * 0.5f, 300, 50};
        // A pixel counts as ink once one of its channels is more than 10 away from the background,
        // which ignores rounding of the clear colour.
        int inked = count(img, r, [&](glm::ivec4 c) { return !near(c, bg, 10); });
        if (labels[i].hidden)
            EXPECT_EQ(inked, 0) << labels[i].text;
        else
            EXPECT_GT(inked, 400) << labels[i].text;
    }
}

TEST_F(UiDrawTest, FillsShowTheirAmount) {
    // A radial half fill from twelve o'clock clockwise covers the right half of the disc.
    GameObject* disc = element("Disc", {200, 200}, {-300, 0});  // centre (170, 180), radius 50
    auto* img = disc->addComponent<Image>();
    img->sprite = "Circle";
    img->color = {1, 0, 0, 1};
    img->fillMethod = static_cast<int>(ImageFill::Radial);
    img->fillOrigin = 3;
    img->fillAmount = 0.5f;
    // A progress bar at 25 %.
    GameObject* bar = element("Bar", {400, 40}, {200, 0});  // x 320..520 at half scale
    auto* s = bar->addComponent<Slider>();
    s->interactable = false;
    s->background = {0, 0, 0, 1};
    s->fill = {0, 1, 0, 1};
    s->value = 0.25f;
    // Lands at (470, 305), 80 pixels across; the last check looks at the middle 30 x 30 of it.
    GameObject* star = element("Star", {160, 160}, {300, 250});
    star->addComponent<Image>()->sprite = "Star Center";

    RgbaImage out = draw();
    auto red = [](glm::ivec4 c) { return c.r > 200 && c.g < 60; };
    auto green = [](glm::ivec4 c) { return c.g > 200 && c.r < 60; };
    // The probe has 30 * 60 = 1800 pixels and begins 5 to the right of the centre line. Its far
    // corner is (35, 30) from the centre, about 46, so it lies wholly inside the radius of 50. The
    // next probe is its mirror image on the left.
    EXPECT_GT(count(out, {175, 150, 30, 60}, red), 1500);
    EXPECT_EQ(count(out, {135, 150, 30, 60}, red), 0);
    // A quarter of the 200 pixels ends at x 370. The first probe stops at 365, within the fill,
    // and the second starts at 380, past it, so neither touches the edge.
    EXPECT_GT(count(out, {325, 175, 40, 10}, green), 350);
    EXPECT_EQ(count(out, {380, 175, 130, 10}, green), 0);
    // The won star is gold.
    EXPECT_GT(
        count(out, {455, 290, 30, 30}, [](glm::ivec4 c) { return c.r > 200 && c.g > 150 && c.b < 120; }),
        300);
}

}  // namespace
}  // namespace hc
