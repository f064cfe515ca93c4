/*
 * Checks the clock's three jobs: parsing ISO 8601 text with a zone, standing still or moving with
 * a supplied elapsed time once fixed, and converting between plain seconds and calendar fields.
 * The fixed clock outlives a single test, so the fixture releases it afterwards, even when an
 * assertion ends the test early.
 */
#include "engine/services/clock.hpp"

#include <gtest/gtest.h>

namespace hc::clock {
namespace {

class ClockTest : public ::testing::Test {
  protected:
    void TearDown() override { setFixed(std::nullopt); }
};

TEST_F(ClockTest, ParsesTimesWithTheirZones) {
    struct Case {
        const char* text;
        int64_t utcSeconds;
        int offset;
    };
    // The first three rows are one instant in three zones: 10:00 at +08:00, 02:00 at Z and 21:30
    // the day before at -04:30. The sign covers the minutes too, so -04:30 is -16200 seconds.
    const Case good[] = {
        {"2024-02-04T10:00:00+08:00", 1707012000, 8 * 3600},
        {"2024-02-04T02:00:00Z", 1707012000, 0},
        {"2024-02-03T21:30:00-04:30", 1707012000, -(4 * 3600 + 1800)},
        {"1970-01-01T00:00:00+00:00", 0, 0},
        {"2024-02-29T23:59:59+14:00", 1709200799, 14 * 3600},
    };
    for (const Case& c : good) {
        WallTime w;
        std::string error;
        ASSERT_TRUE(parseIso8601(c.text, w, error)) << c.text << ": " << error;
        EXPECT_EQ(w.utcMillis, c.utcSeconds * 1000) << c.text;
        EXPECT_EQ(w.offsetSeconds, c.offset) << c.text;
    }
    WallTime w;
    std::string error;
    ASSERT_TRUE(parseIso8601("2024-02-04T10:00:00.250+08:00", w, error));
    EXPECT_EQ(w.utcMillis, 1707012000250);

    // Covers a missing time or zone, dates that do not exist, hour 24, minute 60, a zone beyond
    // +14:00 or without its colon, trailing text, and a dot with no digits after it.
    for (const char* bad :
         {"", "2024-02-04", "2024-02-04T10:00:00", "2024-02-30T10:00:00Z", "2023-02-29T10:00:00Z",
          "2024-02-04T24:00:00Z", "2024-02-04T10:60:00Z", "2024-02-04T10:00:00+15:00",
          "2024-02-04T10:00:00+0800", "2024-02-04 10:00:00Z", "2024-02-04T10:00:00Zjunk",
          "2024-02-04T10:00:00.+08:00", "x024-02-04T10:00:00Z"}) {
        // Cleared so that a message left by the previous input cannot pass for this one's.
        error.clear();
        EXPECT_FALSE(parseIso8601(bad, w, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST_F(ClockTest, AFixedClockShowsItsZoneAndMovesWithTheRun) {
    WallTime start;
    std::string error;
    ASSERT_TRUE(parseIso8601("2024-02-04T23:59:58+08:00", start, error));
    double elapsed = 0;
    // The clock reads elapsed by reference, in seconds on top of start, so assigning the variable
    // is enough to move time.
    setFixed(start, [&] { return elapsed; });
    EXPECT_TRUE(isFixed());
    CivilTime c = localNow();
    EXPECT_EQ(c, (CivilTime{2024, 2, 4, 23, 59, 58, 0, 0}));  // a Sunday
    EXPECT_EQ(offsetAt(0), 8 * 3600) << "a fixed clock keeps its one zone, also for 1970";

    elapsed = 2.5;  // past midnight: the next day, a Monday
    c = localNow();
    EXPECT_EQ(c, (CivilTime{2024, 2, 5, 0, 0, 0, 500, 1}));
    EXPECT_EQ(now().utcMillis, start.utcMillis + 2500);

    setFixed(std::nullopt);
    EXPECT_FALSE(isFixed());
    EXPECT_GT(now().utcMillis, start.utcMillis);
}

TEST_F(ClockTest, PlainSecondsRoundTripAcrossYearsAndBeforeTheEpoch) {
    // Negative values need rounding down to the day: -1 belongs to the last second of 1969-12-31,
    // whereas rounding toward zero would put it in 1970.
    for (int64_t s : {int64_t{0}, int64_t{-1}, int64_t{951782400} /* 2000-02-29 */, int64_t{1735689599},
                      int64_t{-86400 * 365}}) {
        const CivilTime c = CivilTime::fromPlainSeconds(s);
        EXPECT_EQ(c.plainSeconds(), s) << s;
    }
    const CivilTime c = CivilTime::fromPlainSeconds(-1);
    EXPECT_EQ(c, (CivilTime{1969, 12, 31, 23, 59, 59, 0, 3}));  // a Wednesday
}

}  // namespace
}  // namespace hc::clock
