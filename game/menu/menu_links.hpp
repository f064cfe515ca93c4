#pragma once
// The outside addresses the menu's link buttons open, by operation name ("KockaPro",
// "moregames", "moregamesAlt", "google", "facebook", "youtube", "learnMore"). They are
// settings of the build (content/settings.json, "menuLinks"); an empty or missing address
// opens nothing.
#include <map>
#include <string>
#include <string_view>

namespace hc::game {

void setMenuLinks(std::map<std::string, std::string> links);
// The address for `op`, or the empty string.
std::string menuLink(std::string_view op);
// Opens the address of `op` with the platform's URL opener; an empty one logs one line.
void openMenuLink(std::string_view op);

}  // namespace hc::game
