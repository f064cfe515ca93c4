/*
 * Walks a finished draw list in order and turns each box, sprite or text item into a call on the
 * 2D renderer, between one begin and one end. Sprite names are resolved against the atlas first
 * and the texture library second, and a name found in neither is drawn as a plain box. The second
 * half computes the built-in sprites pixel by pixel from signed distances, and the constructor
 * loads them into the atlas before anything is painted. Labels are measured for layout through the
 * same style helper that text items are drawn with, so both follow the same rules.
 */
#include "engine/ui/ui_painter.hpp"

#include "engine/render/render_components.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/ui/ui_system.hpp"

namespace hc {

namespace {

glm::vec4 vec(Color c) {
    return {c.r, c.g, c.b, c.a};
}

Rect rectOf(const UiRect& r) {
    return {r.x, r.y, r.width, r.height};
}

TextStyle style(TextAlign align, float px, Color color, bool wrap, bool bold, float outline) {
    TextStyle s;
    s.size = px;
    s.color = vec(color);
    s.weight = bold ? FontWeight::Bold : FontWeight::Regular;
    // The alignment value is read as a 3 by 3 grid in row order: the remainder picks the column,
    // the quotient the row. For example 5 gives 5 % 3 = 2, right, and 5 / 3 = 1, middle.
    int a = static_cast<int>(align);
    s.hAlign = a % 3 == 0 ? HAlign::Left : a % 3 == 1 ? HAlign::Center : HAlign::Right;
    s.vAlign = a / 3 == 0 ? VAlign::Top : a / 3 == 1 ? VAlign::Middle : VAlign::Bottom;
    s.wrap = wrap;
    s.outlineWidth = outline;
    // The outline's alpha scales with the text's, so a label that fades out takes its outline with
    // it.
    s.outlineColor = {0.05f, 0.05f, 0.08f, 0.85f * color.a};
    return s;
}

FillOrigin originOf(int o) {
    // The origin arrives as a plain int; below 0 or above Top it becomes Left instead of being
    // cast to a value the enum does not have.
    return o >= 0 && o <= static_cast<int>(FillOrigin::Top) ? static_cast<FillOrigin>(o) : FillOrigin::Left;
}

Fill fillOf(const UiDrawItem& d) {
    Fill f;
    f.amount = d.fillAmount;
    f.origin = originOf(d.fillOrigin);
    f.clockwise = d.fillClockwise;
    switch (d.fill) {
        case ImageFill::None:
            f.method = FillMethod::None;
            break;
        case ImageFill::Horizontal:
            f.method = FillMethod::Horizontal;
            break;
        case ImageFill::Vertical:
            f.method = FillMethod::Vertical;
            break;
        case ImageFill::Radial:
            f.method = FillMethod::Radial360;
            break;
    }
    return f;
}

// A straight fill of a plain box is the box cut short from its origin side.
UiRect cut(UiRect r, const UiDrawItem& d) {
    float a = d.fillAmount;
    FillOrigin o = originOf(d.fillOrigin);
    if (d.fill == ImageFill::Horizontal) {
        float w = r.width * a;
        // Filling from the right keeps the right edge in place: a box 200 wide at 0.25 becomes 50
        // wide and moves 150 to the right.
        if (o == FillOrigin::Right) r.x += r.width - w;
        r.width = w;
    } else if (d.fill == ImageFill::Vertical) {
        float h = r.height * a;
        // y grows upward here, so keeping the top edge fixed means raising the box by the part cut
        // away.
        if (o == FillOrigin::Top) r.y += r.height - h;
        r.height = h;
    }
    return r;
}

}  // namespace

TextStyle labelStyle(const Label& l, float px) {
    TextAlign a = l.alignment >= 0 && l.alignment <= static_cast<int>(TextAlign::BottomRight)
                      ? static_cast<TextAlign>(l.alignment)
                      : TextAlign::Center;
    // The outline is 7% of the text size but at least one pixel: 40 px text gets 2.8, 10 px text
    // gets 1. UiSystem::fitTexts repeats this formula when it shrinks a label, so the two must
    // change together.
    return style(a, px, l.color, l.wrap, l.bold, l.outline ? std::max(1.0f, px * 0.07f) : 0.0f);
}

UiPainter::UiPainter(UiRenderer& renderer) : r_(renderer) {
    for (const std::string& name : builtinSpriteNames()) r_.addSprite(name, makeBuiltinSprite(name));
    // Looked up after the loop has added it; paint() needs it for radial fills of plain boxes.
    white_ = r_.findSprite("White");
}

SpriteId UiPainter::sprite(const std::string& name) {
    // The atlas is asked on every call, so a sprite added to it later is found even after its name
    // was reported missing. The texture library is not asked again for such a name.
    SpriteId id = r_.findSprite(name);
    // Icons painted by the game's content live in the texture library; they join the atlas
    // the first time a widget names them.
    if (!id.valid() && !missing_.count(name))
        if (auto img = TextureLibrary::get(name); img && img->valid()) id = r_.addSprite(name, *img);
    // insert() reports true only the first time, which keeps a missing sprite from logging on
    // every frame.
    if (!id.valid() && missing_.insert(name).second)
        log::warn("UI: no sprite \"{}\"; drawing a plain box instead", name);
    return id;
}

UiStats UiPainter::paint(const UiDrawList& list) {
    r_.begin(glm::ivec2(static_cast<int>(list.screen.x), static_cast<int>(list.screen.y)));
    for (const UiDrawItem& d : list.items) {
        switch (d.kind) {
            case UiDrawItem::Kind::Box:
                // A wedge cannot be made by shortening a rectangle, so the white sprite is
                // stretched over the box and filled radially. No corner radius applies on this
                // path.
                if (d.fill == ImageFill::Radial)
                    r_.sprite(rectOf(d.rect), white_, vec(d.color), fillOf(d));
                else
                    r_.rect(rectOf(cut(d.rect, d)), vec(d.color), d.cornerRadius);
                break;
            case UiDrawItem::Kind::Sprite:
                // The fallback box keeps the item's colour and straight fill, but a radial fill is
                // lost: cut() leaves such a rect whole.
                if (SpriteId id = sprite(d.sprite); id.valid())
                    r_.sprite(rectOf(d.rect), id, vec(d.color), fillOf(d));
                else
                    r_.rect(rectOf(cut(d.rect, d)), vec(d.color), 0.0f);
                break;
            case UiDrawItem::Kind::Text:
                r_.text(rectOf(d.rect), d.text,
                        style(d.align, d.fontSize, d.color, d.wrap, d.bold, d.outline));
                break;
        }
    }
    return r_.end();
}

void UiPainter::attach(UiSystem& ui) {
    // The stored callback holds the renderer's address, not the painter's, so the renderer must
    // live as long as `ui` may measure.
    UiRenderer* r = &r_;
    ui.setTextMeasure([r](const Label& l, float px, float maxWidth) {
        return r->measureText(l.text, labelStyle(l, px), maxWidth).size;
    });
}

// ---- sprites made by code ----

namespace {

constexpr int kSize = 128;

// Coverage of a shape given its signed distance in pixels (negative inside).
float cover(float d) {
    // The edge is a ramp one pixel wide: half a pixel inside gives 1, the edge itself 0.5, half a
    // pixel outside 0.
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

float distSegment(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    // Clamping keeps the nearest point between the two ends. The ends must differ, or this divides
    // zero by zero.
    float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

// Signed distance to a closed polygon (even-odd inside test).
float distPolygon(Vec2 p, const std::vector<Vec2>& v) {
    float d = 1e9f;
    bool inside = false;
    // j starts at the last vertex, so the closing edge is included. With no vertices the loop is
    // skipped and the point counts as far outside.
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        d = std::min(d, distSegment(p, v[j], v[i]));
        // Counts edges crossed by a ray going right. An edge passes this test only if its ends lie
        // on different sides of p.y, so the division below never has equal y values.
        if ((v[i].y > p.y) != (v[j].y > p.y) &&
            p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    return inside ? -d : d;
}

std::vector<Vec2> starPoints(float outer, float inner) {
    std::vector<Vec2> pts;
    // Centred slightly above the middle, because a five-pointed star with one tip up reaches
    // further up than down.
    Vec2 c{kSize * 0.5f, kSize * 0.52f};
    for (int i = 0; i < 10; ++i) {
        float a = glm::radians(90.0f + 36.0f * static_cast<float>(i));
        float r = i % 2 == 0 ? outer : inner;
        pts.push_back(c + Vec2{std::cos(a), std::sin(a)} * r);
    }
    return pts;
}

// Paints every pixel from `shade(p)`: colour and coverage (p in pixels, y up).
template <class F>
RgbaImage paintImage(int size, F shade) {
    RgbaImage img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Samples pixel centres and flips y, as image rows run downward: row 0 of 128 has p.y
            // = 127.5.
            Vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(size - 1 - y) + 0.5f};
            // Shading may exceed 1, as the star's highlight does, and must be limited before it is
            // narrowed to 8 bits.
            glm::vec4 c = glm::clamp(shade(p), 0.0f, 1.0f);
            img.set(x, y, glm::u8vec4(glm::round(c * 255.0f)));
        }
    return img;
}

// A coloured star with a darker rim.
RgbaImage star(glm::vec3 fill, glm::vec3 rim, float alpha) {
    auto outer = starPoints(60, 26);
    // The smaller star leaves a rim between the two outlines, 9 pixels deep at the tips.
    auto inner = starPoints(51, 21);
    return paintImage(kSize, [&](Vec2 p) {
        float a = cover(distPolygon(p, outer));
        float core = cover(distPolygon(p, inner));
        // A soft highlight toward the top makes it read as a badge, not a flat shape.
        float light = 0.85f + 0.25f * (p.y / kSize);
        glm::vec3 c = glm::mix(rim, fill * light, core);
        return glm::vec4(c, a * alpha);
    });
}

}  // namespace

// Each name here needs its branch in makeBuiltinSprite(), or the constructor would add an empty
// image.
std::vector<std::string> builtinSpriteNames() {
    return {"White", "Circle", "Ring", "Rounded", "Star Center", "Star Empty", "Coin"};
}

RgbaImage makeBuiltinSprite(std::string_view name) {
    const Vec2 c{kSize * 0.5f};
    // 63 pixels, leaving a one-pixel margin so the soft edge is not cut off by the image border.
    const float r = kSize * 0.5f - 1.0f;
    if (name == "White") return RgbaImage(8, 8, {255, 255, 255, 255});
    if (name == "Circle")
        return paintImage(kSize, [&](Vec2 p) { return glm::vec4(1, 1, 1, cover(glm::length(p - c) - r)); });
    if (name == "Ring")
        return paintImage(kSize, [&](Vec2 p) {
            // A band 8 pixels to either side of radius 55, so it spans 47 to 63.
            float d = std::abs(glm::length(p - c) - (r - 8.0f)) - 8.0f;
            return glm::vec4(1, 1, 1, cover(d));
        });
    if (name == "Rounded")
        return paintImage(kSize, [&](Vec2 p) {
            const float radius = 24.0f, half = r;
            // Distance to a box of half size 39 grown by the 24 pixel radius. For a point 60 right
            // of the centre, q is (21, -39), so d = 21 + 0 - 24 = -3: three pixels inside the edge
            // at 63.
            Vec2 q = glm::abs(p - c) - Vec2{half - radius};
            float d = glm::length(glm::max(q, Vec2{0.0f})) + std::min(std::max(q.x, q.y), 0.0f) - radius;
            return glm::vec4(1, 1, 1, cover(d));
        });
    if (name == "Star Center") return star({1.0f, 0.8f, 0.2f}, {0.75f, 0.42f, 0.05f}, 1.0f);
    if (name == "Star Empty") return star({0.45f, 0.47f, 0.55f}, {0.25f, 0.26f, 0.32f}, 0.8f);
    if (name == "Coin")
        return paintImage(kSize, [&](Vec2 p) {
            float d = glm::length(p - c);
            // The darker ring lies within 4 pixels of radius 45.36; it only mixes colour and
            // leaves the coverage alone.
            float rim = cover(std::abs(d - r * 0.72f) - 4.0f);
            glm::vec3 gold{1.0f, 0.78f, 0.22f}, dark{0.78f, 0.5f, 0.08f};
            return glm::vec4(glm::mix(gold, dark, rim), cover(d - r));
        });
    return {};
}

}  // namespace hc
