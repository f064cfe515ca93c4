// The six music tracks, written out as scores.
#include "content/audio/tracks.hpp"

#include <stdexcept>

namespace hc::content::music {
namespace {

// Joins the sections in the order given, without sorting and without moving any beat. Each section
// must therefore already carry its place in the song, which is why callers pass bar(4, b), bar(12,
// b) and so on to chords. The elements of an initializer_list are const, so the chords are copied.
// An empty part adds nothing.
std::vector<Chord> join(std::initializer_list<std::vector<Chord>> parts) {
    std::vector<Chord> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Keeps the chords that start from fromBar up to but not including toBar, so slices that meet at a
// bar share no chord and drop none. With bpb 4, bars 4 to 12 mean beats 16 to 48. Beats stay
// counted from the start of the song, and fromBar equal to toBar gives an empty list.
std::vector<Chord> slice(const std::vector<Chord>& cs, int fromBar, int toBar, int bpb) {
    std::vector<Chord> out;
    // The tiny margin absorbs rounding in the beat: a chord at 15.9999999999 still counts as the
    // first of bar 4. Only the start is tested, so a chord that begins before fromBar and rings
    // into the range is left out, while one that crosses toBar is kept at full length.
    for (const Chord& c : cs)
        if (c.beat >= fromBar * bpb - 1e-9 && c.beat < toBar * bpb - 1e-9) out.push_back(c);
    return out;
}

// Gives the beat on which bar n starts, with bars counted from 0. The unit is beats, not seconds,
// so tempo plays no part: bar(12, 4) is 48 and bar(12, 3) is 36.
double bar(int n, int bpb) {
    return static_cast<double>(n) * bpb;
}

// Cheerful menu theme: C major, bright flute over electric piano, harp arpeggios and a light pop beat.
Song menu() {
    Song s;
    s.title = "Whiskers Up";
    s.key = "C major";
    s.bpm = 112;
    s.beatsPerBar = 4;
    s.bars = 32;
    s.room = 0.55f;
    const int b = 4;
    // The sections run 4 + 8 + 8 + 8 + 4 bars and must add up to s.bars, here 32. Each start is
    // the sum of the lengths before it, so lengthening one section means moving every later start,
    // the slices and the drum ranges as well.
    const auto cs = join({
        chords("C | Am | F | G", bar(0, b), b),
        chords("C | G | Am | Em | F | C | Dm | G", bar(4, b), b),
        chords("F | G | Em | Am | F | G | C | G", bar(12, b), b),
        chords("C | G | Am | Em | F | C | Dm:2 G:2 | C", bar(20, b), b),
        chords("F | G | C | C", bar(28, b), b),
    });
    // A length carries over to the following notes until a new one is written, and each bar has to
    // fill the meter. The first bar reads 1 + 1 + 1.5 + .5 = 4 beats, with G5 taking its length
    // from E5.
    const char* verse =
        "E5:1 G5 C6:1.5 B5:.5 | A5:1 G5 D5:2 | C5:1 E5 A5:1.5 G5:.5 | G5:3 r:1 |"
        " A5:1 C6 F5 A5 | G5:1.5 E5:.5 C5:2 | D5:1 F5 A5 F5 | G5:1 D5:.5 E5 F5:1 D5 |";
    const char* chorus =
        "C6:1.5 A5:.5 F5:1 A5 | B5:1.5 G5:.5 D5:1 G5 | G5:1 B5 E6:1.5 D6:.5 | C6:3 r:1 |"
        " A5:.5 A5 C6:1 A5 F5 | G5:.5 G5 B5:1 D6 B5 | C6:1 G5 E5 G5 | D5:1 E5 F5 G5 |";
    // The first six bars repeat the verse. The last two differ because the harmony closes here: D5
    // F5 lies over Dm, B4 D5 over G, and C5 is held over the final C, where the first verse leads
    // on over G.
    const char* verse2 =
        "E5:1 G5 C6:1.5 B5:.5 | A5:1 G5 D5:2 | C5:1 E5 A5:1.5 G5:.5 | G5:3 r:1 |"
        " A5:1 C6 F5 A5 | G5:1.5 E5:.5 C5:2 | D5:1 F5 B4 D5 | C5:4 |";
    const char* outro = "A5:1 G5 F5 A5 | G5:1 F5 D5 B4 | C5:2 E5:1 G5 | C6:4~ |";

    // Each part is filled completely before the next call to s.part, so no earlier reference is
    // used after the song has gained another part. Keep to this when adding parts, since a
    // reference into a growing container may not survive the growth.
    Part& lead = s.part("lead", Voice::Flute, 0.42f, 0.05f, 0.25f);
    lead.jitterMs = 6;
    lead.add(melody(verse, bar(4, b), b));
    // The melodies meet end to end: verse in bars 4 to 12, chorus 12 to 20, second verse 20 to 28,
    // outro 28 to 32. Each string must hold exactly the bars up to the next start, or the lead
    // overlaps itself or leaves a gap.
    lead.add(melody(chorus, bar(12, b), b, 0.85f));
    lead.add(melody(verse2, bar(20, b), b));
    lead.add(melody(outro, bar(28, b), b));

    Part& glock = s.part("glock", Voice::Glock, 0.15f, 0.3f, 0.3f);
    // Reuses the chorus and outro strings of the lead, so a change to either tune reaches both
    // instruments.
    glock.add(melody(chorus, bar(12, b), b, 0.7f));
    glock.add(melody(outro, bar(28, b), b, 0.6f));

    Part& keys = s.part("keys", Voice::EPiano, 0.19f, -0.25f, 0.2f);
    keys.jitterMs = 4;
    comp(keys, slice(cs, 4, 32, b), {{0, 1.4, 0.7f}, {1.5, 0.4, 0.5f}, {2, 1.4, 0.62f}, {3.5, 0.4, 0.48f}}, 4,
         55, 74, 3);

    Part& harp = s.part("harp", Voice::Harp, 0.34f, 0.35f, 0.35f);
    // Eight indices at half a beat make 4 beats, so the figure turns over once per bar. The harp
    // plays in the intro, chorus and outro and leaves the two verses to the electric piano.
    arpeggio(harp, slice(cs, 0, 4, b), 0.5, {0, 1, 2, 3, 4, 3, 2, 1}, 60, 0.6f, 1.5);
    arpeggio(harp, slice(cs, 12, 20, b), 0.5, {0, 1, 2, 3, 4, 3, 2, 1}, 60, 0.4f, 1.5);
    arpeggio(harp, slice(cs, 28, 31, b), 0.5, {0, 1, 2, 3, 4, 3, 2, 1}, 60, 0.45f, 1.5);

    Part& warm = s.part("pad", Voice::WarmPad, 0.22f, 0.0f, 0.4f);
    pad(warm, slice(cs, 0, 4, b), 52, 71, 4, 0.6f);
    pad(warm, slice(cs, 12, 20, b), 52, 71, 4, 0.5f);
    pad(warm, slice(cs, 28, 32, b), 52, 71, 4, 0.6f);

    Part& bassPart = s.part("bass", Voice::Bass, 0.41f, 0.0f, 0.05f);
    // The pattern stops at bar 31, where the single note below takes over. If the slice ran to bar
    // 32, the moving figure would sound against the held ending.
    bass(bassPart, slice(cs, 4, 31, b),
         {{0, 1.4, 'R', 0.9f},
          {1.5, 0.45, 'R', 0.55f},
          {2, 0.9, '5', 0.75f},
          {3, 0.45, '8', 0.55f},
          {3.5, 0.45, '5', 0.55f}},
         4, 36);
    // The closing note is placed by hand at beat 124 and lasts the whole bar. Pitch 36 is a C, the
    // root of the last chord, so it has to change if the song is transposed.
    bassPart.add({Note{bar(31, b), 4, 36, 0.85f, 1.0f}});

    Part& kick = s.part("kick", Voice::Kick, 0.55f, 0.0f, 0.0f);
    drums(kick, "x.......x.x.....", 4, 12, b, 0.7f);
    drums(kick, "x.......x.x.....", 12, 31, b, 0.85f);
    // The last bar has one stroke on its first beat instead of the groove, together with the held
    // bass note and the crash.
    drums(kick, "x...............", 31, 32, b, 0.8f);
    Part& snare = s.part("snare", Voice::Snare, 1.06f, 0.05f, 0.2f);
    drums(snare, "....x.......x...", 12, 20, b, 0.7f);
    drums(snare, "....x.......x...", 20, 31, b, 0.6f);
    // Plays the same rhythm as the snare, but only in bars 4 to 12 where the snare is still
    // silent, so the backbeat grows stronger when the chorus arrives.
    Part& rim = s.part("rim", Voice::Rim, 1.19f, -0.1f, 0.15f);
    drums(rim, "....x.......x...", 4, 12, b, 0.6f);
    Part& hat = s.part("hat", Voice::HatClosed, 0.48f, 0.3f, 0.05f);
    hat.humanize = 0.15f;
    drums(hat, "x.o.x.o.x.o.x.o.", 2, 31, b, 0.7f);
    Part& shaker = s.part("shaker", Voice::Shaker, 0.33f, -0.35f, 0.05f);
    shaker.humanize = 0.2f;
    drums(shaker, "-x-x-x-x-x-x-x-x", 12, 20, b, 0.6f);
    Part& crash = s.part("crash", Voice::Crash, 0.41f, -0.2f, 0.3f);
    // The crashes mark the chorus, the second verse and the final bar, at beats 48, 80 and 124.
    // Assigning replaces the whole note list, so any notes added to this part must come after this
    // line.
    crash.notes = {Note{bar(12, b), 4, 0, 0.6f, 1.0f}, Note{bar(20, b), 4, 0, 0.5f, 1.0f},
                   Note{bar(31, b), 4, 0, 0.45f, 1.0f}};
    return s;
}

// Playful house theme: F major with a swing, staccato clarinet, pizzicato chops, walking bass, brushes.
Song house() {
    Song s;
    s.title = "Tiptoe Paws";
    s.key = "F major";
    s.bpm = 100;
    s.beatsPerBar = 4;
    s.bars = 28;
    s.swing = 0.63;
    s.room = 0.45f;
    const int b = 4;
    // Four sections of 4 + 8 + 8 + 8 bars fill the 28 bars. The first and last eight-bar sections
    // have the same chords, which lets the clarinet reuse its melody at bar 20.
    const auto cs = join({
        chords("F | D7 | Gm7:2 C7:2 | F:2 C7:2", bar(0, b), b),
        chords("F | Dm | Gm | C7 | F | D7 | Gm:2 C7:2 | F", bar(4, b), b),
        chords("Bb | Bbm | F | D7 | Gm | C7 | A7:2 Dm:2 | G7:2 C7:2", bar(12, b), b),
        chords("F | Dm | Gm | C7 | F | D7 | Gm:2 C7:2 | F", bar(20, b), b),
    });
    // Holds only seven bars, not eight. The eighth is added separately below, so the same phrase
    // can end one way at bar 11 and another at bar 27.
    const char* a =
        "C5:.5' r A4' C5' F5:1 E5:.5 F5 | D5:.5' r A4' D5' F5:1 E5:.5 D5 | Bb4:.5' D5' G5' Bb5' A5:1 G5 |"
        " E5:1 G5:.5 F5 E5:1 C5 | C5:.5' r A4' C5' F5:1 G5:.5 A5 | F#5:1 A5 C6 A5 |"
        " Bb5:.5 A5 G5 F5 E5 G5 Bb5 G5 |";
    const char* bSection =
        "D5:1.5 F5:.5 Bb5:2 | Db5:1.5 F5:.5 Bb5:2 | A5:1 G5:.5 F5 C5:2 | D5:.5 E5 F#5 G5 A5:1 F#5 |"
        " G5:1.5 Bb5:.5 D6:1 Bb5 | C6:1 Bb5:.5 G5 E5:2 | C#5:.5 E5 G5 A5' F5:1 D5 |"
        " B4:.5 D5 F5 G5' E5 G5 Bb5:1 |";

    Part& lead = s.part("clarinet", Voice::Clarinet, 0.41f, -0.1f, 0.2f);
    lead.jitterMs = 8;
    lead.add(melody(a, bar(4, b), b));
    // Fills the bar that the seven-bar phrase leaves open: 4 + 7 = 11. The rests are written out
    // so that the bar still adds up to 1 + 1 + .5 + 1.5 = 4 beats.
    lead.add(melody("F5:1' r:1 F4:.5' r:1.5 |", bar(11, b), b));
    lead.add(melody(bSection, bar(12, b), b, 0.8f));
    lead.add(melody(a, bar(20, b), b));
    lead.add(melody("F5:.5' A5' C6' r F6:1' r:1 |", bar(27, b), b));

    Part& pizz = s.part("pizzicato", Voice::Pizzicato, 0.68f, 0.3f, 0.2f);
    pizz.jitterMs = 5;
    // Offsets 1 and 3 are the second and fourth beats, since beats count from 0. The chops thus
    // fall between the strong beats.
    comp(pizz, cs, {{1, 0.4, 0.7f}, {3, 0.4, 0.65f}}, 4, 57, 72, 3);

    Part& marimba = s.part("marimba", Voice::Marimba, 0.32f, -0.4f, 0.25f);
    arpeggio(marimba, slice(cs, 12, 20, b), 0.5, {0, 1, 2, 1, 3, 2, 1, 2}, 65, 0.55f, 0.5);
    // Two indices at one beat each make a two-beat figure, so it fits twice into a bar and also
    // fits the two-beat chords Gm7:2 C7:2.
    arpeggio(marimba, slice(cs, 0, 4, b), 1.0, {2, 1}, 65, 0.45f, 0.5);

    Part& bassPart = s.part("bass", Voice::UprightBass, 0.61f, 0.0f, 0.05f);
    walkingBass(bassPart, slice(cs, 0, 27, b), 40, 0.8f);
    // The walking line stops at bar 27 and this one-beat note ends it. Pitch 41 is an F, the root
    // of the final chord.
    bassPart.add({Note{bar(27, b), 1, 41, 0.85f, 0.5f}});

    Part& brush = s.part("brush", Voice::Brush, 0.56f, 0.1f, 0.2f);
    // These patterns use eight characters to a bar where the menu theme uses sixteen. Counted in
    // eighths, the marks at positions 2 and 6 fall on the second and fourth beats.
    drums(brush, "..x...x.", 4, 27, b, 0.8f);
    Part& ride = s.part("ride", Voice::HatClosed, 0.59f, 0.35f, 0.1f);
    ride.humanize = 0.15f;
    drums(ride, "x.xxx.xx", 4, 27, b, 0.6f);
    Part& kick = s.part("kick", Voice::Kick, 0.64f, 0.0f, 0.0f);
    drums(kick, "x...o...", 4, 27, b, 0.6f);
    Part& block = s.part("woodblock", Voice::WoodBlock, 1.12f, -0.3f, 0.2f);
    drums(block, "....x..x|....x.x.", 0, 4, b, 0.6f, 84);
    drums(block, ".......x", 20, 27, b, 0.4f, 79);
    return s;
}

// Sunny garden theme: G major, flute melody over a picked guitar, strings and a soft shaker groove.
Song garden() {
    Song s;
    s.title = "Sunny Lawn";
    s.key = "G major";
    s.bpm = 92;
    s.beatsPerBar = 4;
    s.bars = 28;
    s.room = 0.7f;
    s.damping = 0.4f;
    const int b = 4;
    // The sections run 2 + 8 + 8 + 8 + 2 bars. The eight bars from 2 and from 18 differ only in
    // their last chord, D the first time and G the second.
    const auto cs = join({
        chords("G | C", bar(0, b), b),
        chords("G | D | Em | C | G | C | D | D", bar(2, b), b),
        chords("C | D | Bm | Em | C | Am | D | D7", bar(10, b), b),
        chords("G | D | Em | C | G | C | D | G", bar(18, b), b),
        chords("C | G", bar(26, b), b),
    });
    // Seven bars again, with the eighth left open because its chord changes: F#5 over D at bar 9
    // leads onward, while G5 over G at bar 25 comes to rest.
    const char* a7 =
        "B4:1 D5 G5:1.5 F#5:.5 | A5:2 F#5:1 D5 | E5:1 G5 B5:1.5 A5:.5 | G5:3 E5:1 |"
        " D5:1 G5 B5:1.5 A5:.5 | G5:1 E5 C5 E5 | F#5:1.5 E5:.5 D5:1 E5 |";
    const char* bPart =
        "E5:.5 G5 C6:2 B5:.5 A5 | A5:.5 F#5 D6:2 C6:.5 B5 | B5:1.5 A5:.5 F#5:1 D5 | E5:1.5 F#5:.5 G5:2 |"
        " E5:1 G5 C6 E6 | E6:1.5 D6:.5 C6:1 A5 | A5:1.5 F#5:.5 D5:1 F#5 | A5:1 C6 B5:.5 A5 F#5:1 |";

    Part& flute = s.part("flute", Voice::Flute, 0.40f, 0.1f, 0.3f);
    flute.jitterMs = 7;
    flute.add(melody(a7, bar(2, b), b));
    flute.add(melody("F#5:2 r:2 |", bar(9, b), b));
    flute.add(melody(bPart, bar(10, b), b, 0.82f));
    flute.add(melody(a7, bar(18, b), b));
    // Starts at 18 + 7 = 25 and holds three bars: the open eighth bar of the tune and then the
    // two-bar ending, which reaches bar 28 exactly.
    flute.add(melody("G5:4~ | E5:1 D5 C5 E5 | D5:1 B4 G4:2~ |", bar(25, b), b));

    Part& guitar = s.part("guitar", Voice::Pluck, 0.38f, -0.3f, 0.2f);
    guitar.jitterMs = 5;
    arpeggio(guitar, cs, 0.5, {0, 2, 1, 2, 3, 2, 1, 2}, 55, 0.6f, 1.0);

    Part& strings = s.part("strings", Voice::Pad, 0.20f, 0.0f, 0.45f);
    pad(strings, slice(cs, 10, 28, b), 55, 74, 4, 0.55f);

    Part& glock = s.part("glock", Voice::Glock, 0.13f, 0.4f, 0.35f);
    comp(glock, slice(cs, 18, 26, b), {{0, 1, 0.5f}, {2.5, 1, 0.35f}}, 4, 79, 91, 1);

    Part& bassPart = s.part("bass", Voice::Bass, 0.40f, 0.0f, 0.05f);
    bass(bassPart, slice(cs, 2, 27, b),
         {{0, 1.4, 'R', 0.85f}, {1.5, 0.45, 'R', 0.5f}, {2, 1.4, '5', 0.7f}, {3.5, 0.45, '8', 0.5f}}, 4, 38);
    // Beat 108, the start of the last bar. Pitch 43 is a G, matching the closing chord, and the
    // bass slice stops at bar 27 to make room for it.
    bassPart.add({Note{bar(27, b), 4, 43, 0.8f, 1.0f}});

    Part& shaker = s.part("shaker", Voice::Shaker, 0.58f, 0.35f, 0.1f);
    shaker.humanize = 0.2f;
    drums(shaker, "x.o.x.o.x.o.x.o.", 2, 27, b, 0.6f);
    Part& kick = s.part("kick", Voice::Kick, 0.78f, 0.0f, 0.0f);
    drums(kick, "x.......x.......", 2, 27, b, 0.55f);
    Part& tamb = s.part("tambourine", Voice::Tambourine, 0.71f, -0.35f, 0.2f);
    drums(tamb, "....x.......x...", 10, 26, b, 0.55f);
    Part& rim = s.part("rim", Voice::Rim, 1.00f, -0.15f, 0.15f);
    drums(rim, "....x.......x...", 18, 26, b, 0.5f);
    Part& tri = s.part("triangle", Voice::Triangle, 0.26f, 0.4f, 0.4f);
    tri.notes = {Note{bar(10, b), 4, 0, 0.6f, 1.0f}, Note{bar(18, b), 4, 0, 0.6f, 1.0f}};
    // A few birds in the trees, far off to both sides.
    Part& birds = s.part("birds", Voice::Bird, 0.09f, 0.7f, 0.5f);
    birds.humanize = 0.25f;
    // Times are in beats from the start of the song, not in bars or seconds, and are scattered on
    // purpose off any regular pattern. They must stay below 28 * 4 = 112 to fall inside the song.
    // The list type is spelled out because nested braces alone give the compiler no type to
    // deduce.
    for (const auto& [when, pitch] : std::initializer_list<std::pair<double, int>>{{1.5, 100},
                                                                                   {5.0, 103},
                                                                                   {14.5, 101},
                                                                                   {27.0, 104},
                                                                                   {46.5, 100},
                                                                                   {70.0, 102},
                                                                                   {98.5, 103},
                                                                                   {105.0, 100}})
        birds.notes.push_back(Note{when, 1, pitch, 0.6f, 1.0f});
    Part& birds2 = s.part("birds_far", Voice::Bird, 0.06f, -0.7f, 0.6f);
    for (const auto& [when, pitch] : std::initializer_list<std::pair<double, int>>{
             {3.0, 98}, {21.0, 99}, {61.5, 98}, {89.0, 99}, {107.0, 98}})
        birds2.notes.push_back(Note{when, 1, pitch, 0.6f, 1.0f});
    return s;
}

// Bouncy fairground waltz: D major in three, calliope and glockenspiel, tuba and organ oom-pah-pah.
Song fairground() {
    Song s;
    s.title = "Carousel Waltz";
    s.key = "D major";
    s.bpm = 168;
    s.beatsPerBar = 3;
    s.bars = 60;
    s.room = 0.5f;
    const int b = 3;
    // Sixteen bars, kept in one string because both main sections, at bars 4 and 36, use them.
    const char* aChords = "D | D | A7 | A7 | A7 | A7 | D | D | D | D | G | G | D | A7 | D | D";
    // In three, the sections run 4 + 16 + 16 + 16 + 8 = 60 bars, which is 180 beats. Passing 4 as
    // the meter to any bar or slice call here would shift that section against the others.
    const auto cs = join({
        chords("D | D | A7 | A7", bar(0, b), b),
        chords(aChords, bar(4, b), b),
        chords("G | G | D | D | A7 | A7 | D | D | G | G | D | B7 | Em | A7 | D | D", bar(20, b), b),
        chords(aChords, bar(36, b), b),
        chords("G | G | D | B7 | Em | A7 | D | D", bar(52, b), b),
    });
    // Fifteen bars, so the sixteenth can carry a pickup that suits whatever follows.
    const char* a15 =
        "F#5:2 G5:1 | A5:2 F#5:1 | E5:2 F#5:1 | G5:3 | E5:2 F#5:1 | G5:2 E5:1 | F#5:2 D5:1 | A4:3 |"
        " F#5:2 G5:1 | A5:2 D6:1 | B5:2 A5:1 | G5:2 B5:1 | A5:2 F#5:1 | E5:1 G5 C#5 | D5:3 |";
    // A full sixteen bars, because its last bar already holds its own pickup: D5 E5 climbs to the
    // F#5 that opens the returning tune at bar 36.
    const char* b16 =
        "D5:1 G5 B5 | D6:2 B5:1 | A5:1 F#5 A5 | D6:2 A5:1 | G5:1 E5 G5 | C#6:2 A5:1 | F#5:2 E5:1 | D5:2 r:1 |"
        " B4:1 D5 G5 | B5:2 G5:1 | F#5:1 A5 D6 | D#6:2 B5:1 | E6:2 B5:1 | A5:1 G5 C#5 | D5:3 | r:1 D5 E5 |";
    const char* outro =
        "B5:2 A5:1 | G5:2 D5:1 | F#5:2 A5:1 | B5:2 A5:1 | G5:2 B5:1 | A5:1 E5 C#5 | D5:3 | D6:3~ |";

    Part& lead = s.part("calliope", Voice::Calliope, 0.41f, 0.0f, 0.22f);
    lead.gate = 0.85f;
    lead.add(melody(a15, bar(4, b), b));
    // Rests for one beat, then B4 C#5 climbs into the D5 that opens the middle section at bar 20.
    // The pickup at bar 51 works the same way, with G5 A5 leading to the B5 of the outro.
    lead.add(melody("r:1 B4 C#5 |", bar(19, b), b));
    lead.add(melody(b16, bar(20, b), b, 0.82f));
    lead.add(melody(a15, bar(36, b), b));
    lead.add(melody("r:1 G5 A5 |", bar(51, b), b));
    lead.add(melody(outro, bar(52, b), b, 0.85f));

    Part& glock = s.part("glock", Voice::Glock, 0.16f, 0.35f, 0.3f);
    glock.add(melody(a15, bar(36, b), b, 0.7f));
    glock.add(melody(outro, bar(52, b), b, 0.7f));
    // Three indices at one beat each fill a bar of the waltz. A fourth index would make the figure
    // drift across the bar lines.
    arpeggio(glock, slice(cs, 20, 36, b), 1.0, {2, 1, 0}, 74, 0.4f, 1.0);
    arpeggio(glock, slice(cs, 0, 4, b), 1.0, {0, 1, 2}, 74, 0.55f, 1.0);

    Part& tuba = s.part("tuba", Voice::Tuba, 0.51f, 0.0f, 0.1f);
    tuba.gate = 0.7f;
    // The pattern is 6 beats long, two bars of three, so offset 3 is the first beat of the second
    // bar. The tuba therefore sounds once per bar, and the organ below answers on offsets 1 and 2.
    bass(tuba, slice(cs, 0, 59, b), {{0, 1, 'R', 0.9f}, {3, 1, 'L', 0.8f}}, 6, 38);
    tuba.add({Note{bar(59, b), 1, 38, 0.9f, 0.8f}});

    Part& organ = s.part("organ", Voice::Organ, 0.20f, -0.25f, 0.2f);
    organ.gate = 0.6f;
    comp(organ, slice(cs, 0, 59, b), {{1, 0.8, 0.6f}, {2, 0.8, 0.55f}}, 3, 60, 76, 3);

    Part& kick = s.part("kick", Voice::Kick, 0.75f, 0.0f, 0.0f);
    drums(kick, "x..", 4, 59, b, 0.65f);
    Part& snare = s.part("snare", Voice::Snare, 0.82f, 0.15f, 0.15f);
    drums(snare, ".oo", 4, 59, b, 0.5f);
    Part& block = s.part("woodblock", Voice::WoodBlock, 0.57f, -0.4f, 0.2f);
    // A two-bar pattern: the stroke falls on the second beat of one bar and on the third beat of
    // the next.
    drums(block, ".x.|..x", 20, 36, b, 0.5f, 81);
    Part& tri = s.part("triangle", Voice::Triangle, 0.30f, 0.4f, 0.35f);
    // The strokes mark the section starts at bars 4, 20, 36 and 52, which are beats 12, 60, 108
    // and 156. They must move with the chord sections.
    for (int at : {4, 20, 36, 52}) tri.notes.push_back(Note{bar(at, b), 3, 0, 0.7f, 1.0f});
    Part& crash = s.part("crash", Voice::Crash, 0.64f, -0.2f, 0.3f);
    crash.notes = {Note{bar(20, b), 3, 0, 0.5f, 1.0f}, Note{bar(59, b), 3, 0, 0.5f, 1.0f}};
    return s;
}

// Calm market groove: B-flat bossa with nylon guitar, vibraphone, upright bass, rim and shaker.
Song market() {
    Song s;
    s.title = "Market Afternoon";
    s.key = "B-flat major";
    s.bpm = 132;
    s.beatsPerBar = 4;
    s.bars = 36;
    s.room = 0.5f;
    // Three quarters of a beat: 0.75 * 60 / 132 is about 0.341 seconds. The 132 repeats s.bpm by
    // hand, so a new tempo must be entered in both places or the echoes fall off the beat.
    s.delaySeconds = static_cast<float>(0.75 * 60.0 / 132.0);
    s.delayFeedback = 0.3f;
    s.delayReturn = 0.35f;
    const int b = 4;
    // The shared six bars end with a bar line so that a two-bar ending can be appended directly.
    // Callers wrap the text in std::string because two C strings cannot be joined with +.
    const char* aChords = "Bbmaj7 | Bbmaj7 | C7 | C7 | Cm7 | F7 |";
    const auto cs = join({
        chords("Bbmaj7 | Bbmaj7 | Cm7 | F7", bar(0, b), b),
        chords(std::string(aChords) + " Bbmaj7 | F7", bar(4, b), b),
        chords(std::string(aChords) + " Dm7:2 G7:2 | Cm7:2 F7:2", bar(12, b), b),
        chords("Ebmaj7 | Ebm6 | Dm7 | G7 | Cm7 | F7 | Bbmaj7 | F7", bar(20, b), b),
        chords(std::string(aChords) + " Bbmaj7 | Bbmaj7", bar(28, b), b),
    });
    // Six bars, completed by a separate two-bar ending for each use. A rest takes the carried
    // length too: 1.5 + .5 + .5 + .5 + 1 = 4 in the first bar.
    const char* a6 =
        "F5:1.5 D5:.5 r C5 D5:1 | A5:3 r:1 | G5:1.5 E5:.5 r D5 E5:1 | Bb5:3 r:1 | Eb5:1.5 G5:.5 Bb5:1 G5 |"
        " A5:1.5 F5:.5 Eb5:2 |";
    const char* bMel =
        "G5:1.5 Bb5:.5 D6:2 | Gb5:1.5 Bb5:.5 C6:2 | F5:1.5 A5:.5 C6:2 | B5:1.5 G5:.5 F5:2 |"
        " Eb5:1 G5 Bb5 D6 | C6:1.5 A5:.5 F5:1 Eb5 | D5:3 F5:1 | A5:2 G5:1 F5 |";

    Part& vibes = s.part("vibes", Voice::Vibes, 0.43f, 0.1f, 0.3f);
    vibes.delay = 0.25f;
    vibes.jitterMs = 8;
    vibes.add(melody(a6, bar(4, b), b));
    vibes.add(melody("D5:1.5 F5:.5 A5:2 | C5:.5 D5 Eb5 F5 G5:1 A5 |", bar(10, b), b));
    vibes.add(melody(a6, bar(12, b), b, 0.72f));
    // Outlines the faster changes under it, F5 A5 over Dm7 and B5 G5 over G7. The flute plays the
    // same two bars from its own copy of the string, so edit both together.
    vibes.add(melody("F5:1 A5 B5 G5 | Eb5:1 G5 A5 C6 |", bar(18, b), b, 0.72f));
    vibes.add(melody(a6, bar(28, b), b));
    vibes.add(melody("D5:1.5 F5:.5 A5:2 | D5:1.5 C5:.5 Bb4:2~ |", bar(34, b), b));

    Part& flute = s.part("flute", Voice::Flute, 0.30f, -0.3f, 0.35f);
    flute.delay = 0.2f;
    flute.jitterMs = 8;
    flute.add(melody(a6, bar(12, b), b, 0.6f));
    flute.add(melody("F5:1 A5 B5 G5 | Eb5:1 G5 A5 C6 |", bar(18, b), b, 0.6f));
    // The flute has the middle section to itself, since the vibraphone rests from bar 20 to 28.
    flute.add(melody(bMel, bar(20, b), b, 0.8f));

    Part& guitar = s.part("guitar", Voice::NylonGuitar, 0.29f, -0.2f, 0.2f);
    guitar.jitterMs = 6;
    // The offsets run past 4 because the pattern covers two bars, 8 beats. An offset of 4.5 lies
    // half a beat into the second bar, and the 36 bars hold the pattern exactly 18 times.
    comp(guitar, cs,
         {{0, 0.6, 0.6f},
          {0.75, 0.5, 0.5f},
          {1.5, 0.6, 0.55f},
          {2.5, 0.5, 0.5f},
          {3.25, 0.6, 0.55f},
          {4.5, 0.5, 0.5f},
          {5.25, 0.6, 0.55f},
          {6, 0.6, 0.55f},
          {6.75, 0.5, 0.5f}},
         8, 52, 69, 4);

    Part& bassPart = s.part("bass", Voice::UprightBass, 0.57f, 0.0f, 0.05f);
    bass(bassPart, slice(cs, 0, 35, b),
         {{0, 1.4, 'R', 0.85f}, {1.5, 0.45, '5', 0.6f}, {2, 1.4, '5', 0.75f}, {3.5, 0.45, 'R', 0.6f}}, 4, 34);
    bassPart.add({Note{bar(35, b), 3, 34, 0.85f, 1.0f}});

    Part& warm = s.part("pad", Voice::WarmPad, 0.15f, 0.0f, 0.4f);
    pad(warm, slice(cs, 20, 28, b), 53, 72, 4, 0.5f);

    Part& shaker = s.part("shaker", Voice::Shaker, 0.34f, 0.4f, 0.05f);
    shaker.humanize = 0.25f;
    drums(shaker, "xoxoXoxoxoxoXoxo", 4, 35, b, 0.5f);
    Part& rim = s.part("rim", Voice::Rim, 0.89f, -0.15f, 0.15f);
    // Also a two-bar rhythm, with sixteen characters on each side of the bar line. The range ends
    // at bar 35, so the last pass plays only its first half.
    drums(rim, "x..x..x...x..x..|...x..x...x.....", 0, 35, b, 0.6f);
    Part& kick = s.part("kick", Voice::Kick, 0.45f, 0.0f, 0.0f);
    drums(kick, "x.....x.x.....x.", 4, 35, b, 0.5f);
    Part& conga = s.part("conga", Voice::Conga, 0.37f, 0.3f, 0.15f);
    drums(conga, "......x...x.x...|......x.x...x.x.", 20, 28, b, 0.6f, 55);
    return s;
}

// Cosy Christmas tune: E-flat major, celesta and music box, bells and sleigh bells over a warm pad.
Song christmas() {
    Song s;
    s.title = "Cosy Fireside";
    s.key = "E-flat major";
    s.bpm = 96;
    s.beatsPerBar = 4;
    s.bars = 28;
    s.room = 0.75f;
    s.damping = 0.45f;
    const int b = 4;
    // The sections run 4 + 8 + 8 + 8 bars. The last one follows the first tune section for six
    // bars and then replaces F7 | Bb with a close on Eb, so the melody needs two different endings
    // as well.
    const auto cs = join({
        chords("Eb | Cm | Ab | Bb", bar(0, b), b),
        chords("Eb | Bb | Cm | Gm | Ab | Eb | F7 | Bb", bar(4, b), b),
        chords("Ab | Bb | Gm | Cm | Fm | Bb | Eb | Bb7", bar(12, b), b),
        chords("Eb | Bb | Cm | Gm | Ab | Eb | Fm7:2 Bb7:2 | Eb", bar(20, b), b),
    });
    const char* a6 =
        "Bb5:1.5 G5:.5 Eb5:1 G5 | F5:1.5 D5:.5 Bb4:2 | C5:1 Eb5 G5 Bb5 | D6:1.5 C6:.5 Bb5:2 |"
        " C6:1.5 Bb5:.5 Ab5:1 Eb5 | G5:1.5 F5:.5 Eb5:2 |";
    const char* bMel =
        "Eb5:.5 F5 Ab5:1 C6:2 | D5:.5 Eb5 F5:1 Bb5:2 | G5:.5 Ab5 Bb5:1 D6 Bb5 | C6:3 G5:1 |"
        " Ab5:1.5 G5:.5 F5:1 C6 | Bb5:1.5 Ab5:.5 F5:1 D5 | Eb5:1 G5 Bb5 Eb6 | D6:1.5 C6:.5 Bb5:1 Ab5 |";

    Part& box = s.part("musicbox", Voice::MusicBox, 0.50f, 0.25f, 0.4f);
    box.add(melody("Bb5:1.5 G5:.5 Eb5:1 G5 | G5:1.5 Eb5:.5 C5:2 | C6:1.5 Ab5:.5 Eb5:1 Ab5 | F5:1 D5 Bb4:2 |",
                   bar(0, b), b, 0.7f));

    Part& lead = s.part("celesta", Voice::Celesta, 0.48f, -0.05f, 0.35f);
    lead.jitterMs = 6;
    lead.add(melody(a6, bar(4, b), b));
    // Completes the six-bar tune at 4 + 6 = 10: F5 A5 C6 Eb6 spells the F7 chord and D6 rests on
    // Bb. At bar 26 the other ending settles on Eb5 instead.
    lead.add(melody("F5:1 A5 C6 Eb6 | D6:3 r:1 |", bar(10, b), b));
    lead.add(melody(bMel, bar(12, b), b, 0.82f));
    lead.add(melody(a6, bar(20, b), b));
    lead.add(melody("Ab5:1 C6 D6 Ab5 | Bb5:1 G5 Eb5:2~ |", bar(26, b), b));

    Part& flute = s.part("flute", Voice::Flute, 0.20f, 0.3f, 0.4f);
    flute.add(melody(bMel, bar(12, b), b, 0.6f));

    Part& bells = s.part("bells", Voice::Bell, 0.35f, 0.35f, 0.45f);
    comp(bells, slice(cs, 12, 20, b), {{0, 2, 0.6f}}, 4, 72, 84, 1);
    // One bell on the final downbeat, beat 108. Pitch 75 is an E flat, the root of the last chord.
    bells.notes.push_back(Note{bar(27, b), 4, 75, 0.6f, 1.0f});

    Part& harp = s.part("harp", Voice::Harp, 0.24f, -0.35f, 0.35f);
    arpeggio(harp, slice(cs, 20, 27, b), 0.5, {0, 1, 2, 3, 2, 1, 2, 1}, 55, 0.45f, 1.0);

    Part& warm = s.part("pad", Voice::WarmPad, 0.19f, 0.0f, 0.45f);
    // Takes the full chord list without a slice, so the pad is the one part that sounds under the
    // whole song, including the last bar.
    pad(warm, cs, 51, 70, 4, 0.55f);

    Part& bassPart = s.part("bass", Voice::Pizzicato, 0.93f, 0.0f, 0.1f);
    // A plucked string voice serves as the bass here. It enters with the tune at bar 4 and stops
    // at bar 27, where the single E flat, pitch 39, closes the line.
    bass(bassPart, slice(cs, 4, 27, b), {{0, 1, 'R', 0.85f}, {2, 1, '5', 0.7f}}, 4, 39);
    bassPart.add({Note{bar(27, b), 2, 39, 0.8f, 1.0f}});

    Part& sleigh = s.part("sleigh", Voice::SleighBell, 0.51f, 0.4f, 0.2f);
    sleigh.humanize = 0.2f;
    drums(sleigh, "x.o.x.o.x.o.x.o.", 12, 20, b, 0.6f);
    // The busier pattern takes over where the first one ends at bar 20. The two ranges only touch,
    // so no bar gets both.
    drums(sleigh, "x.-.o.-.x.-.o.-.", 20, 27, b, 0.55f);
    Part& kick = s.part("kick", Voice::Kick, 0.59f, 0.0f, 0.0f);
    drums(kick, "x.......x.......", 12, 27, b, 0.5f);
    Part& brush = s.part("brush", Voice::Brush, 0.60f, -0.1f, 0.25f);
    drums(brush, "....x.......x...", 12, 27, b, 0.6f);
    Part& tri = s.part("triangle", Voice::Triangle, 0.34f, 0.45f, 0.4f);
    for (int at : {0, 4, 12, 20}) tri.notes.push_back(Note{bar(at, b), 4, 0, 0.6f, 1.0f});
    return s;
}

}  // namespace

// The song functions are private to this file, so a new song can be reached only once it has an
// entry here. The table is built on the first call, which C++11 makes safe across threads, and the
// reference stays valid until the program exits.
const std::vector<Track>& tracks() {
    // Each entry holds the function itself, not its result, so building the table composes no
    // music. A Song is made when the caller runs the function, and each run starts from a fresh
    // one.
    static const std::vector<Track> all = {
        {"menu", "cheerful", menu},           {"house", "playful", house}, {"garden", "sunny", garden},
        {"fairground", "bouncy", fairground}, {"market", "calm", market},  {"christmas", "cosy", christmas},
    };
    return all;
}

}  // namespace hc::content::music
