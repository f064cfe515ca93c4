#include "game/menu/level_table.hpp"

#include <vector>

#include "game/foundation/level_catalogue.hpp"

namespace hc::game {

namespace {
// The window's buttons are the catalogue's levels that carry one, in catalogue order.
const std::vector<LevelButtonRow>& rows() {
    static const std::vector<LevelButtonRow> table = [] {
        std::vector<LevelButtonRow> out;
        for (const LevelDef& l : levelCatalogue())
            if (!l.menuOp.empty()) out.push_back({l.menuOp, l.scene, l.interstitial});
        return out;
    }();
    return table;
}
}  // namespace

std::span<const LevelButtonRow> levelButtonTable() {
    return rows();
}

const LevelButtonRow* levelButton(std::string_view op) {
    for (const LevelButtonRow& r : rows())
        if (r.op == op) return &r;
    return nullptr;
}

}  // namespace hc::game
