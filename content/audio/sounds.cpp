// The game's sound effects, each made from a few synthesized layers.
#include "content/audio/sounds.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "content/audio/synth.hpp"

namespace hc::content::sfx {
namespace {

using namespace synth;
using Buf = std::vector<float>;

// The length is fixed here: the layer functions stop at the buffer's end and none of them extends
// it, so it has to cover every layer that should be heard.
Buf buffer(float seconds) {
    return Buf(static_cast<std::size_t>(seconds * kRate), 0.0f);
}
// Negative times become frame 0, since converting a negative float to an unsigned type is
// undefined.
std::size_t at(float seconds) {
    return static_cast<std::size_t>(std::max(0.0f, seconds) * kRate);
}

void mix(Buf& dst, float start, const Buf& src, float gain) {
    const std::size_t s = at(start);
    for (std::size_t i = 0; i < src.size() && s + i < dst.size(); ++i) dst[s + i] += gain * src[i];
}

// A sine (or soft square when `odd` > 0) gliding exponentially from f0 to f1, with attack and decay.
void tone(Buf& b, float start, float dur, float f0, float f1, float amp, float attack, float decayRate,
          float odd = 0.0f) {
    // The glide covers equal ratios in equal times, so both frequencies have to be above zero: 260
    // to 820 Hz passes 462 Hz halfway.
    const std::size_t s = at(start), n = at(dur);
    double ph = 0;
    for (std::size_t i = 0; i < n && s + i < b.size(); ++i) {
        const float t = static_cast<float>(i) * kDt;
        const float f = f0 * std::pow(f1 / f0, t / dur);
        // The phase counts cycles and is summed step by step, because multiplying the current
        // frequency by the time would give the wrong pitch during a glide.
        ph += f / kRate;
        // Three factors: a straight rise over attack, with a floor that avoids dividing by zero,
        // an exponential decay, and a straight fade over the last 5 ms that brings the end to zero
        // without a click.
        const float env = std::min(1.0f, t / std::max(attack, 1e-4f)) * std::exp(-decayRate * t) *
                          std::min(1.0f, (dur - t) / 0.005f);
        float x = sine(ph);
        // Third and fifth harmonics at a third and a fifth of the level lean towards a square
        // wave. The fifth is left out from 3000 Hz up, which keeps it below 15 kHz.
        if (odd > 0) x += odd * (sine(ph * 3) / 3 + sine(ph * 5) / 5 * (f < 3000 ? 1.0f : 0.0f));
        b[s + i] += amp * env * x;
    }
}

// Filtered noise: band-pass (or high/low-pass) with the centre gliding from f0 to f1.
enum class Band { Low, Band, High };
// Each sample takes one random value from the shared generator, so changing a layer's length or
// adding a layer changes the random values of those after it in the same effect.
void noise(Buf& b, Rng& rng, float start, float dur, float f0, float f1, float q, Band kind, float amp,
           float attack, float decayRate) {
    const std::size_t s = at(start), n = at(dur);
    Svf f;
    for (std::size_t i = 0; i < n && s + i < b.size(); ++i) {
        const float t = static_cast<float>(i) * kDt;
        // The filter is set again every 16 samples, which saves most of the pow calls; sample 0 is
        // included, so it is set before its first run.
        if (i % 16 == 0) f.set(f0 * std::pow(f1 / f0, t / dur), q);
        const auto o = f.run(rng.bipolar());
        const float x = kind == Band::Low ? o.lp : kind == Band::Band ? o.bp : o.hp;
        const float env = std::min(1.0f, t / std::max(attack, 1e-4f)) * std::exp(-decayRate * t) *
                          std::min(1.0f, (dur - t) / 0.005f);
        b[s + i] += amp * env * x;
    }
}

// Many short ringing resonances, thinning out: the shards of something breaking.
void shards(Buf& b, Rng& rng, float start, float spread, int count, float lo, float hi, float ring,
            float amp) {
    for (int k = 0; k < count; ++k) {
        // The same u sets time and level: at 0.5 a shard starts a quarter of the way into the
        // spread with 70 percent of its level, so on average half of them fall in the first
        // quarter.
        const float u = rng.uniform();
        const float t = start + spread * u * u;  // dense at first
        const float f = rng.range(lo, hi);
        const float a = amp * rng.range(0.3f, 1.0f) * (1.0f - 0.6f * u);
        // A decay of 6 / ring brings a shard down to about a quarter of a percent after ring
        // seconds.
        tone(b, t, ring * rng.range(0.5f, 1.5f), f, f * rng.range(0.97f, 1.01f), a, 0.0005f, 6.0f / ring);
    }
}

// The note is rendered on its own and then mixed in; whatever runs past the end of b is dropped.
void voice(Buf& b, float start, Voice v, float midi, float gate, float vel, Rng& rng, float gain) {
    Buf note;
    renderVoice(v, midiHz(midi), gate, vel, rng, note);
    mix(b, start, note, gain);
}

// A formant voice: a glottal buzz with a pitch contour through three moving vowel resonances.
struct VowelKey {
    float t;  // 0..1 of the duration
    // Pitch and the three resonances are in Hz; amp is multiplied by the level given for the whole
    // sound.
    float pitch, f1, f2, f3, amp;
};
// Keys must be in rising order of t, and at least one is needed. Nothing here fades the sound out,
// so it ends without a click only if the last key has amp 0, as those below do.
void formantVoice(Buf& b, Rng& rng, float start, float dur, std::initializer_list<VowelKey> keys,
                  float breath, float amp, float vibrato = 0.0f) {
    const std::vector<VowelKey> k(keys);
    const std::size_t s = at(start), n = at(dur);
    Svf r1, r2, r3;
    OnePole tilt;
    tilt.set(3000.0f);
    double ph = 0, vph = 0;
    for (std::size_t i = 0; i < n && s + i < b.size(); ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(n);
        // Finds the pair of keys around u. The search stops at the second last key, so there is a
        // next key to blend towards.
        std::size_t j = 0;
        while (j + 2 < k.size() && u > k[j + 1].t) ++j;
        const VowelKey& a = k[j];
        const VowelKey& c = k[std::min(j + 1, k.size() - 1)];
        const float w = c.t > a.t ? std::clamp((u - a.t) / (c.t - a.t), 0.0f, 1.0f) : 0.0f;
        // Smoothstep: flat at both ends, so pitch and vowel pass a key without a kink. A quarter
        // of the way, w is 0.25 and sm about 0.16.
        const float sm = w * w * (3 - 2 * w);
        auto lerp = [&](float x, float y) { return x + (y - x) * sm; };
        const float pitch = lerp(a.pitch, c.pitch) * (1.0f + vibrato * sine(vph));
        // The vibrato runs at 6 Hz; its depth is a share of the pitch, so 0.012 means up to 1.2
        // percent each way.
        vph += 6.0 / kRate;
        if (i % 16 == 0) {
            r1.set(lerp(a.f1, c.f1), 6.0f);
            r2.set(lerp(a.f2, c.f2), 8.0f);
            r3.set(lerp(a.f3, c.f3), 9.0f);
        }
        const double inc = pitch / kRate;
        ph += inc;
        if (ph >= 1.0) ph -= 1.0;
        // The low-pass softens the sawtooth before it meets the resonances; the breath noise is
        // added after it and so keeps its highs.
        const float src = tilt.lp(blepSaw(ph, inc)) + breath * rng.bipolar();
        const float y = r1.bp(src) + 0.6f * r2.bp(src) + 0.25f * r3.bp(src);
        b[s + i] += amp * lerp(a.amp, c.amp) * y;
    }
}

// Adds a light room to a mono effect.
void room(Buf& b, float wet, float size) {
    // The reverb is computed from the dry buffer before the loop changes it, then its two sides
    // are averaged. Ringing past the end of b is not kept.
    const Stereo w = reverb(b, size, 0.5f);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] += wet * 0.5f * (w.l[i] + w.r[i]);
}

// Folds the last `fade` seconds over the start so the sound repeats without a seam.
void loopable(Buf& b, float fade) {
    const std::size_t f = at(fade);
    // A fade of half the buffer or more would not leave enough sound beside it, so the buffer
    // stays as it is.
    if (f * 2 >= b.size()) return;
    const std::size_t n = b.size() - f;
    for (std::size_t i = 0; i < f; ++i) {
        const float w = static_cast<float>(i) / static_cast<float>(f);
        // At i = 0 the result is b[n], the sample that follows the last kept one, b[n - 1], so the
        // jump back to the start is continuous. The sound gets shorter by the fade: 2.25 seconds
        // with 0.25 become 2.
        b[i] = b[i] * w + b[n + i] * (1.0f - w);
    }
    b.resize(n);
}

// A silent buffer is left alone, because scaling by its peak would divide by zero.
void normalize(Buf& b, float peak) {
    float m = 0;
    for (float v : b) m = std::max(m, std::abs(v));
    if (m > 1e-9f)
        for (float& v : b) v *= peak / m;
}

Buf meow(float base, float dur, float rise, float endVowel) {
    // The seed comes from the parameters, so a given meow is the same each time.
    Rng rng(static_cast<std::uint64_t>(base * 10 + dur * 1000));
    Buf b = buffer(dur + 0.05f);
    // The pitch peaks at base * rise 40 percent in and ends at 70 percent of base: with 620 and
    // 1.25 that is 775 Hz, then 434. An endVowel of 1 lifts the late second resonance from 1000 to
    // 1300 Hz.
    formantVoice(b, rng, 0.0f, dur,
                 {{0.0f, base * 0.9f, 300, 1900, 2900, 0.0f},
                  {0.12f, base, 450, 2100, 3000, 0.8f},
                  {0.4f, base * rise, 850, 1500, 2800, 1.0f},
                  {0.75f, base * 0.95f, 650, 1000 + 300 * endVowel, 2600, 0.8f},
                  {1.0f, base * 0.7f, 380, 800, 2500, 0.0f}},
                 0.05f, 1.0f, 0.012f);
    finishMono(b, 0.8f);
    return b;
}

Buf purr() {
    Rng rng(11);
    Buf b = buffer(2.0f);
    OnePole lp;
    lp.set(700.0f);
    double ph = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) * kDt;
        const float breath = 0.65f + 0.35f * sine(t * 0.5);  // one breath in, one out, over the loop
        const float rate = 24.0f + 3.0f * sine(t * 0.5 + 0.25);
        ph += rate / kRate;
        // The sixth power narrows the sine into short pulses: at half height only 1/64 is left.
        const float pulse = std::pow(0.5f + 0.5f * sine(ph), 6.0f);
        const float body = lp.lp(rng.bipolar()) * 2.5f + 0.4f * sine(ph * 4.0);
        b[i] = breath * pulse * body;
    }
    // The breath makes one cycle and the swing in rate averages out to 24 per second, so two
    // seconds hold 48 whole pulses and the end meets the start by itself. A fade of 0 cuts
    // nothing; a longer one would break that count.
    loopable(b, 0.0f);
    normalize(b, 0.7f);
    return b;
}

// The second, higher tone starts 5 ms before the first ends, within its closing fade, so no gap is
// heard. The gain scales only the final level.
Buf coin(float gain = 1.0f) {
    Buf b = buffer(0.5f);
    tone(b, 0.0f, 0.08f, 988, 988, 0.6f, 0.002f, 3.0f, 0.5f);
    tone(b, 0.075f, 0.42f, 1319, 1319, 0.6f, 0.002f, 7.0f, 0.5f);
    room(b, 0.15f, 0.3f);
    finishMono(b, 0.7f * gain);
    return b;
}

// Brass-like note for fanfares: sawtooth through an opening low-pass.
void brass(Buf& b, float start, float midi, float dur, float amp) {
    const float hz = midiHz(midi);
    const std::size_t s = at(start), n = at(dur + 0.1f);
    Svf f;
    double ph = 0, ph2 = 0.3;
    const double inc = hz / kRate;
    for (std::size_t i = 0; i < n && s + i < b.size(); ++i) {
        const float t = static_cast<float>(i) * kDt;
        // This envelope also drives the filter below, so louder moments are brighter, as on a real
        // brass instrument. The note runs 0.1 seconds past dur for the release.
        const float env = t < dur ? std::min(1.0f, t / 0.03f) * (0.8f + 0.2f * std::exp(-t * 8))
                                  : 0.8f * std::exp(-(t - dur) * 30.0f);
        if (i % 16 == 0) f.set(500.0f + 2500.0f * env * (0.6f + 0.4f * std::exp(-t * 5)), 0.8f);
        // Two sawtooths 0.3 percent apart beat slowly against each other, which makes the note
        // fuller.
        const float x = 0.5f * (blepSaw(ph, inc) + blepSaw(ph2, inc * 1.003));
        ph += inc;
        ph2 += inc * 1.003;
        if (ph >= 1) ph -= 1;
        if (ph2 >= 1) ph2 -= 1;
        b[s + i] += amp * env * f.lp(x);
    }
}

// Each pair is a start time in seconds and a MIDI note. The seed depends only on len, so jingles
// of equal length share their random values.
Buf jingle(std::initializer_list<std::pair<float, float>> notes, Voice v, float len, float wet, float peak) {
    Rng rng(static_cast<std::uint64_t>(len * 977));
    Buf b = buffer(len);
    for (auto [t, midi] : notes) voice(b, t, v, midi, 0.25f, 0.85f, rng, 1.0f);
    room(b, wet, 0.5f);
    finishMono(b, peak);
    return b;
}

}  // namespace

// Every name here needs a branch in make, which throws on a name it doesn't know.
const std::vector<std::string>& names() {
    static const std::vector<std::string> all = {
        "meow1",          "meow2",
        "meow3",          "purr",
        "jump",           "land",
        "catch",          "mouse_squeak",
        "squeaky_toy",    "scratch",
        "open_register",  "open_cooler",
        "vase_break",     "ceramic_break",
        "glass_break",    "food_knock",
        "food_plop",      "tv_break",
        "balloon_pop",    "balloon_fly",
        "coin",           "double_reward",
        "star1",          "star2",
        "star3",          "ui_click",
        "quest_complete", "level_complete",
        "people_oh",      "people_laugh",
        "people_cheer",   "fire_crackle",
        "water_splash",   "spider_squish",
        "carousel_loop",  "trampoline",
        "purchase",       "not_enough_coins",
        "feed",           "bath",
        "play",           "wardrobe_leave",
        "secret_food",    "quest_step",
        "step_wood",      "step_tile",
        "step_carpet",    "step_grass",
        "people_gasp",
    };
    return all;
}

std::vector<float> make(std::string_view name) {
    Rng rng(0);
    {
        // The seed is a hash of the name, so an effect comes out the same each time, whichever
        // were made before it. Renaming one changes its random layers.
        std::uint64_t h = 1469598103934665603ull;
        for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        rng = Rng(h);
    }
    if (name == "meow1") return meow(620, 0.7f, 1.25f, 0.0f);
    if (name == "meow2") return meow(780, 0.5f, 1.15f, 1.0f);
    if (name == "meow3") return meow(520, 0.95f, 1.4f, 0.5f);
    if (name == "purr") return purr();
    // Tone and noise band both sweep upward for the lift; land lets both fall instead.
    if (name == "jump") {
        Buf b = buffer(0.25f);
        tone(b, 0, 0.22f, 260, 820, 0.7f, 0.01f, 8.0f);
        noise(b, rng, 0, 0.2f, 800, 2500, 0.8f, Band::Band, 0.35f, 0.02f, 10.0f);
        finishMono(b, 0.65f);
        return b;
    }
    if (name == "land") {
        Buf b = buffer(0.22f);
        tone(b, 0, 0.2f, 110, 50, 0.9f, 0.002f, 20.0f);
        noise(b, rng, 0, 0.15f, 400, 200, 0.7f, Band::Low, 0.6f, 0.002f, 30.0f);
        finishMono(b, 0.7f);
        return b;
    }
    if (name == "catch") {
        Buf b = buffer(0.7f);
        noise(b, rng, 0, 0.12f, 3000, 700, 0.8f, Band::Band, 0.5f, 0.005f, 20.0f);
        voice(b, 0.08f, Voice::Glock, 79, 0.1f, 0.8f, rng, 0.6f);
        voice(b, 0.16f, Voice::Glock, 84, 0.2f, 0.9f, rng, 0.7f);
        finishMono(b, 0.75f);
        return b;
    }
    if (name == "mouse_squeak") {
        Buf b = buffer(0.32f);
        tone(b, 0.0f, 0.1f, 3200, 4200, 0.5f, 0.005f, 10.0f);
        tone(b, 0.13f, 0.16f, 3600, 3000, 0.5f, 0.005f, 8.0f);
        // Swings the level between half and full 38 times a second, which roughens the two chirps.
        for (std::size_t i = 0; i < b.size(); ++i)
            b[i] *= 0.75f + 0.25f * sine(static_cast<double>(i) * 38.0 / kRate);
        finishMono(b, 0.6f);
        return b;
    }
    if (name == "squeaky_toy") {
        Buf b = buffer(0.4f);
        formantVoice(b, rng, 0.0f, 0.38f,
                     {{0.0f, 900, 1200, 2600, 4000, 0.2f},
                      {0.3f, 1250, 1400, 2900, 4200, 1.0f},
                      {0.8f, 1050, 1300, 2700, 4000, 0.8f},
                      {1.0f, 800, 1200, 2500, 3800, 0.0f}},
                     0.02f, 1.0f);
        finishMono(b, 0.7f);
        return b;
    }
    if (name == "scratch") {
        Buf b = buffer(0.9f);
        for (int k = 0; k < 4; ++k) {
            const float t = 0.02f + 0.21f * k;
            noise(b, rng, t, 0.17f, 2500, 4500, 1.2f, Band::Band, 0.8f, 0.04f, 6.0f);
            // Each stroke also gets 25 single-sample clicks at random places, the grit in the
            // scratch. The low-pass after the strokes rounds them off.
            for (int g = 0; g < 25; ++g) {
                const auto i = at(t + rng.uniform() * 0.16f);
                if (i < b.size()) b[i] += rng.bipolar() * 0.6f;
            }
        }
        OnePole lp;
        lp.set(6000);
        for (float& x : b) x = lp.lp(x);
        finishMono(b, 0.6f);
        return b;
    }
    if (name == "open_register") {
        Buf b = buffer(1.3f);
        noise(b, rng, 0, 0.06f, 1500, 800, 1.0f, Band::Band, 0.9f, 0.001f, 40.0f);
        tone(b, 0, 0.1f, 140, 80, 0.6f, 0.001f, 30.0f);
        noise(b, rng, 0.08f, 0.1f, 3000, 2000, 2.0f, Band::Band, 0.4f, 0.001f, 30.0f);
        voice(b, 0.18f, Voice::Bell, 96, 0.5f, 0.9f, rng, 0.55f);
        voice(b, 0.18f, Voice::Bell, 100, 0.5f, 0.7f, rng, 0.35f);
        shards(b, rng, 0.2f, 0.3f, 10, 5000, 8000, 0.08f, 0.12f);
        finishMono(b, 0.75f);
        return b;
    }
    if (name == "open_cooler") {
        Buf b = buffer(1.1f);
        noise(b, rng, 0, 0.7f, 5000, 3500, 0.7f, Band::High, 0.45f, 0.03f, 3.0f);
        // The four rising glugs are 0.16 seconds apart, each delayed by up to 0.04 more, which
        // breaks the even rhythm.
        for (int k = 0; k < 4; ++k)
            tone(b, 0.3f + 0.16f * k + rng.range(0, 0.04f), 0.09f, 220, 650, 0.7f, 0.005f, 25.0f);
        room(b, 0.2f, 0.4f);
        finishMono(b, 0.6f);
        return b;
    }
    // Both breaks share one recipe; the vase is longer, with a lower thud and 45 shards instead of
    // 35.
    if (name == "vase_break" || name == "ceramic_break") {
        const bool vase = name == "vase_break";
        Buf b = buffer(vase ? 1.1f : 0.9f);
        noise(b, rng, 0, 0.05f, 2500, 1200, 0.6f, Band::Band, 1.0f, 0.0005f, 50.0f);
        tone(b, 0, 0.12f, vase ? 180.0f : 240.0f, 90, 0.5f, 0.001f, 25.0f);
        shards(b, rng, 0.01f, vase ? 0.7f : 0.5f, vase ? 45 : 35, 1800, 6000, 0.06f, 0.35f);
        noise(b, rng, 0.02f, 0.6f, 5000, 3000, 1.0f, Band::Band, 0.2f, 0.01f, 6.0f);
        finishMono(b, 0.8f);
        return b;
    }
    if (name == "glass_break") {
        Buf b = buffer(1.3f);
        noise(b, rng, 0, 0.04f, 6000, 3000, 0.5f, Band::High, 1.0f, 0.0005f, 60.0f);
        shards(b, rng, 0.005f, 0.9f, 70, 3500, 11000, 0.12f, 0.3f);
        noise(b, rng, 0.01f, 0.8f, 9000, 6000, 1.0f, Band::High, 0.15f, 0.005f, 5.0f);
        finishMono(b, 0.75f);
        return b;
    }
    if (name == "food_knock") {
        Buf b = buffer(0.35f);
        tone(b, 0, 0.2f, 150, 90, 0.9f, 0.001f, 22.0f);
        noise(b, rng, 0, 0.12f, 900, 500, 1.2f, Band::Band, 0.5f, 0.001f, 35.0f);
        noise(b, rng, 0.1f, 0.15f, 2500, 2000, 2.0f, Band::Band, 0.25f, 0.002f, 30.0f);
        finishMono(b, 0.7f);
        return b;
    }
    if (name == "food_plop") {
        Buf b = buffer(0.25f);
        tone(b, 0, 0.12f, 280, 900, 0.8f, 0.003f, 18.0f);
        noise(b, rng, 0, 0.08f, 600, 400, 1.0f, Band::Low, 0.4f, 0.001f, 40.0f);
        finishMono(b, 0.65f);
        return b;
    }
    if (name == "tv_break") {
        Buf b = buffer(1.6f);
        noise(b, rng, 0, 0.08f, 3000, 800, 0.5f, Band::Low, 1.0f, 0.0005f, 30.0f);
        tone(b, 0, 0.2f, 120, 45, 0.8f, 0.001f, 14.0f);
        shards(b, rng, 0.02f, 0.5f, 30, 3000, 9000, 0.07f, 0.25f);
        for (int k = 0; k < 140; ++k) {  // electrical crackle
            // Squaring u crowds the bursts towards the start and 1 - u weakens later ones, so the
            // crackle dies away. One burst lasts at most 40 samples.
            const float u = rng.uniform();
            const auto i = at(0.05f + 1.4f * u * u);
            for (std::size_t j = 0; j < 40 && i + j < b.size(); ++j)
                b[i + j] += (1.0f - u) * 0.5f * rng.bipolar() * std::exp(-0.15f * j);
        }
        tone(b, 0.05f, 1.2f, 1200, 300, 0.08f, 0.01f, 2.5f);
        finishMono(b, 0.8f);
        return b;
    }
    if (name == "balloon_pop") {
        Buf b = buffer(0.3f);
        noise(b, rng, 0, 0.12f, 4000, 1500, 0.5f, Band::High, 1.0f, 0.0003f, 45.0f);
        tone(b, 0, 0.1f, 160, 60, 0.7f, 0.0005f, 30.0f);
        room(b, 0.25f, 0.4f);
        finishMono(b, 0.85f);
        return b;
    }
    if (name == "balloon_fly") {
        Buf b = buffer(1.0f);
        noise(b, rng, 0, 0.95f, 400, 3200, 1.5f, Band::Band, 0.8f, 0.1f, 1.5f);
        formantVoice(b, rng, 0.0f, 0.9f,
                     {{0.0f, 180, 500, 1500, 2500, 0.3f},
                      {0.5f, 320, 600, 1700, 2600, 0.5f},
                      {1.0f, 420, 700, 1900, 2800, 0.0f}},
                     0.1f, 0.5f, 0.08f);
        finishMono(b, 0.6f);
        return b;
    }
    if (name == "coin") return coin();
    if (name == "purchase") {
        Buf b = coin(0.9f);
        // The coin is 0.5 seconds long, and mix would cut the sparkle there, so it is padded with
        // silence to 0.9 first.
        b.resize(at(0.9f), 0.0f);
        Buf sparkle = buffer(0.9f);
        shards(sparkle, rng, 0.2f, 0.4f, 12, 3000, 7000, 0.15f, 0.15f);
        mix(b, 0, sparkle, 1.0f);
        finishMono(b, 0.7f);
        return b;
    }
    if (name == "double_reward") {
        Buf b = buffer(1.7f);
        const float n[] = {60, 64, 67, 72};
        // Four quick notes climb a C major chord; the last is held longer and leads into the full
        // chord at 0.6 seconds.
        for (int k = 0; k < 4; ++k) brass(b, 0.11f * k, n[k], k < 3 ? 0.1f : 0.25f, 0.5f);
        for (float m : {72.0f, 76.0f, 79.0f}) brass(b, 0.6f, m, 0.8f, 0.35f);
        voice(b, 0.6f, Voice::Glock, 84, 0.3f, 0.7f, rng, 0.3f);
        room(b, 0.3f, 0.55f);
        finishMono(b, 0.8f);
        return b;
    }
    if (name == "star1" || name == "star2" || name == "star3") {
        // The digit in the name picks the note: star2 gives 1 and so 79. The celesta doubles it an
        // octave higher, 40 ms late.
        const int k = name.back() - '1';
        const float base[] = {76, 79, 84};  // E6, G6, C7: rising with each star
        Buf b = buffer(1.0f);
        voice(b, 0, Voice::Glock, base[k], 0.5f, 0.9f, rng, 0.8f);
        voice(b, 0.04f, Voice::Celesta, base[k] + 12, 0.3f, 0.6f, rng, 0.3f);
        shards(b, rng, 0.05f, 0.5f, 8, 5000, 9000, 0.2f, 0.08f);
        room(b, 0.25f, 0.6f);
        finishMono(b, 0.7f);
        return b;
    }
    if (name == "ui_click") {
        Buf b = buffer(0.05f);
        tone(b, 0, 0.03f, 2200, 1800, 0.6f, 0.0005f, 120.0f);
        noise(b, rng, 0, 0.01f, 5000, 5000, 0.7f, Band::High, 0.5f, 0.0002f, 400.0f);
        finishMono(b, 0.5f);
        return b;
    }
    if (name == "quest_step") return jingle({{0.0f, 84}, {0.07f, 91}}, Voice::Glock, 0.5f, 0.2f, 0.55f);
    // Soft paw falls: a short knock through what the floor lets ring.
    if (name == "step_wood") {
        Buf b = buffer(0.12f);
        tone(b, 0, 0.08f, 210, 150, 0.5f, 0.002f, 45.0f);
        noise(b, rng, 0, 0.06f, 900, 500, 1.2f, Band::Band, 0.35f, 0.002f, 60.0f);
        finishMono(b, 0.45f);
        return b;
    }
    if (name == "step_tile") {
        Buf b = buffer(0.1f);
        tone(b, 0, 0.05f, 1400, 1250, 0.25f, 0.001f, 80.0f);
        noise(b, rng, 0, 0.05f, 3200, 2400, 1.5f, Band::Band, 0.4f, 0.001f, 90.0f);
        finishMono(b, 0.4f);
        return b;
    }
    // No tone here, unlike wood and tile: low-passed noise alone leaves a dull step without any
    // ring.
    if (name == "step_carpet") {
        Buf b = buffer(0.12f);
        noise(b, rng, 0, 0.1f, 500, 300, 0.7f, Band::Low, 0.6f, 0.01f, 35.0f);
        finishMono(b, 0.3f);
        return b;
    }
    if (name == "step_grass") {
        Buf b = buffer(0.16f);
        noise(b, rng, 0, 0.14f, 4500, 2500, 0.6f, Band::High, 0.5f, 0.005f, 25.0f);
        noise(b, rng, 0.02f, 0.08f, 700, 400, 0.8f, Band::Low, 0.3f, 0.005f, 40.0f);
        finishMono(b, 0.4f);
        return b;
    }
    if (name == "quest_complete")
        return jingle({{0.0f, 79}, {0.09f, 84}, {0.18f, 88}, {0.27f, 91}, {0.27f, 84}}, Voice::Marimba, 1.2f,
                      0.3f, 0.7f);
    if (name == "level_complete") {
        Buf b = buffer(2.0f);
        const float mel[][2] = {{0.0f, 72}, {0.15f, 76}, {0.3f, 79}, {0.45f, 84}};
        for (auto& m : mel) brass(b, m[0], m[1], 0.13f, 0.35f);
        for (float m : {72.0f, 76.0f, 79.0f, 84.0f}) brass(b, 0.62f, m, 1.0f, 0.25f);
        // The bells run over the held chord as 84, 88, 92, twice.
        for (int k = 0; k < 6; ++k)
            voice(b, 0.62f + 0.08f * k, Voice::Glock, 84.0f + (k % 3) * 4, 0.2f, 0.6f, rng, 0.25f);
        room(b, 0.3f, 0.6f);
        finishMono(b, 0.8f);
        return b;
    }
    if (name == "people_oh") {
        Buf b = buffer(0.6f);
        formantVoice(b, rng, 0.0f, 0.5f,
                     {{0.0f, 180, 450, 850, 2500, 0.0f},
                      {0.15f, 240, 520, 900, 2500, 1.0f},
                      {0.7f, 200, 480, 820, 2400, 0.8f},
                      {1.0f, 150, 400, 750, 2300, 0.0f}},
                     0.08f, 1.0f, 0.01f);
        finishMono(b, 0.7f);
        return b;
    }
    if (name == "people_gasp") {
        // A sharp breath in, then a short rising "oh!".
        Buf b = buffer(0.55f);
        noise(b, rng, 0.0f, 0.16f, 1300, 2200, 0.9f, Band::Band, 0.35f, 0.05f, 8.0f);
        formantVoice(b, rng, 0.14f, 0.32f,
                     {{0.0f, 260, 520, 950, 2600, 0.0f},
                      {0.12f, 330, 560, 980, 2700, 1.0f},
                      {0.6f, 300, 480, 860, 2500, 0.7f},
                      {1.0f, 240, 420, 780, 2400, 0.0f}},
                     0.12f, 1.0f, 0.015f);
        finishMono(b, 0.7f);
        return b;
    }
    if (name == "people_laugh") {
        Buf b = buffer(1.1f);
        const float pitch[] = {260, 245, 230, 215, 200};
        // Each "ha" is a puff of noise followed 40 ms later by a short vowel. The pitch falls from
        // 260 to 200 Hz over the five, so the laugh runs down.
        for (int k = 0; k < 5; ++k) {
            const float t = 0.03f + 0.19f * k;
            noise(b, rng, t, 0.05f, 1500, 1200, 0.6f, Band::Band, 0.25f, 0.01f, 20.0f);  // the "h"
            formantVoice(b, rng, t + 0.04f, 0.13f,
                         {{0.0f, pitch[k] * 1.1f, 700, 1200, 2600, 0.0f},
                          {0.3f, pitch[k], 800, 1250, 2600, 1.0f},
                          {1.0f, pitch[k] * 0.92f, 750, 1200, 2500, 0.0f}},
                         0.12f, 1.0f);
        }
        finishMono(b, 0.7f);
        return b;
    }
    if (name == "people_cheer") {
        Buf b = buffer(1.6f);
        for (int k = 0; k < 6; ++k) {
            // Random pitch and start make the six voices a crowd instead of a chorus in step. The
            // vowel moves from open to closed as the first resonance falls and the second rises.
            const float p = rng.range(170, 330);
            const float t = rng.range(0.0f, 0.12f);
            formantVoice(b, rng, t, rng.range(0.9f, 1.3f),
                         {{0.0f, p * 0.9f, 600, 1700, 2600, 0.0f},
                          {0.15f, p * 1.15f, 750, 1800, 2700, 1.0f},
                          {0.6f, p * 1.1f, 400, 2200, 2900, 0.8f},
                          {1.0f, p * 0.85f, 350, 2300, 3000, 0.0f}},
                         0.15f, rng.range(0.5f, 1.0f), 0.02f);
        }
        for (int k = 0; k < 14; ++k) {  // a few claps
            noise(b, rng, 0.3f + rng.uniform() * 1.1f, 0.04f, 1800, 1500, 1.2f, Band::Band, 0.6f, 0.001f,
                  60.0f);
        }
        room(b, 0.25f, 0.5f);
        finishMono(b, 0.75f);
        return b;
    }
    if (name == "fire_crackle") {
        Buf b = buffer(2.25f);
        OnePole lp;
        lp.set(300.0f);
        for (float& x : b) x = lp.lp(rng.bipolar()) * 0.6f;
        for (int k = 0; k < 90; ++k) {
            const auto i = at(rng.uniform() * 2.2f);
            const float a = rng.range(0.2f, 1.0f);
            const float f = rng.range(1200, 4500);
            // A new filter for each pop, so no ringing carries over. Eight samples of noise strike
            // it, and the remaining silent input lets it ring on at f.
            Svf bp;
            bp.set(f, 3.0f);
            for (std::size_t j = 0; j < 300 && i + j < b.size(); ++j)
                b[i + j] += a * bp.bp(j < 8 ? rng.bipolar() * 4.0f : 0.0f);
        }
        loopable(b, 0.25f);
        normalize(b, 0.6f);
        return b;
    }
    if (name == "water_splash") {
        Buf b = buffer(1.0f);
        noise(b, rng, 0, 0.5f, 3500, 900, 0.8f, Band::Band, 1.0f, 0.005f, 7.0f);
        noise(b, rng, 0, 0.25f, 600, 300, 0.8f, Band::Low, 0.6f, 0.002f, 15.0f);
        // Droplets rise to 1.8 times their starting pitch. The latest starts before 0.9 seconds
        // and lasts 0.05, so it still fits in the buffer.
        for (int k = 0; k < 16; ++k) {
            const float f = rng.range(900, 2600);
            tone(b, 0.1f + rng.uniform() * 0.8f, 0.05f, f, f * 1.8f, 0.25f, 0.002f, 40.0f);
        }
        finishMono(b, 0.75f);
        return b;
    }
    if (name == "spider_squish") {
        Buf b = buffer(0.4f);
        noise(b, rng, 0, 0.3f, 900, 250, 3.0f, Band::Band, 1.0f, 0.003f, 12.0f);
        tone(b, 0, 0.15f, 400, 150, 0.4f, 0.002f, 20.0f);
        finishMono(b, 0.7f);
        return b;
    }
    if (name == "carousel_loop") {
        // Two bars of a music-box waltz at 180 per minute: exactly 2 s, tails folded over the start.
        const float beat = 60.0f / 180.0f;
        Buf b = buffer(4.0f);
        const float mel[] = {81, 86, 90, 91, 88, 85};  // A5 D6 F#6 | G6 E6 C#6
        for (int k = 0; k < 6; ++k) voice(b, beat * k, Voice::MusicBox, mel[k], beat, 0.8f, rng, 0.8f);
        voice(b, 0, Voice::MusicBox, 74, beat * 3, 0.7f, rng, 0.5f);
        voice(b, beat * 3, Voice::MusicBox, 69, beat * 3, 0.7f, rng, 0.5f);
        // Six beats of a third of a second end at 2 seconds. The buffer is twice that long, so
        // each sample past n has a place exactly n frames earlier, and the last notes ring into
        // the first.
        const std::size_t n = at(2.0f);
        for (std::size_t i = n; i < b.size(); ++i) b[i - n] += b[i];
        b.resize(n);
        normalize(b, 0.6f);
        return b;
    }
    if (name == "trampoline") {
        Buf b = buffer(0.6f);
        double ph = 0;
        for (std::size_t i = 0; i < b.size(); ++i) {
            const float t = static_cast<float>(i) * kDt;
            // The pitch climbs slowly from 180 Hz while a 14 Hz wobble of up to 60 Hz dies out,
            // like a spring coming to rest.
            const float f = 180.0f + 120.0f * t + 60.0f * std::exp(-t * 5) * sine(t * 14.0);
            ph += f / kRate;
            b[i] = std::min(1.0f, t / 0.003f) * std::exp(-t * 5.0f) * (sine(ph) + 0.3f * sine(ph * 2));
        }
        finishMono(b, 0.7f);
        return b;
    }
    // The second tone is lower than the first and both sag slightly, which makes the answer sound
    // like a no.
    if (name == "not_enough_coins") {
        Buf b = buffer(0.45f);
        tone(b, 0, 0.16f, 330, 320, 0.6f, 0.005f, 6.0f, 0.3f);
        tone(b, 0.18f, 0.25f, 262, 250, 0.6f, 0.005f, 6.0f, 0.3f);
        finishMono(b, 0.55f);
        return b;
    }
    if (name == "feed") {
        Buf b = buffer(0.8f);
        // Three crunches a quarter of a second apart, each a noise burst with 12 random clicks in
        // its first 80 ms.
        for (int k = 0; k < 3; ++k) {
            const float t = 0.02f + 0.25f * k;
            noise(b, rng, t, 0.1f, 2000, 1200, 0.9f, Band::Band, 0.8f, 0.002f, 25.0f);
            for (int g = 0; g < 12; ++g) {
                const auto i = at(t + rng.uniform() * 0.08f);
                if (i < b.size()) b[i] += rng.bipolar();
            }
        }
        finishMono(b, 0.6f);
        return b;
    }
    if (name == "bath") {
        Buf b = buffer(2.0f);
        // A decay of 0 keeps the water steady, as the loop needs.
        noise(b, rng, 0, 2.0f, 1800, 1400, 0.6f, Band::Band, 0.5f, 0.15f, 0.0f);
        for (int k = 0; k < 30; ++k) {
            const float f = rng.range(500, 1500);
            tone(b, rng.uniform() * 1.9f, 0.06f, f, f * 1.6f, 0.3f, 0.003f, 30.0f);
        }
        // The fade is longer than the 0.15 second attack, so the end of the buffer covers the
        // quiet opening. The loop lasts 1.8 seconds.
        loopable(b, 0.2f);
        normalize(b, 0.55f);
        return b;
    }
    if (name == "play") {
        Buf b = buffer(0.8f);
        for (int k = 0; k < 4; ++k) voice(b, 0.12f * k, Voice::SleighBell, 0, 0.1f, 0.8f, rng, 0.8f);
        voice(b, 0.0f, Voice::Glock, 84, 0.2f, 0.6f, rng, 0.3f);
        finishMono(b, 0.6f);
        return b;
    }
    // A rising swish, then a short click at 0.28 seconds as the swish ends.
    if (name == "wardrobe_leave") {
        Buf b = buffer(0.4f);
        noise(b, rng, 0, 0.3f, 600, 2500, 1.0f, Band::Band, 0.6f, 0.08f, 6.0f);
        tone(b, 0.28f, 0.05f, 1500, 1300, 0.4f, 0.0005f, 80.0f);
        finishMono(b, 0.5f);
        return b;
    }
    if (name == "secret_food")
        return jingle({{0.0f, 84}, {0.07f, 88}, {0.14f, 91}, {0.21f, 96}}, Voice::Celesta, 1.0f, 0.35f,
                      0.65f);
    throw std::out_of_range("unknown sound '" + std::string(name) + "'");
}

}  // namespace hc::content::sfx
