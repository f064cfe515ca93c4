/*
 * Keeps a timer as two stamps on a clock, so nothing has to tick it: Run stores the start and the
 * end, and the queries compare the present time with them. Stop makes doneAt negative, the mark by
 * which the queries tell a stopped timer.
 */
#include "game/gameplay/duration_timer.hpp"

#include "engine/core/engine.hpp"

namespace hc::game::App {

float DurationTimer::GetTime() const {
    return useFixedTime ? Time::fixedTime() : Time::time();
}

void DurationTimer::Run(float d) {
    float now = GetTime();
    doneAt = now + d;
    startedAt = now;
    duration = d;
}

bool DurationTimer::Done() const {
    // Without the sign test a stopped timer would read as done, since its -1 lies behind the
    // clock.
    return GetTime() >= doneAt && doneAt >= 0.0f;
}

bool DurationTimer::Running() const {
    return doneAt >= 0.0f;
}

bool DurationTimer::InProgress() const {
    return GetTime() < doneAt && doneAt >= 0.0f;
}

void DurationTimer::Stop() {
    doneAt = -1.0f;
}

float DurationTimer::GetProgress() const {
    if (!Running()) return 0.0f;
    float now = GetTime();
    if (doneAt < now) return 1.0f;
    // A zero-length run is done the moment it starts; dividing would give NaN.
    if (duration <= 0.0f) return 1.0f;
    // After Run(2) at 10 s, a call at 10.5 s gives 0.5 / 2 = 0.25.
    return (now - startedAt) / duration;
}

void DurationTimer::FakeDone(float fakeDuration) {
    float now = Time::time();
    duration = fakeDuration;
    startedAt = now - fakeDuration;
    doneAt = now;
}

}  // namespace hc::game::App
