#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace hc::content::sfx {

const std::vector<std::string>& names();
// 44.1 kHz mono; throws std::out_of_range for a name not in names().
std::vector<float> make(std::string_view name);

}  // namespace hc::content::sfx
