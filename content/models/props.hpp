#pragma once
// Props for houses and gardens, food, toys, people and balloons. Sizes are in metres (a cat
// is about 0.45 m long). Origins sit on the floor under the prop's centre, fronts face +z;
// balloons hang from their knot, shelves and windows mount by their back at the origin.
#include <string>
#include <vector>

#include "engine/render/mesh.hpp"

namespace hc::content::props {

// Every prop mesh name (see the README table for what each is).
const std::vector<std::string>& names();
bool known(const std::string& name);
// Throws std::out_of_range for an unknown name.
Mesh make(const std::string& name);

}  // namespace hc::content::props
