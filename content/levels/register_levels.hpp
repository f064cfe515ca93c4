#pragma once
// Registers the level content code: the house floor-plan generator ("expand": "house"), the ten-language
// static labels ("expand": "languages") and
// the scene helpers of level_controls.hpp. Call once before scenes load.

namespace hc::content {

void registerLevelContent();

}  // namespace hc::content
