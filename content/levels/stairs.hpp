#pragma once
// A flight of stairs up to a storey above: solid steps the camera sees, and one unseen ramp over
// their front edges that the cat walks on, so it climbs without catching on a step.
//
//   {"expand": "stairs",
//    "name": "Stairs",              root of the flight (default "Stairs")
//    "from": [x, z],                world x, z of the middle of the first step's front edge
//    "heading": 90,                 the way up, degrees (0 climbs towards +z, 90 towards +x)
//    "rise": 2.5,                   height of the top step: the upper storey's floor
//    "run": 4.0,                    horizontal length of the flight
//    "width": 1.0,
//    "steps": 14,                   optional: the number of steps (default about 0.18 m each)
//    "base": 1.25,                  optional: the flight starts on a floor this high (a landing
//                                   between two flights, a storey's own stairs)
//    "material": {...}}             optional: the steps' look
//
// The ramp starts one step in front of the first step, on the floor, and ends level with the
// top step; steps and ramp are tagged "podlaha" (a landing on the stairs is a landing).
// Climbing steeper than 45 degrees is refused: the cat's controller would slide back.
#include <string>

#include "engine/core/reflect.hpp"

namespace hc::content {

// The expander: the stairs' root entry, or an empty array and `error` naming the fault.
Json expandStairs(const Json& entry, std::string& error);

}  // namespace hc::content
