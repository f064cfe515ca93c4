#pragma once
// Animation: clips of transform curves on named child objects with events by operation
// name; the state-machine Animator (bool parameters, states, cross-fades, root motion) and
// the legacy Animation player with named clips.
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"

namespace hc {

// One clip. Curves animate objects found by a path below the animated object ("" = itself).
struct AnimationClip {
    enum class Property { Position, Rotation /* Euler degrees */, Scale };
    struct Key {
        float time;
        Vec3 value;
    };
    struct Curve {
        std::string path;
        Property property = Property::Position;
        std::vector<Key> keys;  // sorted by time; values between keys are interpolated smoothly
    };
    struct Event {
        float time;
        std::string op;  // called on the animated object by name (sendMessage)
        std::string arg;
    };
    std::string name;
    float length = 1.0f;
    bool loop = true;
    std::vector<Curve> curves;
    std::vector<Event> events;
    // Root movement in the animated object's local space over the clip (applied as deltas
    // when root motion is on). Linear between keys, so a steady walk keeps a steady speed.
    std::vector<Key> rootMotion;

    // The curve's value at time `t` (wrapped or clamped first). Rotation curves give Euler
    // degrees; sampleRotation gives the quaternion, slerped between the keys.
    Vec3 sample(const Curve& c, float t) const;
    Quat sampleRotation(const Curve& c, float t) const;
    // The same from the keys' quaternions made ahead (`keyQuats[i]` is the key i's Euler
    // value as a quaternion), for players that sample a clip every frame.
    Quat sampleRotation(const Curve& c, float t, const Quat* keyQuats) const;
    // Clip-local time: wrapped into [0, length) when looping, else clamped to [0, length].
    float wrapTime(float t) const;
    // A looping playhead far from zero moved back by whole loops (same pose, same events
    // ahead), so float time keeps its precision in long sessions. It stays past one loop.
    float rebase(float t) const;
    static constexpr float kRebaseLoops = 1000;
    // Root position at an unwrapped playhead: each completed loop adds one clip's travel.
    Vec3 rootAt(float t) const;
    // Events whose time the playhead crosses moving from `from` to `to` (unwrapped times,
    // either direction), in crossing order. `to` counts as crossed; `from` only when
    // `includeFrom` (the first step after a start).
    void eventsBetween(float from, float to, bool includeFrom, std::vector<const Event*>& out) const;
};

// Clips come from content/animations/NAME.json or are registered by code.
// File: {"length": 0.35, "loop": false,
//        "curves": [{"path": "", "property": "scale", "keys": [[0, 1], [0.175, [1.25, 1.25, 1.25]]]}],
//        "events": [{"time": 0.3, "op": "skok3", "arg": ""}],
//        "rootMotion": [[0, [0, 0, 0]], [1, [0, 0, 2]]]}
// A key is [time, [x, y, z]] or [time, number] (the number on all three axes).
class AnimationLibrary {
  public:
    static void add(std::shared_ptr<const AnimationClip> clip);
    static std::shared_ptr<const AnimationClip> get(
        const std::string& name);  // null + logged error when missing
    static bool parse(const Json& j, AnimationClip& out, std::string& error);
    // Forgets every clip added or loaded (built-in clips stay).
    static void clear();
    // Registers a clip that survives clear() (the engine's own clips).
    static void addBuiltin(std::shared_ptr<const AnimationClip> clip);
};

// Data of an Animator: content/animators/NAME.json
// {"parameters": {"skok": false}, "defaultState": "A_idle",
//  "states": {"A_idle": {"clip": "cat_idle", "speed": 1}},
//  "transitions": [{"from": "A_idle" | "any", "to": "A_run", "when": {"pohyb": true},
//                   "duration": 0.15, "exitTime": 0.9 (optional: only after this fraction)}]}
// Transitions from "any" are checked before those from the current state; within each
// group the first that holds wins. A transition needs a condition, an exit time, or both.
struct AnimatorController {
    struct State {
        std::string name;
        std::string clip;  // empty: a state without curves
        float speed = 1.0f;
    };
    struct Transition {
        std::string from;  // "any" for every state
        std::string to;
        std::vector<std::pair<std::string, bool>> when;
        float duration = 0.1f;
        std::optional<float> exitTime;
    };
    std::map<std::string, bool> parameters;
    std::string defaultState;  // empty: the first state
    std::vector<State> states;
    std::vector<Transition> transitions;

    const State* findState(std::string_view name) const;

    static std::shared_ptr<const AnimatorController> get(const std::string& name);  // null + logged error
    static bool parse(const Json& j, AnimatorController& out, std::string& error);
    static void add(const std::string& name, std::shared_ptr<const AnimatorController> c);
    static void clear();
};

namespace detail {
class PoseCache;
}

class Animator : public Component {
  public:
    Animator();
    ~Animator() override;

    std::string controller;  // name of the controller data
    bool applyRootMotion = false;

    // Uses controller data made by code instead of the named file.
    void setController(std::shared_ptr<const AnimatorController> data);

    static int stringToHash(std::string_view name);  // FNV-1a, stable across runs
    void setBool(std::string_view name, bool v);
    void setBool(int hash, bool v);
    bool getBool(std::string_view name) const;
    bool getBool(int hash) const;
    void play(std::string_view state, float normalizedTime = 0);
    void crossFade(std::string_view state, float duration);  // duration in seconds
    // The current state on layer 0 (the target of a running cross-fade counts as current).
    bool isInState(std::string_view name) const;
    const std::string& currentState() const;
    float normalizedTime() const;  // of the current state; keeps growing past 1
    bool inTransition() const { return prev_.index >= 0; }
    float speed() const { return speed_; }
    void setSpeed(float s) { speed_ = s; }

    // Debug view: controller, current state, normalized time, fade, speed, root motion
    // and every parameter by name.
    Json dumpState() const;

    void awake() override;
    void update() override;
    static void reflect(TypeBuilder<Animator>& t);

  private:
    struct Playing {
        int index = -1;      // into the controller's states
        float time = 0;      // unwrapped seconds
        bool fresh = false;  // nothing sampled since it started: events at its start time fire
    };
    void ensureData() const;
    void rebuild() const;
    int findState(std::string_view name) const;
    float stateLength(int index) const;
    void checkTransitions();
    void advance(Playing& p, float dt, float weight, std::vector<const AnimationClip::Event*>& events,
                 Vec3& root);
    void applyRoot(const Vec3& localDelta);
    void warnParam(int hash) const;
    void playByName(const std::string& state) { play(state); }

    // Resolved lazily so the controller may be named after the component is added.
    mutable std::shared_ptr<const AnimatorController> data_;
    mutable std::string loadedName_;
    mutable bool loaded_ = false, codeData_ = false;
    mutable std::vector<std::shared_ptr<const AnimationClip>> clips_;    // per state
    mutable std::vector<std::vector<std::pair<int, bool>>> conditions_;  // per transition
    mutable std::map<int, bool> params_;
    mutable std::map<int, std::string> paramNames_;
    mutable std::set<int> warned_;
    mutable Playing cur_, prev_;
    mutable std::string state_;
    float fade_ = 0, fadeDuration_ = 0;
    float speed_ = 1.0f;
    std::unique_ptr<detail::PoseCache> pose_;
};

// The legacy player.
class Animation : public Component {
  public:
    struct State {
        std::string name;
        float speed = 1.0f;
        float time = 0;  // seconds; a looping state keeps counting past its length
        float weight = 0;
        bool enabled = false;  // a disabled state freezes where it is
        bool loop = false;     // from the clip; a state that does not loop stops at its end
        float length() const;
        std::shared_ptr<const AnimationClip> clip;
        // Managed by the player.
        float fadeRate = 0;  // weight per second while cross-fading
        bool fresh = false;
    };
    Animation();
    ~Animation() override;

    std::vector<std::string> clips;  // scene field: the clip names this player has
    std::string defaultClip;
    bool playAutomatically = false;

    // Adds a clip made by code (under `name`, or the clip's own name).
    void addClip(std::shared_ptr<const AnimationClip> clip, std::string name = {});

    // Plays the named state (the default clip when empty) at its current time and stops the
    // others; false when there is no such state.
    bool play(std::string_view name = {});
    void crossFade(std::string_view name, float duration = 0.3f);
    void stop();  // stops and rewinds every state
    void stop(std::string_view name);
    bool isPlaying(std::string_view name) const;
    bool isPlaying() const;
    State* state(std::string_view name);  // null when the player has no such clip

    Json dumpState() const;

    void awake() override;
    void start() override;
    void update() override;
    static void reflect(TypeBuilder<Animation>& t);

  private:
    void sync() const;
    State* find(std::string_view name) const;
    static void halt(State& s);
    void playByName(const std::string& name) { play(name); }
    void crossFadeByName(const std::string& name) { crossFade(name); }
    void stopAll() { stop(); }

    // std::deque: pointers from state() stay valid when clips are added.
    mutable std::deque<State> states_;
    mutable std::vector<std::string> synced_;
    mutable std::string syncedDefault_;
    std::unique_ptr<detail::PoseCache> pose_;
};

void registerAnimTypes();

}  // namespace hc
