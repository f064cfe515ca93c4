/*
 * Defines a component whose reflected fields and ops scene data can name, plus helpers that locate
 * and read the fixture files. FixtureEngine ties a content library on that folder to an engine:
 * the build list and scene source both come from the library. Its constructor body registers no
 * types, so a test whose scenes name Linker calls registerSceneTestTypes() itself.
 */
#pragma once
// Fixtures for the scene file tests: the fixture content folder and a component with a field of
// every kind scene data can hold.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/events.hpp"
#include "engine/scene/scene_loader.hpp"
#include "tests/engine/core/core_test_util.hpp"

namespace hc::test {

struct Linker : Component {
    enum class Mode { Off, Slow, Fast };
    Ref<GameObject> target, outside;
    Ref<Linker> peer;
    std::vector<Ref<GameObject>> items;
    EventList onHit;
    int count = 0;
    float speed = 0;
    std::string label;
    bool flag = false;
    Vec3 offset{0.0f};
    Color tint;
    Quat turn{1, 0, 0, 0};
    std::vector<float> sizes;
    Mode mode = Mode::Off;
    // Tally of the two ops: hit() followed by hitBy(3) leaves 4. reflect() registers no field for
    // it.
    int hits = 0;

    void hit() { ++hits; }
    void hitBy(int n) { hits += n; }
    static void reflect(TypeBuilder<Linker>& t) {
        t.field("target", &Linker::target)
            .field("outside", &Linker::outside)
            .field("peer", &Linker::peer)
            .field("items", &Linker::items)
            .field("onHit", &Linker::onHit)
            .field("count", &Linker::count)
            .field("speed", &Linker::speed)
            .field("label", &Linker::label)
            .field("flag", &Linker::flag)
            .field("offset", &Linker::offset)
            .field("tint", &Linker::tint)
            .field("turn", &Linker::turn)
            .field("sizes", &Linker::sizes)
            .field("mode", &Linker::mode)
            .op("hit", &Linker::hit)
            .op("hitBy", &Linker::hitBy);
    }
};

inline void registerSceneTestTypes() {
    registerTestTypes();
    registerType<Linker>("Linker");
}

inline std::filesystem::path fixtureDir() {
    return std::filesystem::path(HC_SOURCE_DIR) / "tests/engine/scene/fixtures";
}

// Binary mode keeps line endings as stored. A file that cannot be opened gives an empty string,
// the same as an empty file.
inline std::string readText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// An engine loading scenes from the fixture folder through a content library.
struct FixtureEngine {
    // Declared before the engine, so it is built first and destroyed last, because the engine's
    // scene source is made from it.
    ContentLibrary lib{fixtureDir()};
    Engine e;
    FixtureEngine() {
        std::string err;
        e.setBuildList(lib.readBuildList(err));
        e.setSceneSource(lib.makeSource());
    }
};

}  // namespace hc::test
