/*
 * Checks the score notation and what is built from it. Text is parsed by melody and chords into
 * timed notes and chords, which pad and walkingBass turn into parts. The last test takes the score
 * of each real track and holds its notes to the loop and, where they are tuned, to pitches 28 to
 * 100.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "content/audio/music.hpp"
#include "content/audio/tracks.hpp"

namespace hc::content::music {
namespace {

TEST(MusicScore, NoteNamesAndLengths) {
    struct Case {
        const char* name;
        int midi;
    };
    // Octaves turn over at C, and an accidental leaves the octave number alone: Cb4 is 60 - 1 = 59
    // and B#3 is 59 + 1 = 60.
    for (const Case& c : {Case{"C4", 60}, Case{"A4", 69}, Case{"C#5", 73}, Case{"Bb3", 58}, Case{"Cb4", 59},
                          Case{"B#3", 60}, Case{"G0", 19}})
        EXPECT_EQ(noteNumber(c.name), c.midi) << c.name;
    for (const char* bad : {"H4", "C", "c4", "", "#4"})
        EXPECT_THROW(noteNumber(bad), std::logic_error) << bad;

    // Lengths are sticky; rests advance time; suffixes set gate and velocity.
    const auto ns = melody("E5:1 G5 r:.5 C6' r:1 | D6:1/3 E6 F6 G6:3~!", 8, 4, 0.5f);
    // Rests are not returned, so nine entries give seven notes. From beat 8, E5 and G5 fill 8 to
    // 10, the half-beat rest puts C6 at 10.5 and hands on its length, and the one-beat rest ends
    // the bar at 12.
    ASSERT_EQ(ns.size(), 7u);
    EXPECT_DOUBLE_EQ(ns[1].beat, 9.0);
    EXPECT_DOUBLE_EQ(ns[2].beat, 10.5);
    EXPECT_DOUBLE_EQ(ns[2].length, 0.5);
    EXPECT_FLOAT_EQ(ns[2].gate, 0.45f);
    EXPECT_NEAR(ns[5].beat, 12.0 + 2.0 / 3.0, 1e-12);
    EXPECT_FLOAT_EQ(ns[6].gate, 1.0f);
    EXPECT_FLOAT_EQ(ns[6].velocity, 0.65f);
}

TEST(MusicScore, MiscountedBarsAreCaught) {
    try {
        // The first bar adds up to four beats and the second to three, so the message must name
        // bar 2, counting from 1.
        melody("C5:1 D5 E5 F5 | G5:1 A5 B5 |", 0, 4);
        FAIL() << "a three-beat bar in four was accepted";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("bar 2"), std::string::npos) << e.what();
    }
    EXPECT_THROW(chords("C | G:3 | F", 0, 4), std::logic_error);
    EXPECT_THROW(chords("C | Xmaj7", 0, 4), std::logic_error);
    EXPECT_THROW(chords("C | Cblah", 0, 4), std::logic_error);
    EXPECT_NO_THROW(chords("Bbmaj7 | Ebm6 | F#m7b5:2 B7:2 | C/E", 0, 4));
}

TEST(MusicScore, ChordsAreVoiceLedWithinTheirRange) {
    const auto cs = chords("C | Am | F | G7 | Cmaj7/E", 0, 4);
    ASSERT_EQ(cs.size(), 5u);
    EXPECT_EQ(cs[4].bass, 4);
    Part p;
    pad(p, cs, 55, 72, 4, 0.5f);
    std::vector<std::vector<int>> byChord(cs.size());
    for (const Note& n : p.notes) {
        EXPECT_GE(n.pitch, 55);
        EXPECT_LE(n.pitch, 72);
        // Each chord lasts one four-beat bar, so a note on beat 9 gives index 2, the F chord.
        byChord[static_cast<std::size_t>(n.beat / 4)].push_back(n.pitch);
        // Every note belongs to its chord.
        const Chord& c = cs[static_cast<std::size_t>(n.beat / 4)];
        bool inChord = false;
        // Modulo 12 ignores the octave: F at pitch 65 gives 5, and so does the seventh of G7, 7 +
        // 10 = 17.
        for (int t : c.tones) inChord |= (c.root + t) % 12 == n.pitch % 12;
        EXPECT_TRUE(inChord) << n.pitch << " at " << n.beat;
    }
    // Smooth motion: no voice leaps more than a fifth between neighbouring chords.
    for (std::size_t i = 1; i < byChord.size(); ++i) {
        // Fatal, because the loop below indexes both chords with the same k, taking the k-th note
        // of each as one voice.
        ASSERT_EQ(byChord[i].size(), byChord[i - 1].size());
        for (std::size_t k = 0; k < byChord[i].size(); ++k)
            EXPECT_LE(std::abs(byChord[i][k] - byChord[i - 1][k]), 7);
    }

    Part b;
    walkingBass(b, chords("C | F", 0, 4), 36, 0.8f);
    ASSERT_EQ(b.notes.size(), 8u);
    EXPECT_EQ(b.notes[0].pitch, 36);  // root
    EXPECT_EQ(b.notes[3].pitch, 40);  // E: a half step under the next root, F
    EXPECT_EQ(b.notes[4].pitch, 41);
}

TEST(MusicScore, EveryTrackIsInRangeAndInTime) {
    for (const Track& t : tracks()) {
        const Song s = t.score();  // parsing checks every bar of every part
        EXPECT_GE(s.seconds(), 60.0) << t.name;
        for (const Part& p : s.parts) {
            ASSERT_FALSE(p.notes.empty()) << t.name << "/" << p.name;
            for (const Note& n : p.notes) {
                EXPECT_GE(n.beat, 0.0) << t.name << "/" << p.name;
                // Notes start inside the loop; a tail that rings on wraps round to the start.
                EXPECT_LT(n.beat, s.beats()) << t.name << "/" << p.name;
                if (n.pitch > 0 && p.voice != Voice::Bird) {  // birdsong is not tuned
                    EXPECT_GE(n.pitch, 28) << t.name << "/" << p.name;
                    EXPECT_LE(n.pitch, 100) << t.name << "/" << p.name;
                }
            }
        }
    }
}

}  // namespace
}  // namespace hc::content::music
