#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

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
