#pragma once
// A small run/done timer on the frame clock, or on the physics-step clock when `useFixedTime`.
namespace hc::game::App {

class DurationTimer {
  public:
    explicit DurationTimer(bool useFixed = false) : useFixedTime(useFixed) {}

    // Starts (or restarts) the timer: done `duration` seconds from now.
    void Run(float duration);
    bool Done() const;        // the clock has reached doneAt (never before the first Run)
    bool Running() const;     // run and not stopped, whether done or not
    bool InProgress() const;  // running and not yet done
    void Stop();
    float GetTime() const;  // the clock this timer reads
    // 0 when not running, 1 once done, else the elapsed share of the duration.
    float GetProgress() const;
    // Marks the timer as having just finished a run of `fakeDuration`, always on the frame clock.
    void FakeDone(float fakeDuration);

    bool useFixedTime = false;
    float doneAt = -1.0f;  // -1 while not running
    float startedAt = 0.0f;
    float duration = 0.0f;
};

}  // namespace hc::game::App
