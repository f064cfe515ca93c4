#pragma once
// Small painting kit for textures made by code: a float canvas, hashed noise and
// anti-aliased shapes by signed distance. Everything is deterministic for a given seed.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/image.hpp"

namespace hc::content::paint {

// Display-space colour from 0xRRGGBB.
glm::vec3 hex(uint32_t rgb);

class Canvas {
  public:
    Canvas(int w, int h, const glm::vec4& fill = glm::vec4(0.0f));
    int width() const { return w_; }
    int height() const { return h_; }
    glm::vec4& at(int x, int y) {
        return px_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)];
    }
    const glm::vec4& at(int x, int y) const {
        return px_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)];
    }
    // Paints `c` over the pixel with coverage `amount` (0..1), alpha-compositing.
    void blend(int x, int y, const glm::vec4& c, float amount);
    RgbaImage toImage() const;

  private:
    int w_, h_;
    std::vector<glm::vec4> px_;
};

// 0..1, a pure function of the arguments.
float hash(int x, int y, uint32_t seed);
// Smooth value noise in 0..1. With `periodX` > 0 it repeats every periodX units in x, so a
// pattern wrapped around a body has no seam.
float noise(float x, float y, uint32_t seed, int periodX = 0);
// Sum of octaves, 0..1.
float fbm(float x, float y, uint32_t seed, int octaves, int periodX = 0);
// Distance to the nearest of a jittered grid of points (cell size 1), and that point's id.
struct Cell {
    float distance;
    uint32_t id;
};
Cell cellular(float x, float y, uint32_t seed, int periodX = 0);

float smoothstep(float e0, float e1, float x);
float saturate(float x);

// Signed distances (negative inside), in pixels or any unit.
float sdCircle(glm::vec2 p, glm::vec2 c, float r);
float sdRoundBox(glm::vec2 p, glm::vec2 c, glm::vec2 halfSize, float radius);
float sdSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b);  // unsigned
// Closed polygon, any winding.
float sdPolygon(glm::vec2 p, const std::vector<glm::vec2>& pts);
// Regular star with `points` tips.
std::vector<glm::vec2> starPoints(glm::vec2 c, float outer, float inner, int points, float rotation = 0);

// Coverage of a shape of signed distance `d` for an edge `soft` units wide.
inline float coverage(float d, float soft = 1.0f) {
    return saturate(0.5f - d / soft);
}

}  // namespace hc::content::paint
