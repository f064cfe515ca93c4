#pragma once
#include <glm/glm.hpp>

namespace hc {

// Screen rectangle in pixels: (x, y) is the bottom-left corner, y grows upward.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    float right() const { return x + width; }
    float top() const { return y + height; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool contains(glm::vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

}  // namespace hc
