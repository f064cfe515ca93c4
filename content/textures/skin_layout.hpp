#pragma once
// How a cat skin texture is laid out. Every cat part maps into one region, so a single
// texture dresses the whole cat and the clothes overlays line up with it.
//
//   v 1.0 +-----------------------------------------------+
//         | body: u runs around the body (0.5 on the spine,|
//         | 0 and 1 under the belly), v from rump to chest |
//   v .375+-----------------------+-----------+-----------+
//         | head: front view,     | legs: paw | tail: base|
//         | chin low, crown high  | low, hip  | low, tip  |
//         |                       | high      | high      |
//   v .125+-----------------------+-----------+-----------+
//         | palette: iris, pupil, nose, inner ear, ...    |
//   v 0.0 +-----------------------------------------------+
//        u 0                     0.5         0.75         1
#include <glm/glm.hpp>

namespace hc::content::skin {

constexpr int kSize = 256;  // skins and clothes are square

struct Region {
    float u0, v0, u1, v1;
    // (s, t) in 0..1 across and along the region, kept a little inside its edges so
    // filtering never reaches a neighbour.
    glm::vec2 uv(float s, float t) const {
        const float mv = 0.012f;
        return {u0 + s * (u1 - u0), v0 + mv + t * (v1 - v0 - 2 * mv)};
    }
    bool contains(glm::vec2 uv) const { return uv.x >= u0 && uv.x <= u1 && uv.y >= v0 && uv.y <= v1; }
};

enum class Part { Body, Head, Legs, Tail, Palette };

inline constexpr Region kBody{0.0f, 0.375f, 1.0f, 1.0f};
inline constexpr Region kHead{0.0f, 0.125f, 0.5f, 0.375f};
inline constexpr Region kLegs{0.5f, 0.125f, 0.75f, 0.375f};
inline constexpr Region kTail{0.75f, 0.125f, 1.0f, 0.375f};
inline constexpr Region kPalette{0.0f, 0.0f, 1.0f, 0.125f};

// Flat colour cells of the palette strip, for the parts that are not fur.
enum class Cell { Iris, Pupil, Nose, InnerEar, EyeWhite, PawPad, Tuft, Whisker };
inline constexpr int kCellCount = 8;

inline glm::vec2 cellUv(Cell c) {
    return {(static_cast<float>(c) + 0.5f) / kCellCount, 0.0625f};
}

// Texture coordinate of pixel centre (x, y); image rows run top to bottom, v bottom to top.
inline glm::vec2 pixelUv(int x, int y) {
    return {(static_cast<float>(x) + 0.5f) / kSize, 1.0f - (static_cast<float>(y) + 0.5f) / kSize};
}

}  // namespace hc::content::skin
