// The Animator state machine, the legacy Animation player and the pose blending they share.
#include "engine/anim/animator.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/motion.hpp"
#include "engine/scene/bound_ops.hpp"

namespace hc {

namespace detail {

// Where a clip's curves land: one binding per (path, property) below the animated object,
// resolved once and held by handle. Each frame the playing states add their weighted
// samples; whatever weight is left over keeps the value the object had when first bound.
class PoseCache {
  public:
    // The sums start at zero, not at identity: a Quat of 1, 0, 0, 0 here would mix an extra
    // unrotated pose into the weighted sum. Rest values and targets survive from frame to frame.
    void begin() {
        for (auto& b : bindings_) {
            b.w = 0;
            b.v = Vec3(0.0f);
            b.q = Quat(0, 0, 0, 0);
        }
    }

    // Adds one clip's sample at time t, scaled by weight, into the bindings its curves map to. A
    // null clip, or a weight that is zero, negative or NaN, adds nothing. Must run between begin
    // and apply; several clips may add to the same binding.
    void add(GameObject* root, const std::shared_ptr<const AnimationClip>& clip, float t, float weight) {
        if (!clip || !(weight > 0)) return;
        const ClipCurves& cc = curvesOf(clip);
        for (size_t i = 0; i < clip->curves.size(); ++i) {
            Binding& b = bindings_[static_cast<size_t>(cc.binding[i])];
            // An object that cannot be found is skipped on its own, so the clip's other curves
            // still play.
            if (!resolve(root, b, *clip)) continue;
            const auto& c = clip->curves[i];
            if (c.property == AnimationClip::Property::Rotation) {
                Quat q = clip->sampleRotation(c, t, cc.keyQuats[i].data());
                // q and -q are the same rotation, but summing opposite signs would cancel out.
                // Every sample is flipped to the side of restQ, which also makes it fit the rest
                // share that apply adds.
                if (glm::dot(q, b.restQ) < 0) q = -q;  // keep the blend on one hemisphere
                b.q += q * weight;
            } else {
                b.v += clip->sample(c, t) * weight;
            }
            b.w += weight;
        }
    }

    // `restUntouched`: objects no playing state animates go back to their rest pose (so a
    // state that leaves a limb alone does not keep the previous state's pose on it).
    void apply(bool restUntouched) {
        for (auto& b : bindings_) {
            // A bound binding with zero weight gets through only with restUntouched; then rest is
            // 1 and the rest value is written back unchanged.
            if (!(b.w > 0) && !(restUntouched && b.bound)) continue;
            GameObject* go = b.target.get();
            if (!go) continue;
            float total = b.w;
            // Weights below 1 are filled up with the rest pose, weights above 1 are scaled down. A
            // total of 0.25 gives norm 1 and rest 0.75; a total of 1.5 gives norm 0.667 and rest
            // 0.
            float rest = total < 1 ? 1 - total : 0;
            float norm = total > 1 ? 1 / total : 1;
            if (b.prop == AnimationClip::Property::Rotation) {
                Quat q = b.q * norm + b.restQ * rest;
                float len = glm::length(q);
                // A sum of quaternions is not unit length, so it is normalised before use. A sum
                // near zero has no usable direction, and the object then keeps its current
                // rotation.
                if (len > 1e-6f) go->setLocalRotation(q / len);
            } else {
                Vec3 v = b.v * norm + b.restV * rest;
                if (b.prop == AnimationClip::Property::Position)
                    go->setLocalPosition(v);
                else
                    go->setLocalScale(v);
            }
        }
    }

  private:
    // One animated property of one object. w, v and q are this frame's running sums, cleared by
    // begin. Bindings are shared by all clips with the same path and property, which is what lets
    // two clips blend.
    struct Binding {
        std::string path;
        AnimationClip::Property prop;
        // Filled in by resolve, and looked up again by path whenever it no longer refers to an
        // object.
        Ref<GameObject> target;
        // bound says that restV and restQ have been taken, and stays true even if the target is
        // lost later. warned limits the missing-object message to one per binding.
        bool bound = false, warned = false;
        // Holds the scale for a Scale binding and the position otherwise.
        Vec3 restV{0.0f};
        Quat restQ{1, 0, 0, 0};
        float w = 0;
        Vec3 v{0.0f};
        Quat q{0, 0, 0, 0};
    };

    // Per clip: the binding of each curve and, for rotation curves, the keys as quaternions
    // (made once: converting two keys per sample was most of the sampling).
    struct ClipCurves {
        std::shared_ptr<const AnimationClip> clip;  // held, so its address stays unique
        // Indices into bindings_, parallel to clip->curves. Indices rather than pointers, because
        // bindings_ can reallocate when a later clip adds entries.
        std::vector<int> binding;
        std::vector<std::vector<Quat>> keyQuats;
    };

    // Finds the prepared data of a clip, or builds it on first use. The returned reference points
    // into clips_, so it holds only until the next call that adds a clip.
    const ClipCurves& curvesOf(const std::shared_ptr<const AnimationClip>& clip) {
        for (auto& cc : clips_)
            if (cc.clip == clip) return cc;
        ClipCurves cc;
        cc.clip = clip;
        for (auto& curve : clip->curves) {
            std::vector<Quat> quats;
            if (curve.property == AnimationClip::Property::Rotation)
                for (auto& k : curve.keys) quats.push_back(quatFromEuler(k.value));
            // Pushed for every curve, empty for those that are not rotations, so that keyQuats
            // keeps the same index as clip->curves.
            cc.keyQuats.push_back(std::move(quats));
            int found = -1;
            for (size_t i = 0; i < bindings_.size(); ++i)
                if (bindings_[i].path == curve.path && bindings_[i].prop == curve.property)
                    found = static_cast<int>(i);
            if (found < 0) {
                found = static_cast<int>(bindings_.size());
                Binding b;
                b.path = curve.path;
                b.prop = curve.property;
                bindings_.push_back(std::move(b));
            }
            cc.binding.push_back(found);
        }
        clips_.push_back(std::move(cc));
        return clips_.back();
    }

    // Makes sure the binding has a live object, searching below root by path; an empty path means
    // root itself. A failed search is repeated on the next add, so an object that appears later is
    // picked up then.
    static bool resolve(GameObject* root, Binding& b, const AnimationClip& clip) {
        if (b.target) return true;
        GameObject* go = b.path.empty() ? root : root->find(b.path);
        if (!go) {
            if (!b.warned)
                log::warn("animation \"{}\" on \"{}\": no object \"{}\" to animate", clip.name, root->path(),
                          b.path);
            b.warned = true;
            return false;
        }
        b.target = go;
        // A replacement found after the first target is gone does not retake the rest pose, since
        // by then it may already be posed by an animation.
        if (!b.bound) {  // the first object bound gives the rest pose
            b.restV = b.prop == AnimationClip::Property::Scale ? go->localScale() : go->localPosition();
            b.restQ = go->localRotation();
            b.bound = true;
        }
        return true;
    }

    std::vector<Binding> bindings_;
    std::vector<ClipCurves> clips_;
};

}  // namespace detail

namespace {

// Sends each event's op as a message to the object, with the argument only when there is one.
// Callers run this last, after the pose is written.
void fireEvents(GameObject* go, const std::vector<const AnimationClip::Event*>& events) {
    for (auto* e : events) {
        if (e->arg.empty())
            go->sendMessage(e->op);
        else
            go->sendMessage(e->op, Value(e->arg));
    }
}

}  // namespace

// ---------------- Animator ----------------

Animator::Animator() : pose_(std::make_unique<detail::PoseCache>()) {}
// Defined here because PoseCache is complete only in this file, and the unique_ptr needs the full
// type to delete it.
Animator::~Animator() = default;

// 32-bit FNV-1a over the bytes of the name. The result is reinterpreted as int, so hashes can be
// negative: an empty name gives 2166136261, which becomes -2128831035.
int Animator::stringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    // unsigned char keeps bytes above 127 from being sign-extended, which would change the hash of
    // non-ASCII names.
    for (unsigned char ch : name) {
        h ^= ch;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// Installs a controller built in code. codeData_ makes ensureData return early from then on, so
// later changes to the controller field no longer load anything.
void Animator::setController(std::shared_ptr<const AnimatorController> data) {
    data_ = std::move(data);
    codeData_ = true;
    loaded_ = true;
    loadedName_ = controller;
    rebuild();
}

// Loads the named controller on first use and again whenever the controller field has changed; the
// public methods call it first, so they work before awake. A reload goes through rebuild and so
// resets parameters and the current state.
void Animator::ensureData() const {
    if (loaded_ && (codeData_ || loadedName_ == controller)) return;
    loaded_ = true;
    codeData_ = false;
    // Recorded before the lookup, so a name that yields no controller is not looked up again on
    // every call.
    loadedName_ = controller;
    data_ = controller.empty() ? nullptr : AnimatorController::get(controller);
    rebuild();
}

// Derives the runtime tables from data_ and enters the start state. clips_ runs parallel to
// data_->states and conditions_ to data_->transitions. pose_ is left alone, so rest poses taken
// under an earlier controller stay valid as the values to return to.
void Animator::rebuild() const {
    params_.clear();
    paramNames_.clear();
    clips_.clear();
    conditions_.clear();
    cur_ = {};
    prev_ = {};
    state_.clear();
    if (!data_) return;
    for (auto& [n, v] : data_->parameters) {
        int h = stringToHash(n);
        params_[h] = v;
        paramNames_[h] = n;
    }
    // A state without a clip still gets a null slot, which keeps the indices aligned.
    for (auto& s : data_->states) clips_.push_back(s.clip.empty() ? nullptr : AnimationLibrary::get(s.clip));
    for (auto& t : data_->transitions) {
        std::vector<std::pair<int, bool>> c;
        for (auto& [n, v] : t.when) c.emplace_back(stringToHash(n), v);
        conditions_.push_back(std::move(c));
    }
    // An empty or unknown default state falls back to state 0.
    int start = data_->defaultState.empty() ? 0 : findState(data_->defaultState);
    cur_ = {std::max(start, 0), 0.0f, true};
    state_ = data_->states[static_cast<size_t>(cur_.index)].name;
}

int Animator::findState(std::string_view name) const {
    if (!data_) return -1;
    for (size_t i = 0; i < data_->states.size(); ++i)
        if (data_->states[i].name == name) return static_cast<int>(i);
    return -1;
}

// Seconds that count as normalized time 1. Callers divide by this, so it never returns zero.
float Animator::stateLength(int index) const {
    if (index < 0) return 1;
    auto& c = clips_[static_cast<size_t>(index)];
    return c && c->length > 0 ? c->length : 1.0f;  // a state without a clip still counts time
}

// warned_ is shared with setBool by name, so each parameter is reported once per Animator
// whichever overload is used.
void Animator::warnParam(int hash) const {
    if (!warned_.insert(hash).second) return;
    const char* what =
        data_ ? "has no bool parameter with hash" : "has no controller; ignoring parameter hash";
    log::warn("Animator on \"{}\" {} {}", gameObject() ? gameObject()->path() : std::string("?"), what, hash);
}

// Does its own lookup instead of calling the hash overload, so that the warning can show the name.
void Animator::setBool(std::string_view name, bool v) {
    ensureData();
    int h = stringToHash(name);
    auto it = params_.find(h);
    if (it == params_.end()) {
        if (warned_.insert(h).second)
            log::warn("Animator on \"{}\" has no bool parameter \"{}\"",
                      gameObject() ? gameObject()->path() : std::string("?"), name);
        return;
    }
    it->second = v;
}

void Animator::setBool(int hash, bool v) {
    ensureData();
    auto it = params_.find(hash);
    if (it == params_.end()) return warnParam(hash);
    it->second = v;
}

bool Animator::getBool(std::string_view name) const {
    return getBool(stringToHash(name));
}

// An unknown parameter reads as false, without a warning.
bool Animator::getBool(int hash) const {
    ensureData();
    auto it = params_.find(hash);
    return it != params_.end() && it->second;
}

// Cuts straight to a state and drops any fade in progress. Unlike crossFade, it restarts a state
// that is already current.
void Animator::play(std::string_view name, float normalizedTime) {
    ensureData();
    int i = findState(name);
    if (i < 0) {
        log::warn("Animator on \"{}\": no state \"{}\" to play", gameObject()->path(), name);
        return;
    }
    // Converts to seconds: 0.5 in a 2 s clip starts at 1 s. NaN or infinity starts at 0.
    float t = std::isfinite(normalizedTime) ? normalizedTime * stateLength(i) : 0.0f;
    cur_ = {i, t, true};
    prev_ = {};
    fade_ = fadeDuration_ = 0;
    state_ = data_->states[static_cast<size_t>(i)].name;
}

// Starts a blend to another state; update then moves the weight. At most two states blend, so a
// fade to a third one replaces the state that was still fading out.
void Animator::crossFade(std::string_view name, float duration) {
    ensureData();
    int i = findState(name);
    if (i < 0) {
        log::warn("Animator on \"{}\": no state \"{}\" to cross-fade to", gameObject()->path(), name);
        return;
    }
    if (i == cur_.index) return;  // already there or on the way
    // Zero, negative and NaN durations all become a cut.
    if (!(duration > 0)) return play(name);
    if (prev_.index == i) {
        // Turning back mid-fade: reverse from the blend we are at instead of popping.
        float w = fadeDuration_ > 0 ? std::clamp(fade_ / fadeDuration_, 0.0f, 1.0f) : 1.0f;
        // Example: A to B is at w = 0.25 when a 0.2 s fade back to A is asked for. After the swap
        // A must weigh 0.75, so fade_ = 0.75 * 0.2 = 0.15. A also keeps its time instead of
        // restarting.
        std::swap(cur_, prev_);
        fadeDuration_ = duration;
        fade_ = (1 - w) * duration;
    } else {
        prev_ = cur_;
        cur_ = {i, 0.0f, true};
        fade_ = 0;
        fadeDuration_ = duration;
    }
    // The name changes when the fade starts, so isInState and currentState report the target
    // during the whole blend.
    state_ = data_->states[static_cast<size_t>(i)].name;
}

bool Animator::isInState(std::string_view name) const {
    ensureData();
    return cur_.index >= 0 && state_ == name;
}

const std::string& Animator::currentState() const {
    ensureData();
    return state_;
}

// A state without a clip is never rebased and has length 1, so there this is simply the scaled
// seconds since it was entered and goes past 1.
float Animator::normalizedTime() const {
    ensureData();
    return cur_.index < 0 ? 0.0f : cur_.time / stateLength(cur_.index);
}

// Starts at most one transition: the first in list order whose exit time and conditions all hold.
// Pass 0 looks at the "any" transitions, pass 1 at those of the current state, so "any" takes
// priority.
void Animator::checkTransitions() {
    if (cur_.index < 0) return;
    const auto& current = data_->states[static_cast<size_t>(cur_.index)].name;
    // Uses the time reached by the previous update, since advance has not run yet. With a 2 s clip
    // an exitTime of 0.75 is met from 1.5 s on.
    float nt = cur_.time / stateLength(cur_.index);
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t k = 0; k < data_->transitions.size(); ++k) {
            const auto& t = data_->transitions[k];
            bool fromAny = t.from == "any";
            // Transitions to the current state are skipped; otherwise an "any" transition whose
            // condition stays true would match again every frame and block those after it.
            if (fromAny != (pass == 0) || (!fromAny && t.from != current) || t.to == current) continue;
            if (t.exitTime && nt < *t.exitTime) continue;
            bool ok = true;
            for (auto& [h, want] : conditions_[k]) {
                auto it = params_.find(h);
                if (it == params_.end() || it->second != want) ok = false;
            }
            if (!ok) continue;
            crossFade(t.to, t.duration);
            return;
        }
    }
}

// Moves one state forward by dt and collects its events, root motion and pose. Events are
// collected whatever the weight, so a state that is fading out still fires them.
void Animator::advance(Playing& p, float dt, float weight, std::vector<const AnimationClip::Event*>& events,
                       Vec3& root) {
    if (p.index < 0) return;
    const auto& clip = clips_[static_cast<size_t>(p.index)];
    float from = p.time;
    p.time += dt * data_->states[static_cast<size_t>(p.index)].speed;
    if (clip) {
        clip->eventsBetween(from, p.time, p.fresh, events);
        root += (clip->rootAt(p.time) - clip->rootAt(from)) * weight;
        pose_->add(gameObject(), clip, p.time, weight);
        // Rebased only at the end: events and root motion need from and p.time on one continuous
        // timeline, such as 0.9 to 1.1 across the end of a 1 s clip.
        p.time = clip->rebase(p.time);
    }
    p.fresh = false;
}

// Turns the delta from the object's own axes into world axes, then hands it to the first enabled
// MotionReceiver on the object or its parent. With no receiver, the object is moved directly.
void Animator::applyRoot(const Vec3& localDelta) {
    GameObject* go = gameObject();
    Vec3 world = go->rotation() * localDelta;
    // The mover (a character controller) carries the object; it may sit on the object
    // itself or, as for the cat, on its parent.
    for (GameObject* g : {go, go->parent()}) {
        if (!g) continue;
        for (auto& c : g->components())
            if (auto* m = dynamic_cast<MotionReceiver*>(c.get()); m && c->enabled()) {
                m->moveBy(world);
                return;
            }
    }
    go->setPosition(go->position() + world);
}

void Animator::awake() {
    ensureData();
}

// One frame: pick a transition, advance the fade, blend one or two states, write the pose, then
// apply root motion and events. With dt 0 the pose is still written, so a play on a frozen clock
// shows.
void Animator::update() {
    ensureData();
    if (!data_ || cur_.index < 0) return;
    float dt = Time::deltaTime() * speed_;
    // A frozen clock (time scale 0, speed 0) freezes the machine too: no transitions fire.
    if (dt != 0) checkTransitions();

    std::vector<const AnimationClip::Event*> events;
    Vec3 root(0.0f);
    float w = 1;
    if (prev_.index >= 0) {
        // The absolute value lets a fade finish when speed_ is negative and the states run
        // backwards. speed_ also scales the fade: at 2, a 0.4 s fade takes 0.2 s.
        fade_ += std::abs(dt);
        w = fadeDuration_ > 0 ? std::clamp(fade_ / fadeDuration_, 0.0f, 1.0f) : 1.0f;
    }
    pose_->begin();
    // The weights 1 - w and w add up to 1, so the rest pose shows only on objects that one of the
    // two clips does not animate.
    if (prev_.index >= 0) advance(prev_, dt, 1 - w, events, root);
    advance(cur_, dt, w, events, root);
    pose_->apply(true);
    // Dropped only after the pose is applied, because the outgoing state still had to advance and
    // give its events in this last frame.
    if (prev_.index >= 0 && w >= 1) {
        prev_ = {};
        fade_ = fadeDuration_ = 0;
    }
    // Comes after the pose, which may itself set this object's position or rotation; the motion is
    // then added on top instead of being overwritten.
    if (applyRootMotion && root != Vec3(0.0f)) applyRoot(root);
    if (!events.empty()) fireEvents(gameObject(), events);
}

Json Animator::dumpState() const {
    ensureData();
    Json params = Json::object();
    for (auto& [h, v] : params_) params[paramNames_[h]] = v;
    Json j{{"controller", controller},           {"state", state_},
           {"normalizedTime", normalizedTime()}, {"speed", speed_},
           {"applyRootMotion", applyRootMotion}, {"parameters", params}};
    if (prev_.index >= 0) {
        j["fadingFrom"] = data_->states[static_cast<size_t>(prev_.index)].name;
        // The weight of the incoming state; the one named in fadingFrom has the remainder.
        j["fadeWeight"] = fadeDuration_ > 0 ? std::clamp(fade_ / fadeDuration_, 0.0f, 1.0f) : 1.0f;
    }
    return j;
}

// registerAnimTypes reads the "controller" key from the component's data, so a renamed field has
// to be changed there too.
void Animator::reflect(TypeBuilder<Animator>& t) {
    t.field("controller", &Animator::controller)
        .field("applyRootMotion", &Animator::applyRootMotion)
        .field("speed", &Animator::speed_)
        .op("play", &Animator::playByName);
}

// ---------------- Animation (legacy) ----------------

float Animation::State::length() const {
    return clip ? clip->length : 0.0f;
}

Animation::Animation() : pose_(std::make_unique<detail::PoseCache>()) {}
Animation::~Animation() = default;

// Creates states for names in clips and defaultClip that have none yet. It only adds: a name taken
// out of clips keeps its state. A missing clip is not looked up again until one of the two fields
// changes.
void Animation::sync() const {
    if (synced_ == clips && syncedDefault_ == defaultClip) return;
    synced_ = clips;
    syncedDefault_ = defaultClip;
    auto want = clips;
    if (!defaultClip.empty()) want.push_back(defaultClip);
    for (auto& n : want) {
        if (n.empty() || find(n)) continue;
        auto clip = AnimationLibrary::get(n);  // logs when missing
        if (!clip) continue;
        State s;
        s.name = n;
        s.clip = std::move(clip);
        s.loop = s.clip->loop;
        states_.push_back(std::move(s));
    }
}

Animation::State* Animation::find(std::string_view name) const {
    for (auto& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

// Adds a clip under the given name, or the clip's own if that is empty. Replacing a state's clip
// keeps its time, weight and playback. sync skips names that already exist, so a clip added here
// first wins over the library clip of that name.
void Animation::addClip(std::shared_ptr<const AnimationClip> clip, std::string name) {
    if (!clip) return;
    if (name.empty()) name = clip->name;
    if (State* s = find(name)) {
        s->clip = std::move(clip);
        s->loop = s->clip->loop;
        return;
    }
    State s;
    s.name = std::move(name);
    s.clip = std::move(clip);
    s.loop = s.clip->loop;
    states_.push_back(std::move(s));
}

// Stops and rewinds. The objects stay in their last pose, because nothing here writes to them.
void Animation::halt(State& s) {
    s.enabled = false;
    s.time = 0;
    s.weight = 0;
    s.fadeRate = 0;
}

Animation::State* Animation::state(std::string_view name) {
    sync();
    return find(name);
}

// Plays one state at full weight and halts the others; an empty name means defaultClip. Returns
// false if there is no such state, silently when both names are empty.
bool Animation::play(std::string_view name) {
    sync();
    std::string_view n = name.empty() ? std::string_view(defaultClip) : name;
    State* s = n.empty() ? nullptr : find(n);
    if (!s) {
        if (!n.empty()) log::warn("Animation on \"{}\": no clip \"{}\" to play", gameObject()->path(), n);
        return false;
    }
    for (auto& o : states_)
        if (&o != s) halt(o);
    // A state that is already running goes on from its current time rather than restarting.
    if (!s->enabled) s->fresh = true;
    s->enabled = true;
    s->weight = 1;
    s->fadeRate = 0;
    return true;
}

// Fades one state in and all other running ones out over the same duration, by giving each a
// weight change per second.
void Animation::crossFade(std::string_view name, float duration) {
    sync();
    State* s = find(name);
    if (!s) {
        log::warn("Animation on \"{}\": no clip \"{}\" to cross-fade to", gameObject()->path(), name);
        return;
    }
    if (!(duration > 0)) {
        play(name);
        return;
    }
    if (!s->enabled) {
        s->fresh = true;
        s->enabled = true;
    }
    // From the weight it has now: at 0.25 with a duration of 0.5 s the rate is 1.5 per second,
    // which reaches 1 on time.
    s->fadeRate = (1 - s->weight) / duration;
    for (auto& o : states_) {
        if (&o == s || !o.enabled) continue;
        // A running state with weight 0 would get a rate of 0, never reach the faded-out check in
        // update and run on unseen, so it is halted at once.
        if (o.weight > 0)
            o.fadeRate = -o.weight / duration;
        else
            halt(o);
    }
}

void Animation::stop() {
    sync();
    for (auto& s : states_) halt(s);
}

void Animation::stop(std::string_view name) {
    if (State* s = state(name)) halt(*s);
}

// A state that is fading out counts as playing until its weight reaches 0.
bool Animation::isPlaying(std::string_view name) const {
    sync();
    State* s = find(name);
    return s && s->enabled;
}

bool Animation::isPlaying() const {
    sync();
    return std::any_of(states_.begin(), states_.end(), [](const State& s) { return s.enabled; });
}

void Animation::awake() {
    sync();
}

void Animation::start() {
    if (playAutomatically) play();
}

// Advances every enabled state, sums the weighted poses and writes them once. The states are
// independent, so their weights need not add up to 1; the pose cache evens that out.
void Animation::update() {
    sync();
    float dt = Time::deltaTime();
    std::vector<const AnimationClip::Event*> events;
    bool any = false;
    pose_->begin();
    for (auto& s : states_) {
        if (!s.enabled || !s.clip) continue;
        float from = s.time;
        float to = from + dt * s.speed;
        bool finished = false;
        // A clip that does not loop is clamped to its end, or to 0 when running backwards. With
        // length 1, time 0.95 and a step of 0.1, to becomes 1 and the state finishes.
        if (!s.loop) {
            float len = s.length();
            if (s.speed > 0 && to >= len) {
                to = len;
                finished = true;
            } else if (s.speed < 0 && to <= 0) {
                to = 0;
                finished = true;
            }
        }
        // Collected before the fade is handled, so events in the frame where a state fades out are
        // still sent.
        s.clip->eventsBetween(from, to, s.fresh, events);
        s.fresh = false;
        s.time = to;
        if (s.fadeRate != 0) {
            s.weight = std::clamp(s.weight + s.fadeRate * dt, 0.0f, 1.0f);
            if (s.fadeRate > 0 && s.weight >= 1) s.fadeRate = 0;
            if (s.fadeRate < 0 && s.weight <= 0) {
                halt(s);  // faded out: stopped
                continue;
            }
        }
        pose_->add(gameObject(), s.clip, to, s.weight);
        s.time = s.clip->rebase(to);
        any = true;
        // The end pose is shown; the state then stops and rewinds, ready to play again.
        if (finished) halt(s);
    }
    // Objects that no clip touches this frame are left as they are, unlike in the Animator. When
    // nothing plays, nothing is written and the last pose stays.
    if (any) pose_->apply(false);
    // Sent after the loop over states_, so a handler that calls play, stop or addClip does not
    // change the states while they are being iterated.
    if (!events.empty()) fireEvents(gameObject(), events);
}

Json Animation::dumpState() const {
    sync();
    Json states = Json::array();
    for (auto& s : states_)
        states.push_back({{"name", s.name},
                          {"time", s.time},
                          {"length", s.length()},
                          {"speed", s.speed},
                          {"weight", s.weight},
                          {"enabled", s.enabled}});
    return Json{{"playing", isPlaying()}, {"states", states}};
}

void Animation::reflect(TypeBuilder<Animation>& t) {
    t.field("clips", &Animation::clips)
        .field("defaultClip", &Animation::defaultClip)
        .field("playAutomatically", &Animation::playAutomatically)
        .op("play", &Animation::playByName)
        .op("crossFade", &Animation::crossFadeByName)
        .op("stop", &Animation::stopAll);
}

// ---------------- registration ----------------

namespace {
// The events of the clips a player or a controller uses.
void clipEvents(const std::string& clipName, std::vector<BoundOp>& out) {
    if (auto clip = AnimationLibrary::get(clipName))
        for (const auto& e : clip->events)
            out.push_back({e.op, fmt::format("animation clip \"{}\" at {:.2f} s", clipName, e.time)});
}
}  // namespace

// Registers both component types, and for each a function that lists the ops its clips' events
// will send, with a text saying where each comes from. Data without the expected field, or of the
// wrong JSON type, gives an empty list.
void registerAnimTypes() {
    registerType<Animator>("Animator");
    registerType<Animation>("Animation");
    addBoundOps("Animation", [](const Json& f) {
        std::vector<BoundOp> out;
        if (auto it = f.find("clips"); it != f.end() && it->is_array())
            for (const Json& c : *it)
                if (c.is_string()) clipEvents(c.get<std::string>(), out);
        return out;
    });
    addBoundOps("Animator", [](const Json& f) {
        std::vector<BoundOp> out;
        auto it = f.find("controller");
        if (it == f.end() || !it->is_string()) return out;
        if (auto ctl = AnimatorController::get(it->get<std::string>()))
            for (const auto& st : ctl->states)
                if (!st.clip.empty()) clipEvents(st.clip, out);
        return out;
    });

    // A label's pulse: up by a quarter and back, once.
    auto pulse = std::make_shared<AnimationClip>();
    pulse->name = "ui_pulse";
    pulse->length = 0.35f;
    pulse->loop = false;
    // The empty path animates the player's own object. The keys are absolute scales, and the last
    // one has to return to 1 because Animation does not restore the rest pose when a clip ends.
    pulse->curves.push_back({"",
                             AnimationClip::Property::Scale,
                             {{0.0f, Vec3(1.0f)}, {0.175f, Vec3(1.25f)}, {0.35f, Vec3(1.0f)}}});
    AnimationLibrary::addBuiltin(std::move(pulse));
}

}  // namespace hc
