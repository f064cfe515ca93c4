/*
 * Keeps the link addresses in one map behind a mutex, replaced whole by setMenuLinks and read by
 * copy, so no reference to an entry outlives the lock.
 */
#include "game/menu/menu_links.hpp"

#include <mutex>

#include "engine/core/log.hpp"
#include "engine/services/platform.hpp"

namespace hc::game {

namespace {
std::mutex linksMutex;
std::map<std::string, std::string, std::less<>>& links() {
    static std::map<std::string, std::string, std::less<>> m;
    return m;
}
}  // namespace

void setMenuLinks(std::map<std::string, std::string> l) {
    std::lock_guard lock(linksMutex);
    links().clear();
    for (auto& [k, v] : l) links().emplace(k, std::move(v));
}

std::string menuLink(std::string_view op) {
    std::lock_guard lock(linksMutex);
    auto it = links().find(op);
    return it == links().end() ? std::string() : it->second;
}

void openMenuLink(std::string_view op) {
    // menuLink has released linksMutex by the time it returns, so the platform call runs without
    // holding it.
    const std::string address = menuLink(op);
    if (address.empty()) {
        log::info("menu: no address is set for {}; nothing opened", op);
        return;
    }
    platform::openUrl(address);
}

}  // namespace hc::game
