#pragma once
// Object paths the two menu generators share: the room's (menu_room) and the canvas's and
// controller's (menu_ui), so the controller can be wired to both.
#include <cstddef>

#include "game/menu/menu_slots.hpp"

namespace hc::content::menu {

inline constexpr const char* kUiPath = "MenuUI";
inline constexpr const char* kMenuPath = "Menu";
inline constexpr const char* kCatsPath = "MenuCats";
inline constexpr const char* kCarePath = "CareCorner";
inline constexpr const char* kCameraPath = "Main Camera";
inline constexpr size_t kCoinEntry = 9;

}  // namespace hc::content::menu
