/*
 * Finds the cat behaviour by tag and type name, and converts a CatLink to and from scene data. The
 * data names the cat's object by path, while the link holds the component on it, so reading goes
 * through catOn and writing goes back through the component's object.
 */
#include "game/world/cat_link.hpp"

#include "engine/services/prefs.hpp"

namespace hc::game {

bool CatLink::call(std::string_view op) const {
    Component* c = cat.get();
    return c && c->call(op);
}

Component* catOn(const GameObject* g) {
    return g ? g->getComponent(kCatType) : nullptr;
}

Component* findCat(const Engine& e) {
    for (GameObject* g : e.findGameObjectsWithTag(kPlayerTag))
        if (Component* c = catOn(g)) return c;
    return nullptr;
}

bool singlePlayer() {
    return Prefs::getInt("single") == 1;
}

}  // namespace hc::game

namespace hc {

void FieldCodec<game::CatLink>::read(game::CatLink& v, const Json& j, FieldReader& r) {
    if (j.is_null()) {
        v.cat = nullptr;
        return;
    }
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string())
        return r.fail("expected a reference {\"ref\": \"path\"} or null");
    game::CatLink* slot = &v;
    // The path is resolved after this function returns, and the callback keeps the addresses of v
    // and r, so both must stay in place until then. A path that yields no object leaves the link
    // as it was.
    r.resolveLater(j["ref"].get<std::string>(), [slot, &r](GameObject* go) {
        if (!go) return;
        Component* c = game::catOn(go);
        if (!c) r.fail("the referenced object has no " + std::string(game::kCatType));
        slot->cat = c;
    });
}

Json FieldCodec<game::CatLink>::write(const game::CatLink& v) {
    Component* c = v.cat.get();
    if (!c) return nullptr;
    return Json{{"ref", c->gameObject()->path()}};
}

void FieldCodec<game::CatLink>::remap(game::CatLink& v, const RemapFn& f) {
    // An empty link is skipped, so f is only ever given a real component.
    if (Component* c = v.cat.get()) v.cat = static_cast<Component*>(f(c));
}

}  // namespace hc
