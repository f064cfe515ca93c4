#pragma once
// HUD and menu icons made by code: RGBA with soft, anti-aliased edges.
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/image.hpp"

namespace hc::content {

// "ui_star", "ui_star_empty", "ui_coin", "ui_pause", "ui_play", "ui_jump", "ui_paw",
// "ui_scratch", "ui_open", "ui_home", "ui_next", "ui_video", "ui_joystick_base",
// "ui_joystick_knob", "ui_panel", ...
const std::vector<std::string>& uiSpriteNames();
// 128 x 128 (the panel too: its rounded corners stay sharp when drawn nine-sliced).
// Throws std::out_of_range for a name not in uiSpriteNames().
RgbaImage makeUiSprite(std::string_view name);

inline constexpr int kUiSpriteSize = 128;

}  // namespace hc::content
