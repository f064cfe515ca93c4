#pragma once
// What a cat can wear: hats and glasses on the head, collars, pendants and a little flag on
// the body. Item 0 of every family is "nothing". Meshes are made for the classic cat's head
// and neck; the cat types scale them (cat::Layout::headSize, neckSize).
//
// Origins: a hat sits on its base centre; glasses are centred on the bridge, lenses facing
// +z; a collar is a ring around y; a pendant hangs from its top; the flag pole stands on
// its foot with the cloth flying back along -z.
#include <string>
#include <string_view>

#include "engine/render/mesh.hpp"

namespace hc::content::accessory {

enum class Family { Hats, Glasses, Flags, Collars, Pendants };

// 18 hats, 34 glasses, 28 flags, 26 collars, 17 pendants (item 0 included).
int count(Family f);
// "hats", "glasses", "flags", "collars", "pendants"; false for any other name.
bool familyFromName(std::string_view name, Family& out);
// Object name of item i: "hat_3", "glasses_12", "flag_5", "collar_0", "pendant_16".
std::string itemName(Family f, int index);
// Mesh of item i >= 1 ("hat_3", ...); flags use "flag_pole" and "flag_cloth_<shape>".
std::string meshName(Family f, int index);
int flagClothShape(int index);  // 0 rectangle, 1 pennant, 2 swallowtail

// Throw std::out_of_range for items that do not exist or have no mesh (item 0).
Mesh makeHat(int index);
Mesh makeGlasses(int index);
Mesh makeCollar(int index);
Mesh makePendant(int index);
Mesh makeFlagPole();
Mesh makeFlagCloth(int shape);

}  // namespace hc::content::accessory
