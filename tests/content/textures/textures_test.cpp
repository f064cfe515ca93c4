/*
 * Checks the pictures painted in code, from cat skins and clothes to flags and UI sprites, by
 * measuring their pixels instead of comparing them with stored images. statsOf reduces a rectangle
 * to averages and alpha counts, meanDifference tells how far apart two images are, and rectOf
 * turns a skin region into the rectangle that statsOf takes. Only the first test registers the
 * textures and reads them through TextureLibrary; the others call the painting functions directly
 * and need no registration.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "content/textures/register_textures.hpp"
#include "content/textures/skin_layout.hpp"
#include "content/textures/skins.hpp"
#include "content/textures/sprites.hpp"
#include "content/textures/surfaces.hpp"
#include "engine/render/image.hpp"
#include "engine/render/render_components.hpp"

namespace hc::content {
namespace {

// Means are on the 0 to 255 scale, with alpha in the fourth place. Spread leaves alpha out, so an
// image that varies only in alpha counts as flat. The three alpha counts add up to the number of
// pixels measured.
struct Stats {
    double mean[4] = {0, 0, 0, 0};
    double spread = 0;    // standard deviation of the colour, averaged over r, g, b
    int translucent = 0;  // pixels with alpha strictly between 0 and 255
    int opaque = 0, clear = 0;
};

// Measures from x0, y0 up to but not including x1, y1, and a negative end means the image's edge.
// The rectangle must hold at least one pixel, because the sums are divided by its area.
Stats statsOf(const RgbaImage& img, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
    if (x1 < 0) x1 = img.width;
    if (y1 < 0) y1 = img.height;
    Stats s;
    double sum[4] = {0, 0, 0, 0}, sq[3] = {0, 0, 0};
    const double n = static_cast<double>((x1 - x0) * (y1 - y0));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const glm::u8vec4 p = img.at(x, y);
            for (int c = 0; c < 4; ++c) sum[c] += p[c];
            for (int c = 0; c < 3; ++c) sq[c] += static_cast<double>(p[c]) * p[c];
            if (p.a == 255)
                ++s.opaque;
            else if (p.a == 0)
                ++s.clear;
            else
                ++s.translucent;
        }
    for (int c = 0; c < 4; ++c) s.mean[c] = sum[c] / n;
    // Standard deviation as the root of the mean square minus the squared mean. With half the
    // pixels at 0 and half at 200 that is 20000 - 10000, so 100. Rounding can push a flat colour
    // slightly below zero, where the root would be NaN, hence the max.
    for (int c = 0; c < 3; ++c) s.spread += std::sqrt(std::max(0.0, sq[c] / n - s.mean[c] * s.mean[c])) / 3.0;
    return s;
}

// Average gap per byte, alpha included, so a change of 24 in one channel everywhere gives only 6.
// Both images must have the same size, since b is read at a's indices.
double meanDifference(const RgbaImage& a, const RgbaImage& b) {
    double d = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        d += std::abs(static_cast<int>(a.pixels[i]) - static_cast<int>(b.pixels[i]));
    return d / static_cast<double>(a.pixels.size());
}

// Pixel rectangle of a skin region (image rows run top to bottom, v bottom to top).
struct Rect {
    int x0, y0, x1, y1;
};
// Flips v, so the top row comes from v1. On 256 pixels, v from 0.5 to 1 becomes rows 0 up to 128.
Rect rectOf(const skin::Region& r) {
    const int n = skin::kSize;
    return {static_cast<int>(r.u0 * n), static_cast<int>((1 - r.v1) * n), static_cast<int>(r.u1 * n),
            static_cast<int>((1 - r.v0) * n)};
}

TEST(ContentTextures, EveryRegisteredTextureHasItsSizeAndSomethingOnIt) {
    registerTextures();
    const auto names = textureNames();
    // 69 skins are 9 for type 0 and 15 for each of the other four, 10 are five clothes and five
    // socks, and 27 are the flags, as number 0 has no picture.
    ASSERT_EQ(names.size(), 69u + 10u + 27u + surfaceTextureNames().size() + uiSpriteNames().size());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(TextureLibrary::has(name));
        auto img = TextureLibrary::get(name);
        ASSERT_TRUE(img && img->valid());
        glm::ivec2 want{256, 256};
        if (name.rfind("flag_", 0) == 0) want = {128, 80};
        if (name.rfind("ui_", 0) == 0) want = {kUiSpriteSize, kUiSpriteSize};
        if (name == "tv_screen") want = {256, 160};
        EXPECT_EQ(glm::ivec2(img->width, img->height), want);
        const Stats s = statsOf(*img);
        if (name == "clothes_0" || name == "socks_0") {
            EXPECT_EQ(s.clear, img->width * img->height) << "item 0 is nothing to wear";
            // Skips the pattern check, which makes no sense for a picture with nothing drawn on
            // it.
            continue;
        }
        // Not a flat fill: some pattern or shading shows.
        EXPECT_GT(s.spread, 3.0);
    }
}

// Counting and painting treat a bad number differently: skinCount answers 0, while the painting
// functions throw std::out_of_range. Both ends of the range are tried.
TEST(ContentTextures, SkinCountsAndNamesFollowTheCatTypes) {
    EXPECT_EQ(skinCount(0), 9);
    for (int t = 1; t < kCatTypeCount; ++t) EXPECT_EQ(skinCount(t), 15);
    EXPECT_EQ(skinCount(-1), 0);
    EXPECT_EQ(skinCount(5), 0);
    EXPECT_EQ(skinName(0, 3), "skin0_3");
    EXPECT_EQ(skinName(1, 7), "skin1_7");
    EXPECT_THROW(makeSkin(0, 9), std::out_of_range);
    EXPECT_THROW(makeSkin(5, 0), std::out_of_range);
    EXPECT_THROW(makeSkin(2, -1), std::out_of_range);
    EXPECT_EQ(kClothesCount, 5);
    EXPECT_THROW(makeClothes(5), std::out_of_range);
    EXPECT_THROW(makeSocks(-1), std::out_of_range);
    EXPECT_THROW(makeFlagTexture(0), std::out_of_range);
    EXPECT_THROW(makeFlagTexture(kFlagCount), std::out_of_range);
    EXPECT_THROW(makeUiSprite("ui_nothing"), std::out_of_range);
}

TEST(ContentTextures, SkinsOfATypeAreAllDifferentCoats) {
    for (int t = 0; t < kCatTypeCount; ++t) {
        // Each skin is painted once and kept, since 15 skins already make 105 pairs to compare.
        std::vector<RgbaImage> skins;
        for (int i = 0; i < skinCount(t); ++i) skins.push_back(makeSkin(t, i));
        for (size_t a = 0; a < skins.size(); ++a)
            for (size_t b = a + 1; b < skins.size(); ++b)
                EXPECT_GT(meanDifference(skins[a], skins[b]), 6.0) << "skin" << t << "_" << a << " vs _" << b;
    }
    // Types that share a coat still differ in its details (stripe scale, spots, tips).
    EXPECT_GT(meanDifference(makeSkin(0, 0), makeSkin(4, 4)), 1.0);
}

TEST(ContentTextures, SkinPaletteCellsHoldTheFaceColours) {
    const int cellW = skin::kSize / skin::kCellCount;
    const int row = skin::kSize - 8;  // well inside the palette strip
    for (int t = 0; t < kCatTypeCount; ++t)
        for (int i = 0; i < skinCount(t); ++i) {
            SCOPED_TRACE(skinName(t, i));
            const RgbaImage img = makeSkin(t, i);
            auto cell = [&](skin::Cell c) {
                const int x = static_cast<int>(c) * cellW;
                // Stays 2 pixels inside the cell at either side and 4 above the image's bottom
                // edge, so neighbouring colours can't disturb the flatness check.
                return statsOf(img, x + 2, row - 8, x + cellW - 2, row + 4);
            };
            const Stats pupil = cell(skin::Cell::Pupil), white = cell(skin::Cell::EyeWhite);
            EXPECT_LT(pupil.spread, 1.0) << "palette cells are flat colour";
            // The three channels are summed, so the limit is an average of 40 per channel and not
            // a limit on each one.
            EXPECT_LT(pupil.mean[0] + pupil.mean[1] + pupil.mean[2], 3 * 40.0);
            EXPECT_GT(white.mean[0] + white.mean[1] + white.mean[2], 3 * 230.0);
            // The uv a part uses for a cell lands on that cell's colour.
            const glm::vec2 uv = skin::cellUv(skin::Cell::Pupil);
            // Reads the pixel through the same uv a mesh would use, which ties the layout's
            // coordinates to where the painter really put the colour.
            const glm::u8vec4 p =
                img.at(static_cast<int>(uv.x * skin::kSize), static_cast<int>((1 - uv.y) * skin::kSize));
            EXPECT_LT(p.r + p.g + p.b, 3 * 40);
        }
}

TEST(ContentTextures, ClothesCoverTheBodyAndSocksThePawsOnly) {
    const Rect body = rectOf(skin::kBody), head = rectOf(skin::kHead), legs = rectOf(skin::kLegs),
               tail = rectOf(skin::kTail), palette = rectOf(skin::kPalette);
    for (int i = 1; i < kClothesCount; ++i) {
        SCOPED_TRACE(i);
        const RgbaImage c = makeClothes(i), s = makeSocks(i);
        const Stats cb = statsOf(c, body.x0, body.y0, body.x1, body.y1);
        EXPECT_GT(cb.opaque, (body.x1 - body.x0) * (body.y1 - body.y0) / 2)
            << "a jumper covers most of the body";
        EXPECT_GT(cb.translucent + cb.clear, 0) << "with soft edges and the rump left bare";
        for (const Rect& r : {head, tail, palette}) {
            // A clear count equal to the whole area means that not one pixel there has any alpha.
            EXPECT_EQ(statsOf(c, r.x0, r.y0, r.x1, r.y1).clear, (r.x1 - r.x0) * (r.y1 - r.y0));
            EXPECT_EQ(statsOf(s, r.x0, r.y0, r.x1, r.y1).clear, (r.x1 - r.x0) * (r.y1 - r.y0));
        }
        EXPECT_EQ(statsOf(s, body.x0, body.y0, body.x1, body.y1).clear,
                  (body.x1 - body.x0) * (body.y1 - body.y0));
        // Socks sit low on the legs (the paw end of the legs region is its bottom rows).
        const int mid = (legs.y0 + legs.y1) / 2;
        // Only full opacity is counted in the upper half, so a faint edge of the sock may reach
        // above the middle.
        EXPECT_EQ(statsOf(s, legs.x0, legs.y0, legs.x1, mid).opaque, 0);
        EXPECT_GT(statsOf(s, legs.x0, mid, legs.x1, legs.y1).opaque, 0);
    }
    EXPECT_GT(meanDifference(makeClothes(1), makeClothes(2)), 10.0);
    EXPECT_GT(meanDifference(makeSocks(3), makeSocks(4)), 1.0);
}

TEST(ContentTextures, UiSpritesHaveSoftEdgesAndClearCorners) {
    for (const std::string& name : uiSpriteNames()) {
        SCOPED_TRACE(name);
        const RgbaImage img = makeUiSprite(name);
        const Stats s = statsOf(img);
        EXPECT_GT(s.translucent, 100) << "anti-aliased, soft edges";
        for (glm::ivec2 corner :
             {glm::ivec2(0, 0), glm::ivec2(kUiSpriteSize - 1, 0), glm::ivec2(0, kUiSpriteSize - 1)})
            EXPECT_LT(img.at(corner.x, corner.y).a, 40);
        int drawn = 0;
        // Starts at byte 3 and steps by 4 to visit just the alpha values. More than an eighth of
        // the sprite must be above 60.
        for (size_t i = 3; i < img.pixels.size(); i += 4) drawn += img.pixels[i] > 60;
        EXPECT_GT(drawn, kUiSpriteSize * kUiSpriteSize / 8) << "a clear icon, not a faint smudge";
    }
}

// Paints each picture twice and compares every byte, which would show random numbers without a
// fixed seed or state left over from the first call.
TEST(ContentTextures, PaintingIsDeterministic) {
    EXPECT_EQ(makeSkin(3, 5).pixels, makeSkin(3, 5).pixels);
    EXPECT_EQ(makeFlagTexture(7).pixels, makeFlagTexture(7).pixels);
    EXPECT_EQ(makeSurfaceTexture("carpet_2").pixels, makeSurfaceTexture("carpet_2").pixels);
}

TEST(ContentTextures, FlagsAreAllDifferent) {
    // Starts at 1 because makeFlagTexture(0) throws. The inner loop starts after a, so each pair
    // is compared once.
    for (int a = 1; a < kFlagCount; ++a)
        for (int b = a + 1; b < kFlagCount; ++b)
            EXPECT_GT(meanDifference(makeFlagTexture(a), makeFlagTexture(b)), 8.0) << a << " vs " << b;
}

}  // namespace
}  // namespace hc::content
