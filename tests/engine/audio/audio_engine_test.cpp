/*
 * Drives the audio engine by hand: in the engine tests time moves only through update(seconds), so
 * positions and endings can be checked exactly without a sound device. Most steps are multiples of
 * 1/8 second, which binary floating point adds without error. Some tests use the default silent
 * backend, others plug in a recording one that notes each start, gain change and stop in a map
 * owned by the test. That map is declared before the engine, so it outlives the backend pointing
 * at it. Two further tests go through AudioSource and AudioClips to check when, how often and on
 * which thread a named clip is made.
 */
#include "engine/audio/audio_engine.hpp"
#include "engine/audio/audio_source.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <thread>

namespace hc {
namespace {

// Makes a quiet mono sine of seconds * rate frames, rounded down, so 0.5 s at 8000 Hz is 4000
// frames. The name is what the recording backend logs, so tests tell voices apart by it.
AudioClip clipOfLength(double seconds, const std::string& name = "tone", int rate = 8000) {
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<std::int16_t> s(frames);
    for (std::size_t i = 0; i < frames; ++i) s[i] = static_cast<std::int16_t>(1000 * std::sin(0.05 * i));
    return AudioClip::fromSamples(name, std::move(s), 1, rate);
}

// Records what the engine asks of a backend, so tests can see the gains a device would get.
struct Recorder final : AudioBackend {
    struct Entry {
        std::string clip;
        double offset;
        VoiceParams params;
        bool stopped = false;
    };
    // Borrowed from the test, which reads it while the engine owns this backend.
    std::map<VoiceId, Entry>* log;
    // Ids count up from 1 in the order of starting, so tests can refer to log[1] as the first
    // voice, log[2] as the second.
    VoiceId next = 1;
    explicit Recorder(std::map<VoiceId, Entry>* l) : log(l) {}
    std::string_view name() const override { return "recorder"; }
    VoiceId start(const AudioClip& c, double offset, const VoiceParams& p) override {
        (*log)[next] = Entry{c.name(), offset, p};
        return next++;
    }
    void setGain(VoiceId v, float g) override { (*log)[v].params.gain = g; }
    // The entry is only marked, not erased, so a test can still look at a voice that has ended.
    void stop(VoiceId v) override { (*log)[v].stopped = true; }
};

TEST(AudioEngine, SilentBackendPlaysForExactlyTheClipLength) {
    // A clip with samples, and a silent stand-in of the same length.
    for (const AudioClip& clip : {clipOfLength(1.0), AudioClip::silence("stand-in", 8000, 1, 8000)}) {
        SCOPED_TRACE(clip.name());
        AudioEngine audio;
        EXPECT_EQ(audio.backendName(), "silent");
        const SourceId s = audio.createSource();
        audio.setClip(s, clip);
        EXPECT_FALSE(audio.isPlaying(s));
        audio.play(s);
        // Seven steps reach 0.875 s with the clip still playing. The eighth lands exactly on 1.0
        // s, which ends it and puts the time back to 0.
        for (int i = 1; i < 8; ++i) {
            audio.update(0.125);
            ASSERT_TRUE(audio.isPlaying(s)) << "step " << i;
            EXPECT_DOUBLE_EQ(audio.time(s), 0.125 * i);
        }
        audio.update(0.125);
        EXPECT_FALSE(audio.isPlaying(s));
        EXPECT_DOUBLE_EQ(audio.time(s), 0.0);
        EXPECT_TRUE(audio.voices().empty());
    }
}

TEST(AudioSourceClips, AClipIsMadeWhenItFirstPlaysNotWhenItsSourceWakes) {
    Engine e;
    addAudio(e, false);
    int made = 0;
    AudioClips::addMaker("lazy-tone", [&made] {
        ++made;
        return clipOfLength(0.5, "lazy-tone");
    });
    GameObject* g = e.createObject("speaker");
    // Switched off before the component is added, so that the later setActive(true) is the moment
    // the source wakes.
    g->setActive(false);
    auto* src = g->addComponent<AudioSource>();
    src->clip = "lazy-tone";
    g->setActive(true);  // wakes
    // A whole frame passes with the source awake, and the maker must still not have run.
    e.frame(1.0f / 60);
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(src->isPlaying());
    src->play();
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(src->isPlaying());
    src->play();
    src->playOneShot("lazy-tone");
    EXPECT_EQ(made, 1);  // made once, then kept
}

// A prepared clip is made on the audio's helper thread; a play that comes while it is being made
// waits for it instead of making it a second time.
TEST(AudioSourceClips, APreparedClipIsMadeOnceOffTheCallingThread) {
    Engine e;
    addAudio(e, false);
    // These are atomic because the maker runs on another thread. madeOn can be plain: it is
    // written before started is set and read only after started was seen.
    std::atomic<int> made{0};
    std::atomic<bool> started{false}, release{false};
    std::thread::id madeOn;
    AudioClips::addMaker("prepared-tone", [&] {
        madeOn = std::this_thread::get_id();
        ++made;
        started = true;
        // Holds the clip unfinished until released, but for at most 500 * 10 ms = 5 s, so a
        // failure cannot hang the run.
        for (int i = 0; i < 500 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return clipOfLength(0.5, "prepared-tone");
    });
    AudioClips::prepare({"prepared-tone"});
    // Waits until the maker is really running; otherwise get() might come first and the test would
    // not cover a request made during the work.
    for (int i = 0; i < 500 && !started; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(started);
    // The release has to come from a third thread, because this one is about to block in get().
    // The thread starts after one ASSERT and is joined before the next, since leaving the test
    // with it still joinable would terminate the program.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        release = true;
    });
    const AudioClip* c = AudioClips::get("prepared-tone");
    releaser.join();
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c->length(), 0.5, 1e-3);
    EXPECT_EQ(made, 1);
    EXPECT_NE(madeOn, std::this_thread::get_id());
}

TEST(AudioEngine, PitchScalesPlayingTimeAndPlayRestarts) {
    AudioEngine audio;
    const SourceId s = audio.createSource();
    audio.setClip(s, clipOfLength(1.0));
    audio.setPitch(s, 2.0f);
    audio.play(s);
    audio.update(0.25);
    // At pitch 2 a quarter second of real time covers half a second of the clip.
    EXPECT_DOUBLE_EQ(audio.time(s), 0.5);
    audio.play(s);  // restart from the beginning
    EXPECT_DOUBLE_EQ(audio.time(s), 0.0);
    // After the restart 0.375 s covers 0.75 of the clip, and another 0.125 s reaches its end at
    // 1.0. Without the reset to 0 the first of these steps would already have ended it.
    audio.update(0.375);
    EXPECT_TRUE(audio.isPlaying(s));
    audio.update(0.125);
    EXPECT_FALSE(audio.isPlaying(s));
}

TEST(AudioEngine, OneShotsOverlapEachOtherAndTheClip) {
    AudioEngine audio;
    const SourceId s = audio.createSource();
    audio.setClip(s, clipOfLength(2.0, "music"));
    const AudioClip meow = clipOfLength(0.5, "meow");
    audio.play(s);
    audio.playOneShot(s, meow);
    audio.update(0.25);
    audio.playOneShot(s, meow, 0.5f);
    // The clip and two copies of the same one-shot, each a voice of its own.
    EXPECT_EQ(audio.voices().size(), 3u);
    audio.update(0.25);  // the first meow ends, the second is half way
    ASSERT_EQ(audio.voices().size(), 2u);
    audio.play(s);  // restarting the clip leaves the one-shot alone
    EXPECT_EQ(audio.voices().size(), 2u);
    audio.stop(s);  // stop silences everything on the source
    EXPECT_FALSE(audio.isPlaying(s));
    EXPECT_TRUE(audio.voices().empty());

    // A one-shot alone keeps the source playing for its length.
    audio.playOneShot(s, meow);
    // 0.375 s is short of the 0.5 s one-shot; the next 0.125 s completes it.
    audio.update(0.375);
    EXPECT_TRUE(audio.isPlaying(s));
    audio.update(0.125);
    EXPECT_FALSE(audio.isPlaying(s));
}

TEST(AudioEngine, ListenerVolumeMultipliesAllButIgnoringSources) {
    std::map<AudioBackend::VoiceId, Recorder::Entry> log;
    AudioEngine audio(std::make_unique<Recorder>(&log));
    const SourceId sfx = audio.createSource();
    const SourceId music = audio.createSource();
    audio.setClip(sfx, clipOfLength(1.0, "sfx"));
    audio.setClip(music, clipOfLength(1.0, "music"));
    audio.setVolume(sfx, 0.5f);
    audio.setVolume(music, 0.8f);
    audio.setIgnoreListenerVolume(music, true);
    audio.setListenerVolume(0.5f);
    audio.play(sfx);
    audio.play(music);
    audio.playOneShot(sfx, clipOfLength(1.0, "shot"), 0.5f);
    // This point loses nothing to distance, so its gain is simply the listener volume.
    audio.playClipAtPoint(clipOfLength(1.0, "point"), {0, 0, 0}, 1.0f);

    // Maps clip name to gain for the voices not yet stopped. It is a snapshot, so it has to be
    // taken again after each change, and the clip names must differ.
    auto gains = [&] {
        std::map<std::string, float> g;
        for (auto& [id, e] : log)
            if (!e.stopped) g[e.clip] = e.params.gain;
        return g;
    };
    // Expected gain is source volume * one-shot scale * listener volume. At listener 0.5, sfx gets
    // 0.5 * 0.5 = 0.25 and the shot 0.5 * 0.5 * 0.5 = 0.125, while music keeps 0.8. A listener
    // volume of 7 counts as 1.
    struct Case {
        float listener;
        float sfx, music, shot, point;
    };
    for (const Case& c : {Case{0.5f, 0.25f, 0.8f, 0.125f, 0.5f}, Case{0.0f, 0.0f, 0.8f, 0.0f, 0.0f},
                          Case{1.0f, 0.5f, 0.8f, 0.25f, 1.0f}, Case{7.0f, 0.5f, 0.8f, 0.25f, 1.0f}}) {
        audio.setListenerVolume(c.listener);
        auto g = gains();
        EXPECT_FLOAT_EQ(g["sfx"], c.sfx) << c.listener;
        EXPECT_FLOAT_EQ(g["music"], c.music) << c.listener;
        EXPECT_FLOAT_EQ(g["shot"], c.shot) << c.listener;
        EXPECT_FLOAT_EQ(g["point"], c.point) << c.listener;
    }
    // Volume changes reach sounds already playing; turning the ignore flag off brings the listener in.
    audio.setListenerVolume(0.5f);
    audio.setIgnoreListenerVolume(music, false);
    audio.setVolume(music, 0.2f);
    // 0.2 * 0.5, now that the listener counts for this source too.
    EXPECT_FLOAT_EQ(gains()["music"], 0.1f);
    EXPECT_FLOAT_EQ(audio.listenerVolume(), 0.5f);
}

TEST(AudioEngine, LoopingWrapsTimeUntilLoopIsTurnedOff) {
    std::map<AudioBackend::VoiceId, Recorder::Entry> log;
    AudioEngine audio(std::make_unique<Recorder>(&log));
    const SourceId s = audio.createSource();
    audio.setClip(s, clipOfLength(1.0));
    audio.setLoop(s, true);
    audio.play(s);
    ASSERT_EQ(log.size(), 1u);
    // A loop that starts at the beginning is left to the backend, so one voice is enough.
    EXPECT_TRUE(log[1].params.loop);
    // Ten steps make 2.5 s, two full rounds and a half, hence the time of 0.5 below.
    for (int i = 0; i < 10; ++i) audio.update(0.25);
    EXPECT_TRUE(audio.isPlaying(s));
    EXPECT_DOUBLE_EQ(audio.time(s), 0.5);
    audio.setLoop(s, false);  // the current pass finishes, then it stops
    audio.update(0.25);
    EXPECT_TRUE(audio.isPlaying(s));
    audio.update(0.25);
    EXPECT_FALSE(audio.isPlaying(s));
    EXPECT_TRUE(log[1].stopped);
}

TEST(AudioEngine, SeekingAndLoopingFromTheMiddle) {
    std::map<AudioBackend::VoiceId, Recorder::Entry> log;
    AudioEngine audio(std::make_unique<Recorder>(&log));
    const SourceId s = audio.createSource();
    audio.setClip(s, clipOfLength(1.0));
    audio.setLoop(s, true);
    audio.setTime(s, 0.75);  // before play: where play starts
    EXPECT_DOUBLE_EQ(audio.time(s), 0.75);
    audio.play(s);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_DOUBLE_EQ(log[1].offset, 0.75);
    EXPECT_FALSE(log[1].params.loop);  // the tail plays once, then the whole clip loops
    // 0.75 + 0.5 = 1.25 wraps to 0.25. At the wrap the tail's voice is stopped and a second one
    // starts from offset 0 with the backend looping it.
    audio.update(0.5);
    EXPECT_DOUBLE_EQ(audio.time(s), 0.25);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[1].stopped);
    EXPECT_TRUE(log[2].params.loop);
    EXPECT_DOUBLE_EQ(log[2].offset, 0.0);

    audio.setTime(s, 0.5);  // while playing: a seek
    EXPECT_DOUBLE_EQ(audio.time(s), 0.5);
    // A seek starts a new voice at the new offset, the third in this log.
    EXPECT_DOUBLE_EQ(log[3].offset, 0.5);
    audio.setTime(s, 5.0);  // past the end ends the clip
    EXPECT_FALSE(audio.isPlaying(s));
}

TEST(AudioEngine, OneShotAtAPointFadesWithDistance) {
    std::map<AudioBackend::VoiceId, Recorder::Entry> log;
    AudioEngine audio(std::make_unique<Recorder>(&log));
    audio.setListenerPosition({10, 0, 0});
    // Full gain up to distance 2, then volume * 2 / distance, and nothing at 60, which is beyond
    // 50. At distance 4 that gives 0.5; at distance 20 with volume 0.5 it gives 0.5 * 2 / 20 =
    // 0.05.
    audio.setDistanceModel(2.0f, 50.0f);
    const AudioClip pop = clipOfLength(0.5, "pop");
    struct Case {
        glm::vec3 at;
        float volume, gain;
    };
    const Case cases[] = {{{10, 0, 0}, 1.0f, 1.0f},
                          {{11, 0, 0}, 1.0f, 1.0f},
                          {{10, 4, 0}, 1.0f, 0.5f},
                          {{10, 0, 20}, 0.5f, 0.05f},
                          {{70, 0, 0}, 1.0f, 0.0f}};
    for (const Case& c : cases) {
        audio.playClipAtPoint(pop, c.at, c.volume);
        // The log is ordered by id, so its last entry is the voice just started.
        EXPECT_FLOAT_EQ(log.rbegin()->second.params.gain, c.gain) << c.at.x << "," << c.at.y << "," << c.at.z;
    }
    // The inaudible sound beyond the range still counts as a voice and runs out with the others.
    EXPECT_EQ(audio.voices().size(), std::size(cases));
    audio.update(0.5);
    EXPECT_TRUE(audio.voices().empty());
}

TEST(AudioEngine, StaleAndNullSourcesAreIgnored) {
    AudioEngine audio;
    const SourceId a = audio.createSource();
    audio.setClip(a, clipOfLength(1.0));
    audio.play(a);
    audio.destroySource(a);
    EXPECT_FALSE(audio.valid(a));
    EXPECT_FALSE(audio.isPlaying(a));
    EXPECT_TRUE(audio.voices().empty());  // destroying stops its sounds

    const SourceId b = audio.createSource();  // reuses the slot with a new generation
    EXPECT_EQ(b.index, a.index);
    EXPECT_NE(b, a);
    audio.setVolume(a, 0.1f);  // the stale id does not reach the new source
    EXPECT_FLOAT_EQ(audio.volume(b), 1.0f);
    // A default-made id names no source, and the one-shot below goes to a destroyed one; neither
    // may start a voice.
    audio.play(SourceId{});
    audio.playOneShot(a, clipOfLength(1.0));
    EXPECT_TRUE(audio.voices().empty());

    // An empty clip plays nothing; odd values are clamped, not stored.
    audio.play(b);
    // The new source in the reused slot must not inherit the clip of the destroyed one.
    EXPECT_FALSE(audio.isPlaying(b));
    // NaN becomes 0 and values above 1 become 1, so later gain products stay finite.
    audio.setVolume(b, std::nanf(""));
    EXPECT_FLOAT_EQ(audio.volume(b), 0.0f);
    audio.setVolume(b, 3.0f);
    EXPECT_FLOAT_EQ(audio.volume(b), 1.0f);
    // Negative and NaN steps need only be survived; nothing is checked after them.
    audio.update(-1.0);
    audio.update(std::nan(""));
}

}  // namespace
}  // namespace hc
