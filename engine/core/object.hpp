#pragma once
// Scene objects and components.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/value.hpp"

namespace hc {

class Engine;
class GameObject;
class Collider;
struct Collision;
struct ControllerHit;
struct TypeInfo;
class Task;
struct CoroutineHandle;

struct Scene;

// A component lives on one scene object. Behaviour hooks are virtual and empty by default;
// the engine only calls the hooks a type overrides (see TypeInfo).
class Component : public Object {
  public:
    ~Component() override;

    GameObject* gameObject() const { return go_; }
    const TypeInfo* type() const { return type_; }
    std::string_view typeName() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;

    // Lifecycle hooks.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionStay(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}
    virtual void onControllerColliderHit(const ControllerHit&) {}
    virtual void onApplicationPause(bool) {}
    virtual void onApplicationFocus(bool) {}
    virtual void onSceneLoaded(std::string_view /*sceneName*/) {}

    // Delayed and repeated calls of this component's own operations, on scaled time.
    void invoke(std::string_view op, float delay);
    void invokeRepeating(std::string_view op, float delay, float rate);
    void cancelInvoke(std::string_view op);
    void cancelInvoke();
    bool isInvoking(std::string_view op) const;
    bool isInvoking() const;

    // Waiting routines; they stop when the owner is destroyed or its object deactivated.
    CoroutineHandle startCoroutine(Task task);
    void stopCoroutine(CoroutineHandle h);
    void stopAllCoroutines();

    // Calls one of this component's operations by name; false when it has none of that name.
    bool call(std::string_view op, const Value& arg = {});

    // Convenience lookups on the owner.
    template <class T>
    T* getComponent() const;

    // The engine's number for this component's type (0 before it is added to an object).
    uint32_t typeIndex() const { return typeIndex_; }

  protected:
    Component() = default;

  private:
    friend class GameObject;
    friend class Engine;
    GameObject* go_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledNotified_ = false;  // onEnable delivered, onDisable owed
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
    uint64_t order_ = 0;  // creation order, for stable hook order
    uint32_t typeIndex_ = 0;
};

namespace detail {

constexpr uint32_t kTypeVerdicts = 2048;

// `c` as a T, or null: what dynamic_cast answers, worked out once per registered type. A
// component's type number names its exact class, so the answer never changes for it.
template <class T>
T* componentAs(Component* c) {
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else {
        static std::array<std::atomic<uint8_t>, kTypeVerdicts> verdicts{};  // 0 unknown, 1 is, 2 is not
        const uint32_t i = c->typeIndex();
        if (i == 0 || i >= kTypeVerdicts) return dynamic_cast<T*>(c);
        uint8_t v = verdicts[i].load(std::memory_order_relaxed);
        if (v == 0) {
            v = dynamic_cast<T*>(c) ? 1 : 2;
            verdicts[i].store(v, std::memory_order_relaxed);
        }
        if (v == 2) return nullptr;
        if constexpr (std::is_base_of_v<Component, T>)
            return static_cast<T*>(c);
        else
            return dynamic_cast<T*>(c);
    }
}

}  // namespace detail

class GameObject : public Object {
  public:
    ~GameObject() override;

    Engine& engine() const { return *engine_; }

    const std::string& name() const { return name_; }
    void setName(std::string n);
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) {
        tag_ = std::move(t);
        noteStructureChange();
    }
    bool compareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int l) { layer_ = l; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool on);
    bool isDestroying() const { return destroying_; }

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    void setParent(GameObject* p, bool worldPositionStays = true);
    const std::vector<GameObject*>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    GameObject* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    int siblingIndex() const;
    GameObject* root();
    // Direct child by name, or a slash-separated path below this object.
    GameObject* find(std::string_view path) const;
    // "Root/Child/Leaf" from the scene root.
    std::string path() const;
    bool isChildOf(const GameObject* ancestor) const;
    Scene* scene() const { return scene_; }

    // Transform.
    const Vec3& localPosition() const { return localPos_; }
    const Quat& localRotation() const { return localRot_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const { return eulerFromQuat(localRot_); }
    void setLocalEulerAngles(const Vec3& e) { setLocalRotation(quatFromEuler(e)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    Vec3 lossyScale() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    void setEulerAngles(const Vec3& e) { setRotation(quatFromEuler(e)); }
    void setPositionAndRotation(const Vec3& p, const Quat& q);

    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }
    const Mat4& localToWorld() const;
    Mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
    Vec3 transformPoint(const Vec3& p) const;
    Vec3 transformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 transformVector(const Vec3& v) const;
    Vec3 inverseTransformPoint(const Vec3& p) const;
    Vec3 inverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
    void translate(const Vec3& d, bool worldSpace = false);
    void rotate(const Vec3& eulerDegrees, bool worldSpace = false);
    void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void lookAt(const Vec3& target, const Vec3& worldUp = kUp);
    // Counts transform changes of this object or any ancestor; cheap change detection.
    uint64_t transformVersion() const;
    // Counts changes to what exists and is live anywhere: objects made, destroyed, moved in the
    // hierarchy or (de)activated, components added, destroyed or switched. Caches of
    // "which objects carry what" stay valid while it holds still.
    static uint64_t structureVersion();
    static void noteStructureChange();
    // Moves on with every rename: with the structure version, what `find` answers holds still.
    static uint64_t namesVersion();
    // Moves on with every transform write anywhere: while it holds still, no object has moved.
    static uint64_t transformClock();

    // One watcher may ask to hear of changes to this object's world transform (its own writes
    // or an ancestor's): it is told once, on the first change after it last took the version.
    class TransformWatcher {
      public:
        virtual void transformChanged(GameObject& g) = 0;

      protected:
        ~TransformWatcher() = default;
    };
    void setTransformWatcher(TransformWatcher* w) { watcher_ = w; }
    TransformWatcher* transformWatcher() const { return watcher_; }
    // transformVersion(), and the watcher is told of the next change again.
    uint64_t takeTransformVersion() {
        watcherTold_ = false;
        return transformVersion();
    }

    // Components.
    template <class T>
    T* addComponent();
    Component* addComponent(const TypeInfo& type);
    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    Component* getComponent(const TypeInfo& type) const;
    Component* getComponent(std::string_view typeName) const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls the operation on every component that has it; no error when none answers.
    // Returns how many components answered.
    int sendMessage(std::string_view op, const Value& arg = {});

  private:
    friend class Engine;
    friend class Component;
    GameObject() = default;
    void markTransformDirty();
    void markWorldDirty();
    void tellWatcher() {
        if (watcher_ && !watcherTold_) {
            watcherTold_ = true;
            watcher_->transformChanged(*this);
        }
    }
    void addComponentImpl(std::unique_ptr<Component> c, const TypeInfo* type);

    template <class T, class F>
    void visit(bool includeInactive, F&& f) const;

    Engine* engine_ = nullptr;
    Scene* scene_ = nullptr;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool destroying_ = false;
    bool lifecycleLive_ = false;  // false while a loader is still wiring the object
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;

    Vec3 localPos_{0.0f};
    Quat localRot_{1, 0, 0, 0};
    Vec3 localScale_{1.0f};
    mutable Mat4 world_{1.0f};
    mutable bool worldDirty_ = true;
    uint64_t localVersion_ = 1;
    // The largest local version on the way to the root, remade when versionDirty_.
    mutable uint64_t worldVersion_ = 1;
    mutable bool versionDirty_ = true;
    // Told watchers take the version again, which clears versionDirty_ up to the root, so the
    // next write above this object walks down to it and tells them.
    bool watcherTold_ = false;
    TransformWatcher* watcher_ = nullptr;
};

// ---- templates ----

template <class T>
T* GameObject::getComponent() const {
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* t = detail::componentAs<T>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* t = detail::componentAs<T>(c.get())) out.push_back(t);
    return out;
}

template <class T, class F>
void GameObject::visit(bool includeInactive, F&& f) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* t = detail::componentAs<T>(c.get())) f(t);
    for (auto* ch : children_) ch->visit<T>(includeInactive, f);
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    visit<T>(includeInactive, [&](T* t) {
        if (!found) found = t;
    });
    return found;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    visit<T>(includeInactive, [&](T* t) { out.push_back(t); });
    return out;
}

template <class T>
T* GameObject::getComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (auto* t = g->getComponent<T>()) return t;
    return nullptr;
}

template <class T>
T* Component::getComponent() const {
    return go_ ? go_->getComponent<T>() : nullptr;
}

}  // namespace hc
