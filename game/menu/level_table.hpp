#pragma once
// The level window's buttons: the operation each is bound to, the scene it starts, and
// whether it then asks the host for an interstitial.
#include <span>
#include <string_view>

namespace hc::game {

struct LevelButtonRow {
    std::string_view op;
    std::string_view scene;
    bool interstitial;
};

std::span<const LevelButtonRow> levelButtonTable();
// The row of an operation, or null.
const LevelButtonRow* levelButton(std::string_view op);

}  // namespace hc::game
