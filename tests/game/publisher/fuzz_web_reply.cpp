// libFuzzer entry for web replies (the geolocation reply, the calendar's records). Built only
// with clang and HC_FUZZ=ON.
#include <cstddef>
#include <cstdint>

#include "engine/core/log.hpp"
#include "tests/game/publisher/web_reply_fuzz_body.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (hc::log::setEnabled(false), true);
    (void)quiet;
    std::string err = hc::test::exerciseWebReplyText(std::string(reinterpret_cast<const char*>(data), size));
    if (err.size() > 400) __builtin_trap();  // a refusal quotes at most a short excerpt
    return 0;
}
