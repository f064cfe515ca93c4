// libFuzzer entry for the profile file: each input is written as the profile and opened as the tool
// and the game open it. Built only with clang and HC_FUZZ=ON (see CMakeLists.txt here).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/engine/services/profile_fuzz_body.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    // A folder of its own, in memory when the machine has a tmpfs: every input is written and synced.
    static const fs::path dir = [] {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "hc_fuzz_profile_XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        return fs::path(pattern);
    }();
    std::string problem;
    const auto outcome = hc::testing::exerciseProfileBytes(
        dir, std::string_view(reinterpret_cast<const char*>(data), size), &problem);
    if (outcome == hc::testing::ProfileFuzzOutcome::Broken) {
        std::fprintf(stderr, "profile fuzz finding: %s\n", problem.c_str());
        __builtin_trap();
    }
    return 0;
}
