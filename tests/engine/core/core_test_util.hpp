#pragma once
// Shared fixtures for the engine core tests: one event recorder, a probe component that
// records every hook it receives, and a scene source built from a lambda.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/coroutine.hpp"
#include "engine/core/engine.hpp"

namespace hc::test {

// Every test event goes here, in order.
struct Recorder {
    static std::vector<std::string>& events() {
        static std::vector<std::string> e;
        return e;
    }
    static void add(std::string s) { events().push_back(std::move(s)); }
    static void clear() { events().clear(); }
    // The events joined by single spaces, for readable comparisons.
    static std::string joined() {
        std::string out;
        for (auto& e : events()) {
            if (!out.empty()) out += ' ';
            out += e;
        }
        return out;
    }
};

// Marks frame starts ("|") and physics steps ("phys") in the recording.
struct FrameMarks : Subsystem {
    void beginFrame() override { Recorder::add("|"); }
    void physicsStep(float) override { Recorder::add("phys"); }
};

// Records each hook as "<object name>:<hook>"; a test may attach an action to any hook.
struct Probe : Component {
    enum Hook { Awake, Enable, Disable, Start, Fixed, Update, Late, Destroy, HookCount };
    std::function<void(Probe&)> on[HookCount];
    std::string label;        // used instead of the object name when set
    bool recordHooks = true;  // false: only operations are recorded (actions still run)

    std::string who() const { return label.empty() ? gameObject()->name() : label; }
    void fire(Hook h, const char* name) {
        if (recordHooks) Recorder::add(who() + ":" + name);
        if (on[h]) {
            auto f = on[h];  // the action may replace itself
            f(*this);
        }
    }
    void awake() override { fire(Awake, "awake"); }
    void onEnable() override { fire(Enable, "enable"); }
    void onDisable() override { fire(Disable, "disable"); }
    void start() override { fire(Start, "start"); }
    void fixedUpdate() override { fire(Fixed, "fixed"); }
    void update() override { fire(Update, "update"); }
    void lateUpdate() override { fire(Late, "late"); }
    void onDestroy() override { fire(Destroy, "destroy"); }

    // Operations reachable by name.
    void ping() { Recorder::add(who() + ":ping"); }
    void takeInt(int v) { Recorder::add(who() + ":int=" + std::to_string(v)); }
    void takeFloat(float v) { Recorder::add(who() + ":float=" + std::to_string(v)); }
    void takeString(std::string v) { Recorder::add(who() + ":string=" + v); }
    void takeObject(GameObject* g) { Recorder::add(who() + ":object=" + (g ? g->name() : "null")); }

    static void reflect(TypeBuilder<Probe>& t) {
        t.field("label", &Probe::label)
            .op("ping", &Probe::ping)
            .op("takeInt", &Probe::takeInt)
            .op("takeFloat", &Probe::takeFloat)
            .op("takeString", &Probe::takeString)
            .op("takeObject", &Probe::takeObject);
    }
};

// A component without hooks that answers one of the probe's operation names.
struct Echo : Component {
    void ping() { Recorder::add(gameObject()->name() + ":echo"); }
    static void reflect(TypeBuilder<Echo>& t) { t.op("ping", &Echo::ping); }
};

// A component with no operations at all.
struct Mute : Component {};

inline void registerTestTypes() {
    registerType<Probe>("Probe");
    registerType<Echo>("Echo");
    registerType<Mute>("Mute");
}

// Creates an active object carrying a probe.
inline Probe* makeProbe(Engine& e, const std::string& name, GameObject* parent = nullptr) {
    return e.createObject(name, parent)->addComponent<Probe>();
}

// A probe that records only the operations called on it.
inline Probe* makeTarget(Engine& e, const std::string& name, GameObject* parent = nullptr) {
    Probe* p = makeProbe(e, name, parent);
    p->recordHooks = false;
    return p;
}

// A scene source whose scenes are built by test code. `prepare` runs on the loader thread;
// `gate`, when set, is waited for there, so a test can hold a background load half-way.
class LambdaSource : public SceneSource {
  public:
    using Builder = std::function<void(Engine&, Scene&)>;
    std::map<std::string, Builder> scenes;
    std::shared_future<void> gate;

    std::unique_ptr<PreparedScene> prepare(const std::string& name, std::string& error) override {
        if (gate.valid()) gate.wait();
        auto it = scenes.find(name);
        if (it == scenes.end()) {
            error = "no scene \"" + name + "\"";
            return nullptr;
        }
        struct Prepared : PreparedScene {
            Builder b;
            explicit Prepared(Builder f) : b(std::move(f)) {}
            void build(Engine& e, Scene& s) override { b(e, s); }
        };
        return std::make_unique<Prepared>(it->second);
    }
};

// Installs a LambdaSource with the given scenes as the build list; returns it for tweaking.
inline LambdaSource& installScenes(Engine& e, std::map<std::string, LambdaSource::Builder> scenes) {
    auto src = std::make_unique<LambdaSource>();
    std::vector<std::string> names;
    for (auto& [n, b] : scenes) names.push_back(n);
    src->scenes = std::move(scenes);
    LambdaSource& ref = *src;
    e.setSceneSource(std::move(src));
    e.setBuildList(names);
    return ref;
}

}  // namespace hc::test
