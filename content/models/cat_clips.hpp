#pragma once
// The cat's animation clips, made by code and added to the AnimationLibrary. They move the
// parts below the model object's "body" pivot and never the model object itself, so a scene
// can place and turn a cat freely while it plays.
#include <string>
#include <vector>

namespace hc::content {

// "cat_idle", "cat_run", "cat_jump_start", "cat_jump_air", "cat_land", "cat_scratch",
// "cat_play", "cat_celebrate", "cat_eat", and the menu poses "cat_wriggle", "cat_look_side",
// "cat_look_up", "cat_groom", "cat_knead".
const std::vector<std::string>& catClipNames();
void registerCatClips();

}  // namespace hc::content
