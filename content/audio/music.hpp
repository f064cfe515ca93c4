#pragma once
// Writing music as text: melodies and chord charts are parsed, accompaniment is generated from the
// chords (voice-led pads and comping, arpeggios, bass lines, drum grids), and a song renders to a clip.
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "content/audio/synth.hpp"

namespace hc::content::music {

using synth::Voice;

struct Note {
    double beat = 0;    // start, in beats from the song's start
    double length = 1;  // in beats
    int pitch = 60;     // MIDI note number
    float velocity = 0.8f;
    float gate = -1;  // fraction of the length that sounds; below 0 the part's own
};

struct Chord {
    double beat = 0, length = 4;
    int root = 0;            // pitch class
    std::vector<int> tones;  // semitones above the root, root first
    int bass = 0;            // pitch class of the bass note (the root unless written as a slash chord)
};

struct Part {
    std::string name;
    Voice voice = Voice::EPiano;
    float gain = 0.5f;
    float pan = 0.0f;
    float reverb = 0.2f;     // send
    float delay = 0.0f;      // send
    float gate = 0.92f;      // legato: fraction of each note's length that sounds
    float humanize = 0.08f;  // velocity spread
    float jitterMs = 0.0f;   // timing spread
    std::vector<Note> notes;
    void add(const std::vector<Note>& more) { notes.insert(notes.end(), more.begin(), more.end()); }
};

struct Song {
    std::string title;
    std::string key;
    double bpm = 120;
    int beatsPerBar = 4;
    int bars = 32;
    double swing = 0.5;  // where the off-beat eighth falls within the beat; 0.5 is straight
    float room = 0.6f, damping = 0.5f, reverbReturn = 1.0f;
    float delaySeconds = 0.0f, delayFeedback = 0.3f, delayReturn = 0.5f;
    std::deque<Part> parts;  // a deque, so references from part() stay valid as parts are added

    Part& part(std::string name, Voice voice, float gain, float pan, float reverb) {
        Part p;
        p.name = std::move(name);
        p.voice = voice;
        p.gain = gain;
        p.pan = pan;
        p.reverb = reverb;
        parts.push_back(std::move(p));
        return parts.back();
    }
    double beats() const { return static_cast<double>(bars) * beatsPerBar; }
    double seconds() const { return beats() * 60.0 / bpm; }
};

// "E5:1 G5:.5 r:.5 | C6:2' D6:2" - note or rest (r), then ":" and beats (sticky until changed;
// "a/b" fractions allowed); suffixes: ' staccato, ~ full length, ! accent, _ soft. Each "|" must fall
// on a bar line, otherwise std::logic_error names the bar: a miscounted bar is a bug in the score.
std::vector<Note> melody(std::string_view text, double startBeat, int beatsPerBar, float velocity = 0.78f);
// "C | Am7 | F:2 G7:2 | C/E" - one bar each unless given in beats; "|" checked the same way.
std::vector<Chord> chords(std::string_view text, double startBeat, int beatsPerBar);
// MIDI note of a name such as "C#4"; throws std::logic_error on anything else.
int noteNumber(std::string_view name);

// Sustained voice-led chords, `voices` notes between `lo` and `hi`.
void pad(Part& p, const std::vector<Chord>& cs, int lo, int hi, int voices, float velocity);

struct Hit {
    double at;      // within the pattern's period
    double length;  // beats
    float velocity;
};
// The pattern repeats every `period` beats from the first chord; each hit plays the chord that holds then.
void comp(Part& p, const std::vector<Chord>& cs, const std::vector<Hit>& pattern, double period, int lo,
          int hi, int voices);
// Steps through the chord's notes upward from `lo` in the given order (indices past the chord size climb
// octaves), one note every `step` beats.
void arpeggio(Part& p, const std::vector<Chord>& cs, double step, const std::vector<int>& order, int lo,
              float velocity, double noteBeats);

struct BassHit {
    double at, length;
    char degree;  // R root, 5 fifth above, L fifth below, 8 octave, 3 third, A approach to the next root
    float velocity;
};
void bass(Part& p, const std::vector<Chord>& cs, const std::vector<BassHit>& pattern, double period, int lo);
// Quarter-note walk: root, chord tones, and a half-step approach into the next chord.
void walkingBass(Part& p, const std::vector<Chord>& cs, int lo, float velocity);

// One character per step, "|" between bars of a multi-bar pattern: X accent, x normal, o soft, - ghost,
// . rest. Repeats over bars [fromBar, toBar).
void drums(Part& p, std::string_view pattern, int fromBar, int toBar, int beatsPerBar, float velocity,
           int pitch = 0);

// Renders the song, with the reverb tail folded back into the start so it loops seamlessly.
AudioClip render(const Song& song, std::string clipName);

}  // namespace hc::content::music
