#pragma once
// Animation: clips of transform curves on named child objects with events by operation
// name; the state-machine Animator (bool parameters, states, cross-fades, root motion) and
// the legacy Animation player with named clips.
#include <map>
#include <memory>
#include <optional>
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
    // when root motion is on).
    std::vector<Key> rootMotion;

    Vec3 sample(const Curve& c, float t) const;
};

// Clips come from content/animations/NAME.json or are registered by code.
class AnimationLibrary {
public:
    static void add(std::shared_ptr<const AnimationClip> clip);
    static std::shared_ptr<const AnimationClip> get(const std::string& name);  // null + logged error when missing
    static bool parse(const Json& j, AnimationClip& out, std::string& error);
    static void clear();
};

// Data of an Animator: content/animators/NAME.json
// {"parameters": {"skok": false}, "defaultState": "A_idle",
//  "states": {"A_idle": {"clip": "cat_idle", "speed": 1}},
//  "transitions": [{"from": "A_idle" | "any", "to": "A_run", "when": {"pohyb": true},
//                   "duration": 0.15, "exitTime": 0.9 (optional: only after this fraction)}]}
struct AnimatorController {
    struct State {
        std::string name;
        std::string clip;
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
    std::string defaultState;
    std::vector<State> states;
    std::vector<Transition> transitions;

    static std::shared_ptr<const AnimatorController> get(const std::string& name);
    static bool parse(const Json& j, AnimatorController& out, std::string& error);
    static void add(const std::string& name, std::shared_ptr<const AnimatorController> c);
};

class Animator : public Component {
public:
    std::string controller;  // name of the controller data
    bool applyRootMotion = false;

    static int stringToHash(std::string_view name);
    void setBool(std::string_view name, bool v);
    void setBool(int hash, bool v);
    bool getBool(std::string_view name) const;
    bool getBool(int hash) const;
    void play(std::string_view state, float normalizedTime = 0);
    void crossFade(std::string_view state, float duration);
    // The current state on layer 0 (the target of a running cross-fade counts as current).
    bool isInState(std::string_view name) const;
    const std::string& currentState() const;
    float normalizedTime() const;
    float speed() const { return speed_; }
    void setSpeed(float s) { speed_ = s; }

    void awake() override;
    void update() override;
    static void reflect(TypeBuilder<Animator>& t);

private:
    std::shared_ptr<const AnimatorController> data_;
    std::map<int, bool> params_;
    std::string state_, previous_;
    float time_ = 0, prevTime_ = 0, fade_ = 0, fadeDuration_ = 0;
    float speed_ = 1.0f;
    Vec3 lastRoot_{0.0f};
};

// The legacy player.
class Animation : public Component {
public:
    struct State {
        std::string name;
        float speed = 1.0f;
        float time = 0;
        float weight = 0;
        bool enabled = false;  // a disabled state freezes where it is
        float length() const;
        std::shared_ptr<const AnimationClip> clip;
    };
    std::vector<std::string> clips;  // scene field: the clip names this player has
    std::string defaultClip;
    bool playAutomatically = false;

    bool play(std::string_view name = {});
    void crossFade(std::string_view name, float duration = 0.3f);
    void stop();
    void stop(std::string_view name);
    bool isPlaying(std::string_view name) const;
    bool isPlaying() const;
    State* state(std::string_view name);  // null when the player has no such clip

    void awake() override;
    void start() override;
    void update() override;
    static void reflect(TypeBuilder<Animation>& t);

private:
    std::vector<State> states_;
    std::string fadeTo_;
    float fadeLeft_ = 0, fadeTotal_ = 0;
};

void registerAnimTypes();

}  // namespace hc
