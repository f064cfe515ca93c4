#pragma once
// Every mesh the game's models make by code, by name: the list registerModels() puts in the
// mesh library, and the one the build reads to work out each mesh's box ahead of time.
#include <functional>
#include <string>

#include "engine/render/mesh.hpp"

namespace hc::content {

// Calls `f` with each mesh's name and the function that makes it, always in the same order.
void forEachModelMesh(const std::function<void(const std::string&, std::function<Mesh()>)>& f);

// The box of a mesh as worked out when the game was built (`min` > `max` on an axis for an
// empty mesh). Colliders are sized from these without making the mesh.
struct BakedBounds {
    const char* name;
    float min[3];
    float max[3];
};
// The table made at build time from forEachModelMesh(), in its order.
extern const BakedBounds kBakedMeshBounds[];
extern const std::size_t kBakedMeshBoundsCount;

}  // namespace hc::content
