// Clip sampling, events and root motion; the clip and controller libraries with their JSON
// readers.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/anim/animator.hpp"
#include "engine/core/input_limits.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/scene_loader.hpp"

namespace hc {

// ---------------- sampling ----------------

namespace {

// Absolute tolerance, applied by seamless both to key times in seconds and to each component of
// the key values.
constexpr float kEps = 1e-5f;

// The values must agree on all three axes. Rounding noise from a hand-written or exported key
// still counts as equal.
bool nearlyEqual(const Vec3& a, const Vec3& b) {
    return glm::all(glm::lessThanEqual(glm::abs(a - b), Vec3(kEps)));
}

// A looping curve whose last key repeats the first at the clip's end is smooth across the
// seam: its end tangents see the neighbours on the other side.
bool seamless(const AnimationClip& clip, const std::vector<AnimationClip::Key>& k) {
    // Three keys are the least that can wrap: the first and last are the same point, so at least
    // one other key is needed to give the seam a direction.
    return clip.loop && k.size() >= 3 && std::abs(k.front().time) < kEps &&
           std::abs(k.back().time - clip.length) < kEps && nearlyEqual(k.front().value, k.back().value);
}

// Slope at key i in value units per second, taken from the keys on both sides. With `wrap` the
// list must come from a clip that passed seamless, because k[1] and k[n - 2] then stand for the
// two neighbours of the shared end point.
Vec3 tangent(const std::vector<AnimationClip::Key>& k, size_t i, bool wrap) {
    size_t n = k.size();
    if (i > 0 && i + 1 < n) {
        float dt = k[i + 1].time - k[i - 1].time;
        // Three keys at one time leave no span to divide by, so the slope falls back to flat.
        return dt > 0 ? (k[i + 1].value - k[i - 1].value) / dt : Vec3(0.0f);
    }
    if (!wrap) return Vec3(0.0f);  // ease in and out at the ends
    // The gap after the first key plus the gap before the last. Keys at 0, 0.25 and 1 give 0.25 +
    // 0.75 = 1 second. Both ends get this same slope, so the speed does not jump when the clip
    // loops.
    float dt = (k[1].time - k[0].time) + (k[n - 1].time - k[n - 2].time);
    return dt > 0 ? (k[1].value - k[n - 2].value) / dt : Vec3(0.0f);
}

// Index of the key that starts the segment holding t (keys.size() >= 2, t inside).
size_t segment(const std::vector<AnimationClip::Key>& k, float t) {
    // upper_bound finds the first key later than t, so of several keys at one time the last one
    // starts the segment. Keys at 0, 0.5, 0.5 and 1 with t = 0.5 give index 3, hence segment 2,
    // and the value jumps exactly at 0.5.
    auto it = std::upper_bound(k.begin(), k.end(), t,
                               [](float v, const AnimationClip::Key& key) { return v < key.time; });
    size_t i = static_cast<size_t>(it - k.begin());
    // The cap at size - 2 keeps i + 1 a valid index, which the callers rely on without checking.
    return std::min(i == 0 ? 0 : i - 1, k.size() - 2);
}

// Used for root motion. Outside the keys the nearest end value holds, and no keys at all means no
// movement.
Vec3 linear(const std::vector<AnimationClip::Key>& k, float t) {
    if (k.empty()) return Vec3(0.0f);
    if (t <= k.front().time) return k.front().value;
    if (t >= k.back().time) return k.back().value;
    size_t i = segment(k, t);
    float h = k[i + 1].time - k[i].time;
    float s = h > 0 ? (t - k[i].time) / h : 1.0f;
    return glm::mix(k[i].value, k[i + 1].value, s);
}

}  // namespace

float AnimationClip::rebase(float t) const {
    // Below 1000 loops the playhead is returned untouched, so the usual frame pays only for a
    // comparison.
    if (!loop || !(length > 0) || std::abs(t) < kRebaseLoops * length) return t;
    // With length 2 a playhead of 2001 becomes 1 + 2 = 3, and the sign of the direction from zero
    // is kept. rootAt counts loops, so its value changes greatly across a rebase: a caller that
    // takes root deltas must not rebase between the two positions it subtracts.
    return wrapTime(t) + (t > 0 ? length : -length);
}

float AnimationClip::wrapTime(float t) const {
    // Written as !(length > 0) so that a NaN length is caught along with zero and negative ones,
    // before the division below.
    if (!(length > 0) || !std::isfinite(t)) return 0;
    if (!loop) return std::clamp(t, 0.0f, length);
    // floor, unlike fmod, rounds towards minus infinity and so also handles playback in reverse:
    // length 2 and t = -0.5 give -0.5 + 2 = 1.5.
    float w = t - std::floor(t / length) * length;
    return w >= length ? 0.0f : w;  // rounding can land exactly on the end
}

Vec3 AnimationClip::sample(const Curve& c, float t) const {
    // Goes through the quaternion path so both ways of sampling describe the same orientation. The
    // angles returned may differ from the ones written in the keys while meaning the same
    // rotation.
    if (c.property == Property::Rotation) return eulerFromQuat(sampleRotation(c, t));
    const auto& k = c.keys;
    // A curve without keys gives the neutral value of its property; a zero scale would collapse
    // the object.
    if (k.empty()) return c.property == Property::Scale ? Vec3(1.0f) : Vec3(0.0f);
    t = wrapTime(t);
    if (k.size() == 1 || t <= k.front().time) return k.front().value;
    // A looping clip whose last key comes before its length holds that value until the wrap, then
    // returns to the start.
    if (t >= k.back().time) return k.back().value;
    bool wrap = seamless(*this, k);
    size_t i = segment(k, t);
    float h = k[i + 1].time - k[i].time;
    if (!(h > 0)) return k[i + 1].value;
    float s = (t - k[i].time) / h;
    // The tangents are per second while s runs from 0 to 1 over the segment, hence the factor h on
    // both. Two keys with values 0 and 1 have flat ends, so a quarter of the way in the value is
    // 3/16 - 2/64 = 0.156, an ease-in. With sloped tangents the curve may overshoot its keys.
    float s2 = s * s, s3 = s2 * s;
    // Cubic Hermite with Catmull-Rom tangents.
    return (2 * s3 - 3 * s2 + 1) * k[i].value + (s3 - 2 * s2 + s) * h * tangent(k, i, wrap) +
           (-2 * s3 + 3 * s2) * k[i + 1].value + (s3 - s2) * h * tangent(k, i + 1, wrap);
}

Quat AnimationClip::sampleRotation(const Curve& c, float t) const {
    return sampleRotation(c, t, nullptr);
}

Quat AnimationClip::sampleRotation(const Curve& c, float t, const Quat* keyQuats) const {
    const auto& k = c.keys;
    if (k.empty()) return Quat(1, 0, 0, 0);
    // Without keyQuats the needed keys are converted on the spot, two at most per call. With it,
    // the array is indexed up to keys.size() - 1 unchecked, so it must belong to this very curve
    // and be rebuilt whenever the keys change.
    auto key = [&](size_t i) { return keyQuats ? keyQuats[i] : quatFromEuler(k[i].value); };
    t = wrapTime(t);
    if (k.size() == 1 || t <= k.front().time) return key(0);
    if (t >= k.back().time) return key(k.size() - 1);
    size_t i = segment(k, t);
    float h = k[i + 1].time - k[i].time;
    float s = h > 0 ? (t - k[i].time) / h : 1.0f;
    // slerp takes the shorter way round: keys at 350 and 10 degrees on one axis turn 20 degrees
    // through 0. A full turn therefore needs keys in between, since 0 and 360 alone are the same
    // orientation and nothing moves.
    return glm::slerp(key(i), key(i + 1), s);
}

Vec3 AnimationClip::rootAt(float t) const {
    if (rootMotion.empty() || !(length > 0) || !std::isfinite(t)) return Vec3(0.0f);
    // A clip that does not loop stops at its ends, so deltas taken past them are zero.
    if (!loop) return linear(rootMotion, std::clamp(t, 0.0f, length));
    // With length 2, keys from 0 to 4 on z and t = 5, there are 2 whole loops and 1 second left: 2
    // * 4 + 2 = 10. Going backwards works the same way: t = -1 gives -1 * 4 + 2 = -2.
    float cycles = std::floor(t / length);
    float local = t - cycles * length;
    // The start value is subtracted so that a first key away from the origin is not added again
    // with every loop.
    Vec3 travel = linear(rootMotion, length) - linear(rootMotion, 0);
    return cycles * travel + linear(rootMotion, local);
}

void AnimationClip::eventsBetween(float from, float to, bool includeFrom,
                                  std::vector<const Event*>& out) const {
    if (events.empty() || !std::isfinite(from) || !std::isfinite(to)) return;
    // A playhead that stands still crosses nothing, except the events at its start time on the
    // first step.
    if (from == to && !includeFrom) return;
    bool forward = to >= from;
    // The start is left out and the end is included, so consecutive steps share no event. With one
    // at 0.3, the step 0.2 to 0.3 fires it and the step 0.3 to 0.4 does not.
    auto crossed = [&](float et) {
        if (forward) return (et > from || (includeFrom && et == from)) && et <= to;
        return (et < from || (includeFrom && et == from)) && et >= to;
    };
    std::vector<std::pair<float, const Event*>> hits;
    if (!loop || !(length > 0)) {
        for (auto& e : events)
            if (crossed(e.time)) hits.emplace_back(e.time, &e);
    } else {
        // A huge step (a hitch, a tiny clip) fires at most this many loops' worth of events.
        constexpr double kMaxCycles = 64, kMaxIndex = 1e9;
        // Loop numbers are worked out in double, because a tiny length can push them beyond what
        // an integer holds. The limit check has to come before the casts to long.
        double dlo = std::floor(double(std::min(from, to)) / length);
        double dhi = std::floor(double(std::max(from, to)) / length);
        if (std::abs(dlo) > kMaxIndex || std::abs(dhi) > kMaxIndex) return;  // no meaningful playhead
        // The loops farthest from `to` are dropped, so the events nearest the new playhead are the
        // ones that still fire.
        if (dhi - dlo > kMaxCycles) {
            if (forward)
                dlo = dhi - kMaxCycles;
            else
                dhi = dlo + kMaxCycles;
        }
        long lo = static_cast<long>(dlo), hi = static_cast<long>(dhi);
        // Each event is tested at its unwrapped time in every loop touched. With length 2, an
        // event at 0.5 and a step from 1.9 to 4.6, the candidates are 0.5, 2.5 and 4.5, and the
        // last two fire.
        for (long k = lo; k <= hi; ++k)
            for (auto& e : events) {
                float et = static_cast<float>(k) * length + e.time;
                if (crossed(et)) hits.emplace_back(et, &e);
            }
    }
    // Clips made by code may list their events in any order, so the hits are sorted here. Being
    // stable, the sort keeps events that share a time in the order they were found, in either
    // direction.
    std::stable_sort(hits.begin(), hits.end(), [forward](const auto& a, const auto& b) {
        return forward ? a.first < b.first : a.first > b.first;
    });
    // Appends without clearing `out`. The pointers lead into this clip's own events, so the clip
    // must stay alive and unchanged while they are used.
    for (auto& h : hits) out.push_back(h.second);
}

// ---------------- JSON readers ----------------

namespace {

// The path tells the content author where to look, as in "curves/0/keys/2: key time is negative".
std::string at(const std::string& path, const std::string& msg) {
    return path.empty() ? msg : path + ": " + msg;
}

bool readNumber(const Json& j, float& out) {
    if (!j.is_number()) return false;
    double d = j.get<double>();
    if (!std::isfinite(d)) return false;
    out = static_cast<float>(d);
    // Checked again after narrowing: 1e300 is finite as a double but not as a float. On failure
    // `out` may already have been written, so callers must drop it.
    return std::isfinite(out);
}

bool readVec3(const Json& j, Vec3& out) {
    float f = 0;
    if (readNumber(j, f)) {
        out = Vec3(f);
        return true;
    }
    if (!j.is_array() || j.size() != 3) return false;
    for (int i = 0; i < 3; ++i)
        if (!readNumber(j[static_cast<size_t>(i)], out[i])) return false;
    return true;
}

bool readKeys(const Json& j, const std::string& path, std::vector<AnimationClip::Key>& out,
              std::string& error) {
    if (!j.is_array() || j.empty()) {
        error = at(path, "expected a non-empty array of [time, value] keys");
        return false;
    }
    out.clear();
    for (size_t i = 0; i < j.size(); ++i) {
        std::string p = path + "/" + std::to_string(i);
        const Json& k = j[i];
        AnimationClip::Key key{};
        if (!k.is_array() || k.size() != 2 || !readNumber(k[0], key.time) || !readVec3(k[1], key.value)) {
            error = at(p, "expected [time, [x, y, z]] or [time, number]");
            return false;
        }
        if (key.time < 0) {
            error = at(p, "key time is negative");
            return false;
        }
        // Equal times pass and make the value jump at that moment. A decrease is refused because
        // segment does a binary search and needs sorted keys.
        if (!out.empty() && key.time < out.back().time) {
            error = at(p, "key times must not decrease");
            return false;
        }
        out.push_back(key);
    }
    return true;
}

bool checkKeys(const Json& j, std::initializer_list<const char*> allowed, const std::string& path,
               std::string& error) {
    // Unknown keys are errors, so a misspelled "lenght" or "exittime" is reported instead of
    // silently leaving the default in place.
    for (auto& item : j.items()) {
        const std::string& key = item.key();
        if (std::find_if(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; }) ==
            allowed.end()) {
            error = at(path, "unknown key \"" + excerpt(key) + "\"");
            return false;
        }
    }
    return true;
}

// Content names become file names: no separators, no leading dot, nothing empty.
bool safeName(const std::string& n) {
    if (n.empty() || n.size() > 200 || n.front() == '.') return false;
    // unsigned char matters here: where char is signed, UTF-8 bytes above 0x7F would be negative,
    // fall under the 0x20 test and get accented names refused.
    for (unsigned char ch : n)
        if (ch < 0x20 || ch == '/' || ch == '\\' || ch == ':') return false;
    return true;
}

// Reads <content>/<folder>/<name>.json; false with the reason in `error`.
bool readContentJson(const char* folder, const std::string& name, Json& out, std::string& file,
                     std::string& error) {
    if (!safeName(name)) {
        error = "not a valid content name";
        return false;
    }
    ContentLibrary* lib = ContentLibrary::current();
    if (!lib) {
        error = "no content folder is set";
        return false;
    }
    auto path = lib->root() / folder / (name + ".json");
    // Set before the file is opened, so the caller's log line can show the path when opening or
    // parsing fails. It stays empty when the failure comes earlier.
    file = path.string();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the file";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string why;
    out = parseJson(ss.str(), why);
    if (out.is_discarded()) {
        error = "not valid JSON: " + why;
        return false;
    }
    return true;
}

}  // namespace

bool AnimationLibrary::parse(const Json& j, AnimationClip& out, std::string& error) {
    // Everything is read into a local clip and moved to `out` at the very end, so a failed parse
    // leaves `out` as it was. The name already in `out` serves as the default.
    AnimationClip c;
    c.name = out.name;
    if (!j.is_object()) {
        error = "expected an object";
        return false;
    }
    if (!checkKeys(j, {"name", "length", "loop", "curves", "events", "rootMotion"}, "", error)) return false;
    if (j.contains("name")) {
        // The comma form used throughout these readers stores the message first and then returns
        // false.
        if (!j["name"].is_string()) return error = at("name", "expected a string"), false;
        c.name = j["name"].get<std::string>();
    }
    // The length is the one required field, and it must be read before the events because their
    // times are checked against it.
    if (!j.contains("length") || !readNumber(j["length"], c.length) || !(c.length > 0)) {
        error = at("length", "expected a number above 0");
        return false;
    }
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) return error = at("loop", "expected true or false"), false;
        c.loop = j["loop"].get<bool>();
    }
    if (j.contains("curves")) {
        const Json& cs = j["curves"];
        if (!cs.is_array()) return error = at("curves", "expected an array"), false;
        for (size_t i = 0; i < cs.size(); ++i) {
            std::string p = "curves/" + std::to_string(i);
            const Json& cj = cs[i];
            if (!cj.is_object()) return error = at(p, "expected an object"), false;
            if (!checkKeys(cj, {"path", "property", "keys"}, p, error)) return false;
            AnimationClip::Curve curve;
            if (cj.contains("path")) {
                if (!cj["path"].is_string()) return error = at(p + "/path", "expected a string"), false;
                curve.path = cj["path"].get<std::string>();
            }
            // A missing property and one that is not a string both become empty here and end in
            // the same error below.
            std::string prop = cj.contains("property") && cj["property"].is_string()
                                   ? cj["property"].get<std::string>()
                                   : "";
            if (prop == "position")
                curve.property = AnimationClip::Property::Position;
            else if (prop == "rotation")
                curve.property = AnimationClip::Property::Rotation;
            else if (prop == "scale")
                curve.property = AnimationClip::Property::Scale;
            else
                return error = at(p + "/property", "expected \"position\", \"rotation\" or \"scale\""), false;
            if (!cj.contains("keys")) return error = at(p, "missing \"keys\""), false;
            if (!readKeys(cj["keys"], p + "/keys", curve.keys, error)) return false;
            c.curves.push_back(std::move(curve));
        }
    }
    if (j.contains("events")) {
        const Json& es = j["events"];
        if (!es.is_array()) return error = at("events", "expected an array"), false;
        for (size_t i = 0; i < es.size(); ++i) {
            std::string p = "events/" + std::to_string(i);
            const Json& ej = es[i];
            if (!ej.is_object()) return error = at(p, "expected an object"), false;
            if (!checkKeys(ej, {"time", "op", "arg"}, p, error)) return false;
            AnimationClip::Event e{};
            if (!ej.contains("time") || !readNumber(ej["time"], e.time) || e.time < 0 || e.time > c.length)
                return error = at(p + "/time", "expected a time within the clip"), false;
            if (!ej.contains("op") || !ej["op"].is_string() || ej["op"].get<std::string>().empty())
                return error = at(p + "/op", "expected an operation name"), false;
            e.op = ej["op"].get<std::string>();
            if (ej.contains("arg")) {
                if (!ej["arg"].is_string()) return error = at(p + "/arg", "expected a string"), false;
                e.arg = ej["arg"].get<std::string>();
            }
            c.events.push_back(std::move(e));
        }
        // The file may list events in any order. Those that share a time keep their file order,
        // which is also the order they fire in.
        std::stable_sort(
            c.events.begin(), c.events.end(),
            [](const AnimationClip::Event& a, const AnimationClip::Event& b) { return a.time < b.time; });
    }
    if (j.contains("rootMotion") && !readKeys(j["rootMotion"], "rootMotion", c.rootMotion, error))
        return false;
    out = std::move(c);
    return true;
}

namespace {

struct ClipStore {
    // Guards both maps. It is held only for lookups and changes, not while a file is being read.
    std::mutex m;
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips;  // null: failed to load
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> builtins;
};
ClipStore& clipStore() {
    // Built on first use, so clips can be registered from other static initialisers, whatever
    // order those run in.
    static ClipStore s;
    return s;
}

struct ControllerStore {
    std::mutex m;
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> data;  // null: failed
};
ControllerStore& controllerStore() {
    static ControllerStore s;
    return s;
}

}  // namespace

void AnimationLibrary::add(std::shared_ptr<const AnimationClip> clip) {
    if (!clip) return;
    auto& s = clipStore();
    std::lock_guard lock(s.m);
    // std::move is only a cast, so the name is read before the assignment empties `clip`. An
    // earlier clip or remembered failure of that name is replaced, while holders of the old clip
    // keep it alive.
    s.clips[clip->name] = std::move(clip);
}

void AnimationLibrary::addBuiltin(std::shared_ptr<const AnimationClip> clip) {
    if (!clip) return;
    auto& s = clipStore();
    std::lock_guard lock(s.m);
    s.builtins[clip->name] = std::move(clip);
}

void AnimationLibrary::clear() {
    auto& s = clipStore();
    std::lock_guard lock(s.m);
    // Remembered failures go too, so the next get tries the file again. Clips still held elsewhere
    // live on through their shared_ptr.
    s.clips.clear();
}

std::shared_ptr<const AnimationClip> AnimationLibrary::get(const std::string& name) {
    auto& s = clipStore();
    {
        std::lock_guard lock(s.m);
        // Added and loaded clips come before built-in ones and can stand in for them. A remembered
        // failure is found here as well and returns null without touching the disk. When a
        // built-in clip matches, no file is read.
        if (auto it = s.clips.find(name); it != s.clips.end()) return it->second;
        if (auto it = s.builtins.find(name); it != s.builtins.end()) return it->second;
    }
    Json j;
    std::string file, error;
    std::shared_ptr<AnimationClip> clip;
    if (readContentJson("animations", name, j, file, error)) {
        auto c = std::make_shared<AnimationClip>();
        c->name = name;
        if (parse(j, *c, error)) {
            c->name = name;  // the file name is the clip's name
            clip = std::move(c);
        }
    }
    if (!clip)
        log::error("animation clip \"{}\"{}: {}", name, file.empty() ? std::string() : " (" + file + ")",
                   error);
    // The lock was free during loading, so another thread may have stored this name meanwhile.
    // emplace then keeps the existing entry and this copy is dropped, so both callers get the same
    // clip.
    std::lock_guard lock(s.m);
    // Remember failures too, so a missing clip is reported once, not every frame.
    auto [it, inserted] = s.clips.emplace(name, std::move(clip));
    return it->second;
}

// ---------------- controller data ----------------

const AnimatorController::State* AnimatorController::findState(std::string_view n) const {
    // The pointer returned leads into `states` and is good only until that vector changes or the
    // controller is destroyed.
    for (auto& s : states)
        if (s.name == n) return &s;
    return nullptr;
}

bool AnimatorController::parse(const Json& j, AnimatorController& out, std::string& error) {
    AnimatorController c;
    if (!j.is_object()) return error = "expected an object", false;
    if (!checkKeys(j, {"parameters", "defaultState", "states", "transitions"}, "", error)) return false;
    // Parameters and states are read before the transitions, because each transition is checked
    // against both.
    if (j.contains("parameters")) {
        const Json& ps = j["parameters"];
        if (!ps.is_object()) return error = at("parameters", "expected an object of name: bool"), false;
        for (auto& [k, v] : ps.items()) {
            if (!v.is_boolean()) return error = at("parameters/" + k, "expected true or false"), false;
            c.parameters[k] = v.get<bool>();
        }
    }
    if (!j.contains("states") || !j["states"].is_object() || j["states"].empty())
        return error = at("states", "expected an object with at least one state"), false;
    // States are stored in the order the JSON object hands them over. That order decides which is
    // the first state, the one meant when defaultState is empty.
    for (auto& [k, v] : j["states"].items()) {
        std::string p = "states/" + k;
        if (!v.is_object()) return error = at(p, "expected an object"), false;
        if (!checkKeys(v, {"clip", "speed"}, p, error)) return false;
        State s;
        s.name = k;
        // The clip name is not looked up here, so a controller can be parsed before its clips are
        // registered.
        if (v.contains("clip")) {
            if (!v["clip"].is_string()) return error = at(p + "/clip", "expected a clip name"), false;
            s.clip = v["clip"].get<std::string>();
        }
        if (v.contains("speed") && !readNumber(v["speed"], s.speed))
            return error = at(p + "/speed", "expected a number"), false;
        c.states.push_back(std::move(s));
    }
    if (j.contains("defaultState")) {
        if (!j["defaultState"].is_string()) return error = at("defaultState", "expected a state name"), false;
        c.defaultState = j["defaultState"].get<std::string>();
        if (!c.findState(c.defaultState))
            return error = at("defaultState", "no state \"" + c.defaultState + "\""), false;
    }
    if (j.contains("transitions")) {
        const Json& ts = j["transitions"];
        if (!ts.is_array()) return error = at("transitions", "expected an array"), false;
        for (size_t i = 0; i < ts.size(); ++i) {
            std::string p = "transitions/" + std::to_string(i);
            const Json& tj = ts[i];
            if (!tj.is_object()) return error = at(p, "expected an object"), false;
            if (!checkKeys(tj, {"from", "to", "when", "duration", "exitTime"}, p, error)) return false;
            Transition t;
            if (!tj.contains("from") || !tj["from"].is_string())
                return error = at(p + "/from", "expected a state name or \"any\""), false;
            t.from = tj["from"].get<std::string>();
            // "any" is tested before the lookup, so as a source it is accepted without a state of
            // that name.
            if (t.from != "any" && !c.findState(t.from))
                return error = at(p + "/from", "no state \"" + t.from + "\""), false;
            if (!tj.contains("to") || !tj["to"].is_string())
                return error = at(p + "/to", "expected a state name"), false;
            t.to = tj["to"].get<std::string>();
            if (!c.findState(t.to)) return error = at(p + "/to", "no state \"" + t.to + "\""), false;
            if (t.to == t.from) return error = at(p, "a state cannot go to itself"), false;
            if (tj.contains("when")) {
                if (!tj["when"].is_object())
                    return error = at(p + "/when", "expected an object of name: bool"), false;
                for (auto& [k, v] : tj["when"].items()) {
                    if (!v.is_boolean()) return error = at(p + "/when/" + k, "expected true or false"), false;
                    if (!c.parameters.count(k))
                        return error = at(p + "/when/" + k, "no parameter \"" + k + "\""), false;
                    t.when.emplace_back(k, v.get<bool>());
                }
            }
            if (tj.contains("duration") && (!readNumber(tj["duration"], t.duration) || t.duration < 0))
                return error = at(p + "/duration", "expected a number of seconds, 0 or more"), false;
            if (tj.contains("exitTime")) {
                float e = 0;
                // Only negative values are refused. Normalized time keeps growing past 1, so 2.5
                // passes here as well.
                if (!readNumber(tj["exitTime"], e) || e < 0)
                    return error = at(p + "/exitTime", "expected a number, 0 or more"), false;
                t.exitTime = e;
            }
            // With neither there would be nothing to wait for. An empty "when" object counts as no
            // condition.
            if (t.when.empty() && !t.exitTime)
                return error = at(p, "needs a \"when\" condition or an \"exitTime\""), false;
            c.transitions.push_back(std::move(t));
        }
    }
    out = std::move(c);
    return true;
}

void AnimatorController::add(const std::string& name, std::shared_ptr<const AnimatorController> c) {
    auto& s = controllerStore();
    std::lock_guard lock(s.m);
    // Unlike the clip library, this accepts null, which then acts as a remembered failure: get
    // returns it without reading a file or logging.
    s.data[name] = std::move(c);
}

void AnimatorController::clear() {
    auto& s = controllerStore();
    std::lock_guard lock(s.m);
    s.data.clear();
}

std::shared_ptr<const AnimatorController> AnimatorController::get(const std::string& name) {
    auto& s = controllerStore();
    {
        std::lock_guard lock(s.m);
        // A null entry marks an earlier failure and is returned as it is, so the error is logged
        // once and not on every call.
        if (auto it = s.data.find(name); it != s.data.end()) return it->second;
    }
    Json j;
    std::string file, error;
    std::shared_ptr<AnimatorController> data;
    if (readContentJson("animators", name, j, file, error)) {
        auto c = std::make_shared<AnimatorController>();
        if (parse(j, *c, error)) data = std::move(c);
    }
    if (!data)
        log::error("animator controller \"{}\"{}: {}", name, file.empty() ? std::string() : " (" + file + ")",
                   error);
    std::lock_guard lock(s.m);
    // As with clips, the first entry stored wins if two threads loaded the same name at once.
    auto [it, inserted] = s.data.emplace(name, std::move(data));
    return it->second;
}

}  // namespace hc
