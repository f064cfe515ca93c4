// libFuzzer entry for host configs. Built only with clang and HC_FUZZ=ON.
#include <cstddef>
#include <cstdint>

#include "engine/core/log.hpp"
#include "tests/engine/host/host_config_fuzz_body.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (hc::log::setEnabled(false), true);
    (void)quiet;
    std::string err =
        hc::test::exerciseHostConfigText(std::string(reinterpret_cast<const char*>(data), size));
    if (!err.empty() && err.rfind("fuzz.json: ", 0) != 0) __builtin_trap();
    return 0;
}
