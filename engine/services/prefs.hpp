#pragma once
// The game's view of the player profile store. Game code reads and writes keys at the moment of use;
// the host points the facade at the process's store once at start-up and calls refresh() once a frame.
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
    // Adds to the latest committed value: use it for balances such as coins, which another process
    // may change too.
    static void addInt(std::string_view key, std::int32_t delta);
    static bool hasKey(std::string_view key);
    static void deleteKey(std::string_view key);
    static void deleteAll();
    // Keys that belong together (a level end, a purchase, a grant) are read and written inside one
    // transaction: its reads see the latest committed values and its writes commit all or none (see
    // ProfileStore::transaction).
    static void transaction(const std::function<void()>& body);
    // Picks up other processes' commits and retries writes that waited for a lock.
    static void refresh();
};

}  // namespace hc
