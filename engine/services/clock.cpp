/*
 * Supplies the current instant and its zone offset, from the system or from a fixed start that a
 * callback moves forward, and converts between instants, calendar readings and ISO 8601 text. The
 * readers check one mutex-guarded optional: while it is set, the system clock and zone are not
 * consulted. Local readings are made by adding the offset to UTC seconds and splitting the sum as
 * if it were UTC; parsing goes the other way and subtracts the offset.
 */
#include "engine/services/clock.hpp"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

namespace hc::clock {
namespace {

using namespace std::chrono;

struct Fixed {
    WallTime start;
    std::function<double()> elapsed;
};
std::mutex g_mutex;
std::optional<Fixed> g_fixed;

// Rounds toward negative infinity, where plain division truncates toward zero. For -1 ms,
// floorDiv(-1, 1000) is -1, leaving 999 ms as the remainder, so instants before 1970 still split
// into a non-negative rest. Expects b to be non-zero.
int64_t floorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

int systemOffsetAt(int64_t utcSeconds) {
    const std::time_t t = static_cast<std::time_t>(utcSeconds);
    std::tm tm{};
    // A failed conversion falls back to offset 0, that is UTC.
    if (!localtime_r(&t, &tm)) return 0;
    return static_cast<int>(tm.tm_gmtoff);
}

// Reads exactly n decimal digits, with no sign or spaces. On failure out may hold a partial value,
// so callers must test the result first.
bool digits(std::string_view s, size_t at, size_t n, int& out) {
    if (at + n > s.size()) return false;
    out = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

}  // namespace

int64_t CivilTime::plainSeconds() const {
    const sys_days d =
        year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                       std::chrono::day{static_cast<unsigned>(day)}};
    // The day count is widened before multiplying, since a 32-bit product would overflow in 2038.
    // millis and weekday play no part.
    return static_cast<int64_t>(d.time_since_epoch().count()) * 86400 + hour * 3600 + minute * 60 + second;
}

CivilTime CivilTime::fromPlainSeconds(int64_t seconds, int millis) {
    const int64_t days = floorDiv(seconds, 86400);
    // Lies in 0..86399 even for negative input: -1 gives day -1 and rest 86399, which reads
    // 1969-12-31 23:59:59.
    const int64_t rest = seconds - days * 86400;
    const sys_days d{std::chrono::days{days}};
    const year_month_day ymd{d};
    CivilTime c;
    c.year = static_cast<int>(ymd.year());
    c.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    c.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    c.hour = static_cast<int>(rest / 3600);
    c.minute = static_cast<int>(rest / 60 % 60);
    c.second = static_cast<int>(rest % 60);
    c.millis = millis;
    c.weekday = static_cast<int>(std::chrono::weekday{d}.c_encoding());
    return c;
}

WallTime now() {
    std::lock_guard lock(g_mutex);
    if (g_fixed) {
        WallTime w = g_fixed->start;
        if (g_fixed->elapsed) {
            // Runs with g_mutex held, so the callback must not call back into this clock: the
            // mutex is not recursive. Negative, NaN or infinite results leave the clock at its
            // start.
            const double s = g_fixed->elapsed();
            if (std::isfinite(s) && s > 0) w.utcMillis += static_cast<int64_t>(std::floor(s * 1000.0));
        }
        return w;
    }
    const int64_t ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return {ms, systemOffsetAt(floorDiv(ms, 1000))};
}

int offsetAt(int64_t utcSeconds) {
    {
        std::lock_guard lock(g_mutex);
        if (g_fixed) return g_fixed->start.offsetSeconds;
    }
    return systemOffsetAt(utcSeconds);
}

CivilTime toLocal(int64_t utcMillis) {
    const int64_t secs = floorDiv(utcMillis, 1000);
    return CivilTime::fromPlainSeconds(secs + offsetAt(secs), static_cast<int>(utcMillis - secs * 1000));
}

CivilTime localNow() {
    // Instant and offset come from one now() call, so a concurrent setFixed cannot mix two clocks
    // in one reading.
    const WallTime w = now();
    const int64_t secs = floorDiv(w.utcMillis, 1000);
    return CivilTime::fromPlainSeconds(secs + w.offsetSeconds, static_cast<int>(w.utcMillis - secs * 1000));
}

// The callback is kept until the next setFixed, so whatever it refers to must live that long.
void setFixed(std::optional<WallTime> start, std::function<double()> elapsedSeconds) {
    std::lock_guard lock(g_mutex);
    if (start)
        g_fixed = Fixed{*start, std::move(elapsedSeconds)};
    else
        g_fixed.reset();
}

bool isFixed() {
    std::lock_guard lock(g_mutex);
    return g_fixed.has_value();
}

bool parseIso8601(std::string_view s, WallTime& out, std::string& error) {
    // YYYY-MM-DDTHH:MM:SS[.fff](Z|+HH:MM|-HH:MM)
    int y, mo, d, h, mi, se;
    if (!(digits(s, 0, 4, y) && s.size() > 4 && s[4] == '-' && digits(s, 5, 2, mo) && s.size() > 7 &&
          s[7] == '-' && digits(s, 8, 2, d) && s.size() > 10 && (s[10] == 'T' || s[10] == 't') &&
          digits(s, 11, 2, h) && s.size() > 13 && s[13] == ':' && digits(s, 14, 2, mi) && s.size() > 16 &&
          s[16] == ':' && digits(s, 17, 2, se))) {
        error = "expected a time such as 2024-02-04T10:00:00+08:00";
        return false;
    }
    // The checks above guarantee at least 19 characters.
    size_t i = 19;
    int millis = 0;
    if (i < s.size() && s[i] == '.') {
        size_t start = ++i;
        int scale = 100;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            // Digits past the third add nothing because scale has reached 0: .5 gives 500, .1239
            // gives 123.
            millis += (s[i] - '0') * scale;
            scale /= 10;
            ++i;
        }
        if (i == start) {
            error = "a decimal point needs digits after it";
            return false;
        }
    }
    int offset = 0;
    if (i < s.size() && (s[i] == 'Z' || s[i] == 'z') && i + 1 == s.size()) {
        offset = 0;
    } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        int oh, om;
        if (!(digits(s, i + 1, 2, oh) && s.size() > i + 3 && s[i + 3] == ':' && digits(s, i + 4, 2, om) &&
              i + 6 == s.size())) {
            error = "the zone offset must be written +HH:MM or -HH:MM";
            return false;
        }
        if (oh > 14 || om > 59 || (oh == 14 && om > 0)) {
            error = "the zone offset lies beyond -14:00 .. +14:00";
            return false;
        }
        offset = (oh * 3600 + om * 60) * (s[i] == '-' ? -1 : 1);
    } else {
        error = "the time needs a zone: Z or an offset such as +08:00";
        return false;
    }
    const year_month_day ymd{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(mo)},
                             std::chrono::day{static_cast<unsigned>(d)}};
    // Must precede plainSeconds, which does no checking. ok() knows month lengths and leap years,
    // so 2023-02-29 is refused, as is a leap second written :60.
    if (!ymd.ok() || h > 23 || mi > 59 || se > 59) {
        error = "no such date or time of day";
        return false;
    }
    CivilTime c;
    c.year = y;
    c.month = mo;
    c.day = d;
    c.hour = h;
    c.minute = mi;
    c.second = se;
    // 10:00:00+08:00 loses 28800 seconds and becomes 02:00:00 UTC. out is written only here, so a
    // failed parse leaves it unchanged.
    out.utcMillis = (c.plainSeconds() - offset) * 1000 + millis;
    out.offsetSeconds = offset;
    return true;
}

}  // namespace hc::clock
