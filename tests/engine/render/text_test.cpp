/*
 * Checks how strings become glyph quads: decoding, font fallback, measuring, wrapping, alignment,
 * outlines and the glyph atlas. Most layout checks reduce the quads to one ink rectangle and
 * compare it with the rect that was asked for. The Fonts tests share one library, while the
 * fallback and atlas tests build their own, because they need missing files or a full atlas. Those
 * two also replace the global log sink and put the default back as their last step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/render/render_log.hpp"
#include "engine/render/text.hpp"

namespace hc {
namespace {

// Bounding box of all fill glyphs of a layout.
Rect inkBox(const TextLayout& l) {
    // The bounds start inverted so that the first quad replaces all four. With no fill glyph the
    // width and height come out as -2e9, so callers must pass text that draws something.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const GlyphQuad& q : l.glyphs) {
        if (q.outline) continue;
        x0 = std::min(x0, q.rect.x);
        y0 = std::min(y0, q.rect.y);
        x1 = std::max(x1, q.rect.right());
        y1 = std::max(y1, q.rect.top());
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

class Fonts : public ::testing::Test {
  protected:
    // Built on first use and kept for the whole run, so a test sees whatever state earlier ones
    // left in the library.
    static FontLibrary& lib() {
        static FontLibrary l;
        return l;
    }
};

TEST_F(Fonts, DefaultChainCoversEveryScriptOfTheTenLanguages) {
    // Fatal on failure, because the next line indexes the second face.
    ASSERT_EQ(lib().loadedFaces(FontWeight::Regular).size(), 2u) << "DejaVu Sans and Noto Sans CJK expected";
    EXPECT_NE(lib().loadedFaces(FontWeight::Regular)[1].find("Noto Sans CJK SC"), std::string::npos);
    for (FontWeight w : {FontWeight::Regular, FontWeight::Bold}) {
        for (char32_t c : {U'A', U'ß', U'é', U'ç', U'ã', U'ñ', U'П', U'ы', U'ğ', U'ı', U'ş', U'ł', U'ż', U'ą',
                           U'捕', U'鼠', U'，'}) {
            EXPECT_TRUE(lib().hasGlyph(c, w)) << "U+" << std::hex << static_cast<uint32_t>(c);
        }
    }
}

TEST_F(Fonts, WrapsLatinAtSpacesAndChineseAnywhereWithinTheWidth) {
    TextStyle style;
    style.size = 20;
    struct Case {
        const char* text;
        float width;
    } cases[] = {
        {"The cat knocked every vase off the shelf and ran away", 160.0f},
        {"这是一个很长的中文句子用来测试自动换行功能", 130.0f},
        {"Кошка поймала всех мышей в доме", 120.0f},
        {"Supercalifragilisticexpialidocious", 80.0f},  // one word wider than the line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A width of 0 sets no limit, so the text stays on one line and gives the height that the
        // wrapped text must exceed.
        const TextMetrics one = lib().measure(c.text, style, 0.0f);
        EXPECT_EQ(one.lines, 1);
        const TextMetrics wrapped = lib().measure(c.text, style, c.width);
        EXPECT_GT(wrapped.lines, 1);
        EXPECT_LE(wrapped.size.x, c.width);
        EXPECT_GT(wrapped.size.y, one.size.y);
        const TextLayout l = lib().layout(c.text, style, {0, 0, c.width, 400});
        const Rect ink = inkBox(l);
        EXPECT_GE(ink.x, -2.0f);
        EXPECT_LE(ink.right(), c.width + 2.0f);  // a pixel or two of glyph overhang is fine
    }
    // Explicit newlines always break, even without wrapping.
    style.wrap = false;
    EXPECT_EQ(lib().measure("one\ntwo\nthree", style, 50.0f).lines, 3);
}

TEST_F(Fonts, AlignsTheTextBlockInsideTheRect) {
    TextStyle style;
    style.size = 24;
    const Rect box{100, 50, 400, 200};
    struct Case {
        HAlign h;
        VAlign v;
    } cases[] = {{HAlign::Left, VAlign::Top},
                 {HAlign::Center, VAlign::Middle},
                 {HAlign::Right, VAlign::Bottom},
                 {HAlign::Center, VAlign::Top},
                 {HAlign::Right, VAlign::Middle}};
    for (const Case& c : cases) {
        style.hAlign = c.h;
        style.vAlign = c.v;
        const Rect ink = inkBox(lib().layout("Mouse 3/5", style, box));
        SCOPED_TRACE(testing::Message() << "h " << static_cast<int>(c.h) << " v " << static_cast<int>(c.v));
        // A gap is negative where ink sticks out of the box. Y grows upwards and the box spans y
        // 50 to 250, so ink ending at 245 gives an above gap of 5.
        const float left = ink.x - box.x, right = box.right() - ink.right();
        const float below = ink.y - box.y, above = box.top() - ink.top();
        if (c.h == HAlign::Left) {
            EXPECT_LT(left, 4.0f);
        }
        if (c.h == HAlign::Right) {
            EXPECT_LT(right, 4.0f);
        }
        if (c.h == HAlign::Center) {
            // Moving the ink 1.5 pixels sideways changes both gaps in opposite ways, so a
            // difference of 3 allows that much off centre.
            EXPECT_NEAR(left, right, 3.0f);
        }
        if (c.v == VAlign::Top) {
            EXPECT_LT(above, 10.0f);
        }
        if (c.v == VAlign::Bottom) {
            EXPECT_LT(below, 10.0f);
        }
        if (c.v == VAlign::Middle) {
            EXPECT_NEAR(above, below, 8.0f);
        }
        EXPECT_GT(left, -1.0f);
        EXPECT_GT(right, -1.0f);
    }
}

TEST_F(Fonts, OutlineGlyphsAreLargerAndComeFirst) {
    TextStyle style;
    style.size = 30;
    style.outlineWidth = 2.0f;
    const TextLayout l = lib().layout("Ab", style, {0, 0, 300, 100});
    // Two letters give four quads, an outline and a fill for each. With the outlines first,
    // drawing in order keeps one letter's outline from covering its neighbour's fill.
    ASSERT_EQ(l.glyphs.size(), 4u);
    EXPECT_TRUE(l.glyphs[0].outline);
    EXPECT_TRUE(l.glyphs[1].outline);
    EXPECT_FALSE(l.glyphs[2].outline);
    // An outline of 2 adds about 2 pixels on each side, 4 in width; asking for 3 leaves one for
    // rounding.
    EXPECT_GE(l.glyphs[0].rect.width, l.glyphs[2].rect.width + 3.0f);
}

TEST_F(Fonts, MeasureGrowsWithSizeAndBoldIsWider) {
    TextStyle small, large, bold;
    small.size = 12;
    large.size = 36;
    bold.size = 12;
    bold.weight = FontWeight::Bold;
    const float ws = lib().measure("Housecat", small).size.x;
    EXPECT_NEAR(lib().measure("Housecat", large).size.x / ws, 3.0f, 0.4f);
    EXPECT_GT(lib().measure("Housecat", bold).size.x, ws);
    EXPECT_EQ(lib().measure("", small).lines, 0);
}

// A broken sequence yields one U+FFFD even if several bytes were read, as with E6 8D or ED A0 80.
// A byte that cannot continue the sequence is decoded afresh, so C3 28 gives U+FFFD and then the
// bracket. Stray continuation bytes count one by one.
TEST(Utf8, MalformedSequencesBecomeReplacementCharacters) {
    struct Case {
        // A hex escape takes every hex digit after it, so the FF input is split into two literals
        // to keep the letter a out of the escape.
        std::string in;
        std::u32string out;
    } cases[] = {
        {"cat", U"cat"},
        {"\xe6\x8d\x95", U"捕"},
        {"\xf0\x9f\x98\x80", U"\U0001F600"},
        {"\xc3\x28", U"\uFFFD("},     // continuation byte missing
        {"\xe6\x8d", U"\uFFFD"},      // truncated at the end
        {"\xc0\xaf", U"\uFFFD"},      // overlong slash
        {"\xed\xa0\x80", U"\uFFFD"},  // surrogate half
        {"\xff"
         "a",
         U"\uFFFDa"},                   // never valid
        {"\x80\x80", U"\uFFFD\uFFFD"},  // stray continuation bytes
    };
    for (const Case& c : cases) EXPECT_EQ(decodeUtf8(c.in), c.out) << c.in;
}

TEST(FontChain, MissingFilesAreSkippedAndNoFontsMeansNoText) {
    std::vector<std::string> lines;
    render::setLogSink([&](render::LogLevel, std::string_view t) { lines.emplace_back(t); });
    {
        FontLibrary none({{"/nonexistent/font.ttf", ""}}, {});
        EXPECT_TRUE(none.loadedFaces(FontWeight::Regular).empty());
        EXPECT_EQ(none.measure("Пойманные мыши", TextStyle{}).size, glm::vec2(0.0f));
        EXPECT_TRUE(none.layout("捕捉的老鼠", TextStyle{}, {0, 0, 100, 100}).glyphs.empty());
        EXPECT_FALSE(none.hasGlyph(U'A'));
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("/nonexistent/font.ttf"), std::string::npos);
    {
        // The next file in the chain takes over.
        FontLibrary fallback(
            {{"/nonexistent/font.ttf", ""}, {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", ""}}, {});
        ASSERT_EQ(fallback.loadedFaces(FontWeight::Regular).size(), 1u);
        EXPECT_GT(fallback.measure("Cat", TextStyle{}).size.x, 10.0f);
        // Characters no face has draw nothing and take no room.
        EXPECT_FALSE(fallback.hasGlyph(U'鼠'));
        EXPECT_TRUE(fallback.layout("鼠", TextStyle{}, {0, 0, 100, 100}).glyphs.empty());
        // Three characters give two quads: the missing one leaves no placeholder box.
        EXPECT_EQ(fallback.layout("C鼠t", TextStyle{}, {0, 0, 100, 100}).glyphs.size(), 2u);
    }
    render::setLogSink(render::defaultLogSink());
}

}  // namespace
}  // namespace hc

namespace hc {
namespace {

TEST(FontAtlas, StartsAfreshWhenFullInsteadOfDroppingGlyphsForever) {
    render::setLogSink([](render::LogLevel, std::string_view) {});
    FontLibrary lib;
    const char* text = "捕捉的老鼠Пойманные";
    // Five Chinese and nine Russian characters; quads are counted, so a repeated letter counts
    // each time.
    const size_t all = 14;
    auto drawn = [&](float size) {
        TextStyle style;
        style.size = size;
        return lib.layout(text, style, {0, 0, 1e5f, 1e5f}).glyphs.size();
    };
    // Large sizes, one after another, until the atlas has no room left.
    float size = 160;
    while (drawn(size) == all && size < 512) size += 8;
    // The loop also stops at size 512, so this tells a full atlas from a reached limit.
    ASSERT_LT(drawn(size), all) << "the atlas never filled up";
    EXPECT_LE(lib.pages().size(), 16u);
    // The first call resets the full atlas and returns true; the second finds nothing to reset.
    // After that, the size that came up short must draw all 14 quads again.
    EXPECT_TRUE(lib.trimIfFull());
    EXPECT_FALSE(lib.trimIfFull());
    EXPECT_EQ(drawn(size), all);
    EXPECT_EQ(drawn(24), all);
    render::setLogSink(render::defaultLogSink());
}

}  // namespace
}  // namespace hc
