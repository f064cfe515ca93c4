#pragma once
#include <vector>

#include "content/audio/music.hpp"

namespace hc::content::music {

struct Track {
    const char* name;
    const char* mood;
    Song (*score)();
};

// The six tracks in the order the game indexes them.
const std::vector<Track>& tracks();

}  // namespace hc::content::music
