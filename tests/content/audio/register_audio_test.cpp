/*
 * Registers the sounds and music tracks and looks them up by name in AudioClips. Registered clips
 * must match what makeSound gives, and a track must come back as the same object on each request.
 * The second test registers silent music first and then registers again, so its two halves depend
 * on that order.
 */
#include "content/audio/register_audio.hpp"

#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"

namespace hc::content {
namespace {

TEST(RegisterAudio, EverySoundAndTrackIsInTheLibraryByName) {
    registerAudioClips({});
    for (const std::string& name : soundNames()) EXPECT_TRUE(AudioClips::has(name)) << name;
    for (std::size_t i = 0; i < musicTrackCount(); ++i) EXPECT_TRUE(AudioClips::has(musicClipName(i)));
    EXPECT_EQ(musicClipName(1), "music/house");

    const AudioClip* meow = AudioClips::get("meow2");
    ASSERT_NE(meow, nullptr);
    EXPECT_EQ(meow->toInt16(), makeSound("meow2").toInt16());
    const AudioClip* house = AudioClips::get("music/house");  // made on first use
    ASSERT_NE(house, nullptr);
    EXPECT_GE(house->length(), 60.0);
    // Comparing pointers, not samples, shows that the track was not made a second time.
    EXPECT_EQ(AudioClips::get("music/house"), house);  // and kept
}

TEST(RegisterAudio, SilentMusicHasTheTracksLengthsAndGivesWayToTheRealOnes) {
    registerAudioClips({}, {}, true);
    for (std::size_t i = 0; i < musicTrackCount(); ++i) {
        const AudioClip* c = AudioClips::get(musicClipName(i));
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->silent());
        EXPECT_EQ(c->name(), musicClipName(i));
        EXPECT_EQ(c->frameCount(), musicTrackFrames(i));
        EXPECT_EQ(c->channels(), 2);
        // A silent clip holds no samples, yet toInt16 below still returns two per frame.
        EXPECT_TRUE(c->int16Samples().empty());
    }
    EXPECT_EQ(AudioClips::get("music/menu")->toInt16().size(), 2 * musicTrackFrames(0));
    // Registered again for a run with sound, the stand-ins are no longer handed out.
    registerAudioClips({});
    // Looked up afresh, since registering again replaces the clip behind the name.
    const AudioClip* menu = AudioClips::get("music/menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->silent());
    EXPECT_EQ(menu->frameCount(), musicTrackFrames(0));
}

}  // namespace
}  // namespace hc::content
