#pragma once
// The one argument an operation called by name may take.
#include <optional>
#include <string>
#include <variant>

#include "engine/core/handle.hpp"

namespace hc {

class GameObject;

struct Value {
    std::variant<std::monostate, int, float, std::string, Ref<GameObject>> v;

    Value() = default;
    Value(int i) : v(i) {}
    Value(float f) : v(f) {}
    Value(double d) : v(static_cast<float>(d)) {}
    Value(const char* s) : v(std::string(s)) {}
    Value(std::string s) : v(std::move(s)) {}
    Value(Ref<GameObject> o) : v(o) {}

    bool empty() const { return std::holds_alternative<std::monostate>(v); }
    // Conversions used when an operation's parameter type differs from the value given
    // (host messages and replay lines carry text).
    std::optional<int> asInt() const;
    std::optional<float> asFloat() const;
    std::string asString() const;
    Ref<GameObject> asObject() const;
};

}  // namespace hc
