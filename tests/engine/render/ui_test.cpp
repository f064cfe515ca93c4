/*
 * Draws UI elements into a rendered frame, reads the pixels back, and checks colours at chosen
 * points or counts inked pixels in a rectangle. A pass normally clears the frame to a known
 * colour, calls begin with the target size, issues its draw calls and calls end before reading
 * back. The UI renderer is built on the fixture's renderer, so it is created after it and released
 * before it. Y grows upwards in the draw rects and in the sampled pixels alike.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/ui_renderer.hpp"
#include "tests/engine/render/render_fixture.hpp"

namespace hc::test {
namespace {

class UiTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        // A skip or fatal failure in the base setup only leaves that function, so without this
        // check the code below could use a renderer that was never created.
        if (IsSkipped() || HasFatalFailure()) return;
        std::string error;
        ui = UiRenderer::create(*renderer, error);
        ASSERT_TRUE(ui) << error;
    }
    void TearDown() override {
        ui.reset();
        RenderTest::TearDown();
    }

    // Clears the frame to `background` through an empty camera, so UI draws on a known colour.
    void clearFrame(const glm::vec4& background) {
        RenderList list;
        CameraView cam;
        cam.clearColor = background;
        list.cameras.push_back(cam);
        renderer->render(list);
    }

    // Gives inclusive pixel corners, hence the -1: {10, 150, 300, 50} becomes (10, 150) to (309,
    // 199).
    static glm::ivec4 box(const Rect& r) {
        return {static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.right()) - 1,
                static_cast<int>(r.top()) - 1};
    }

    std::unique_ptr<UiRenderer> ui;
};

TEST_F(UiTest, ChineseAndRussianLabelsDrawGlyphsInsideTheirRects) {
    const glm::vec4 background{0.1f, 0.1f, 0.15f, 1};
    clearFrame(background);
    const glm::ivec4 bg = bytes(background);
    TextStyle style;
    style.size = 28;
    style.color = {1, 1, 1, 1};
    style.hAlign = HAlign::Center;
    style.vAlign = VAlign::Middle;
    // The third label proves something only if no loaded font has these two code points, so that
    // is settled first.
    ASSERT_FALSE(ui->fonts().hasGlyph(U'\u0378'));
    ASSERT_FALSE(ui->fonts().hasGlyph(U'\U0010FFFD'));
    const Rect chinese{10, 150, 300, 50}, russian{10, 60, 300, 50}, missing{10, 5, 300, 40};
    ui->begin(renderer->targetSize());
    ui->text(chinese, "捕捉的老鼠", style);
    ui->text(russian, "Пойманные мыши", style);
    ui->text(missing, "\u0378\U0010FFFD", style);  // no face has these: nothing is drawn
    const UiStats stats = ui->end();
    EXPECT_GT(stats.triangles, 0);
    const RgbaImage img = renderer->readPixels();

    for (const Rect& r : {chinese, russian}) {
        // Counts blended glyph edges too, while the solid count takes only the nearly white cores.
        const int inked = count(img, box(r), [&](glm::ivec4 c) { return !near(c, bg, 8); });
        const int solid =
            count(img, box(r), [](glm::ivec4 c) { return c.r > 200 && c.g > 200 && c.b > 200; });
        EXPECT_GT(inked, 800) << "label at y " << r.y;
        EXPECT_GT(solid, 300) << "label at y " << r.y;
        // The label covers 300 by 50, or 15000 pixels, so ink must stay below about 7500; a filled
        // box would exceed that.
        EXPECT_LT(inked, area(box(r)) / 2) << "a block, not glyphs";
    }
    EXPECT_EQ(count(img, box(missing), [&](glm::ivec4 c) { return !near(c, bg, 2); }), 0);
    // Nothing outside the labels.
    EXPECT_EQ(count(img, {0, 210, kWidth - 1, kHeight - 1}, [&](glm::ivec4 c) { return !near(c, bg, 2); }),
              0);
}

TEST_F(UiTest, OutlineAndShadowWidenTheInk) {
    // Against mid grey the black shadow counts as ink; on black it would not show.
    const glm::vec4 background{0.5f, 0.5f, 0.5f, 1};
    const Rect label{20, 100, 280, 60};
    auto inked = [&](const TextStyle& style) {
        clearFrame(background);
        ui->begin(renderer->targetSize());
        ui->text(label, "Мыши 3/5", style);
        ui->end();
        return count(renderer->readPixels(), box(label),
                     [&](glm::ivec4 c) { return !near(c, bytes(background), 8); });
    };
    TextStyle plain;
    plain.size = 30;
    TextStyle outlined = plain;
    outlined.outlineWidth = 2;
    TextStyle shadowed = plain;
    shadowed.shadowOffset = {2, -2};
    shadowed.shadowColor = {0, 0, 0, 1};
    const int base = inked(plain);
    EXPECT_GT(base, 300);
    // With 400 plain pixels, the outline must bring more than 600 and the shadow more than 480.
    EXPECT_GT(inked(outlined), base * 3 / 2);
    EXPECT_GT(inked(shadowed), base * 6 / 5);
}

TEST_F(UiTest, RectsRoundedCornersAndClipping) {
    const glm::vec4 background{0, 0, 0, 1};
    clearFrame(background);
    ui->begin(renderer->targetSize());
    ui->rect({10, 10, 100, 60}, {1, 0, 0, 1});
    ui->rect({150, 10, 100, 100}, {0, 1, 0, 1}, 30);
    // The clip covers x 10 to 59 and y 150 to 199. The blue rect spans both (30, 170) and (100,
    // 170), so only the clip can keep the second one black. It is popped before the last rect,
    // which lies outside it.
    ui->pushClip({10, 150, 50, 50});
    ui->rect({0, 140, 200, 100}, {0, 0, 1, 1});  // only its clipped part shows
    ui->popClip();
    ui->rect({200, 150, 40, 40}, {1, 1, 1, 0.5f});  // half-transparent over black
    ui->end();
    const RgbaImage img = renderer->readPixels();
    EXPECT_EQ(at(img, 60, 40), glm::ivec4(255, 0, 0, 255));
    EXPECT_EQ(at(img, 9, 40), glm::ivec4(0, 0, 0, 255));
    EXPECT_EQ(at(img, 200, 60), glm::ivec4(0, 255, 0, 255));  // centre of the rounded rect
    // The corner circle has its centre at (180, 40) and radius 30, and this pixel is about 39
    // away, so it is cut off.
    EXPECT_EQ(at(img, 152, 12), glm::ivec4(0, 0, 0, 255));    // cut corner
    EXPECT_EQ(at(img, 200, 12), glm::ivec4(0, 255, 0, 255));  // straight edge stays
    EXPECT_EQ(at(img, 30, 170), glm::ivec4(0, 0, 255, 255));
    EXPECT_EQ(at(img, 100, 170), glm::ivec4(0, 0, 0, 255));  // outside the clip
    // Half of 255 is 127.5, so a tolerance of 1 accepts either rounding.
    EXPECT_TRUE(near(at(img, 220, 170), {128, 128, 128, 255}, 1));
}

TEST_F(UiTest, SpritesFillHorizontallyVerticallyAndRadially) {
    // A white image shows the tint unchanged, so filled points read back as pure yellow.
    RgbaImage solid(16, 16, {255, 255, 255, 255});
    const SpriteId sprite = ui->addSprite("dot", solid);
    ASSERT_TRUE(sprite.valid());
    EXPECT_EQ(ui->findSprite("dot"), sprite);
    EXPECT_FALSE(ui->findSprite("nothing").valid());
    EXPECT_EQ(ui->spriteSize(sprite), glm::ivec2(16));

    const Rect r{110, 70, 100, 100};
    const glm::vec2 c = r.center();
    // Sample points: quadrants (top-right, top-left, bottom-left, bottom-right) and strips.
    const glm::vec2 TR = c + glm::vec2(25, 25), TL = c + glm::vec2(-25, 25), BL = c + glm::vec2(-25, -25),
                    BR = c + glm::vec2(25, -25);
    struct Case {
        const char* name;
        Fill fill;
        // A clockwise quarter from the top sweeps from 12 to 3 o'clock, so only TR is filled. A
        // vertical fill of 0.3 covers y 70 to 100, so y 80 is filled and y 110 is not.
        std::vector<glm::vec2> filled, empty;
    } cases[] = {
        {"no fill", {}, {TR, TL, BL, BR}, {}},
        {"radial quarter clockwise from top",
         {FillMethod::Radial360, 0.25f, FillOrigin::Top, true},
         {TR},
         {TL, BL, BR}},
        {"radial quarter anticlockwise from top",
         {FillMethod::Radial360, 0.25f, FillOrigin::Top, false},
         {TL},
         {TR, BL, BR}},
        {"radial three quarters from top",
         {FillMethod::Radial360, 0.75f, FillOrigin::Top, true},
         {TR, BR, BL},
         {TL}},
        {"radial half from the left, clockwise",
         {FillMethod::Radial360, 0.5f, FillOrigin::Left, true},
         {TL, TR},
         {BL, BR}},
        {"horizontal half from the right",
         {FillMethod::Horizontal, 0.5f, FillOrigin::Right},
         {TR, BR},
         {TL, BL}},
        {"vertical 30% from the bottom",
         {FillMethod::Vertical, 0.3f, FillOrigin::Bottom},
         {{c.x, r.y + 10}},
         {{c.x, r.y + 40}, TL, TR}},
        {"empty fill", {FillMethod::Horizontal, 0.0f, FillOrigin::Left}, {}, {TR, TL, BL, BR}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Without a fresh black frame, points filled by the previous case could still be lit.
        clearFrame({0, 0, 0, 1});
        ui->begin(renderer->targetSize());
        ui->sprite(r, sprite, {1, 1, 0, 1}, k.fill);
        ui->end();
        const RgbaImage img = renderer->readPixels();
        for (glm::vec2 p : k.filled)
            EXPECT_EQ(at(img, static_cast<int>(p.x), static_cast<int>(p.y)), glm::ivec4(255, 255, 0, 255))
                << p.x << "," << p.y;
        for (glm::vec2 p : k.empty)
            EXPECT_EQ(at(img, static_cast<int>(p.x), static_cast<int>(p.y)), glm::ivec4(0, 0, 0, 255))
                << p.x << "," << p.y;
    }
}

TEST_F(UiTest, SpriteAtlasKeepsImagesApartAndRefusesBadOnes) {
    // Two neighbours in the atlas must not bleed into each other when drawn large.
    const SpriteId red = ui->addSprite("red", RgbaImage(8, 8, {255, 0, 0, 255}));
    const SpriteId blue = ui->addSprite("blue", RgbaImage(8, 8, {0, 0, 255, 255}));
    EXPECT_FALSE(ui->addSprite("broken", RgbaImage()).valid());
    EXPECT_FALSE(ui->addSprite("huge", RgbaImage(4096, 8)).valid());
    clearFrame({0, 0, 0, 1});
    ui->begin(renderer->targetSize());
    // Stretching 8 pixels to 160 makes the outer columns sample very near the image edge, where
    // filtering could pick up the atlas neighbour. Columns 159 and 160 meet at the seam and would
    // show it first.
    ui->sprite({0, 0, 160, 240}, red);
    ui->sprite({160, 0, 160, 240}, blue);
    ui->end();
    const RgbaImage img = renderer->readPixels();
    for (int x : {0, 80, 159}) EXPECT_EQ(at(img, x, 120), glm::ivec4(255, 0, 0, 255)) << x;
    for (int x : {160, 240, 319}) EXPECT_EQ(at(img, x, 120), glm::ivec4(0, 0, 255, 255)) << x;
    // Replacing a sprite by name keeps its id and shows the new image.
    EXPECT_EQ(ui->addSprite("red", RgbaImage(8, 8, {0, 255, 0, 255})), red);
    ui->begin(renderer->targetSize());
    // The previous draw covered (25, 25) with red, so green there shows that the old id now draws
    // the new image.
    ui->sprite({0, 0, 50, 50}, red);
    ui->end();
    EXPECT_EQ(at(renderer->readPixels(), 25, 25), glm::ivec4(0, 255, 0, 255));
}

}  // namespace
}  // namespace hc::test
