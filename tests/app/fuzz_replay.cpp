// libFuzzer entry for replay scripts. Built only with clang and HC_FUZZ=ON.
#include <cstddef>
#include <cstdint>

#include "engine/core/log.hpp"
#include "tests/app/replay_fuzz_body.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (hc::log::setEnabled(false), true);
    (void)quiet;
    std::string err = hc::test::exerciseReplayText(std::string(reinterpret_cast<const char*>(data), size));
    // A refusal must say where; anything else is a finding.
    if (!err.empty() && err.rfind("fuzz.txt:", 0) != 0) __builtin_trap();
    return 0;
}
