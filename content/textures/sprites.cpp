/*
 * Paints the HUD and menu icons pixel by pixel from signed distance functions: an Sdf maps a pixel
 * position to a distance that is negative inside the shape. Small builders return such functions,
 * unite and subtract combine them, and draw turns the result into shadow, outline and fill on a
 * canvas. makeUiSprite hands the name to make, where one branch per icon stacks its draw calls
 * back to front, because later layers cover earlier ones. Nothing but constants and the name list
 * outlives a call, so each call paints its image afresh.
 */
#include "content/textures/sprites.hpp"

#include <cmath>
#include <functional>
#include <stdexcept>

#include "content/textures/paint.hpp"

namespace hc::content {

namespace {

using glm::vec2;
using glm::vec3;
using glm::vec4;
using paint::hex;
using Sdf = std::function<float(vec2)>;

constexpr float kN = static_cast<float>(kUiSpriteSize);

// The icon branches fill this by position, so reordering the fields would silently change their
// look.
struct Style {
    vec3 fill{1.0f};
    // Only the x component is tested for the "same as fill" case, which then darkens the fill to
    // 85% at the bottom rather than leaving it flat.
    vec3 fillBottom{-1.0f};  // < 0: same as fill
    vec3 outline = hex(0x3A2E2A);
    float outlineWidth = 5.0f;
    float alpha = 1.0f;
    bool shadow = true;
};

// Shadow, outline, then the fill with a gentle top-to-bottom shade.
void draw(paint::Canvas& cv, const Sdf& f, const Style& st) {
    for (int y = 0; y < cv.height(); ++y)
        for (int x = 0; x < cv.width(); ++x) {
            const vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            if (st.shadow) {
                // Sampling 3 pixels higher moves the shadow 3 pixels down; subtracting
                // outlineWidth grows it to the size of the outlined shape.
                const float d = f(p - vec2(0.0f, 3.0f)) - st.outlineWidth;
                cv.blend(x, y, vec4(0, 0, 0, 0.28f * st.alpha), paint::coverage(d, 6.0f));
            }
            const float d = f(p);
            // The outline lies outside the shape's own edge, so an icon needs outlineWidth spare
            // pixels around it. The outline colour also covers the inside, and in a translucent
            // style it tints the fill blended over it.
            if (st.outlineWidth > 0)
                cv.blend(x, y, vec4(st.outline, st.alpha), paint::coverage(d - st.outlineWidth, 1.5f));
            const vec3 bottom = st.fillBottom.x < 0 ? st.fill * 0.85f : st.fillBottom;
            // The shade runs over the canvas height, not the shape's: a shape from y = 32 to y =
            // 96 only uses the mix from 0.25 to 0.75.
            const vec3 c = glm::mix(st.fill, bottom, p.y / kN);
            cv.blend(x, y, vec4(c, st.alpha), paint::coverage(d, 1.5f));
        }
}

// A soft white gleam in the upper left of a shape.
void gleam(paint::Canvas& cv, const Sdf& f, vec2 at, float r, float strength = 0.35f) {
    for (int y = 0; y < cv.height(); ++y)
        for (int x = 0; x < cv.width(); ++x) {
            const vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            // Adding 6 shrinks the shape by 6 pixels, which keeps the gleam off the rim. The
            // product with the soft spot limits it to where both overlap.
            const float inside = paint::coverage(f(p) + 6.0f, 2.0f);
            const float spot = paint::coverage(paint::sdCircle(p, at, r), r * 0.8f);
            cv.blend(x, y, vec4(1, 1, 1, strength), inside * spot);
        }
}

// The lambda holds copies of both functions, so the result outlives its arguments and a shape can
// be reassigned to a union with itself.
Sdf unite(Sdf a, Sdf b) {
    return [a, b](vec2 p) { return std::min(a(p), b(p)); };
}
// Negating b turns it inside out, so the maximum is negative only inside a and outside b.
Sdf subtract(Sdf a, Sdf b) {
    return [a, b](vec2 p) { return std::max(a(p), -b(p)); };
}
// Subtracting round pushes the edge outwards and rounds the corners, so the drawn shape is larger
// than its points: the left side of "ui_play" at x = 42 with round 6 ends up at x = 36.
Sdf polygon(std::vector<vec2> pts, float round = 0) {
    return [pts = std::move(pts), round](vec2 p) { return paint::sdPolygon(p, pts) - round; };
}
Sdf circle(vec2 c, float r) {
    return [c, r](vec2 p) { return paint::sdCircle(p, c, r); };
}
Sdf roundBox(vec2 c, vec2 half, float r) {
    return [c, half, r](vec2 p) { return paint::sdRoundBox(p, c, half, r); };
}
Sdf capsule(vec2 a, vec2 b, float r) {
    return [a, b, r](vec2 p) { return paint::sdSegment(p, a, b) - r; };
}

// With an outline of 5, the outer radius of 54 reaches 54 + 3 + 5 = 62 pixels from the centre,
// which just fits the canvas.
Sdf star(float outer, float inner) {
    return polygon(paint::starPoints({64, 67}, outer, inner, 5), 3.0f);
}

Sdf paw(vec2 c, float s) {
    Sdf pad = [c, s](vec2 p) {
        // A rounded heart-ish main pad: a wide ellipse.
        const vec2 q = (p - (c + vec2(0, 14) * s)) / vec2(1.25f, 1.0f);
        // Dividing x by 1.25 gives an ellipse 25 * s by 20 * s in half size. The value is a true
        // distance only vertically; sideways 1.25 pixels count as one, so an outline gets a
        // quarter wider there.
        return (glm::length(q) - 20.0f * s) * 1.0f;
    };
    Sdf toes = circle(c + vec2(-27, -10) * s, 10 * s);
    toes = unite(toes, circle(c + vec2(-10, -26) * s, 10.5f * s));
    toes = unite(toes, circle(c + vec2(10, -26) * s, 10.5f * s));
    toes = unite(toes, circle(c + vec2(27, -10) * s, 10 * s));
    return unite(pad, toes);
}

const vec3 kGold = hex(0xFFCF3F), kGoldDeep = hex(0xF29B1D), kOrangeLine = hex(0x9A5A12);
const vec3 kWhite = hex(0xFFFDF7), kCream = hex(0xF2E6CF);

// The names handled here and those in uiSpriteNames() must be kept in step by hand; a listed name
// without a branch ends in the throw at the bottom.
RgbaImage make(std::string_view name) {
    paint::Canvas cv(kUiSpriteSize, kUiSpriteSize);
    Style white;
    white.fill = kWhite;
    white.fillBottom = kCream;
    if (name == "ui_star") {
        const Sdf s = star(54, 24);
        draw(cv, s, {kGold, kGoldDeep, kOrangeLine, 5, 1, true});
        gleam(cv, s, {48, 44}, 16);
    } else if (name == "ui_star_empty") {
        // The same radii as "ui_star" let the empty and the earned star cover the same area when
        // swapped.
        draw(cv, star(54, 24), {hex(0x8E8A94), hex(0x6E6A74), hex(0x3E3A44), 5, 0.75f, false});
    } else if (name == "ui_coin") {
        const Sdf disc = circle({64, 64}, 52);
        draw(cv, disc, {kGold, kGoldDeep, kOrangeLine, 4, 1, true});
        // The shade is reversed here, darker at the top and lighter below, so the inner disc looks
        // sunk into the coin.
        draw(cv, circle({64, 64}, 40), {hex(0xF7B92E), hex(0xFFD95A), kGoldDeep, 3, 1, false});
        draw(cv, paw({64, 66}, 0.85f), {hex(0xFFE58A), hex(0xF6C544), kGoldDeep, 0, 1, false});
        gleam(cv, disc, {44, 40}, 18, 0.4f);
    } else if (name == "ui_pause") {
        draw(cv, unite(roundBox({44, 64}, {12, 40}, 8), roundBox({84, 64}, {12, 40}, 8)), white);
    } else if (name == "ui_play") {
        draw(cv, polygon({{42, 24}, {42, 104}, {106, 64}}, 6), white);
    } else if (name == "ui_jump") {
        Sdf arrow = polygon({{64, 14}, {104, 58}, {78, 58}, {78, 88}, {50, 88}, {50, 58}, {24, 58}}, 4);
        arrow = unite(arrow, roundBox({64, 108}, {34, 5}, 5));
        draw(cv, arrow, white);
    } else if (name == "ui_paw") {
        draw(cv, paw({64, 64}, 1.0f), {hex(0xF5A3B5), hex(0xE4788F), hex(0x5A2A35), 5, 1, true});
    } else if (name == "ui_scratch") {
        Sdf claws = capsule({34, 24}, {52, 104}, 6);
        claws = unite(claws, capsule({60, 18}, {72, 110}, 6.5f));
        claws = unite(claws, capsule({86, 24}, {94, 104}, 6));
        draw(cv, claws, white);
    } else if (name == "ui_open") {
        // A box with its lid flipped open.
        Sdf box = roundBox({64, 82}, {38, 26}, 5);
        Sdf lid = polygon({{26, 50}, {60, 22}, {70, 30}, {36, 58}}, 3);
        draw(cv, unite(box, lid), {hex(0xE2B27A), hex(0xC48A4E), hex(0x5A3A1E), 5, 1, true});
        draw(cv, roundBox({64, 82}, {6, 26}, 2), {hex(0xF3D9A8), hex(0xE7C48A), hex(0x5A3A1E), 0, 1, false});
    } else if (name == "ui_board") {
        // A skateboard seen from the side: a deck with kicked-up ends over two wheels.
        Sdf deck = unite(roundBox({64, 62}, {40, 7}, 6), capsule({24, 60}, {12, 48}, 7));
        deck = unite(deck, capsule({104, 60}, {116, 48}, 7));
        draw(cv, deck, {hex(0xF25C54), hex(0xD9433B), hex(0x5E1A17), 5, 1, true});
        draw(cv, unite(circle({38, 86}, 12), circle({90, 86}, 12)),
             {hex(0xFFE58A), hex(0xF6C544), hex(0x3A2E2A), 5, 1, true});
    } else if (name == "ui_home") {
        Sdf house = polygon({{64, 16}, {112, 60}, {98, 60}, {98, 108}, {30, 108}, {30, 60}, {16, 60}}, 4);
        // The doorway is a real hole, and the outline grows into it too: 22 pixels wide, it keeps
        // about 22 - 2 * 5 = 12 open.
        house = subtract(house, roundBox({64, 92}, {11, 17}, 4));
        draw(cv, house, white);
    } else if (name == "ui_next") {
        Sdf a = polygon({{26, 26}, {62, 64}, {26, 102}, {26, 80}, {42, 64}, {26, 48}}, 4);
        // The same chevron as a, moved 36 pixels to the right.
        Sdf b = polygon({{62, 26}, {98, 64}, {62, 102}, {62, 80}, {78, 64}, {62, 48}}, 4);
        draw(cv, unite(a, b), white);
    } else if (name == "ui_back") {
        draw(cv, polygon({{20, 64}, {64, 22}, {64, 48}, {106, 48}, {106, 80}, {64, 80}, {64, 106}}, 4),
             white);
    } else if (name == "ui_close") {
        draw(cv, unite(capsule({30, 30}, {98, 98}, 11), capsule({98, 30}, {30, 98}, 11)), white);
    } else if (name == "ui_video") {
        const Sdf screen = roundBox({58, 64}, {40, 30}, 10);
        const Sdf lens = polygon({{96, 56}, {118, 42}, {118, 86}, {96, 72}}, 3);
        draw(cv, unite(screen, lens), {hex(0xF25C54), hex(0xD9433B), hex(0x5E1A17), 5, 1, true});
        draw(cv, polygon({{48, 48}, {48, 80}, {74, 64}}, 2), {kWhite, kCream, kWhite, 0, 1, false});
    } else if (name == "ui_lock") {
        // The hole is cut before the body is joined on, so it cannot bite into the body; what
        // stays open is the part above the body's top edge at y = 54.
        Sdf shackle = subtract(roundBox({64, 46}, {26, 30}, 24), roundBox({64, 48}, {14, 22}, 13));
        Sdf body = roundBox({64, 82}, {38, 28}, 8);
        draw(cv, unite(shackle, body), {hex(0xC9CDD6), hex(0x9DA3B0), hex(0x33363D), 5, 1, true});
        draw(cv, unite(circle({64, 78}, 8), roundBox({64, 92}, {4, 10}, 3)),
             {hex(0x3A3D45), hex(0x3A3D45), hex(0), 0, 1, false});
    } else if (name == "ui_joystick_base") {
        const Sdf ring = circle({64, 64}, 60);
        draw(cv, ring, {hex(0xFFFFFF), hex(0xE6E6EE), hex(0x2A2A33), 3, 0.35f, false});
        draw(cv, subtract(circle({64, 64}, 56), circle({64, 64}, 50)),
             {kWhite, kWhite, hex(0), 0, 0.45f, false});
    } else if (name == "ui_joystick_knob") {
        const Sdf knob = circle({64, 64}, 54);
        draw(cv, knob, {hex(0xFFFFFF), hex(0xD9DCE6), hex(0x2A2A33), 4, 0.92f, true});
        gleam(cv, knob, {46, 42}, 20, 0.5f);
    } else if (name == "ui_panel") {
        // The box starts 6 pixels in and its corner radius is 22, so the curve ends 28 pixels from
        // the canvas edge; nine-slice borders must be at least that wide to keep the corners
        // unstretched.
        draw(cv, roundBox({64, 64}, {58, 58}, 22),
             {hex(0xFFF7E8), hex(0xF6E7CC), hex(0x7A5434), 5, 0.97f, true});
    } else {
        throw std::out_of_range("no UI sprite \"" + std::string(name) + "\"");
    }
    return cv.toImage();
}

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<std::string>& uiSpriteNames() {
    static const std::vector<std::string> names = {
        "ui_star",    "ui_star_empty",    "ui_coin",          "ui_pause", "ui_play",  "ui_jump",  "ui_paw",
        "ui_scratch", "ui_open",          "ui_home",          "ui_next",  "ui_back",  "ui_close", "ui_video",
        "ui_lock",    "ui_joystick_base", "ui_joystick_knob", "ui_panel", "ui_board",
    };
    return names;
}

RgbaImage makeUiSprite(std::string_view name) {
    return make(name);
}

}  // namespace hc::content
