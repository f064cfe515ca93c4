/*
 * Renders the music tracks and measures their samples: length, level, clipping, silence, the step
 * at the loop point and how far apart the band profiles lie. Two renders of one track must agree
 * sample for sample, and the later tests lean on that when they compare cached or streamed clips
 * with a render. The cache tests work in a temporary directory of their own, damage the file there
 * and count log lines, which stay at none until something goes wrong.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>

#include "content/audio/audio_catalogue.hpp"
#include "content/audio/synth.hpp"

namespace hc::content {
namespace {

namespace fs = std::filesystem;

// Share of the energy in eight octave bands from 55 Hz up, over the first 40 s: a coarse fingerprint of
// the instruments, the registers and the drums.
std::vector<double> bandProfile(const AudioClip& c) {
    const auto s = c.int16Samples();
    // A shorter clip is measured whole. Samples are read in pairs below, so the clip must be
    // stereo.
    const std::size_t frames = std::min<std::size_t>(c.frameCount(), 40 * 44100);
    std::vector<double> bands;
    double total = 0;
    for (int b = 0; b < 8; ++b) {
        // A new filter for each band, so no ringing carries over from the band before. The centres
        // double from 55 Hz at b = 0 to 7040 Hz at b = 7.
        synth::Svf f;
        f.set(55.0f * std::exp2(static_cast<float>(b)), 1.4f);
        double e = 0;
        for (std::size_t i = 0; i < frames; ++i) {
            // The mean of left and right, scaled to -1..1: two samples of 16384 give 32768 / 65536
            // = 0.5.
            const float x = (s[2 * i] + s[2 * i + 1]) / 65536.0f;
            const float y = f.bp(x);
            e += static_cast<double>(y) * y;
        }
        bands.push_back(e);
        total += e;
    }
    // Shares rather than energies, so that a louder track with the same balance gets the same
    // profile. The clip must hold some sound, since total is the divisor.
    for (double& b : bands) b /= total;
    return bands;
}

// Largest step between neighbouring samples within 10 ms either side of the loop point, and the step across
// it: a track cut off while ringing jumps by the whole amplitude there.
int localStep(std::span<const std::int16_t> s, std::size_t ch) {
    int m = 0;
    const std::size_t w = 441 * ch;
    // Stepping by ch compares samples of the first channel only; neighbours in the interleaved
    // data belong to different channels. The span needs at least 441 frames, which is 10 ms at
    // 44100 Hz.
    for (std::size_t k = ch; k < w; k += ch) {
        m = std::max(m, std::abs(s[k] - s[k - ch]));
        m = std::max(m, std::abs(s[s.size() - k] - s[s.size() - k - ch]));
    }
    return m;
}
int seamJump(std::span<const std::int16_t> s, std::size_t ch) {
    // The last frame starts at size - ch, so this too compares the first channel with itself.
    return std::abs(s[0] - s[s.size() - ch]);
}

std::vector<AudioClip> renderAll() {
    return loadOrMakeMusicTracks({});
}

TEST(MusicTracks, SixLongLoopableTracksThatDifferFromEachOther) {
    ASSERT_EQ(musicTrackCount(), 6u);
    const std::vector<AudioClip> tracks = renderAll();
    ASSERT_EQ(tracks.size(), 6u);
    std::vector<std::vector<double>> profiles;
    // A set drops duplicates, so it reaches six entries only if no two tracks share both tempo and
    // key. Sharing one of the two is allowed.
    std::set<std::pair<double, std::string>> tempoAndKey;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const MusicTrackInfo info = musicTrackInfo(i);
        SCOPED_TRACE(info.name);
        tempoAndKey.insert({info.bpm, info.key});
        const AudioClip& c = tracks[i];
        EXPECT_EQ(c.channels(), 2);
        EXPECT_EQ(c.sampleRate(), 44100);
        EXPECT_GE(c.length(), 60.0);
        EXPECT_NEAR(c.length(), info.seconds, 1.0 / 44100);
        EXPECT_EQ(c.frameCount(), musicTrackFrames(i));  // what a silent stand-in is given
        const auto s = c.int16Samples();
        double e = 0;
        std::size_t clipped = 0, silentSeconds = 0;
        // One second is 44100 frames of two samples, hence 88200. The loop stops before the last
        // whole second: at a length of 60.5, sec runs from 0 to 58.
        for (std::size_t sec = 0; sec + 1 < static_cast<std::size_t>(c.length()); ++sec) {
            double es = 0;
            for (std::size_t i2 = sec * 88200; i2 < (sec + 1) * 88200; ++i2)
                es += static_cast<double>(s[i2]) * s[i2];
            silentSeconds += std::sqrt(es / 88200) < 100;  // about -50 dBFS
            e += es;
        }
        for (auto v : s) clipped += std::abs(static_cast<int>(v)) >= 32734;
        // Root mean square as a fraction of full scale; the limits 0.05 and 0.3 are about -26 and
        // -10.5 dBFS.
        const double level = std::sqrt(e / s.size()) / 32768;
        EXPECT_GT(level, 0.05);
        EXPECT_LT(level, 0.3);
        EXPECT_EQ(silentSeconds, 0u) << "music drops out";
        EXPECT_LT(static_cast<double>(clipped) / s.size(), 0.0005);
        // The jump is judged against the track's own movement near the seam, and the 64 leaves
        // room where the music is almost still: a local step of 500 allows 1064.
        EXPECT_LE(seamJump(s, 2), 2 * localStep(s, 2) + 64) << "the loop point clicks";
        profiles.push_back(bandProfile(c));
    }
    EXPECT_EQ(tempoAndKey.size(), 6u) << "two tracks share tempo and key";
    for (std::size_t a = 0; a < profiles.size(); ++a)
        for (std::size_t b = a + 1; b < profiles.size(); ++b) {
            double d = 0;
            // The sum of differences runs from 0 to 2. Moving 0.03 of the energy from one band to
            // another counts twice, giving 0.06, which is just enough.
            for (std::size_t k = 0; k < 8; ++k) d += std::abs(profiles[a][k] - profiles[b][k]);
            EXPECT_GT(d, 0.05) << musicTrackInfo(a).name << " sounds like " << musicTrackInfo(b).name;
        }
    EXPECT_THROW(makeMusicTrack(6), std::out_of_range);
}

TEST(MusicTracks, SameBytesEveryTime) {
    std::vector<std::future<bool>> same;
    for (std::size_t i = 0; i < musicTrackCount(); ++i)
        same.push_back(std::async(std::launch::async, [i] {
            // The second render runs alongside this one, and all tracks run at once, so state
            // shared between renders could show up as differing samples.
            auto a = std::async(std::launch::async, [i] { return makeMusicTrack(i); });
            const AudioClip b = makeMusicTrack(i);
            const AudioClip ac = a.get();
            // With both end iterators given, std::equal also fails when the lengths differ.
            return std::equal(ac.int16Samples().begin(), ac.int16Samples().end(), b.int16Samples().begin(),
                              b.int16Samples().end());
        }));
    for (std::size_t i = 0; i < same.size(); ++i) EXPECT_TRUE(same[i].get()) << musicTrackInfo(i).name;
}

TEST(MusicTracks, CacheIsWrittenReusedAndRepaired) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("hc_music_cache_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::vector<std::string> lines;
    auto log = [&](std::string_view l) { lines.emplace_back(l); };
    const std::size_t house = 1;
    const AudioClip made = loadOrMakeMusicTrack(house, dir, log);
    EXPECT_TRUE(lines.empty());
    // Fatal, because the next line dereferences the first entry. Taking the path from the listing
    // keeps the test free of the cache's file naming.
    ASSERT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    const fs::path file = fs::directory_iterator(dir)->path();

    const AudioClip loaded = loadOrMakeMusicTrack(house, dir, log);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(loaded.name(), made.name());
    EXPECT_TRUE(std::equal(loaded.int16Samples().begin(), loaded.int16Samples().end(),
                           made.int16Samples().begin(), made.int16Samples().end()));

    // A damaged file is reported, rendered again and replaced.
    fs::resize_file(file, 1000);
    const AudioClip repaired = loadOrMakeMusicTrack(house, dir, log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(file.filename().string()), std::string::npos) << lines[0];
    EXPECT_EQ(repaired.frameCount(), made.frameCount());
    // The full size shows that the file was replaced and not just the clip in memory. A frame
    // takes 4 bytes, two channels of 16 bits, so 60 s would make 2646000 * 4 + 44 = 10584044
    // bytes.
    EXPECT_EQ(fs::file_size(file), 44 + made.frameCount() * 4);
    fs::remove_all(dir);
}

TEST(MusicTracks, AStreamedTrackPlaysFromTheCacheWithTheRenderedSamples) {
    const fs::path dir = fs::temp_directory_path() / ("hc_music_stream_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::vector<std::string> lines;
    auto log = [&](std::string_view l) { lines.emplace_back(l); };
    const std::size_t garden = 2;
    const AudioClip made = makeMusicTrack(garden);
    const AudioClip first = streamMusicTrack(garden, dir, log);  // rendered into the cache, then streamed
    EXPECT_TRUE(lines.empty());
    ASSERT_TRUE(first.streamed());
    EXPECT_EQ(first.name(), made.name());
    EXPECT_EQ(first.frameCount(), musicTrackFrames(garden));
    EXPECT_EQ(first.toInt16(),
              std::vector<std::int16_t>(made.int16Samples().begin(), made.int16Samples().end()));
    const fs::path file = first.file();
    // A second request must find the same file and log nothing.
    EXPECT_EQ(streamMusicTrack(garden, dir, log).file(), file);
    EXPECT_TRUE(lines.empty());

    // A damaged file is reported and made again; without a cache to write the track stays in memory.
    fs::resize_file(file, 1000);
    const AudioClip repaired = streamMusicTrack(garden, dir, log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(file.filename().string()), std::string::npos) << lines[0];
    EXPECT_TRUE(repaired.streamed());
    EXPECT_EQ(repaired.frameCount(), made.frameCount());
    // A regular file stands where the cache directory should be, so nothing can be written beneath
    // it.
    std::ofstream(dir / "not_a_dir") << "x";
    const AudioClip unwritable = streamMusicTrack(garden, dir / "not_a_dir", log);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("kept in memory"), std::string::npos) << lines[1];
    EXPECT_FALSE(unwritable.streamed());
    EXPECT_EQ(unwritable.frameCount(), made.frameCount());
    EXPECT_THROW(streamMusicTrack(6, dir), std::out_of_range);
    fs::remove_all(dir);
}

TEST(MusicTracks, CacheDirectoryFollowsXdg) {
    const char* oldXdg = std::getenv("XDG_CACHE_HOME");
    // Copied because later setenv calls may invalidate the text getenv points to; after that, the
    // old pointers are only tested for null.
    const std::string keep = oldXdg ? oldXdg : "";
    const char* oldHome = std::getenv("HOME");
    const std::string keepHome = oldHome ? oldHome : "";
    ::setenv("XDG_CACHE_HOME", "/tmp/xdg_test", 1);
    EXPECT_EQ(defaultAudioCacheDir(), fs::path("/tmp/xdg_test/housecat/audio"));
    ::setenv("XDG_CACHE_HOME", "relative/path", 1);  // not absolute: ignored, as XDG says
    ::setenv("HOME", "/home/cat", 1);
    EXPECT_EQ(defaultAudioCacheDir(), fs::path("/home/cat/.cache/housecat/audio"));
    ::unsetenv("XDG_CACHE_HOME");
    ::unsetenv("HOME");
    EXPECT_TRUE(defaultAudioCacheDir().empty());
    // The environment belongs to the whole process, so later tests would see the changes. A
    // variable that was not set before stays unset.
    if (oldXdg) ::setenv("XDG_CACHE_HOME", keep.c_str(), 1);
    if (oldHome) ::setenv("HOME", keepHome.c_str(), 1);
}

}  // namespace
}  // namespace hc::content
