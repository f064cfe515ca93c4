#pragma once
// Fonts and text layout on the CPU (FreeType; no GL), so labels can be measured headless.
// Glyphs come from a fallback chain of font files: the first face that has a character
// draws it. Rasterised glyphs go into single-channel atlas pages on demand; the UI
// renderer uploads the pages that changed.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/rect.hpp"

namespace hc {

enum class FontWeight { Regular, Bold };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextStyle {
    float size = 24.0f;  // pixels per em
    glm::vec4 color{1.0f};
    FontWeight weight = FontWeight::Regular;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wrap = true;  // break lines to fit the rect's width
    float lineSpacing = 1.0f;
    // Readability over busy backgrounds: an outline around each glyph (width in pixels),
    // and/or a drop shadow (drawn when the offset is non-zero).
    float outlineWidth = 0.0f;
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec2 shadowOffset{0.0f};
    glm::vec4 shadowColor{0.0f, 0.0f, 0.0f, 0.5f};
};

// One font file in a chain. `family` picks a face inside a collection (.ttc) by family
// name; empty takes the first face.
struct FontSource {
    std::string path;
    std::string family;
};

// The chain used when none is given: DejaVu Sans (Latin, Cyrillic and the Turkish and
// Polish letters) then Noto Sans CJK SC (Chinese), at the usual Debian paths.
std::vector<FontSource> defaultFontChain(FontWeight weight);

struct TextMetrics {
    glm::vec2 size{0.0f};  // width of the widest line, height of all lines
    int lines = 0;
};

// A positioned glyph bitmap: screen rect (y up) and where it sits in an atlas page.
struct GlyphQuad {
    Rect rect;
    glm::vec2 uvMin{0.0f};  // at the rect's top-left
    glm::vec2 uvMax{0.0f};  // at the rect's bottom-right
    int page = 0;
    bool outline = false;  // the outline pass, drawn under the fill
};

struct TextLayout {
    std::vector<GlyphQuad> glyphs;
    TextMetrics metrics;
};

class FontLibrary {
  public:
    // Loads the default chains. Missing files are logged and skipped; with no fonts at
    // all text simply draws nothing.
    FontLibrary();
    FontLibrary(const std::vector<FontSource>& regular, const std::vector<FontSource>& bold);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Faces that loaded, in chain order, as "path (family)".
    std::vector<std::string> loadedFaces(FontWeight weight) const;
    bool hasGlyph(char32_t codepoint, FontWeight weight = FontWeight::Regular) const;

    // Size of `utf8` laid out with `style`, wrapped at `maxWidth` when style.wrap and
    // maxWidth > 0.
    TextMetrics measure(std::string_view utf8, const TextStyle& style, float maxWidth = 0.0f);
    // Glyph quads for `utf8` aligned (and wrapped) inside `rect`. Text that does not
    // fit overflows the rect rather than being cut.
    TextLayout layout(std::string_view utf8, const TextStyle& style, const Rect& rect);

    // Atlas pages (square, one byte of coverage per texel, top row first).
    static constexpr int kPageSize = 1024;
    struct Page {
        std::vector<uint8_t> pixels;
        int dirtyTop = 0;  // rows [dirtyTop, dirtyBottom) changed since markClean
        int dirtyBottom = 0;
    };
    const std::vector<Page>& pages() const;
    void markClean(int page);
    // When a glyph found no room (many sizes over a long run, say after many window
    // resizes), forgets every glyph so the atlas fills afresh; call between frames.
    // Returns whether it did.
    bool trimIfFull();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Decodes UTF-8; malformed sequences become U+FFFD, so no input can derail layout.
std::u32string decodeUtf8(std::string_view utf8);

}  // namespace hc
