#pragma once
// Filling a profile file and reading its ints back, for the tests and stress runs that share one file
// between processes (each opens and closes it, so no connection outlives the call).
#include <filesystem>
#include <map>
#include <string>

#include "engine/services/profile_store.hpp"

namespace hc::testing {

using ProfileInts = std::map<std::string, int>;

inline ProfileInts intsIn(const std::filesystem::path& file) {
    ProfileStore s(file);
    ProfileInts out;
    for (const auto& e : s.keys())
        if (e.type() == ProfileStore::Type::Int) out[e.key] = std::get<0>(e.value);
    return out;
}

inline void seed(const std::filesystem::path& file, const ProfileInts& ints) {
    ProfileStore s(file);
    s.transaction([&] {
        for (const auto& [k, v] : ints) s.setInt(k, v);
    });
}

}  // namespace hc::testing
