// libFuzzer entry for the scene loader: each input is tried as a scene file, or as a prefab file
// when built with HC_FUZZ_PREFAB=1 (the prefab target). Built only with clang and HC_FUZZ=ON (see
// CMakeLists.txt here).
#include <cstddef>
#include <cstdint>

#include "engine/core/log.hpp"
#include "tests/engine/scene/fuzz_body.hpp"

#ifndef HC_FUZZ_PREFAB
#define HC_FUZZ_PREFAB 0
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace hc;
    using namespace hc::test;
    static ContentLibrary* lib = [] {
        registerSceneTestTypes();
        log::setEnabled(false);
        return new ContentLibrary(fixtureDir());
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::string err = exerciseSceneText(*lib, text, HC_FUZZ_PREFAB != 0);
        // A refusal must say where; anything else is a finding.
        if (!err.empty() && err.rfind("fuzz.json: ", 0) != 0) __builtin_trap();
    }
    return 0;
}
