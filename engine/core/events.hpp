#pragma once
// Scene-bound event lists: a target object, an optional component type and an operation
// name (and an optional fixed argument), set in scene data like a button's click handler.
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/reflect.hpp"

namespace hc {

struct EventBinding {
    Ref<GameObject> target;
    std::string component;  // empty: every component of the target that has the operation
    std::string op;
    Value arg;
};

struct EventList {
    std::vector<EventBinding> calls;
    bool empty() const { return calls.empty(); }
    // Calls each binding in order; a missing target or operation is skipped.
    void invoke() const;
    void add(GameObject* target, std::string op, std::string component = {}) {
        calls.push_back({Ref<GameObject>(target), std::move(component), std::move(op), {}});
    }
};

// [{"target": {"ref": "path"}, "component": "Type", "op": "name", "arg": 1}, ...]
template <>
struct FieldCodec<EventList> {
    static void read(EventList& v, const Json& j, FieldReader& r);
    static Json write(const EventList& v);
    static void remap(EventList& v, const RemapFn& f);
};

}  // namespace hc
