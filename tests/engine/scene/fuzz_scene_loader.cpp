// libFuzzer entry for the scene loader; each input is tried as a scene file and as a prefab file.
// Built only with clang and HC_FUZZ=ON (see CMakeLists.txt here).
#include <cstddef>
#include <cstdint>

#include "engine/core/log.hpp"
#include "tests/engine/scene/fuzz_body.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace hc;
    using namespace hc::test;
    static ContentLibrary* lib = [] {
        registerSceneTestTypes();
        log::setEnabled(false);
        return new ContentLibrary(fixtureDir());
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    for (bool isPrefab : {false, true}) {
        std::string err = exerciseSceneText(*lib, text, isPrefab);
        // A refusal must say where; anything else is a finding.
        if (!err.empty() && err.rfind("fuzz.json: ", 0) != 0) __builtin_trap();
    }
    return 0;
}
