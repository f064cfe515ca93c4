#pragma once
// One static label in the ten languages, as ten sibling objects named after the level's label
// sets, in language-index order: ENG, RU, BRA, ESP, TUR, POL, ITA, GER, IND, FRA. They fill
// their parent (no layout of their own), so the parent places and sizes the text. Only the
// English one starts shown; a level's language switch shows the player's set instead.
//
//   {"expand": "languages", "label": {<Label fields but text>}, "texts": ["PAUSED", "ПАУЗА", ...]}
#include <string>

#include "engine/core/reflect.hpp"

namespace hc::content {

inline constexpr const char* kLanguageSetNames[10] = {"ENG", "RU",  "BRA", "ESP", "TUR",
                                                      "POL", "ITA", "GER", "IND", "FRA"};

Json expandLanguageLabels(const Json& entry, std::string& error);

}  // namespace hc::content
