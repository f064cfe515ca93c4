/*
 * Forwards the static calls to whichever ProfileStore is selected at that moment, so a later use()
 * redirects the calls that follow it. Nothing is cached here, and results come straight from the
 * store.
 */
#include "engine/services/prefs.hpp"

#include "engine/services/profile_store.hpp"

namespace hc {
namespace {

// Borrowed, not owned: the store must outlive its use here, or use(nullptr) must come before it is
// destroyed. There is no lock, so switch stores while no other thread uses Prefs.
ProfileStore* current = nullptr;

// Created when first needed and kept until the process ends, so its values are still there after
// switching to another store and back.
ProfileStore& builtIn() {
    static ProfileStore memory;
    return memory;
}

}  // namespace

void Prefs::use(ProfileStore* store) {
    current = store;
}

ProfileStore& Prefs::store() {
    return current ? *current : builtIn();
}

std::int32_t Prefs::getInt(std::string_view key) {
    return store().getInt(key);
}
std::int32_t Prefs::getInt(std::string_view key, std::int32_t fallback) {
    return store().getInt(key, fallback);
}
float Prefs::getFloat(std::string_view key) {
    return store().getFloat(key);
}
float Prefs::getFloat(std::string_view key, float fallback) {
    return store().getFloat(key, fallback);
}
std::string Prefs::getString(std::string_view key) {
    return store().getString(key);
}
std::string Prefs::getString(std::string_view key, std::string_view fallback) {
    return store().getString(key, fallback);
}
void Prefs::setInt(std::string_view key, std::int32_t value) {
    store().setInt(key, value);
}
void Prefs::setFloat(std::string_view key, float value) {
    store().setFloat(key, value);
}
void Prefs::setString(std::string_view key, std::string_view value) {
    store().setString(key, value);
}
bool Prefs::hasKey(std::string_view key) {
    return store().hasKey(key);
}
void Prefs::deleteKey(std::string_view key) {
    store().deleteKey(key);
}
void Prefs::deleteAll() {
    store().deleteAll();
}
void Prefs::addInt(std::string_view key, std::int32_t delta) {
    store().addInt(key, delta);
}
void Prefs::transaction(const std::function<void()>& body) {
    store().transaction(body);
}
void Prefs::refresh() {
    store().refresh();
}

}  // namespace hc
