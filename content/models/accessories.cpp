/*
 * Builds the meshes of wearable accessories and flag parts from code, without loading any model
 * data. The public make functions for hats, glasses, collars and pendants check a one-based index
 * against count() and hand it to a builder. The builder places coloured primitives in a Sculpt and
 * returns the result of build(). Flags work differently: they share one pole mesh, and the cloth
 * is made separately from a shape number that flagClothShape() derives from the item index. The
 * limits in count() must match the cases and colour tables in the builders, because the builders
 * pick entries by index without testing it.
 */
#include "content/models/accessories.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "content/models/shape.hpp"

namespace hc::content::accessory {

namespace {

using namespace shape;
constexpr float kPi = 3.14159265358979f;

// Index 0 stands for wearing nothing and is refused, so the valid range is 1 to count - 1; for
// hats count is 18, giving 1 to 17. Run this before a builder, since collar() and glasses()
// subtract from the index and read arrays with the result.
void check(Family f, int index) {
    if (index < 1 || index >= count(f))
        throw std::out_of_range("no " + itemName(f, index) + " to make (item 0 is nothing, the last is " +
                                std::to_string(count(f) - 1) + ")");
}

// A torus lying in the xz plane, made of coloured pieces.
void ring(Sculpt& s, float major, float minor, int pieces, const std::vector<vec4>& colours, float y = 0) {
    // Piece i spans angles a0 to a1, and the last piece ends at a full turn, which closes the
    // ring. Angle 0 points along +z, the side where front details such as the bow tie are put.
    for (int i = 0; i < pieces; ++i) {
        const float a0 = static_cast<float>(i) / static_cast<float>(pieces) * 2.0f * kPi;
        const float a1 = static_cast<float>(i + 1) / static_cast<float>(pieces) * 2.0f * kPi;
        const vec3 p0{std::sin(a0) * major, y, std::cos(a0) * major},
            p1{std::sin(a1) * major, y, std::cos(a1) * major};
        const vec3 d = p1 - p0;
        // The chord is lengthened by 8% so neighbouring straight pieces overlap and leave no
        // wedge-shaped gap at the joints. With 16 pieces and major 0.046 the chord is about 0.0179
        // and the piece about 0.0194.
        const float len = glm::length(d) * 1.08f;
        // The transforms apply from right to left: tip the cylinder, aim it along the chord, then
        // move it to the chord's midpoint. Colours repeat in order, so the list must not be empty,
        // and the number of pieces should be a multiple of its size to avoid a broken pattern at
        // the seam.
        s.add(mesh::cylinder(minor, len, 6, true), T((p0 + p1) * 0.5f) * aim(d) * Rx(90.0f),
              colours[static_cast<size_t>(i) % colours.size()]);
    }
}

// ---- hats ----

Mesh hat(int i) {
    // Hats are modelled with y up, the head opening near y = 0 and the front towards +z.
    Sculpt s;
    const vec4 white = rgb(0xF7F5EF);
    switch (i) {
        case 1:  // top hat with a red band
            s.add(mesh::cylinder(0.066f, 0.006f, 16), T({0, 0.003f, 0}), rgb(0x26252B));
            s.add(mesh::cylinder(0.042f, 0.07f, 14), T({0, 0.04f, 0}), rgb(0x2E2D35));
            // The band is 0.0435 in radius against 0.042 for the crown, so it stands just outside
            // the crown instead of being buried in it. The bands of the other hats use the same
            // small margin.
            s.add(mesh::cylinder(0.0435f, 0.014f, 14), T({0, 0.016f, 0}), rgb(0xC8383C));
            break;
        case 2:  // bowler
            s.add(mesh::cylinder(0.06f, 0.005f, 16), T({0, 0.003f, 0}), rgb(0x6B4A33));
            s.add(lathe({{0.0f, 0.05f}, {0.025f, 0.047f}, {0.04f, 0.034f}, {0.045f, 0.015f}, {0.045f, 0.0f}},
                        14),
                  mat4(1.0f), rgb(0x7A5438));
            s.add(mesh::cylinder(0.0465f, 0.008f, 14), T({0, 0.008f, 0}), rgb(0x3B2A20));
            break;
        case 3:  // wide-brimmed ranch hat
            // The brim is a thin open sheet, so it is made twice. The second copy lists the same
            // profile backwards, which turns its surface the other way, and sits 0.003 lower as
            // the underside. The straw hat in the default case does the same.
            s.add(lathe({{0.09f, 0.014f}, {0.07f, 0.004f}, {0.045f, 0.0f}}, 16, false, false), mat4(1.0f),
                  rgb(0xC89B5E));
            s.add(lathe({{0.045f, 0.0f}, {0.07f, 0.004f}, {0.09f, 0.014f}}, 16, false, false),
                  T({0, -0.003f, 0}), rgb(0xB88A50));
            s.add(lathe({{0.0f, 0.052f}, {0.03f, 0.056f}, {0.04f, 0.04f}, {0.044f, 0.0f}}, 12), mat4(1.0f),
                  rgb(0xD1A669));
            s.add(mesh::cylinder(0.0445f, 0.01f, 12), T({0, 0.01f, 0}), rgb(0x5A3A22));
            break;
        case 4: {  // striped knitted cap with a pompom
            const uint32_t cols[2] = {0xD9463F, 0xF7F5EF};
            for (int k = 0; k < 5; ++k) {
                const float y0 = static_cast<float>(k) * 0.011f, y1 = y0 + 0.011f;
                // The cap is five bands, each 0.011 high, with a radius following a quarter cosine
                // from 0.05 at the base to 0 at y = 0.055. For k = 2 the band runs from about
                // 0.040 down to 0.029. The min() keeps rounding in the last band from passing the
                // quarter turn, where the cosine would go negative.
                const float r0 = 0.05f * std::cos(y0 / 0.055f * kPi / 2),
                            r1 = 0.05f * std::cos(std::min(y1 / 0.055f, 1.0f) * kPi / 2);
                s.add(lathe({{r1, y1}, {r0, y0}}, 12, k == 4, false), mat4(1.0f), rgb(cols[k % 2]));
            }
            s.add(mesh::cylinder(0.052f, 0.012f, 12), T({0, 0.004f, 0}), rgb(0xD9463F));
            s.add(mesh::icosphere(0.016f, 1), T({0, 0.06f, 0}), white);
            break;
        }
        case 5: {  // party cone with bands and a pompom
            const uint32_t cols[4] = {0x4BA3E3, 0xF2C94C, 0xEB5E8C, 0x6FCF97};
            const mat4 tilt = Rz(-12.0f);
            for (int k = 0; k < 4; ++k) {
                const float y0 = static_cast<float>(k) * 0.024f, y1 = y0 + 0.024f;
                // The radius falls linearly to zero at 0.096, which is four bands of 0.024, so
                // changing the band count or height means changing 0.096 too. Band k = 1 runs from
                // 0.02625 to 0.0175.
                const float r0 = 0.035f * (1.0f - y0 / 0.096f), r1 = 0.035f * (1.0f - y1 / 0.096f);
                s.add(lathe({{r1, y1}, {r0, y0}}, 10, false, k == 0), tilt, rgb(cols[k]));
            }
            // The tilt is applied after the offset, so the pompom swings with the cone and stays
            // on its tip at 0.096.
            s.add(mesh::icosphere(0.012f, 1), tilt * T({0, 0.098f, 0}), rgb(0xF7F5EF));
            break;
        }
        case 6: {  // golden crown with gems
            s.add(mesh::cylinder(0.045f, 0.022f, 16, false), T({0, 0.011f, 0}), rgb(0xF2C14E));
            s.add(mesh::cylinder(0.042f, 0.022f, 16, false), T({0, 0.011f, 0}), rgb(0xD9A530));
            for (int k = 0; k < 6; ++k) {
                // Six points stand 60 degrees apart, and each gem shares the angle of its point.
                // Gems are centred at radius 0.046, just outside the 0.045 wall, so about half of
                // each one shows.
                const float a = static_cast<float>(k) / 6.0f * 2.0f * kPi;
                s.add(mesh::cone(0.012f, 0.026f, 4), T({std::sin(a) * 0.044f, 0.034f, std::cos(a) * 0.044f}),
                      rgb(0xF2C14E));
                const uint32_t gem = k % 2 ? 0xE0457B : 0x3FA7D6;
                s.add(mesh::icosphere(0.006f, 0), T({std::sin(a) * 0.046f, 0.012f, std::cos(a) * 0.046f}),
                      rgb(gem));
            }
            break;
        }
        case 7:  // cap with a visor
            s.add(lathe({{0.0f, 0.042f}, {0.03f, 0.038f}, {0.046f, 0.02f}, {0.05f, 0.0f}}, 14), mat4(1.0f),
                  rgb(0x3C6FD1));
            // The visor is a disc squeezed along z and then pushed 0.04 forward. Its rear part is
            // hidden inside the dome and its front edge reaches z = 0.04 + 0.045 * 0.8 = 0.076,
            // past the dome's 0.05.
            s.add(mesh::cylinder(0.045f, 0.004f, 12), T({0, 0.004f, 0.04f}) * S({1.0f, 1.0f, 0.8f}),
                  rgb(0x2F57A8));
            s.add(mesh::icosphere(0.007f, 0), T({0, 0.043f, 0}), rgb(0xF7F5EF));
            break;
        case 8:  // beret
            // The sphere is flattened before it is tilted. Swapping S and Rz would squash the
            // tilted shape along the world's y axis and lose the slant.
            s.add(mesh::icosphere(0.055f, 1), T({0.01f, 0.012f, 0}) * Rz(-14.0f) * S({1.0f, 0.32f, 1.0f}),
                  rgb(0xC73B4A));
            s.add(mesh::cylinder(0.004f, 0.012f, 6), T({0.005f, 0.032f, 0}), rgb(0x8E2A35));
            break;
        case 9:  // chef's hat
            s.add(mesh::cylinder(0.042f, 0.04f, 14), T({0, 0.02f, 0}), white);
            for (int k = 0; k < 5; ++k) {
                const float a = static_cast<float>(k) / 5.0f * 2.0f * kPi;
                s.add(mesh::icosphere(0.028f, 1), T({std::sin(a) * 0.024f, 0.052f, std::cos(a) * 0.024f}),
                      white);
            }
            s.add(mesh::icosphere(0.03f, 1), T({0, 0.064f, 0}), white);
            break;
        case 10: {  // wizard hat with stars
            s.add(mesh::cylinder(0.075f, 0.005f, 16), T({0, 0.003f, 0}), rgb(0x5B3E96));
            s.add(mesh::cone(0.042f, 0.12f, 12), T({0, 0.06f, 0}) * Rx(-8.0f), rgb(0x6A4BAE));
            for (vec3 p :
                 {vec3(0.02f, 0.04f, 0.03f), vec3(-0.018f, 0.07f, 0.02f), vec3(0.004f, 0.1f, 0.012f)})
                s.add(mesh::icosphere(0.006f, 0), T(p), rgb(0xF6D74A));
            break;
        }
        case 11:  // winter hat with a fluffy trim and pompom
            s.add(mesh::cone(0.045f, 0.09f, 12), T({0, 0.045f, -0.01f}) * Rx(-35.0f), rgb(0xD8353B));
            s.add(mesh::torus(0.045f, 0.012f, 14, 6), T({0, 0.006f, 0}), white);
            s.add(mesh::icosphere(0.015f, 1), T({0, 0.08f, -0.06f}), white);
            break;
        case 12:  // horned helmet
            s.add(lathe({{0.0f, 0.045f}, {0.03f, 0.04f}, {0.046f, 0.02f}, {0.048f, 0.0f}}, 12), mat4(1.0f),
                  rgb(0x9AA3AE));
            s.add(mesh::cylinder(0.049f, 0.01f, 12), T({0, 0.005f, 0}), rgb(0x8A6A3A));
            // The sign of side mirrors both the position and the lean, so one set of numbers gives
            // a matching pair of horns that both point outward.
            for (float side : {-1.0f, 1.0f})
                s.add(mesh::cone(0.012f, 0.05f, 8), T({side * 0.05f, 0.035f, 0}) * Rz(side * -55.0f),
                      rgb(0xF1E6CF));
            break;
        case 13: {  // propeller cap
            const uint32_t cols[4] = {0xE84B4B, 0xF2C94C, 0x4B8DE8, 0x5CC46A};
            // Each pass builds the whole dome in one colour and keeps a quarter of it, so the four
            // passes together cover the dome once without overlap. With 16 segments around, each
            // colour gets four.
            for (int k = 0; k < 4; ++k) {
                Sculpt q;
                q.add(lathe({{0.0f, 0.04f}, {0.03f, 0.036f}, {0.046f, 0.018f}, {0.048f, 0.0f}}, 16),
                      mat4(1.0f), rgb(cols[k]));
                // One quarter of the dome per colour: keep the triangles whose centre lies in it.
                Mesh m = q.build();
                Mesh part;
                // This reads vertices directly in groups of three instead of going through the
                // indices, so it depends on build() returning unshared vertices in triangle order.
                for (size_t t = 0; t < m.triangleCount(); ++t) {
                    const vec3 c = (m.vertices[t * 3].position + m.vertices[t * 3 + 1].position +
                                    m.vertices[t * 3 + 2].position) /
                                   3.0f;
                    // Adding pi moves the atan2 result into 0 to 2 pi, and dividing by a quarter
                    // turn gives the quadrant. A centre with x = z > 0 gives 5/4 pi, then 2.5,
                    // then quadrant 2, which is blue. The % 4 folds an angle of exactly 2 pi back
                    // to quadrant 0, as otherwise that triangle would match no colour and leave a
                    // hole.
                    const float a = std::atan2(c.x, c.z) + kPi;
                    if (static_cast<int>(a / (kPi / 2)) % 4 == k)
                        for (int v = 0; v < 3; ++v) {
                            // The index is taken before the vertex is added, so it equals the
                            // position that the vertex is about to get.
                            part.indices.push_back(static_cast<uint32_t>(part.vertices.size()));
                            part.vertices.push_back(m.vertices[t * 3 + static_cast<size_t>(v)]);
                        }
                }
                s.add(part);
            }
            s.add(mesh::cylinder(0.003f, 0.02f, 6), T({0, 0.05f, 0}), rgb(0x555555));
            s.add(mesh::box({0.09f, 0.003f, 0.014f}), T({0, 0.06f, 0}) * Ry(30.0f), rgb(0xF2C94C));
            break;
        }
        case 14: {  // flower crown
            s.add(mesh::torus(0.044f, 0.005f, 16, 5), T({0, 0.006f, 0}), rgb(0x5E9E4A));
            const uint32_t cols[3] = {0xF6A8C0, 0xFFF2A8, 0xC9A7E8};
            for (int k = 0; k < 9; ++k) {
                // Nine flowers stand 40 degrees apart. Nine is a multiple of the three colours, so
                // the pattern also holds where the last flower meets the first.
                const float a = static_cast<float>(k) / 9.0f * 2.0f * kPi;
                const vec3 at{std::sin(a) * 0.045f, 0.01f, std::cos(a) * 0.045f};
                s.add(mesh::icosphere(0.011f, 0), T(at) * S({1.0f, 0.6f, 1.0f}), rgb(cols[k % 3]));
                s.add(mesh::icosphere(0.004f, 0), T(at + vec3(0, 0.006f, 0)), rgb(0xF2B63B));
            }
            break;
        }
        case 15:  // long-eared headband
            s.add(mesh::torus(0.047f, 0.004f, 16, 4), T({0, 0.004f, 0}) * Rx(90.0f) * S({1.0f, 1.0f, 0.5f}),
                  rgb(0xF4F0F4));
            for (float side : {-1.0f, 1.0f}) {
                s.add(mesh::icosphere(0.02f, 1),
                      T({side * 0.025f, 0.055f, 0}) * Rz(side * -12.0f) * S({0.55f, 2.2f, 0.3f}),
                      rgb(0xF4F0F4));
                // The pink inner ear is smaller but moved 0.004 forward. Its front reaches 0.004 +
                // 0.014 * 0.3 = 0.0082 against 0.006 for the outer ear, so it shows from the front
                // only.
                s.add(mesh::icosphere(0.014f, 1),
                      T({side * 0.025f, 0.055f, 0.004f}) * Rz(side * -12.0f) * S({0.5f, 2.1f, 0.3f}),
                      rgb(0xF5B6C8));
            }
            break;
        case 16:  // tricorn with a golden trim
            for (int k = 0; k < 3; ++k) {
                const float a = static_cast<float>(k) / 3.0f * 360.0f;
                // The panel is tilted and moved to the front first, and Ry swings it round the
                // head last. The three turns of 120 degrees therefore form a triangle around the
                // crown.
                s.add(mesh::box({0.1f, 0.03f, 0.008f}), Ry(a) * T({0, 0.02f, 0.034f}) * Rx(-18.0f),
                      rgb(0x26252B));
                s.add(mesh::box({0.1f, 0.004f, 0.009f}), Ry(a) * T({0, 0.036f, 0.032f}) * Rx(-18.0f),
                      rgb(0xE1B84B));
            }
            s.add(lathe({{0.0f, 0.04f}, {0.03f, 0.036f}, {0.042f, 0.0f}}, 10), mat4(1.0f), rgb(0x2E2D35));
            break;
        // Any index without a case of its own ends here, so a new hat needs its case above as well
        // as a higher limit in count().
        default:  // 17: straw sun hat with a ribbon
            s.add(lathe({{0.1f, 0.006f}, {0.07f, 0.01f}, {0.044f, 0.006f}}, 18, false, false), mat4(1.0f),
                  rgb(0xEED28A));
            s.add(lathe({{0.044f, 0.006f}, {0.07f, 0.01f}, {0.1f, 0.006f}}, 18, false, false),
                  T({0, -0.003f, 0}), rgb(0xD9BA6E));
            s.add(lathe({{0.0f, 0.045f}, {0.035f, 0.042f}, {0.043f, 0.0f}}, 14), mat4(1.0f), rgb(0xF1D892));
            s.add(mesh::cylinder(0.0445f, 0.012f, 14), T({0, 0.012f, 0}), rgb(0x5FB3A1));
            break;
    }
    return s.build();
}

// ---- glasses ----

std::vector<vec2> lensOutline(int shape, float r) {
    // The outline lies in the xy plane around the origin, with r as the nominal radius and +x as
    // the outer side of the right lens.
    std::vector<vec2> out;
    auto poly = [&](int n, float rot, vec2 scale) {
        for (int k = 0; k < n; ++k) {
            // The start angle decides how the polygon sits. For the square, a quarter pi puts the
            // corners on the diagonals and keeps the sides level; after scaling, the first corner
            // is at about (0.88 r, 0.67 r).
            const float a = rot + static_cast<float>(k) / static_cast<float>(n) * 2.0f * kPi;
            out.push_back(vec2(std::cos(a), std::sin(a)) * r * scale);
        }
    };
    switch (shape) {
        case 0:
            poly(14, 0, {1.0f, 1.0f});
            break;  // round
        case 1:
            poly(4, kPi / 4, {1.25f, 0.95f});
            break;  // square
        case 2:     // aviator drop
            for (int k = 0; k < 14; ++k) {
                const float a = static_cast<float>(k) / 14.0f * 2.0f * kPi;
                // Only the lower half is stretched, which gives the drop shape. The halves join
                // without a step because the sine is zero where the factor changes.
                const float stretch = std::sin(a) < 0 ? 1.35f : 0.9f;
                out.push_back({std::cos(a) * r * 1.1f, std::sin(a) * r * stretch});
            }
            break;
        case 3:  // cat-eye: raised outer corners
            for (int k = 0; k < 14; ++k) {
                const float a = static_cast<float>(k) / 14.0f * 2.0f * kPi;
                vec2 p{std::cos(a) * r * 1.2f, std::sin(a) * r * 0.8f};
                // Only the upper outer quarter is lifted, and the lift grows with x from nothing
                // at the middle towards half of r at the edge. Point k = 1 goes from about 0.35 r
                // up to 0.80 r.
                if (p.x > 0 && p.y > 0) p.y += r * 0.5f * p.x / (r * 1.2f);
                out.push_back(p);
            }
            break;
        case 4:  // heart
            for (int k = 0; k < 20; ++k) {
                const float t = static_cast<float>(k) / 20.0f * 2.0f * kPi;
                // The exponent is a whole number, so pow is defined for the negative sines in the
                // second half of the curve.
                const float x = 16 * std::pow(std::sin(t), 3.0f);
                const float y =
                    13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
                // The raw curve reaches down to y = -17 at t = pi. Adding 2 roughly centres it,
                // and dividing by 15 puts the lower tip exactly at -r.
                out.push_back(vec2(x, y + 2.0f) * (r / 15.0f));
            }
            break;
        case 5:  // star
            for (int k = 0; k < 10; ++k) {
                const float a = kPi / 2 + static_cast<float>(k) / 10.0f * 2.0f * kPi;
                // Even points are outer tips and odd points are inner corners, so the point count
                // must stay even. Starting at half pi makes the first tip point straight up.
                const float rr = k % 2 ? r * 0.55f : r * 1.25f;
                out.push_back(vec2(std::cos(a), std::sin(a)) * rr);
            }
            break;
        case 6:
            poly(6, 0, {1.1f, 1.0f});
            break;  // hexagon
        case 7:
            poly(14, 0, {1.3f, 0.75f});
            break;  // wide oval
        // Shape 8 is the one that arrives here, as glasses() maps 9 and 10 to other outlines
        // before the call.
        default:
            poly(8, kPi / 8, {1.0f, 1.0f});
            break;  // octagon
    }
    return out;
}

// Moves each point away from the centroid by a fixed distance, which gives a rim of similar width
// on long and short shapes, unlike scaling. A point 0.017 from the centre with by = 0.004 ends at
// 0.021. Order and count are kept, a point on the centroid stays put, and the list must not be
// empty because its size is a divisor.
std::vector<vec2> grow(const std::vector<vec2>& pts, float by) {
    std::vector<vec2> out;
    vec2 c(0.0f);
    for (const vec2& p : pts) c += p;
    c /= static_cast<float>(pts.size());
    for (const vec2& p : pts) {
        const vec2 d = p - c;
        const float len = glm::length(d);
        out.push_back(c + (len > 0 ? d / len * (len + by) : d));
    }
    return out;
}

Mesh glasses(int i) {
    // 11 frame shapes, each in three colourways.
    const int shape = (i - 1) % 11;
    // Indices 1 to 33 run through the 11 shapes, then start again in the next colourway. Index 25
    // gives shape 24 % 11 = 2 and way 24 / 11 = 2, an aviator with a dark frame and green lenses.
    const int way = (i - 1) / 11;
    struct Way {
        uint32_t frame, lensL, lensR;
    };
    // Rows are colourways and columns are shapes, in the order used by lensOutline(). Column 9
    // holds the pairs whose left and right lenses differ.
    const Way ways[3][11] = {
        {{0x222228, 0x3B4A5A, 0x3B4A5A},
         {0x222228, 0x4A5560, 0x4A5560},
         {0xD4AF37, 0x3E6E8E, 0x3E6E8E},
         {0xE0457B, 0x2F2A3A, 0x2F2A3A},
         {0xE23B5A, 0xF48FB1, 0xF48FB1},
         {0xF2C94C, 0x7A4FB0, 0x7A4FB0},
         {0x8A8F98, 0x9FD3E8, 0x9FD3E8},
         {0x6B4A33, 0x8A6A3A, 0x8A6A3A},
         {0x3FB8AF, 0x1F3A3A, 0x1F3A3A},
         {0xF7F5EF, 0xE84B4B, 0x4B8DE8},
         {0xF2A541, 0xFFE08A, 0xFFE08A}},
        {{0xD4AF37, 0x9FD3E8, 0x9FD3E8},
         {0xE84B4B, 0x2A2A30, 0x2A2A30},
         {0x8A8F98, 0x6B3F2A, 0x6B3F2A},
         {0x7A4FB0, 0xC9A7E8, 0xC9A7E8},
         {0x3C6FD1, 0x9FD3E8, 0x9FD3E8},
         {0x5CC46A, 0xF2E66B, 0xF2E66B},
         {0xE0457B, 0x2F2A3A, 0x2F2A3A},
         {0x222228, 0xF2A541, 0xF2A541},
         {0xF2C94C, 0x2A6A7A, 0x2A6A7A},
         {0x222228, 0x5CC46A, 0xE0457B},
         {0x9AA3AE, 0x3B4A5A, 0x3B4A5A}},
        {{0xF48FB1, 0x7A4FB0, 0x7A4FB0},
         {0x3FB8AF, 0x1F3A3A, 0x1F3A3A},
         {0x222228, 0x2E7D32, 0x2E7D32},
         {0xF7F5EF, 0x4B8DE8, 0x4B8DE8},
         {0xF2C94C, 0xE84B4B, 0xE84B4B},
         {0xE84B4B, 0x222228, 0x222228},
         {0x6B4A33, 0xF2A541, 0xF2A541},
         {0x5CC46A, 0x1F3A3A, 0x1F3A3A},
         {0xF48FB1, 0xFFF2A8, 0xFFF2A8},
         {0x7A4FB0, 0xF2C94C, 0x3FB8AF},
         {0xE0457B, 0x9FD3E8, 0x9FD3E8}},
    };
    const Way& w = ways[way][shape];
    const float r = 0.017f, sep = 0.031f;
    Sculpt s;
    const int outline = shape == 9 ? 1 : shape;  // the two-colour pairs use square lenses
    // Goggles, shape 10, borrow the round outline; passed on unchanged they would get the octagon
    // from the default case.
    const auto lens = lensOutline(outline == 10 ? 0 : outline, r);
    for (int side = 0; side < 2; ++side) {
        const float sx = side == 0 ? -sep : sep;
        // Mirror the outline for the left lens so cat-eye corners point outward.
        std::vector<vec2> l = lens;
        if (side == 0)
            for (vec2& p : l) p.x = -p.x;
        // Mirroring reverses the direction in which the points run round the outline. Reversing
        // the list restores it, so extrude() gets the same winding for both lenses.
        if (side == 0) std::reverse(l.begin(), l.end());
        // The frame is a solid plate, not a hollow rim. The lens is therefore thicker and pushed
        // forward, so its face stands out in front of the plate instead of vanishing inside it.
        s.add(extrude(grow(l, 0.004f), 0.004f), T({sx, 0, 0}), rgb(w.frame));
        s.add(extrude(l, 0.0055f), T({sx, 0, 0.0012f}), rgb(side == 0 ? w.lensL : w.lensR));
        s.add(mesh::box({0.004f, 0.004f, 0.07f}),
              T({side == 0 ? -sep - r * 1.25f : sep + r * 1.25f, 0.004f, -0.036f}), rgb(w.frame));
    }
    // The bridge length is the gap between two lenses of radius r: 0.062 - 0.034 = 0.028.
    s.add(mesh::box({sep * 2 - r * 2.0f, 0.004f, 0.004f}), T({0, 0.006f, 0}), rgb(w.frame));
    if (shape == 10) {  // goggles: a strap round the head
        s.add(mesh::torus(0.07f, 0.004f, 16, 4), T({0, 0, -0.06f}) * S({1.0f, 1.0f, 0.9f}), rgb(w.frame));
    }
    return s.build();
}

// ---- collars ----

Mesh collar(int i) {
    // Each style owns a run of indices and returns at its end, so the tests must stay in rising
    // order. The style's first index is subtracted to reach its colours: index 14 passes the tests
    // for 8 and 12, falls under 15 and reads base[1]. Adding a colour to one style shifts the
    // indices of all later ones.
    const float major = 0.046f, minor = 0.0065f;
    Sculpt s;
    const uint32_t plain[8] = {0xD8353B, 0x3C6FD1, 0x5CC46A, 0xF2C94C,
                               0xE0457B, 0x7A4FB0, 0xF2A541, 0x2B2B31};
    if (i <= 8) {
        ring(s, major, minor, 16, {rgb(plain[i - 1])});
        s.add(mesh::icosphere(0.006f, 0), T({0, 0, major + minor}),
              rgb(0xD4AF37));  // the ring the pendant hangs from
        return s.build();
    }
    if (i <= 12) {  // stripes
        const uint32_t pairs[4][2] = {
            {0xD8353B, 0xF7F5EF}, {0x3C6FD1, 0xF2C94C}, {0x5CC46A, 0xF48FB1}, {0x2B2B31, 0xF2A541}};
        // Sixteen pieces with two colours alternate evenly, so no two equal pieces meet at the
        // seam.
        ring(s, major, minor, 16, {rgb(pairs[i - 9][0]), rgb(pairs[i - 9][1])});
        return s.build();
    }
    if (i <= 15) {  // studded
        const uint32_t base[3] = {0x2B2B31, 0x6B3F2A, 0xB0213A};
        ring(s, major, minor * 1.2f, 16, {rgb(base[i - 13])});
        for (int k = 0; k < 10; ++k) {
            const float a = static_cast<float>(k) / 10.0f * 2.0f * kPi;
            // The stud centres lie at 0.0525, inside the thickened band's outer edge of 0.0538.
            // The bases are sunk in the band while the tips point straight outward.
            s.add(mesh::cone(0.004f, 0.007f, 5),
                  T({std::sin(a) * (major + minor), 0, std::cos(a) * (major + minor)}) *
                      aim({std::sin(a), 0, std::cos(a)}) * Rx(90.0f),
                  rgb(0xD9DDE3));
        }
        return s.build();
    }
    if (i <= 18) {  // bow tie in front
        const uint32_t bows[3] = {0xD8353B, 0x2B2B31, 0x3C6FD1};
        ring(s, major, minor * 0.8f, 16, {rgb(bows[i - 16])});
        const vec4 c = rgb(bows[i - 16]);
        // The two cones are turned by opposite quarter turns so that their tips point at each
        // other behind the knot. They are flattened along z first, which keeps the bow thin from
        // front to back.
        for (float side : {-1.0f, 1.0f})
            s.add(mesh::cone(0.016f, 0.026f, 4),
                  T({side * 0.014f, -0.004f, major + 0.006f}) * Rz(side * 90.0f) * S({1.0f, 1.0f, 0.45f}), c);
        s.add(mesh::icosphere(0.007f, 0), T({0, -0.004f, major + 0.009f}), c * 0.8f);
        return s.build();
    }
    if (i <= 21) {  // bandana: a cloth triangle hanging in front
        const uint32_t cloth[3][2] = {{0xD8353B, 0xF7F5EF}, {0x3C6FD1, 0xF7F5EF}, {0xF2C94C, 0x5E9E4A}};
        ring(s, major, minor, 16, {rgb(cloth[i - 19][0])});
        s.add(extrude({{-0.045f, 0.0f}, {0.045f, 0.0f}, {0.0f, -0.055f}}, 0.004f),
              T({0, 0.002f, major + 0.004f}) * Rx(-20.0f), rgb(cloth[i - 19][0]));
        for (vec2 d : {vec2(-0.015f, -0.012f), vec2(0.014f, -0.014f), vec2(0.0f, -0.03f)})
            s.add(mesh::icosphere(0.0045f, 0), T({d.x, d.y + 0.002f, major + 0.008f}) * S({1.0f, 1.0f, 0.4f}),
                  rgb(cloth[i - 19][1]));
        return s.build();
    }
    if (i <= 23) {  // ruffle
        const uint32_t ruff[2] = {0xF7F5EF, 0xF48FB1};
        for (int k = 0; k < 16; ++k) {
            const float a = static_cast<float>(k) / 16.0f * 2.0f * kPi;
            // The downward part of -0.35 makes the petals droop by about 19 degrees. The vector is
            // longer than 1, as are few of the directions given to aim() elsewhere; here it only
            // sets a direction.
            const vec3 out{std::sin(a), -0.35f, std::cos(a)};
            s.add(mesh::cone(0.012f, 0.022f, 5),
                  T({std::sin(a) * major, 0, std::cos(a) * major}) * aim(out) * Rx(90.0f), rgb(ruff[i - 22]));
        }
        ring(s, major, minor * 0.8f, 16, {rgb(ruff[i - 22]) * 0.9f});
        return s.build();
    }
    // pearls
    const uint32_t pearl[2] = {0xF4EEE6, 0xF2C6D2};
    // Neighbouring pearls are about 0.0144 apart, slightly less than their diameter of 0.015, so
    // they sit against each other. Fewer or smaller pearls would leave gaps, as no ring runs
    // beneath them.
    for (int k = 0; k < 20; ++k) {
        const float a = static_cast<float>(k) / 20.0f * 2.0f * kPi;
        s.add(mesh::icosphere(0.0075f, 1), T({std::sin(a) * major, 0, std::cos(a) * major}),
              rgb(pearl[i - 24]));
    }
    return s.build();
}

// ---- pendants ----

Mesh pendant(int i) {
    Sculpt s;
    s.add(mesh::torus(0.004f, 0.0013f, 8, 4), T({0, -0.003f, 0}) * Rx(90.0f), rgb(0xC9CDD6));  // the loop
    // The origin is the point the pendant hangs from. Each case models its body around its own
    // centre and multiplies by this transform, which drops it 0.018 below and a little in front of
    // the loop.
    const mat4 at = T({0, -0.018f, 0.004f});
    switch (i) {
        case 1:  // bell
            s.add(lathe({{0.0f, 0.012f}, {0.007f, 0.01f}, {0.01f, 0.0f}, {0.013f, -0.01f}}, 10), at,
                  rgb(0xF2C14E));
            s.add(mesh::icosphere(0.004f, 0), at * T({0, -0.011f, 0}), rgb(0xB8892E));
            break;
        case 2:
            s.add(extrude({{0, -0.014f},
                           {0.014f, 0.002f},
                           {0.01f, 0.012f},
                           {0.004f, 0.012f},
                           {0, 0.006f},
                           {-0.004f, 0.012f},
                           {-0.01f, 0.012f},
                           {-0.014f, 0.002f}},
                          0.006f),
                  at, rgb(0xE23B5A));
            break;
        case 3: {
            std::vector<vec2> st;
            for (int k = 0; k < 10; ++k) {
                const float a = kPi / 2 + static_cast<float>(k) / 10.0f * 2.0f * kPi;
                st.push_back(vec2(std::cos(a), std::sin(a)) * (k % 2 ? 0.007f : 0.016f));
            }
            s.add(extrude(st, 0.006f), at, rgb(0xF6D74A));
            break;
        }
        case 4:  // fish
            s.add(mesh::icosphere(0.011f, 1), at * S({1.3f, 0.7f, 0.5f}), rgb(0x4B8DE8));
            // The tail starts at x = 0.012 while the stretched body reaches 0.011 * 1.3 = 0.0143,
            // so the two overlap and stay joined.
            s.add(extrude({{0.012f, 0}, {0.022f, 0.008f}, {0.022f, -0.008f}}, 0.004f), at, rgb(0x3C6FD1));
            break;
        case 5:  // bone
            s.add(mesh::box({0.022f, 0.006f, 0.005f}), at, rgb(0xF4EEE6));
            for (vec2 k :
                 {vec2(-0.012f, 0.004f), vec2(-0.012f, -0.004f), vec2(0.012f, 0.004f), vec2(0.012f, -0.004f)})
                s.add(mesh::icosphere(0.0045f, 0), at * T({k.x, k.y, 0}), rgb(0xF4EEE6));
            break;
        case 6: {  // crescent moon
            std::vector<vec2> moon;
            for (int k = 0; k <= 10; ++k) {
                const float a = -kPi * 0.8f + static_cast<float>(k) / 10.0f * kPi * 1.6f;
                moon.push_back(vec2(std::sin(a), std::cos(a)) * 0.015f);
            }
            // The inner edge is walked backwards so that both arcs form one closed outline without
            // crossing. It is narrower and shifted by 0.004 in x, which leaves a thickness of
            // about 0.010 on the left and 0.002 on the right. A larger shift would push it through
            // the outer edge.
            for (int k = 10; k >= 0; --k) {
                const float a = -kPi * 0.7f + static_cast<float>(k) / 10.0f * kPi * 1.4f;
                moon.push_back(vec2(std::sin(a) * 0.009f + 0.004f, std::cos(a) * 0.011f));
            }
            s.add(extrude(moon, 0.005f), at, rgb(0xDDE3EA));
            break;
        }
        case 7:  // coin
            s.add(mesh::cylinder(0.014f, 0.004f, 12), at * Rx(90.0f), rgb(0xF2C14E));
            // The inner disc is narrower but thicker, 0.005 against 0.004, so it shows as a raised
            // face on both sides of the coin.
            s.add(mesh::cylinder(0.01f, 0.005f, 12), at * Rx(90.0f), rgb(0xE0A530));
            break;
        case 8:  // paw
            s.add(mesh::icosphere(0.008f, 1), at * T({0, -0.003f, 0}) * S({1.2f, 1.0f, 0.5f}), rgb(0xF5A3B5));
            for (vec2 k :
                 {vec2(-0.009f, 0.006f), vec2(-0.003f, 0.01f), vec2(0.003f, 0.01f), vec2(0.009f, 0.006f)})
                s.add(mesh::icosphere(0.0035f, 0), at * T({k.x, k.y, 0}), rgb(0xF5A3B5));
            break;
        case 9:
            s.add(mesh::icosphere(0.012f, 0), at * S({0.8f, 1.2f, 0.6f}), rgb(0x6FD3E8));
            break;  // diamond
        case 10:    // clover
            // The leaf is flattened, moved out from the centre and only then rotated, so the four
            // turns spread the leaves around the middle. The flower below uses the same order with
            // five turns of 72 degrees.
            for (float a : {0.0f, 90.0f, 180.0f, 270.0f})
                s.add(mesh::icosphere(0.007f, 1), at * Rz(a) * T({0, 0.006f, 0}) * S({1.0f, 1.0f, 0.4f}),
                      rgb(0x5CC46A));
            break;
        case 11:
            s.add(mesh::icosphere(0.011f, 1), at * S({1.0f, 1.0f, 0.7f}), rgb(0x9A5CD6));
            break;  // round gem
        case 12:    // drop
            s.add(mesh::icosphere(0.01f, 1), at * T({0, -0.004f, 0}), rgb(0x4BA3E3));
            // The cone's base sits 0.003 above the sphere's centre, where the sphere is about
            // 0.0095 wide in radius. That matches the cone's radius, so the outline runs on
            // without a step.
            s.add(mesh::cone(0.0095f, 0.014f, 8), at * T({0, 0.006f, 0}), rgb(0x4BA3E3));
            break;
        case 13:  // flower
            for (int k = 0; k < 5; ++k)
                s.add(mesh::icosphere(0.006f, 0),
                      at * Rz(static_cast<float>(k) * 72.0f) * T({0, 0.007f, 0}) * S({1.0f, 1.0f, 0.4f}),
                      rgb(0xF6A8C0));
            s.add(mesh::icosphere(0.004f, 0), at * T({0, 0, 0.002f}), rgb(0xF2B63B));
            break;
        case 14:
            s.add(extrude({{0.004f, 0.016f},
                           {-0.008f, -0.002f},
                           {0.0f, -0.002f},
                           {-0.004f, -0.016f},
                           {0.008f, 0.002f},
                           {0.0f, 0.002f}},
                          0.005f),
                  at, rgb(0xF6D74A));
            break;  // bolt
        case 15:    // round name tag
            s.add(mesh::cylinder(0.013f, 0.003f, 12), at * Rx(90.0f), rgb(0xC9CDD6));
            // The bar reaches 0.003 in front, past the disc's 0.0015, but only 0.001 behind, so it
            // shows on the front face alone.
            s.add(mesh::box({0.012f, 0.002f, 0.004f}), at * T({0, 0, 0.001f}), rgb(0x6A7080));
            break;
        default:  // 16: acorn
            s.add(mesh::icosphere(0.009f, 1), at * T({0, -0.004f, 0}) * S({1.0f, 1.2f, 1.0f}), rgb(0xC98B4A));
            s.add(mesh::icosphere(0.0095f, 1), at * T({0, 0.004f, 0}) * S({1.05f, 0.6f, 1.05f}),
                  rgb(0x7A5230));
            break;
    }
    return s.build();
}

}  // namespace

// The counts include item 0, so each is one more than the number of real items: 34 for glasses is
// 11 shapes times 3 colourways plus 1. Raise a count only together with the builder's cases or
// tables.
int count(Family f) {
    switch (f) {
        case Family::Hats:
            return 18;
        case Family::Glasses:
            return 34;
        case Family::Flags:
            return 28;
        case Family::Collars:
            return 26;
        case Family::Pendants:
            return 17;
    }
    return 0;
}

// The match is exact, including case. When nothing matches, out keeps its previous value, so
// callers must look at the result first.
bool familyFromName(std::string_view name, Family& out) {
    const std::pair<const char*, Family> names[] = {{"hats", Family::Hats},
                                                    {"glasses", Family::Glasses},
                                                    {"flags", Family::Flags},
                                                    {"collars", Family::Collars},
                                                    {"pendants", Family::Pendants}};
    for (auto& [n, f] : names)
        if (name == n) {
            out = f;
            return true;
        }
    return false;
}

// The stem is picked by the enum's numeric value, so the order here must follow the order of
// Family. The index is not checked, which lets check() use this function to name an invalid item
// in its error.
std::string itemName(Family f, int index) {
    static const char* stems[] = {"hat_", "glasses_", "flag_", "collar_", "pendant_"};
    return stems[static_cast<int>(f)] + std::to_string(index);
}

// All flags share one pole mesh, so the index is ignored for them.
std::string meshName(Family f, int index) {
    if (f == Family::Flags) return "flag_pole";
    return itemName(f, index);
}

// Shapes repeat every three items: index 1 is the pennant, 2 the swallowtail and 3 the plain
// sheet. For the valid indices this stays within the 0 to 2 that makeFlagCloth() accepts.
int flagClothShape(int index) {
    return index % 3;
}

// Without the check, index 0 would fall into the default case of hat() and come back as a straw
// hat.
Mesh makeHat(int index) {
    check(Family::Hats, index);
    return hat(index);
}
Mesh makeGlasses(int index) {
    check(Family::Glasses, index);
    return glasses(index);
}
Mesh makeCollar(int index) {
    check(Family::Collars, index);
    return collar(index);
}
Mesh makePendant(int index) {
    check(Family::Pendants, index);
    return pendant(index);
}

// The pole stands on y = 0 and runs up the y axis. makeFlagCloth() relies on its height of 0.2 and
// radius of 0.003 to place the cloth beside it, so change them together.
Mesh makeFlagPole() {
    Sculpt s;
    s.add(mesh::cylinder(0.003f, 0.2f, 6), T({0, 0.1f, 0}), rgb(0x8A6A3A));
    s.add(mesh::icosphere(0.007f, 1), T({0, 0.202f, 0}), rgb(0xF2C14E));
    return s.build();
}

Mesh makeFlagCloth(int shape) {
    if (shape < 0 || shape > 2) throw std::out_of_range("no flag cloth shape " + std::to_string(shape));
    // A gently waving sheet in the yz plane: u from the pole (0) to the free end (1), v up.
    const int nu = 8, nv = 3;
    // The cloth covers y from 0.134 to 0.196, just below the top of the pole.
    const float len = 0.095f, h = 0.062f, top = 0.196f;
    Mesh front;
    for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i) {
            const float u = static_cast<float>(i) / nu, v = static_cast<float>(j) / nv;
            float y = top - h + v * h;
            // The height shrinks around the middle line, so the pennant's free end is centred and
            // still 8% of full height, about 0.005, instead of a single point with collapsed
            // triangles.
            if (shape == 1) y = top - h * 0.5f + (v - 0.5f) * h * (1.0f - u * 0.92f);  // pennant narrows
            // The flare starts from zero at u = 0.75 and adds about 0.0093 above and below at the
            // free end.
            if (shape == 2 && u > 0.75f) y += (v - 0.5f) * h * (u - 0.75f) * 1.2f;     // swallowtail flares
            float z = -u * len;
            // Only the last column passes u > 0.99. Its two inner vertices move back by 0.18 * 2/3
            // = 0.12 of the length while the corners stay. The columns are 0.125 apart, so a
            // deeper notch or more columns would fold the cloth over itself.
            if (shape == 2 && u > 0.99f) z += len * 0.18f * (1.0f - std::abs(v - 0.5f) * 2.0f);  // the notch
            Vertex vx;
            // Multiplying the wave by u holds the cloth still at the pole and lets it swing more
            // further out. The offset of 0.003 in z is the pole's radius, so the cloth starts at
            // its surface.
            vx.position = {0.012f * std::sin(u * kPi * 2.0f) * u, y, z - 0.003f};
            vx.normal = {1, 0, 0};
            vx.uv = {u, v};
            front.vertices.push_back(vx);
        }
    for (uint32_t j = 0; j < static_cast<uint32_t>(nv); ++j)
        for (uint32_t i = 0; i < static_cast<uint32_t>(nu); ++i) {
            // Rows hold nu + 1 vertices, so c is the vertex above a. The first cell has a = 0, b =
            // 1, c = 9, d = 10 and gives the triangles 0, 9, 1 and 1, 9, 10.
            const uint32_t a = j * (nu + 1) + i, b = a + 1, c = a + nu + 1, d = c + 1;
            front.indices.insert(front.indices.end(), {a, c, b, b, c, d});
        }
    // The back face: the same sheet, wound the other way.
    Mesh both = front;
    const uint32_t n = static_cast<uint32_t>(front.vertices.size());
    // The back needs vertices of its own because its normals point the other way, and a vertex
    // holds only one normal.
    for (Vertex v : front.vertices) {
        v.normal = -v.normal;
        both.vertices.push_back(v);
    }
    // Back indices are shifted past the 36 front vertices, and the last two of each triangle are
    // swapped to reverse the winding: 0, 9, 1 becomes 36, 37, 45.
    for (size_t t = 0; t < front.indices.size(); t += 3)
        both.indices.insert(both.indices.end(),
                            {n + front.indices[t], n + front.indices[t + 2], n + front.indices[t + 1]});
    return finish(both);
}

}  // namespace hc::content::accessory
