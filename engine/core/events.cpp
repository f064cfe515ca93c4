/*
 * Fires scene-bound event lists and carries them through JSON and object copies. Reading fills
 * each binding from scene data, with references to scene objects settled through the field reader;
 * after a hierarchy is copied, remapping redirects those references. Invoking looks the targets up
 * afresh, so a binding whose object has since been destroyed does nothing.
 */
#include "engine/core/events.hpp"

namespace hc {

void EventList::invoke() const {
    // Copy: a handler may change the list (e.g. a button rebinding itself).
    std::vector<EventBinding> copy = calls;
    for (auto& b : copy) {
        GameObject* g = b.target.get();
        if (!g || b.op.empty()) continue;
        if (b.component.empty()) {
            g->sendMessage(b.op, b.arg);
        } else if (Component* c = g->getComponent(b.component)) {
            c->call(b.op, b.arg);
        }
    }
}

void FieldCodec<EventList>::read(EventList& v, const Json& j, FieldReader& r) {
    if (!j.is_array()) return r.fail("expected an array of {\"target\", \"op\"} bindings");
    v.calls.clear();
    // Sized once, before any element is filled: the callback queued below keeps a pointer into an
    // element, so growing the vector later would leave that pointer dangling.
    v.calls.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        r.push(std::to_string(i));
        const Json& b = j[i];
        EventBinding& e = v.calls[i];
        // A malformed binding ends the read. It and those after it keep an empty op, which invoke
        // skips.
        if (!b.is_object() || !b.contains("op") || !b["op"].is_string()) {
            r.fail("expected {\"target\": {\"ref\": \"path\"}, \"op\": \"name\"}");
            r.pop();
            return;
        }
        e.op = b["op"].get<std::string>();
        if (b.contains("component")) {
            if (!b["component"].is_string())
                r.fail("expected a component type name");
            else
                e.component = b["component"].get<std::string>();
        }
        if (b.contains("arg")) {
            const Json& a = b["arg"];
            // Integers are tested first because is_number also accepts them: 1 stays an int, 1.5
            // becomes a float.
            if (a.is_number_integer())
                e.arg = Value(a.get<int>());
            else if (a.is_number())
                e.arg = Value(a.get<float>());
            else if (a.is_string())
                e.arg = Value(a.get<std::string>());
            else if (a.is_boolean())
                e.arg = Value(a.get<bool>() ? 1 : 0);
            else if (a.is_object() && a.contains("ref") && a["ref"].is_string()) {
                Value* slot = &e.arg;
                r.resolveLater(a["ref"].get<std::string>(),
                               [slot](GameObject* g) { *slot = Value(Ref<GameObject>(g)); });
            } else
                r.fail("unsupported argument");
        }
        if (b.contains("target")) {
            r.push("target");
            FieldCodec<Ref<GameObject>>::read(e.target, b["target"], r);
            r.pop();
            const Json& t = b["target"];
            // Needs the component and op parsed above, so the target comes last.
            if (t.is_object() && t.contains("ref") && t["ref"].is_string())
                r.bindsOp(t["ref"].get<std::string>(), e.component, e.op);
        }
        r.pop();
    }
}

Json FieldCodec<EventList>::write(const EventList& v) {
    Json a = Json::array();
    for (auto& b : v.calls) {
        Json e{{"target", FieldCodec<Ref<GameObject>>::write(b.target)}, {"op", b.op}};
        if (!b.component.empty()) e["component"] = b.component;
        if (!b.arg.empty()) e["arg"] = b.arg.asString();
        a.push_back(std::move(e));
    }
    return a;
}

void FieldCodec<EventList>::remap(EventList& v, const RemapFn& f) {
    for (auto& b : v.calls) {
        FieldCodec<Ref<GameObject>>::remap(b.target, f);
        // An argument may itself name an object, so it is remapped like the target.
        if (auto* o = std::get_if<Ref<GameObject>>(&b.arg.v)) FieldCodec<Ref<GameObject>>::remap(*o, f);
    }
}

}  // namespace hc
