#pragma once
// GL tests skip only on machines declared to have no GL (HC_ALLOW_NO_GL=1). Everywhere else a
// window that cannot open is a failure, so a broken window path never passes as "skipped".
#include <gtest/gtest.h>

#include <cstdlib>

namespace hc::test {
inline bool glMayBeMissing() {
    const char* allow = std::getenv("HC_ALLOW_NO_GL");
    return allow && allow[0] == '1';
}
}  // namespace hc::test

// Skips or fails the running test with `why`.
#define HC_NO_GL(why)                                            \
    do {                                                         \
        if (::hc::test::glMayBeMissing()) GTEST_SKIP() << (why); \
        FAIL() << (why);                                         \
    } while (0)
