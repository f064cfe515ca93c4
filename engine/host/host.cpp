/*
 * Carries calls by name to one process-wide host and brings the answers back later as messages to
 * scene objects. The bridge records a call and passes it on; the scripted host looks the method up
 * in its config and queues what it should answer. At the end of a frame the subsystem updates the
 * host, which posts the answers that are due. Exceptions are swallowed on both paths, so a failing
 * host cannot stop the game.
 */
#include "engine/host/host.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/input_limits.hpp"
#include "engine/core/log.hpp"

namespace hc {
namespace {
std::unique_ptr<Host> g_host;
std::vector<HostCall> g_calls;

// Calls made without an engine get time 0. The record is cut in bulk: the 10001st call removes the
// oldest 5000 and leaves 5001, so the costly shift is rare, but positions in the list do not stay
// fixed.
void record(const std::string& method, std::vector<std::string> args) {
    double t = Engine::current() ? Engine::current()->time().time : 0;
    g_calls.push_back({method, std::move(args), t});
    if (g_calls.size() > 10000) g_calls.erase(g_calls.begin(), g_calls.begin() + 5000);
}

// Recording comes first, so a call shows up in dumps even when there is no host or the host
// throws.
void safeCall(const std::string& method, const std::vector<std::string>& args) {
    record(method, args);
    if (!g_host) return;
    try {
        g_host->call(method, args);
    } catch (...) {
        // A host without the method, or one that fails, behaves as if nothing happened.
    }
}
}  // namespace

// The bridge owns the host. Replacing it destroys the old one along with its waiting answers; with
// null, calls are only recorded.
void HostBridge::setHost(std::unique_ptr<Host> host) {
    g_host = std::move(host);
}
Host* HostBridge::host() {
    return g_host.get();
}
void HostBridge::call(const std::string& method) {
    safeCall(method, {});
}
void HostBridge::call(const std::string& method, const std::string& a, const std::string& b,
                      const std::string& c) {
    safeCall(method, {a, b, c});
}
const std::vector<HostCall>& HostBridge::calls() {
    return g_calls;
}
void HostBridge::clearCalls() {
    g_calls.clear();
}

bool ScriptedHost::loadConfig(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot open host config";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return loadConfigText(text.str(), file.string(), error);
}

// The current config is replaced only at the very end, so text that fails to parse or is not an
// object leaves it as it was.
bool ScriptedHost::loadConfigText(const std::string& text, const std::string& label, std::string& error) {
    std::string why;
    Json j = parseJson(text, why);
    if (j.is_discarded()) {
        error = label + ": host config is not valid JSON: " + why;
        return false;
    }
    if (!j.is_object()) {
        error = label + ": host config must be an object of method names";
        return false;
    }
    for (auto it = j.begin(); it != j.end();) {
        if (std::string bad = checkEntry(it.key(), it.value()); !bad.empty()) {
            log::warn("{}: host config entry \"{}\" ignored: {}", label, excerpt(it.key()), bad);
            // erase() returns the entry after the removed one, so the loop must not advance again
            // here.
            it = j.erase(it);
        } else {
            ++it;
        }
    }
    config_ = std::move(j);
    return true;
}

// Nothing is checked on this path, which is why call() tests the shape of an entry again.
void ScriptedHost::setConfig(Json config) {
    config_ = std::move(config);
}

std::string ScriptedHost::checkEntry(const std::string& key, const Json& a) const {
    (void)key;
    if (a.is_null() || a.is_string()) return {};
    if (!a.is_object()) return "expected null, an answer text or {\"send\": [...]}";
    for (auto& [k, v] : a.items()) {
        if (k != "send") return "unknown key \"" + excerpt(k) + "\" (expected \"send\")";
        if (!v.is_array()) return "\"send\" must be an array of messages";
        for (size_t i = 0; i < v.size(); ++i) {
            const Json& m = v[i];
            const std::string at = "send[" + std::to_string(i) + "]: ";
            if (!m.is_object()) return at + "expected {\"object\", \"op\", \"arg\", \"after\"}";
            for (auto& [mk, mv] : m.items()) {
                if (mk == "object" || mk == "op" || mk == "arg") {
                    if (!mv.is_string()) return at + "\"" + mk + "\" must be a text";
                } else if (mk == "after") {
                    // Written as a negated comparison so that NaN is refused too; 0 and 3600
                    // themselves are allowed.
                    if (!mv.is_number() || !(mv.get<double>() >= 0) || mv.get<double>() > kMaxAfter)
                        return at + "\"after\" must be seconds from 0 to 3600";
                } else {
                    return at + "unknown key \"" + excerpt(mk) + "\"";
                }
            }
        }
    }
    return {};
}

void ScriptedHost::sendLater(std::string object, std::string op, std::string arg, float after) {
    // Only the first drop is logged here and update() reports the rest: five drops give this
    // warning and then "4 more".
    if (pending_.size() >= kMaxPending) {
        if (dropped_++ == 0)
            log::warn("host: more than {} answers waiting; dropping {} to \"{}\" (and any more this frame)",
                      kMaxPending, excerpt(op), excerpt(object));
        return;
    }
    // The clock moves only in update(), so the delay counts from the last update, not from the
    // exact moment of the call.
    pending_.push_back({std::move(object), std::move(op), std::move(arg), now_ + after});
}

void ScriptedHost::call(const std::string& method, const std::vector<std::string>& args) {
    log::info("host call {}({})", method, fmt::join(args, ", "));
    auto it = config_.find(method);
    if (it == config_.end() || it->is_null()) return;
    const Json& a = *it;
    if (a.is_string()) {
        // A registration: answer the element's callback with the configured text.
        if (args.size() == 3) sendLater(args[0], args[1], a.get<std::string>());
        return;
    }
    if (a.is_object() && a.contains("send") && a["send"].is_array()) {
        for (auto& s : a["send"]) {
            if (!s.is_object()) continue;
            // Missing names fall back to the registration's own: {"send": [{"arg": "x"}]} answers
            // the caller's callback. A call without three arguments has no such default, and a
            // message lacking either name is skipped.
            std::string obj = s.value("object", args.size() == 3 ? args[0] : std::string());
            std::string op = s.value("op", args.size() == 3 ? args[1] : std::string());
            std::string arg = s.value("arg", std::string());
            float after = s.contains("after") && s["after"].is_number() ? s["after"].get<float>() : 0.0f;
            after = after >= 0 ? std::min(after, kMaxAfter) : 0.0f;  // NaN too
            if (!obj.empty() && !op.empty()) sendLater(obj, op, arg, after);
        }
    }
}

void ScriptedHost::update(Engine& e) {
    // Host answers are timed on unscaled time: a paused game still gets them.
    now_ = e.time().unscaledTime;
    if (dropped_ > 1) log::warn("host: {} more answers dropped", dropped_ - 1);
    dropped_ = 0;
    for (auto& p : pending_)
        if (p.due <= now_) {
            e.postMessage(p.object, p.op, p.arg);
            // Marks the answer as sent; removal waits until the loop is over. Answers due in the
            // same frame go out in the order they were queued, not by due time.
            p.due = -1;
        }
    std::erase_if(pending_, [](const Pending& p) { return p.due < 0; });
}

void HostSubsystem::endFrame() {
    if (Host* h = HostBridge::host()) {
        try {
            h->update(engine_);
        } catch (...) {
        }
    }
}

void HostSubsystem::dump(Json& out) {
    Json calls = Json::array();
    for (auto& c : HostBridge::calls())
        calls.push_back({{"method", c.method}, {"args", c.args}, {"time", c.time}});
    out["hostCalls"] = std::move(calls);
}

}  // namespace hc
