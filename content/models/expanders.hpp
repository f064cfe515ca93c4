#pragma once
// Generators for scene and prefab files ({"expand": NAME, ...}), so cat prefabs and props
// stay short. Each returns the object entries, or fills `error` and returns null.
//
//   {"expand": "cat_parts", "type": 0..4, "body": ".", "accessories": true}
//       The posable parts of a cat (a "body" pivot holding head, ears, legs and tail) with
//       every renderer drawing with the material of the renderer at "body" (a reference path,
//       default "." = the prefab root); with "accessories" also every hat, glasses, collar,
//       pendant and flag at its anchor, all hidden.
//   {"expand": "cat_accessories", "family": "hats", "type": 0..4}
//       One family's items ("hat_0".."hat_17"), hidden, placed for their anchor parent: the
//       "head" for hats and glasses, the "body" pivot for the others. Item 0 is an empty object.
//   {"expand": "prop", "mesh": "couch", "name": "couch1", "collider": "box" | "trigger" | "none",
//    "mass": 0 (no body) or kilograms, "texture": "", "color": [r,g,b,a], plus any object keys
//    (tag, position, rotation, scale, active, layer, components, children)}
//       A prop drawn with a registered mesh, with a box collider fitted to the mesh.
//   {"expand": "shards", "of": "vase_0", "mass": 0.05}
//       The broken pieces of a breakable ("vase_0".."vase_3", "plate", "bowl", "mug"): each
//       with its mesh, a rigid body and a convex mesh collider, placed so together they
//       make up the whole.
#include <string>

#include "engine/core/reflect.hpp"

namespace hc::content {

Json expandCatParts(const Json& entry, std::string& error);
Json expandCatAccessories(const Json& entry, std::string& error);
Json expandProp(const Json& entry, std::string& error);
Json expandShards(const Json& entry, std::string& error);

// Adds the four generators to the content library.
void registerExpanders();

}  // namespace hc::content
