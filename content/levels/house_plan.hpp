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
//
// The shared library (house_library.cpp: sets, materials, styles, surfaces) keeps a furnished
// house short:
//
//    "style": "cottage",            walls, windows and the default floor by name (cottage,
//                                   farmhouse, flat, family, villa, loft, garden_house), or an
//                                   object {"walls": m, "windows": m, "floor": m}
//    "floors": {".": "oak", ",": {"name": "Kitchen", "material": "kitchen", "tile": 1}},
//                                   a material may be a name of the library or an object; a
//                                   textured floor without "tile" is drawn in 1.2 m tiles
//    "walls": {"material": "brick"}   names work here too; the house's own win over the style
//    "legend": {"a": "armchair",      a furniture set by name, or with placement and overrides:
//               "n": {"set": "table_vase", "yaw": 90, "at": [0.25, 0, 0], "vase": 2,
//                     "name": "Desk", "color": "#a0522d"},
//               "v": [{"set": "shelf"}, {"set": "vase", "on": "shelf", "at": [0.2, 0, 0.15]}]}
//
//    On a set: "yaw" turns the whole set about the square's centre, "at" moves it, "on" lifts
//    it by a surface's height (table 0.76, counter 0.91, coffee_table 0.4, chair 0.48, bed 0.5,
//    tv_stand 0.48, shelf 1.03, high_shelf 1.33, bookcase 1.8, fridge 1.8), "vase" 0..3 picks
//    the vase of every vase part (and its broken pieces), "name" renames the first part (the
//    others are named after it: "Desk", "DeskVase"), "watchers" lists the people a television
//    startles, "voice" sets a person's sound clip; any other key ("color", "texture", "mesh",
//    "look", "scale", "tag", "mass", "components", ...) replaces that key of the first part.
//    Quest sets keep the prefix the cat's rules match: a carpet's name starts with "carpet",
//    a mouse's with "GIANT", a person's with "M_", an armchair's or couch's with "arm",
//    "couch" or "chair" (a misnamed one is an error). Plain "Chair"/"Table" pieces are not
//    quest targets. Squeaky toys keep their names ("Pisk1", "Pisk2") however often they repeat.
//
// The level skeleton is a block of its own, placed before the house:
//
//   {"expand": "level",
//    "cat": [x, z] or [x, y, z], "yaw": deg,   where the cat starts (the camera behind it)
//    "spawns": [[x, z], ...],         where a cat that falls out comes back (default: the start)
//    "style": "cottage",              sky and lawn colours of the style; or give "sky", "lawn"
//                                     (a colour, or false for none), "ambient"
//    "fog": [start, end], "sun": [pitch, yaw], "fallOut": metres across the fall-out zone,
//    "camera": {<ThirdPersonCamera2 fields>},  e.g. distanceAway, distanceUp
//    "trees": [["tree" | "bush" | any prop mesh, x, z, yaw], ...],   decoration outside
//    "board": false}                  no quest board (a room that is no level)
//
// It makes "Main Camera", "Sun", "Look", "Music" (tagged "MusicPlayer"), "People", the
// level_hud and level_cat prefabs, "Outside" (lawn and trees), "FallOut" and "Spawns".
#include <string>

#include "engine/core/reflect.hpp"

namespace hc::content {

// The expander: the object entries, or an empty array and `error` naming the fault.
Json expandHousePlan(const Json& entry, std::string& error);

}  // namespace hc::content
