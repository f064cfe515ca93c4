#pragma once
// A small deterministic synthesizer: oscillators, envelopes, filters, noise, instrument and drum voices,
// reverb, delay and a soft master limiter, all at 44.1 kHz in float.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace hc::content::synth {

inline constexpr int kRate = 44100;
inline constexpr float kDt = 1.0f / kRate;
inline constexpr double kPi = 3.14159265358979323846;

// Our own generator (the standard distributions differ between libraries; the audio must not).
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    std::uint32_t next() {
        s_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = s_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
    }
    float uniform() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }  // [0, 1)
    float bipolar() { return uniform() * 2.0f - 1.0f; }                                 // [-1, 1)
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }

  private:
    std::uint64_t s_;
};

// sin(2*pi*phase) from a table; phase in cycles, any value.
float sine(double phase);
inline float midiHz(float midi) {
    return 440.0f * std::exp2((midi - 69.0f) / 12.0f);
}
inline float dbGain(float db) {
    return std::pow(10.0f, db / 20.0f);
}

// Attack, decay to sustain, release after the gate; times in seconds.
struct Adsr {
    float a = 0.005f, d = 0.1f, s = 1.0f, r = 0.1f;
    float at(float t, float gate) const;
};

// Topology-preserving state-variable filter.
class Svf {
  public:
    void set(float hz, float q);
    struct Out {
        float lp, bp, hp;
    };
    Out run(float x) {
        const float v3 = x - ic2_;
        const float v1 = a1_ * ic1_ + a2_ * v3;
        const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2.0f * v1 - ic1_;
        ic2_ = 2.0f * v2 - ic2_;
        return {v2, v1, x - k_ * v1 - v2};
    }
    float lp(float x) { return run(x).lp; }
    float bp(float x) { return run(x).bp; }
    float hp(float x) { return run(x).hp; }

  private:
    float g_ = 0, k_ = 1, a1_ = 0, a2_ = 0, a3_ = 0, ic1_ = 0, ic2_ = 0;
};

struct OnePole {
    float a = 0, z = 0;
    void set(float hz) { a = std::exp(-2.0f * static_cast<float>(kPi) * hz / kRate); }
    float lp(float x) { return z = x + a * (z - x); }
    float hp(float x) { return x - lp(x); }
};

// Band-limited sawtooth (polyBLEP); phase in cycles 0..1, inc in cycles per sample.
float blepSaw(double phase, double inc);

struct Stereo {
    std::vector<float> l, r;
    std::size_t frames() const { return l.size(); }
    void resize(std::size_t n) {
        l.resize(n, 0.0f);
        r.resize(n, 0.0f);
    }
    // Adds a mono signal at `at` with constant-power pan -1..1; samples past the end are dropped.
    void addMono(std::size_t at, const std::vector<float>& x, float gain, float pan);
    void add(const Stereo& o, float gain = 1.0f);
};

enum class Voice {
    EPiano,
    Pluck,
    NylonGuitar,
    Harp,
    Pizzicato,
    Bell,
    Celesta,
    Glock,
    MusicBox,
    Marimba,
    Vibes,
    Flute,
    Clarinet,
    Calliope,
    Organ,
    Pad,
    WarmPad,
    Bass,
    UprightBass,
    Tuba,
    Kick,
    Snare,
    Brush,
    HatClosed,
    HatOpen,
    Shaker,
    Rim,
    Tambourine,
    SleighBell,
    Triangle,
    Crash,
    WoodBlock,
    Conga,
    Bird
};

// Renders one note of `voice` into `out` (resized to gate + release tail). `hz` is ignored by drums
// except as a gentle tuning; `velocity` is 0..1.
void renderVoice(Voice voice, float hz, float gate, float velocity, Rng& rng, std::vector<float>& out);

// Freeverb-style stereo reverb of a mono send; returns the wet signal only.
Stereo reverb(const std::vector<float>& in, float roomSize, float damping, float width = 1.0f);
// Ping-pong echo of a mono send; returns the echoes only.
Stereo pingPong(const std::vector<float>& in, float seconds, float feedback, float lowpassHz);
// DC removal, normalising to `targetRms` (0 keeps the level), then a look-ahead limiter to `ceiling`.
void master(Stereo& buf, float targetRms, float ceiling);
// Normalises a mono buffer to `peak`, with short fades at both ends against clicks.
void finishMono(std::vector<float>& x, float peak);

AudioClip toClip(std::string name, const Stereo& buf);
AudioClip toClip(std::string name, const std::vector<float>& mono);

}  // namespace hc::content::synth
