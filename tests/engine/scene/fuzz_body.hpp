#pragma once
// What one fuzz input goes through: the loader's checks, and when they pass, a build into an
// engine, a few frames, a deep copy and the field writer that dumps use.
#include <string>

#include "tests/engine/scene/scene_test_util.hpp"

namespace hc::test {

// Returns the load error ("" when the text loaded and ran).
inline std::string exerciseSceneText(ContentLibrary& lib, const std::string& text, bool isPrefab) {
    std::string err;
    auto tree = lib.prepareText(text, "fuzz.json", isPrefab, err);
    if (!tree) return err.empty() ? std::string("(no error text)") : err;
    Engine e;
    auto roots = lib.build(e, *tree, &e.activeScene(), nullptr, true);
    Ref<GameObject> first = roots.empty() ? nullptr : roots.front();
    for (int i = 0; i < 3; ++i) e.frame(0.05f);
    if (first) e.instantiate(first.get());
    e.forEachObject([](GameObject* g) {
        for (auto& c : g->components())
            for (auto& f : c->type()->fields) (void)f.write(*c).dump();
    });
    e.frame(0.05f);
    return {};
}

}  // namespace hc::test
