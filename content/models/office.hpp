#pragma once
// Office furniture and devices. Sizes in metres; origins on the floor under the centre,
// fronts facing +z, like the other props.
//
// | Mesh | Size (w x h x d) | Notes |
// | `office_desk` | 1.4 x 0.74 x 0.75 | open under the top, a drawer block on the right |
// | `office_chair` | 0.6 x 1.0 x 0.6 | swivel chair; name it "arm…" to make it a scratch target |
// | `office_monitor` | 0.5 x 0.45 x 0.2 | screen on a foot; name it "mesh_office_monitor…" |
// | `office_keyboard`, `office_mug` | | desk clutter |
// | `office_printer` | 0.7 x 1.0 x 0.6 | a copier on its cabinet; name it "PREF_office_printer_02…" |
// | `water_cooler`, `water_bottle` | 0.34 x 0.95, bottle 0.4 tall | the bottle sits on top (y 0.95); name the
// cooler "mesh_cooler_01" | | `filing_cabinet` | 0.5 x 1.1 x 0.6 | | | `storage_rack` | 2.0 x 2.0 x 0.6 |
// warehouse shelving, boxes go on its levels (0.1, 0.8, 1.5) | | `whiteboard` | 1.6 x 1.9 x 0.5 | on a stand
// | | `desk_fan`, `fan_blades` | 0.3 tall | the blades turn about z at (0, 0.26, 0.05) | | `globe` | 0.35
// tall | the ball turns about y at (0, 0.21, 0) | | `wall_picture` | 0.6 x 0.45 | hangs by its back | |
// `poster_board` | 0.9 x 1.6 | a standing sign | | `fire_flame` | 0.4 tall | a flame for the warehouse fires
// |
#include <string>
#include <vector>

#include "engine/render/mesh.hpp"

namespace hc::content::office {

const std::vector<std::string>& names();
Mesh make(const std::string& name);  // throws std::out_of_range for an unknown name

}  // namespace hc::content::office
