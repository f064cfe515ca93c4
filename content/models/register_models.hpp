#pragma once
// Makes the game's meshes, the cat's clips and the scene generators known to the engine.
// Meshes are made the first time they are asked for, so start-up stays quick.
#include <string>
#include <vector>

namespace hc::content {

// Every mesh in modelNames(), the clips of cat_clips.hpp and the generators of expanders.hpp.
void registerModels();

// Every mesh name registerModels() adds: cat parts "cat<type>_<part>", accessories ("hat_3",
// "glasses_12", "collar_4", "pendant_2", "flag_pole", "flag_cloth_<shape>"), breakables and
// their pieces ("vase_0", "vase_0_shard_3"), and the props.
std::vector<std::string> modelNames();

}  // namespace hc::content
