#pragma once
// Cat fur skins (laid out as in skin_layout.hpp) and the clothes and sock overlays that the
// cat material blends over them ("_BlendTex1" clothes, "_BlendTex2" socks).
#include <string>

#include "engine/render/image.hpp"

namespace hc::content {

inline constexpr int kCatTypeCount = 5;

// 9 skins for cat type 0, 15 for types 1..4; 0 for a type that does not exist.
int skinCount(int catType);
// "skin0_3", "skin2_14": the texture name of a skin.
std::string skinName(int catType, int index);
// Throws std::out_of_range for a type or index that does not exist.
RgbaImage makeSkin(int catType, int index);

// Five clothes and five sock overlays; index 0 is fully transparent (nothing worn).
inline constexpr int kClothesCount = 5;
std::string clothesName(int index);  // "clothes_2"
std::string socksName(int index);    // "socks_2"
RgbaImage makeClothes(int index);    // throws std::out_of_range
RgbaImage makeSocks(int index);      // throws std::out_of_range

}  // namespace hc::content
