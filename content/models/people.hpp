#pragma once
// People and spiders made of posable parts, their clips and the generators that place them.
//
//   {"expand": "person", "look": 0..7, "clip": "Idle1", "name": "...", plus object keys (tag, position,
//    rotation, scale, active, components, children)}
//       A person: the root (carrying the given components) and below it
//         model                     Animation with every person clip, "clip" playing
//           hips                    the pose pivot at hip height
//             torso / head, arm_l, arm_r
//             leg_l, leg_r
//       "modelComponents" go on `model` (a seated person's voice, next to its player).
//       Looks: 0 slim, blue shirt; 1 average, red; 2 stout, green; 3 slim, pink blouse and a
//       skirt; 4 average, white office shirt and tie; 5 stout, grey suit; 6 slim, yellow
//       jumper; 7 average, purple dress. 1.8 m tall unscaled; the feet are at the origin.
//   {"expand": "spider", "name": "araneae_tenebrae", plus object keys}
//       A spider (0.34 m across): the root with an Animation ("MOVE" crawling, playing, and
//       "deathNormal") and below it flinch (an Animation with "bite") / body / leg_0..leg_7.
//
// Person clips: "Idle1" (breathing), "Lookaround", "Walk", "Sitidle" (seated), "Work_computer"
// (seated, typing), "Cheer" (arms up, hopping), "Duck" (crouched, arms over the head).
// Spider clips: "MOVE", "deathNormal" (flips over, legs curled, holds), "bite" (a squash).
#include <string>
#include <vector>

#include "engine/core/reflect.hpp"
#include "engine/render/mesh.hpp"

namespace hc::content::people {

inline constexpr int kLookCount = 8;

// Every mesh name of people and spiders, and their makers.
std::vector<std::string> meshNames();
Mesh make(const std::string& name);  // throws std::out_of_range for an unknown name

void registerClips();
Json expandPerson(const Json& entry, std::string& error);
Json expandSpider(const Json& entry, std::string& error);

}  // namespace hc::content::people
