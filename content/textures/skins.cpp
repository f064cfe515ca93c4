/*
 * Paints cat coats and the clothes and socks laid over them, one colour per pixel centre. makeSkin
 * turns a pixel into a uv, finds its region with partAt, maps it to region coordinates with local,
 * and asks a Painter for the fur colour or a flat palette colour. Clothes and socks take the same
 * route through overlay, but return a colour with a cover that becomes alpha. Indices are checked
 * before painting because the lookups behind them are unchecked. Seeds are fixed numbers or
 * derived from type and index, so repeated calls give the same picture.
 */
#include "content/textures/skins.hpp"

#include <array>
#include <cmath>
#include <stdexcept>

#include "content/textures/paint.hpp"
#include "content/textures/skin_layout.hpp"

namespace hc::content {

namespace {

using glm::vec3;
using paint::hex;
using paint::saturate;
using paint::smoothstep;

constexpr float kTau = 6.2831853f;

// Selects a branch in the body, head, legs and tail painters. Each of them starts from the base
// colour, so a value without a branch paints plain base.
enum class Pattern {
    Solid,
    Tabby,
    Mackerel,
    Marbled,
    Spotted,
    Tuxedo,
    Bicolor,
    Calico,
    Tortie,
    Point,
    Van,
    Smoke
};

struct Look {
    Pattern pattern;
    // These are roles rather than literal colours: calico keeps its orange in white and its black
    // in dark, and tortoiseshell keeps its orange in dark.
    uint32_t base, dark, white;
    uint32_t eye;
};

// The coat archetypes. Each cat type draws its own selection in its own order.
const std::array<Look, 20> kLooks = {{
    {Pattern::Tabby, 0xE8964A, 0xB2561C, 0xF7DDB8, 0xD9A21E},     // 0 ginger tabby
    {Pattern::Tabby, 0x9C9DA3, 0x4F5059, 0xDADADC, 0x7DB54A},     // 1 grey tabby
    {Pattern::Solid, 0x2E2D33, 0x1E1D22, 0x45444C, 0xE6B422},     // 2 black
    {Pattern::Solid, 0xF4F1EA, 0xE2DDD3, 0xFFFFFF, 0x5FA8E0},     // 3 white
    {Pattern::Tuxedo, 0x2B2B31, 0x1C1C21, 0xF5F3EE, 0x8BC34A},    // 4 tuxedo
    {Pattern::Calico, 0xF4F0E8, 0x2F2A28, 0xE08A3C, 0xD9A21E},    // 5 calico (white, black, orange)
    {Pattern::Spotted, 0xD9AE72, 0x5E3B1E, 0xF3E2C4, 0x8DBF3F},   // 6 spotted
    {Pattern::Solid, 0xEFDAB6, 0xDCC097, 0xFAF0DC, 0xC8782E},     // 7 cream
    {Pattern::Point, 0xEFE4D2, 0x4A3427, 0xF8F2E8, 0x4D9BE6},     // 8 seal point
    {Pattern::Solid, 0x7E889A, 0x646E80, 0x9AA3B3, 0xD48A2A},     // 9 blue-grey
    {Pattern::Tortie, 0x2F2A29, 0xD77B32, 0x5A3A26, 0xD9A21E},    // 10 tortoiseshell
    {Pattern::Bicolor, 0xE3893F, 0xB8621F, 0xF7F4EE, 0xD9A21E},   // 11 ginger and white
    {Pattern::Mackerel, 0xC9CDD3, 0x3D4047, 0xEDEEF0, 0x7DB54A},  // 12 silver mackerel
    {Pattern::Van, 0xF6F3EC, 0xD9792E, 0xFFFFFF, 0x5FA8E0},       // 13 van (white, coloured head and tail)
    {Pattern::Smoke, 0xBBBFC7, 0x383B43, 0xE2E4E8, 0xE0A526},     // 14 smoke
    {Pattern::Solid, 0x6E4B37, 0x54372A, 0x8A644D, 0x8BC34A},     // 15 chocolate
    {Pattern::Point, 0xF3EEEC, 0xA595A8, 0xFBF8F6, 0x6FB4EE},     // 16 lilac point
    {Pattern::Smoke, 0xEBC57E, 0x9C6A2C, 0xF8E6C2, 0x6FA83A},     // 17 golden shaded
    {Pattern::Bicolor, 0x8E929B, 0x6C7079, 0xF6F5F2, 0xE0A526},   // 18 grey and white
    {Pattern::Marbled, 0xCB9C62, 0x55361C, 0xF0DDBC, 0xC8782E},   // 19 classic marbled tabby
}};

// Per cat type: which archetype each skin index shows.
const int kType0[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
const int kType1[15] = {7, 14, 0, 2, 3, 5, 10, 9, 8, 15, 16, 19, 11, 17, 13};
const int kType2[15] = {8, 16, 2, 3, 15, 9, 1, 12, 0, 4, 6, 10, 14, 18, 17};
const int kType3[15] = {0, 18, 7, 4, 5, 9, 2, 3, 11, 19, 10, 1, 13, 14, 15};
const int kType4[15] = {6, 17, 1, 12, 0, 19, 14, 2, 3, 7, 9, 15, 4, 10, 5};

// Does no bounds check, so checkSkin must pass first, and the table lengths must match skinCount.
// Type 1, index 2 reads kType1[2] = 0, the ginger tabby.
const Look& lookOf(int type, int index) {
    const int* table[kCatTypeCount] = {kType0, kType1, kType2, kType3, kType4};
    return kLooks[static_cast<size_t>(table[type][index])];
}

// Full strength within halfWidth of the centre, then a fade over soft: 0.012 and 0.018 reach zero
// at distance 0.03.
float lineMask(float x, float centre, float halfWidth, float soft) {
    return 1.0f - smoothstep(halfWidth, halfWidth + soft, std::abs(x - centre));
}

// Stripe bands where a sine of `phase` is high; `width` 0..1 is the dark share.
float bands(float phase, float width) {
    // One stripe per unit of phase. The width sets the threshold the wave must pass: 0.3 puts it
    // at 0.4, with a soft ramp from 0.32 to 0.48, and a larger width lowers it and broadens the
    // dark bands.
    const float w = 0.5f + 0.5f * std::sin(phase * kTau);
    const float edge = 1.0f - width * 2.0f;
    return smoothstep(edge - 0.08f, edge + 0.08f, w);
}

// Computes coat colours for one look. Its methods change nothing, so pixels can be evaluated in
// any order.
struct Painter {
    // Held by reference, so the look must outlive the painter; the entries of kLooks do.
    const Look& look;
    int type;
    // Noise calls add different offsets to this, which keeps most markings of one cat unrelated to
    // each other.
    uint32_t seed;
    vec3 base, dark, white;

    Painter(const Look& l, int t, uint32_t s) : look(l), type(t), seed(s) {
        base = hex(l.base);
        dark = hex(l.dark);
        white = hex(l.white);
    }

    float stripeFreq() const {
        // Slim cats get finer stripes, round ones broader.
        static const float f[kCatTypeCount] = {6.5f, 5.0f, 8.0f, 4.5f, 6.0f};
        return f[type];
    }

    // Fur colour of body point (s around, t along).
    vec3 body(float s, float t) const {
        // Folding around the spine makes s = 0.25 and s = 0.75 both 0.5, so markings built on d
        // mirror across the back and meet at the belly seam.
        const float d = std::abs(s - 0.5f) * 2.0f;  // 0 spine, 1 belly
        // Ranges over about -0.09 to 0.09. The period 6 equals the factor on s, which closes the
        // noise at the belly; the two must change together, here and in the other body noise.
        const float wob = 0.18f * (paint::fbm(s * 6, t * 6, seed + 3, 3, 6) - 0.5f);
        vec3 c = base;
        switch (look.pattern) {
            case Pattern::Solid:
                c = glm::mix(base, dark, 0.35f * (1.0f - smoothstep(0.0f, 0.5f, d)));
                c = glm::mix(c, white, 0.45f * smoothstep(0.6f, 1.0f, d));
                break;
            case Pattern::Tabby:
            case Pattern::Mackerel: {
                const bool mack = look.pattern == Pattern::Mackerel;
                const float f = stripeFreq() * (mack ? 1.5f : 1.0f);
                // The sine of d bends the stripes as they run down the flank, and wob makes them
                // uneven. Mackerel stripes are narrower and half again as frequent: 9.75 instead
                // of 6.5 along a type 0 body.
                float m = bands(t * f + 0.25f * std::sin(d * 3.3f) + wob, mack ? 0.22f : 0.3f);
                // Stripes fade out on the lower flank, before the pale belly takes over fully.
                m *= 1.0f - smoothstep(0.62f, 0.88f, d);
                const float spine = 1.0f - smoothstep(0.05f, 0.13f, d);
                // max rather than a sum keeps a stripe crossing the spine line from going darker
                // than either.
                c = glm::mix(base, dark, std::max(m, spine * 0.75f));
                c = glm::mix(c, white, smoothstep(0.72f, 0.95f, d));
                break;
            }
            case Pattern::Marbled: {
                // Distance from a point halfway down the flank, so the bands become rings; as d is
                // mirrored, both flanks get the same whorl.
                const float r = std::hypot((d - 0.5f) * 1.3f, (t - 0.45f));
                float m = bands(r * 3.2f + wob * 2.0f, 0.32f);
                // Weaker bent stripes join the rings and fill the areas between them.
                m = std::max(m, bands(t * 2.5f + 0.6f * std::sin(d * 3.0f + t * 2.0f), 0.2f) * 0.8f);
                m *= 1.0f - smoothstep(0.68f, 0.9f, d);
                const float spine = 1.0f - smoothstep(0.08f, 0.16f, d);
                c = glm::mix(base, dark, std::max(m, spine * 0.85f));
                c = glm::mix(c, white, smoothstep(0.78f, 0.97f, d));
                break;
            }
            case Pattern::Spotted: {
                // 14 cells around with period 14, so a spot cut by the belly seam continues on the
                // other side.
                const paint::Cell cell = paint::cellular(s * 14.0f, t * 9.0f, seed + 11, 14);
                const float spot = 1.0f - smoothstep(0.2f, 0.3f, cell.distance);
                const float inner = 1.0f - smoothstep(0.08f, 0.15f, cell.distance);
                const float fade = 1.0f - smoothstep(0.7f, 0.92f, d);
                c = glm::mix(base, dark, spot * fade);
                // The middle of a spot is brought back towards base, only 0.4 dark, which leaves a
                // darker ring like a rosette.
                c = glm::mix(c, glm::mix(base, dark, 0.4f), inner * fade * 0.8f);
                c = glm::mix(c, white, smoothstep(0.72f, 0.95f, d));
                break;
            }
            case Pattern::Tuxedo:
            case Pattern::Bicolor: {
                const bool tux = look.pattern == Pattern::Tuxedo;
                // White begins higher up the flank on a tuxedo than on a bicolor, and wob roughens
                // the border.
                float w = smoothstep(tux ? 0.56f : 0.66f, tux ? 0.66f : 0.76f, d + wob);
                // White also climbs the sides near the chest, from t of about 0.8. It needs both a
                // high t and some distance from the spine, so the back stays coloured.
                const float chest = smoothstep(0.78f, 0.86f, t) * smoothstep(tux ? 0.25f : 0.4f, 0.5f, d);
                w = std::max(w, chest);
                c = glm::mix(glm::mix(base, dark, 0.2f * (1.0f - d)), white, w);
                break;
            }
            case Pattern::Calico:
            case Pattern::Tortie: {
                const float n1 = paint::fbm(s * 3.0f, t * 3.0f, seed + 5, 3, 3);
                const float n2 = paint::fbm(s * 4.0f, t * 4.0f, seed + 9, 3, 4);
                if (look.pattern == Pattern::Calico) {
                    const float top = 1.0f - smoothstep(0.6f, 0.85f, d);
                    const float orange = smoothstep(0.53f, 0.58f, n1) * top;
                    // Black is cut wherever orange already lies, so patches meet instead of
                    // mixing. Where neither applies the base shows, as it does on the belly.
                    const float black = smoothstep(0.55f, 0.6f, n2) * top * (1.0f - orange);
                    c = glm::mix(glm::mix(base, white, orange), dark, black);
                } else {
                    const float n3 = paint::fbm(s * 16.0f, t * 12.0f, seed + 13, 2, 16);
                    // The broad noise decides the patches and the finer one breaks up their edges.
                    // The weights sum to 1, so the threshold stays centred on 0.5.
                    const float m = smoothstep(0.42f, 0.58f, n1 * 0.6f + n3 * 0.4f);
                    c = glm::mix(base, dark, m);
                }
                break;
            }
            case Pattern::Point:
                // The second term darkens the rump where it meets the tail: about 0.13 at t = 0,
                // gone by t = 0.1.
                c = glm::mix(
                    base, dark,
                    0.22f * (1.0f - smoothstep(0.0f, 0.6f, d)) + 0.18f * smoothstep(0.0f, 0.15f, -t + 0.1f));
                c = glm::mix(c, white, 0.4f * smoothstep(0.7f, 1.0f, d));
                break;
            case Pattern::Van: {
                const float n = paint::fbm(s * 4.0f, t * 4.0f, seed + 21, 2, 4);
                // Patches need high noise and a place near the spine, so they stay few and never
                // reach the belly.
                const float patch = smoothstep(0.6f, 0.64f, n) * (1.0f - smoothstep(0.3f, 0.5f, d));
                c = glm::mix(base, dark, patch * 0.9f);
                break;
            }
            case Pattern::Smoke:
                // Darkest along the spine, clearing to base down the flanks.
                c = glm::mix(dark, base, smoothstep(0.05f, 0.95f, d + wob));
                c = glm::mix(c, white, smoothstep(0.8f, 1.0f, d));
                break;
        }
        return c;
    }

    // Head, seen from the front: x -0.5..0.5 across, t chin 0 .. crown 1 (ears above 0.9).
    vec3 head(float s, float t) const {
        const float x = s - 0.5f, ax = std::abs(x);
        // A patch low in the middle of the face: full for ax below 0.16 and t below 0.38, gone by
        // 0.24 or 0.46. Several patterns share it.
        const float muzzle = (1.0f - smoothstep(0.16f, 0.24f, ax)) * (1.0f - smoothstep(0.38f, 0.46f, t));
        vec3 c = base;
        switch (look.pattern) {
            case Pattern::Tabby:
            case Pattern::Mackerel:
            case Pattern::Marbled: {
                float m = 0;
                // Four forehead lines above t of about 0.65. The sign term spreads them outwards
                // towards the crown, and they sit at their nominal x when t is 0.7.
                for (float xi : {-0.13f, -0.045f, 0.045f, 0.13f})
                    m = std::max(
                        m, lineMask(x, xi + 0.02f * (t - 0.7f) * (xi > 0 ? 1.f : -1.f), 0.012f, 0.018f) *
                               smoothstep(0.6f, 0.7f, t));
                // Two cheek bars on each side, rising slightly outwards and kept off the middle of
                // the face.
                for (float ti : {0.42f, 0.5f})
                    m = std::max(m, lineMask(t, ti + 0.1f * ax, 0.01f, 0.015f) * smoothstep(0.24f, 0.3f, ax));
                c = glm::mix(base, dark, m);
                c = glm::mix(c, white, muzzle * 0.7f);
                break;
            }
            case Pattern::Spotted: {
                // No period is given, because the head is a flat front view without a seam.
                const paint::Cell cell = paint::cellular(s * 18.0f, t * 12.0f, seed + 17);
                const float spot =
                    (1.0f - smoothstep(0.12f, 0.2f, cell.distance)) * smoothstep(0.55f, 0.65f, t);
                c = glm::mix(base, dark, spot);
                c = glm::mix(c, white, muzzle * 0.7f);
                break;
            }
            case Pattern::Tuxedo:
            case Pattern::Bicolor: {
                const bool tux = look.pattern == Pattern::Tuxedo;
                // The stripe up the nose narrows from a half width of 0.09 at the chin to 0.03 at
                // t = 0.6, where it fades. Only the tuxedo uses it.
                const float blaze =
                    lineMask(x, 0.0f, 0.03f + 0.1f * (0.6f - t), 0.02f) * (1.0f - smoothstep(0.6f, 0.68f, t));
                float w = std::max(muzzle, blaze * (tux ? 1.0f : 0.0f));
                w = std::max(w, 1.0f - smoothstep(0.14f, 0.2f, t));  // chin
                c = glm::mix(base, white, w);
                break;
            }
            case Pattern::Calico:
            case Pattern::Tortie: {
                const float n = paint::fbm(s * 3.0f + 7, t * 3.0f, seed + 5, 3);
                if (look.pattern == Pattern::Calico) {
                    // The face is split down the middle: patches with negative x are black, the
                    // others orange.
                    const float side = x < 0 ? 1.0f : 0.0f;
                    c = glm::mix(base, glm::mix(white, dark, side),
                                 smoothstep(0.35f, 0.4f, t) * smoothstep(0.4f, 0.46f, n + 0.1f));
                    // Repaints the muzzle in base after the patches, so the order matters.
                    c = glm::mix(c, base, muzzle);
                } else {
                    c = glm::mix(base, dark, smoothstep(0.42f, 0.58f, n));
                }
                break;
            }
            case Pattern::Point: {
                // Distance in an ellipse with radii 0.3 and 0.42 around the middle of the face,
                // where 1 is its rim. The mask fades from 0.8 to 1.1, and the ears are added by
                // height.
                const float mask = 1.0f - smoothstep(0.8f, 1.1f, std::hypot(x / 0.3f, (t - 0.36f) / 0.42f));
                c = glm::mix(base, dark, std::max(mask, smoothstep(0.88f, 0.94f, t)));
                break;
            }
            case Pattern::Van: {
                // The gap in ax leaves a base-coloured parting between two patches.
                const float cap = smoothstep(0.6f, 0.66f, t) * smoothstep(0.05f, 0.1f, ax);
                c = glm::mix(base, dark, cap);
                break;
            }
            case Pattern::Smoke:
                c = glm::mix(base, dark, smoothstep(0.3f, 0.85f, t));
                c = glm::mix(c, white, muzzle * 0.5f);
                break;
            case Pattern::Solid:
                c = glm::mix(base, white, muzzle * 0.25f);
                break;
        }
        // Comes after the switch so the tips cover any pattern.
        if (type == 4) c = glm::mix(c, hex(0x1E1A18), smoothstep(0.93f, 0.97f, t));  // dark ear tips
        return c;
    }

    // Legs: t paw 0 .. hip 1.
    vec3 legs(float s, float t) const {
        vec3 c = base;
        switch (look.pattern) {
            case Pattern::Tabby:
            case Pattern::Mackerel:
            case Pattern::Marbled:
                // The s term slants the bars around the leg, and the last factor leaves the paw
                // plain.
                c = glm::mix(base, dark, bands(t * 4.5f + s * 0.3f, 0.25f) * smoothstep(0.12f, 0.2f, t));
                break;
            case Pattern::Spotted: {
                const paint::Cell cell = paint::cellular(s * 8.0f, t * 10.0f, seed + 19);
                c = glm::mix(base, dark, 1.0f - smoothstep(0.16f, 0.24f, cell.distance));
                break;
            }
            case Pattern::Tuxedo:
                // The white ends at a wavy line, with two waves around the leg moving it by up to
                // 0.03.
                c = glm::mix(base, white,
                             1.0f - smoothstep(0.28f, 0.34f, t + 0.03f * std::sin(s * kTau * 2)));
                break;
            case Pattern::Bicolor:
                c = glm::mix(base, white, 1.0f - smoothstep(0.18f, 0.24f, t));
                break;
            case Pattern::Calico:
                c = glm::mix(base, white, smoothstep(0.65f, 0.75f, t) * 0.8f);
                break;
            case Pattern::Tortie:
                c = glm::mix(base, dark,
                             smoothstep(0.42f, 0.58f, paint::fbm(s * 6.0f, t * 6.0f, seed + 23, 3)));
                break;
            case Pattern::Point:
                // The edges are reversed on purpose for a falling ramp: fully dark up to t = 0.35,
                // plain base from 0.95.
                c = glm::mix(base, dark, smoothstep(0.95f, 0.35f, t));
                break;
            case Pattern::Smoke:
                c = glm::mix(base, dark, 0.3f + 0.4f * t);
                break;
            case Pattern::Solid:
            case Pattern::Van:
                break;
        }
        // Spotted coats are left out because they already carry leg spots.
        if (type == 4 && look.pattern != Pattern::Spotted) {  // faint lynx spots
            const paint::Cell cell = paint::cellular(s * 7.0f, t * 9.0f, seed + 29);
            c = glm::mix(c, dark, 0.35f * (1.0f - smoothstep(0.12f, 0.2f, cell.distance)));
        }
        return c;
    }

    // Tail: t base 0 .. tip 1.
    vec3 tail(float s, float t) const {
        vec3 c = base;
        switch (look.pattern) {
            case Pattern::Tabby:
            case Pattern::Mackerel:
            case Pattern::Marbled:
            case Pattern::Spotted:
                // The dark tip is merged with max, so it stays solid where a light ring would
                // fall.
                c = glm::mix(base, dark, std::max(bands(t * 6.0f, 0.3f), smoothstep(0.86f, 0.9f, t)));
                break;
            case Pattern::Tuxedo:
            case Pattern::Bicolor:
                c = glm::mix(base, dark, 0.15f);
                break;
            case Pattern::Calico:
                // Rings of orange and black, without the light base colour.
                c = glm::mix(white, dark, bands(t * 2.0f + 0.2f, 0.5f));
                break;
            case Pattern::Tortie:
                c = glm::mix(base, dark,
                             smoothstep(0.42f, 0.58f, paint::fbm(s * 4.0f, t * 8.0f, seed + 31, 3)));
                break;
            case Pattern::Point:
                c = glm::mix(base, dark, smoothstep(0.0f, 0.35f, t));
                break;
            case Pattern::Van:
                c = dark;
                break;
            case Pattern::Smoke:
                c = glm::mix(base, dark, 0.5f + 0.5f * t);
                break;
            case Pattern::Solid:
                break;
        }
        if (type == 4) c = glm::mix(c, hex(0x1E1A18), smoothstep(0.72f, 0.78f, t));  // black tip
        return c;
    }

    // Fine fur grain: streaks along the fur direction. Fluffy cats get longer, softer ones.
    float grain(skin::Part part, float s, float t) const {
        // Fewer noise cells along the fur make longer streaks. The count across is far higher,
        // which is what turns the noise into strands.
        const float along = type == 1 ? 10.0f : 22.0f;
        const float amount = type == 1 ? 0.09f : 0.07f;
        float n;
        if (part == skin::Part::Body)
            n = paint::noise(s * 96.0f, t * along, seed + 41, 96);
        else
            n = paint::noise(s * 48.0f, t * along, seed + 43);
        // A brightness factor centred on 1, for example 0.93 to 1.07 for an amount of 0.07. It can
        // lift a colour above 1, so the caller clamps.
        return 1.0f - amount + 2.0f * amount * n;
    }

    vec3 palette(skin::Cell cell) const {
        // Weighted brightness picks dark or pink skin. The black coat comes to about 0.18 and gets
        // the dark set; blue-grey, at about 0.53, gets the pink one.
        const float lum = glm::dot(base, vec3(0.3f, 0.59f, 0.11f));
        const bool darkCoat = lum < 0.3f && look.pattern != Pattern::Calico;
        switch (cell) {
            case skin::Cell::Iris:
                return hex(look.eye);
            case skin::Cell::Pupil:
                return hex(0x15120F);
            case skin::Cell::Nose:
                return darkCoat ? hex(0x4A3436) : hex(0xE3959A);
            case skin::Cell::InnerEar:
                return darkCoat ? hex(0xB87C82) : hex(0xF1ADB2);
            case skin::Cell::EyeWhite:
                return hex(0xFBFAF4);
            case skin::Cell::PawPad:
                return darkCoat ? hex(0x3A2C2E) : hex(0xE59AA2);
            case skin::Cell::Tuft:
                return hex(0x1E1A18);
            case skin::Cell::Whisker:
                return hex(0xF7F7F2);
        }
        return base;
    }
};

// Guards the unchecked table lookup in lookOf. The type is tested first, then the index against
// that type's own count.
void checkSkin(int type, int index) {
    if (type < 0 || type >= kCatTypeCount || index < 0 || index >= skinCount(type))
        throw std::out_of_range("no skin " + std::to_string(index) + " for cat type " + std::to_string(type));
}

// (s, t) of a uv inside a region, the inverse of Region::uv.
glm::vec2 local(const skin::Region& r, glm::vec2 uv) {
    // Must equal the margin in Region::uv, or markings shift against the mesh.
    const float mv = 0.012f;
    // Pixels in the margin clamp to t = 0 or 1, so the edge colour continues into it and filtering
    // finds matching fur there.
    return {(uv.x - r.u0) / (r.u1 - r.u0), saturate((uv.y - r.v0 - mv) / (r.v1 - r.v0 - 2 * mv))};
}

// The order matters: the two full-width rows are ruled out first, then u alone splits the middle
// row. A point on a shared border goes to one part only, so v = 0.125 is in the middle row.
skin::Part partAt(glm::vec2 uv) {
    if (uv.y < skin::kPalette.v1) return skin::Part::Palette;
    if (uv.y >= skin::kBody.v0) return skin::Part::Body;
    if (uv.x < skin::kHead.u1) return skin::Part::Head;
    if (uv.x < skin::kLegs.u1) return skin::Part::Legs;
    return skin::Part::Tail;
}

// Clothes live on the body (and sleeves on the upper legs); socks on the lower legs.
struct Wear {
    // Becomes the alpha of the overlay pixel, so hems and cuffs fade softly.
    float cover;  // 0..1
    glm::vec3 colour;
};

// Expects an index of at least 1, since 0 would fall into the default dress.
Wear clothesAt(int index, skin::Part part, float s, float t) {
    if (part == skin::Part::Body) {
        // The garment runs from just above the rump to just short of the chest end, leaving fur at
        // both.
        const float cover = smoothstep(0.2f, 0.24f, t) * (1.0f - smoothstep(0.9f, 0.94f, t));
        // The trim at hem and collar, painted over the main design in the first three garments.
        const float rib = std::max(1.0f - smoothstep(0.24f, 0.29f, t), smoothstep(0.85f, 0.9f, t));
        glm::vec3 c;
        switch (index) {
            case 1: {  // red and cream striped jumper
                c = glm::mix(hex(0xD64545), hex(0xF4E9D4), bands(t * 7.0f, 0.5f));
                c = glm::mix(c, hex(0xA83232), rib);
                break;
            }
            case 2: {  // navy hoodie with a big paw on the back
                c = hex(0x3B5BA5);
                // One unit of t covers about 0.6 of the pixels of one unit of s, so t is scaled
                // down to keep the paw's circles round.
                const glm::vec2 p{(s - 0.5f) * 1.0f, (t - 0.55f) * 0.62f};
                float paw = paint::coverage(paint::sdCircle(p, {0.0f, -0.01f}, 0.055f), 0.006f);
                // Four toes on an arc around the pad. The cosine is positive for these angles, so
                // they all point towards the chest.
                for (float a : {-0.9f, -0.3f, 0.3f, 0.9f})
                    paw = std::max(
                        paw,
                        paint::coverage(
                            paint::sdCircle(p, {0.085f * std::sin(a), 0.07f * std::cos(a)}, 0.022f), 0.006f));
                c = glm::mix(c, hex(0xF5F5F0), paw);
                c = glm::mix(c, hex(0x2C4580), rib);
                break;
            }
            case 3: {  // green knit with a zig-zag band
                c = hex(0x3E8E5A);
                // A triangle wave from 0 to 0.05 with 12 teeth around the body. 24 is a multiple
                // of the 2-unit wave, so it closes at the belly; adding it to one line and
                // subtracting it from the other mirrors them.
                const float zig = std::abs(std::fmod(s * 24.0f, 2.0f) - 1.0f) * 0.05f;
                c = glm::mix(c, hex(0xF4EFE2), lineMask(t, 0.55f + zig, 0.018f, 0.01f));
                c = glm::mix(c, hex(0xE8C547), lineMask(t, 0.45f - zig, 0.012f, 0.01f));
                c = glm::mix(c, hex(0x2F6E45), rib);
                break;
            }
            default: {  // pink polka-dot dress with a frilled hem
                c = hex(0xF29CB8);
                const paint::Cell cell = paint::cellular(s * 20.0f, t * 13.0f, 77u, 20);
                c = glm::mix(c, hex(0xFFFFFF), 1.0f - smoothstep(0.14f, 0.2f, cell.distance));
                // The upper edge of the frill is scalloped by 24 waves; the lower one follows the
                // hem.
                const float frill = smoothstep(0.2f, 0.22f, t) *
                                    (1.0f - smoothstep(0.27f, 0.29f, t + 0.012f * std::sin(s * kTau * 24)));
                c = glm::mix(c, hex(0xFFE3EC), frill);
                break;
            }
        }
        // A knit's fine texture.
        c *= 0.94f + 0.06f * std::sin(s * kTau * 96.0f) * std::sin(t * kTau * 60.0f);
        return {cover, c};
    }
    if (part == skin::Part::Legs) {
        // Sleeves start at about t = 0.63, well above the socks, which end by 0.4. Their colours
        // repeat the main colour of each garment.
        const float cover = smoothstep(0.6f, 0.66f, t);
        glm::vec3 c = index == 1   ? hex(0xD64545)
                      : index == 2 ? hex(0x3B5BA5)
                      : index == 3 ? hex(0x3E8E5A)
                                   : hex(0xF29CB8);
        return {cover, c};
    }
    // Zero cover tells overlay to leave the pixel transparent.
    return {0.0f, glm::vec3(0.0f)};
}

Wear socksAt(int index, skin::Part part, float s, float t) {
    if (part != skin::Part::Legs) return {0.0f, glm::vec3(0.0f)};
    const float cover = 1.0f - smoothstep(0.36f, 0.4f, t);
    glm::vec3 c;
    switch (index) {
        case 1:  // white socks with a red band
            c = glm::mix(hex(0xF6F6F2), hex(0xD64545), lineMask(t, 0.3f, 0.025f, 0.01f));
            break;
        case 2: {  // rainbow stripes
            const uint32_t cols[6] = {0xE84B4B, 0xF29B38, 0xF2D84B, 0x5CC46A, 0x4B8DE8, 0x9A5CD6};
            // Each stripe is 1/16 of the leg, so six colours fill t up to 0.375 and the modulo
            // starts again with the first in the fading cuff. t is never negative here, which
            // keeps the index valid.
            c = hex(cols[static_cast<int>(std::floor(t * 16.0f)) % 6]);
            break;
        }
        case 3: {  // yellow with black dots
            c = hex(0xF5D33B);
            const paint::Cell cell = paint::cellular(s * 10.0f, t * 14.0f, 55u);
            c = glm::mix(c, hex(0x222222), 1.0f - smoothstep(0.14f, 0.2f, cell.distance));
            break;
        }
        default: {  // purple and teal checks
            const int cx = static_cast<int>(std::floor(s * 8.0f)),
                      cy = static_cast<int>(std::floor(t * 14.0f));
            // The parity of column plus row alternates the two colours like a chessboard.
            c = ((cx + cy) % 2 == 0) ? hex(0x7B4FB0) : hex(0x3FB8AF);
            break;
        }
    }
    c *= 0.94f + 0.06f * std::sin(s * kTau * 40.0f) * std::sin(t * kTau * 40.0f);
    return {cover, c};
}

// Runs wearAt over the whole texture on a transparent canvas. Pixels are written directly, not
// blended, because each is set at most once and the cover has to be stored as alpha.
template <class F>
RgbaImage overlay(F&& wearAt) {
    paint::Canvas cv(skin::kSize, skin::kSize);
    for (int y = 0; y < skin::kSize; ++y)
        for (int x = 0; x < skin::kSize; ++x) {
            const glm::vec2 uv = skin::pixelUv(x, y);
            const skin::Part part = partAt(uv);
            // Stays zero for head, tail and palette, where both wear functions return no cover.
            glm::vec2 st{0.0f};
            if (part == skin::Part::Body) st = local(skin::kBody, uv);
            if (part == skin::Part::Legs) st = local(skin::kLegs, uv);
            const Wear w = wearAt(part, st.x, st.y);
            if (w.cover > 0.0f) cv.at(x, y) = glm::vec4(w.colour, w.cover);
        }
    return cv.toImage();
}

void checkClothes(int index) {
    if (index < 0 || index >= kClothesCount) throw std::out_of_range("no clothes " + std::to_string(index));
}

}  // namespace

int skinCount(int catType) {
    // An unknown type has no skins, so loops over it do nothing. The counts must match the lengths
    // of the kType tables.
    if (catType < 0 || catType >= kCatTypeCount) return 0;
    return catType == 0 ? 9 : 15;
}

std::string skinName(int catType, int index) {
    return "skin" + std::to_string(catType) + "_" + std::to_string(index);
}

RgbaImage makeSkin(int catType, int index) {
    checkSkin(catType, index);
    // Indices stay below 100, so each type and index pair gets its own seed: type 2, index 3 gives
    // 204.
    const Painter p(lookOf(catType, index), catType, static_cast<uint32_t>(catType * 100 + index + 1));
    paint::Canvas cv(skin::kSize, skin::kSize, glm::vec4(1.0f));
    for (int y = 0; y < skin::kSize; ++y)
        for (int x = 0; x < skin::kSize; ++x) {
            const glm::vec2 uv = skin::pixelUv(x, y);
            const skin::Part part = partAt(uv);
            vec3 c;
            if (part == skin::Part::Palette) {
                // Eight equal cells, each 32 pixels wide: x = 40 gives 40.5 / 256 * 8 = 1.27, cell
                // 1, the pupil.
                const int cell = std::min(static_cast<int>(uv.x * skin::kCellCount), skin::kCellCount - 1);
                c = p.palette(static_cast<skin::Cell>(cell));
            } else {
                const skin::Region& r = part == skin::Part::Body   ? skin::kBody
                                        : part == skin::Part::Head ? skin::kHead
                                        : part == skin::Part::Legs ? skin::kLegs
                                                                   : skin::kTail;
                const glm::vec2 st = local(r, uv);
                switch (part) {
                    case skin::Part::Body:
                        c = p.body(st.x, st.y);
                        break;
                    case skin::Part::Head:
                        c = p.head(st.x, st.y);
                        break;
                    case skin::Part::Legs:
                        c = p.legs(st.x, st.y);
                        break;
                    default:
                        c = p.tail(st.x, st.y);
                        break;
                }
                // Only fur gets grain; palette cells stay flat so any point in a cell gives the
                // same colour.
                c *= p.grain(part, st.x, st.y);
            }
            cv.at(x, y) = glm::vec4(glm::clamp(c, 0.0f, 1.0f), 1.0f);
        }
    return cv.toImage();
}

std::string clothesName(int index) {
    return "clothes_" + std::to_string(index);
}
std::string socksName(int index) {
    return "socks_" + std::to_string(index);
}

RgbaImage makeClothes(int index) {
    checkClothes(index);
    // Index 0 returns an unpainted image of the usual size and never reaches the default branch of
    // clothesAt.
    if (index == 0) return RgbaImage(skin::kSize, skin::kSize);
    return overlay([index](skin::Part part, float s, float t) { return clothesAt(index, part, s, t); });
}

RgbaImage makeSocks(int index) {
    checkClothes(index);
    // As with clothes, 0 must stop here, or socksAt would paint its default checks.
    if (index == 0) return RgbaImage(skin::kSize, skin::kSize);
    return overlay([index](skin::Part part, float s, float t) { return socksAt(index, part, s, t); });
}

}  // namespace hc::content
