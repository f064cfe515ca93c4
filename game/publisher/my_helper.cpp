/*
 * Turns a C++ type into the short name given to newly created objects, and searches an object tree
 * depth first for a descendant by name.
 */
#include "game/publisher/my_helper.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeindex>

namespace hc::game {

std::string MyHelper::className(const std::type_info& type) {
    if (const TypeInfo* t = TypeRegistry::instance().find(std::type_index(type))) return t->name;
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> full(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    // A failed demangle falls back to the raw type name. The unique_ptr releases the buffer that
    // __cxa_demangle allocates with malloc.
    std::string name = status == 0 && full ? full.get() : type.name();
    // "hc::game::ADSS" -> "ADSS"; template arguments are kept whole.
    size_t cut = name.find('<');
    // Searching backwards from the first '<' ignores any "::" inside template arguments:
    // "a::B<c::D>" gives "B<c::D>".
    size_t colon = name.rfind("::", cut);
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

GameObject* MyHelper::FindChild(GameObject* parent, std::string_view name) {
    if (!parent) return nullptr;
    // The path lookup also understands "." and ".."; only a real descendant is an answer.
    if (GameObject* direct = parent->find(name); direct && direct->isChildOf(parent)) return direct;
    for (GameObject* child : parent->children()) {
        // Skips the whole subtree of a child that is on its way out.
        if (child->isDestroying()) continue;
        if (GameObject* hit = FindChild(child, name)) return hit;
    }
    return nullptr;
}

}  // namespace hc::game
