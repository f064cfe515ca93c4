/*
 * Runs the command line tool that shows and edits a player profile. The arguments are checked
 * completely, including the new value for set, before the store is opened; then the store's health
 * decides whether the command may go on. dump and get open it read-only, while set and reset write
 * and report success only after the flush in confirm. Results and the reset question go to out,
 * problems to err. The exit code is 0 when done or when a reset is declined, 1 when the command
 * fails and 2 for bad arguments.
 */
#include "engine/services/profile_cli.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <istream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string_view>

#include "engine/services/profile_store.hpp"

namespace hc {
namespace {

constexpr const char* kUsage =
    "usage: housecat profile [--profile PATH] COMMAND\n"
    "  dump                              print every key with its type and value as JSON\n"
    "  get KEY                           print the type and value of KEY\n"
    "  set KEY int|float|string VALUE    write KEY\n"
    "  reset [--yes]                     delete every key (asks first unless --yes)\n";

// A tool may wait for a game's write to finish; it is not a frame.
constexpr int kToolLockWaitMs = 5000;

int badArguments(std::ostream& err, const std::string& why) {
    err << "housecat profile: " << why << "\n" << kUsage;
    return 2;
}

// Shortest text that reads back as the same float ("0.8", not "0.800000011920929").
std::string floatText(float f) {
    return fmt::format("{}", f);
}

// The index follows the order of the alternatives: int, float, string. ProfileStore::Type is cast
// from the same index further down, so the two orders must stay in step.
std::string valueText(const ProfileStore::Value& v) {
    switch (v.index()) {
        case 0:
            return std::to_string(std::get<0>(v));
        case 1:
            return floatText(std::get<1>(v));
        default:
            return std::get<2>(v);
    }
}

nlohmann::json valueJson(const ProfileStore::Value& v) {
    switch (v.index()) {
        case 0:
            return std::get<0>(v);
        case 1:
            // Through the shortest text, so the JSON shows the value as written; NaN and inf become null.
            return std::strtod(floatText(std::get<1>(v)).c_str(), nullptr);
        default:
            return std::get<2>(v);
    }
}

template <class T>
std::optional<T> parseNumber(std::string_view text) {
    // from_chars must consume the whole text, so "12x" fails, as do "+5" and a leading space,
    // which it does not accept. For a 32-bit integer "3000000000" fails as out of range.
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

bool saidYes(std::string answer) {
    // White space is removed everywhere, so " Yes" with a trailing carriage return becomes "yes".
    // An empty answer is a no.
    answer.erase(
        std::remove_if(answer.begin(), answer.end(), [](unsigned char c) { return std::isspace(c); }),
        answer.end());
    std::transform(answer.begin(), answer.end(), answer.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return answer == "y" || answer == "yes";
}

}  // namespace

int runProfileCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                      std::ostream& err) {
    std::optional<std::string> profile;
    bool yes = false;
    bool optionsDone = false;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // After "--" every argument is a word, so a value that looks like an option can be stored:
        // set KEY string -- --yes writes "--yes".
        if (optionsDone) {
            words.push_back(a);
        } else if (a == "--") {
            optionsDone = true;
        } else if (a == "--profile") {
            if (i + 1 >= args.size()) return badArguments(err, "--profile needs a path");
            profile = args[++i];
        } else if (a.rfind("--profile=", 0) == 0) {
            // 10 is the length of "--profile=". An empty rest passes here and is refused after the
            // loop.
            profile = a.substr(10);
        } else if (a == "--yes" || a == "-y") {
            yes = true;
        } else if (a == "--help" || a == "-h") {
            out << kUsage;
            return 0;
        } else if (a.rfind("--", 0) == 0) {
            return badArguments(err, "unknown option " + a);
        } else {
            words.push_back(a);  // single-dash words are values such as -5
        }
    }
    if (words.empty()) return badArguments(err, "missing command");
    if (profile && profile->empty()) return badArguments(err, "--profile needs a path");

    const std::string& command = words[0];
    // Counts the command itself too: "set KEY int 5" is four words. 0 marks an unknown command.
    const std::size_t want = command == "dump" || command == "reset" ? 1
                             : command == "get"                      ? 2
                             : command == "set"                      ? 4
                                                                     : 0;
    if (want == 0) return badArguments(err, "unknown command " + command);
    if (words.size() != want) return badArguments(err, "wrong number of arguments for " + command);
    if (yes && command != "reset") return badArguments(err, "--yes belongs to reset");

    // Parsed before the store is opened, so a mistyped value leaves the profile untouched. It is
    // filled whenever the command is set, which the later dereference relies on.
    std::optional<ProfileStore::Value> newValue;
    if (command == "set") {
        const std::string& type = words[2];
        const std::string& text = words[3];
        if (type == "int") {
            if (auto v = parseNumber<std::int32_t>(text))
                newValue = *v;
            else
                return badArguments(err, "not a 32-bit integer: " + text);
        } else if (type == "float") {
            if (auto v = parseNumber<float>(text))
                newValue = *v;
            else
                return badArguments(err, "not a number: " + text);
        } else if (type == "string") {
            newValue = ProfileStore::Value(std::in_place_index<2>, text);
        } else {
            return badArguments(err, "type must be int, float or string, not " + type);
        }
    }

    const std::string path = profile ? *profile : defaultProfilePath().string();
    if (path.empty()) {
        err << "housecat profile: no home directory to find the profile in; pass --profile PATH\n";
        return 1;
    }
    // Only set may go on without an existing file; for the others a missing profile is an error,
    // not an empty result.
    if (command != "set" && !fileExists(path)) {
        err << "housecat profile: no profile at " << path << "\n";
        return 1;
    }

    // The tool says what went wrong in its own words; the store's log lines are for the game.
    ProfileStore::Options options;
    options.log = false;
    // The two reading commands must not change the file, and the health cases below use this flag
    // to tell them from set and reset.
    options.readOnly = command == "dump" || command == "get";
    options.lockWaitMs = kToolLockWaitMs;
    try {
        ProfileStore store(path, options);
        // Ok lets the command go on, and NotAFile ends it whichever it is. The other two states
        // end dump and get, while set and reset continue if the damaged file was moved aside or,
        // for Unusable, leave the outcome to the write.
        switch (store.health()) {
            case ProfileStore::Health::Ok:
                break;
            case ProfileStore::Health::NotAFile:
                err << "housecat profile: " << path << " is not a profile: " << store.problem() << "\n";
                return 1;
            case ProfileStore::Health::Damaged:
                if (options.readOnly) {
                    err << "housecat profile: " << path << " is damaged (" << store.problem()
                        << "); the game moves it aside and starts a new profile the next time it opens it\n";
                    return 1;
                }
                if (store.movedAsidePath().empty()) {
                    err << "housecat profile: " << path << " is damaged (" << store.problem()
                        << ") and cannot be moved aside\n";
                    return 1;
                }
                err << "housecat profile: " << path << " was damaged (" << store.problem()
                    << "); moved it to " << store.movedAsidePath().string() << " and started a new profile\n";
                break;
            case ProfileStore::Health::Unusable:
                if (options.readOnly) {
                    err << "housecat profile: cannot read " << path << ": " << store.problem() << "\n";
                    return 1;
                }
                break;  // the write below reports it
        }
        // A write is confirmed only once it is committed; one that cannot be is not left to land later.
        auto confirm = [&](const std::string& what) {
            if (store.flush(kToolLockWaitMs)) return true;
            // Worked out before discardUnsaved, since that acts on the pending writes being
            // counted. Writes still waiting with no reported problem are taken to mean that
            // another process holds the lock.
            const bool locked = store.pendingWrites() > 0 && store.problem().empty();
            store.discardUnsaved();
            if (locked)
                err << "housecat profile: " << path << " is locked by another process; " << what
                    << " was not saved\n";
            else
                err << "housecat profile: could not save " << what << " to " << path << ": "
                    << store.problem() << "\n";
            return false;
        };
        if (command == "dump") {
            // Starts as an object so that a profile without keys prints {} and not null.
            nlohmann::json doc = nlohmann::json::object();
            for (const auto& e : store.keys()) {
                doc[e.key] = {{"type", ProfileStore::typeName(e.type())}, {"value", valueJson(e.value)}};
            }
            // The replace handler swaps invalid UTF-8 in a stored string for the replacement
            // character; the default handler would throw and the whole dump would fail.
            out << doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
            return 0;
        }
        if (command == "get") {
            const std::string& key = words[1];
            const auto type = store.typeOf(key);
            if (!type) {
                err << "housecat profile: " << key << " is not set\n";
                return 1;
            }
            // Each arm is wrapped in Value because the conditional operator needs one common type.
            // The stored type picks the getter, so a float is not read through getInt.
            ProfileStore::Value v = *type == ProfileStore::Type::Int ? ProfileStore::Value(store.getInt(key))
                                    : *type == ProfileStore::Type::Float
                                        ? ProfileStore::Value(store.getFloat(key))
                                        : ProfileStore::Value(store.getString(key));
            out << ProfileStore::typeName(*type) << " " << valueText(v) << "\n";
            return 0;
        }
        if (command == "set") {
            const std::string& key = words[1];
            switch (newValue->index()) {
                case 0:
                    store.setInt(key, std::get<0>(*newValue));
                    break;
                case 1:
                    store.setFloat(key, std::get<1>(*newValue));
                    break;
                default:
                    store.setString(key, std::get<2>(*newValue));
                    break;
            }
            // The new value is printed after the commit, so a printed value is a saved one.
            if (!confirm(key)) return 1;
            out << key << " = " << ProfileStore::typeName(static_cast<ProfileStore::Type>(newValue->index()))
                << " " << valueText(*newValue) << "\n";
            return 0;
        }
        // reset
        if (!yes) {
            // The flush makes the question appear before the read waits for input.
            out << "Delete every key of the profile at " << path << "? [y/N] " << std::flush;
            std::string answer;
            // At end of input the answer stays empty, which counts as no.
            std::getline(in, answer);
            if (!saidYes(answer)) {
                out << "Nothing changed.\n";
                return 0;
            }
        }
        store.deleteAll();
        if (!confirm("the reset")) return 1;
        out << "Profile reset.\n";
        return 0;
    } catch (const std::exception& e) {
        // The store was declared inside the try block, so its destructor has already run when the
        // message is printed.
        err << "housecat profile: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace hc
