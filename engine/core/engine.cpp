/*
 * Runs the game world: owns the active and persistent scenes, wakes and destroys their objects,
 * and drives everything from frame(). A frame advances the clocks, runs queued starts, fixed
 * steps, updates, delayed calls, waiting routines and late updates, and ends with destroys, host
 * messages and a finished scene load. Destroying marks and queues; flushDestroys() later sends the
 * hooks and frees the memory, so pointers held in the hook lists outlast a pass. Since hooks can
 * change almost any container, loops here work on copies, weak handles, sequence numbers or a size
 * taken beforehand.
 */
#include "engine/core/engine.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/input.hpp"
#include "engine/core/input_limits.hpp"
#include "engine/core/log.hpp"

namespace hc {
namespace {
// Engine that Engine::current() hands to the Time functions and the coroutine awaiters; null while
// none exists.
Engine* g_current = nullptr;
}

Engine* Engine::current() {
    return g_current;
}

Engine::Engine() : active_(std::make_unique<Scene>()), persistent_(std::make_unique<Scene>()) {
    persistent_->name = "DontDestroyOnLoad";
    persistent_->persistent = true;
    // Engines can nest: the newest becomes current and remembers the one before it. previous_ is a
    // raw pointer, so nested engines have to be destroyed in reverse order of creation.
    previous_ = g_current;
    g_current = this;
}

Engine::~Engine() {
    // The loading job calls into the scene source, so it has to be over before any member is torn
    // down.
    if (pending_ && pending_->future.valid()) pending_->future.wait();
    pending_.reset();
    flushDestroys();
    // g_current still points here during both teardowns, so onDisable() and onDestroy() hooks can
    // reach the engine and Time as usual.
    destroySceneObjects(*active_);
    destroySceneObjects(*persistent_);
    // Comes after the objects, whose destruction walks routines_ to mark entries dead. Marked
    // routines still own their coroutine frame, so live and dead ones are both destroyed here,
    // while the subsystems still exist for destructors of locals in those frames.
    for (auto& r : routines_)
        if (r.h) r.h.destroy();
    routines_.clear();
    subsystemCache_.clear();
    subsystems_.clear();
    if (g_current == this) g_current = previous_;
}

// ---------------- objects and lifecycle ----------------

GameObject* Engine::createObjectDeferred(std::string name, GameObject* parent, Scene* scene) {
    // The object is linked in exactly one list, its parent's children_ or its scene's roots, and
    // that list is how freeObject() later reaches it. A parent decides the scene, overriding the
    // argument. Nothing is woken, and components added before lifecycleLive_ is set get no hooks
    // until activateLoaded().
    auto* go = new GameObject();
    GameObject::noteStructureChange();
    go->engine_ = this;
    go->name_ = std::move(name);
    go->scene_ = parent ? parent->scene_ : (scene ? scene : active_.get());
    go->parent_ = parent;
    if (parent)
        parent->children_.push_back(go);
    else
        go->scene_->roots.push_back(go);
    return go;
}

// The new object has no components, so there is nothing to wake; it is marked live at once and
// each component added later is handled by onComponentAdded().
GameObject* Engine::createObject(std::string name, GameObject* parent) {
    GameObject* go = createObjectDeferred(std::move(name), parent, nullptr);
    go->lifecycleLive_ = true;
    return go;
}

// Enters a component in the lists of the hooks its type implements, so runHookList() visits no
// others. A component without type information gets an order number but no per-frame hooks. Must
// run once per component, or its hooks would run twice a frame.
void Engine::registerLists(Component* c) {
    c->order_ = ++componentOrder_;
    if (const TypeInfo* t = c->type_) {
        if (t->hasFixedUpdate) lists_[kFixed].push_back(c);
        if (t->hasUpdate) lists_[kUpdate].push_back(c);
        if (t->hasLateUpdate) lists_[kLate].push_back(c);
    }
}

// Brings finished trees to life in two passes. The first marks every object live and registers its
// components without calling a hook; the second wakes the active roots. An awake() in the first
// tree therefore already finds the later trees live, and components it adds there are registered
// by onComponentAdded().
void Engine::activateLoaded(const std::vector<GameObject*>& roots) {
    for (GameObject* r : roots) {
        std::vector<GameObject*> stack{r};
        while (!stack.empty()) {
            GameObject* g = stack.back();
            stack.pop_back();
            g->lifecycleLive_ = true;
            for (auto& c : g->components_) registerLists(c.get());
            // Pushed in reverse so that the stack yields children in order: for children A and B,
            // B is pushed first and A is popped first. Components are thus registered depth first,
            // parent before child, which sets their order in the hook lists.
            for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) stack.push_back(*it);
        }
    }
    for (GameObject* r : roots)
        if (r->activeInHierarchy()) wake(r);
}

// Moves a component as far along as its state allows: awake() once in its life, onEnable() on each
// change to enabled and active, and a place in the start queue until it has started. A disabled
// component still gets awake(). Calling it again without a state change does nothing.
void Engine::wakeComponent(Component* c) {
    if (c->destroyed_) return;
    if (!c->awoken_) {
        // Set before the call, so that an awake() which toggles its own object and ends up here
        // again is not run twice.
        c->awoken_ = true;
        c->awake();
    }
    // awake() may have deactivated the object or disabled the component.
    if (c->enabled_ && !c->destroyed_ && !c->enabledNotified_ && c->go_->activeInHierarchy()) {
        // enabledNotified_ pairs the hooks: onDisable() is sent just to components that have had
        // onEnable(), and clears the flag again.
        c->enabledNotified_ = true;
        c->onEnable();
        // startQueued_ keeps a component that is switched off and on before the next frame from
        // being queued twice.
        if (!c->started_ && !c->startQueued_) {
            c->startQueued_ = true;
            startQueue_.push_back(c);
        }
    }
}

void Engine::onComponentAdded(Component* c) {
    // Objects still being built are skipped: activateLoaded() registers and wakes their components
    // later, and doing it here too would list them twice.
    if (!c->go_->lifecycleLive_) return;
    registerLists(c);
    if (c->go_->activeInHierarchy() && !c->go_->destroying_) wakeComponent(c);
}

// Creation then enable, object by object, parents first.
void Engine::wake(GameObject* go) {
    if (!go->activeSelf_ || go->destroying_) return;
    // Copy: hooks may add components or children.
    std::vector<Ref<Component>> comps;
    // Weak handles, since an earlier hook may get a later component destroyed; such an entry then
    // yields null and is skipped.
    for (auto& c : go->components_) comps.emplace_back(c.get());
    for (auto& r : comps) {
        // Checked again before each component, because the hook just run may have deactivated this
        // object or a parent. The remaining components are then woken at the next activation.
        if (!go->activeInHierarchy()) return;
        if (Component* c = r.get()) wakeComponent(c);
    }
    std::vector<Ref<GameObject>> kids(go->children_.begin(), go->children_.end());
    for (auto& k : kids)
        if (GameObject* g = k.get(); g && go->activeInHierarchy()) wake(g);
}

void Engine::onActivated(GameObject* go) {
    wake(go);
}

void Engine::notifyDisable(GameObject* go, bool destroying) {
    for (auto& c : go->components_) {
        if (c->enabledNotified_) {
            // Cleared before the hook, so a hook that deactivates or destroys the same object does
            // not trigger a second onDisable().
            c->enabledNotified_ = false;
            c->onDisable();
        }
        // Waiting routines stop when their object is deactivated.
        stopRoutines(c.get());
    }
    for (auto* k : go->children_)
        if (k->activeSelf_ || destroying) notifyDisable(k, destroying);
}

void Engine::onDeactivated(GameObject* go) {
    notifyDisable(go, false);
}

// Disabling a component sends onDisable() but leaves its waiting routines running, unlike
// deactivating its object. While the object is inactive nothing is sent; a later wake() reads
// enabled_ and catches up.
void Engine::onComponentEnabledChanged(Component* c) {
    if (c->destroyed_ || !c->go_->activeInHierarchy()) return;
    if (c->enabled_)
        wakeComponent(c);
    else if (c->enabledNotified_) {
        c->enabledNotified_ = false;
        c->onDisable();
    }
}

void Engine::destroy(GameObject* obj, float delay) {
    if (!obj || obj->destroying_) return;
    // The due time is in scaled time: with time at 10 and a delay of 2 the object goes in the
    // first frame whose time reaches 12, and not while the time scale is 0. Until then it is not
    // marked and behaves normally.
    if (delay > 0) {
        delayedDestroys_.push_back({Ref<Object>(obj), time_.time + delay});
        return;
    }
    markDestroy(obj);
}

void Engine::destroy(Component* c, float delay) {
    if (!c || c->destroyed_) return;
    if (delay > 0) {
        delayedDestroys_.push_back({Ref<Object>(c), time_.time + delay});
        return;
    }
    // The component is marked here and stays in memory until flushDestroys(), so loops now walking
    // the hook lists can still read the flag and skip it.
    c->destroyed_ = true;
    GameObject::noteStructureChange();
    componentDestroyQueue_.push_back(c);
}

void Engine::markDestroy(GameObject* go) {
    // Already going (destroyed earlier and not flushed yet, e.g. on waking in a scene that is
    // replaced before any frame): it, or an ancestor, is queued once already.
    if (go->destroying_) return;
    go->destroying_ = true;
    GameObject::noteStructureChange();
    for (auto* k : go->children_) markDestroy(k);
    // Children are marked after their parent, so destroying P with child K queues P alone. If K
    // was destroyed earlier, both are queued with K in front, and K is unlinked from P before P's
    // tree is freed.
    if (!go->parent_ || !go->parent_->destroying_) destroyQueue_.push_back(go);
}

void Engine::freeObject(GameObject* go) {
    for (auto* k : go->children_) freeObject(k);
    delete go;
}

// Works in stages for each batch: hooks of single components, hooks of whole trees, removal from
// the engine's lists, then memory. No memory of the batch goes until its hooks have all run, so
// hooks can still reach other objects of the same batch.
void Engine::flushDestroys() {
    // Destroy notifications may destroy more; loop until quiet.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        // Taken out of the member first, so that destroys requested by the hooks below collect in
        // a fresh queue for the next round instead of growing the one being walked.
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();

        for (Component* c : comps) {
            if (c->enabledNotified_) {
                c->enabledNotified_ = false;
                c->onDisable();
            }
            stopRoutines(c);
            // Cleared so that its object's destruction in the same flush does not repeat it.
            if (c->awoken_) {
                c->awoken_ = false;
                c->onDestroy();
            }
        }
        for (GameObject* go : objs) {
            if (go->activeInHierarchy() || true) notifyDisable(go, true);
            std::vector<GameObject*> stack{go};
            while (!stack.empty()) {
                GameObject* g = stack.back();
                stack.pop_back();
                for (auto& c : g->components_) {
                    c->destroyed_ = true;
                    if (c->awoken_) {
                        c->awoken_ = false;
                        c->onDestroy();
                    }
                }
                for (auto* k : g->children_) stack.push_back(k);
            }
        }
        // Drop every list entry before memory goes.
        compactLists();
        // Single components go before whole objects, because c->go_ may itself be in objs and has
        // to exist for this step. Erasing the entry also deletes the component, as components_
        // owns it.
        for (Component* c : comps) {
            GameObject* go = c->go_;
            auto& v = go->components_;
            v.erase(std::remove_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; }), v.end());
        }
        for (GameObject* go : objs) {
            auto& list = go->parent_ ? go->parent_->children_ : go->scene_->roots;
            list.erase(std::remove(list.begin(), list.end(), go), list.end());
            freeObject(go);
        }
    }
}

// Has to run before destroyed components are freed: the lists hold raw pointers and the next pass
// would read them.
void Engine::compactLists() {
    for (auto& l : lists_) std::erase_if(l, [](Component* c) { return c->destroyed_; });
    std::erase_if(startQueue_, [](Component* c) { return c->destroyed_; });
}

void Engine::destroySceneObjects(Scene& s) {
    for (GameObject* r : std::vector<GameObject*>(s.roots)) markDestroy(r);
    flushDestroys();
}

void Engine::dontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    // The whole tree moves, even when a child is passed in, since a tree belongs to one scene. The
    // root leaves its old scene's list before scene_ is changed, as that pointer is what finds the
    // list.
    GameObject* r = obj->root();
    if (r->scene_ == persistent_.get()) return;
    auto& roots = r->scene_->roots;
    roots.erase(std::remove(roots.begin(), roots.end(), r), roots.end());
    persistent_->roots.push_back(r);
    GameObject::noteStructureChange();
    std::vector<GameObject*> stack{r};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->scene_ = persistent_.get();
        for (auto* k : g->children_) stack.push_back(k);
    }
}

GameObject* Engine::instantiate(GameObject* original, const Vec3& pos, const Quat& rot, GameObject* parent) {
    GameObject* g = instantiate(original, parent);
    if (g) g->setPositionAndRotation(pos, rot);
    return g;
}

GameObject* Engine::instantiate(GameObject* original, GameObject* parent) {
    if (!original) return nullptr;
    std::unordered_map<Object*, Object*> map;
    // Pairs of copy and source, kept so that fields are copied after the whole tree exists. A
    // field of the root may refer to a child that has not been copied yet.
    std::vector<std::pair<Component*, Component*>> pairs;
    // Copy the hierarchy without lifecycle, then fields with references remapped.
    std::function<GameObject*(GameObject*, GameObject*)> copyTree = [&](GameObject* src,
                                                                        GameObject* dstParent) {
        // Created through the deferred path, so no copy is woken before its fields are filled in.
        GameObject* dst = createObjectDeferred(src->name_, dstParent, active_.get());
        dst->tag_ = src->tag_;
        dst->layer_ = src->layer_;
        dst->activeSelf_ = src->activeSelf_;
        dst->localPos_ = src->localPos_;
        dst->localRot_ = src->localRot_;
        dst->localScale_ = src->localScale_;
        map[src] = dst;
        for (auto& c : src->components_) {
            if (c->destroyed_ || !c->type_ || !c->type_->create) continue;
            auto copy = c->type_->create();
            copy->go_ = dst;
            copy->type_ = c->type_;
            copy->typeIndex_ = c->typeIndex_;
            copy->enabled_ = c->enabled_;
            map[c.get()] = copy.get();
            pairs.emplace_back(copy.get(), c.get());
            dst->components_.push_back(std::move(copy));
        }
        for (auto* k : src->children_)
            if (!k->destroying_) copyTree(k, dst);
        return dst;
    };
    GameObject* root = copyTree(original, nullptr);
    root->name_ = original->name_ + "(Clone)";
    RemapFn remap = [&](Object* o) -> Object* {
        auto it = map.find(o);
        // References inside the copied tree are turned to the copies; those to anything outside
        // it, and null, stay as they are. A door that refers to its own handle gets the new
        // handle, but still shares the level's key.
        return it == map.end() ? o : it->second;
    };
    for (auto& [dst, src] : pairs)
        for (auto& f : src->type_->fields) f.copy(*dst, *src, remap);
    // Place: at the original's world pose, then under the parent keeping it.
    root->localPos_ = original->position();
    root->localRot_ = original->rotation();
    root->localScale_ = original->lossyScale();
    root->worldDirty_ = true;
    if (parent) {
        root->lifecycleLive_ = false;
        root->setParent(parent, true);
    }
    activateLoaded({root});
    return root;
}

GameObject* Engine::find(std::string_view nameOrPath) const {
    if (nameOrPath.empty()) return nullptr;
    if (nameOrPath.find('/') != std::string_view::npos) {
        bool absolute = nameOrPath.front() == '/';
        // Paths are matched from the scene roots with or without a leading slash. "/World/Door"
        // gives first "World" and rest "Door", and the rest is looked up below each root named
        // "World" until an active match turns up.
        std::string_view p = absolute ? nameOrPath.substr(1) : nameOrPath;
        size_t slash = p.find('/');
        std::string_view first = p.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
        for (const Scene* s : {active_.get(), persistent_.get()})
            for (GameObject* r : s->roots)
                if (r->name_ == first && !r->destroying_)
                    if (GameObject* g = r->find(rest); g && g->activeInHierarchy()) return g;
        return nullptr;
    }
    GameObject* found = nullptr;
    forEachObject(
        [&](GameObject* g) {
            // The walk is not stopped by the callback, so the test on found keeps the first match
            // from being replaced.
            if (!found && g->name_ == nameOrPath) found = g;
        },
        false);
    return found;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    forEachObject(
        [&](GameObject* g) {
            if (!found && g->tag_ == tag) found = g;
        },
        false);
    return found;
}

std::vector<GameObject*> Engine::findGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    forEachObject(
        [&](GameObject* g) {
            if (g->tag_ == tag) out.push_back(g);
        },
        false);
    return out;
}

// ---------------- scenes ----------------

void Engine::setSceneSource(std::unique_ptr<SceneSource> src) {
    source_ = std::move(src);
}
void Engine::setBuildList(std::vector<std::string> names) {
    build_ = std::move(names);
}

// Returns -1 for an unknown name, which beginLoad() uses to refuse scenes outside the build list.
// With duplicate names the first position counts.
int Engine::buildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < build_.size(); ++i)
        if (build_[i] == name) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<AsyncOperation> Engine::loadScene(std::string_view name) {
    return beginLoad(name, false);
}
std::shared_ptr<AsyncOperation> Engine::loadSceneAsync(std::string_view name) {
    return beginLoad(name, true);
}

std::shared_ptr<AsyncOperation> Engine::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(build_.size())) {
        log::error("scene load refused: build position {} is not in the build", buildIndex);
        recordLoadFailure("#" + std::to_string(buildIndex),
                          "build position " + std::to_string(buildIndex) + " is not in the build list");
        return nullptr;
    }
    return beginLoad(build_[static_cast<size_t>(buildIndex)], false);
}

std::shared_ptr<AsyncOperation> Engine::loadSceneAsync(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(build_.size())) {
        log::error("scene load refused: build position {} is not in the build", buildIndex);
        recordLoadFailure("#" + std::to_string(buildIndex),
                          "build position " + std::to_string(buildIndex) + " is not in the build list");
        return nullptr;
    }
    return beginLoad(build_[static_cast<size_t>(buildIndex)], true);
}

// Starts preparing a scene and leaves it in pending_; the running scene is untouched until
// applyPendingLoad(). Returns null when the load is refused, so callers have to check the result.
// At most one load is pending at a time.
std::shared_ptr<AsyncOperation> Engine::beginLoad(std::string_view name, bool async) {
    if (buildIndexOf(name) < 0) {
        log::error("scene load refused: \"{}\" is not in the build", name);
        recordLoadFailure(name, "not in the build list");
        return nullptr;
    }
    if (!source_) {
        log::error("scene load refused: no scene source");
        return nullptr;
    }
    if (pending_) {
        // A newer request replaces one not yet applied; the older finishes as failed.
        if (pending_->future.valid()) pending_->future.wait();
        pending_->op->finish(false);
        pending_.reset();
    }
    auto p = std::make_unique<PendingLoad>();
    p->name = std::string(name);
    p->op = std::make_shared<AsyncOperation>();
    p->error = std::make_shared<std::string>();
    // The job keeps this raw pointer, so the source has to stay in place until the job is over.
    // Name, error text and operation are captured by value or shared pointer and do not depend on
    // pending_.
    SceneSource* src = source_.get();
    std::string n = p->name;
    auto err = p->error;
    auto op = p->op;
    auto work = [src, n, err, op]() {
        auto prepared = src->prepare(n, *err);
        op->setProgress(0.9f);
        return prepared;
    };
    const bool background = async && !syncLoads_;
    p->future = std::async(background ? std::launch::async : std::launch::deferred, std::move(work));
    // A deferred future runs its work inside wait(), on this thread. Without the call it would
    // keep reporting itself as deferred, and applyPendingLoad() would never see it ready.
    if (!background) p->future.wait();
    auto result = p->op;
    pending_ = std::move(p);
    return result;
}

// Replaces the scene before returning instead of at the end of a frame, so objects of the old
// active scene are already freed when the caller goes on. It relies on loadScene() having finished
// the preparation.
bool Engine::loadSceneNow(std::string_view name) {
    auto op = loadScene(name);
    if (!op) return false;
    applyPendingLoad();
    return !op->failed();
}

void Engine::applyPendingLoad() {
    if (!pending_) return;
    // A zero wait merely asks whether the job is done; an unfinished background load is looked at
    // again next frame.
    if (pending_->future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    // Moved out of the member first: hooks run below may request another scene, and that request
    // must become a new pending load rather than cancel this one.
    auto load = std::move(pending_);
    std::unique_ptr<PreparedScene> prepared = load->future.get();
    // A failed preparation leaves the current scene running, because nothing has been torn down
    // yet.
    if (!prepared) {
        lastLoadError_ = *load->error;
        log::error("scene \"{}\" could not be loaded: {}", load->name, lastLoadError_);
        load->op->finish(false);
        recordLoadFailure(load->name, lastLoadError_);
        return;
    }
    lastLoadError_.clear();
    destroySceneObjects(*active_);
    for (auto& d : delayedDestroys_)
        if (!d.target) d.target.reset();
    for (auto& s : subsystems_) s->sceneUnloaded();
    active_->roots.clear();
    active_->name = load->name;
    active_->buildIndex = buildIndexOf(load->name);
    prepared->build(*this, *active_);
    // Works on a copy of the roots, since awake() hooks may create or remove root objects while
    // the list is walked.
    activateLoaded(std::vector<GameObject*>(active_->roots));
    // Finished before the hooks below, so onSceneLoaded() already sees the operation as done, with
    // all active objects awake.
    load->op->finish(true);
    log::info("scene \"{}\" loaded", active_->name);
    // A copy, because a hook may itself replace the scene and so change active_->name during the
    // round.
    const std::string loaded = active_->name;
    notifyAll([&](Component& c) { c.onSceneLoaded(loaded); });
}

void Engine::recordLoadFailure(std::string_view name, std::string reason) {
    // Only a change away from a running scene; the first scene's load is the caller's to report.
    if (active_->name.empty()) return;
    loadFailures_.push_back({std::string(name), active_->name, std::move(reason)});
}

void Engine::handleLoadFailures() {
    // Index, not iterator: a handler's own load may fail and add to the list.
    while (loadFailuresHandled_ < loadFailures_.size()) {
        // Copied out and counted as handled before the call: the handler can make loadFailures_
        // grow, which would invalidate a reference, and the same failure is not reported twice.
        LoadFailure f = loadFailures_[loadFailuresHandled_++];
        if (loadFailureHandler_) loadFailureHandler_(*this, f);
    }
}

void Engine::notifyAll(const std::function<void(Component&)>& hook) {
    // Handles first: a hook may destroy or create components.
    std::vector<Ref<Component>> all;
    forEachObject(
        [&](GameObject* g) {
            for (auto& c : g->components_) all.emplace_back(c.get());
        },
        false);
    for (auto& r : all)
        if (Component* c = r.get(); c && c->isActiveAndEnabled()) hook(*c);
}

// ---------------- frame ----------------

void Engine::runPendingStarts() {
    // Starts may create objects whose starts then run in the same pass.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        if (c->destroyed_) continue;
        // Cleared before the checks, so a component found inactive leaves the queue and can be
        // queued again by wakeComponent(), even by a later start() in this same pass.
        c->startQueued_ = false;
        if (c->started_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        c->start();
    }
    std::erase_if(startQueue_, [](Component* c) { return !c->startQueued_ || c->destroyed_; });
}

void Engine::runHookList(int list, void (Component::*hook)()) {
    // Walked by index because hooks may add components and make the vector reallocate.
    auto& l = lists_[list];
    size_t n = l.size();  // components added during the pass wait for the next frame
    for (size_t i = 0; i < n; ++i) {
        Component* c = l[i];
        // A component enabled during this frame has not had start() yet and is skipped until the
        // next frame's runPendingStarts() has called it.
        if (c->destroyed_ || !c->started_ || !c->isActiveAndEnabled()) continue;
        (c->*hook)();
    }
}

void Engine::frame(float realDt) {
    if (realDt < 0) realDt = 0;
    TimeState& t = time_;
    ++t.frameCount;
    t.realtimeSinceStartup += realDt;
    // After a stall the game clocks advance by the capped amount. With a realDt of 0.5 and a
    // maximum of 0.1, realtimeSinceStartup grows by 0.5 but unscaledTime by 0.1, which also limits
    // the fixed steps to catch up.
    float capped = std::min(realDt, t.maximumDeltaTime);
    t.unscaledDeltaTime = capped;
    t.unscaledTime += capped;
    t.deltaTime = capped * t.timeScale;
    t.time += t.deltaTime;

    Input::beginFrame();
    for (auto& s : subsystems_) s->beginFrame();

    // 1. pending starts
    runPendingStarts();

    // 2. fixed steps to catch up with scaled time
    while (t.fixedTime + t.fixedDeltaTime <= t.time + 1e-9 && t.timeScale > 0) {
        t.fixedTime += t.fixedDeltaTime;
        t.inFixedStep = true;
        runHookList(kFixed, &Component::fixedUpdate);
        for (auto& s : subsystems_) s->physicsStep(t.fixedDeltaTime);
        t.inFixedStep = false;
    }

    // 3. frame steps
    runHookList(kUpdate, &Component::update);
    for (auto& s : subsystems_) s->afterUpdate();

    // 4. delayed calls, then waiting routines
    runInvokes();
    runRoutines();

    // 5. late steps
    runHookList(kLate, &Component::lateUpdate);

    // 6. destroys, host messages, scene replacement
    for (auto& d : delayedDestroys_) {
        if (d.due > t.time) continue;
        if (Object* o = d.target.get()) {
            if (auto* go = dynamic_cast<GameObject*>(o))
                destroy(go);
            else if (auto* c = dynamic_cast<Component*>(o))
                destroy(c);
        }
        d.target.reset();
    }
    std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.target; });
    // Flushed before the messages so that this frame's destroyed objects are gone when handlers
    // run, and again afterwards for whatever the handlers destroy.
    flushDestroys();
    deliverMessages();
    flushDestroys();
    // Placed after all hook passes, since replacing the scene frees components that those passes
    // would still point to.
    applyPendingLoad();
    handleLoadFailures();
    for (auto& s : subsystems_) s->endFrame();
    compactLists();
}

// ---------------- delayed calls ----------------

void Engine::scheduleInvoke(Component* c, NameId op, float delay, float rate) {
    // A negative delay counts as 0. Even then the call waits for runInvokes(): scheduled from
    // update() it comes in the same frame, from another delayed call in the next one. A negative
    // rate means a single call.
    invokes_.push_back({Ref<Component>(c), op, time_.time + std::max(0.0f, delay), rate, ++invokeSeq_});
}

void Engine::cancelInvoke(Component* c, std::optional<NameId> op) {
    for (auto& i : invokes_)
        if (i.target.get() == c && (!op || i.op == *op)) i.dead = true;
}

bool Engine::isInvoking(const Component* c, std::optional<NameId> op) const {
    for (auto& i : invokes_)
        if (!i.dead && i.target.get() == c && (!op || i.op == *op)) return true;
    return false;
}

void Engine::runInvokes() {
    std::vector<size_t> due;
    for (size_t i = 0; i < invokes_.size(); ++i)
        if (!invokes_[i].dead && invokes_[i].due <= time_.time) due.push_back(i);
    // Calls run in order of due time, and those due at the same moment in the order they were
    // scheduled.
    std::sort(due.begin(), due.end(), [&](size_t a, size_t b) {
        auto& x = invokes_[a];
        auto& y = invokes_[b];
        return x.due != y.due ? x.due < y.due : x.seq < y.seq;
    });
    std::vector<uint64_t> seqs;
    for (size_t i : due) seqs.push_back(invokes_[i].seq);
    for (uint64_t seq : seqs) {
        // Look up by sequence: handlers may schedule or cancel and grow the vector.
        auto it =
            std::find_if(invokes_.begin(), invokes_.end(), [&](const Invoke& i) { return i.seq == seq; });
        if (it == invokes_.end() || it->dead) continue;
        // Target and operation are copied out, because the call below may reallocate invokes_ and
        // leave the iterator invalid. For the same reason the entry is rescheduled before the
        // call.
        Component* c = it->target.get();
        NameId op = it->op;
        // Destroyed this frame counts as destroyed: the flush is only pending.
        if (!c || c->destroyed_ || c->go_->destroying_) {
            it->dead = true;
            continue;
        }
        if (it->rate < 0)
            it->dead = true;
        else
            it->due = std::max(it->due + it->rate, it->rate > 0 ? it->due + it->rate : time_.time + 1e-6);
        // A delayed call is ignored while its object is inactive, like a missing operation.
        if (!c->go_->activeInHierarchy()) continue;
        if (const OpInfo* o = c->type_ ? c->type_->findOp(op) : nullptr) o->call(*c, {});
    }
    std::erase_if(invokes_, [](const Invoke& i) { return i.dead || !i.target; });
}

// ---------------- waiting routines ----------------

namespace detail {
uint64_t startChildRoutine(Task::Handle parent, Task child) {
    // An id of 0 means no child is running; runRoutines() then lets the parent go on at its next
    // turn.
    return Engine::current() ? Engine::current()->startChildRoutine(parent, std::move(child)) : 0;
}
}  // namespace detail

void WaitSeconds::await_suspend(Task::Handle h) const {
    h.promise().wait.kind = WaitState::Seconds;
    // Stored as a point in time, not a remaining span: at time 3.0 a wait of 1.5 ends in the first
    // frame whose time is at least 4.5.
    h.promise().wait.until = (Engine::current() ? Engine::current()->time().time : 0) + seconds;
}
void WaitRealSeconds::await_suspend(Task::Handle h) const {
    h.promise().wait.kind = WaitState::UnscaledSeconds;
    // Ignores the time scale but follows unscaledTime, which frame() advances by the capped step,
    // so a long stall lengthens the wait in real terms.
    h.promise().wait.until = (Engine::current() ? Engine::current()->time().unscaledTime : 0) + seconds;
}
bool WaitOperation::await_ready() const noexcept {
    // With no operation, or one already done, the routine carries on at once without losing a
    // frame.
    return !op || op->isDone();
}

CoroutineHandle Engine::startRoutine(Component* owner, Task task) {
    // release() passes the coroutine frame to this function, so a refused start has to destroy it
    // by hand.
    Task::Handle h = task.release();
    if (!h || !owner || owner->destroyed_ || !owner->go_->activeInHierarchy()) {
        if (h) h.destroy();
        return {};
    }
    uint64_t id = ++routineSeq_;
    // Added before its first run, because the body may at once wait for a child, and
    // startChildRoutine() looks up the parent's entry to find the owner.
    routines_.push_back({id, h, Ref<Component>(owner), time_.frameCount});
    resumeRoutine(routines_.size() - 1);
    return {id};
}

uint64_t Engine::startChildRoutine(Task::Handle parent, Task child) {
    Ref<Component> owner;
    for (auto& r : routines_)
        if (r.h == parent) owner = r.owner;
    Component* c = owner.get();
    if (!c) return 0;
    return startRoutine(c, std::move(child)).id;
}

void Engine::resumeRoutine(size_t index) {
    Task::Handle h = routines_[index].h;
    // Clears the finished wait, including its hold on an operation, so the next suspension starts
    // from a clean state.
    h.promise().wait = WaitState{};
    h.resume();
    // `routines_` may have grown during resume; re-find by handle.
    for (auto& r : routines_)
        if (r.h == h) {
            r.suspendedFrame = time_.frameCount;
            // A finished frame is destroyed right away, but its entry stays until the end of
            // runRoutines(), which keeps the indexes of a running pass valid.
            if (h.done()) {
                r.dead = true;
                h.destroy();
                r.h = {};
            }
            break;
        }
}

void Engine::stopRoutine(CoroutineHandle h) {
    // Just marks the entry. A routine may stop itself, directly or by deactivating its object, and
    // its frame must not be destroyed while it is executing; runRoutines() does that later.
    for (auto& r : routines_)
        if (r.id == h.id && !r.dead) r.dead = true;
}

void Engine::stopRoutines(Component* owner) {
    for (auto& r : routines_)
        if (!r.dead && r.owner.get() == owner) r.dead = true;
}

size_t Engine::routineCount() const {
    size_t n = 0;
    for (auto& r : routines_)
        if (!r.dead) ++n;
    return n;
}

void Engine::runRoutines() {
    // Taken before anything is resumed, so a child that ends in this pass still counts as running
    // and its parent goes on next frame. A stopped child is absent too, so the parent resumes then
    // as well.
    std::unordered_set<uint64_t> liveIds;
    for (auto& r : routines_)
        if (!r.dead) liveIds.insert(r.id);
    // Routines started by those resumed here lie beyond n and wait for the next frame.
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        Routine& r = routines_[i];
        if (r.dead) continue;
        Component* owner = r.owner.get();
        if (!owner || owner->destroyed_ || owner->go_->destroying_ || !owner->go_->activeInHierarchy()) {
            r.dead = true;
            continue;
        }
        // Gives every suspension at least one frame: a routine started from update() in frame 7
        // that waits for the next frame is passed over here in frame 7 and resumed in 8. It also
        // shields a parent whose child was started in this pass and is not in liveIds.
        if (r.suspendedFrame >= time_.frameCount) continue;
        const WaitState& w = r.h.promise().wait;
        bool ready = false;
        switch (w.kind) {
            case WaitState::Ready:
            case WaitState::NextFrame:
                ready = true;
                break;
            case WaitState::Seconds:
                ready = time_.time >= w.until;
                break;
            case WaitState::UnscaledSeconds:
                ready = time_.unscaledTime >= w.until;
                break;
            case WaitState::Operation:
                ready = !w.op || w.op->isDone();
                break;
            case WaitState::Routine:
                ready = w.routine == 0 || !liveIds.count(w.routine);
                break;
        }
        if (ready) resumeRoutine(i);
    }
    for (auto& r : routines_)
        if (r.dead && r.h) {
            r.h.destroy();
            r.h = {};
        }
    std::erase_if(routines_, [](const Routine& r) { return r.dead; });
}

// ---------------- messages and application ----------------

void Engine::postMessage(std::string objectName, std::string op, std::string arg) {
    std::lock_guard lock(messageMutex_);
    // When the queue is full the new message is dropped and the older ones keep their place;
    // deliverMessages() reports the count.
    if (messages_.size() >= kMaxQueuedMessages) {
        ++messagesDropped_;
        return;
    }
    messages_.emplace_back(std::move(objectName), std::move(op), std::move(arg));
}

size_t Engine::queuedMessages() const {
    std::lock_guard lock(messageMutex_);
    return messages_.size();
}

void Engine::deliverMessages() {
    // A vector: most frames have no message, and an empty one allocates nothing (a deque does).
    std::vector<std::tuple<std::string, std::string, std::string>> batch;
    size_t dropped = 0, waiting = 0;
    {
        // Held just while the batch is moved out, because handlers may call postMessage(), which
        // takes the same mutex. With 250 waiting and a limit of 100 a frame, three frames deliver
        // 100, 100 and 50, in the order posted.
        std::lock_guard lock(messageMutex_);
        // Those queued from now on (by the handlers below) wait for the next frame.
        const size_t n = std::min(messages_.size(), kMessagesPerFrame);
        batch.insert(batch.end(), std::make_move_iterator(messages_.begin()),
                     std::make_move_iterator(messages_.begin() + static_cast<std::ptrdiff_t>(n)));
        messages_.erase(messages_.begin(), messages_.begin() + static_cast<std::ptrdiff_t>(n));
        waiting = messages_.size();
        std::swap(dropped, messagesDropped_);
    }
    // Said once as a warning when a flood starts; while it goes on, as info each frame.
    if (dropped)
        log::write(
            floodLogged_ ? log::Level::Info : log::Level::Warning,
            fmt::format("{} host messages dropped: more than {} were waiting", dropped, kMaxQueuedMessages));
    // A frame without drops resets this, so the next flood is announced as a warning again.
    floodLogged_ = dropped > 0;
    if (waiting) log::info("{} host messages wait for the next frame", waiting);
    for (auto& [name, op, arg] : batch) {
        // Looked up for each message in turn, so an object created or renamed by an earlier
        // message of the batch can be found by a later one.
        GameObject* target = find(name);
        if (!target) {
            log::debug("message {} to \"{}\" dropped: no such object", excerpt(op), excerpt(name));
            continue;
        }
        if (target->sendMessage(op, Value(arg)) == 0)
            log::debug("message {} to \"{}\" dropped: no such operation", excerpt(op), excerpt(name));
    }
}

void Engine::setApplicationPaused(bool paused) {
    notifyAll([&](Component& c) { c.onApplicationPause(paused); });
}

void Engine::setApplicationFocus(bool focused) {
    notifyAll([&](Component& c) { c.onApplicationFocus(focused); });
}

// ---------------- Time ----------------

namespace {
TimeState& ts() {
    // Lets the Time functions work with no engine around; a time scale set then goes to this
    // fallback and is not passed on to an engine created later.
    static TimeState fallback;
    return Engine::current() ? Engine::current()->time() : fallback;
}
}  // namespace

float Time::deltaTime() {
    auto& t = ts();
    // Code shared by update() and fixedUpdate() can use the same call: inside a fixed step it gets
    // the fixed step length.
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() {
    return ts().unscaledDeltaTime;
}
float Time::time() {
    auto& t = ts();
    // In a fixed step this is the step's own time. When a frame at 1.05 catches up from 1.00 by
    // 0.02, the steps read 1.02 and 1.04, not 1.05 twice.
    return static_cast<float>(t.inFixedStep ? t.fixedTime : t.time);
}
float Time::unscaledTime() {
    return static_cast<float>(ts().unscaledTime);
}
float Time::fixedTime() {
    return static_cast<float>(ts().fixedTime);
}
float Time::fixedDeltaTime() {
    return ts().fixedDeltaTime;
}
float Time::timeScale() {
    return ts().timeScale;
}
void Time::setTimeScale(float s) {
    // Negative values become 0, so scaled time can stand still but not run backwards. deltaTime
    // keeps its value until the next frame() computes it anew.
    ts().timeScale = s < 0 ? 0 : s;
}
uint64_t Time::frameCount() {
    return ts().frameCount;
}

}  // namespace hc
