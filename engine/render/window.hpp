#pragma once
// The game window: an SDL2 window with an OpenGL 3.3 core context, and its events as
// plain structs, so the input model never sees SDL.
//
// Without a display, run with SDL_VIDEODRIVER=offscreen: SDL then renders through EGL
// into an off-screen surface (Mesa llvmpipe), and everything here works the same.
//
// Coordinates: pointer positions are window pixels with the origin at the bottom-left,
// like the GL viewport and the UI. Touch positions are normalized 0..1, same origin.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

namespace hc {

struct QuitEvent {};
// The window's new size in window pixels and the drawable size in framebuffer pixels.
struct ResizeEvent {
    glm::ivec2 size{0};
    glm::ivec2 drawableSize{0};
};
struct FocusEvent {
    bool gained = false;
};
struct KeyEvent {
    // Layout-independent key name: "A".."Z", "Num0".."Num9", "F1".."F12", "Escape",
    // "Space", "Return", "Tab", "Backspace", "LeftShift", "RightShift", "LeftCtrl",
    // "RightCtrl", "Up", "Down", "Left", "Right"; other keys use their scancode name
    // without spaces (for example "KeypadEnter").
    std::string key;
    int scancode = 0;  // USB HID usage id of the physical key
    bool down = false;
    bool repeat = false;
};
struct TextEvent {
    std::string text;  // UTF-8
};
struct MouseMoveEvent {
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};   // y up
    bool fromTouch = false;  // synthesized by the system from a finger
};
struct MouseButtonEvent {
    int button = 1;  // 1 left, 2 middle, 3 right
    bool down = false;
    glm::vec2 position{0.0f};
    int clicks = 1;
    bool fromTouch = false;
};
struct MouseWheelEvent {
    glm::vec2 delta{0.0f};  // y > 0 away from the user
};
struct TouchEvent {
    enum class Phase { Down, Move, Up };
    Phase phase = Phase::Down;
    int64_t finger = 0;
    glm::vec2 position{0.0f};  // 0..1, origin bottom-left
    glm::vec2 delta{0.0f};     // normalized, y up
    float pressure = 1.0f;
};

// Game controllers (any pad SDL knows), opened when plugged in and closed when pulled.
enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
enum class PadButton {
    A,
    B,
    X,
    Y,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight
};
struct PadAxisEvent {
    PadAxis axis = PadAxis::LeftX;
    float value = 0;  // -1..1, y up
};
struct PadButtonEvent {
    PadButton button = PadButton::A;
    bool down = false;
};
struct PadConnectionEvent {
    bool connected = false;
    std::string name;
};
using WindowEvent =
    std::variant<QuitEvent, ResizeEvent, FocusEvent, KeyEvent, TextEvent, MouseMoveEvent, MouseButtonEvent,
                 MouseWheelEvent, TouchEvent, PadAxisEvent, PadButtonEvent, PadConnectionEvent>;

struct WindowConfig {
    std::string title = "Housecat";
    glm::ivec2 size{1280, 720};
    bool resizable = true;
    bool vsync = true;
    bool hidden = false;
    // 0 disables; falls back to none when unavailable. A software rasteriser gets none: it pays for
    // every sample on the CPU (see create()).
    int msaaSamples = 4;
};

// True for the GL_RENDERER strings of rasterisers that run on the CPU (Mesa's llvmpipe, softpipe and
// swrast), where every pixel and sample is paid for by the processor.
bool isSoftwareRenderer(std::string_view glRenderer);

class Window {
  public:
    // Opens the window and makes its GL context current. Returns null and fills `error`
    // when SDL, the window or a GL 3.3 core context cannot be had.
    //
    // Multisampling belongs to the window's pixel format, chosen before the context exists, and
    // which renderer the context gets is only known once it does. So a window that asks for it
    // is first opened hidden; when its renderer turns out to be a software one, that window goes
    // and a plain one takes its place before anything is shown or drawn.
    static std::unique_ptr<Window> create(const WindowConfig& config, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    glm::ivec2 size() const;
    glm::ivec2 drawableSize() const;
    void setSize(glm::ivec2 size);
    void setTitle(const std::string& title);
    bool vsync() const { return vsync_; }
    void setVsync(bool on);
    // Text events flow only while text input is on (off by default).
    void setTextInput(bool on);

    // Drains every pending event. Call once per frame on the main thread.
    std::vector<WindowEvent> pollEvents();
    void swap();
    void makeCurrent();

    // Frame pacing, on unless switched off: swap() first waits until the frame before is drawn, so
    // the driver never holds more than one frame (without vsync a software rasteriser would queue
    // frames, falling seconds and gigabytes behind). Off only to measure what it saves.
    void setFramePacing(bool on);
    bool framePacing() const { return pacing_; }
    // Frames handed to the driver by swap(), and those of them it has finished drawing (known
    // at the next swap, or after drainFrames(), which waits for all).
    uint64_t framesSubmitted() const { return submitted_; }
    uint64_t framesDrawn() const { return drawn_; }
    void drainFrames();

    // Samples per pixel the window got (0: no multisampling).
    int msaaSamples() const { return samples_; }
    bool softwareRenderer() const { return isSoftwareRenderer(renderer_); }

    const std::string& videoDriver() const { return driver_; }
    const std::string& glRenderer() const { return renderer_; }
    const std::string& glVersion() const { return version_; }

  private:
    Window() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool vsync_ = false;
    bool textInput_ = false;
    bool pacing_ = true;
    uint64_t submitted_ = 0, drawn_ = 0;
    int samples_ = 0;
    std::string driver_, renderer_, version_;
};

}  // namespace hc
