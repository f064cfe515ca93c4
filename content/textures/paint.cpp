/*
 * Supplies the pixels, randomness and shapes that painted textures are built from. A Canvas keeps
 * unclamped float colours until toImage rounds them to bytes. The integer hash drives noise and
 * cellular, and fbm layers noise, so a pattern depends only on its coordinates, seed and period.
 * The sd functions return distances that the header's coverage turns into soft-edged amounts for
 * blend.
 */
#include "content/textures/paint.hpp"

#include <algorithm>
#include <cmath>

namespace hc::content::paint {

glm::vec3 hex(uint32_t rgb) {
    return glm::vec3(static_cast<float>((rgb >> 16) & 0xff), static_cast<float>((rgb >> 8) & 0xff),
                     static_cast<float>(rgb & 0xff)) /
           255.0f;
}

Canvas::Canvas(int w, int h, const glm::vec4& fill)
    : w_(std::max(w, 1)), h_(std::max(h, 1)), px_(static_cast<size_t>(w_) * static_cast<size_t>(h_), fill) {}

void Canvas::blend(int x, int y, const glm::vec4& c, float amount) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    const float a = saturate(c.a * amount);
    if (a <= 0.0f) return;
    glm::vec4& d = at(x, y);
    // Source-over with straight alpha: the colour is divided by the new alpha, so a transparent
    // backdrop does not tint it. Red at amount 0.5 over an empty pixel stays full red with alpha
    // 0.5.
    const float outA = a + d.a * (1.0f - a);
    if (outA <= 0.0f) return;
    const glm::vec3 rgb = (glm::vec3(c) * a + glm::vec3(d) * d.a * (1.0f - a)) / outA;
    d = glm::vec4(rgb, outA);
}

RgbaImage Canvas::toImage() const {
    RgbaImage img(w_, h_);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const glm::vec4 c = glm::clamp(at(x, y), 0.0f, 1.0f);
            img.set(x, y, glm::u8vec4(glm::round(c * 255.0f)));
        }
    return img;
}

float hash(int x, int y, uint32_t seed) {
    uint32_t h =
        seed * 0x9E3779B9u ^ static_cast<uint32_t>(x) * 0x85EBCA6Bu ^ static_cast<uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    // The top 24 bits fit a float exactly, so the result stays below 1.
    return static_cast<float>(h >> 8) / 16777216.0f;
}

namespace {
int wrap(int x, int period) {
    if (period <= 0) return x;
    // C++ remainders keep the sign of x, so -1 with period 6 gives -1 and is lifted to 5.
    int m = x % period;
    return m < 0 ? m + period : m;
}
}  // namespace

float noise(float x, float y, uint32_t seed, int periodX) {
    // floor rather than a plain cast keeps the lattice continuous below zero.
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    // Only corner indices are wrapped, not the fraction, so the last cell blends smoothly into
    // column 0.
    const float a = hash(wrap(ix, periodX), iy, seed), b = hash(wrap(ix + 1, periodX), iy, seed);
    const float c = hash(wrap(ix, periodX), iy + 1, seed), d = hash(wrap(ix + 1, periodX), iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float fbm(float x, float y, uint32_t seed, int octaves, int periodX) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += noise(x, y, seed + static_cast<uint32_t>(o) * 101u, periodX) * amp;
        norm += amp;
        x *= 2;
        y *= 2;
        // The period doubles with x, so each octave still closes at the same input x; a period of
        // 0 stays off.
        periodX *= 2;
        amp *= 0.5f;
    }
    return norm > 0 ? sum / norm : 0;
}

Cell cellular(float x, float y, uint32_t seed, int periodX) {
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    Cell best{1e9f, 0};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int cx = ix + dx, cy = iy + dy;
            // The hash uses the wrapped column while the distance uses the unwrapped one, so
            // points and ids agree on both sides of the seam.
            const int wx = wrap(cx, periodX);
            const float px = static_cast<float>(cx) + 0.15f + 0.7f * hash(wx, cy, seed);
            const float py = static_cast<float>(cy) + 0.15f + 0.7f * hash(wx, cy, seed + 7u);
            const float d = std::hypot(x - px, y - py);
            if (d < best.distance) best = {d, static_cast<uint32_t>(wx * 7919 + cy * 104729)};
        }
    return best;
}

float smoothstep(float e0, float e1, float x) {
    // The edges must differ. With e0 above e1 the ramp falls instead of rising.
    const float t = saturate((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

float saturate(float x) {
    return x < 0 ? 0 : (x > 1 ? 1 : x);
}

float sdCircle(glm::vec2 p, glm::vec2 c, float r) {
    return glm::length(p - c) - r;
}

float sdRoundBox(glm::vec2 p, glm::vec2 c, glm::vec2 halfSize, float radius) {
    // halfSize includes the rounding: for half size (10, 5) and radius 2, the point (10, 0) from
    // the centre gives q = (2, -3) and distance 0.
    const glm::vec2 q = glm::abs(p - c) - halfSize + glm::vec2(radius);
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float sdSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 pa = p - a, ba = b - a;
    // The floor on the divisor makes a zero-length segment act as a point.
    const float h = saturate(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-12f));
    return glm::length(pa - ba * h);
}

float sdPolygon(glm::vec2 p, const std::vector<glm::vec2>& pts) {
    if (pts.size() < 3) return 1e9f;
    float d = 1e9f;
    bool inside = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        d = std::min(d, sdSegment(p, pts[j], pts[i]));
        const glm::vec2 a = pts[i], b = pts[j];
        // Even-odd crossing test. Horizontal edges fail the first comparison, so the division
        // never sees equal y values.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside ? -d : d;
}

std::vector<glm::vec2> starPoints(glm::vec2 c, float outer, float inner, int points, float rotation) {
    std::vector<glm::vec2> out;
    const float kPi = 3.14159265f;
    for (int i = 0; i < points * 2; ++i) {
        // Tips and notches alternate at half-tip steps, starting at -y, which is up when y grows
        // downwards.
        const float a = rotation - kPi / 2 + static_cast<float>(i) * kPi / static_cast<float>(points);
        const float r = (i % 2 == 0) ? outer : inner;
        out.push_back(c + glm::vec2(std::cos(a), std::sin(a)) * r);
    }
    return out;
}

}  // namespace hc::content::paint
