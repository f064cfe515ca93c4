#pragma once
// Limits for text that comes from outside (content files, replays, host answers, web replies,
// the command line): how deep JSON may nest, and how much of an offending word an error
// message quotes.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace hc {

// Deeper than any scene, prefab or reply of ours needs (a scene's 64 levels of nested objects
// take about 130), and far below what copying or printing a value can take on the stack.
inline constexpr int kMaxJsonDepth = 256;

// At most `max` bytes of `text` (cut at a character boundary, "…" added when cut), with
// control characters shown as "?", for quoting in an error message.
inline std::string excerpt(std::string_view text, size_t max = 40) {
    std::string out;
    size_t end = text.size();
    bool cut = false;
    if (end > max) {
        end = max;
        // Back up to the start of a UTF-8 sequence.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        cut = true;
    }
    out.reserve(end + 4);
    for (size_t i = 0; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
    }
    if (cut) out += "…";
    return out;
}

// How deep the arrays and objects of a JSON text nest (brackets inside strings do not count).
// Counted on the text, so that a parse never builds a value too deep to copy or print.
inline int jsonNesting(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// Parses `text` as JSON no deeper than `maxDepth`. On failure returns a discarded value and
// a short reason (the parser's own message, cut short).
inline nlohmann::json parseJson(std::string_view text, std::string& error, int maxDepth = kMaxJsonDepth) {
    if (jsonNesting(text) > maxDepth) {
        error = "nested more than " + std::to_string(maxDepth) + " levels deep";
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: ..." reads without the tag.
        if (const auto close = what.find("] "); close != std::string::npos) what.erase(0, close + 2);
        error = excerpt(what, 160);
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
}

}  // namespace hc
