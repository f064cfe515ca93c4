#pragma once
// The five cat types as composites of parts (body, head with ears, four legs, a three-piece
// tail), each part its own mesh so clips can move it. Every part maps into the skin atlas
// of content/textures/skin_layout.hpp, so one skin texture dresses the whole cat.
//
// Model space: y up, the cat faces +z, the origin is on the ground under the body. Every
// part's rest rotation is the identity, so one set of clips serves all five types.
#include <string>

#include <glm/glm.hpp>

#include "engine/render/mesh.hpp"

namespace hc::content::cat {

inline constexpr int kTypeCount = 5;

enum class Part { Body, Head, EarL, EarR, LegFront, LegBack, Tail1, Tail2, Tail3 };
inline constexpr int kPartCount = 9;

// "cat2_head", "cat0_leg_front", ...
std::string meshName(int type, Part part);
// Throws std::out_of_range for a type that does not exist.
Mesh makePart(int type, Part part);

// Where the parts and the accessory anchors sit at rest. Positions are in the space of the
// parent object: model space for the head, legs, tail_1, collar, pendant and flag; head
// space for ears, hats and glasses; the previous tail piece for tail_2 and tail_3.
struct Layout {
    glm::vec3 head;
    glm::vec3 earL, earR;
    glm::vec3 legFL, legFR, legBL, legBR;
    glm::vec3 tail1, tail2, tail3;
    glm::vec3 hat, glasses;
    glm::vec3 collar, pendant, flag;
    float headSize;     // accessory scale for hats and glasses (1 for the classic cat)
    float neckSize;     // accessory scale for collars and pendants
    float collarPitch;  // degrees the collar ring leans forward with the neck
};
// Throws std::out_of_range for a type that does not exist.
Layout layout(int type);
// Model-space box around the whole cat at rest (every part at its place), for colliders.
Bounds restBounds(int type);

}  // namespace hc::content::cat
