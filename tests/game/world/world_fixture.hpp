#pragma once
// A small level for the props: a floor, a stand-in cat that records the calls the props make,
// the clip names the props play, and the broken versions under fixtures/prefabs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/physics/physics_components.hpp"
#include "engine/render/render_components.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/services/prefs.hpp"
#include "game/world/register.hpp"

namespace hc::game::test {

// Every call a prop makes into the cat, in order.
inline std::vector<std::string>& catCalls() {
    // An inline function's static is one object across all the source files that include the
    // header. It outlives each test, which is why SetUp empties it.
    static std::vector<std::string> calls;
    return calls;
}
inline std::string joinedCalls() {
    std::string out;
    // The separator goes in front of every entry but the first: two calls give "cedulee cedulee",
    // and no calls give an empty string.
    for (auto& c : catCalls()) out += (out.empty() ? "" : " ") + c;
    return out;
}

// Stands in for the cat behaviour: answers the operations the props call, under its name.
struct StandInCat : Component {
    void odmena() { catCalls().push_back("odmena"); }
    void odmenaTV() { catCalls().push_back("odmenaTV"); }
    void pridatVazy() { catCalls().push_back("pridatVazy"); }
    void Food() { catCalls().push_back("Food"); }
    void rozbitMonitor() { catCalls().push_back("rozbitMonitor"); }
    void cedulee() { catCalls().push_back("cedulee"); }
    void odmenaVanoce() { catCalls().push_back("odmenaVanoce"); }
    void zapalitSklad() { catCalls().push_back("zapalitSklad"); }
    void BallFontana() { catCalls().push_back("BallFontana"); }
    void BallSlide() { catCalls().push_back("BallSlide"); }
    // Operations are bound by string, so a new one needs both a method that records it and an
    // entry here; the method alone is not reachable by name.
    static void reflect(TypeBuilder<StandInCat>& t) {
        t.op("odmena", &StandInCat::odmena)
            .op("odmenaTV", &StandInCat::odmenaTV)
            .op("pridatVazy", &StandInCat::pridatVazy)
            .op("Food", &StandInCat::Food)
            .op("rozbitMonitor", &StandInCat::rozbitMonitor)
            .op("cedulee", &StandInCat::cedulee)
            .op("odmenaVanoce", &StandInCat::odmenaVanoce)
            .op("zapalitSklad", &StandInCat::zapalitSklad)
            .op("BallFontana", &StandInCat::BallFontana)
            .op("BallSlide", &StandInCat::BallSlide);
    }
};

class WorldTest : public ::testing::Test {
  public:
    // Used both as the frame length and as the fixed physics step, so each frame advances time by
    // exactly one step. Tests that work out a velocity or an angle rely on this.
    static constexpr float kDt = 0.02f;

  protected:
    void SetUp() override {
        registerPhysicsTypes();
        registerAudioTypes();
        registerRenderTypes();
        registerAnimTypes();
        // Registered under a name other than its C++ type name; log messages and lookups by name
        // see "kockaskript".
        registerType<StandInCat>("kockaskript");
        registerWorldTypes();
        // 4410 mono samples at 44100 Hz last 0.1 s, and the same buffer serves all the clip names.
        std::vector<std::int16_t> samples(4410, 500);
        for (const char* n : {"vase_break", "glass_break", "tv_break", "balloon_pop", "food_knock"})
            AudioClips::add(n, AudioClip::fromSamples(n, samples, 1, 44100));

        Prefs::use(nullptr);
        // The wipe has to come before "single" is set, or it would remove that value too.
        Prefs::deleteAll();
        Prefs::setInt("single", 1);
        // A fixed seed makes random draws repeat from run to run.
        Random::seed(5);
        log::setEnabled(true);
        log::clearRecent();
        catCalls().clear();

        engine = std::make_unique<Engine>();
        addPhysics(*engine);
        addAudio(*engine, false);
        engine->activeScene().name = "dum1";
        engine->time().fixedDeltaTime = kDt;
        // The library is a member of the fixture and only its address is handed over, so TearDown
        // has to withdraw it before the fixture is destroyed.
        ContentLibrary::setCurrent(&library);

        floor = engine->createObject("floor");
        // Centred at -0.5 with a height of 1, the floor has its top surface at y = 0.
        floor->setPosition({0, -0.5f, 0});
        floor->addComponent<BoxCollider>()->size = {20, 1, 20};
        catRoot = engine->createObject("cat");
        catRoot->setPosition({5, 0.3f, 5});
        // The tag, collider and behaviour sit on the child model, while the root above it carries
        // the position that tests move and check.
        catModel = engine->createObject("model", catRoot);
        catModel->setTag("Player");
        catModel->addComponent<SphereCollider>()->radius = 0.3f;
        cat = catModel->addComponent<StandInCat>();
    }
    void TearDown() override {
        engine.reset();
        ContentLibrary::setCurrent(nullptr);
        Prefs::deleteAll();
    }

    Engine& e() { return *engine; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame(kDt);
    }
    // Adding 0.5 rounds to the nearest frame: 1.5 s gives 75. Plain truncation could lose a frame
    // when the float division lands just below a whole number.
    void seconds(float s) { frames(static_cast<int>(s / kDt + 0.5f)); }

    // A contact as the physics system reports it to the prop's side.
    static Collision hitBy(GameObject* other, Vec3 relativeVelocity) {
        Collision c;
        c.gameObject = other;
        // With a null object the collider and rigidbody keep their default values.
        if (other) {
            c.collider = other->getComponent<Collider>();
            c.rigidbody = other->getComponent<Rigidbody>();
        }
        c.relativeVelocity = relativeVelocity;
        return c;
    }
    // Something that is not the cat: a shelf, the floor, another prop.
    GameObject* thing(const std::string& name = "shelf") {
        GameObject* g = engine->createObject(name);
        // The corner opposite the cat, which stands at (5, 0.3, 5), so the two do not touch by
        // accident.
        g->setPosition({-5, 0, -5});
        g->addComponent<BoxCollider>();
        return g;
    }

    // Names of the clips sounding now.
    std::vector<std::string> playing() {
        std::vector<std::string> out;
        for (auto& s : engine->subsystems()) {
            // A new object for each subsystem keeps one dump from being counted again with the
            // next. A clip sounding twice is listed twice.
            Json j;
            s->dump(j);
            if (j.contains("audio"))
                for (auto& v : j["audio"]["playing"]) out.push_back(v["clip"].get<std::string>());
        }
        return out;
    }
    bool sounding(const std::string& clip) {
        auto p = playing();
        return std::find(p.begin(), p.end(), clip) != p.end();
    }
    static bool loggedContaining(const std::string& part) {
        for (auto& l : log::recent())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    // Declared before the engine, so it is destroyed after it.
    ContentLibrary library{HC_SOURCE_DIR "/tests/game/world/fixtures"};
    std::unique_ptr<Engine> engine;
    // Not owned: the objects belong to the engine, and these pointers dangle once TearDown resets
    // it.
    GameObject *floor = nullptr, *catRoot = nullptr, *catModel = nullptr;
    StandInCat* cat = nullptr;
};

}  // namespace hc::game::test
