/*
 * Synthesises instrument notes, drums and effects as float samples and turns them into 16-bit
 * clips. renderVoice clears and fills a mono buffer for one note, using the shared generators
 * above it or a loop of its own. Notes can then be panned into a Stereo buffer with addMono, sent
 * through reverb or pingPong, which return just the effect signal, and levelled by master. A
 * single mono sound can go through finishMono instead, and toClip comes last because it rounds and
 * clips. Phases are counted in cycles, not radians, and envelope times in seconds.
 */
#include "content/audio/synth.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <deque>

namespace hc::content::synth {
namespace {

constexpr int kTableBits = 12;
// Must stay a power of two, because sine() wraps its index with a bit mask of kTableSize - 1.
constexpr int kTableSize = 1 << kTableBits;

// The extra last entry repeats the start of the cycle, so interpolation can read i + 1 at i = 4095
// without wrapping.
std::array<float, kTableSize + 1> makeSineTable() {
    std::array<float, kTableSize + 1> t{};
    for (int i = 0; i <= kTableSize; ++i) t[i] = static_cast<float>(std::sin(2.0 * kPi * i / kTableSize));
    return t;
}
// Filled during static initialisation, so sine() must not be called from a static initialiser in
// another source file, which may run before this one.
const std::array<float, kTableSize + 1> kSineTable = makeSineTable();

// floor() by truncation: the baseline x86-64 target has no rounding instruction, and the library call
// showed up in every oscillator.
inline std::int64_t floorToInt(double x) {
    // The cast rounds towards zero, which is one too high for negative fractions: -1.25 gives -1,
    // and the comparison below corrects it to -2. Exact integers such as -2.0 are left alone.
    const auto i = static_cast<std::int64_t>(x);
    return x < static_cast<double>(i) ? i - 1 : i;
}

// The added sample means that zero or negative durations still give a buffer of length 1, so
// buffers sized here are never empty.
std::size_t samplesFor(float seconds) {
    return static_cast<std::size_t>(std::max(0.0f, seconds) * kRate) + 1;
}

// e^x for x <= 0 from a polynomial for 2^fraction and the exponent bits: envelopes call it per sample,
// and std::exp there dominated the render time.
inline float fastExp(float x) {
    // Keeps the exponent field valid: at x = -87, y is about -125.5 and floors to -126, which
    // gives a biased exponent of 1, the lowest for a normal float.
    if (x < -87.0f) return 0.0f;
    // Multiplying by 1/ln 2 turns e^x into 2^y. For x = -1, y is -1.4427, so whole = -2 and f =
    // 0.5573; the polynomial gives about 1.4715, and a quarter of that is 0.3679.
    const float y = x * 1.44269504f;
    const auto whole = static_cast<float>(floorToInt(y));
    const float f = y - whole;
    const float p = 1.0f + f * (0.69314718f +
                                f * (0.24022650f + f * (0.05550411f + f * (0.00961813f + f * 0.00133336f))));
    const auto bits = static_cast<std::uint32_t>(static_cast<int>(whole) + 127) << 23;
    return p * std::bit_cast<float>(bits);
}

// Exponential decay e^(-rate*t).
inline float decay(float rate, float t) {
    return fastExp(-rate * t);
}

// ratio multiplies the note's frequency, amp is the starting level, and decayRate is the rate in
// e^(-rate*t), so a larger value dies away sooner.
struct Partial {
    float ratio, amp, decayRate;
};

// Struck or plucked tone made of decaying partials, with a damper after the gate.
void partials(std::vector<float>& out, float hz, float gate, float vel, std::initializer_list<Partial> ps,
              float ring, float damp, float attack = 0.001f) {
    // Very short gates are counted as 0.05 s for the length, so even a brief tap leaves room for
    // the ring.
    const float total = std::max(gate, 0.05f) + ring;
    out.assign(samplesFor(total), 0.0f);
    for (const Partial& p : ps) {
        const double inc = static_cast<double>(hz) * p.ratio / kRate;
        if (inc >= 0.45) continue;  // above Nyquist: skip rather than alias
        double ph = 0;
        // The decays as per-sample factors; the damper takes over from the gate on.
        const float held = fastExp(-p.decayRate * kDt);
        // Multiplying the factors adds the rates: a partial with decay 1.8 and damp 6 falls at 7.8
        // per second after the gate.
        const float damped = held * fastExp(-damp * kDt);
        // A negative gate is raised to zero first, since converting a negative float to an
        // unsigned type is undefined.
        const auto gateEnd = static_cast<std::size_t>(std::max(gate, 0.0f) * kRate);
        float a = p.amp;
        for (std::size_t i = 0; i < out.size(); ++i) {
            // Stops once the partial is about 100 dB below full scale; the rest of the buffer
            // already holds zeros or the other partials. Doing so saves most work on high
            // partials, which decay fastest.
            if (a < 1e-5f && static_cast<float>(i) * kDt > attack) break;
            out[i] += a * sine(ph);
            a *= i < gateEnd ? held : damped;
            ph += inc;
        }
    }
    // The attack ramp is applied once to the finished sum. If it is shorter than one sample, att
    // is 0 and the loop body, with its division, never runs.
    const auto att = static_cast<std::size_t>(attack * kRate);
    for (std::size_t i = 0; i < std::min(att, out.size()); ++i) out[i] *= static_cast<float>(i) / att;
    for (float& x : out) x *= vel;
}

// Karplus-Strong string with a fractional-delay all-pass for tuning.
struct StringParams {
    float brightness;  // 0..1, colour of the pluck
    float t60;         // seconds to fade by 60 dB while held
    float release;     // seconds to fade after the gate
    float pick;        // pick position 0..0.5 (comb in the excitation)
    float body;        // output low-pass in Hz
};

// A delay line of about one period is filled with shaped noise and read round and round. Each trip
// averages neighbouring samples, which removes high harmonics first, then applies the tuning
// all-pass and a loss factor. hz must be positive and gate must not be negative.
void karplus(std::vector<float>& out, float hz, float gate, float vel, Rng& rng, const StringParams& sp) {
    const float total = std::max(gate, 0.02f) + sp.release;
    out.assign(samplesFor(std::min(total, gate + sp.release)), 0.0f);
    const float period = kRate / hz;
    // The two-point average in the loop adds half a sample of delay, so it is taken off here. At
    // 44.1 kHz and 440 Hz the period is 100.227, leaving 99.727: n = 99 and frac = 0.727.
    float loopDelay = period - 0.5f;
    int n = static_cast<int>(std::floor(loopDelay));
    float frac = loopDelay - n;
    // Keeps frac between 0.1 and 1.1. Near zero, c would approach 1 and the all-pass would ring on
    // the edge of stability; 99.05 therefore becomes n = 98 and frac = 1.05, with c about -0.024.
    if (frac < 0.1f) {
        n -= 1;
        frac += 1.0f;
    }
    // Very high notes could otherwise give an empty or negative length. Once this limit applies,
    // the pitch no longer follows hz.
    n = std::max(n, 2);
    // Coefficient of a first-order all-pass that delays low frequencies by frac samples while
    // leaving their level unchanged.
    const float c = (1.0f - frac) / (1.0f + frac);
    std::vector<float> buf(static_cast<std::size_t>(n));
    OnePole ex;
    // Louder notes start brighter: with brightness 0.75 the cutoff runs from about 2.7 kHz at zero
    // velocity to 5.3 kHz at full velocity.
    ex.set(200.0f + 9000.0f * sp.brightness * sp.brightness * (0.5f + 0.5f * vel));
    for (float& x : buf) x = ex.lp(rng.bipolar());
    const int pickAt = std::max(1, static_cast<int>(sp.pick * n));
    std::vector<float> shaped(buf.size());
    // Subtracting a copy delayed by the pick position weakens harmonics that have a node there; a
    // pick of 0.5 suppresses the even ones. Adding n keeps the index non-negative, which holds
    // because pickAt is at most n / 2.
    for (int i = 0; i < n; ++i) shaped[i] = buf[i] - 0.9f * buf[(i + n - pickAt) % n];
    float mean = 0;
    for (float x : shaped) mean += x;
    mean /= static_cast<float>(n);
    // The averaging filter passes a constant offset unchanged, so any mean left in the buffer
    // would circulate and fade only as slowly as the loss factor allows.
    for (int i = 0; i < n; ++i) buf[i] = shaped[i] - mean;

    // Applied once per trip, and there are hz trips a second. For t60 = 3 s at 440 Hz that is 1320
    // trips of about 0.9948 each, which multiply to 0.001, or -60 dB. The averaging makes high
    // harmonics fade sooner.
    const float heldLoss = std::pow(10.0f, -3.0f / (sp.t60 * hz));
    // Half the release time is used, so the string is 60 dB down midway through the release and
    // about 120 dB down where the buffer ends.
    const float relLoss = std::pow(10.0f, -3.0f / (std::max(sp.release, 0.01f) * 0.5f * hz));
    OnePole body;
    body.set(sp.body);
    float prev = 0, apx = 0, apy = 0;
    int idx = 0;
    const auto gateEnd = static_cast<std::size_t>(gate * kRate);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float y = buf[idx];
        const float avg = 0.5f * (y + prev);
        prev = y;
        // apx and apy hold the previous input and output of the all-pass, so they must be updated
        // after this line and not before it.
        const float ap = c * avg + apx - c * apy;
        apx = avg;
        apy = ap;
        buf[idx] = ap * (i < gateEnd ? heldLoss : relLoss);
        if (++idx == n) idx = 0;
        // The body filter sits outside the loop, so it colours the output without changing the
        // tuning or the decay.
        out[i] = body.lp(y);
    }
    for (float& x : out) x *= vel;
}

// Sustained additive tone with vibrato and an ADSR; `breath` adds band-passed noise.
void sustained(std::vector<float>& out, float hz, float gate, float vel, Rng& rng,
               std::initializer_list<float> harmonics, const Adsr& env, float vibRate, float vibDepth,
               float vibDelay, float breath, float detune = 0.0f) {
    // The buffer covers the gate plus the envelope's release, at the end of which Adsr::at has
    // reached zero.
    out.assign(samplesFor(gate + env.r), 0.0f);
    const std::vector<float> h(harmonics);
    // A random vibrato phase stops notes that start together from wavering in step.
    double ph = 0, ph2 = 0, vph = rng.uniform();
    const double inc = static_cast<double>(hz) / kRate;
    Svf noiseBand;
    noiseBand.set(std::min(hz * 2.0f, 9000.0f), 1.2f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) * kDt;
        // Vibrato fades in over 0.3 s once the delay has passed. With a delay of 0.2 s it is
        // absent until 0.2, at half depth at 0.35 and full from 0.5.
        const float vibAmt = vibDepth * std::clamp((t - vibDelay) / 0.3f, 0.0f, 1.0f);
        const double mod = 1.0 + vibAmt * sine(vph);
        vph += vibRate / kRate;
        float x = 0;
        for (std::size_t k = 0; k < h.size(); ++k) {
            // Harmonic k + 1 is dropped when it comes close to half the sample rate, where it
            // would alias; zero entries are skipped to save a table lookup.
            if (h[k] == 0.0f || inc * (k + 1) >= 0.45) continue;
            x += h[k] * sine(ph * static_cast<double>(k + 1));
        }
        // A second, slightly sharp copy of the first three harmonics beats against the main tone.
        // A detune of 0.004 at 440 Hz gives about 1.8 beats a second on the fundamental.
        if (detune != 0.0f) {
            float y = 0;
            for (std::size_t k = 0; k < std::min<std::size_t>(h.size(), 3); ++k)
                y += h[k] * sine(ph2 * (k + 1.0));
            x = 0.65f * x + 0.35f * y;
            ph2 += inc * mod * (1.0 + detune);
        }
        // The phase is accumulated instead of computed from t, so a change in mod bends the pitch
        // without making the waveform jump.
        ph += inc * mod;
        const float e = env.at(t, gate);
        // Breath is strongest at the onset: its factor starts at 2.0 and settles to 0.4. With
        // breath at zero, no random numbers are drawn in this loop.
        const float b =
            breath > 0 ? breath * noiseBand.bp(rng.bipolar()) * (0.4f + 1.6f * decay(12.0f, t)) : 0.0f;
        out[i] = e * (x + b);
    }
    for (float& x : out) x *= vel;
}

// White noise through a high-pass or band-pass filter, shaped by a linear attack and an
// exponential decay. An attack of zero starts at full level and avoids dividing by zero. Velocity
// is not applied here, so callers must scale the result.
void noiseTone(std::vector<float>& out, float seconds, Rng& rng, float hz, float q, bool highpass,
               float attack, float decayRate) {
    out.assign(samplesFor(seconds), 0.0f);
    Svf f;
    f.set(hz, q);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) * kDt;
        const auto o = f.run(rng.bipolar());
        const float a = (attack > 0 ? std::min(1.0f, t / attack) : 1.0f) * decay(decayRate, t);
        out[i] = a * (highpass ? o.hp : o.bp);
    }
}

}  // namespace

float sine(double phase) {
    const double x = phase * kTableSize;
    const std::int64_t whole = floorToInt(x);
    const auto f = static_cast<float>(x - static_cast<double>(whole));
    const auto i = static_cast<std::size_t>(whole & (kTableSize - 1));
    return kSineTable[i] + f * (kSineTable[i + 1] - kSineTable[i]);
}

float Adsr::at(float t, float gate) const {
    // Level while the key is down. Zero attack or decay times are fine, because the branch that
    // would divide by them can then not be taken.
    auto held = [&](float u) {
        if (u < a) return u / a;
        if (u < a + d) return 1.0f - (1.0f - s) * (u - a) / d;
        return s;
    };
    if (t < gate) return held(t);
    const float x = (t - gate) / std::max(r, 1e-4f);
    if (x >= 1.0f) return 0.0f;
    // Release starts from the level actually reached at the gate, so a note let go halfway through
    // its attack fades from 0.5 and does not jump. The linear factor brings it to exactly zero at
    // x = 1, where the exponential alone would still leave about 1.8%.
    return held(gate) * std::exp(-4.0f * x) * (1.0f - x);
}

void Svf::set(float hz, float q) {
    // The tangent below grows without limit as hz nears half the sample rate, so the cutoff is
    // held under it.
    hz = std::clamp(hz, 10.0f, 0.45f * kRate);
    g_ = std::tan(static_cast<float>(kPi) * hz / kRate);
    // The damping term is the inverse of q: higher q means a narrower, more resonant response. The
    // floor limits it to 20 and prevents division by zero.
    k_ = 1.0f / std::max(q, 0.05f);
    a1_ = 1.0f / (1.0f + g_ * (g_ + k_));
    a2_ = g_ * a1_;
    a3_ = g_ * a2_;
}

// Sawtooth with its jump smoothed by a polynomial over one sample on either side, which reduces
// aliasing. phase must already be wrapped to 0..1, and inc is the phase step per sample. At phase
// 0 the ramp gives -1 and the correction -1, so the result is 0; approaching 1 it also tends to 0,
// so the two ends meet.
float blepSaw(double phase, double inc) {
    auto blep = [](double t, double dt) {
        if (t < dt) {
            t /= dt;
            return t + t - t * t - 1.0;
        }
        if (t > 1.0 - dt) {
            t = (t - 1.0) / dt;
            return t * t + t + t + 1.0;
        }
        return 0.0;
    };
    return static_cast<float>(2.0 * phase - 1.0 - blep(phase, inc));
}

void Stereo::addMono(std::size_t at, const std::vector<float>& x, float gain, float pan) {
    // Also protects the subtraction below, which would wrap round to a huge unsigned value if at
    // were past the end. Samples that do not fit in the buffer are dropped.
    if (at >= frames()) return;
    // Equal-power panning: -1..1 maps to 0..pi/2. The factor sqrt(2) gives a centred sound unit
    // gain on both sides, while hard left gets 1.414 on the left and 0 on the right.
    const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * 0.25f * static_cast<float>(kPi);
    const float gl = gain * std::cos(angle) * 1.41421356f;
    const float gr = gain * std::sin(angle) * 1.41421356f;
    const std::size_t n = std::min(x.size(), frames() - at);
    float* L = l.data() + at;
    float* R = r.data() + at;
    for (std::size_t i = 0; i < n; ++i) {
        L[i] += gl * x[i];
        R[i] += gr * x[i];
    }
}

void Stereo::add(const Stereo& o, float gain) {
    // Mixes just the overlap and never lengthens this buffer, so it has to be sized for the
    // longest layer beforehand.
    const std::size_t n = std::min(frames(), o.frames());
    for (std::size_t i = 0; i < n; ++i) {
        l[i] += gain * o.l[i];
        r[i] += gain * o.r[i];
    }
}

// Each case sizes and overwrites out itself, so callers can reuse one buffer. Several drums ignore
// hz and gate. rng is passed by reference, so adding or reordering draws also changes the noise in
// whatever is rendered next with the same generator.
void renderVoice(Voice voice, float hz, float gate, float vel, Rng& rng, std::vector<float>& out) {
    vel = std::clamp(vel, 0.0f, 1.0f);
    switch (voice) {
        case Voice::EPiano: {
            const float tail = 0.35f;
            out.assign(samplesFor(gate + tail), 0.0f);
            const double inc = static_cast<double>(hz) / kRate;
            double ph = 0;
            // Higher keys die away faster: the rate is about 0.72 per second at 110 Hz and 1.6 at
            // 900 Hz.
            const float keyDecay = 0.6f + hz / 900.0f;
            // Envelopes as per-sample factors: modulation index, tine and the key's own decay.
            const float kIdx = fastExp(-3.0f * kDt), kTine = fastExp(-25.0f * kDt),
                        kKey = fastExp(-keyDecay * kDt);
            float idxEnv = 1.0f, tine = 0.12f * vel, key = 1.0f;
            // Velocity drives the modulation depth as well as the level, so harder notes are
            // brighter, not just louder.
            const float idxScale = 0.3f + 1.6f * vel;
            for (std::size_t i = 0; i < out.size(); ++i) {
                const float t = static_cast<float>(i) * kDt;
                // Modulator for phase modulation at the carrier's own frequency. The factor 0.159
                // is about 1/(2 pi) and turns an index in radians into the cycles that sine()
                // expects.
                const float m = sine(ph) * (idxScale * idxEnv + 0.2f) * 0.159f;
                const float y = sine(ph + m) + tine * sine(ph * 7.0);
                float a = std::min(1.0f, t / 0.002f) * key;
                if (t > gate) a *= std::max(0.0f, 1.0f - (t - gate) / tail);
                out[i] = a * y * vel;
                ph += inc;
                idxEnv *= kIdx;
                tine *= kTine;
                key *= kKey;
            }
            break;
        }
        // Plucked strings carry less energy than the sustained voices; the trims level them out.
        case Voice::Pluck:
            karplus(out, hz, gate, vel, rng, {0.75f, 3.0f, 0.25f, 0.18f, 6000.0f});
            for (float& x : out) x *= 2.5f;
            break;
        case Voice::NylonGuitar:
            karplus(out, hz, gate, vel, rng, {0.45f, 2.2f, 0.3f, 0.22f, 3200.0f});
            for (float& x : out) x *= 3.0f;
            break;
        case Voice::Harp:
            // The string is held for at least 1.5 s, so short notes still ring. The pick at
            // mid-string gives the hollow tone of mostly odd harmonics.
            karplus(out, hz, std::max(gate, 1.5f), vel, rng, {0.6f, 3.5f, 0.6f, 0.5f, 5000.0f});
            for (float& x : out) x *= 3.0f;
            break;
        case Voice::Pizzicato:
            // Capping the gate keeps long written notes short and dry.
            karplus(out, hz, std::min(gate, 0.35f), vel, rng, {0.4f, 0.5f, 0.12f, 0.3f, 2500.0f});
            for (float& x : out) x *= 3.5f;
            break;
        case Voice::UprightBass: {
            std::vector<float> s;
            karplus(s, hz, gate, vel, rng, {0.3f, 1.4f, 0.1f, 0.2f, 1200.0f});
            out.assign(s.size(), 0.0f);
            const double inc = static_cast<double>(hz) / kRate;
            const auto gateEnd = static_cast<std::size_t>(gate * kRate);
            for (std::size_t i = 0; i < out.size(); ++i) {
                const float t = static_cast<float>(i) * kDt;
                float a = std::min(1.0f, t / 0.004f) * decay(1.6f, t);
                // The sine needs its own damper, because the loss factor inside karplus affects
                // just the string part. At 40 per second it is down to under 2% after the 0.1 s
                // release.
                if (i > gateEnd) a *= decay(40.0f, t - gate);
                // karplus has already applied velocity to s, so vel multiplies the sine part
                // alone.
                out[i] = 0.8f * s[i] + 0.7f * vel * a * sine(inc * i);
            }
            break;
        }
        case Voice::Bell: {
            const float len = std::max(gate, 2.8f);
            out.assign(samplesFor(len), 0.0f);
            const double inc = static_cast<double>(hz) / kRate;
            for (std::size_t i = 0; i < out.size(); ++i) {
                const float t = static_cast<float>(i) * kDt;
                const double ph = inc * i;
                const float idx = 2.0f * vel * decay(1.5f, t) + 0.25f;
                // A modulator at 3.5 times the pitch puts sidebands between the harmonics, which
                // gives the metallic clang. The index decays, so the tone grows purer as it rings.
                const float m = sine(ph * 3.5) * idx * 0.159f;
                // The last factor reaches zero at len, so the bell ends without a click although
                // the gate never damps it.
                const float a = std::min(1.0f, t / 0.001f) * decay(1.1f, t) * (1.0f - t / len);
                out[i] = vel * a * (sine(ph + m) + 0.25f * sine(ph * 0.5) * decay(0.4f, t));
            }
            break;
        }
        case Voice::Celesta:
            partials(out, hz, gate, vel, {{1.0f, 1.0f, 1.8f}, {4.0f, 0.25f, 9.0f}, {2.0f, 0.08f, 5.0f}}, 0.5f,
                     6.0f);
            break;
        case Voice::Glock:
            // Non-integer ratios make the tone sound like a metal bar, and the higher partials
            // fade first. The damper starts no earlier than 1.2 s.
            partials(out, hz, std::max(gate, 1.2f), vel,
                     {{1.0f, 1.0f, 1.3f}, {2.76f, 0.3f, 3.5f}, {5.4f, 0.12f, 7.0f}, {8.93f, 0.05f, 12.0f}},
                     0.6f, 3.0f);
            break;
        case Voice::MusicBox: {
            partials(out, hz, std::max(gate, 0.9f), vel,
                     {{1.0f, 1.0f, 2.2f}, {3.0f, 0.22f, 6.0f}, {5.1f, 0.07f, 11.0f}}, 0.4f, 4.0f);
            // A short noise tick for the pin leaving the comb. The decay runs over the fraction of
            // the 150 samples, not over seconds, so it falls to about a third within four samples.
            for (std::size_t i = 0; i < std::min<std::size_t>(out.size(), 150); ++i)
                out[i] += 0.15f * vel * rng.bipolar() * decay(40.0f, static_cast<float>(i) / 150.0f);
            break;
        }
        case Voice::Marimba: {
            partials(out, hz, std::max(gate, 0.5f), vel,
                     {{1.0f, 1.0f, 3.2f}, {3.93f, 0.28f, 14.0f}, {9.2f, 0.05f, 30.0f}}, 0.3f, 6.0f, 0.0015f);
            break;
        }
        case Voice::Vibes: {
            partials(out, hz, gate, vel, {{1.0f, 1.0f, 0.7f}, {4.0f, 0.18f, 4.0f}, {10.0f, 0.03f, 12.0f}},
                     0.5f, 5.0f);
            double tph = 0;
            for (std::size_t i = 0; i < out.size(); ++i) {
                // Tremolo at 5.2 Hz that moves the gain between 0.78 and 1.0, so it never raises
                // the level.
                out[i] *= 1.0f - 0.22f * (0.5f + 0.5f * sine(tph));
                tph += 5.2 / kRate;
            }
            break;
        }
        case Voice::Flute:
            sustained(out, hz, gate, vel, rng, {1.0f, 0.22f, 0.07f, 0.02f}, {0.05f, 0.12f, 0.85f, 0.12f},
                      5.0f, 0.004f, 0.2f, 0.35f);
            break;
        case Voice::Clarinet:
            // The odd harmonics 3, 5, 7 and 9 carry most of the overtone energy, which gives the
            // hollow reed colour.
            sustained(out, hz, gate, vel, rng, {1.0f, 0.04f, 0.32f, 0.02f, 0.16f, 0.0f, 0.07f, 0.0f, 0.03f},
                      {0.025f, 0.08f, 0.8f, 0.07f}, 4.5f, 0.003f, 0.3f, 0.06f);
            break;
        case Voice::Calliope:
            sustained(out, hz, gate, vel, rng, {1.0f, 0.45f, 0.25f, 0.12f, 0.05f},
                      {0.015f, 0.06f, 0.9f, 0.06f}, 6.5f, 0.006f, 0.0f, 0.25f, 0.004f);
            break;
        case Voice::Organ:
            sustained(out, hz, gate, vel, rng, {1.0f, 0.6f, 0.25f, 0.3f, 0.0f, 0.1f},
                      {0.006f, 0.12f, 0.65f, 0.05f}, 6.0f, 0.0015f, 0.0f, 0.0f);
            break;
        case Voice::Tuba: {
            sustained(out, hz, gate, vel, rng, {1.0f, 0.55f, 0.32f, 0.16f, 0.07f},
                      {0.035f, 0.1f, 0.75f, 0.07f}, 4.0f, 0.0f, 1.0f, 0.02f);
            OnePole lp;
            lp.set(900.0f);
            for (float& x : out) x = lp.lp(x);
            break;
        }
        case Voice::Pad:
        case Voice::WarmPad: {
            const bool warm = voice == Voice::WarmPad;
            const Adsr env = warm ? Adsr{0.8f, 0.6f, 0.85f, 1.2f} : Adsr{0.45f, 0.5f, 0.8f, 0.9f};
            out.assign(samplesFor(gate + env.r), 0.0f);
            const double inc = static_cast<double>(hz) / kRate;
            // Three sawtooths, the outer two about 7 cents flat and sharp of the middle one, beat
            // slowly against each other.
            const double det[3] = {0.9959, 1.0, 1.0041};
            double ph[3] = {rng.uniform(), rng.uniform(), rng.uniform()};
            Svf f;
            f.set(warm ? 700.0f + hz * 1.2f : 1100.0f + hz * 1.5f, 0.6f);
            double vph = rng.uniform(), sub = 0, mod = 1.0;
            float e = 0.0f;
            for (std::size_t i = 0; i < out.size(); ++i) {
                // Vibrato and envelope move slowly: refresh them every 32 samples.
                if (i % 32 == 0) {
                    mod = 1.0 + 0.0025 * sine(vph);
                    e = env.at(static_cast<float>(i) * kDt, gate);
                }
                sub += inc * 0.5 * mod;
                vph += 4.6 / kRate;
                float x = 0;
                for (int k = 0; k < 3; ++k) {
                    const double di = inc * det[k] * mod;
                    x += blepSaw(ph[k], di);
                    ph[k] += di;
                    // blepSaw needs a phase in 0..1, and one subtraction is enough while the step
                    // is below one cycle.
                    if (ph[k] >= 1.0) ph[k] -= 1.0;
                }
                // Warm pads add a sine one octave down, since sub advances at half the rate.
                if (warm) x = 0.6f * x + 1.2f * sine(sub);
                out[i] = 0.33f * vel * e * f.lp(x);
            }
            break;
        }
        case Voice::Bass: {
            const Adsr env{0.006f, 0.3f, 0.65f, 0.08f};
            out.assign(samplesFor(gate + env.r), 0.0f);
            const double inc = static_cast<double>(hz) / kRate;
            for (std::size_t i = 0; i < out.size(); ++i) {
                const float t = static_cast<float>(i) * kDt;
                const double ph = inc * i;
                // The second and third harmonics fade, so the note opens with some bite and
                // settles to a plain sine.
                const float x =
                    sine(ph) + 0.35f * sine(ph * 2) * decay(5.0f, t) + 0.15f * sine(ph * 3) * decay(9.0f, t);
                out[i] = vel * env.at(t, gate) * x;
            }
            break;
        }
        case Voice::Kick: {
            out.assign(samplesFor(0.45f), 0.0f);
            double ph = 0;
            for (std::size_t i = 0; i < out.size(); ++i) {
                const float t = static_cast<float>(i) * kDt;
                const float f = 48.0f + 95.0f * decay(32.0f, t);
                // The pitch drops from 143 Hz towards 48 Hz, so the phase has to be summed step by
                // step; multiplying the current frequency by t would bend the sweep wrongly.
                ph += f / kRate;
                out[i] = vel * (decay(8.0f, t) * sine(ph) + 0.2f * rng.bipolar() * decay(400.0f, t));
            }
            break;
        }
        case Voice::Snare: {
            noiseTone(out, 0.3f, rng, 3200.0f, 0.7f, false, 0.0f, 15.0f);
            for (std::size_t i = 0; i < out.size(); ++i) {
                const float t = static_cast<float>(i) * kDt;
                out[i] = vel * (0.9f * out[i] + 0.5f * sine(185.0 * t) * decay(22.0f, t));
            }
            break;
        }
        case Voice::Brush:
            noiseTone(out, 0.35f, rng, 4200.0f, 0.5f, false, 0.02f, 11.0f);
            for (float& x : out) x *= 2.5f * vel;
            break;
        case Voice::HatClosed:
            noiseTone(out, 0.08f, rng, 7500.0f, 0.7f, true, 0.0f, 60.0f);
            for (float& x : out) x *= 0.7f * vel;
            break;
        case Voice::HatOpen:
            noiseTone(out, 0.4f, rng, 7000.0f, 0.7f, true, 0.0f, 9.0f);
            for (float& x : out) x *= 0.6f * vel;
            break;
        case Voice::Shaker:
            noiseTone(out, 0.12f, rng, 6500.0f, 1.3f, false, 0.008f, 38.0f);
            for (float& x : out) x *= vel;
            break;
        case Voice::Rim: {
            noiseTone(out, 0.06f, rng, 3000.0f, 2.0f, false, 0.0f, 150.0f);
            for (std::size_t i = 0; i < out.size(); ++i) {
                const float t = static_cast<float>(i) * kDt;
                out[i] = vel * (0.4f * out[i] + 0.6f * sine(1700.0 * t) * decay(110.0f, t));
            }
            break;
        }
        case Voice::Tambourine: {
            noiseTone(out, 0.25f, rng, 6500.0f, 0.8f, true, 0.0f, 24.0f);
            for (std::size_t i = 0; i < out.size(); ++i) {
                const float t = static_cast<float>(i) * kDt;
                const float j = sine(5200.0 * t) + sine(7150.0 * t) + sine(9350.0 * t);
                out[i] = vel * (0.6f * out[i] + 0.12f * j * decay(28.0f, t));
            }
            break;
        }
        case Voice::SleighBell: {
            out.assign(samplesFor(0.3f), 0.0f);
            for (int k = 0; k < 5; ++k) {
                const auto start = static_cast<std::size_t>(rng.range(0.0f, 0.025f) * kRate);
                const float f = rng.range(4200.0f, 8200.0f);
                const float f2 = f * rng.range(1.3f, 1.5f);
                for (std::size_t i = start; i < out.size(); ++i) {
                    const float t = static_cast<float>(i - start) * kDt;
                    out[i] += 0.2f * vel * decay(35.0f, t) * (sine(f * t) + 0.5f * sine(f2 * t));
                }
            }
            std::vector<float> n;
            noiseTone(n, 0.3f, rng, 8000.0f, 0.8f, true, 0.0f, 30.0f);
            // n and out are both made for 0.3 s and so have equal length. Changing one duration
            // without the other could read past the end of n.
            for (std::size_t i = 0; i < out.size(); ++i) out[i] += 0.25f * vel * n[i];
            break;
        }
        case Voice::Triangle:
            // Pitch and length are fixed, so hz and gate have no effect on this voice.
            partials(out, 4200.0f, 1.8f, vel, {{1.0f, 0.6f, 2.0f}, {1.64f, 0.35f, 2.6f}, {2.19f, 0.2f, 3.1f}},
                     0.2f, 8.0f);
            break;
        case Voice::Crash: {
            std::vector<float> a, b;
            noiseTone(a, 2.0f, rng, 4500.0f, 0.7f, true, 0.002f, 2.4f);
            noiseTone(b, 2.0f, rng, 6000.0f, 1.5f, false, 0.002f, 3.5f);
            out.resize(a.size());
            // Reads b with out's length, so the two noise layers must keep the same duration.
            for (std::size_t i = 0; i < out.size(); ++i) out[i] = 0.5f * vel * (a[i] + b[i]);
            break;
        }
        case Voice::WoodBlock: {
            noiseTone(out, 0.1f, rng, 2500.0f, 3.0f, false, 0.0f, 200.0f);
            const float f = hz > 0 ? hz : 1000.0f;
            for (std::size_t i = 0; i < out.size(); ++i) {
                const float t = static_cast<float>(i) * kDt;
                out[i] = vel * (0.3f * out[i] + 0.8f * sine(f * t) * decay(55.0f, t));
            }
            break;
        }
        case Voice::Bird: {
            // Two or three quick rising chirps around `hz`.
            const float base = hz > 0 ? hz : 2800.0f;
            const int chirps = 2 + static_cast<int>(rng.uniform() * 2.0f);
            // Each chirp has a 0.12 s slot. It starts at most 0.02 s late and lasts at most 0.075
            // s, so chirps do not overlap and the last one fits.
            out.assign(samplesFor(0.12f * chirps + 0.05f), 0.0f);
            for (int k = 0; k < chirps; ++k) {
                const auto start = static_cast<std::size_t>((0.12f * k + rng.range(0.0f, 0.02f)) * kRate);
                const float len = rng.range(0.05f, 0.075f);
                const float f0 = base * rng.range(0.9f, 1.1f);
                double ph = 0;
                for (std::size_t i = 0; i < static_cast<std::size_t>(len * kRate) && start + i < out.size();
                     ++i) {
                    const float u = static_cast<float>(i) * kDt / len;
                    // The pitch rises slowly at first and ends at 1.6 times f0.
                    ph += f0 * (1.0f + 0.6f * u * u) / kRate;
                    // sine(0.5 * u) is half a cycle over the chirp, so it is zero at both ends;
                    // squaring the envelope below softens them further.
                    const float env = sine(0.5 * u) * (0.75f + 0.25f * sine(ph * 0.02));
                    out[start + i] += vel * env * env * sine(ph);
                }
            }
            break;
        }
        case Voice::Conga: {
            out.assign(samplesFor(0.35f), 0.0f);
            double ph = 0;
            const float base = hz > 0 ? hz : 210.0f;
            for (std::size_t i = 0; i < out.size(); ++i) {
                const float t = static_cast<float>(i) * kDt;
                ph += base * (1.0f + 0.45f * decay(40.0f, t)) / kRate;
                out[i] = vel * (sine(ph) * decay(11.0f, t) + 0.15f * rng.bipolar() * decay(250.0f, t));
            }
            break;
        }
    }
}

// Eight damped combs run in parallel for each side, followed by four all-passes in series to
// thicken the echoes. The result holds no dry signal and is as long as the input, so callers who
// want the tail must pad the input with silence.
Stereo reverb(const std::vector<float>& in, float roomSize, float damping, float width) {
    static constexpr int kComb[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static constexpr int kAllpass[4] = {556, 441, 341, 225};
    // The right channel's delays are 23 samples longer, so its echoes differ from the left and the
    // result sounds wide even though the input is mono.
    constexpr int kSpread = 23;
    // A roomSize of 0..1 gives 0.7..0.98. It has to stay below 1, or the combs would build up
    // instead of dying away.
    const float feedback = roomSize * 0.28f + 0.7f;
    const float damp = damping * 0.4f;
    struct Comb {
        std::vector<float> buf;
        std::size_t i = 0;
        float store = 0;
        float run(float x, float fb, float d) {
            const float y = buf[i];
            // One-pole low-pass inside the feedback path, so high frequencies lose more on each
            // pass than low ones. The delayed sample must be read before buf[i] is overwritten.
            store = y * (1.0f - d) + store * d;
            buf[i] = x + store * fb;
            if (++i == buf.size()) i = 0;
            return y;
        }
    };
    struct Allpass {
        std::vector<float> buf;
        std::size_t i = 0;
        float run(float x) {
            const float b = buf[i];
            buf[i] = x + b * 0.5f;
            if (++i == buf.size()) i = 0;
            return b - x;
        }
    };
    Comb cl[8], cr[8];
    Allpass al[4], ar[4];
    for (int k = 0; k < 8; ++k) {
        cl[k].buf.assign(kComb[k], 0.0f);
        cr[k].buf.assign(kComb[k] + kSpread, 0.0f);
    }
    for (int k = 0; k < 4; ++k) {
        al[k].buf.assign(kAllpass[k], 0.0f);
        ar[k].buf.assign(kAllpass[k] + kSpread, 0.0f);
    }
    Stereo out;
    out.resize(in.size());
    // A width of 1 keeps the sides separate; a width of 0 gives both weights 0.5, which makes the
    // output mono.
    const float wet1 = width * 0.5f + 0.5f, wet2 = (1.0f - width) * 0.5f;
    for (std::size_t n = 0; n < in.size(); ++n) {
        // The input is scaled down because eight combs are summed and each one builds up through
        // its feedback.
        const float x = in[n] * 0.03f;
        float l = 0, r = 0;
        for (int k = 0; k < 8; ++k) {
            l += cl[k].run(x, feedback, damp);
            r += cr[k].run(x, feedback, damp);
        }
        for (int k = 0; k < 4; ++k) {
            l = al[k].run(l);
            r = ar[k].run(r);
        }
        out.l[n] = 3.0f * (l * wet1 + r * wet2);
        out.r[n] = 3.0f * (r * wet1 + l * wet2);
    }
    return out;
}

// The input enters the left line, whose output feeds the right line, which feeds the left again.
// With 0.3 s and feedback 0.5, echoes come at 0.3 s left at 1.0, 0.6 s right at 0.5 and 0.9 s left
// at 0.25, each one duller through the low-pass. seconds must not be negative.
Stereo pingPong(const std::vector<float>& in, float seconds, float feedback, float lowpassHz) {
    Stereo out;
    out.resize(in.size());
    const auto d = static_cast<std::size_t>(seconds * kRate);
    if (d == 0) return out;
    std::vector<float> dl(d, 0.0f), dr(d, 0.0f);
    OnePole fl, fr;
    fl.set(lowpassHz);
    fr.set(lowpassHz);
    std::size_t i = 0;
    for (std::size_t n = 0; n < in.size(); ++n) {
        // Both lines are read before either is written, because each write needs the other side's
        // old value and they share one index.
        const float yl = dl[i], yr = dr[i];
        dl[i] = fl.lp(in[n] + yr * feedback);
        dr[i] = fr.lp(yl * feedback);
        if (++i == d) i = 0;
        out.l[n] = yl;
        out.r[n] = yr;
    }
    return out;
}

void master(Stereo& buf, float targetRms, float ceiling) {
    const std::size_t n = buf.frames();
    if (n == 0) return;
    OnePole dcl, dcr;
    dcl.set(22.0f);
    dcr.set(22.0f);
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Removes the constant offset before measuring, since it would count towards the RMS
        // without being heard.
        buf.l[i] = dcl.hp(buf.l[i]);
        buf.r[i] = dcr.hp(buf.r[i]);
        sum += static_cast<double>(buf.l[i]) * buf.l[i] + static_cast<double>(buf.r[i]) * buf.r[i];
    }
    const double rms = std::sqrt(sum / (2.0 * n));
    // A targetRms of zero or less skips the level change, and a near-silent buffer is not boosted.
    if (targetRms > 0 && rms > 1e-9) {
        const auto g = static_cast<float>(targetRms / rms);
        for (std::size_t i = 0; i < n; ++i) {
            buf.l[i] *= g;
            buf.r[i] *= g;
        }
    }
    // Look-ahead limiter: the wanted gain's running minimum over the next `w` samples, averaged over the
    // previous `w`, never exceeds the gain a peak needs, and ramps into it instead of stepping.
    const std::size_t w = 132;  // 3 ms
    std::vector<float> want(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float p = std::max(std::abs(buf.l[i]), std::abs(buf.r[i]));
        // Both channels share the gain needed by the louder one. A peak of 1.8 under a ceiling of
        // 0.9 asks for 0.5.
        want[i] = p > ceiling ? ceiling / p : 1.0f;
    }
    std::vector<float> mins(n);
    std::deque<std::size_t> q;
    // Runs backwards with a queue of indices whose gains rise from front to back, so the front is
    // the minimum over i..i + w. Each index is pushed once and popped at most once, so the cost
    // stays linear. A want of 0.5 at sample 500 sets mins to 0.5 or less from 368 to 500.
    for (std::size_t i = n; i-- > 0;) {
        while (!q.empty() && want[q.back()] >= want[i]) q.pop_back();
        q.push_back(i);
        while (q.front() > i + w) q.pop_front();
        mins[i] = want[q.front()];
    }
    double acc = 0;
    std::vector<float> gain(n);
    for (std::size_t i = 0; i < n; ++i) {
        acc += mins[i];
        if (i > w) acc -= mins[i - w - 1];
        // Near the start the window is not yet full, so the sum is divided by the number of values
        // in it: 10 at i = 9.
        const std::size_t count = std::min(i + 1, w + 1);
        gain[i] = std::min(mins[i], static_cast<float>(acc / count));
    }
    const float release = 1.0f - std::exp(-1.0f / (0.08f * kRate));
    float g = 1.0f;
    for (std::size_t i = 0; i < n; ++i) {
        // The gain drops at once when gain[i] asks for it and recovers towards 1 with an 80 ms
        // time constant. It never exceeds gain[i], so the clamps below just catch rounding.
        g = std::min(gain[i], g + (1.0f - g) * release);
        buf.l[i] = std::clamp(buf.l[i] * g, -ceiling, ceiling);
        buf.r[i] = std::clamp(buf.r[i] * g, -ceiling, ceiling);
    }
}

void finishMono(std::vector<float>& x, float peak) {
    float m = 0;
    for (float v : x) m = std::max(m, std::abs(v));
    // Silent input is left as it is, which avoids dividing by zero or amplifying rounding noise.
    if (m > 1e-9f) {
        const float g = peak / m;
        for (float& v : x) v *= g;
    }
    // Fades out up to 220 samples but no more than a quarter of the sound, and the last sample
    // becomes exactly zero. Both fades come after scaling, so a peak inside one ends up lower than
    // requested. An empty buffer gives zero lengths and nothing is touched.
    const std::size_t fade = std::min<std::size_t>(x.size() / 4, 220);
    for (std::size_t i = 0; i < fade; ++i) x[x.size() - 1 - i] *= static_cast<float>(i) / fade;
    const std::size_t fin = std::min<std::size_t>(x.size() / 8, 22);
    for (std::size_t i = 0; i < fin; ++i) x[i] *= static_cast<float>(i) / fin;
}

AudioClip toClip(std::string name, const Stereo& buf) {
    std::vector<std::int16_t> s(buf.frames() * 2);
    for (std::size_t i = 0; i < buf.frames(); ++i) {
        // Clamping comes first because a value outside the 16-bit range would not convert
        // correctly. Left and right samples alternate, as the channel count of 2 passed below
        // requires.
        s[2 * i] = static_cast<std::int16_t>(std::lrint(std::clamp(buf.l[i], -1.0f, 1.0f) * 32767.0f));
        s[2 * i + 1] = static_cast<std::int16_t>(std::lrint(std::clamp(buf.r[i], -1.0f, 1.0f) * 32767.0f));
    }
    return AudioClip::fromSamples(std::move(name), std::move(s), 2, kRate);
}

AudioClip toClip(std::string name, const std::vector<float>& mono) {
    std::vector<std::int16_t> s(mono.size());
    for (std::size_t i = 0; i < mono.size(); ++i)
        s[i] = static_cast<std::int16_t>(std::lrint(std::clamp(mono[i], -1.0f, 1.0f) * 32767.0f));
    return AudioClip::fromSamples(std::move(name), std::move(s), 1, kRate);
}

}  // namespace hc::content::synth
