/*
 * Implements scene objects and the components they own: active and enabled switches, the
 * parent-child tree, lazily computed transforms and calls of operations by name. Changes are made
 * here first and then reported to the Engine, which hears of activation and enabling only once
 * lifecycleLive_ is set. A transform write just marks the object and its subtree dirty; the world
 * matrix and version are rebuilt on the next read. Three process-wide counters show whether
 * transforms, structure or names have changed.
 */
#include "engine/core/object.hpp"

#include <algorithm>
#include <atomic>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/reflect.hpp"

namespace hc {
namespace {
// Starts at 1, like an object's localVersion_, so the first write gets 2 and later writes get ever
// higher numbers.
std::atomic<uint64_t> g_transformClock{1};
std::atomic<uint64_t> g_structureClock{1};
std::atomic<uint64_t> g_namesClock{1};
}  // namespace

// ---------------- Component ----------------

Component::~Component() = default;

std::string_view Component::typeName() const {
    return type_ ? std::string_view(type_->name) : "?";
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && go_ && go_->activeInHierarchy() && !go_->destroying_;
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    GameObject::noteStructureChange();
    if (go_ && go_->lifecycleLive_) go_->engine().onComponentEnabledChanged(this);
}

void Component::invoke(std::string_view op, float delay) {
    go_->engine().scheduleInvoke(this, internName(op), delay, -1.0f);
}
void Component::invokeRepeating(std::string_view op, float delay, float rate) {
    // invoke passes -1 for a single call, so a negative rate is raised to 0 to stay a repeating
    // one.
    go_->engine().scheduleInvoke(this, internName(op), delay, rate < 0 ? 0 : rate);
}
void Component::cancelInvoke(std::string_view op) {
    go_->engine().cancelInvoke(this, internName(op));
}
void Component::cancelInvoke() {
    go_->engine().cancelInvoke(this, std::nullopt);
}
bool Component::isInvoking(std::string_view op) const {
    return go_->engine().isInvoking(this, internName(op));
}
bool Component::isInvoking() const {
    return go_->engine().isInvoking(this, std::nullopt);
}

CoroutineHandle Component::startCoroutine(Task task) {
    return go_->engine().startRoutine(this, std::move(task));
}
void Component::stopCoroutine(CoroutineHandle h) {
    go_->engine().stopRoutine(h);
}
void Component::stopAllCoroutines() {
    go_->engine().stopRoutines(this);
}

// True means the operation was found and called; it says nothing about the outcome.
bool Component::call(std::string_view op, const Value& arg) {
    if (!type_) return false;
    const OpInfo* o = type_->findOp(op);
    if (!o) return false;
    o->call(*this, arg);
    return true;
}

// ---------------- GameObject ----------------

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (!g->activeSelf_) return false;
    return true;
}

void GameObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    // The effective state is compared before and after: switching an object on under an inactive
    // parent changes only its own flag, as both answers are false, and the engine is not called.
    bool was = activeInHierarchy();
    activeSelf_ = on;
    noteStructureChange();
    bool now = activeInHierarchy();
    if (!lifecycleLive_ || was == now) return;
    if (now)
        engine_->onActivated(this);
    else
        engine_->onDeactivated(this);
}

void GameObject::setParent(GameObject* p, bool worldPositionStays) {
    // Parenting an object to itself or to a descendant would close a loop, and the walks up
    // parent_ would never end.
    if (p == parent_ || p == this || (p && p->isChildOf(this))) return;
    // These must be read while parent_ is still the old one, since all three are derived from the
    // parent chain.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    bool wasActive = activeInHierarchy();
    auto& oldList = parent_ ? parent_->children_ : scene_->roots;
    oldList.erase(std::remove(oldList.begin(), oldList.end(), this), oldList.end());
    parent_ = p;
    noteStructureChange();
    if (p) {
        p->children_.push_back(this);
        if (scene_ != p->scene_) {
            // Moving under another scene's object moves the whole subtree there.
            std::vector<GameObject*> stack{this};
            while (!stack.empty()) {
                GameObject* g = stack.back();
                stack.pop_back();
                g->scene_ = p->scene_;
                for (auto* c : g->children_) stack.push_back(c);
            }
        }
    } else {
        scene_->roots.push_back(this);
    }
    // Works out local values under the new parent from the old world ones: a world scale of 2
    // under a parent scale of 4 becomes 0.5. A zero parent scale cannot be divided by, so the
    // world value is stored as it is. Without worldPositionStays the local values stay and the
    // world placement changes.
    if (worldPositionStays) {
        Quat pr = p ? p->rotation() : Quat(1, 0, 0, 0);
        Vec3 ps = p ? p->lossyScale() : Vec3(1.0f);
        localRot_ = glm::normalize(glm::inverse(pr) * wr);
        localPos_ = p ? p->inverseTransformPoint(wp) : wp;
        localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                           ps.z != 0 ? ws.z / ps.z : ws.z);
    }
    // Needed even when the local values did not change, because the new ancestors alter the world
    // matrix.
    markTransformDirty();
    bool nowActive = activeInHierarchy();
    if (lifecycleLive_ && wasActive != nowActive) {
        if (nowActive)
            engine_->onActivated(this);
        else
            engine_->onDeactivated(this);
    }
}

int GameObject::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

GameObject* GameObject::root() {
    GameObject* g = this;
    while (g->parent_) g = g->parent_;
    return g;
}

// Consumes the path one part at a time. Empty parts and "." are skipped, so "A//B" equals "A/B"
// and an empty path returns this object; ".." above a root gives null and ends the loop. Among
// children of the same name, the first one not being destroyed wins.
GameObject* GameObject::find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            cur = cur->parent_;
            continue;
        }
        const GameObject* next = nullptr;
        for (auto* c : cur->children_)
            if (c->name_ == part && !c->destroying_) {
                next = c;
                break;
            }
        cur = next;
    }
    return const_cast<GameObject*>(cur);
}

// The result begins with the root's own name, whereas find() starts among the children, so the two
// do not match up when called on the root.
std::string GameObject::path() const {
    std::string p = name_;
    for (const GameObject* g = parent_; g; g = g->parent_) p = g->name_ + "/" + p;
    return p;
}

bool GameObject::isChildOf(const GameObject* ancestor) const {
    for (const GameObject* g = parent_; g; g = g->parent_)
        if (g == ancestor) return true;
    return false;
}

// Runs on every transform write; hierarchies are shallow, so recursion needs no heap stack.
void GameObject::markTransformDirty() {
    // fetch_add returns the old clock value, hence the + 1. Children keep their localVersion_ and
    // only get flags, because transformVersion takes the maximum along the chain.
    localVersion_ = g_transformClock.fetch_add(1) + 1;
    worldDirty_ = true;
    versionDirty_ = true;
    tellWatcher();
    for (auto* c : children_) c->markWorldDirty();
}

// Both flags are cleared only together with the ancestors' (see localToWorld and
// transformVersion), so an object whose flags are both set has a subtree that is all dirty.
void GameObject::markWorldDirty() {
    if (worldDirty_ && versionDirty_) return;
    worldDirty_ = true;
    versionDirty_ = true;
    tellWatcher();
    for (auto* c : children_) c->markWorldDirty();
}

uint64_t GameObject::structureVersion() {
    return g_structureClock.load(std::memory_order_relaxed);
}

uint64_t GameObject::transformClock() {
    return g_transformClock.load(std::memory_order_relaxed);
}

void GameObject::setName(std::string n) {
    // Renames have their own clock, so they do not disturb caches that depend on structure alone.
    name_ = std::move(n);
    g_namesClock.fetch_add(1, std::memory_order_relaxed);
}

uint64_t GameObject::namesVersion() {
    return g_namesClock.load(std::memory_order_relaxed);
}

void GameObject::noteStructureChange() {
    g_structureClock.fetch_add(1, std::memory_order_relaxed);
}

uint64_t GameObject::transformVersion() const {
    if (versionDirty_) {
        // The clock only rises, so the largest local version on the chain marks the latest write
        // that affects this object: 5 under a parent at 9 gives 9. The recursion also leaves the
        // ancestors' flags clear, which the early return in markWorldDirty relies on.
        worldVersion_ = parent_ ? std::max(localVersion_, parent_->transformVersion()) : localVersion_;
        versionDirty_ = false;
    }
    return worldVersion_;
}

void GameObject::setLocalPosition(const Vec3& p) {
    localPos_ = p;
    markTransformDirty();
}
void GameObject::setLocalRotation(const Quat& q) {
    localRot_ = glm::normalize(q);
    markTransformDirty();
}
void GameObject::setLocalScale(const Vec3& s) {
    localScale_ = s;
    markTransformDirty();
}

const Mat4& GameObject::localToWorld() const {
    if (worldDirty_) {
        // Scale applies first, then rotation, then translation. The parent call below refreshes
        // the chain above before its matrix is used.
        Mat4 local = glm::translate(Mat4(1.0f), localPos_) * glm::mat4_cast(localRot_) *
                     glm::scale(Mat4(1.0f), localScale_);
        world_ = parent_ ? parent_->localToWorld() * local : local;
        worldDirty_ = false;
    }
    return world_;
}

Vec3 GameObject::position() const {
    return Vec3(localToWorld()[3]);
}

Quat GameObject::rotation() const {
    // Multiplies the local rotations up the chain instead of splitting the world matrix, so scale
    // does not affect the result.
    Quat q = localRot_;
    for (const GameObject* g = parent_; g; g = g->parent_) q = g->localRot_ * q;
    return glm::normalize(q);
}

Vec3 GameObject::lossyScale() const {
    // A per-axis product that ignores rotation, so it is only approximate for a rotated child
    // under an unevenly scaled parent.
    Vec3 s = localScale_;
    for (const GameObject* g = parent_; g; g = g->parent_) s *= g->localScale_;
    return s;
}

void GameObject::setPosition(const Vec3& p) {
    localPos_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    markTransformDirty();
}

void GameObject::setRotation(const Quat& q) {
    // The inverse cancels what rotation() multiplies back in: with the parent at 90 degrees, a
    // wanted 120 about the same axis is stored as 30.
    localRot_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    markTransformDirty();
}

void GameObject::setPositionAndRotation(const Vec3& p, const Quat& q) {
    setPosition(p);
    setRotation(q);
}

Vec3 GameObject::transformPoint(const Vec3& p) const {
    return Vec3(localToWorld() * Vec4(p, 1.0f));
}
Vec3 GameObject::transformVector(const Vec3& v) const {
    return Vec3(localToWorld() * Vec4(v, 0.0f));
}
Vec3 GameObject::inverseTransformPoint(const Vec3& p) const {
    return Vec3(glm::inverse(localToWorld()) * Vec4(p, 1.0f));
}

void GameObject::translate(const Vec3& d, bool worldSpace) {
    // A local step is rotated but not scaled, so d keeps its length in world units.
    setPosition(position() + (worldSpace ? d : rotation() * d));
}

void GameObject::rotate(const Vec3& eulerDegrees, bool worldSpace) {
    Quat r = quatFromEuler(eulerDegrees);
    // The side of the product picks the space: r on the left turns about the world axes, r on the
    // right about the object's own.
    if (worldSpace)
        setRotation(r * rotation());
    else
        setLocalRotation(localRot_ * r);
}

void GameObject::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    Quat r = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    // The offset from the point is turned and added back: from (1, 0, 0), 90 degrees about +Y
    // through the origin leads to (0, 0, -1). The same turn is then applied to the object's
    // rotation.
    setPosition(point + r * (position() - point));
    setRotation(r * rotation());
}

void GameObject::lookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 dir = target - position();
    // Too close to give a direction, so the current rotation stays.
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    Vec3 upv = worldUp;
    // An up vector parallel to dir leaves the roll undefined; with the default up, a look straight
    // up or down uses +Z instead.
    if (std::abs(glm::dot(dir, glm::normalize(upv))) > 0.9999f) upv = Vec3(0, 0, 1);
    // Forward is +Z.
    Quat q = glm::quatLookAtLH(dir, upv);
    setRotation(q);
}

void GameObject::addComponentImpl(std::unique_ptr<Component> c, const TypeInfo* type) {
    // Owner and type are filled in before the engine is told, so it receives a component that is
    // already wired. Without a type the index is 0, which sends componentAs straight to
    // dynamic_cast.
    c->go_ = this;
    c->type_ = type;
    c->typeIndex_ = type ? type->index : 0;
    noteStructureChange();
    Component* raw = c.get();
    components_.push_back(std::move(c));
    engine_->onComponentAdded(raw);
}

Component* GameObject::addComponent(const TypeInfo& type) {
    if (!type.create) {
        log::error("cannot create component {}: it is abstract", type.name);
        return nullptr;
    }
    auto c = type.create();
    Component* raw = c.get();
    addComponentImpl(std::move(c), &type);
    return raw;
}

// Takes the first match in the order added, passing over destroyed components that are still in
// the list.
Component* GameObject::getComponent(const TypeInfo& type) const {
    for (auto& c : components_)
        if (!c->destroyed_ && c->type_ && c->type_->isA(type)) return c.get();
    return nullptr;
}

Component* GameObject::getComponent(std::string_view typeName) const {
    const TypeInfo* t = TypeRegistry::instance().find(typeName);
    return t ? getComponent(*t) : nullptr;
}

// Disabled components are called too, since only destroyed_ and the operation are checked. The
// targets are fixed before the first call, so a component added by a handler gets no call; a Ref
// that yields null by its turn is skipped and not counted.
int GameObject::sendMessage(std::string_view op, const Value& arg) {
    NameId id = internName(op);
    int n = 0;
    // Copy: a handler may add components.
    std::vector<Ref<Component>> targets;
    for (auto& c : components_)
        if (!c->destroyed_ && c->type_ && c->type_->findOp(id)) targets.emplace_back(c.get());
    for (auto& r : targets)
        if (Component* c = r.get()) {
            c->type_->findOp(id)->call(*c, arg);
            ++n;
        }
    return n;
}

}  // namespace hc
