#include "game/gameplay/by_name.hpp"

#include <string>

#include "engine/core/log.hpp"

namespace hc::game {

namespace {

// Sets one field from a JSON value outside any scene file; failures become log lines.
class DirectFieldReader : public FieldReader {
  public:
    bool failed = false;
    void fail(const std::string& reason) override {
        failed = true;
        log::warn("setting a field by name: {}", reason);
    }
    void resolveLater(const std::string&, std::function<void(GameObject*)> done) override { done(nullptr); }
    void push(const std::string&) override {}
    void pop() override {}
};

}  // namespace

Component* componentNamed(const GameObject* g, std::string_view type) {
    return g ? g->getComponent(type) : nullptr;
}

bool callComponent(const GameObject* g, std::string_view type, std::string_view op) {
    Component* c = componentNamed(g, type);
    return c && c->call(op);
}

std::optional<bool> readBoolField(const Component& c, std::string_view field) {
    if (!c.type()) return std::nullopt;
    const FieldInfo* f = c.type()->findField(field);
    if (!f || !f->write) return std::nullopt;
    Json v = f->write(c);
    if (!v.is_boolean()) return std::nullopt;
    return v.get<bool>();
}

bool writeBoolField(Component& c, std::string_view field, bool value) {
    if (!c.type()) return false;
    const FieldInfo* f = c.type()->findField(field);
    if (!f || !f->read) return false;
    DirectFieldReader r;
    f->read(c, Json(value), r);
    return !r.failed;
}

void callPublisher(Engine& e, std::string_view op) {
    if (const TypeInfo* t = TypeRegistry::instance().find("ADSS")) {
        Component* bridge = nullptr;
        e.forEachObject(
            [&](GameObject* g) {
                if (!bridge) bridge = g->getComponent(*t);
            },
            true);
        if (!bridge) {
            // Find or create, as the bridge's own accessor does: a level started on its own
            // (a test, a bug report) still reaches the host.
            GameObject* go = e.createObject(t->name);
            e.dontDestroyOnLoad(go);
            bridge = go->addComponent(*t);
        }
        if (bridge) {
            bridge->call(op);
            return;
        }
    }
    if (GameObject* g = e.find("ADSS")) g->sendMessage(op);
}

}  // namespace hc::game
