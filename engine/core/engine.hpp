#pragma once
// The engine instance: scenes and their objects, the frame loop, time, delayed calls,
// waiting routines, messages and scene loading.
#include <atomic>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/coroutine.hpp"
#include "engine/core/object.hpp"
#include "engine/core/reflect.hpp"

namespace hc {

struct Scene {
    std::string name;
    int buildIndex = -1;
    bool persistent = false;
    std::vector<GameObject*> roots;
};

// Progress of a background scene load (or any operation a routine can wait for).
class AsyncOperation {
  public:
    float progress() const { return progress_.load(); }
    bool isDone() const { return done_.load(); }
    bool failed() const { return failed_.load(); }
    void setProgress(float p) { progress_ = p; }
    void finish(bool ok) {
        failed_ = !ok;
        progress_ = 1.0f;
        done_ = true;
    }

  private:
    std::atomic<float> progress_{0.0f};
    std::atomic<bool> done_{false}, failed_{false};
};

// A scene read and checked off the main thread, ready to be built between frames.
class PreparedScene {
  public:
    virtual ~PreparedScene() = default;
    // Creates the objects into `scene` (the engine runs their lifecycle afterwards).
    virtual void build(Engine& engine, Scene& scene) = 0;
};

// Where scenes come from (the JSON scene files in practice). prepare() may run on a worker
// thread; it must not touch the engine.
class SceneSource {
  public:
    virtual ~SceneSource() = default;
    virtual std::unique_ptr<PreparedScene> prepare(const std::string& name, std::string& error) = 0;
};

// Engine modules (physics, audio, rendering) hook into the frame here.
class Subsystem {
  public:
    virtual ~Subsystem() = default;
    virtual void beginFrame() {}
    virtual void physicsStep(float /*dt*/) {}  // after the behaviours' fixed steps
    virtual void afterUpdate() {}              // after frame steps, before late steps
    virtual void endFrame() {}                 // after late steps and destroys
    virtual void sceneUnloaded() {}
    virtual void dump(Json& /*out*/) {}
};

// A scene change that did not happen: the scene asked for, the scene the game was in, and why
// (the file and the reason, or that the build has no such scene).
struct LoadFailure {
    std::string scene;
    std::string from;
    std::string reason;
};

struct TimeState {
    double time = 0, unscaledTime = 0, fixedTime = 0, realtimeSinceStartup = 0;
    float deltaTime = 0, unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    float maximumDeltaTime = 1.0f / 3.0f;
    uint64_t frameCount = 0;
    bool inFixedStep = false;
};

class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine the running game uses; there is one at a time.
    static Engine* current();

    // ---- objects ----
    // Creates an active object in the active scene (or under `parent`).
    GameObject* createObject(std::string name, GameObject* parent = nullptr);
    // Objects built by loaders skip the lifecycle until activateLoaded() runs.
    GameObject* createObjectDeferred(std::string name, GameObject* parent, Scene* scene);
    void activateLoaded(const std::vector<GameObject*>& roots);

    void destroy(GameObject* obj, float delay = 0.0f);
    void destroy(Component* c, float delay = 0.0f);
    void dontDestroyOnLoad(GameObject* obj);
    // A deep copy of `original`; references into the copied hierarchy are remapped.
    GameObject* instantiate(GameObject* original, GameObject* parent = nullptr);
    GameObject* instantiate(GameObject* original, const Vec3& pos, const Quat& rot,
                            GameObject* parent = nullptr);

    // Finders over the loaded scenes (active scene and persistent objects).
    GameObject* find(std::string_view nameOrPath) const;  // active objects only
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
    // Every object, parents before children (inactive ones and their subtrees left out
    // unless asked for); `f` may create objects, which the walk may or may not meet.
    template <class F>
    void forEachObject(F&& f, bool includeInactive = true) const;

    // ---- scenes ----
    Scene& activeScene() { return *active_; }
    const Scene& activeScene() const { return *active_; }
    Scene& persistentScene() { return *persistent_; }
    void setSceneSource(std::unique_ptr<SceneSource> src);
    void setBuildList(std::vector<std::string> names);
    const std::vector<std::string>& buildList() const { return build_; }
    int buildIndexOf(std::string_view name) const;
    // Loads replace the active scene between frames; a name not in the build is refused with
    // a logged error and returns null. Failed preparation keeps the current scene.
    std::shared_ptr<AsyncOperation> loadScene(std::string_view name);
    std::shared_ptr<AsyncOperation> loadScene(int buildIndex);
    std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view name);
    std::shared_ptr<AsyncOperation> loadSceneAsync(int buildIndex);
    bool loadPending() const { return pending_ != nullptr; }
    // Loads and applies at once (tools and tests); returns false on failure.
    bool loadSceneNow(std::string_view name);
    // Last load error text (empty if the last load succeeded).
    const std::string& lastLoadError() const { return lastLoadError_; }
    // Background loads prepared at once on the calling thread, so a replay on simulated time
    // meets every load at the same frame whatever the machine's speed (headless runs).
    void setSynchronousLoads(bool on) { syncLoads_ = on; }
    bool synchronousLoads() const { return syncLoads_; }
    // Scene changes that failed (a load asked for while a scene was running, refused or not
    // prepared). The handler runs between frames, once per failure, after the failure is
    // recorded; it may ask for another load.
    using LoadFailureHandler = std::function<void(Engine&, const LoadFailure&)>;
    void setLoadFailureHandler(LoadFailureHandler h) { loadFailureHandler_ = std::move(h); }
    const std::vector<LoadFailure>& loadFailures() const { return loadFailures_; }

    // ---- frame ----
    void frame(float realDeltaSeconds);
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    void setTimeScale(float s) { time_.timeScale = s < 0 ? 0 : s; }

    // ---- calls by name ----
    void scheduleInvoke(Component* c, NameId op, float delay, float rate);
    void cancelInvoke(Component* c, std::optional<NameId> op);
    bool isInvoking(const Component* c, std::optional<NameId> op) const;

    CoroutineHandle startRoutine(Component* owner, Task task);
    void stopRoutine(CoroutineHandle h);
    void stopRoutines(Component* owner);
    uint64_t startChildRoutine(Task::Handle parent, Task child);
    size_t routineCount() const;

    // Host messages: queued from any thread, delivered between frames to the active object
    // with that name; dropped when there is none or it has no such operation.
    void postMessage(std::string objectName, std::string op, std::string arg);
    size_t queuedMessages() const;
    // At most this many wait; more are dropped with a log line. A frame delivers at most
    // kMessagesPerFrame, the rest the next frame in order, so a flood cannot stall the game.
    static constexpr size_t kMaxQueuedMessages = 4096;
    static constexpr size_t kMessagesPerFrame = 256;

    // ---- application ----
    void setApplicationPaused(bool paused);
    void setApplicationFocus(bool focused);
    void requestQuit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

    // ---- subsystems ----
    template <class T, class... A>
    T& addSubsystem(A&&... a) {
        auto p = std::make_unique<T>(std::forward<A>(a)...);
        T& ref = *p;
        subsystems_.push_back(std::move(p));
        subsystemCache_.clear();
        return ref;
    }
    // The first subsystem that is a T. Components ask for theirs many times a frame, so the
    // answer (a miss included) is remembered per type until the next subsystem is added.
    template <class T>
    T* subsystem() const {
        const void* key = &subsystemKey<T>;
        for (const auto& [k, found] : subsystemCache_)
            if (k == key) return static_cast<T*>(found);
        T* found = nullptr;
        for (auto& s : subsystems_)
            if ((found = dynamic_cast<T*>(s.get()))) break;
        subsystemCache_.emplace_back(key, found);
        return found;
    }
    const std::vector<std::unique_ptr<Subsystem>>& subsystems() const { return subsystems_; }

    // Called by GameObject/Component.
    void onComponentAdded(Component* c);
    void onActivated(GameObject* go);
    void onDeactivated(GameObject* go);
    void onComponentEnabledChanged(Component* c);
    void flushDestroys();

  private:
    struct Invoke {
        Ref<Component> target;
        NameId op;
        double due;
        float rate;  // < 0: once
        uint64_t seq;
        bool dead = false;
    };
    struct Routine {
        uint64_t id;
        Task::Handle h;
        Ref<Component> owner;
        uint64_t suspendedFrame;
        bool dead = false;
    };
    struct PendingLoad {
        std::string name;
        std::shared_ptr<AsyncOperation> op;
        std::future<std::unique_ptr<PreparedScene>> future;
        std::shared_ptr<std::string> error;
    };
    struct DelayedDestroy {
        Ref<Object> target;
        double due;
    };

    std::shared_ptr<AsyncOperation> beginLoad(std::string_view name, bool async);
    void applyPendingLoad();
    void recordLoadFailure(std::string_view name, std::string reason);
    void handleLoadFailures();
    void runPendingStarts();
    void runHookList(int list, void (Component::*hook)());
    void runInvokes();
    void runRoutines();
    void resumeRoutine(size_t index);
    void deliverMessages();
    // Runs `hook` on every active and enabled component of the loaded scenes.
    void notifyAll(const std::function<void(Component&)>& hook);
    void wake(GameObject* go);
    void wakeComponent(Component* c);
    void registerLists(Component* c);
    void notifyDisable(GameObject* go, bool destroying);
    void markDestroy(GameObject* go);
    void freeObject(GameObject* go);
    void unregister(Component* c);
    void compactLists();
    void destroySceneObjects(Scene& s);

    static constexpr int kStart = 0, kFixed = 1, kUpdate = 2, kLate = 3;

    TimeState time_;
    std::unique_ptr<Scene> active_, persistent_;
    std::vector<std::string> build_;
    std::unique_ptr<SceneSource> source_;
    std::unique_ptr<PendingLoad> pending_;
    std::string lastLoadError_;
    std::vector<LoadFailure> loadFailures_;
    size_t loadFailuresHandled_ = 0;
    LoadFailureHandler loadFailureHandler_;

    std::vector<Component*> lists_[4];
    std::vector<Component*> startQueue_;
    bool listsDirty_ = false;
    std::vector<Invoke> invokes_;
    uint64_t invokeSeq_ = 0;
    std::vector<Routine> routines_;
    uint64_t routineSeq_ = 0;
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    mutable std::mutex messageMutex_;
    std::deque<std::tuple<std::string, std::string, std::string>> messages_;
    size_t messagesDropped_ = 0;
    bool floodLogged_ = false;
    std::vector<std::unique_ptr<Subsystem>> subsystems_;
    template <class T>
    static constexpr char subsystemKey = 0;  // its address names T
    mutable std::vector<std::pair<const void*, void*>> subsystemCache_;
    uint64_t componentOrder_ = 0;
    bool quit_ = false;
    bool syncLoads_ = false;
    Engine* previous_ = nullptr;
};

// Frame clock accessors for game code, reading the current engine.
class Time {
  public:
    static float deltaTime();  // fixed step length inside fixed steps
    static float unscaledDeltaTime();
    static float time();  // fixed time inside fixed steps
    static float unscaledTime();
    static float fixedTime();
    static float fixedDeltaTime();
    static float timeScale();
    static void setTimeScale(float s);
    static uint64_t frameCount();
};

template <class F>
void Engine::forEachObject(F&& f, bool includeInactive) const {
    // One stack for the whole walk; the roots are copied since `f` may create objects.
    std::vector<GameObject*> roots, stack;
    for (const Scene* s : {active_.get(), persistent_.get()}) {
        roots.assign(s->roots.begin(), s->roots.end());
        for (GameObject* r : roots) {
            stack.push_back(r);
            while (!stack.empty()) {
                GameObject* g = stack.back();
                stack.pop_back();
                if (g->isDestroying()) continue;
                if (!includeInactive && !g->activeSelf()) continue;
                f(g);
                const auto& kids = g->children();
                for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
            }
        }
    }
}

template <class T>
T* Engine::findObjectOfType(bool includeInactive) const {
    T* found = nullptr;
    forEachObject(
        [&](GameObject* g) {
            if (found || (!includeInactive && !g->activeInHierarchy())) return;
            if (T* t = g->getComponent<T>())
                if (includeInactive || t->enabled()) found = t;
        },
        true);
    return found;
}

template <class T>
std::vector<T*> Engine::findObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    forEachObject(
        [&](GameObject* g) {
            if (!includeInactive && !g->activeInHierarchy()) return;
            for (T* t : g->getComponents<T>())
                if (includeInactive || t->enabled()) out.push_back(t);
        },
        true);
    return out;
}

}  // namespace hc
