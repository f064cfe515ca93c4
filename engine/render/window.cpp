/*
 * Opens an SDL window with an OpenGL 3.3 core context, hands finished frames to the driver and
 * turns SDL's input queue into WindowEvent values. Window::create builds everything inside an Impl
 * and moves it into the Window only once each step has worked, so a failed create unwinds through
 * Impl's destructor. After that a caller loops over pollEvents, its own drawing and swap. Swap and
 * drainFrames share the GL fences held in Impl and the submitted_ and drawn_ counters, and both
 * need this window's context to be current. SDL's downward y is turned upward for pointer motion,
 * touches and pad sticks.
 */
#include "engine/render/window.hpp"

#include <algorithm>
#include <deque>
#include <map>

#include <SDL.h>
#include <epoxy/gl.h>

#include <dlfcn.h>

#include <cctype>
#include <fstream>
#include <string>

#include "engine/render/render_log.hpp"

namespace hc {

// Owns every SDL and GL handle. Any of them may still be null when it is destroyed, because create
// drops a half-built Impl on each early return.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Set only when the matching SDL_InitSubSystem succeeded. SDL counts those calls, so each
    // success needs exactly one quit.
    bool ownsVideo = false;
    bool ownsPads = false;
    // Keyed by joystick instance id, which is what removal events carry.
    std::map<SDL_JoystickID, SDL_GameController*> pads;
    // Null before the first paced swap and after drainFrames. Only paced swaps fill it and only
    // unpaced ones fill the queue below; setFramePacing drains both when it changes mode.
    GLsync inFlight = nullptr;   // the last frame handed to the driver
    std::deque<GLsync> unpaced;  // frames handed over without pacing, oldest first, not yet drawn

    // Teardown runs in reverse order of dependence: fences need the context, pads need their
    // subsystem, the context goes before its window, and video goes last.
    ~Impl() {
        if ((inFlight || !unpaced.empty()) && context) {
            // glDeleteSync acts on the current context, which may be another one by now.
            SDL_GL_MakeCurrent(window, context);
            if (inFlight) glDeleteSync(inFlight);
            for (GLsync s : unpaced) glDeleteSync(s);
        }
        for (auto& [id, pad] : pads) SDL_GameControllerClose(pad);
        if (ownsPads) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

namespace {

// Names a key by its physical position, not by the character the layout gives it. The range checks
// rely on SDL numbering these keys in unbroken runs: SDL_SCANCODE_C is two past A and gives "C".
std::string keyName(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return std::string(1, static_cast<char>('A' + (sc - SDL_SCANCODE_A)));
    // Zero is handled in the switch because SDL numbers it after 9, not before 1.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return std::string("Num").append(1, static_cast<char>('1' + (sc - SDL_SCANCODE_1)));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return std::string("F").append(std::to_string(1 + (sc - SDL_SCANCODE_F1)));
    switch (sc) {
        case SDL_SCANCODE_0:
            return "Num0";
        case SDL_SCANCODE_ESCAPE:
            return "Escape";
        case SDL_SCANCODE_SPACE:
            return "Space";
        case SDL_SCANCODE_RETURN:
            return "Return";
        case SDL_SCANCODE_TAB:
            return "Tab";
        case SDL_SCANCODE_BACKSPACE:
            return "Backspace";
        case SDL_SCANCODE_LSHIFT:
            return "LeftShift";
        case SDL_SCANCODE_RSHIFT:
            return "RightShift";
        case SDL_SCANCODE_LCTRL:
            return "LeftCtrl";
        case SDL_SCANCODE_RCTRL:
            return "RightCtrl";
        case SDL_SCANCODE_UP:
            return "Up";
        case SDL_SCANCODE_DOWN:
            return "Down";
        case SDL_SCANCODE_LEFT:
            return "Left";
        case SDL_SCANCODE_RIGHT:
            return "Right";
        // Android's back button arrives as AC Back; it is the same action as Escape.
        case SDL_SCANCODE_AC_BACK:
            return "Escape";
        default:
            break;
    }
    // Other keys take SDL's own name without its spaces, so "Left Alt" becomes "LeftAlt".
    std::string name = SDL_GetScancodeName(sc);
    std::string out;
    for (char c : name)
        if (c != ' ') out += c;
    // SDL returns an empty string for a key it has no name for; adding the number keeps such keys
    // distinct.
    return out.empty() ? "Unknown" + std::to_string(static_cast<int>(sc)) : out;
}

}  // namespace

namespace {
// The GL driver keeps allocations for the life of the process and is unloaded when the last
// window closes; pinning its libraries keeps those allocations attributable, so leak checkers
// can tell the driver's from ours. A driver loaded once stays loaded anyway in a game.
void pinGlDriverLibraries() {
    // Lists the files mapped into this process. Where it can't be opened, the loop never runs and
    // nothing is pinned.
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        // The fields before the path hold no slash, so the first one starts the path. Anonymous
        // mappings have none and are skipped.
        const size_t slash = line.find('/');
        if (slash == std::string::npos) continue;
        const std::string path = line.substr(slash);
        // RTLD_NOLOAD touches only libraries that are already loaded, and RTLD_NODELETE then keeps
        // them for the life of the process. The returned handle isn't needed. A library with
        // several mappings is simply marked again.
        if (path.find("/dri/") != std::string::npos || path.find("libEGL_mesa") != std::string::npos ||
            path.find("libGLX_mesa") != std::string::npos || path.find("libLLVM") != std::string::npos ||
            path.find("libglapi") != std::string::npos || path.find("libgbm") != std::string::npos)
            dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}
}  // namespace

// Looks for known CPU rasteriser names anywhere in the GL renderer string, ignoring case. An empty
// string counts as hardware.
bool isSoftwareRenderer(std::string_view glRenderer) {
    std::string r(glRenderer);
    // Taking unsigned char matters: tolower is undefined for negative values, which a plain char
    // can hold.
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (r.find(cpu) != std::string::npos) return true;
    return false;
}

namespace {
// A window and its GL 3.3 core context with `samples` per pixel, or none when the driver offers no
// multisampling. False (and `error`) when neither can be had.
bool openWindow(SDL_Window*& window, SDL_GLContext& context, const WindowConfig& config, Uint32 flags,
                int samples, std::string& error) {
    // With samples at 4 this tries 4, then 0. With samples at 0 the first failure ends the loop,
    // as a second try would be identical.
    const int sampleChoices[2] = {samples, 0};
    for (int n : sampleChoices) {
        // These attributes are global to SDL and are read when the window and context are created,
        // so they are reset and set before each attempt.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, n > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, n > 0 ? n : 0);
        window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(config.size.x, 1), std::max(config.size.y, 1), flags);
        if (window) context = SDL_GL_CreateContext(window);
        // A non-null context means success, so callers must pass both handles in as null.
        if (context) return true;
        error = std::string("cannot create a window with an OpenGL 3.3 core context: ") + SDL_GetError();
        // The window's pixel format is fixed at creation, so another sample count needs a new
        // window.
        if (window) SDL_DestroyWindow(window);
        window = nullptr;
        if (n == 0) break;
    }
    return false;
}
}  // namespace

std::unique_ptr<Window> Window::create(const WindowConfig& config, std::string& error) {
    auto impl = std::make_unique<Impl>();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL video init failed: ") + SDL_GetError() +
                " (without a display set SDL_VIDEODRIVER=offscreen)";
        return nullptr;
    }
    // Recorded at once, so every later return shuts video down again.
    impl->ownsVideo = true;
    // Pads are a bonus: a machine without the subsystem still plays with keys and touch.
    impl->ownsPads = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;

    // Asked for multisampling, the window stays hidden until its renderer is known.
    const bool probe = config.msaaSamples > 0;
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= config.hidden || probe ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (!openWindow(impl->window, impl->context, config, flags, config.msaaSamples, error)) return nullptr;
    // Pinned before a probe window is closed: the driver must not unload with what it keeps.
    pinGlDriverLibraries();
    // glGetString may return null, which must not reach std::string.
    auto glString = [](GLenum name) {
        const auto* s = reinterpret_cast<const char*>(glGetString(name));
        return std::string(s ? s : "");
    };
    // Asks what the context really got, which can differ from the request.
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    if (samples > 0 && isSoftwareRenderer(glString(GL_RENDERER))) {
        // Every sample costs a software rasteriser its full price: a plain window instead.
        SDL_GL_DeleteContext(impl->context);
        // Must be nulled: openWindow would take the stale handle for success, and Impl's
        // destructor would delete it a second time.
        impl->context = nullptr;
        SDL_DestroyWindow(impl->window);
        impl->window = nullptr;
        if (!openWindow(impl->window, impl->context, config, flags, 0, error)) return nullptr;
        // Read again because the count above belonged to the closed context.
        glGetIntegerv(GL_SAMPLES, &samples);
    }
    // Covers the first window and a reopened one alike, since both were created with the same
    // hidden flag.
    if (probe && !config.hidden) SDL_ShowWindow(impl->window);
    // Epoxy gives the version as ten times major plus minor, so 3.3 is 33.
    if (epoxy_gl_version() < 33) {
        error = "the OpenGL context is older than 3.3";
        return nullptr;
    }
    // Drops the message a failed multisampled attempt leaves behind when the plain one then
    // succeeds.
    error.clear();

    std::unique_ptr<Window> w(new Window());
    w->impl_ = std::move(impl);
    w->samples_ = samples;
    w->driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    w->renderer_ = glString(GL_RENDERER);
    w->version_ = glString(GL_VERSION);
    // SDL may begin with text input switched on; here it waits for setTextInput.
    SDL_StopTextInput();
    w->setVsync(config.vsync);
    render::log(
        render::LogLevel::Info,
        "window: " + w->driver_ + ", " + w->renderer_ + ", GL " + w->version_ +
            (samples > 0 ? ", " + std::to_string(samples) + "x multisampling" : ", no multisampling"));
    return w;
}

Window::~Window() = default;

// Size in window coordinates, the units of mouse events. It can differ from drawableSize, which is
// in pixels.
glm::ivec2 Window::size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(impl_->window, &w, &h);
    return {w, h};
}

glm::ivec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return {w, h};
}

// Clamps each side to at least 1. The change comes back through pollEvents as a ResizeEvent.
void Window::setSize(glm::ivec2 s) {
    SDL_SetWindowSize(impl_->window, std::max(s.x, 1), std::max(s.y, 1));
}

void Window::setTitle(const std::string& title) {
    SDL_SetWindowTitle(impl_->window, title.c_str());
}

// Stores what the driver accepted, not what was asked. Switching on succeeds if either interval is
// taken; if switching off is refused, vsync_ stays true. The interval belongs to the current
// context.
void Window::setVsync(bool on) {
    // Adaptive vsync where offered, plain vsync otherwise.
    if (on)
        vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    else
        vsync_ = SDL_GL_SetSwapInterval(0) != 0;
}

// The flag also gates TextEvent in pollEvents, so late text is dropped.
void Window::setTextInput(bool on) {
    textInput_ = on;
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

void Window::makeCurrent() {
    SDL_GL_MakeCurrent(impl_->window, impl_->context);
}

// Presents the frame, then fences it. Unpaced, it never waits and just collects the fences that
// are done. Paced, it waits for the previous frame's fence, so the CPU gets at most about one
// frame ahead.
void Window::swap() {
    SDL_GL_SwapWindow(impl_->window);
    ++submitted_;
    Impl& m = *impl_;
    if (!pacing_) {
        // Only counted: every frame's fence is asked without waiting.
        m.unpaced.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
        // The fence was queued after the swap and the polls below don't flush, so without this it
        // might never be seen as signalled.
        glFlush();
        // Fences complete in order, so the first pending one ends the scan. With three queued and
        // two done, two are removed and drawn_ rises by 2. A failed wait also removes its fence,
        // so it can't block the queue.
        while (!m.unpaced.empty() && glClientWaitSync(m.unpaced.front(), 0, 0) != GL_TIMEOUT_EXPIRED) {
            glDeleteSync(m.unpaced.front());
            m.unpaced.pop_front();
            ++drawn_;
        }
        return;
    }
    // The previous frame must be drawn before the next one is built.
    if (m.inFlight) {
        // The flush bit makes sure the fence has reached the GPU. The timeout is in nanoseconds,
        // so one call blocks for one second at most.
        glClientWaitSync(m.inFlight, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);
        glDeleteSync(m.inFlight);
        ++drawn_;
    }
    m.inFlight = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void Window::setFramePacing(bool on) {
    // Returning early avoids the full GPU stall of drainFrames when nothing changes.
    if (on == pacing_) return;
    drainFrames();
    pacing_ = on;
}

// After glFinish all submitted work is complete, so every remaining fence is counted as drawn
// without being asked.
void Window::drainFrames() {
    Impl& m = *impl_;
    glFinish();
    if (m.inFlight) {
        glDeleteSync(m.inFlight);
        m.inFlight = nullptr;
        ++drawn_;
    }
    drawn_ += m.unpaced.size();
    for (GLsync s : m.unpaced) glDeleteSync(s);
    m.unpaced.clear();
}

// Empties SDL's queue and returns the events in arrival order. Those with no counterpart here are
// dropped.
std::vector<WindowEvent> Window::pollEvents() {
    std::vector<WindowEvent> out;
    // Read once, so all positions from one call share the same height. In a window 600 high, SDL's
    // y of 150 becomes 450.
    const float height = static_cast<float>(size().y);
    auto flipY = [height](int x, int y) {
        return glm::vec2(static_cast<float>(x), height - static_cast<float>(y));
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                out.emplace_back(QuitEvent{});
                break;
            case SDL_WINDOWEVENT:
                // SDL sends this for resizes by the user and by setSize alike.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    out.emplace_back(ResizeEvent{{e.window.data1, e.window.data2}, drawableSize()});
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                    out.emplace_back(FocusEvent{true});
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    out.emplace_back(FocusEvent{false});
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                out.emplace_back(KeyEvent{keyName(e.key.keysym.scancode),
                                          static_cast<int>(e.key.keysym.scancode), e.type == SDL_KEYDOWN,
                                          e.key.repeat != 0});
                break;
            case SDL_TEXTINPUT:  // a platform IME may still deliver some after stopping
                if (textInput_) out.emplace_back(TextEvent{e.text.text});
                break;
            case SDL_MOUSEMOTION:
                // The relative motion is a difference, so its y only changes sign. The last field
                // marks motion SDL synthesised from a touch, letting a consumer avoid handling one
                // finger twice.
                out.emplace_back(
                    MouseMoveEvent{flipY(e.motion.x, e.motion.y),
                                   {static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)},
                                   e.motion.which == SDL_TOUCH_MOUSEID});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                out.emplace_back(MouseButtonEvent{e.button.button, e.type == SDL_MOUSEBUTTONDOWN,
                                                  flipY(e.button.x, e.button.y), e.button.clicks,
                                                  e.button.which == SDL_TOUCH_MOUSEID});
                break;
            case SDL_MOUSEWHEEL: {
                // SDL negates the wheel values when the direction is flipped; multiplying by -1
                // restores them.
                const float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                out.emplace_back(MouseWheelEvent{{e.wheel.preciseX * dir, e.wheel.preciseY * dir}});
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                TouchEvent t;
                t.phase = e.type == SDL_FINGERDOWN     ? TouchEvent::Phase::Down
                          : e.type == SDL_FINGERMOTION ? TouchEvent::Phase::Move
                                                       : TouchEvent::Phase::Up;
                t.finger = static_cast<int64_t>(e.tfinger.fingerId);
                // Touches are normalised to 0..1, not pixels as for the mouse, so y flips around
                // 1: 0.25 becomes 0.75.
                t.position = {e.tfinger.x, 1.0f - e.tfinger.y};
                t.delta = {e.tfinger.dx, -e.tfinger.dy};
                t.pressure = e.tfinger.pressure;
                out.emplace_back(t);
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                // For this event "which" is a device index, while removal carries an instance id.
                // Joysticks without a controller mapping are ignored.
                if (SDL_IsGameController(e.cdevice.which))
                    if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                        impl_->pads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
                        const char* name = SDL_GameControllerName(pad);
                        out.emplace_back(PadConnectionEvent{true, name ? name : "game controller"});
                    }
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                // A pad that was never opened isn't in the map and produces no event.
                if (auto it = impl_->pads.find(e.cdevice.which); it != impl_->pads.end()) {
                    SDL_GameControllerClose(it->second);
                    impl_->pads.erase(it);
                    out.emplace_back(PadConnectionEvent{false, ""});
                }
                break;
            case SDL_CONTROLLERAXISMOTION: {
                static const std::map<int, PadAxis> axes = {
                    {SDL_CONTROLLER_AXIS_LEFTX, PadAxis::LeftX},
                    {SDL_CONTROLLER_AXIS_LEFTY, PadAxis::LeftY},
                    {SDL_CONTROLLER_AXIS_RIGHTX, PadAxis::RightX},
                    {SDL_CONTROLLER_AXIS_RIGHTY, PadAxis::RightY},
                    {SDL_CONTROLLER_AXIS_TRIGGERLEFT, PadAxis::LeftTrigger},
                    {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, PadAxis::RightTrigger}};
                if (auto it = axes.find(e.caxis.axis); it != axes.end()) {
                    // The raw range is -32768 to 32767, so the lowest value gives slightly less
                    // than -1 and is clamped. Triggers run from 0 to 1.
                    float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
                    if (it->second == PadAxis::LeftY || it->second == PadAxis::RightY)
                        v = -v;  // SDL's y is down
                    out.emplace_back(PadAxisEvent{it->second, v});
                }
                break;
            }
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                // Buttons not in this table, such as the guide button and stick clicks, give no
                // event.
                static const std::map<int, PadButton> buttons = {
                    {SDL_CONTROLLER_BUTTON_A, PadButton::A},
                    {SDL_CONTROLLER_BUTTON_B, PadButton::B},
                    {SDL_CONTROLLER_BUTTON_X, PadButton::X},
                    {SDL_CONTROLLER_BUTTON_Y, PadButton::Y},
                    {SDL_CONTROLLER_BUTTON_BACK, PadButton::Back},
                    {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
                    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::LeftShoulder},
                    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::RightShoulder},
                    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::DpadUp},
                    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::DpadDown},
                    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::DpadLeft},
                    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::DpadRight}};
                if (auto it = buttons.find(e.cbutton.button); it != buttons.end())
                    out.emplace_back(PadButtonEvent{it->second, e.type == SDL_CONTROLLERBUTTONDOWN});
                break;
            }
            default:
                break;
        }
    }
    return out;
}

}  // namespace hc
