/*
 * Turns text scores into notes timed in beats, then mixes those notes into a looping stereo clip.
 * The parsers split the text into tokens and give either notes or chords; the accompaniment
 * generators read a finished chord list and append notes to a part, so the chords have to be
 * parsed first. Times stay in beats until rendering, which converts them to seconds and applies
 * swing and random timing. Malformed scores throw std::logic_error while they are parsed, before
 * audio is computed.
 */
#include "content/audio/music.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>

namespace hc::content::music {
namespace {

// The views point into the caller's text and copy nothing, so that text must outlive them.
// Repeated or trailing blanks give no empty tokens.
std::vector<std::string_view> tokens(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        std::size_t j = i;
        while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
        if (j > i) out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

// Reads a plain number such as .5 or a fraction such as 3/2, which gives 1.5. A zero denominator
// or text that doesn't start with a number becomes 0, so the one test below rejects it together
// with zero and negative lengths.
double number(std::string_view s, std::string_view context) {
    const std::string t(s);
    char* end = nullptr;
    const auto slash = t.find('/');
    double v;
    if (slash != std::string::npos) {
        const double a = std::strtod(t.substr(0, slash).c_str(), &end);
        const double b = std::strtod(t.substr(slash + 1).c_str(), &end);
        v = b != 0 ? a / b : 0;
    } else {
        v = std::strtod(t.c_str(), &end);
        if (end == t.c_str()) v = 0;
    }
    if (!(v > 0)) throw std::logic_error("score: bad length in '" + std::string(context) + "'");
    return v;
}

int pitchClass(std::string_view s, std::size_t& used) {
    static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    if (s.empty() || s[0] < 'A' || s[0] > 'G')
        throw std::logic_error("score: bad note '" + std::string(s) + "'");
    int pc = base[s[0] - 'A'];
    used = 1;
    if (s.size() > 1 && s[1] == '#') {
        ++pc;
        ++used;
    } else if (s.size() > 1 && s[1] == 'b') {
        --pc;
        ++used;
    }
    // Adding 12 keeps Cb from going negative: 0 - 1 + 12 gives 11. The modulo takes B# from 12 to
    // 0.
    return (pc + 12) % 12;
}

// Tests only that the total so far is a whole number of bars, with a small tolerance for sums of
// fractions such as 1/3. With 4 beats per bar, 7 elapsed beats give 1.75 bars, reported as bar 2
// having 3 beats.
void checkBar(double elapsed, int beatsPerBar, std::string_view text, std::size_t tokenIndex) {
    const double bars = elapsed / beatsPerBar;
    if (std::abs(bars - std::round(bars)) > 1e-6) {
        std::ostringstream m;
        m << "score: bar " << static_cast<int>(bars) + 1 << " has "
          << (elapsed - std::floor(bars) * beatsPerBar) << " beats (token " << tokenIndex
          << ") in: " << text.substr(0, 60);
        throw std::logic_error(m.str());
    }
}

// Gives the lowest note at or above lo with pitch class pc. The remainder of a negative number is
// negative in C++, hence the second modulo: pc 0 and lo 50 give -2, then 10, so the result is 60.
int placeAbove(int pc, int lo) {
    int n = lo + ((pc - lo) % 12 + 12) % 12;
    return n;
}

// A chord holds from its beat up to but not including its end; both edges are shifted by 1e-9 so
// that a rounded beat on a boundary gets the new chord. The result points into cs, and null means
// a gap or a beat outside the chart.
const Chord* chordAt(const std::vector<Chord>& cs, double beat) {
    for (const Chord& c : cs)
        if (beat >= c.beat - 1e-9 && beat < c.beat + c.length - 1e-9) return &c;
    return nullptr;
}

std::vector<int> pitchClasses(const Chord& c, int voices) {
    std::vector<int> pcs;
    for (int t : c.tones) {
        const int pc = (c.root + t) % 12;
        if (std::find(pcs.begin(), pcs.end(), pc) == pcs.end()) pcs.push_back(pc);
    }
    // Too many tones for the voices: the fifth goes first, then the root (the bass has it).
    while (static_cast<int>(pcs.size()) > voices && pcs.size() > 2) {
        // C9 with three voices starts as 0, 4, 7, 10, 2; the fifth 7 goes, then the front entry 0,
        // leaving 4, 10, 2. The loop stops at two classes even when fewer voices are asked for.
        const int fifth = (c.root + 7) % 12;
        auto it = std::find(pcs.begin(), pcs.end(), fifth);
        if (it == pcs.end()) it = pcs.begin();
        pcs.erase(it);
    }
    return pcs;
}

// The chord's voicing between lo and hi that moves least from `prev` (or sits mid-range at first).
std::vector<int> voiceLead(const Chord& c, int lo, int hi, int voices, const std::vector<int>& prev) {
    // Each candidate starts on a different chord tone in one of three octaves and stacks the other
    // tones upward. For a C triad between 48 and 72 with no previous voicing, 55, 60, 64 wins: its
    // mean of 59.67 is closest to the centre 60.
    std::vector<int> pcs = pitchClasses(c, voices);
    const std::size_t n = pcs.size();
    std::vector<int> best;
    double bestCost = 1e9;
    for (std::size_t rot = 0; rot < n; ++rot) {
        for (int octave = 0; octave < 3; ++octave) {
            std::vector<int> v;
            int note = placeAbove(pcs[rot], lo) + 12 * octave;
            v.push_back(note);
            // With more voices than tones the index wraps and tones are doubled higher up; placing
            // from note + 1 keeps the voices strictly ascending.
            for (std::size_t k = 1; k < static_cast<std::size_t>(std::max<int>(voices, static_cast<int>(n)));
                 ++k) {
                const int pc = pcs[(rot + k) % n];
                note = placeAbove(pc, note + 1);
                v.push_back(note);
            }
            if (v.back() > hi) continue;
            double cost = 0;
            if (prev.empty()) {
                double mean = 0;
                for (int x : v) mean += x;
                cost = std::abs(mean / v.size() - (lo + hi) / 2.0);
            } else {
                for (std::size_t k = 0; k < v.size(); ++k)
                    cost += std::abs(v[k] - prev[std::min(k, prev.size() - 1)]);
            }
            if (cost < bestCost) {
                bestCost = cost;
                best = v;
            }
        }
    }
    // When no candidate fits under hi, the root alone is returned, so the result is never empty;
    // arpeggio depends on this when it divides by the voicing's size.
    if (best.empty()) best.push_back(placeAbove(c.root, lo));
    return best;
}

int rootNote(const Chord& c, int lo) {
    return placeAbove(c.bass, lo);
}

std::uint64_t hashString(std::string_view s) {
    std::uint64_t h = 1469598103934665603ull;
    for (char ch : s) {
        h ^= static_cast<unsigned char>(ch);
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

int noteNumber(std::string_view name) {
    std::size_t used = 0;
    const int pc = pitchClass(name, used);
    const std::string rest(name.substr(used));
    if (rest.empty() || !std::isdigit(static_cast<unsigned char>(rest[0])))
        throw std::logic_error("score: note without octave '" + std::string(name) + "'");
    const int octave = std::atoi(rest.c_str());
    // Cb and B# belong to the octave of their letter.
    int midi = 12 * (octave + 1) + pc;
    // Cb4 has pitch class 11 and would come out as 71, an octave high; subtracting 12 gives 59,
    // just under C4. B# is the mirror case.
    if (name[0] == 'C' && used == 2 && name[1] == 'b') midi -= 12;
    if (name[0] == 'B' && used == 2 && name[1] == '#') midi += 12;
    return midi;
}

// The running position counts from the start of this text, so the bar checks work for any
// startBeat.
std::vector<Note> melody(std::string_view text, double startBeat, int beatsPerBar, float velocity) {
    std::vector<Note> out;
    double at = 0, len = 1;
    const auto ts = tokens(text);
    for (std::size_t i = 0; i < ts.size(); ++i) {
        std::string_view t = ts[i];
        if (t == "|") {
            checkBar(at, beatsPerBar, text, i);
            continue;
        }
        float gate = -1, vel = velocity;
        // Suffixes follow the length, so they come off before the colon is looked for: C6:2'!
        // loses both marks first. They combine, and a repeated accent adds 0.15 each time up to 1.
        while (!t.empty() && (t.back() == '\'' || t.back() == '~' || t.back() == '!' || t.back() == '_')) {
            if (t.back() == '\'') gate = 0.45f;
            if (t.back() == '~') gate = 1.0f;
            if (t.back() == '!') vel = std::min(1.0f, vel + 0.15f);
            if (t.back() == '_') vel = std::max(0.1f, vel - 0.2f);
            t.remove_suffix(1);
        }
        const auto colon = t.find(':');
        const std::string_view head = t.substr(0, colon);
        // Set before the rest test, so a length written on a rest also holds for the notes after
        // it.
        if (colon != std::string_view::npos) len = number(t.substr(colon + 1), t);
        if (head != "r") out.push_back(Note{startBeat + at, len, noteNumber(head), vel, gate});
        at += len;
    }
    checkBar(at, beatsPerBar, text, ts.size());
    return out;
}

std::vector<Chord> chords(std::string_view text, double startBeat, int beatsPerBar) {
    // The empty key is a plain major triad. Entries list the root first and the third, or what
    // replaces it, second; bass and walkingBass read that second tone, so every entry needs at
    // least two.
    static const std::map<std::string, std::vector<int>, std::less<>> qualities = {
        {"", {0, 4, 7}},           {"m", {0, 3, 7}},
        {"7", {0, 4, 7, 10}},      {"maj7", {0, 4, 7, 11}},
        {"m7", {0, 3, 7, 10}},     {"dim", {0, 3, 6}},
        {"m7b5", {0, 3, 6, 10}},   {"sus4", {0, 5, 7}},
        {"6", {0, 4, 7, 9}},       {"m6", {0, 3, 7, 9}},
        {"9", {0, 4, 7, 10, 14}},  {"add9", {0, 4, 7, 14}},
        {"aug", {0, 4, 8}},        {"maj9", {0, 4, 7, 11, 14}},
        {"m9", {0, 3, 7, 10, 14}},
    };
    std::vector<Chord> out;
    double at = 0;
    const auto ts = tokens(text);
    for (std::size_t i = 0; i < ts.size(); ++i) {
        std::string_view t = ts[i];
        if (t == "|") {
            checkBar(at, beatsPerBar, text, i);
            continue;
        }
        // Set again for each chord, so unlike in melody a written length doesn't carry over.
        double len = beatsPerBar;
        const auto colon = t.find(':');
        if (colon != std::string_view::npos) {
            // The length is cut off before the slash is looked for; otherwise the fraction in
            // C:3/2 would be read as a bass note.
            len = number(t.substr(colon + 1), t);
            t = t.substr(0, colon);
        }
        Chord c;
        std::size_t used = 0;
        c.root = pitchClass(t, used);
        c.bass = c.root;
        std::string_view q = t.substr(used);
        const auto slash = q.find('/');
        if (slash != std::string_view::npos) {
            std::size_t u2 = 0;
            c.bass = pitchClass(q.substr(slash + 1), u2);
            q = q.substr(0, slash);
        }
        const auto it = qualities.find(q);
        if (it == qualities.end())
            throw std::logic_error("score: unknown chord '" + std::string(ts[i]) + "'");
        c.tones = it->second;
        c.beat = startBeat + at;
        c.length = len;
        out.push_back(c);
        at += len;
    }
    checkBar(at, beatsPerBar, text, ts.size());
    return out;
}

void pad(Part& p, const std::vector<Chord>& cs, int lo, int hi, int voices, float velocity) {
    std::vector<int> prev;
    for (const Chord& c : cs) {
        prev = voiceLead(c, lo, hi, voices, prev);
        for (int n : prev) p.notes.push_back(Note{c.beat, c.length, n, velocity, 1.0f});
    }
}

void comp(Part& p, const std::vector<Chord>& cs, const std::vector<Hit>& pattern, double period, int lo,
          int hi, int voices) {
    if (cs.empty()) return;
    const double start = cs.front().beat;
    const double end = cs.back().beat + cs.back().length;
    std::vector<int> prev;
    const Chord* last = nullptr;
    for (double base = start; base < end - 1e-9; base += period) {
        for (const Hit& h : pattern) {
            const double at = base + h.at;
            const Chord* c = chordAt(cs, at);
            if (!c) continue;
            // Voiced again only when the chart entry changes, compared by address, so hits under
            // one chord repeat the same notes.
            if (c != last) {
                prev = voiceLead(*c, lo, hi, voices, prev);
                last = c;
            }
            for (int n : prev) p.notes.push_back(Note{at, h.length, n, h.velocity, -1});
        }
    }
}

void arpeggio(Part& p, const std::vector<Chord>& cs, double step, const std::vector<int>& order, int lo,
              float velocity, double noteBeats) {
    std::vector<int> prev;
    for (const Chord& c : cs) {
        prev = voiceLead(c, lo, lo + 14, 3, prev);
        std::vector<int> v = prev;
        std::sort(v.begin(), v.end());
        std::size_t k = 0;
        for (double at = 0; at < c.length - 1e-9; at += step, ++k) {
            // The step counter restarts with each chord, and the order must not be empty. With
            // notes 60, 64, 67, index 4 gives 64 + 12 = 76.
            const int idx = order[k % order.size()];
            const int n =
                v[static_cast<std::size_t>(idx) % v.size()] + 12 * (idx / static_cast<int>(v.size()));
            const float accent = (std::fmod(at, 1.0) < 1e-9) ? 1.0f : 0.85f;
            p.notes.push_back(Note{c.beat + at, noteBeats, n, velocity * accent, 1.0f});
        }
    }
}

void bass(Part& p, const std::vector<Chord>& cs, const std::vector<BassHit>& pattern, double period, int lo) {
    if (cs.empty()) return;
    const double start = cs.front().beat;
    const double end = cs.back().beat + cs.back().length;
    for (double base = start; base < end - 1e-9; base += period) {
        for (const BassHit& h : pattern) {
            const double at = base + h.at;
            const Chord* c = chordAt(cs, at);
            if (!c) continue;
            const int root = rootNote(*c, lo);
            int n = root;
            switch (h.degree) {
                case '5':
                    n = placeAbove((c->root + 7) % 12, root);
                    break;
                case 'L':
                    n = placeAbove((c->root + 7) % 12, root) - 12;
                    break;
                case '8':
                    n = root + 12;
                    break;
                case '3':
                    n = placeAbove((c->root + c->tones[1]) % 12, root);
                    break;
                case 'A': {
                    // The beat where this chord ends is looked up to find the next one; without a
                    // next chord the approach leads to the current root. For a target F at 41 the
                    // approach is 40.
                    const Chord* next = chordAt(cs, c->beat + c->length);
                    const int target = next ? rootNote(*next, lo) : root;
                    n = target - 1;
                    break;
                }
                default:
                    break;
            }
            // C/E with lo 40 has its bass at 40 and its lower fifth at 31, which is under 35 and
            // so moves up to 43.
            if (n < lo - 5) n += 12;
            p.notes.push_back(Note{at, h.length, n, h.velocity, -1});
        }
    }
}

void walkingBass(Part& p, const std::vector<Chord>& cs, int lo, float velocity) {
    for (std::size_t i = 0; i < cs.size(); ++i) {
        const Chord& c = cs[i];
        const int root = rootNote(c, lo);
        const int next = i + 1 < cs.size() ? rootNote(cs[i + 1], lo) : root;
        // Lengths are rounded to whole beats, at least one. The last beat is tested first, so four
        // beats give root, third, fifth, approach and two give root, approach.
        const int beats = std::max(1, static_cast<int>(std::lround(c.length)));
        for (int b = 0; b < beats; ++b) {
            int n = root;
            if (b == beats - 1 && beats > 1)
                n = (i % 2 == 0) ? next - 1 : next + 1;  // half-step into the next chord
            else if (b == 1)
                n = placeAbove((c.root + c.tones[1]) % 12, root);
            else if (b == 2)
                n = placeAbove((c.root + 7) % 12, root);
            p.notes.push_back(Note{c.beat + b, 1.0, n, velocity * (b == 0 ? 1.0f : 0.85f), 0.85f});
        }
    }
}

void drums(Part& p, std::string_view pattern, int fromBar, int toBar, int beatsPerBar, float velocity,
           int pitch) {
    std::vector<std::string_view> bars;
    std::size_t i = 0;
    // The <= makes a pattern without bar signs, even an empty one, give one bar, so the modulo
    // below never divides by zero.
    while (i <= pattern.size()) {
        const std::size_t j = std::min(pattern.find('|', i), pattern.size());
        bars.push_back(pattern.substr(i, j - i));
        i = j + 1;
    }
    for (int bar = fromBar; bar < toBar; ++bar) {
        const std::string_view b = bars[static_cast<std::size_t>(bar - fromBar) % bars.size()];
        // Each bar is divided by its own character count: 16 characters in 4 beats give steps of
        // 0.25. Blanks count as silent steps.
        const double step = static_cast<double>(beatsPerBar) / static_cast<double>(b.size());
        for (std::size_t s = 0; s < b.size(); ++s) {
            float v = 0;
            switch (b[s]) {
                case 'X':
                    v = 1.0f;
                    break;
                case 'x':
                    v = 0.75f;
                    break;
                case 'o':
                    v = 0.5f;
                    break;
                case '-':
                    v = 0.3f;
                    break;
                default:
                    break;
            }
            if (v > 0)
                p.notes.push_back(
                    Note{static_cast<double>(bar) * beatsPerBar + s * step, step, pitch, v * velocity, 1.0f});
        }
    }
}

AudioClip render(const Song& song, std::string clipName) {
    using namespace synth;
    const double secPerBeat = 60.0 / song.bpm;
    auto secondsAt = [&](double beat) {
        const double whole = std::floor(beat);
        double frac = beat - whole;
        const double s = song.swing;
        // Stretches the first half of the beat to swing and squeezes the second into the rest.
        // With 0.6, an eighth at 0.5 moves to 0.6 and a sixteenth at 0.75 to 0.8; whole beats stay
        // put.
        frac = frac <= 0.5 ? frac / 0.5 * s : s + (frac - 0.5) / 0.5 * (1.0 - s);
        return (whole + frac) * secPerBeat;
    };
    const auto loopFrames = static_cast<std::size_t>(std::lround(song.seconds() * kRate));
    const std::size_t tailFrames = static_cast<std::size_t>(4.5 * kRate);
    const std::size_t total = loopFrames + tailFrames;
    // Each part renders into one mono buffer; its pan and sends are per part, so the buses are fed once
    // per part instead of once per note. The sends are mono because reverb and echo take mono input.
    Stereo dry;
    dry.resize(total);
    std::vector<float> send(total, 0.0f), delaySend, partBuf(total);
    if (song.delaySeconds > 0) delaySend.assign(total, 0.0f);
    std::vector<float> scratch;
    for (std::size_t pi = 0; pi < song.parts.size(); ++pi) {
        const Part& part = song.parts[pi];
        std::fill(partBuf.begin(), partBuf.end(), 0.0f);
        // Seeded by title and part index, so a song renders the same each time and a change in one
        // part leaves the others' random values alone. Within a part the order of draws matters.
        Rng rng(hashString(song.title) ^ (pi * 0x9E3779B97F4A7C15ull));
        for (const Note& n : part.notes) {
            const double t0 = secondsAt(n.beat);
            const double t1 = secondsAt(n.beat + n.length);
            const float gateFrac = n.gate >= 0 ? n.gate : part.gate;
            const auto gate = static_cast<float>((t1 - t0) * gateFrac);
            const float vel = std::clamp(n.velocity * (1.0f + part.humanize * rng.bipolar()), 0.05f, 1.0f);
            const double jitter = part.jitterMs * 0.001 * rng.bipolar();
            // Early jitter on a note at beat 0 would give a negative frame index, hence the lower
            // limit.
            const double start = std::max(0.0, t0 + jitter);
            const float hz = n.pitch > 0 ? midiHz(static_cast<float>(n.pitch)) : 0.0f;
            renderVoice(part.voice, hz, gate, vel, rng, scratch);
            const auto at = static_cast<std::size_t>(std::lround(start * kRate));
            if (at >= total) continue;
            const std::size_t len = std::min(scratch.size(), total - at);
            float* dst = partBuf.data() + at;
            for (std::size_t i = 0; i < len; ++i) dst[i] += scratch[i];
        }
        dry.addMono(0, partBuf, part.gain, part.pan);
        const float r = part.gain * part.reverb;
        const float d = part.gain * part.delay;
        for (std::size_t i = 0; i < total; ++i) send[i] += r * partBuf[i];
        if (!delaySend.empty() && d > 0)
            for (std::size_t i = 0; i < total; ++i) delaySend[i] += d * partBuf[i];
    }
    if (!delaySend.empty()) {
        // Echoes are computed before the reverb so that part of them can go into its input, summed
        // to mono.
        const Stereo echoes = pingPong(delaySend, song.delaySeconds, song.delayFeedback, 3500.0f);
        dry.add(echoes, song.delayReturn);
        for (std::size_t i = 0; i < total; ++i)
            send[i] += 0.25f * song.delayReturn * (echoes.l[i] + echoes.r[i]);
    }
    dry.add(reverb(send, song.room, song.damping), song.reverbReturn);
    // Whatever rings past the loop point continues at the start of the next pass.
    for (std::size_t i = 0; i < tailFrames && i < loopFrames; ++i) {
        // Must happen before the resize drops the tail. A song shorter than the tail takes in only
        // as much as its own length.
        dry.l[i] += dry.l[loopFrames + i];
        dry.r[i] += dry.r[loopFrames + i];
    }
    dry.l.resize(loopFrames);
    dry.r.resize(loopFrames);
    master(dry, 0.12f, 0.89f);
    return toClip(std::move(clipName), dry);
}

}  // namespace hc::content::music
