#pragma once
// The game's view of the player profile store. Game code reads and writes keys at the moment of use;
// the host points the facade at the process's store once at start-up.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace hc {

class ProfileStore;

class Prefs {
  public:
    // nullptr selects a built-in in-memory store, so tests and tools work without a file.
    static void use(ProfileStore* store);
    static ProfileStore& store();

    static std::int32_t getInt(std::string_view key);
    static std::int32_t getInt(std::string_view key, std::int32_t fallback);
    static float getFloat(std::string_view key);
    static float getFloat(std::string_view key, float fallback);
    static std::string getString(std::string_view key);
    static std::string getString(std::string_view key, std::string_view fallback);
    static void setInt(std::string_view key, std::int32_t value);
    static void setFloat(std::string_view key, float value);
    static void setString(std::string_view key, std::string_view value);
    static bool hasKey(std::string_view key);
    static void deleteKey(std::string_view key);
    static void deleteAll();
    // The writes inside `writes` commit together (see ProfileStore::batch).
    static void batch(const std::function<void()>& writes);
};

}  // namespace hc
