/*
 * Drives the engine one fixed step at a time and turns what happens into an exit code. runHeadless
 * reads the script, opens the session, loads the first scene, plays the commands, runs on to any
 * limit given and writes the dump. Simulated time advances through ReplayRunner::stepFrame, so
 * waits, timed lines and scene loads share the engine's one clock. Scene changes that fail are
 * collected by the engine; the runner halts on them, and reportLoadFailures turns them into the
 * final status.
 */
#include "app/runner.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/setup.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/input.hpp"
#include "engine/core/input_limits.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/host/host.hpp"
#include "engine/render/render_system.hpp"
#include "engine/scene/scene_loader.hpp"

namespace hc::app {

namespace {

// The engine's own lookup comes first and the walk over all objects is the fallback. There the
// first match wins, and one leading slash is optional: "/Room/Cat" also finds "Room/Cat".
GameObject* findTarget(Engine& e, const std::string& path) {
    if (GameObject* g = e.find(path)) return g;
    // Inactive objects too, by path from a root.
    GameObject* found = nullptr;
    e.forEachObject([&](GameObject* g) {
        if (!found &&
            (g->path() == path || g->path() == (path.size() && path[0] == '/' ? path.substr(1) : path)))
            found = g;
    });
    return found;
}

// A JSON value, else the text itself as a string.
Json parseValueText(const std::string& text) {
    // So `true` and `12` become a boolean and a number, while a bare word such as Tom, which is
    // not JSON, becomes a string. To get the string 12, the script has to quote it.
    std::string error;
    Json j = parseJson(text, error);
    if (j.is_discarded()) return Json(text);
    return j;
}

// The tolerance follows `b`, so pass the expected value second: 2000 allows a difference of 0.2,
// while 0.5 allows 0.0001. Arrays compare element by element with the same tolerance; anything
// else, objects included, must be exactly equal.
bool jsonClose(const Json& a, const Json& b) {
    if (a.is_number() && b.is_number())
        return std::abs(a.get<double>() - b.get<double>()) <= 1e-4 * std::max(1.0, std::abs(b.get<double>()));
    if (a.is_array() && b.is_array() && a.size() == b.size()) {
        for (size_t i = 0; i < a.size(); ++i)
            if (!jsonClose(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

// Lets `set` read a field outside a scene load and keep the failure as text for the replay's
// message.
class QuietReader : public FieldReader {
  public:
    std::string error;
    void fail(const std::string& reason) override {
        // Keeps the first reason; later ones do not replace it.
        if (error.empty()) error = reason;
    }
    // Resolves at once, looking in the running engine. A path that matches nothing passes null to
    // `done` and records no error.
    void resolveLater(const std::string& path, std::function<void(GameObject*)> done) override {
        Engine* e = Engine::current();
        done(e ? findTarget(*e, path) : nullptr);
    }
    // The place inside the value is not tracked; `run` puts the component and field names before
    // the reason itself.
    void push(const std::string&) override {}
    void pop() override {}
};

}  // namespace

void ReplayRunner::stepFrame() {
    engine_.frame(static_cast<float>(dt_));
}

// The half step stops at the frame nearest `t`, whatever rounding has built up. With 1/60 and t =
// 1, 59 frames give 0.983 + 0.008, still below 1, and the 60th ends it; a sum of 0.99999 would
// otherwise cost an extra frame. A time already past runs no frame.
void ReplayRunner::runUntil(double t) {
    while (simTime() + dt_ * 0.5 < t && !halted()) stepFrame();
}

// Expects a command that parseReplay accepted: argument counts, key names and the value in
// `number` are not checked again. Some verbs step frames themselves and others only change state
// for the next frame.
bool ReplayRunner::run(const ReplayCommand& c, std::string& error) {
    if (c.at) runUntil(*c.at);
    const auto& a = c.args;
    // Fills in the error on a miss, so each caller only has to return false.
    auto target = [&](const std::string& path) -> GameObject* {
        GameObject* g = findTarget(engine_, path);
        if (!g) error = "no object \"" + excerpt(path, 80) + "\"";
        return g;
    };
    if (c.verb == "key") {
        Key k = *keyFromName(a[1]);
        // The frame between the two calls lets the game see the key down; without it press and
        // release would fall in the same frame.
        if (a[0] == "tap") {
            Input::injectKey(k, true);
            stepFrame();
            Input::injectKey(k, false);
        } else {
            Input::injectKey(k, a[0] == "down");
        }
    } else if (c.verb == "axis") {
        Input::setAxis(a[0], static_cast<float>(c.number));
    } else if (c.verb == "click" || c.verb == "press" || c.verb == "release") {
        GameObject* g = target(a[0]);
        if (!g) return false;
        const char* op = c.verb == "click" ? "pointerClick" : c.verb == "press" ? "pointerDown" : "pointerUp";
        // Zero means that nothing on the object took the message, which is an error here so that a
        // script cannot click on nothing unnoticed.
        if (g->sendMessage(op) == 0) {
            error = "\"" + excerpt(a[0], 80) + "\" has no control that takes a " + c.verb;
            return false;
        }
    } else if (c.verb == "call") {
        GameObject* g = target(a[0]);
        if (!g) return false;
        Component* comp = g->getComponent(a[1]);
        if (!comp) {
            error = "\"" + excerpt(a[0], 80) + "\" has no component " + excerpt(a[1]);
            return false;
        }
        // The fourth word is optional and is passed on as text, not parsed as JSON.
        Value arg = a.size() > 3 ? Value(a[3]) : Value();
        if (!comp->call(a[2], arg)) {
            error = excerpt(a[1]) + " has no operation \"" + excerpt(a[2]) + "\"";
            return false;
        }
    } else if (c.verb == "set" || c.verb == "expect") {
        GameObject* g = target(a[0]);
        if (!g) return false;
        Component* comp = g->getComponent(a[1]);
        // A missing component and a missing field end in the same message.
        const FieldInfo* f = comp ? comp->type()->findField(a[2]) : nullptr;
        if (!f) {
            error = "\"" + excerpt(a[0], 80) + "\" has no field " + excerpt(a[1]) + "." + excerpt(a[2]);
            return false;
        }
        // Taken from `rest` because a value with spaces, such as [1, 2, 3], is spread over several
        // words in `args`.
        Json v = parseValueText(c.rest);
        if (c.verb == "set") {
            QuietReader r;
            f->read(*comp, v, r);
            if (!r.error.empty()) {
                error = a[1] + "." + a[2] + ": " + r.error;
                return false;
            }
        } else {
            Json have = f->write(*comp);
            // The field's current value goes first and the expected one second, which sets the
            // tolerance.
            if (!jsonClose(have, v)) {
                error = "expected " + a[1] + "." + a[2] + " of \"" + excerpt(a[0], 80) + "\" to be " +
                        excerpt(v.dump(-1, ' ', false, Json::error_handler_t::replace), 200) + " but it is " +
                        excerpt(have.dump(-1, ' ', false, Json::error_handler_t::replace), 200);
                return false;
            }
        }
    } else if (c.verb == "message") {
        engine_.postMessage(a[0], a[1], c.rest);
    } else if (c.verb == "load") {
        // Fails in two stages: an unknown name is refused at once, while an error in the scene
        // itself shows only after the frame that loads it.
        if (!engine_.loadScene(a[0])) {
            error = "scene \"" + excerpt(a[0]) + "\" is not in the build";
            return false;
        }
        stepFrame();
        if (!engine_.lastLoadError().empty()) {
            error = engine_.lastLoadError();
            return false;
        }
    } else if (c.verb == "wait") {
        // Relative to now, unlike "@T": at time 3, "wait 2" runs on to 5, while "@2" runs nothing.
        runUntil(simTime() + c.number);
    } else if (c.verb == "frames") {
        for (long i = 0, n = static_cast<long>(c.number); i < n && !halted(); ++i) stepFrame();
    } else if (c.verb == "pointer") {
        double x, y;
        if (!parseReplayNumber(a[0], x) || !parseReplayNumber(a[1], y)) {
            error = "pointer needs x y and down, up or move";
            return false;
        }
        // Stays empty for "move", so the position is passed on without a button state.
        std::optional<bool> down;
        if (a[2] == "down")
            down = true;
        else if (a[2] == "up")
            down = false;
        Input::injectPointer({static_cast<float>(x), static_cast<float>(y)}, down);
    } else if (c.verb == "place") {
        // Teleport: an object (a cat, a prop) to x y z, optionally turned to a yaw in degrees.
        GameObject* g = target(a[0]);
        if (!g) return false;
        // Holds x, y, z and the yaw. All of them are parsed before the object is touched, so a bad
        // number leaves it where it was.
        double v[4] = {0, 0, 0, 0};
        for (size_t i = 1; i < a.size(); ++i)
            if (!parseReplayNumber(a[i], v[i - 1])) {
                error = "place needs a path, x y z and an optional yaw";
                return false;
            }
        g->setPosition({static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])});
        // Five arguments are the path, the position and a yaw. A yaw also resets the other two
        // angles to zero; without it the rotation is kept.
        if (a.size() == 5) g->setEulerAngles({0, static_cast<float>(v[3]), 0});
    } else if (c.verb == "screenshot") {
        // Relative names are taken from the working directory; headless runs skip it.
        ScreenCapture::captureScreenshot(std::filesystem::absolute(a[0]).string());
        // The line costs one frame of simulated time, whether or not a picture is taken.
        stepFrame();
    } else if (c.verb == "render") {
        // "render off": simulate without drawing until a screenshot or "render on".
        if (a[0] != "on" && a[0] != "off") {
            error = "render takes on or off";
            return false;
        }
        // Without a render system the command is accepted and does nothing.
        if (auto* rs = engine_.subsystem<RenderSystem>()) rs->setDrawing(a[0] == "on");
    } else if (c.verb == "log") {
        log::info("replay: {}", c.rest);
    }
    return true;
}

// Walks every object the engine lists and writes each component's fields through its type's field
// table, so a field added to that table shows up here by itself.
Json makeDump(Engine& e) {
    Json d;
    d["scene"] = e.activeScene().name;
    d["frames"] = e.time().frameCount;
    d["time"] = e.time().time;
    d["unscaledTime"] = e.time().unscaledTime;
    d["timeScale"] = e.time().timeScale;
    Json objects = Json::array();
    Json labels = Json::array();
    e.forEachObject([&](GameObject* g) {
        Json o;
        o["path"] = g->path();
        o["name"] = g->name();
        o["tag"] = g->tag();
        o["active"] = g->activeInHierarchy();
        Vec3 p = g->position();
        o["position"] = {p.x, p.y, p.z};
        // With the turn and the scale a dump places every collider: route planners read it.
        Vec3 r = g->eulerAngles(), s = g->lossyScale();
        o["rotation"] = {r.x, r.y, r.z};
        o["scale"] = {s.x, s.y, s.z};
        Json comps = Json::array();
        for (auto& c : g->components()) {
            // A component without type information has no name or fields to write and is left out.
            if (!c->type()) continue;
            Json cj;
            cj["type"] = c->type()->name;
            cj["enabled"] = c->enabled();
            Json fields = Json::object();
            for (auto& f : c->type()->fields) fields[f.name] = f.write(*c);
            cj["fields"] = std::move(fields);
            // Run-time state worth seeing when reproducing a bug.
            if (auto* a = dynamic_cast<Animator*>(c.get()))
                cj["state"] = a->dumpState();
            else if (auto* l = dynamic_cast<Animation*>(c.get()))
                cj["state"] = l->dumpState();
            // Any component with a string field called "text" counts as a label. The type test
            // keeps out fields of that name that hold something else.
            if (const FieldInfo* t = c->type()->findField("text");
                t && t->typeName == typeid(std::string).name())
                labels.push_back(
                    {{"path", g->path()}, {"text", t->write(*c)}, {"active", g->activeInHierarchy()}});
            comps.push_back(std::move(cj));
        }
        o["components"] = std::move(comps);
        objects.push_back(std::move(o));
    });
    d["objects"] = std::move(objects);
    d["labels"] = std::move(labels);
    // Set before the subsystems run, so the key is there even when none of them adds to it.
    d["hostCalls"] = Json::array();
    for (auto& s : e.subsystems()) s->dump(d);
    d["log"] = log::recent();
    return d;
}

std::filesystem::path contentDir(const RunOptions& o) {
    if (!o.content.empty()) return o.content;
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv("HOUSECAT_CONTENT"); env && *env) return env;
    return HC_CONTENT_DIR;
}

int startFirstScene(Engine& e, const RunOptions& o, ReplayRunner& runner) {
    // The empty build list is tested first because front() on it would be undefined; the name is
    // then empty and loadScene has to refuse it.
    std::string first = o.scene.empty() ? (e.buildList().empty() ? "" : e.buildList().front()) : o.scene;
    if (!e.loadScene(first)) {
        std::cerr << "housecat: scene \"" << first << "\" is not in the build\n";
        return kContentError;
    }
    // The load is carried out in a frame, so its error can be read only after this step.
    runner.stepFrame();
    if (!e.lastLoadError().empty()) {
        std::cerr << "housecat: " << e.lastLoadError() << "\n";
        return kContentError;
    }
    return kOk;
}

// Stops at the first line that fails. A quit asked for by the game ends the script early but still
// counts as kOk.
int playReplay(Engine& e, const RunOptions& o, const std::vector<ReplayCommand>& commands,
               ReplayRunner& runner) {
    std::string err;
    for (auto& c : commands) {
        if (e.quitRequested()) break;
        const bool ok = runner.run(c, err);
        // Tested before `ok`, so a line that fails because of a scene change gives kContentError
        // and not kFailed.
        if (runner.stopsOnLoadFailure() && !e.loadFailures().empty()) {
            std::cerr << "housecat: " << o.replay.string() << ":" << c.line << ": a scene change failed\n";
            runner.stepFrame();  // a refusal made by this line is handled at the frame's end
            return reportLoadFailures(e, runner);
        }
        if (!ok) {
            std::cerr << "housecat: " << o.replay.string() << ":" << c.line << ": " << err << "\n";
            return kFailed;
        }
    }
    return kOk;
}

// Steps at most 8 frames while a load is pending, so a fallback that never arrives cannot hang the
// run.
int reportLoadFailures(Engine& e, ReplayRunner& runner) {
    if (e.loadFailures().empty()) return kOk;
    // The game goes back to a scene that works; the dump should show it there.
    for (int i = 0; i < 8 && e.loadPending() && !e.quitRequested(); ++i) runner.stepFrame();
    for (const LoadFailure& f : e.loadFailures())
        std::cerr << "housecat: scene \"" << f.scene << "\" could not be loaded (from \"" << f.from
                  << "\"): " << f.reason << "\n";
    return kContentError;
}

int writeDump(Engine& e, const std::string& dest) {
    // Text that is not valid UTF-8 is replaced in the output; the default handler would throw and
    // lose the whole dump.
    std::string text = makeDump(e).dump(2, ' ', false, Json::error_handler_t::replace);
    if (dest == "-") {
        std::cout << text << "\n";
        return kOk;
    }
    std::ofstream out(dest);
    if (!out) {
        std::cerr << "housecat: cannot write dump " << dest << "\n";
        return kFailed;
    }
    out << text << "\n";
    return kOk;
}

int runHeadless(const RunOptions& o) {
    if (o.autoplay) return runAutoplay(o);
    log::setEcho(o.verbose ? log::Level::Info : log::Level::Warning);
    std::vector<ReplayCommand> commands;
    // Read before the session opens, so a bad script ends the run without loading any content.
    if (std::string err; !o.replay.empty() && !loadReplay(o.replay, commands, err)) {
        std::cerr << "housecat: " << err << "\n";
        return kBadArguments;
    }

    Random::seed(o.seed);
    GameSession session;
    std::string err;
    if (!session.open(o, err)) {
        std::cerr << "housecat: " << err << "\n";
        return kContentError;
    }
    Engine& e = session.engine();
    // Simulated time runs far faster than a worker thread prepares a scene: without this a
    // replay's waits would meet a background load at a different frame on every run.
    e.setSynchronousLoads(true);
    ReplayRunner runner(e, o.fixedDt);
    if (int rc = startFirstScene(e, o, runner); rc != kOk) return rc;
    int status = playReplay(e, o, commands, runner);
    // The limits apply only after a script that played without error; a failed one goes straight
    // to the dump.
    if (status == kOk) {
        // A total that includes the replay's own frames: with --frames 100 and 80 already run, 20
        // more follow, and none if the script went past 100. --seconds likewise is a point in
        // simulated time, not an extra span.
        if (o.frames) {
            while (static_cast<int64_t>(e.time().frameCount) < *o.frames && !runner.halted())
                runner.stepFrame();
        } else if (o.seconds) {
            runner.runUntil(*o.seconds);
        } else if (commands.empty()) {
            // With no script and no limit the run lasts one simulated second, 60 frames at the
            // default step.
            runner.runUntil(1.0);
        }
        status = reportLoadFailures(e, runner);
    }

    // Written after a failed replay as well, when it is most useful. If it cannot be written,
    // kFailed replaces the earlier status.
    if (!o.dump.empty() && writeDump(e, o.dump) != kOk) return kFailed;
    return status;
}

}  // namespace hc::app
