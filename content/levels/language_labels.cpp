/*
 * Checks one block of translated texts and expands it into ten sibling objects, each with a copy
 * of the shared label style and its own text. Position in the list alone decides the language, so
 * the texts must follow the order of kLanguageSetNames. The first fault found sets the error and
 * returns an empty array, never a partial set.
 */
#include "content/levels/language_labels.hpp"

namespace hc::content {

Json expandLanguageLabels(const Json& entry, std::string& error) {
    error.clear();
    for (auto& [k, v] : entry.items()) {
        (void)v;
        if (k != "expand" && k != "label" && k != "texts" && k != "comment") {
            error = "unknown key \"" + k + "\"";
            return Json::array();
        }
    }
    // Without the key this is a null value, which fails the array test below, so a missing list
    // and a wrong one share an error.
    const Json& texts = entry.contains("texts") ? entry["texts"] : Json();
    if (!texts.is_array() || texts.size() != std::size(kLanguageSetNames)) {
        error =
            "\"texts\" must list the ten languages in order (ENG, RU, BRA, ESP, TUR, POL, ITA, GER, IND, "
            "FRA)";
        return Json::array();
    }
    Json style = entry.value("label", Json::object());
    // The loop below writes both keys itself and would overwrite them.
    if (!style.is_object() || style.contains("text") || style.contains("type")) {
        error = "\"label\" must be an object of Label fields without \"text\"";
        return Json::array();
    }
    Json out = Json::array();
    for (size_t i = 0; i < texts.size(); ++i) {
        if (!texts[i].is_string()) {
            error = std::string("the text for ") + kLanguageSetNames[i] + " is not a string";
            return Json::array();
        }
        Json label = style;
        label["type"] = "Label";
        label["text"] = texts[i];
        Json o = {{"name", kLanguageSetNames[i]}, {"components", Json::array({std::move(label)})}};
        // English shows until the level's language switch picks the player's set.
        if (i > 0) o["active"] = false;
        out.push_back(std::move(o));
    }
    return out;
}

}  // namespace hc::content
