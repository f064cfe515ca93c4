#include "app/windowed.hpp"

#include <cmath>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/setup.hpp"
#include "engine/core/input_limits.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/render/render_log.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/ui_renderer.hpp"
#include "engine/services/prefs.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/foundation/profile_keys.hpp"
#include "game/gameplay/attract_banner.hpp"
#include "game/gameplay/autoplay.hpp"

namespace hc::app {

namespace fs = std::filesystem;

namespace {

constexpr glm::ivec2 kDefaultSize{1280, 720};
constexpr int kMinSide = 200, kMaxSide = 16384;

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string();
}

}  // namespace

// ---- the remembered window size ----

fs::path windowConfigPath() {
    if (std::string x = env("XDG_CONFIG_HOME"); !x.empty() && fs::path(x).is_absolute())
        return fs::path(x) / "housecat" / "window.json";
    if (std::string home = env("HOME"); !home.empty())
        return fs::path(home) / ".config" / "housecat" / "window.json";
    return {};
}

std::optional<glm::ivec2> loadWindowSize(const fs::path& file) {
    std::error_code ec;
    if (file.empty() || !fs::exists(file, ec)) return std::nullopt;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string why;
    const Json j = parseJson(text.str(), why);
    if (j.is_discarded() || !j.is_object()) {
        log::warn(
            "{}: not a window settings file (expected {{\"width\": W, \"height\": H}}); using the default "
            "size",
            file.string());
        return std::nullopt;
    }
    auto side = [&](const char* key) -> std::optional<int> {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number_integer()) return std::nullopt;
        const auto v = it->get<int64_t>();
        if (v < kMinSide || v > kMaxSide) return std::nullopt;
        return static_cast<int>(v);
    };
    auto w = side("width"), h = side("height");
    if (!w || !h) {
        log::warn("{}: \"width\" and \"height\" must be whole numbers from {} to {}; using the default size",
                  file.string(), kMinSide, kMaxSide);
        return std::nullopt;
    }
    return glm::ivec2(*w, *h);
}

std::string saveWindowSize(const fs::path& file, glm::ivec2 size) {
    if (file.empty()) return "no settings folder (neither XDG_CONFIG_HOME nor HOME is set)";
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) return file.parent_path().string() + ": " + ec.message();
    // Written aside and renamed over, so a crash mid-write never leaves half a file.
    const fs::path tmp = file.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << Json{{"width", size.x}, {"height", size.y}}.dump(2) << "\n";
        if (!out) return tmp.string() + ": cannot write";
    }
    fs::rename(tmp, file, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return file.string() + ": cannot replace the file";
    }
    return {};
}

// ---- input ----

std::optional<Key> keyFromWindow(const std::string& k) {
    // The window names digits "Num0".."Num9"; the input model names them "0".."9".
    if (k.size() == 4 && k.rfind("Num", 0) == 0 && k[3] >= '0' && k[3] <= '9')
        return keyFromName(k.substr(3));
    if (k == "None" || k.empty()) return std::nullopt;
    return keyFromName(k);
}

void InputPump::setSizes(glm::ivec2 window, glm::ivec2 drawable) {
    drawable_ = glm::vec2(std::max(drawable.x, 1), std::max(drawable.y, 1));
    const glm::vec2 w(std::max(window.x, 1), std::max(window.y, 1));
    scale_ = drawable_ / w;
}

glm::vec2 InputPump::toDrawable(glm::vec2 p) const {
    return p * scale_;
}

bool InputPump::handle(const WindowEvent& ev) {
    if (const auto* k = std::get_if<KeyEvent>(&ev)) {
        if (k->repeat) return false;
        if (auto key = keyFromWindow(k->key)) Input::injectKey(*key, k->down);
        if (k->down) Input::setPadInUse(false);
        return k->down && k->key == "F12";
    }
    if (const auto* m = std::get_if<MouseMoveEvent>(&ev)) {
        // Mouse events the system makes up from fingers would press things twice.
        if (!m->fromTouch) pointer_.push_back({toDrawable(m->position), std::nullopt});
        if (!m->fromTouch && lookHeld_) look_ += m->delta;
    } else if (const auto* b = std::get_if<MouseButtonEvent>(&ev)) {
        if (!b->fromTouch && b->button == 1) pointer_.push_back({toDrawable(b->position), b->down});
        if (!b->fromTouch && b->button == 3) lookHeld_ = b->down;
    } else if (const auto* pa = std::get_if<PadAxisEvent>(&ev)) {
        // Left stick moves the cat, right stick orbits the camera; a small dead zone.
        const float v = std::fabs(pa->value) < 0.15f ? 0.0f : pa->value;
        if (v != 0.0f) Input::setPadInUse(true);
        switch (pa->axis) {
            case PadAxis::LeftX:
                padAxes_["Horizontal"] = v;
                break;
            case PadAxis::LeftY:
                padAxes_["Vertical"] = v;
                break;
            case PadAxis::RightX:
                padAxes_["CameraX"] = v;
                break;
            case PadAxis::RightY:
                padAxes_["CameraY"] = v;
                break;
            default:
                break;
        }
    } else if (const auto* pb = std::get_if<PadButtonEvent>(&ev)) {
        // A jumps (held to charge), X acts, Y meows, Start and B pause or go back, Back folds
        // the quest board: the pad presses the keys that do these.
        static const std::map<PadButton, Key> keys = {
            {PadButton::A, Key::Space},  {PadButton::X, Key::E},          {PadButton::Y, Key::M},
            {PadButton::B, Key::Escape}, {PadButton::Start, Key::Escape}, {PadButton::Back, Key::Tab}};
        if (auto it = keys.find(pb->button); it != keys.end()) Input::injectKey(it->second, pb->down);
        if (pb->down) Input::setPadInUse(true);
    } else if (const auto* w = std::get_if<MouseWheelEvent>(&ev)) {
        wheel_ += w->delta.y;
    } else if (const auto* t = std::get_if<TouchEvent>(&ev)) {
        const glm::vec2 pos = t->position * drawable_;
        auto it = fingers_.find(t->finger);
        if (t->phase == TouchEvent::Phase::Down) {
            if (it == fingers_.end()) {
                int id = 0;
                for (bool used = true; used; ++id) {
                    used = false;
                    for (auto& [f, i] : fingers_) used = used || i == id;
                    if (!used) break;
                }
                it = fingers_.emplace(t->finger, id).first;
            }
            touches_.push_back({it->second, pos, Touch::Began});
        } else if (it != fingers_.end()) {
            const bool up = t->phase == TouchEvent::Phase::Up;
            touches_.push_back({it->second, pos, up ? Touch::Ended : Touch::Moved});
            if (up) fingers_.erase(it);
        }
    } else if (const auto* r = std::get_if<ResizeEvent>(&ev)) {
        setSizes(r->size, r->drawableSize);
    }
    return false;
}

void InputPump::applyFrame() {
    // A hundred pixels of mouse make one unit of axis; a wheel notch is one unit.
    Input::setAxis("Mouse X", look_.x / 100.0f);
    Input::setAxis("Mouse Y", look_.y / 100.0f);
    Input::setAxis("Mouse ScrollWheel", wheel_);
    look_ = glm::vec2(0.0f);
    wheel_ = 0.0f;
    for (const auto& [axis, value] : padAxes_) Input::setAxis(axis, value);
    padAxes_.clear();
    // Moves up to and including one press or release; the rest waits for the next frame.
    while (!pointer_.empty()) {
        PointerStep s = pointer_.front();
        pointer_.pop_front();
        Input::injectPointer(s.pos, s.down);
        if (s.down) break;
    }
    // One step per touch a frame, with moves in a row merged into the latest.
    std::map<int, TouchStep> taken;
    std::map<int, bool> blocked;
    std::deque<TouchStep> rest;
    for (const TouchStep& s : touches_) {
        auto it = taken.find(s.id);
        if (it == taken.end()) {
            taken.emplace(s.id, s);
        } else if (!blocked[s.id] && s.phase == Touch::Moved && it->second.phase == Touch::Moved) {
            it->second.pos = s.pos;
        } else {
            blocked[s.id] = true;
            rest.push_back(s);
        }
    }
    touches_ = std::move(rest);
    for (auto& [id, s] : taken) Input::injectTouch({id, s.pos, s.phase});
}

// ---- the attract mode ----

bool handsOverToPlayer(const WindowEvent& ev) {
    // Moving the mouse or the wheel alone does not: a nudged desk should not end the show.
    if (const auto* k = std::get_if<KeyEvent>(&ev)) return k->down && !k->repeat && k->key != "F12";
    if (const auto* b = std::get_if<MouseButtonEvent>(&ev)) return b->down;
    if (const auto* pb = std::get_if<PadButtonEvent>(&ev)) return pb->down;
    if (const auto* pa = std::get_if<PadAxisEvent>(&ev)) return std::fabs(pa->value) > 0.5f;
    if (const auto* t = std::get_if<TouchEvent>(&ev)) return t->phase == TouchEvent::Phase::Down;
    return false;
}

// ---- the loop ----

int runWindowed(const RunOptions& o) {
    log::setEcho(o.verbose ? log::Level::Info : log::Level::Warning);
    render::setLogSink([](render::LogLevel level, std::string_view text) {
        log::write(level == render::LogLevel::Error     ? log::Level::Error
                   : level == render::LogLevel::Warning ? log::Level::Warning
                                                        : log::Level::Info,
                   text);
    });

    std::vector<ReplayCommand> commands;
    if (std::string err; !o.replay.empty() && !loadReplay(o.replay, commands, err)) {
        std::cerr << "housecat: " << err << "\n";
        return kBadArguments;
    }
    // Scripted runs have a fixed size and leave the player's remembered one alone.
    const bool scripted = scriptedRun(o);
    const fs::path settings = windowConfigPath();

    WindowConfig wc;
    wc.size = scripted ? kDefaultSize : loadWindowSize(settings).value_or(kDefaultSize);
    wc.vsync = !scripted;
    std::string err;
    std::unique_ptr<Window> window = Window::create(wc, err);
    if (!window) {
        std::cerr << "housecat: cannot open the game window: " << err
                  << "\n  (without a display, run with --headless or SDL_VIDEODRIVER=offscreen)\n";
        return kFailed;
    }
    std::unique_ptr<Renderer> renderer = Renderer::create(*window, err);
    std::unique_ptr<UiRenderer> uiRenderer = renderer ? UiRenderer::create(*renderer, err) : nullptr;
    if (!renderer || !uiRenderer) {
        std::cerr << "housecat: the renderer does not work on this graphics driver: " << err << "\n";
        return kFailed;
    }

    Random::seed(o.seed);
    int status = kOk;
    {
        GameSession session;
        if (!session.open(o, err)) {
            std::cerr << "housecat: " << err << "\n";
            return kContentError;
        }
        Engine& e = session.engine();
        auto& rs = e.addSubsystem<RenderSystem>(e, *renderer, uiRenderer.get());
        rs.setPresent([&window] { window->swap(); });
        UiSystem* ui = e.subsystem<UiSystem>();
        InputPump pump;
        auto resize = [&](glm::ivec2 size, glm::ivec2 drawable) {
            pump.setSizes(size, drawable);
            if (ui) ui->setScreenSize(Vec2(drawable));
        };
        resize(window->size(), window->drawableSize());

        ReplayRunner runner(e, o.fixedDt);
        runner.setStopOnLoadFailure(false);
        // The attract mode: as a level button leaves the profile, so the quest board is up.
        if (o.autoplay) Prefs::setInt(game::keys::kSingle, 1);
        if (int rc = startFirstScene(e, o, runner); rc != kOk) return rc;
        status = playReplay(e, o, commands, runner);
        // The bot plays on a fixed frame time, so it steers as it does headless, and the
        // player's input waits; the first key, click, pad button or touch hands the cat over.
        std::unique_ptr<game::Autoplay> bot;
        const std::string botScene = e.activeScene().name;
        if (o.autoplay) {
            bot = std::make_unique<game::Autoplay>(e, game::AutoplayOptions{o.seed});
            game::showAttractBanner(e, Prefs::getInt(game::keys::kLanguage));
        }
        auto botPlays = [&] { return bot && !bot->handedBack() && e.activeScene().name == botScene; };

        std::string shot;
        if (!o.screenshot.empty()) shot = fs::absolute(o.screenshot).lexically_normal().string();
        // Real seconds after the replay. A capture without a time waits one second; a replay
        // alone ends with its last line, as it does headless.
        const double runFor = o.seconds                        ? *o.seconds
                              : !shot.empty()                  ? 1.0
                              : !commands.empty() && !o.frames ? 0.0
                                                               : -1.0;
        bool captureAsked = false;
        using Clock = std::chrono::steady_clock;
        auto last = Clock::now();
        const auto start = last;
        bool quit = status != kOk;
        while (!quit && !e.quitRequested()) {
            for (const WindowEvent& ev : window->pollEvents()) {
                if (std::holds_alternative<QuitEvent>(ev)) {
                    quit = true;
                } else if (const auto* r = std::get_if<ResizeEvent>(&ev)) {
                    resize(r->size, r->drawableSize);
                } else if (const auto* f = std::get_if<FocusEvent>(&ev)) {
                    e.setApplicationFocus(f->gained);
                } else if (botPlays() && handsOverToPlayer(ev)) {
                    bot->handBack();
                    game::hideAttractBanner(e);
                    log::info("autoplay: the player takes over");
                } else if (botPlays() && !std::holds_alternative<KeyEvent>(ev)) {
                    // The player's hands wait while the bot plays (F12 still takes a picture).
                } else if (pump.handle(ev)) {
                    ScreenCapture::captureScreenshot(ScreenCapture::nextScreenshotPath());
                }
            }
            if (quit) break;
            const auto now = Clock::now();
            const double ran = std::chrono::duration<double>(now - start).count();
            const bool lastFrame = (runFor >= 0 && ran >= runFor) ||
                                   (o.frames && static_cast<int64_t>(e.time().frameCount) + 1 >= *o.frames);
            if (lastFrame && !shot.empty() && !captureAsked) {
                ScreenCapture::captureScreenshot(shot);
                captureAsked = true;
            }
            const float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            if (botPlays()) {
                bot->beforeFrame();
                e.frame(static_cast<float>(o.fixedDt));
                bot->afterFrame();
            } else {
                pump.applyFrame();
                e.frame(dt > 0 ? dt : 1.0f / 60.0f);
            }
            if (lastFrame) break;
            if (!window->vsync() && !scripted) {
                // Without vsync, keep an idle menu from spinning a core at thousands of frames.
                const auto next = now + std::chrono::microseconds(4000);
                if (Clock::now() < next) std::this_thread::sleep_until(next);
            }
        }

        if (!shot.empty()) {
            const auto& w = ScreenCapture::written();
            if (std::find(w.begin(), w.end(), shot) == w.end()) {
                std::cerr << "housecat: the screenshot " << shot << " was not written (see the log)\n";
                status = kFailed;
            }
        }
        // A failed scene change was shown to the player; the exit status says so too.
        if (status == kOk) status = reportLoadFailures(e, runner);
        if (bot) {
            const double wall = std::chrono::duration<double>(Clock::now() - start).count();
            if (finishAutoplay(e, o, *bot, botScene, wall, false) != kOk) status = kFailed;
        } else if (!o.dump.empty() && writeDump(e, o.dump) != kOk) {
            status = kFailed;
        }
        if (!scripted) {
            if (std::string why = saveWindowSize(settings, window->size()); !why.empty())
                log::warn("window size not remembered: {}", why);
        }
        // The session (and its render system) goes before the renderer it draws with.
    }
    uiRenderer.reset();
    renderer.reset();
    window.reset();
    return status;
}

}  // namespace hc::app
