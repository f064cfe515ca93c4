#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "engine/audio/audio_engine.hpp"

namespace hc {
namespace {

AudioClip tone(int channels, int rate, bool asFloat, double seconds) {
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> f(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = 0.3f * static_cast<float>(std::sin(0.03 * i));
    if (asFloat) return AudioClip::fromSamples("tone", std::move(f), channels, rate);
    std::vector<std::int16_t> s(f.size());
    for (std::size_t i = 0; i < f.size(); ++i) s[i] = static_cast<std::int16_t>(f[i] * 32767);
    return AudioClip::fromSamples("tone", std::move(s), channels, rate);
}

TEST(SdlMixerBackend, OpensTheDummyDriverAndPlays) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    int lines = 0;
    AudioEngine audio(makeSdlMixerBackend([&](std::string_view) { ++lines; }));
    ASSERT_EQ(audio.backendName(), "sdl_mixer");
    EXPECT_EQ(lines, 0);

    // The device's own format, a mono float clip that needs converting, and a pitched loop.
    const SourceId music = audio.createSource();
    audio.setClip(music, tone(2, 44100, false, 0.5));
    audio.play(music);
    EXPECT_EQ(Mix_Playing(-1), 1);  // really on a mixer channel
    const SourceId sfx = audio.createSource();
    audio.setClip(sfx, tone(1, 22050, true, 0.25));
    audio.setPitch(sfx, 1.5f);
    audio.setLoop(sfx, true);
    audio.setTime(sfx, 0.1);
    audio.play(sfx);
    audio.playOneShot(sfx, tone(1, 8000, false, 0.1));
    audio.playClipAtPoint(tone(2, 48000, true, 0.1), {3, 0, 0});
    audio.setListenerVolume(0.3f);
    EXPECT_EQ(Mix_Playing(-1), 4);
    for (int i = 0; i < 40; ++i) audio.update(0.02);
    EXPECT_FALSE(audio.isPlaying(music));
    EXPECT_TRUE(audio.isPlaying(sfx));
    audio.setVolume(sfx, 0.5f);
    audio.stop(sfx);
    EXPECT_FALSE(audio.isPlaying(sfx));
    EXPECT_EQ(Mix_Playing(-1), 0);
}

// A streamed clip is heard sample for sample: SDL's disk driver writes what the mixer makes to a
// file in real time. Stretches of silence (the device getting ahead of the feeder on a busy
// machine) are left out of the comparison; what sounds must be the clip, in order, looping.
TEST(SdlMixerBackend, AStreamedClipIsHeardSampleForSampleAndLoops) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("hc_mixer_stream_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path out = dir / "device.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    const std::size_t frames = 44100 * 3 / 10;  // 0.3 s
    std::vector<std::int16_t> s(2 * frames);
    for (std::size_t i = 0; i < s.size(); ++i)  // never a silent frame
        s[i] = static_cast<std::int16_t>(500 + (i * 7919) % 20000);
    std::string error;
    ASSERT_TRUE(writeWav(AudioClip::fromSamples("loop", s, 2, 44100), dir / "loop.wav", error)) << error;
    const auto clip = AudioClip::stream(dir / "loop.wav", "loop", error);
    ASSERT_TRUE(clip) << error;
    {
        AudioEngine audio(makeSdlMixerBackend({}));
        if (audio.backendName() != "sdl_mixer") GTEST_SKIP() << "no disk audio driver in this SDL";
        int freq = 0, channels = 0;
        Uint16 format = 0;
        ASSERT_TRUE(Mix_QuerySpec(&freq, &format, &channels));
        ASSERT_EQ(freq, 44100);
        ASSERT_EQ(format, AUDIO_S16SYS);
        ASSERT_EQ(channels, 2);
        const SourceId music = audio.createSource();
        audio.setClip(music, *clip);
        audio.setLoop(music, true);
        audio.play(music);
        EXPECT_EQ(Mix_Playing(-1), 1);
        // Until the device has taken well over two rounds of the clip (or a generous minute).
        for (int i = 0; i < 3000; ++i) {
            std::error_code ec;
            if (std::filesystem::file_size(out, ec) > 4 * frames * 4) break;
            audio.update(0.02);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(audio.isPlaying(music));
        audio.stop(music);
        EXPECT_EQ(Mix_Playing(-1), 0);
    }
    std::ifstream in(out, std::ios::binary);
    std::vector<std::int16_t> heard;
    for (std::int16_t f[2]; in.read(reinterpret_cast<char*>(f), sizeof f);)
        if (f[0] != 0 || f[1] != 0) heard.insert(heard.end(), f, f + 2);
    ASSERT_GE(heard.size(), 2 * s.size()) << "the clip was not heard twice over";
    std::size_t mismatches = 0;
    for (std::size_t i = 0; i < heard.size(); ++i) mismatches += heard[i] != s[i % s.size()];
    EXPECT_EQ(mismatches, 0u);
    std::filesystem::remove_all(dir);
}

TEST(SdlMixerBackend, UnavailableDriverFallsBackToSilentWithOneLine) {
    ::setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    std::vector<std::string> lines;
    AudioEngine audio(makeSdlMixerBackend([&](std::string_view l) { lines.emplace_back(l); }));
    EXPECT_EQ(audio.backendName(), "silent");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no output device"), std::string::npos) << lines[0];

    // Headless playback still keeps time.
    const SourceId s = audio.createSource();
    audio.setClip(s, tone(1, 8000, false, 0.5));
    audio.play(s);
    audio.update(0.25);
    EXPECT_TRUE(audio.isPlaying(s));
    audio.update(0.25);
    EXPECT_FALSE(audio.isPlaying(s));
}

}  // namespace
}  // namespace hc
