#pragma once
// The shared pieces a house is written with, so a furnished house stays a short file:
//
// - furniture sets: named legend entries ("armchair", "table_vase", "meal_fish", "person", ...),
//   each one or more object entries placed together on one square of the plan;
// - materials: named looks for floors, walls and windows ("oak", "kitchen", "cream", "glass");
// - styles: a house's palette by name ("cottage": cream walls, oak floors, a green lawn);
// - surfaces: the top heights of furniture, so a vase or a meal can stand "on" a table.
//
// `resolveHouse` turns a house block that uses them into the plain form the floor-plan
// generator reads (house_plan.hpp has the whole format). The level skeleton (the camera, sun,
// look, music, HUD, cat and fall-out zone every level repeats) is `expandLevelSkeleton`.
#include <string>

#include "engine/core/reflect.hpp"

namespace hc::content {

// The library: {"sets": {...}, "materials": {...}, "styles": {...}, "surfaces": {...}}.
const Json& houseLibrary();

// The house block with its style applied, material names looked up and set references
// replaced by their object entries; `error` names the fault (and the result is null).
Json resolveHouse(const Json& entry, std::string& error);

// {"expand": "level", "cat": [x, z], ...}: the level's fixed objects (format in house_plan.hpp).
Json expandLevelSkeleton(const Json& entry, std::string& error);

}  // namespace hc::content
