#pragma once
// Find-or-create singletons and the depth-first child search the publisher components rest on.
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/core/engine.hpp"

namespace hc::game {

class MyHelper {
  public:
    // The active T in the loaded scenes; when there is none, a new persistent object named after
    // the class ("ADSS") carrying a new T. Null only without a running engine.
    template <class T>
    static T* Create();

    // A descendant of `parent` by object name: first the direct child lookup (which also takes a
    // slash-separated path), then each child's subtree in order. Inactive descendants count.
    static GameObject* FindChild(GameObject* parent, std::string_view name);
    template <class T>
    static T* FindChild(GameObject* parent, std::string_view name) {
        GameObject* g = FindChild(parent, name);
        return g ? g->getComponent<T>() : nullptr;
    }

    // The registered type name of T, else its bare class name without namespaces.
    static std::string className(const std::type_info& type);
};

template <class T>
T* MyHelper::Create() {
    Engine* e = Engine::current();
    if (!e) return nullptr;
    if (T* found = e->findObjectOfType<T>()) return found;
    GameObject* go = e->createObject(className(typeid(T)));
    T* made = go->addComponent<T>();
    e->dontDestroyOnLoad(go);
    return made;
}

}  // namespace hc::game
