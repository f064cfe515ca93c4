#pragma once
// Operations a component calls by name on its own object (an animation clip's events), worked
// out from its scene fields. The scene loader checks each against the object's components, so
// a content file never ships an event that would do nothing.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/reflect.hpp"

namespace hc {

struct BoundOp {
    std::string op;
    std::string source;  // for the error: e.g. animation clip "cat_jump" at 0.30 s
};

// `fields` holds the component's scene fields by name (absent ones are not there).
using BoundOpsFn = std::function<std::vector<BoundOp>(const Json& fields)>;

// Registers the source of bound operations for component type `typeName`.
void addBoundOps(const std::string& typeName, BoundOpsFn fn);

}  // namespace hc
