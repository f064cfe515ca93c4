/*
 * Feeds the engine's registries from the model catalogue: each mesh goes in as a deferred maker,
 * baked boxes follow under their own names, then clips and expanders, while the name list walks
 * the same enumeration and so matches what gets registered.
 */
#include "content/models/register_models.hpp"

#include <functional>
#include <memory>

#include "content/models/cat_clips.hpp"
#include "content/models/expanders.hpp"
#include "content/models/mesh_catalogue.hpp"
#include "content/models/people.hpp"
#include "engine/render/render_components.hpp"

namespace hc::content {

void registerModels() {
    forEachModelMesh([](const std::string& name, std::function<Mesh()> make) {
        // The wrapper owns make by move, because the callback's parameter is gone long before the
        // mesh is wanted.
        MeshLibrary::addMaker(name,
                              [make = std::move(make)] { return std::make_shared<const Mesh>(make()); });
    });
    // A prop's collider is sized from its mesh's box: known ahead, the mesh is made only to draw.
    for (std::size_t i = 0; i < kBakedMeshBoundsCount; ++i) {
        const BakedBounds& b = kBakedMeshBounds[i];
        Bounds box;
        box.min = glm::vec3(b.min[0], b.min[1], b.min[2]);
        box.max = glm::vec3(b.max[0], b.max[1], b.max[2]);
        MeshLibrary::addBounds(b.name, box);
    }
    registerCatClips();
    people::registerClips();
    registerExpanders();
}

std::vector<std::string> modelNames() {
    std::vector<std::string> out;
    // The maker is ignored here.
    forEachModelMesh([&out](const std::string& name, const std::function<Mesh()>&) { out.push_back(name); });
    return out;
}

}  // namespace hc::content
