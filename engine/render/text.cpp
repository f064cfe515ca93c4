/*
 * Turns UTF-8 text into positioned glyph quads backed by atlas pages held in memory. Text is
 * decoded to code points and broken into lines by breakLines; measure stops there, while layout
 * goes on to place a quad for each visible glyph. Character lookups, kerning pairs and rasterised
 * glyphs are cached in Impl, and filling the glyph cache also fills the atlas, so even measuring
 * can add pages. A FreeType face carries a current pixel size, so each helper that reads sized
 * data sets the size first. trimIfFull empties the atlas and makes earlier quads stale.
 */
#include "engine/render/text.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <tuple>
#include <unordered_map>

#include "engine/render/render_log.hpp"

namespace hc {

// Order matters: lookup tries the faces front to back, so the CJK collection serves the characters
// that DejaVu lacks. It needs a family name because a .ttc file holds several faces.
std::vector<FontSource> defaultFontChain(FontWeight weight) {
    if (weight == FontWeight::Bold)
        return {{"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", ""},
                {"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", "Noto Sans CJK SC"}};
    return {{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", ""},
            {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "Noto Sans CJK SC"}};
}

// Each pass consumes at least one byte and appends exactly one code point, so the loop ends and
// the reserved size is enough. Example: E4 B8 AD gives cp 4, then 0x138, then 0x4E2D.
std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    constexpr char32_t kBad = 0xFFFD;
    size_t i = 0;
    while (i < s.size()) {
        // char may be signed; without the cast a byte such as 0xE4 would be negative and pass the
        // test for ASCII below.
        const auto b0 = static_cast<unsigned char>(s[i]);
        int len = 0;
        char32_t cp = 0;
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        } else if ((b0 & 0xE0) == 0xC0) {
            len = 2;
            cp = b0 & 0x1F;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3;
            cp = b0 & 0x0F;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4;
            cp = b0 & 0x07;
        } else {
            // Stray continuation bytes (0x80 to 0xBF) and 0xF8 to 0xFF cannot start a sequence;
            // each gives one replacement and decoding resumes at the next byte.
            out.push_back(kBad);
            ++i;
            continue;
        }
        int k = 1;
        for (; k < len && i + static_cast<size_t>(k) < s.size(); ++k) {
            const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((b & 0xC0) != 0x80) break;
            cp = (cp << 6) | (b & 0x3F);
        }
        if (k < len) {  // truncated or interrupted sequence
            out.push_back(kBad);
            // Skips just the bytes accepted so far, so the byte that broke the sequence is read
            // again as a first byte: E4 41 gives U+FFFD and then 'A'.
            i += static_cast<size_t>(k);
            continue;
        }
        // An overlong form spends more bytes than the value needs: C0 80 decodes to 0, below the
        // two-byte minimum of 0x80. The second test catches surrogates and values past the end of
        // Unicode, such as F4 90 80 80, which decodes to 0x110000.
        const bool overlong =
            (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
        const bool invalid = cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF);
        out.push_back(overlong || invalid ? kBad : cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

namespace {

// The first range also takes in CJK punctuation and kana, so a mark like 0x3002 counts as CJK here
// and needs noBreakBefore to hold it to the previous character.
bool isCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Punctuation that must not begin a line: it stays with the character before it.
bool noBreakBefore(char32_t c) {
    // The ASCII marks matter after a CJK character, where a break would otherwise be allowed.
    switch (c) {
        case 0x3001:
        case 0x3002:
        case 0xFF0C:
        case 0xFF0E:
        case 0xFF1A:
        case 0xFF1B:
        case 0xFF1F:
        case 0xFF01:
        case 0xFF09:
        case 0x300D:
        case 0x300F:
        case 0x3011:
        case 0x3009:
        case 0x300B:
        case 0x2026:
        case ',':
        case '.':
        case ';':
        case ':':
        case '!':
        case '?':
        case ')':
        case ']':
            return true;
        default:
            return false;
    }
}

// breakLines stores these as undrawn entries that move the pen and separate units.
bool isSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000 || c == 0xA0;
}

// Impl owns the FreeType handle and releases it in its destructor. label joins the path and the
// requested family, and openFace uses it to spot a source that is already loaded.
struct Face {
    FT_Face face = nullptr;
    std::string label;
    bool kerning = false;
};

// One cached raster for a face, size and outline width. left and top lead from the pen and
// baseline to the bitmap's top-left corner, top counting upwards; ax and ay locate it in the atlas
// page. page stays -1 when there is nothing to draw (a blank glyph, a failed load, no room), but a
// loaded glyph still has its advance.
struct Glyph {
    float advance = 0.0f;
    int width = 0, height = 0, left = 0, top = 0;
    int page = -1, ax = 0, ay = 0;
};

// x counts from the start of the unit while breakLines gathers one, and from the start of the line
// once stored there. A space may have face -1.
struct Placed {
    int face;
    uint32_t glyph;
    float x;
    float advance;
    bool space;
};

struct Line {
    std::vector<Placed> glyphs;
    float width = 0.0f;
};

// A strip of an atlas page filled from left to right: x is the next free column, and height is set
// by the first glyph put there, padding included.
struct Shelf {
    int y, height, x;
};

}  // namespace

// chains holds indices into faces, regular at 0 and bold at 1, in order of preference. pages and
// shelves grow together, one shelf list per page, and pageNextY refers to the last page.
struct FontLibrary::Impl {
    FT_Library lib = nullptr;
    FT_Stroker stroker = nullptr;
    std::vector<Face> faces;
    std::vector<int> chains[2];
    std::unordered_map<uint64_t, Glyph> glyphs;
    std::unordered_map<uint64_t, std::pair<int, uint32_t>> charMap;
    std::unordered_map<uint64_t, float> kerning;
    std::vector<Page> pages;
    std::vector<std::vector<Shelf>> shelves;
    int pageNextY = 0;
    bool full = false;  // a glyph found no room
    static constexpr int kMaxPages = 16;

    // The stroker and the faces belong to the library, so they must be released before it.
    ~Impl() {
        if (stroker) FT_Stroker_Done(stroker);
        for (Face& f : faces) FT_Done_Face(f.face);
        if (lib) FT_Done_FreeType(lib);
    }

    // Returns an index into faces, or -1 when the source cannot be used. A source seen before
    // returns its existing index, so a font listed in both chains is opened once.
    int openFace(const FontSource& src) {
        for (size_t i = 0; i < faces.size(); ++i)
            if (faces[i].label == src.path + " (" + src.family + ")") return static_cast<int>(i);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(src.path, ec)) {
            render::log(render::LogLevel::Warning,
                        "font '" + src.path + "' not found; skipped in the font chain");
            return -1;
        }
        FT_Face probe = nullptr;
        // A face index of -1 only asks FreeType how many faces the file holds, which bounds the
        // search below.
        if (FT_New_Face(lib, src.path.c_str(), -1, &probe) != 0) {
            render::log(render::LogLevel::Warning, "font '" + src.path + "' cannot be read; skipped");
            return -1;
        }
        const FT_Long count = probe->num_faces;
        FT_Done_Face(probe);
        FT_Face chosen = nullptr;
        for (FT_Long i = 0; i < count; ++i) {
            FT_Face f = nullptr;
            if (FT_New_Face(lib, src.path.c_str(), i, &f) != 0) continue;
            // An empty family accepts the first face that opens. family_name can be null, hence
            // the check before the comparison.
            if (src.family.empty() || (f->family_name && src.family == f->family_name)) {
                chosen = f;
                break;
            }
            FT_Done_Face(f);
        }
        if (!chosen) {
            render::log(render::LogLevel::Warning,
                        "font '" + src.path + "' has no face '" + src.family + "'; using its first face");
            if (FT_New_Face(lib, src.path.c_str(), 0, &chosen) != 0) return -1;
        }
        // lookup passes Unicode code points to FT_Get_Char_Index, which reads whichever charmap is
        // selected.
        FT_Select_Charmap(chosen, FT_ENCODING_UNICODE);
        faces.push_back({chosen, src.path + " (" + src.family + ")", FT_HAS_KERNING(chosen) != 0});
        return static_cast<int>(faces.size() - 1);
    }

    // If FreeType does not start, both chains stay empty and breakLines returns no lines.
    // Otherwise regular faces {0, 1} and bold faces {2, 3} give a bold chain of {2, 3, 0, 1}.
    void load(const std::vector<FontSource>& regular, const std::vector<FontSource>& bold) {
        if (FT_Init_FreeType(&lib) != 0) {
            lib = nullptr;
            render::log(render::LogLevel::Error, "FreeType failed to start; text will not be drawn");
            return;
        }
        FT_Stroker_New(lib, &stroker);
        for (const FontSource& s : regular)
            if (int i = openFace(s); i >= 0) chains[0].push_back(i);
        for (const FontSource& s : bold)
            if (int i = openFace(s); i >= 0) chains[1].push_back(i);
        // Bold falls back on the regular faces for anything its own faces lack.
        for (int i : chains[0])
            if (std::find(chains[1].begin(), chains[1].end(), i) == chains[1].end()) chains[1].push_back(i);
        if (chains[0].empty())
            render::log(render::LogLevel::Error, "no usable font in the chain; text will not be drawn");
    }

    const std::vector<int>& chain(FontWeight w) const { return chains[w == FontWeight::Bold ? 1 : 0]; }

    // Face and glyph index for a character; face -1 when no face in the chain has it.
    std::pair<int, uint32_t> lookup(char32_t cp, FontWeight w) {
        // The weight sits in bit 32, just above the code point, so both weights share one map
        // without clashing.
        const uint64_t key = (static_cast<uint64_t>(w == FontWeight::Bold) << 32) | cp;
        auto it = charMap.find(key);
        if (it != charMap.end()) return it->second;
        std::pair<int, uint32_t> found{-1, 0};
        for (int f : chain(w)) {
            const FT_UInt gi = FT_Get_Char_Index(faces[static_cast<size_t>(f)].face, cp);
            // Index 0 is the font's missing-glyph entry, so it counts as not found and the next
            // face is tried.
            if (gi != 0) {
                found = {f, gi};
                break;
            }
        }
        // Misses are cached too, so an unsupported character does not search the chain again.
        charMap.emplace(key, found);
        return found;
    }

    // Reserves room on the last page and reports its page and top-left texel; earlier pages are
    // not searched again. The padding leaves a texel to the right and below, so filtering does not
    // pick up a neighbouring glyph.
    bool place(int w, int h, int& page, int& x, int& y) {
        constexpr int pad = 1;
        w += pad;
        h += pad;
        if (w > kPageSize || h > kPageSize) return false;
        if (pages.empty()) newPage();
        // Two attempts are enough: the size check above ensures that a fresh page has room.
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto& sh = shelves.back();
            for (Shelf& s : sh) {
                // A glyph must fill at least three quarters of a shelf's height, which limits
                // waste: a shelf 20 high takes padded heights 15 to 20, while 14 needs another
                // shelf.
                if (h <= s.height && h * 4 >= s.height * 3 && s.x + w <= kPageSize) {
                    page = static_cast<int>(pages.size() - 1);
                    x = s.x;
                    y = s.y;
                    s.x += w;
                    return true;
                }
            }
            if (pageNextY + h <= kPageSize) {
                sh.push_back({pageNextY, h, w});
                page = static_cast<int>(pages.size() - 1);
                x = 0;
                y = pageNextY;
                pageNextY += h;
                return true;
            }
            if (static_cast<int>(pages.size()) >= kMaxPages) break;
            newPage();
        }
        // Logged once per filling, because full stays set until trimIfFull clears it.
        if (!full) render::log(render::LogLevel::Warning, "glyph atlas is full; it starts afresh next frame");
        full = true;
        return false;
    }

    void newPage() {
        // All dirty: a reused GPU page must lose the old glyphs around the new ones too.
        pages.push_back({std::vector<uint8_t>(static_cast<size_t>(kPageSize) * kPageSize, 0), 0, kPageSize});
        shelves.emplace_back();
        pageNextY = 0;
    }

    // Rasterises on first use, then answers from the cache. The reference survives later
    // insertions, since unordered_map does not move its elements, but not trimIfFull. An outline
    // of 0 means the plain fill.
    const Glyph& glyph(int face, uint32_t gi, int size, int outlineQuarterPx) {
        // The fields start at bits 56, 44, 32 and 0. Callers clamp size to 512 and the outline to
        // 64, so both fit their 12 bits; limits above 4095 would let keys collide.
        const uint64_t key = (static_cast<uint64_t>(face) << 56) | (static_cast<uint64_t>(size) << 44) |
                             (static_cast<uint64_t>(outlineQuarterPx) << 32) | gi;
        auto it = glyphs.find(key);
        if (it != glyphs.end()) return it->second;
        Glyph g;
        FT_Face f = faces[static_cast<size_t>(face)].face;
        if (FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(size)) == 0 &&
            FT_Load_Glyph(f, gi, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0) {
            g.advance = static_cast<float>(f->glyph->advance.x) / 64.0f;
            FT_Glyph copy = nullptr;
            const FT_Bitmap* bmp = nullptr;
            if (outlineQuarterPx > 0 && f->glyph->format == FT_GLYPH_FORMAT_OUTLINE && stroker &&
                FT_Get_Glyph(f->glyph, &copy) == 0) {
                // The radius is in 1/64 pixel and a quarter pixel is 16 of those: an outline width
                // of 1.5 arrives as 6 and gives 96, which is 1.5 pixels.
                FT_Stroker_Set(stroker, static_cast<FT_Fixed>(outlineQuarterPx) * 16,
                               FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
                // The 0 selects the outside border, so the result is the glyph shape grown by the
                // radius. The final 1 in each call frees the glyph being replaced, leaving one
                // copy to release below.
                if (FT_Glyph_StrokeBorder(&copy, stroker, 0, 1) == 0 &&
                    FT_Glyph_To_Bitmap(&copy, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
                    auto* bg = reinterpret_cast<FT_BitmapGlyph>(copy);
                    bmp = &bg->bitmap;
                    g.left = bg->left;
                    g.top = bg->top;
                }
            } else if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) == 0) {
                bmp = &f->glyph->bitmap;
                g.left = f->glyph->bitmap_left;
                g.top = f->glyph->bitmap_top;
            }
            if (bmp && bmp->width > 0 && bmp->rows > 0 && bmp->pixel_mode == FT_PIXEL_MODE_GRAY) {
                g.width = static_cast<int>(bmp->width);
                g.height = static_cast<int>(bmp->rows);
                // Without room, page stays -1 and the glyph is cached that way, so layout skips it
                // until trimIfFull clears the cache.
                if (place(g.width, g.height, g.page, g.ax, g.ay)) {
                    Page& p = pages[static_cast<size_t>(g.page)];
                    for (int row = 0; row < g.height; ++row) {
                        // With a negative pitch the rows are read in reverse: for a bitmap 10 rows
                        // high, atlas row 0 comes from source row 9.
                        const int srcRow = bmp->pitch >= 0 ? row : g.height - 1 - row;
                        const uint8_t* src =
                            bmp->buffer + static_cast<ptrdiff_t>(srcRow) * std::abs(bmp->pitch);
                        std::copy(src, src + g.width,
                                  p.pixels.begin() + static_cast<ptrdiff_t>(g.ay + row) * kPageSize + g.ax);
                    }
                    // Equal bounds mean a clean page. Merging with them would stretch the range up
                    // to row 0, because markClean sets both to 0.
                    if (p.dirtyTop == p.dirtyBottom) {
                        p.dirtyTop = g.ay;
                        p.dirtyBottom = g.ay + g.height;
                    } else {
                        p.dirtyTop = std::min(p.dirtyTop, g.ay);
                        p.dirtyBottom = std::max(p.dirtyBottom, g.ay + g.height);
                    }
                }
            }
            // Released only after the pixels are copied, because bmp may point into it.
            if (copy) FT_Done_Glyph(copy);
        }
        return glyphs.emplace(key, g).first->second;
    }

    // Result in pixels. Glyph indices mean something only within their own face, so breakLines
    // calls this when both neighbours share one.
    float kern(int face, uint32_t left, uint32_t right, int size) {
        if (!faces[static_cast<size_t>(face)].kerning) return 0.0f;
        // Glyph indices are 16-bit in practice; 22 bits each leaves room for face and size.
        const uint64_t key = (static_cast<uint64_t>(face) << 56) | (static_cast<uint64_t>(size) << 44) |
                             (static_cast<uint64_t>(left & 0x3FFFFF) << 22) | (right & 0x3FFFFF);
        auto it = kerning.find(key);
        if (it != kerning.end()) return it->second;
        FT_Face f = faces[static_cast<size_t>(face)].face;
        FT_Vector k{0, 0};
        FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(size));
        FT_Get_Kerning(f, left, right, FT_KERNING_DEFAULT, &k);
        const float v = static_cast<float>(k.x) / 64.0f;
        kerning.emplace(key, v);
        return v;
    }

    struct VMetrics {
        float ascender = 0, descender = 0, lineHeight = 0;
    };
    // The first face of the chain alone sets the metrics, so a fallback glyph does not change the
    // line height. The descender is negated to make it a distance below the baseline. An empty
    // chain gives zeros.
    VMetrics vmetrics(FontWeight w, int size) {
        VMetrics m;
        const auto& c = chain(w);
        if (c.empty()) return m;
        FT_Face f = faces[static_cast<size_t>(c.front())].face;
        FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(size));
        m.ascender = static_cast<float>(f->size->metrics.ascender) / 64.0f;
        m.descender = -static_cast<float>(f->size->metrics.descender) / 64.0f;
        m.lineHeight = static_cast<float>(f->size->metrics.height) / 64.0f;
        return m;
    }

    // Whole sizes keep the caches small: 23.6 and 24.4 both use 24.
    static int pixelSize(float size) { return std::clamp(static_cast<int>(std::lround(size)), 1, 512); }

    // Greedy line breaking: between words at spaces, anywhere around CJK characters
    // (keeping closing punctuation with what precedes it), and inside a word only when
    // the word alone is wider than the line.
    std::vector<Line> breakLines(const std::u32string& text, const TextStyle& style, float maxWidth) {
        std::vector<Line> lines;
        // No lines at all means an empty result to measure and layout; past this point there is at
        // least one line, possibly blank.
        if (chain(style.weight).empty() || text.empty()) return lines;
        const int size = pixelSize(style.size);
        // An infinite limit makes the width tests below fail, so only '\n' starts a line.
        const float limit = maxWidth > 0.0f ? maxWidth : std::numeric_limits<float>::infinity();
        lines.emplace_back();
        float pen = 0.0f;
        int prevFace = -1;
        uint32_t prevGlyph = 0;
        const auto spaceInfo = lookup(' ', style.weight);

        auto newLine = [&] {
            lines.emplace_back();
            pen = 0.0f;
            prevFace = -1;
        };
        // A line with nothing but spaces does not count as used, so a wide word after an indent
        // stays there instead of leaving a blank line behind.
        auto hasInk = [](const Line& l) {
            return std::any_of(l.glyphs.begin(), l.glyphs.end(), [](const Placed& p) { return !p.space; });
        };
        auto measureChar = [&](char32_t cp, int& face, uint32_t& gi) {
            std::tie(face, gi) = lookup(cp, style.weight);
            if (face < 0) return 0.0f;
            return glyph(face, gi, size, 0).advance;
        };

        size_t i = 0;
        while (i < text.size()) {
            const char32_t cp = text[i];
            if (cp == '\n') {
                newLine();
                ++i;
                continue;
            }
            if (cp < 0x20 && cp != '\t') {
                ++i;
                continue;
            }
            // Spaces join the current line without a width test; any left at the end are trimmed
            // after the loop.
            if (isSpace(cp)) {
                int face = spaceInfo.first;
                uint32_t gi = spaceInfo.second;
                float adv = 0.0f;
                if (cp == 0x3000 || cp == 0xA0) {
                    adv = measureChar(cp, face, gi);
                } else if (face >= 0) {
                    adv = glyph(face, gi, size, 0).advance * (cp == '\t' ? 4.0f : 1.0f);
                }
                lines.back().glyphs.push_back({face, gi, pen, adv, true});
                pen += adv;
                prevFace = -1;
                ++i;
                continue;
            }
            // Gather one unbreakable unit.
            size_t end = i + 1;
            if (!isCjk(cp)) {
                while (end < text.size() && !isSpace(text[end]) && text[end] != '\n' && text[end] >= 0x20 &&
                       (!isCjk(text[end]) || noBreakBefore(text[end])))
                    ++end;
            }
            while (end < text.size() && noBreakBefore(text[end])) ++end;

            std::vector<Placed> unit;
            float unitPen = 0.0f;
            int uf = prevFace;
            uint32_t ug = prevGlyph;
            for (size_t k = i; k < end; ++k) {
                int face;
                uint32_t gi;
                const float adv = measureChar(text[k], face, gi);
                if (face < 0) continue;  // nothing draws a missing glyph
                if (face == uf && k > i) unitPen += kern(face, ug, gi, size);
                unit.push_back({face, gi, unitPen, adv, false});
                unitPen += adv;
                uf = face;
                ug = gi;
            }
            // Kerning against the glyph already on the line, for a unit that follows it without a
            // space. It is dropped when the unit moves to a new line, where it has no left
            // neighbour.
            float joinKern = 0.0f;
            if (!unit.empty() && unit.front().face == prevFace)
                joinKern = kern(prevFace, prevGlyph, unit.front().glyph, size);
            // With a limit of 100, a pen at 70 and a unit 40 wide, 110 is too much and the whole
            // unit moves down.
            if (hasInk(lines.back()) && pen + joinKern + unitPen > limit) {
                newLine();
                joinKern = 0.0f;
            }
            // Kerning is left out here. The hasInk test puts at least one glyph on each line, so a
            // limit narrower than a glyph gives one glyph per line and no blank ones.
            if (unitPen > limit) {
                // A word wider than the line: break it between characters.
                for (const Placed& p : unit) {
                    if (hasInk(lines.back()) && pen + p.advance > limit) newLine();
                    lines.back().glyphs.push_back({p.face, p.glyph, pen, p.advance, false});
                    pen += p.advance;
                }
            } else {
                for (const Placed& p : unit)
                    lines.back().glyphs.push_back({p.face, p.glyph, pen + joinKern + p.x, p.advance, false});
                pen += joinKern + unitPen;
            }
            if (!unit.empty()) {
                prevFace = unit.back().face;
                prevGlyph = unit.back().glyph;
            }
            i = end;
        }
        for (Line& l : lines) {
            // Trailing spaces do not count towards the width (so centring looks right).
            while (!l.glyphs.empty() && l.glyphs.back().space) l.glyphs.pop_back();
            l.width = l.glyphs.empty() ? 0.0f : l.glyphs.back().x + l.glyphs.back().advance;
        }
        return lines;
    }
};

FontLibrary::FontLibrary()
    : FontLibrary(defaultFontChain(FontWeight::Regular), defaultFontChain(FontWeight::Bold)) {}

FontLibrary::FontLibrary(const std::vector<FontSource>& regular, const std::vector<FontSource>& bold)
    : impl_(std::make_unique<Impl>()) {
    impl_->load(regular, bold);
}

// Defined here because unique_ptr needs the complete Impl to delete it.
FontLibrary::~FontLibrary() = default;

std::vector<std::string> FontLibrary::loadedFaces(FontWeight weight) const {
    std::vector<std::string> out;
    for (int i : impl_->chain(weight)) out.push_back(impl_->faces[static_cast<size_t>(i)].label);
    return out;
}

// Can add to charMap although it is const, since constness does not reach through impl_.
bool FontLibrary::hasGlyph(char32_t cp, FontWeight weight) const {
    return impl_->lookup(cp, weight).first >= 0;
}

// Uses the same line breaking and height formula as layout; change both together or measured sizes
// stop matching what is laid out.
TextMetrics FontLibrary::measure(std::string_view utf8, const TextStyle& style, float maxWidth) {
    const std::vector<Line> lines = impl_->breakLines(decodeUtf8(utf8), style, style.wrap ? maxWidth : 0.0f);
    TextMetrics m;
    if (lines.empty()) return m;
    const auto vm = impl_->vmetrics(style.weight, Impl::pixelSize(style.size));
    m.lines = static_cast<int>(lines.size());
    for (const Line& l : lines) m.size.x = std::max(m.size.x, l.width);
    // The line step counts only between lines: with line height 28, ascender 22, descender 6 and
    // spacing 1, two lines take 28 + 22 + 6 = 56.
    m.size.y = vm.lineHeight * std::max(style.lineSpacing, 0.0f) * static_cast<float>(m.lines - 1) +
               vm.ascender + vm.descender;
    return m;
}

TextLayout FontLibrary::layout(std::string_view utf8, const TextStyle& style, const Rect& rect) {
    TextLayout out;
    Impl& m = *impl_;
    const std::vector<Line> lines = m.breakLines(decodeUtf8(utf8), style, style.wrap ? rect.width : 0.0f);
    if (lines.empty()) return out;
    const int size = Impl::pixelSize(style.size);
    const auto vm = m.vmetrics(style.weight, size);
    const float lineStep = vm.lineHeight * std::max(style.lineSpacing, 0.0f);
    const float blockHeight = lineStep * static_cast<float>(lines.size() - 1) + vm.ascender + vm.descender;
    out.metrics.lines = static_cast<int>(lines.size());
    for (const Line& l : lines) out.metrics.size.x = std::max(out.metrics.size.x, l.width);
    out.metrics.size.y = blockHeight;

    // top is the block's upper edge, with y growing upwards. For Middle, a block of 40 in a rect
    // at y 0 with height 100 gives 70, leaving 30 above and below.
    float top = rect.top();
    if (style.vAlign == VAlign::Middle)
        top = rect.y + (rect.height + blockHeight) * 0.5f;
    else if (style.vAlign == VAlign::Bottom)
        top = rect.y + blockHeight;
    // Quarter-pixel steps let close widths share cached glyphs, and 64 caps the outline at 16
    // pixels. Widths below 0.125 round to 0 and get no outline pass.
    const int outlineQ = std::clamp(static_cast<int>(std::lround(style.outlineWidth * 4.0f)), 0, 64);
    const float inv = 1.0f / static_cast<float>(kPageSize);

    // Pass 0 lists the outlines of the whole text and pass 1 the fills, so in list order no
    // outline covers a neighbour's fill.
    for (int pass = outlineQ > 0 ? 0 : 1; pass < 2; ++pass) {
        const bool outline = pass == 0;
        for (size_t li = 0; li < lines.size(); ++li) {
            const Line& line = lines[li];
            float x = rect.x;
            if (style.hAlign == HAlign::Center)
                x = rect.x + (rect.width - line.width) * 0.5f;
            else if (style.hAlign == HAlign::Right)
                x = rect.right() - line.width;
            // Whole-pixel positions make the bitmap's texels line up with screen pixels, which
            // keeps filtering from blurring them.
            const float baseline = std::round(top - vm.ascender - lineStep * static_cast<float>(li));
            x = std::round(x);
            for (const Placed& p : line.glyphs) {
                if (p.space || p.face < 0) continue;
                const Glyph& g = m.glyph(p.face, p.glyph, size, outline ? outlineQ : 0);
                if (g.page < 0 || g.width == 0) continue;
                GlyphQuad q;
                const float gx = std::round(x + p.x) + static_cast<float>(g.left);
                // With a baseline at 100, top 15 and height 20, the rect spans y 95 to 115, so 5
                // pixels hang below the baseline.
                const float gtop = baseline + static_cast<float>(g.top);
                q.rect = {gx, gtop - static_cast<float>(g.height), static_cast<float>(g.width),
                          static_cast<float>(g.height)};
                q.uvMin = {static_cast<float>(g.ax) * inv, static_cast<float>(g.ay) * inv};
                q.uvMax = {static_cast<float>(g.ax + g.width) * inv,
                           static_cast<float>(g.ay + g.height) * inv};
                q.page = g.page;
                q.outline = outline;
                out.glyphs.push_back(q);
            }
        }
    }
    return out;
}

// charMap, kerning and faces survive because they do not refer to the atlas. Text must be laid out
// again afterwards, as older quads name pages that are gone.
bool FontLibrary::trimIfFull() {
    Impl& m = *impl_;
    if (!m.full) return false;
    m.glyphs.clear();
    m.pages.clear();
    m.shelves.clear();
    m.pageNextY = 0;
    m.full = false;
    return true;
}

const std::vector<FontLibrary::Page>& FontLibrary::pages() const {
    return impl_->pages;
}

// To be called once the dirty rows have been copied elsewhere; an index out of range is ignored.
void FontLibrary::markClean(int page) {
    if (page < 0 || page >= static_cast<int>(impl_->pages.size())) return;
    Page& p = impl_->pages[static_cast<size_t>(page)];
    p.dirtyTop = p.dirtyBottom = 0;
}

}  // namespace hc
