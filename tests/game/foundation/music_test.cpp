// The background music across scene loads and across tracks that end on their own.
#include <gtest/gtest.h>

#include <set>

#include "game/foundation/music_player.hpp"
#include "tests/game/foundation/scene_fixture.hpp"

namespace hc::game {
namespace {

using test::addTracks;
using test::SceneEngine;

size_t musicObjects(Engine& e) {
    return e.findObjectsOfType<MusicPlayer>(true).size();
}

TEST(Music, EveryLoadStartsANewTrackOnTheOneSurvivingMusicObject) {
    SceneEngine s;
    ASSERT_TRUE(s.e().loadSceneNow("menu"));
    s.frames(1);
    // The same pointer is expected after each load below, while the players that later scenes
    // bring remove themselves.
    MusicPlayer* m = MusicPlayer::_instance.get();
    ASSERT_NE(m, nullptr);
    AudioSource* audio = m->audio.get();
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->isPlaying());
    EXPECT_TRUE(audio->ignoreListenerVolume);
    EXPECT_TRUE(m->isInvoking("test"));
    ASSERT_TRUE(m->reklam);
    EXPECT_EQ(m->reklam->name(), "RekMenu");
    audio->setVolume(0.4f);  // what the menu's music slider does

    // garden has no tagged object, so its steps show that reklam becomes null instead of keeping
    // the object of the scene before.
    struct Step {
        const char* scene;
        const char* rek;  // name of the object tagged "rek" there, or empty
    };
    const Step steps[] = {{"house", "RekHouse"}, {"garden", ""}, {"menu", "RekMenu"},  {"house", "RekHouse"},
                          {"menu", "RekMenu"},   {"garden", ""}, {"house", "RekHouse"}};
    std::set<std::string> picked{audio->clip};
    for (const Step& st : steps) {
        // Two seconds of play put the position past 1.5, so a reading below 0.05 right after the
        // load means a fresh start.
        s.seconds(2.0f);
        ASSERT_GT(audio->time(), 1.5) << "the track plays on until the load";
        ASSERT_TRUE(s.e().loadSceneNow(st.scene));
        EXPECT_EQ(MusicPlayer::_instance.get(), m) << st.scene;
        EXPECT_TRUE(audio->isPlaying()) << st.scene;
        EXPECT_LT(audio->time(), 0.05) << "a track started afresh in " << st.scene;
        // The newly loaded scene's own music object is counted only after this frame, which gives
        // it time to remove itself.
        s.frames(1);
        EXPECT_EQ(musicObjects(s.e()), 1u)
            << "the music object that came with " << st.scene << " removed itself";
        EXPECT_FLOAT_EQ(audio->volume, 0.4f);
        EXPECT_EQ(m->reklam ? m->reklam->name() : std::string(), st.rek) << st.scene;
        EXPECT_TRUE(m->isInvoking("test"));
        picked.insert(audio->clip);
    }
    // Eight draws feed the set, the menu's first clip and one per step. Repeats collapse, so two
    // different names are enough.
    EXPECT_GE(picked.size(), 2u) << "tracks are drawn at random";
    for (const std::string& c : picked) EXPECT_TRUE(c.size() == 2 && c[0] == 't') << c;
}

TEST(Music, ATrackThatEndsIsFollowedByAnotherWithinThreeSeconds) {
    addTracks("s", 0.5f);
    SceneEngine s;
    GameObject* g = s.e().createObject("Music");
    g->setTag("MusicPlayer");
    g->addComponent<AudioSource>();
    auto* m = g->addComponent<MusicPlayer>();
    // The list is filled before the first frame, so it is in place when the component starts.
    m->klipy = {"s0", "s1", "s2", "s3", "s4", "s5"};

    // silentSince is the time of the first silent frame, or -1 while a track plays. A track that
    // stops at 0.5 and is followed at 3.0 gives a silence of 2.5.
    double silentSince = -1, longestSilence = 0;
    int starts = 0;
    bool was = false;
    for (int i = 0; i < static_cast<int>(30.0f / SceneEngine::kDt); ++i) {
        s.frames(1);
        const double now = s.e().time().time;
        const bool playing = m->audio->isPlaying();
        if (playing && !was) ++starts;
        if (!playing && silentSince < 0) silentSince = now;
        if (playing && silentSince >= 0) {
            longestSilence = std::max(longestSilence, now - silentSince);
            silentSince = -1;
        }
        was = playing;
    }
    EXPECT_GT(longestSilence, 0.0) << "the half-second tracks end";
    // Playing is sampled once per frame, so a gap may read up to one frame longer than the three
    // seconds between checks.
    EXPECT_LE(longestSilence, 3.0 + SceneEngine::kDt);
    // 30 / 3 gives about ten starts, and nine leaves room for one at the edge. Music that stopped
    // for good would fail here, since a silence still open at the end is not measured above.
    EXPECT_GE(starts, 9);  // 30 s of half-second tracks, checked every 3 s
}

TEST(Music, AShortTrackListIsReportedAndWhatIsThereStillPlays) {
    SceneEngine s;
    GameObject* g = s.e().createObject("Music");
    g->addComponent<AudioSource>();
    auto* m = g->addComponent<MusicPlayer>();
    m->klipy = {"t1", "t4"};
    s.frames(1);
    EXPECT_TRUE(
        SceneEngine::loggedContaining("MusicPlayer on \"Music\": klipy holds 2 tracks, 6 are needed"));
    EXPECT_TRUE(m->audio->isPlaying());
    EXPECT_TRUE(m->audio->clip == "t1" || m->audio->clip == "t4") << m->audio->clip;
}

}  // namespace
}  // namespace hc::game
