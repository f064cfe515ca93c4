/*
 * Generates the textures for rugs, floors, wallpaper, grass, the television picture and the flags
 * from formulas instead of image files. Surface patterns are small functions from a normalised
 * position to a colour; fill runs them over the pixels and makes the image opaque. Within a
 * pattern the tests go from background to detail, and a later match overwrites an earlier one, so
 * their order matters. Flags take another path: a row of kFlags picks a two-colour layout and an
 * emblem, and flag paints the field first and blends the emblem's distance shape over it. The
 * public functions map names or indices to these painters and throw for unknown ones.
 */
#include "content/textures/surfaces.hpp"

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
using paint::smoothstep;

constexpr float kTau = 6.2831853f;

// Calls colourAt(p, x, y) with p at the pixel centre, so p stays strictly between 0 and 1: at
// width 256 it runs from about 0.002 to 0.998. Patterns rely on this when they turn p into an
// array index.
template <class F>
RgbaImage fill(int w, int h, F&& colourAt) {
    paint::Canvas cv(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const vec2 p{(static_cast<float>(x) + 0.5f) / static_cast<float>(w),
                         (static_cast<float>(y) + 0.5f) / static_cast<float>(h)};
            // The clamp lets patterns multiply colours by factors above 1 without leaving the
            // valid range.
            cv.at(x, y) = vec4(glm::clamp(vec3(colourAt(p, x, y)), 0.0f, 1.0f), 1.0f);
        }
    return cv.toImage();
}

// Woven look: fine crossing threads.
float weave(int x, int y) {
    // Blocks of 2 x 2 pixels alternate between factors 1.0 and 0.86 like a chessboard.
    return 0.93f + 0.07f * (((x / 2) + (y / 2)) % 2 == 0 ? 1.0f : -1.0f);
}

RgbaImage carpet(int which) {
    switch (which) {
        case 0:  // warm red rug: cream border, a lozenge medallion, little diamonds
            return fill(256, 256, [](vec2 p, int x, int y) {
                const vec2 q = glm::abs(p - vec2(0.5f));
                // The larger axis distance gives square outlines around the centre, from 0 in the
                // middle to nearly 0.5 at the rim; the sum of both, used below, gives lozenges.
                const float edge = std::max(q.x, q.y);
                vec3 c = hex(0xB83A32);
                if (edge > 0.42f) c = hex(0xF1DDB5);
                if (edge > 0.45f && edge < 0.47f) c = hex(0x7A2420);
                const float diamond = q.x + q.y;
                // The three lozenges go from large to small, so each smaller one leaves a ring of
                // the one before.
                if (diamond < 0.3f) c = hex(0x2F4F7A);
                if (diamond < 0.22f) c = hex(0xF1DDB5);
                if (diamond < 0.12f) c = hex(0xD98A2B);
                const vec2 g = glm::fract(p * 8.0f) - vec2(0.5f);
                // The first two conditions keep the little diamonds clear of the border and the
                // medallion. One cell is 32 pixels, so a diamond reaches about 0.16 * 32 = 5
                // pixels from its centre.
                if (edge < 0.4f && diamond > 0.33f && std::abs(g.x) + std::abs(g.y) < 0.16f)
                    c = hex(0xE7B04A);
                return c * weave(x, y);
            });
        case 1:  // blue and cream rag rug in stripes
            return fill(256, 256, [](vec2 p, int x, int y) {
                const float band = std::floor(p.y * 12.0f);
                const uint32_t cols[4] = {0x4A78B8, 0xF2E9D6, 0x7FB1D9, 0xE9C46A};
                // p.y is below 1, so band runs from 0 to 11 and the four colours repeat three
                // times.
                vec3 c = hex(cols[static_cast<int>(band) % 4]);
                // The noise changes five times faster down the rug than across it, which draws it
                // out into streaks along the stripes.
                c *= 0.88f + 0.12f * paint::noise(p.x * 40.0f, p.y * 200.0f, 5);
                // About 10 pixels at either side become a cream edge; the sine repeats roughly
                // every 4 rows and looks like a fringe.
                if (p.x < 0.04f || p.x > 0.96f) c = hex(0xF2E9D6) * (0.9f + 0.1f * std::sin(p.y * 400.0f));
                return c * weave(x, y);
            });
        case 2:  // round braided rug: rings of colour
            return fill(256, 256, [](vec2 p, int x, int y) {
                const float r = glm::length(p - vec2(0.5f)) * 2.0f;
                const float a = std::atan2(p.y - 0.5f, p.x - 0.5f);
                const uint32_t cols[5] = {0xD9774B, 0xF2D7A6, 0x8FB573, 0xC65B5B, 0xF0E6D2};
                const int ring = static_cast<int>(std::floor(r * 9.0f));
                // r passes 1 towards the corners, where ring climbs to 12, so the modulo is needed
                // to stay within the five colours.
                vec3 c = hex(cols[ring % 5]);
                // The factor on the angle has to be a whole number, otherwise the braid would show
                // a seam where atan2 jumps from pi to -pi.
                const float braid = 0.5f + 0.5f * std::sin(a * 40.0f + r * 60.0f);
                c *= 0.86f + 0.14f * braid;
                return c * weave(x, y);
            });
        // Takes index 3 and any other value without a case of its own.
        default:  // green shag with a diamond trellis
            return fill(256, 256, [](vec2 p, int x, int y) {
                vec3 c = hex(0x5E9E5A);
                const float u = p.x * 6.0f, v = p.y * 6.0f;
                // u + v and u - v are constant along the two diagonals, so the smaller distance to
                // a half step draws both sets of lines. glm::fract uses floor and therefore also
                // works for negative u - v.
                const float trellis =
                    std::min(std::abs(glm::fract(u + v) - 0.5f), std::abs(glm::fract(u - v) - 0.5f));
                if (trellis < 0.05f) c = hex(0xEAD9A2);
                c *= 0.8f + 0.35f * paint::hash(x, y, 3);
                return c;
            });
    }
}

RgbaImage floorWood() {
    return fill(256, 256, [](vec2 p, int, int) {
        const float plank = std::floor(p.x * 5.0f);
        // Each plank gets its own shift, so the end joints of neighbours do not line up in one
        // row.
        const float offset = paint::hash(static_cast<int>(plank), 0, 9) * 0.9f;
        const float along = glm::fract(p.y + offset);
        vec3 c = glm::mix(hex(0xC08A55), hex(0xA6703F), paint::hash(static_cast<int>(plank), 1, 9));
        // Low frequency along the plank and high across it stretches the noise into grain; plank *
        // 7 moves to another part of the noise so the grain does not run on into the next plank.
        const float grain = paint::noise(p.x * 30.0f, p.y * 3.0f + plank * 7.0f, 13);
        c *= 0.88f + 0.2f * grain;
        const float gap = std::min(glm::fract(p.x * 5.0f), 1.0f - glm::fract(p.x * 5.0f));
        // Planks are 51 pixels wide, so the dark seam takes about one pixel on either side; the
        // end joint is about 0.006 * 256 = 1.5 pixels high.
        if (gap < 0.02f || along < 0.006f) c *= 0.55f;
        return c;
    });
}

// Count should be an even whole number: then the chequered pattern continues across the texture
// edge when repeated. An odd one would put two tiles of the same colour side by side.
RgbaImage floorTiles(uint32_t a, uint32_t b, float count) {
    return fill(256, 256, [a, b, count](vec2 p, int x, int y) {
        const vec2 g = p * count;
        const int cx = static_cast<int>(std::floor(g.x)), cy = static_cast<int>(std::floor(g.y));
        vec3 c = ((cx + cy) % 2 == 0) ? hex(a) : hex(b);
        const vec2 f = glm::fract(g);
        // Grout is a share of the tile, so it thins as count grows: about 2.2 pixels per tile side
        // at 4 tiles, 1.1 at 8.
        if (std::min({f.x, f.y, 1.0f - f.x, 1.0f - f.y}) < 0.035f) c = hex(0xD8D2C8);
        return c * (0.96f + 0.05f * paint::hash(x, y, 21));
    });
}

RgbaImage wallpaper(int which) {
    switch (which) {
        case 0:  // cream with soft stripes
            return fill(256, 256, [](vec2 p, int, int) {
                vec3 c = hex(0xF3E7CF);
                if (std::fmod(p.x * 8.0f, 1.0f) < 0.3f) c = hex(0xE9D6B4);
                return c;
            });
        case 1:  // sky blue with white dots
            return fill(256, 256, [](vec2 p, int, int) {
                vec3 c = hex(0xBFD9EC);
                vec2 g = p * 8.0f;
                // Odd rows move by half a cell to stagger the dots. With 8 rows the last is odd
                // and the first even, so the stagger holds across a vertical repeat.
                if (static_cast<int>(std::floor(g.y)) % 2) g.x += 0.5f;
                if (glm::length(glm::fract(g) - vec2(0.5f)) < 0.12f) c = hex(0xF7FBFF);
                return c;
            });
        default:  // mint with little flowers
            return fill(256, 256, [](vec2 p, int, int) {
                vec3 c = hex(0xCDEBD9);
                const vec2 f = glm::fract(p * 6.0f) - vec2(0.5f);
                const float a = std::atan2(f.y, f.x);
                const float r = glm::length(f);
                // The cosine makes the radius swing between 0.06 and 0.18 of a cell five times per
                // turn, which gives five petals.
                if (r < 0.12f + 0.06f * std::cos(a * 5.0f)) c = hex(0xF6B8C8);
                if (r < 0.05f) c = hex(0xF6D26B);
                return c;
            });
    }
}

RgbaImage grass() {
    return fill(256, 256, [](vec2 p, int x, int y) {
        const float n = paint::fbm(p.x * 8.0f, p.y * 8.0f, 31, 4, 8);
        vec3 c = glm::mix(hex(0x5C9E3F), hex(0x86C25A), n);
        // Dividing y by 3 gives runs of three pixels the same brightness, so the speckle looks
        // like short upright blades.
        c *= 0.9f + 0.18f * paint::hash(x, y / 3, 33);
        return c;
    });
}

// A cheerful cartoon on the television: sky, sun, hills and a fish-shaped cloud.
RgbaImage tvScreen() {
    return fill(256, 160, [](vec2 p, int, int) {
        vec3 c = glm::mix(hex(0x8FD3F5), hex(0xD8F1FB), p.y);
        // Scaling x by 1.6, the ratio of 256 to 160, keeps the sun round; its radius is 0.12 *
        // 160, about 19 pixels.
        if (glm::length((p - vec2(0.78f, 0.25f)) * vec2(1.6f, 1.0f)) < 0.12f) c = hex(0xFFD84A);
        // y grows downwards, so the crest is the smallest value: 0.62 at x = 0.3 here, 0.72 at x =
        // 0.8 for the nearer hill, which is painted last and so stands in front.
        const float hill1 = 0.72f - 0.1f * std::cos((p.x - 0.3f) * 5.0f);
        const float hill2 = 0.8f - 0.08f * std::cos((p.x - 0.8f) * 6.0f);
        if (p.y > hill1) c = hex(0x7BC35A);
        if (p.y > hill2) c = hex(0x5AA845);
        const vec2 f = (p - vec2(0.3f, 0.3f)) * vec2(1.6f, 1.0f);
        if (glm::length(f / vec2(0.16f, 0.07f)) < 1.0f) c = hex(0xFFFFFF);
        // The tail's tip at x = 0.2 meets the left end of the body, 0.3 - 0.16 / 1.6 = 0.2.
        if (paint::sdPolygon(p * vec2(1.6f, 1.0f),
                             {{0.2f * 1.6f, 0.3f}, {0.14f * 1.6f, 0.25f}, {0.14f * 1.6f, 0.35f}}) < 0)
            c = hex(0xFFFFFF);
        return c;
    });
}

// ---- flags ----

enum class Layout { Field, Bands, Columns, Diagonal, Border, Checker, Chevron, Waves, Dots, Rays, Quarters };
enum class Emblem { None, Paw, Fish, Heart, Star, Moon, Mouse, Bone, Yarn, Crown, Flower };

// One flag per row of kFlags, and the row number is the flag index, so inserting a row renumbers
// the flags after it. Colour b is used where the layout picks its second area, which Field never
// does; Waves uses c for stripes even without an emblem.
struct FlagDesc {
    Layout layout;
    uint32_t a, b, c;  // field colours and the emblem colour
    Emblem emblem;
};

// Made-up designs in a sweet-shop palette, each with its own layout or emblem.
const FlagDesc kFlags[kFlagCount] = {
    {Layout::Field, 0, 0, 0, Emblem::None},  // 0: no flag
    {Layout::Field, 0x9EE0C3, 0x9EE0C3, 0xFFFFFF, Emblem::Paw},
    {Layout::Bands, 0xF8B49A, 0x4DB6AC, 0xFFFFFF, Emblem::Fish},
    {Layout::Columns, 0xC9A7E8, 0xF7E27A, 0xF27BA0, Emblem::Heart},
    {Layout::Diagonal, 0x8FCBF0, 0xF58F7C, 0xFFF3B0, Emblem::Moon},
    {Layout::Border, 0xFBF1DE, 0xF27F6B, 0x8E8E99, Emblem::Mouse},
    {Layout::Checker, 0xF6B6CF, 0xFFFFFF, 0, Emblem::None},
    {Layout::Chevron, 0x4DB6AC, 0xF7E27A, 0xFFFFFF, Emblem::Bone},
    {Layout::Waves, 0x5C9BD9, 0x9FE2E8, 0xFFFFFF, Emblem::None},
    {Layout::Dots, 0x8E5AA8, 0xF6B6CF, 0, Emblem::None},
    {Layout::Rays, 0xF7A541, 0xFCD968, 0xFFFFFF, Emblem::Paw},
    {Layout::Quarters, 0x9EE0C3, 0xF8B49A, 0xF27BA0, Emblem::Heart},
    {Layout::Field, 0xF7E27A, 0xF7E27A, 0x3F7CC4, Emblem::Fish},
    {Layout::Bands, 0xF4A3B4, 0xC9A7E8, 0xFFFFFF, Emblem::Yarn},
    {Layout::Columns, 0x4DB6AC, 0xFBF1DE, 0x7A7A86, Emblem::Mouse},
    {Layout::Diagonal, 0xB5E06A, 0x8E5AA8, 0xFFFFFF, Emblem::Paw},
    {Layout::Border, 0xFFFFFF, 0xC9A7E8, 0x4DA3D9, Emblem::Fish},
    {Layout::Checker, 0x4DB6AC, 0xF7E27A, 0, Emblem::None},
    {Layout::Chevron, 0xF58F7C, 0xFBF1DE, 0xE0457B, Emblem::Heart},
    {Layout::Waves, 0xF4A3B4, 0xF8C99A, 0xF7E27A, Emblem::None},
    {Layout::Dots, 0x9EE0C3, 0xFFFFFF, 0xFFFFFF, Emblem::Paw},
    {Layout::Rays, 0x8FCBF0, 0xFFFFFF, 0xF58F7C, Emblem::Fish},
    {Layout::Quarters, 0xF7E27A, 0xC9A7E8, 0xFFB830, Emblem::Star},
    {Layout::Field, 0xF6C6D8, 0xF6C6D8, 0xFFFFFF, Emblem::Flower},
    {Layout::Field, 0xF8C99A, 0xF8C99A, 0xFFFFFF, Emblem::Bone},
    {Layout::Bands, 0x9FE2E8, 0xF58F7C, 0xFFD23F, Emblem::Crown},
    {Layout::Field, 0xC9A7E8, 0xC9A7E8, 0xFFF3B0, Emblem::Moon},
    {Layout::Checker, 0xF7A541, 0x8A5A3A, 0xE8E8EE, Emblem::Mouse},
};

// Returns a distance that is negative inside the emblem. The huge value for None means "far
// outside" and leaves nothing to draw.
float emblemSdf(Emblem e, vec2 p) {
    // p in flag pixels (128 x 80), emblem centred at (64, 40), about 44 px tall.
    const vec2 c{64, 40};
    auto u = [](float a, float b) { return std::min(a, b); };
    switch (e) {
        case Emblem::None:
            return 1e9f;
        case Emblem::Paw: {
            const vec2 q = (p - (c + vec2(0, 6))) / vec2(1.25f, 1.0f);
            float d = glm::length(q) - 11.0f;
            for (vec2 t : {vec2(-15, -6), vec2(-6, -15), vec2(6, -15), vec2(15, -6)})
                d = u(d, paint::sdCircle(p, c + t, 5.5f));
            return d;
        }
        case Emblem::Fish: {
            // Scaling by the smaller half axis makes the distance exact vertically but too small
            // sideways, so the rim around the nose comes out wider than the one above the back.
            float d = glm::length((p - vec2(58, 40)) / vec2(18, 10)) * 10.0f - 10.0f;
            d = u(d, paint::sdPolygon(p, {{74, 40}, {88, 29}, {88, 51}}));
            // The eye is cut out as a hole, after the tail has been joined on, rather than
            // painted.
            return std::max(d, -paint::sdCircle(p, {48, 37}, 2.5f));
        }
        case Emblem::Heart: {
            float d = u(paint::sdCircle(p, {56, 34}, 10), paint::sdCircle(p, {72, 34}, 10));
            return u(d, paint::sdPolygon(p, {{47.5f, 38}, {80.5f, 38}, {64, 58}}));
        }
        case Emblem::Star:
            return paint::sdPolygon(p, paint::starPoints(c + vec2(0, 2), 20, 9, 5));
        case Emblem::Moon:
            // A second disc, shifted right and up, bites into the first and leaves a crescent open
            // to the upper right.
            return std::max(paint::sdCircle(p, c, 18), -paint::sdCircle(p, c + vec2(9, -5), 15));
        case Emblem::Mouse: {
            float d = glm::length((p - vec2(64, 44)) / vec2(14, 12)) * 12.0f - 12.0f;
            d = u(d, u(paint::sdCircle(p, {51, 30}, 8), paint::sdCircle(p, {77, 30}, 8)));
            return std::max(d, -u(paint::sdCircle(p, {58, 42}, 2.2f), paint::sdCircle(p, {70, 42}, 2.2f)));
        }
        case Emblem::Bone: {
            float d = paint::sdSegment(p, {50, 40}, {78, 40}) - 5.0f;
            for (vec2 k : {vec2(48, 34), vec2(48, 46), vec2(80, 34), vec2(80, 46)})
                d = u(d, paint::sdCircle(p, k, 6.5f));
            return d;
        }
        case Emblem::Yarn: {
            float d = paint::sdCircle(p, c, 17);
            const float lines = std::abs(std::sin((p.x + p.y * 0.6f) * 0.45f));
            // Half a pixel outside the emblem is still within the 2 pixel rim that flag() draws,
            // so the threads take on the rim's darker tone.
            if (d < 0 && lines < 0.25f) d = 0.5f;  // thread lines show through
            return u(d, paint::sdSegment(p, c + vec2(12, 12), {96, 62}) - 1.6f);
        }
        case Emblem::Crown:
            return paint::sdPolygon(p,
                                    {{44, 56}, {84, 56}, {88, 26}, {76, 40}, {64, 22}, {52, 40}, {40, 26}});
        case Emblem::Flower: {
            float d = 1e9f;
            for (int i = 0; i < 5; ++i) {
                const float a = static_cast<float>(i) * kTau / 5.0f;
                // The first petal points straight up. Petals overlap their neighbours, but the
                // middle is 11 - 8 = 3 pixels outside them all and stays open.
                d = u(d, paint::sdCircle(p, c + vec2(std::sin(a), -std::cos(a)) * 11.0f, 8.0f));
            }
            return d;
        }
    }
    return 1e9f;
}

// Does not check index; makeFlagTexture does so before calling.
RgbaImage flag(int index) {
    const FlagDesc& f = kFlags[index];
    const vec3 a = hex(f.a), b = hex(f.b), e = hex(f.c);
    paint::Canvas cv(128, 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 128; ++x) {
            const vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            const vec2 n{p.x / 128.0f, p.y / 80.0f};
            bool second = false;
            switch (f.layout) {
                case Layout::Field:
                    break;
                case Layout::Bands:
                    second = n.y > 0.5f;
                    break;
                case Layout::Columns:
                    second = n.x > 0.5f;
                    break;
                case Layout::Diagonal:
                    second = n.x + n.y > 1.0f;
                    break;
                case Layout::Border:
                    // The tenth is taken per axis, so the border is about 13 pixels wide at the
                    // sides and 8 at the top and bottom.
                    second = std::min({n.x, n.y, 1 - n.x, 1 - n.y}) < 0.1f;
                    break;
                case Layout::Checker:
                    // Eight by five cells on 128 x 80 pixels are squares of 16 pixels.
                    second = (static_cast<int>(n.x * 8) + static_cast<int>(n.y * 5)) % 2 == 1;
                    break;
                case Layout::Chevron:
                    // A triangle from the left edge: its tip reaches 0.45 of the width at mid
                    // height and shrinks to nothing at the top and bottom.
                    second = n.x < 0.45f - std::abs(n.y - 0.5f) * 0.9f;
                    break;
                case Layout::Waves:
                    // Near the top the sine can make the sum slightly negative; fmod keeps the
                    // sign, so those pixels simply fall into the first colour.
                    second = std::fmod(n.y * 4.0f + 0.12f * std::sin(n.x * kTau * 2.0f), 1.0f) > 0.5f;
                    break;
                case Layout::Dots: {
                    vec2 g = vec2(n.x * 8.0f, n.y * 5.0f);
                    second = glm::length(glm::fract(g) - vec2(0.5f)) < 0.25f;
                    break;
                }
                case Layout::Rays:
                    // Adding 4 lifts the angle above zero before fmod, as atan2 goes down to -pi.
                    // Twelve whole periods per turn close without a seam, and 1.6 corrects for the
                    // flag's shape.
                    second = std::fmod((std::atan2(n.y - 0.5f, (n.x - 0.5f) * 1.6f) + 4.0f) * 12.0f / kTau,
                                       1.0f) > 0.5f;
                    break;
                case Layout::Quarters:
                    // The two tests differ in the top right and bottom left quarters, which get
                    // colour b.
                    second = (n.x > 0.5f) != (n.y > 0.5f);
                    break;
            }
            vec3 col = second ? b : a;
            // Every other stripe of colour b changes to the third colour: a sum of 0.7 stays b,
            // while 1.7 passes the 1.5 limit.
            if (f.layout == Layout::Waves &&
                std::fmod(n.y * 4.0f + 0.12f * std::sin(n.x * kTau * 2.0f), 2.0f) > 1.5f)
                col = e;
            // Cloth sheen: soft folds across the flag.
            col *= 0.93f + 0.07f * std::sin(n.x * kTau * 1.5f);
            cv.at(x, y) = vec4(col, 1.0f);
            if (f.emblem != Emblem::None) {
                const float d = emblemSdf(f.emblem, p);
                // The dark rim is the emblem grown by 2 pixels; it has to come first so that the
                // emblem covers its middle.
                cv.blend(x, y, vec4(hex(0x3A2E2A), 0.55f), paint::coverage(d - 2.0f, 1.2f));
                cv.blend(x, y, vec4(e, 1.0f), paint::coverage(d, 1.2f));
            }
        }
    return cv.toImage();
}

}  // namespace

const std::vector<std::string>& surfaceTextureNames() {
    static const std::vector<std::string> names = {
        "carpet_0",      "carpet_1",    "carpet_2",    "carpet_3",    "floor_wood", "floor_tiles",
        "floor_kitchen", "wallpaper_0", "wallpaper_1", "wallpaper_2", "grass",      "tv_screen",
    };
    return names;
}

// Must know each name listed in surfaceTextureNames(); the loop limits 4 and 3 match the numbered
// carpets and wallpapers there.
RgbaImage makeSurfaceTexture(std::string_view name) {
    for (int i = 0; i < 4; ++i)
        if (name == "carpet_" + std::to_string(i)) return carpet(i);
    for (int i = 0; i < 3; ++i)
        if (name == "wallpaper_" + std::to_string(i)) return wallpaper(i);
    if (name == "floor_wood") return floorWood();
    if (name == "floor_tiles") return floorTiles(0xF1E4CC, 0xC8734E, 4.0f);
    if (name == "floor_kitchen") return floorTiles(0xFAFAF6, 0x7FA8D1, 8.0f);
    if (name == "grass") return grass();
    if (name == "tv_screen") return tvScreen();
    throw std::out_of_range("no surface texture \"" + std::string(name) + "\"");
}

// Only builds the name and accepts any number, including 0, for which makeFlagTexture throws.
std::string flagTextureName(int index) {
    return "flag_" + std::to_string(index);
}

RgbaImage makeFlagTexture(int index) {
    // Index 0 means "no flag" and has no image, although kFlags keeps a row for it so that indices
    // match rows.
    if (index < 1 || index >= kFlagCount) throw std::out_of_range("no flag texture " + std::to_string(index));
    return flag(index);
}

}  // namespace hc::content
