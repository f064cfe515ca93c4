#pragma once
// The native host: methods called by name with no arguments or three strings; answers come
// back as messages to named scene objects. Every failure is swallowed.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"

namespace hc {

struct HostCall {
    std::string method;
    std::vector<std::string> args;
    double time = 0;  // simulated time of the call
};

class Host {
  public:
    virtual ~Host() = default;
    // May throw; the bridge swallows it.
    virtual void call(const std::string& method, const std::vector<std::string>& args) = 0;
    virtual void update(Engine&) {}
};

// Answers from a config: {"Method": answer}, where for a three-string registration the
// answer is a string sent back to (object name, callback) of the call, and for any call it
// may be {"send": [{"object": "ADSS", "op": "RVCallBack", "arg": "", "after": 0.5}]}.
// Without an entry (or with null) the host answers nothing, like a host lacking the method.
class ScriptedHost : public Host {
  public:
    ScriptedHost() = default;
    explicit ScriptedHost(Json config) : config_(std::move(config)) {}
    // Loads a config file; false and an error text when it is not JSON or not an object.
    // Entries of the wrong shape are dropped with a warning naming the entry.
    bool loadConfig(const std::filesystem::path& file, std::string& error);
    // The same from text; `label` names it in errors and warnings.
    bool loadConfigText(const std::string& text, const std::string& label, std::string& error);
    void setConfig(Json config);
    // Empty when `value` is a well-formed entry `key`, else what is wrong with it.
    virtual std::string checkEntry(const std::string& key, const Json& value) const;
    const Json& config() const { return config_; }

    void call(const std::string& method, const std::vector<std::string>& args) override;
    void update(Engine& e) override;

    // Tests: send a message as the host would.
    void sendLater(std::string object, std::string op, std::string arg, float after = 0);
    size_t pendingCount() const { return pending_.size(); }

    // Answers waiting at once; more are dropped (with a log line), so an answer that makes
    // the game call the host again cannot grow without end.
    static constexpr size_t kMaxPending = 1024;
    static constexpr float kMaxAfter = 3600;

  protected:
    struct Pending {
        std::string object, op, arg;
        double due;
    };
    Json config_ = Json::object();
    std::vector<Pending> pending_;
    double now_ = 0;
    size_t dropped_ = 0;
};

// Process-wide access to the host, plus a record of every call for dumps and tests.
class HostBridge {
  public:
    static void setHost(std::unique_ptr<Host> host);
    static Host* host();
    static void call(const std::string& method);
    static void call(const std::string& method, const std::string& a, const std::string& b,
                     const std::string& c);
    static const std::vector<HostCall>& calls();
    static void clearCalls();
};

// Runs the host's pending answers once per frame.
class HostSubsystem : public Subsystem {
  public:
    explicit HostSubsystem(Engine& e) : engine_(e) {}
    void endFrame() override;
    void dump(Json& out) override;

  private:
    Engine& engine_;
};

}  // namespace hc
