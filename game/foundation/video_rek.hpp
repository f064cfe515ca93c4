#pragma once
// Whether a reward video is ready to offer: the menu shows its video-reward slot while it is set.
namespace hc::game {

struct VideoRek {
    static inline bool showEnabled = false;
};

}  // namespace hc::game
