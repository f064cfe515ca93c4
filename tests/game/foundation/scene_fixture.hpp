#pragma once
// An engine that loads the small scenes under fixtures/ by name, with a gate that can hold a
// background load in its preparation so a test sees the progress before the scene changes.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/ui/widgets.hpp"
#include "game/foundation/register.hpp"

namespace hc::game::test {

class GatedSource : public SceneSource {
  public:
    GatedSource(std::unique_ptr<SceneSource> inner, std::shared_future<void> open)
        : inner_(std::move(inner)), open_(std::move(open)) {}
    std::unique_ptr<PreparedScene> prepare(const std::string& name, std::string& error) override {
        if (held) open_.wait();
        return inner_->prepare(name, error);
    }
    std::atomic<bool> held{false};

  private:
    std::unique_ptr<SceneSource> inner_;
    std::shared_future<void> open_;
};

// Six quiet tracks `prefix`0..5, `seconds` long.
inline void addTracks(const std::string& prefix, float seconds) {
    std::vector<std::int16_t> samples(static_cast<size_t>(8000 * seconds), 200);
    for (int i = 0; i < 6; ++i) {
        std::string n = prefix + std::to_string(i);
        AudioClips::add(n, AudioClip::fromSamples(n, samples, 1, 8000));
    }
}

class SceneEngine {
  public:
    static constexpr float kDt = 0.02f;

    SceneEngine() : lib_(HC_SOURCE_DIR "/tests/game/foundation/fixtures") {
        registerUiTypes();
        registerAudioTypes();
        registerFoundationTypes();
        addTracks("t", 10.0f);  // the fixture scenes' music
        Random::seed(11);
        log::setEnabled(true);
        log::clearRecent();
        engine = std::make_unique<Engine>();
        addAudio(*engine, false);
        engine->time().fixedDeltaTime = kDt;
        std::string error;
        engine->setBuildList(lib_.readBuildList(error));
        if (!error.empty()) throw std::runtime_error(error);
        auto gated = std::make_unique<GatedSource>(lib_.makeSource(), opened_);
        source = gated.get();
        engine->setSceneSource(std::move(gated));
    }
    ~SceneEngine() {
        open();
        engine.reset();
    }

    Engine& e() { return *engine; }
    const std::string& scene() const { return engine->activeScene().name; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame(kDt);
    }
    void seconds(float s) { frames(static_cast<int>(s / kDt + 0.5f)); }
    // Runs frames until `done` holds, for at most `limit` frames or, while a background load
    // is being prepared, a few seconds of real time; returns whether it did.
    template <class F>
    bool until(F done, int limit = 500) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int i = 0; !done(); ++i) {
            const bool loading = engine->loadPending();
            if (i >= limit && !loading) break;
            if (std::chrono::steady_clock::now() > deadline) break;
            if (loading) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            engine->frame(kDt);
        }
        return done();
    }

    // Background loads wait in their preparation until open() (or the end of the test).
    void hold() { source->held = true; }
    void open() {
        if (!isOpen_) gate_.set_value();
        isOpen_ = true;
    }

    static bool logged(const std::string& line) {
        auto r = log::recent();
        return std::find(r.begin(), r.end(), line) != r.end();
    }
    static bool loggedContaining(const std::string& part) {
        for (auto& l : log::recent())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    std::unique_ptr<Engine> engine;
    GatedSource* source = nullptr;

  private:
    ContentLibrary lib_;
    std::promise<void> gate_;
    std::shared_future<void> opened_ = gate_.get_future().share();
    bool isOpen_ = false;
};

}  // namespace hc::game::test
