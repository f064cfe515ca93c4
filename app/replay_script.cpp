// Replay scripts as text: one command a line, each checked when the script is read.
#include <cmath>
#include <fstream>
#include <sstream>

#include "app/runner.hpp"
#include "engine/core/input.hpp"
#include "engine/core/input_limits.hpp"

namespace hc::app {

namespace {

// Splits on whitespace alone and knows nothing of quotes: "a b" in quotes gives two words. That is
// why values with spaces are taken from `rest` and not from `args`.
std::vector<std::string> splitWords(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// The text after the first `n` words.
std::string afterWords(const std::string& s, size_t n) {
    size_t i = 0;
    for (size_t w = 0; w < n; ++w) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    }
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    // With fewer than `n` words `i` stops at the end of the text, and the result is empty.
    return s.substr(i);
}

bool parseNumberText(const std::string& s, double& out) {
    char* end = nullptr;
    // `out` is overwritten even when the text is refused, so callers must look at the result
    // first.
    out = std::strtod(s.c_str(), &end);
    // All of it: "0.<NUL>5" is not 0.
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}

// The line without its comment: a "#" outside a quoted string starts one.
std::string withoutComment(const std::string& line) {
    // Lets a value hold a "#": in `message A say "x#1" # note` only the last part goes.
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Steps over the escaped character, so \" inside a string does not close it.
        if (quoted && c == '\\')
            ++i;
        else if (c == '"')
            quoted = !quoted;
        else if (c == '#' && !quoted)
            return line.substr(0, i);
    }
    // Also reached when a quote is never closed: a "#" after it then stays in the line.
    return line;
}

struct VerbSpec {
    const char* verb;
    size_t minArgs, maxArgs;  // fixed words after the verb (the rest is kept as text)
};
// message and set keep the rest of the line as their last argument.
constexpr VerbSpec kVerbs[] = {
    {"key", 2, 2},        {"axis", 2, 2},    {"click", 1, 1},    {"press", 1, 1}, {"release", 1, 1},
    {"call", 3, 4},       {"set", 4, 99},    {"message", 2, 99}, {"load", 1, 1},  {"wait", 1, 1},
    {"frames", 1, 1},     {"expect", 4, 99}, {"pointer", 3, 3},  {"log", 0, 99},  {"place", 4, 5},
    {"screenshot", 1, 1}, {"render", 1, 1},
};

}  // namespace

// Gives `run` the same number rule for the pointer and place arguments, which it converts itself.
bool parseReplayNumber(const std::string& s, double& out) {
    return parseNumberText(s, out);
}

// Checks as much as it can before anything runs, because ReplayRunner::run indexes `args` and uses
// key names without testing them again. Stops at the first bad line; `out` then still holds the
// commands of the lines before it.
bool parseReplay(const std::string& text, const std::string& label, std::vector<ReplayCommand>& out,
                 std::string& error) {
    std::istringstream in(text);
    std::string line;
    // Counts blank and comment lines too, so the number in a message matches the file.
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        // Tested before the comment is cut off, so a NUL refuses the line even inside a comment.
        if (line.find('\0') != std::string::npos) {
            error = label + ":" + std::to_string(n) + ": a NUL byte in the line";
            return false;
        }
        line = withoutComment(line);
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
        auto words = splitWords(line);
        if (words.empty()) continue;
        ReplayCommand c;
        c.line = n;
        size_t first = 0;
        // "@2.5 key tap Space" gives `at` 2.5 and moves the verb to word 1. A bare "@" leaves
        // empty text, which is no number and is refused.
        if (words[0][0] == '@') {
            double t;
            if (!parseNumberText(words[0].substr(1), t) || t < 0 || t > kMaxReplaySeconds) {
                error = label + ":" + std::to_string(n) + ": bad time \"" + excerpt(words[0]) + "\"";
                return false;
            }
            c.at = t;
            first = 1;
        }
        if (first >= words.size()) {
            error = label + ":" + std::to_string(n) + ": a time needs a command";
            return false;
        }
        c.verb = words[first];
        const VerbSpec* spec = nullptr;
        for (auto& v : kVerbs)
            if (c.verb == v.verb) spec = &v;
        if (!spec) {
            error = label + ":" + std::to_string(n) + ": unknown command \"" + excerpt(c.verb) + "\"";
            return false;
        }
        // Cannot wrap, since `first` is below the word count here. "@2 wait 3" has three words: 3
        // - 1 - 1 = 1 argument.
        size_t argc = words.size() - first - 1;
        if (argc < spec->minArgs || argc > spec->maxArgs) {
            error = label + ":" + std::to_string(n) + ": \"" + c.verb + "\" takes " +
                    std::to_string(spec->minArgs) + (spec->maxArgs != spec->minArgs ? " or more" : "") +
                    " arguments";
            return false;
        }
        c.args.assign(words.begin() + static_cast<long>(first) + 1, words.end());
        // How many arguments come before the free text. For "@2 set Cat Mover speed 1.5" it is 3,
        // so 1 + 1 + 3 = 5 words are skipped and `rest` is "1.5". Verbs without free text use
        // `argc`, which leaves `rest` empty.
        size_t fixed = c.verb == "message"                       ? 2
                       : (c.verb == "set" || c.verb == "expect") ? 3
                       : c.verb == "log"                         ? 0
                                                                 : argc;
        c.rest = afterWords(line, first + 1 + fixed);
        // Each check below names its verb first, so only that verb's argument is parsed into
        // `number`, and the argument count checked above makes the index valid.
        double& num = c.number;
        if (c.verb == "wait" && (!parseNumberText(c.args[0], num) || num < 0 || num > kMaxReplaySeconds)) {
            error = label + ":" + std::to_string(n) + ": \"wait\" needs seconds from 0 to 86400";
            return false;
        }
        // The upper bound also keeps the later conversion to a long in range.
        if (c.verb == "frames" && (!parseNumberText(c.args[0], num) || num < 0 || num > kMaxReplayFrames ||
                                   num != std::floor(num))) {
            error = label + ":" + std::to_string(n) + ": \"frames\" needs a whole number from 0 to 10000000";
            return false;
        }
        if (c.verb == "axis" && (!parseNumberText(c.args[1], num) || num < -1 || num > 1)) {
            error = label + ":" + std::to_string(n) + ": \"axis\" needs a number from -1 to 1";
            return false;
        }
        // `run` takes any word other than tap and down as up, so a misspelt one has to be stopped
        // here.
        if (c.verb == "key" && c.args[0] != "down" && c.args[0] != "up" && c.args[0] != "tap") {
            error = label + ":" + std::to_string(n) + ": \"key\" takes down, up or tap";
            return false;
        }
        // The coordinates are only checked; `number` has room for one value, so `run` parses both
        // again from `args`.
        if (c.verb == "pointer") {
            double x, y;
            if (!parseNumberText(c.args[0], x) || !parseNumberText(c.args[1], y) || std::abs(x) > 1e6 ||
                std::abs(y) > 1e6 || (c.args[2] != "down" && c.args[2] != "up" && c.args[2] != "move")) {
                error =
                    label + ":" + std::to_string(n) + ": \"pointer\" takes x y (pixels) and down, up or move";
                return false;
            }
        }
        // Measured on the raw text, before `run` parses it; comparing the values later recurses
        // once for each level of arrays.
        if ((c.verb == "set" || c.verb == "expect") && jsonNesting(c.rest) > kMaxJsonDepth) {
            error = label + ":" + std::to_string(n) + ": the value nests more than " +
                    std::to_string(kMaxJsonDepth) + " levels deep";
            return false;
        }
        // `run` dereferences the key lookup unchecked and relies on this test.
        if (c.verb == "key" && !keyFromName(c.args[1])) {
            error = label + ":" + std::to_string(n) + ": unknown key \"" + excerpt(c.args[1]) + "\"";
            return false;
        }
        out.push_back(std::move(c));
    }
    return true;
}

// An empty file is a valid script with no commands. The path serves as the label in front of each
// line number in messages.
bool loadReplay(const std::filesystem::path& file, std::vector<ReplayCommand>& out, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot open replay " + file.string();
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parseReplay(ss.str(), file.string(), out, error);
}

}  // namespace hc::app
