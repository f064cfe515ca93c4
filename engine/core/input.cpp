/*
 * Turns input events into a per-frame picture that game code can poll. Key, pointer button and
 * touch events wait in queues until beginFrame applies them, working out the down and up edges;
 * the getters then give the same answers for the whole frame. Pointer position, axes and the pad
 * flag bypass the queues and change at once. Everything sits in one shared state without a lock,
 * so calls must not overlap across threads.
 */
#include "engine/core/input.hpp"

#include <algorithm>
#include <cctype>

namespace hc {
namespace {

// Indexed by the numeric value of Key, so the order must match the enum. The assert below catches
// a wrong length but not two swapped names.
constexpr const char* kNames[] = {
    "None",      "Escape", "Space", "Return", "Tab",   "Backspace", "LeftShift", "RightShift", "LeftCtrl",
    "RightCtrl", "Up",     "Down",  "Left",   "Right", "A",         "B",         "C",          "D",
    "E",         "F",      "G",     "H",      "I",     "J",         "K",         "L",          "M",
    "N",         "O",      "P",     "Q",      "R",     "S",         "T",         "U",          "V",
    "W",         "X",      "Y",     "Z",      "0",     "1",         "2",         "3",          "4",
    "5",         "6",      "7",     "8",      "9",     "F1",        "F2",        "F3",         "F4",
    "F5",        "F6",     "F7",    "F8",     "F9",    "F10",       "F11",       "F12"};
static_assert(std::size(kNames) == static_cast<size_t>(Key::Count));

constexpr size_t kKeys = static_cast<size_t>(Key::Count);

struct State {
    std::array<bool, kKeys> held{}, down{}, up{};
    std::vector<std::pair<Key, bool>> pendingKeys;
    std::unordered_map<std::string, float> axes;
    Vec2 pointer{0.0f};
    bool pointerHeld = false, pointerDown = false, pointerUp = false;
    std::optional<bool> pendingPointer;
    std::vector<Touch> touches, pendingTouches;
    bool padInUse = false;
};

State& st() {
    static State s;
    return s;
}

bool ieq(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast matters because tolower is undefined for negative char values other than
               // EOF.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

std::string_view keyName(Key k) {
    auto i = static_cast<size_t>(k);
    return i < kKeys ? kNames[i] : "None";
}

// Ignores case and tries the table before the aliases. The search starts at 1, so "None" yields no
// key rather than a match.
std::optional<Key> keyFromName(std::string_view name) {
    for (size_t i = 1; i < kKeys; ++i)
        if (ieq(name, kNames[i])) return static_cast<Key>(i);
    if (ieq(name, "Back") || ieq(name, "Esc")) return Key::Escape;
    if (ieq(name, "Enter")) return Key::Return;
    if (ieq(name, "DownArrow")) return Key::Down;
    if (ieq(name, "UpArrow")) return Key::Up;
    if (ieq(name, "LeftArrow")) return Key::Left;
    if (ieq(name, "RightArrow")) return Key::Right;
    if (ieq(name, "Shift")) return Key::LeftShift;
    return std::nullopt;
}

bool Input::getKey(Key k) {
    return st().held[static_cast<size_t>(k)];
}
bool Input::getKeyDown(Key k) {
    return st().down[static_cast<size_t>(k)];
}
bool Input::getKeyUp(Key k) {
    return st().up[static_cast<size_t>(k)];
}

float Input::getAxis(std::string_view name) {
    auto& s = st();
    float v = 0;
    if (name == "Horizontal") {
        if (getKey(Key::D) || getKey(Key::Right)) v += 1;
        if (getKey(Key::A) || getKey(Key::Left)) v -= 1;
    } else if (name == "Vertical") {
        if (getKey(Key::W) || getKey(Key::Up)) v += 1;
        if (getKey(Key::S) || getKey(Key::Down)) v -= 1;
    }
    // An injected axis adds to the keys instead of replacing them: with D held, 0.5 gives 1.5,
    // clamped to 1, while with A held it gives -0.5. Names other than the two above work from
    // injected values alone.
    if (auto it = s.axes.find(std::string(name)); it != s.axes.end()) v += it->second;
    return std::clamp(v, -1.0f, 1.0f);
}

Vec2 Input::pointerPosition() {
    return st().pointer;
}
bool Input::pointerHeld() {
    return st().pointerHeld;
}
bool Input::pointerDown() {
    return st().pointerDown;
}
bool Input::pointerUp() {
    return st().pointerUp;
}
const std::vector<Touch>& Input::touches() {
    return st().touches;
}

void Input::injectKey(Key k, bool down) {
    st().pendingKeys.emplace_back(k, down);
}
void Input::setAxis(std::string_view name, float value) {
    // The value persists across frames until it is set again, cleared or reset; beginFrame leaves
    // it alone.
    st().axes[std::string(name)] = value;
}
void Input::clearAxis(std::string_view name) {
    st().axes.erase(std::string(name));
}
void Input::injectPointer(Vec2 pos, std::optional<bool> down) {
    st().pointer = pos;
    if (down) st().pendingPointer = down;
}
void Input::injectTouch(const Touch& t) {
    st().pendingTouches.push_back(t);
}

void Input::beginFrame() {
    auto& s = st();
    s.down.fill(false);
    s.up.fill(false);
    // A key pressed and released between two frames still shows its down edge this frame
    // and its up edge the next.
    std::vector<std::pair<Key, bool>> later;
    for (auto [k, d] : s.pendingKeys) {
        auto i = static_cast<size_t>(k);
        // One edge per key per frame. Press, release, press queued together play out over three
        // frames as down, up, down: once the first press sets the edge, both later events are put
        // back in order. Other keys are not held up.
        if (s.down[i] || s.up[i]) {
            later.emplace_back(k, d);
            continue;
        }
        // A repeated press of a held key, or a release of one not held, changes nothing and raises
        // no edge.
        if (d && !s.held[i])
            s.down[i] = s.held[i] = true;
        else if (!d && s.held[i]) {
            s.up[i] = true;
            s.held[i] = false;
        }
    }
    s.pendingKeys = std::move(later);
    s.pointerDown = s.pointerUp = false;
    if (s.pendingPointer) {
        bool d = *s.pendingPointer;
        if (d && !s.pointerHeld) s.pointerDown = s.pointerHeld = true;
        if (!d && s.pointerHeld) {
            s.pointerUp = true;
            s.pointerHeld = false;
        }
        s.pendingPointer.reset();
    }
    // Touches: ended ones drop out after one frame.
    std::erase_if(s.touches, [](const Touch& t) { return t.phase == Touch::Ended; });
    // Runs before the queued touches are merged, so a finger with no new event this frame reads as
    // Stationary.
    for (auto& t : s.touches) t.phase = Touch::Stationary;
    for (auto& t : s.pendingTouches) {
        // Matched by id, the last queued event for a finger winning. Ended touches were dropped
        // above, so a reused id starts a new entry instead of overwriting the old one.
        auto it =
            std::find_if(s.touches.begin(), s.touches.end(), [&](const Touch& o) { return o.id == t.id; });
        if (it == s.touches.end())
            s.touches.push_back(t);
        else
            *it = t;
    }
    s.pendingTouches.clear();
}

bool Input::padInUse() {
    return st().padInUse;
}

void Input::setPadInUse(bool pad) {
    st().padInUse = pad;
}

void Input::reset() {
    // Also discards queued events, injected axes and the pad flag, and held keys vanish without an
    // up edge.
    st() = State{};
}

}  // namespace hc
