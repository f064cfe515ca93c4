#pragma once
// A house written as a floor plan: rows of characters seen from above (+z up the page, +x to
// the right), one square of `cell` metres each. The generator turns it into the house shell
// (floors tagged "podlaha", walls, doorways, windows) and places the props of the legend.
//
//   {"expand": "house",
//    "name": "House",               root of the shell (default "House")
//    "cell": 0.5,                   metres per square
//    "origin": [x, z],              world x, z of the plan's top-left corner (default: centred)
//    "height": 2.8,                 wall height (doorways open up to "doorHeight", windows
//                                   from "sill" to "windowTop")
//    "guard": 3.4,                  optional: unseen colliders over the walls up to this height
//                                   and a lid on top, so low cut-away walls still hold the cat
//    "lid": false,                  optional: no lid (the storey above closes the house)
//    "base": 2.5,                   optional: an upper storey, every part standing this high;
//                                   leave its stairwell squares ' ' and reach it by "stairs"
//    "floors": {".": {"name": "Hall", "material": {...}, "tile": 1}},   floor squares; tag
//                                   "podlaha"; "tile" draws a textured floor in tiles of
//                                   about that many metres
//    "walls":  {"material": {...}, "windowMaterial": {...}},  optional looks
//    "plan":   ["#####", "#.a.#", ...],
//    "legend": {"a": {<object entry>, "at": [dx, y, dz], "yaw": deg, "floor": "."}, "b": [...]}}
//
// Reserved squares: '#' wall, '+' doorway (floor and a lintel), '=' window (sill, glass and
// header), ' ' nothing. Squares named in "floors" are floor; legend squares are floor too (of
// their "floor" key, else of the nearest floor square in their row or column). Neighbouring
// squares of one kind merge into as few boxes as possible.
//
// A legend entry is any object entry (a prefab instance or a plain object); "at" moves it from
// the square's centre (y is the height above the floor), "yaw" turns it. When a character
// appears more than once, its entries' names get a running number ("carpet" -> "carpet1").
// The shell comes first in the output, then the props as scene roots.
#include <string>

#include "engine/core/reflect.hpp"

namespace hc::content {

// The expander: the object entries, or an empty array and `error` naming the fault.
Json expandHousePlan(const Json& entry, std::string& error);

}  // namespace hc::content
