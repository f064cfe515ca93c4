#pragma once
// Makes every texture of the game's look known to the TextureLibrary by name. Nothing is
// painted here: each texture is made the first time it is asked for.
#include <string>
#include <vector>

namespace hc::content {

// Skins "skin<type>_<i>", clothes "clothes_<i>", socks "socks_<i>", flags "flag_<i>",
// surfaces (carpets, floors, wallpapers, grass, tv screen) and UI sprites "ui_...".
void registerTextures();

// Every name registerTextures() adds, in a stable order.
std::vector<std::string> textureNames();

}  // namespace hc::content
