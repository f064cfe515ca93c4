#pragma once
// Textures for props and rooms: carpets, floors, wallpapers, grass and the made-up flag
// designs the cat can wear.
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/image.hpp"

namespace hc::content {

// "carpet_0".."carpet_3", "floor_wood", "floor_tiles", "floor_kitchen", "wallpaper_0".."wallpaper_2",
// "grass", "tv_screen".
const std::vector<std::string>& surfaceTextureNames();
RgbaImage makeSurfaceTexture(std::string_view name);  // throws std::out_of_range

// Flags 1..27 ("flag_1"); flag 0 is "no flag" and has no texture.
inline constexpr int kFlagCount = 28;
std::string flagTextureName(int index);
RgbaImage makeFlagTexture(int index);  // throws std::out_of_range (index 0 included)

}  // namespace hc::content
