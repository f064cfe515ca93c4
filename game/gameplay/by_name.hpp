#pragma once
// Reaching components the cat knows only by type name (world props, the publisher bridge),
// through the reflection tables, so the calls work before those types exist and after.
#include <optional>
#include <string_view>

#include "engine/core/engine.hpp"

namespace hc::game {

// The first component of the named type on `g`, or null (also when the type is unknown).
Component* componentNamed(const GameObject* g, std::string_view type);
// Calls `op` on the named component of `g`; false when there is none or it lacks `op`.
bool callComponent(const GameObject* g, std::string_view type, std::string_view op);
// A bool scene field of a component by name; nullopt when it has no such bool field.
std::optional<bool> readBoolField(const Component& c, std::string_view field);
// Sets a bool scene field by name; false when it has no such field.
bool writeBoolField(Component& c, std::string_view field, bool value);
// The publisher bridge singleton "ADSS": a live component of that type anywhere (persistent
// objects included), created on a persistent "ADSS" object when there is none; without the
// type, the object named "ADSS". Nothing happens when neither exists.
void callPublisher(Engine& e, std::string_view op);

}  // namespace hc::game
