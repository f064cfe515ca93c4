#pragma once
// Input model: keys with went-down / held / went-up per frame, pointer and touches, named
// axes. Backends (the window, replays, tests) inject events; the frame loop applies them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.hpp"

namespace hc {

enum class Key : uint16_t {
    None,
    Escape,
    Space,
    Return,
    Tab,
    Backspace,
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
    Up,
    Down,
    Left,
    Right,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

std::string_view keyName(Key k);
// "Escape", "Space", "A", "Up", "F12" ... case-insensitive; nullopt when unknown.
std::optional<Key> keyFromName(std::string_view name);

struct Touch {
    int id = 0;
    Vec2 position{0.0f};  // pixels, origin bottom-left
    enum Phase { Began, Moved, Stationary, Ended } phase = Began;
};

class Input {
  public:
    // Queries (valid during the frame).
    static bool getKey(Key k);
    static bool getKeyDown(Key k);
    static bool getKeyUp(Key k);
    // Named axes: "Horizontal" / "Vertical" from the keyboard (WASD, arrows) plus any
    // injected value, clamped to -1..1.
    static float getAxis(std::string_view name);
    static Vec2 pointerPosition();
    static bool pointerHeld();
    static bool pointerDown();
    static bool pointerUp();
    static const std::vector<Touch>& touches();

    // Injection (window backend, replays, tests); applied at the next frame start.
    static void injectKey(Key k, bool down);
    static void setAxis(std::string_view name, float value);  // held until changed
    static void clearAxis(std::string_view name);
    static void injectPointer(Vec2 pos, std::optional<bool> down);
    static void injectTouch(const Touch& t);
    // Whether the player's last key or stick input came from a game pad (the pad presses the
    // same keys; on-screen hints name its buttons instead). Set by the window backend.
    static bool padInUse();
    static void setPadInUse(bool pad);

    // Frame loop.
    static void beginFrame();
    static void reset();
};

}  // namespace hc
