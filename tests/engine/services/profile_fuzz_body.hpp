#pragma once
// One fuzz input tried as a profile file: looking at it (as `housecat profile dump` does) must leave it
// as it was; opening it for the game must either load a store that then saves, or move the bytes
// aside exactly and start a fresh store that saves. Shared by the seeded mutation test and the
// libFuzzer target.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "engine/services/profile_store.hpp"

namespace hc::testing {

inline std::string fileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What happened to an input.
enum class ProfileFuzzOutcome { Loaded, MovedAside, Broken };

// `dir` must be an empty folder of its own; it is emptied again before returning. `problem` says
// what broke for a Broken outcome.
inline ProfileFuzzOutcome exerciseProfileBytes(const std::filesystem::path& dir, std::string_view bytes,
                                               std::string* problem) {
    namespace fs = std::filesystem;
    const fs::path file = dir / "profile.db";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    auto broken = [&](std::string what) {
        *problem = std::move(what);
        return ProfileFuzzOutcome::Broken;
    };
    auto outcome = ProfileFuzzOutcome::Loaded;
    {
        ProfileStore::Options look;
        look.readOnly = true;
        look.log = false;
        ProfileStore dump(file, look);
        (void)dump.keys();
    }
    if (fileBytes(file) != bytes) return broken("looking at the file changed it");

    ProfileStore::Options quiet;
    quiet.log = false;
    {
        ProfileStore game(file, quiet);
        if (game.health() == ProfileStore::Health::Damaged) {
            outcome = ProfileFuzzOutcome::MovedAside;
            if (game.movedAsidePath().empty())
                return broken("damaged but not moved aside: " + game.problem());
            if (fileBytes(game.movedAsidePath()) != bytes)
                return broken("the moved copy differs from the file");
            if (!game.keys().empty()) return broken("a fresh store that is not empty");
        } else if (game.health() != ProfileStore::Health::Ok) {
            return broken("refused a regular file in a writable folder: " + game.problem());
        }
        game.setInt("fuzz-written", 7);
        if (!game.saving()) return broken("cannot save to what it opened: " + game.problem());
    }
    {
        ProfileStore again(file, quiet);
        if (again.health() != ProfileStore::Health::Ok || again.getInt("fuzz-written") != 7)
            return broken("the write is gone after reopening: " + again.problem());
        if (!again.checkIntegrity()) return broken("the saved store fails its integrity check");
    }
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
    return outcome;
}

}  // namespace hc::testing
