#pragma once
// The main menu scene, made by code. content/scenes/menu.json places the blocks:
//
//   {"expand": "menu_room"}  the camera with its three moves, light, the furnished room, the
//                            five menu cats (one per cat type, the committed one shown), the
//                            care corner with its five houses, the care cats and the bath
//   {"expand": "menu_ui"}    the canvas (every button slot, panel and window of the menu in
//                            the eleven label sets) and "Menu", the object with mainmenu
//
// Further blocks (a promotion banner, a sign-in panel) go beside these as their own entries.
#include <string>

#include "engine/core/reflect.hpp"

namespace hc::content::menu {

Json expandMenuRoom(const Json& entry, std::string& error);
Json expandMenuUi(const Json& entry, std::string& error);

// The mainmenu fields that name room objects (cats, accessories, houses, camera, water).
void fillRoomFields(Json& mainmenu);

void registerMenuContent();

}  // namespace hc::content::menu
