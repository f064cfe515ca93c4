#include "game/menu/level_table.hpp"

namespace hc::game {

namespace {
constexpr LevelButtonRow kLevels[] = {
    {"a1", "dum1", true},
    {"a2", "dum2", true},
    {"a3", "dum3", true},
    {"a4", "dum4", true},
    {"a5", "dum5", true},
    {"a6", "dum6", true},
    {"a7", "dum7", true},
    {"a8", "dum1MPZahrada", true},
    {"a9", "market", true},
    {"a10", "kancelare", true},
    {"a11", "_dum1", true},
    {"a12", "_dum2", false},
    {"a13", "_dum3", true},
    {"a14", "_dum4", true},
    {"a15", "_dum5", false},
    {"a16", "_dum6", true},
    {"a17", "_dum7", true},
    {"a18", "_dum8", true},
    {"a19", "_dum9", true},
    {"a111", "__dum1", false},
    {"a122", "__dum2", false},
    {"a133", "__dum3", false},
    {"a144", "__dum4", false},
    {"a155", "__dum5", false},
    {"a166", "__dum6", false},
    {"a177", "__dum7", false},
    {"a188", "Kancelare Novy", true},
    {"a189", "ZabavniPark", true},
    {"chrismas", "Vanoce_level", false},
};
}  // namespace

std::span<const LevelButtonRow> levelButtonTable() {
    return kLevels;
}

const LevelButtonRow* levelButton(std::string_view op) {
    for (const LevelButtonRow& r : kLevels)
        if (r.op == op) return &r;
    return nullptr;
}

}  // namespace hc::game
