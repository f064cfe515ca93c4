#pragma once
// The windowed game: a resizable window, real sound, the frame loop on real time, window
// events fed into the input model, F12 screenshots and scripted captures.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "app/runner.hpp"
#include "engine/core/input.hpp"
#include "engine/render/window.hpp"

namespace hc::app {

// Where the window size is remembered: $XDG_CONFIG_HOME/housecat/window.json, else
// ~/.config/housecat/window.json; empty when neither is known.
std::filesystem::path windowConfigPath();
// The remembered size, or nullopt (no file, or a damaged one: logged with the file name).
std::optional<glm::ivec2> loadWindowSize(const std::filesystem::path& file);
// Empty on success, else the reason.
std::string saveWindowSize(const std::filesystem::path& file, glm::ivec2 size);

// Window key names to our keys; nullopt for keys the game has no name for.
std::optional<Key> keyFromWindow(const std::string& windowKey);

// Turns window events into hc::Input injections. Pointer positions arrive in window pixels
// and touches normalized; both become drawable pixels (origin bottom-left), which is what
// the UI lays out in. The input model keeps one pointer press or release per frame, so a
// click that starts and ends between two frames is spread over two.
class InputPump {
  public:
    void setSizes(glm::ivec2 window, glm::ivec2 drawable);
    // Returns true when the event was an F12 press (the screenshot key).
    bool handle(const WindowEvent& ev);
    // Injects what this frame takes; call once before each engine frame.
    void applyFrame();
    int activeTouches() const { return static_cast<int>(fingers_.size()); }

  private:
    struct PointerStep {
        glm::vec2 pos;
        std::optional<bool> down;
    };
    struct TouchStep {
        int id;
        glm::vec2 pos;
        Touch::Phase phase;
    };
    glm::vec2 toDrawable(glm::vec2 windowPos) const;

    glm::vec2 scale_{1.0f};
    glm::vec2 drawable_{1280.0f, 720.0f};
    std::deque<PointerStep> pointer_;
    std::deque<TouchStep> touches_;
    std::map<int64_t, int> fingers_;  // system finger id -> our touch id
    // Camera look: mouse moves while the right button is held, and the wheel, gathered over
    // a frame and handed over as the "Mouse X", "Mouse Y" and "Mouse ScrollWheel" axes.
    bool lookHeld_ = false;
    glm::vec2 look_{0.0f};
    float wheel_ = 0.0f;
    // Pad sticks, handed over as axes only when they moved (a replay's axes stay untouched).
    std::map<std::string, float> padAxes_;
};

// While the bot plays in the window (the attract mode), whether this event of the player's
// takes the cat over: a key press (not the screenshot key), a click, a pad button or a firm
// push of a stick, a touch.
bool handsOverToPlayer(const WindowEvent& ev);

// Runs the game in a window until it is closed or the game quits. Scripted captures:
// `screenshot` with `seconds` (real seconds, after any replay) writes the PNG and quits;
// `frames` quits after that many frames.
int runWindowed(const RunOptions& o);

}  // namespace hc::app
