#pragma once
// The wall clock and time zone that every date rule of the game reads (the sign-in day, the
// stamina refill, the advertising calendar). It is the system's, unless a run fixes it: then it
// starts at the given instant in the given zone offset and moves on with the run's own time, so
// a replay that depends on the date plays the same on any day and any machine.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace hc::clock {

// An instant (milliseconds since 1970-01-01 00:00 UTC) and the zone offset in force there.
struct WallTime {
    int64_t utcMillis = 0;
    int offsetSeconds = 0;
};

// A plain clock reading, without zone: what the device's clock shows.
struct CivilTime {
    int year = 1970, month = 1, day = 1;  // month 1..12, day 1..31
    int hour = 0, minute = 0, second = 0, millis = 0;
    int weekday = 4;  // 0 Sunday .. 6 Saturday

    // Seconds of this reading counted as if it were UTC (the reading's own position on a
    // zone-less timeline); readings compare and subtract through it.
    int64_t plainSeconds() const;
    static CivilTime fromPlainSeconds(int64_t seconds, int millis = 0);
    bool operator==(const CivilTime&) const = default;
};

// Now, as the device sees it.
WallTime now();
// The local clock reading now.
CivilTime localNow();
// The zone offset in force at an instant (a fixed clock keeps its one offset).
int offsetAt(int64_t utcSeconds);
// The local reading of an instant in the zone in force then.
CivilTime toLocal(int64_t utcMillis);

// Fixes the clock at `start`; afterwards it advances by `elapsedSeconds()` (the run's time;
// null keeps it standing). nullopt returns to the system clock and zone.
void setFixed(std::optional<WallTime> start, std::function<double()> elapsedSeconds = {});
bool isFixed();

// "2024-02-04T10:00:00+08:00", "2024-02-04T02:00:00Z", fractions of a second allowed. False with
// a reason when the text is not such a time or names an impossible date or offset.
bool parseIso8601(std::string_view text, WallTime& out, std::string& error);

}  // namespace hc::clock
