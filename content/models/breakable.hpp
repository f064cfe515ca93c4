#pragma once
// Breakable ceramics (vases, a plate, a bowl, a mug) and the pieces they shatter into. The
// pieces are cut from the same walls as the whole, along jagged lines, so together they
// make up the object; each piece is a closed shell with glazed outside and bare clay at
// the breaks. Origins: the whole stands on its base centre; a piece's mesh is centred on
// the piece, which sits at shardCentre() in the whole's space.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/mesh.hpp"

namespace hc::content::breakable {

// "vase_0" .. "vase_3", "plate", "bowl", "mug".
const std::vector<std::string>& names();
bool known(const std::string& name);
int shardCount(const std::string& name);
std::string shardMeshName(const std::string& name, int k);  // "vase_2_shard_4"

// These throw std::out_of_range for an unknown name or piece.
Mesh makeWhole(const std::string& name);
Mesh makeShard(const std::string& name, int k);
glm::vec3 shardCentre(const std::string& name, int k);
// Points for the piece's convex collider, around its centre.
std::vector<glm::vec3> shardHull(const std::string& name, int k);

}  // namespace hc::content::breakable
