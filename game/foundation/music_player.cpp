/*
 * Keeps one music object alive across scene loads and feeds its audio source random clips. awake
 * either claims the static _instance or destroys the newcomer, and start and onSceneLoaded check
 * that claim before they act. Every track change goes through playRandomTrack, reached from start,
 * from later scene loads and from the repeating test poll.
 */
#include "game/foundation/music_player.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"

namespace hc::game {

Ref<MusicPlayer> MusicPlayer::_instance;

void MusicPlayer::awake() {
    audio = getComponent<AudioSource>();
    GameObject* self = gameObject();
    if (MusicPlayer* living = _instance.get(); living && living != this) {
        // A scene that brings its own music object: the one already playing stays.
        self->engine().destroy(self);
        return;
    }
    _instance = this;
    self->engine().dontDestroyOnLoad(self);
    reklam = self->engine().findWithTag("rek");
}

void MusicPlayer::start() {
    // A duplicate that lost in awake must neither play nor schedule the poll.
    if (!isInstance()) return;
    started_ = true;
    // The music slider sets this source's own volume; the sound slider must not touch it.
    if (AudioSource* a = audio.get()) a->setIgnoreListenerVolume(true);
    playRandomTrack();
    invokeRepeating("test", kFirstTest, kTestEvery);
}

void MusicPlayer::onSceneLoaded(std::string_view) {
    // The first scene's own load is covered by start.
    if (!isInstance() || !started_) return;
    reklam = gameObject()->engine().findWithTag("rek");
    // The poll is restarted so that its next check falls one second after this load, not on the
    // old three-second rhythm.
    cancelInvoke("test");
    invokeRepeating("test", kFirstTest, kTestEvery);
    playRandomTrack();
}

void MusicPlayer::test() {
    AudioSource* a = audio.get();
    if (a && !a->isPlaying()) playRandomTrack();
}

void MusicPlayer::ReklamaFalse() {
    Reklama = false;
}

void MusicPlayer::playRandomTrack() {
    AudioSource* a = audio.get();
    if (!a) {
        // Both error messages share this flag, so one object logs at most one of them, once.
        if (!reported_)
            log::error("MusicPlayer on \"{}\": no audio source on the object", gameObject()->path());
        reported_ = true;
        return;
    }
    // With four clips available is 4; with nine it is 6, and the last three are not played.
    const int available = std::min(static_cast<int>(klipy.size()), kTracks);
    if (available < kTracks && !reported_) {
        log::error("MusicPlayer on \"{}\": klipy holds {} tracks, {} are needed", gameObject()->path(),
                   klipy.size(), kTracks);
        reported_ = true;
    }
    // With no clips the upper bound below would be -1.
    if (available == 0) return;
    const int r = Random::range(0, available - 1);
    a->setClip(klipy[static_cast<size_t>(r)]);
    a->play();
}

void MusicPlayer::reflect(TypeBuilder<MusicPlayer>& t) {
    t.field("MenuKlip", &MusicPlayer::MenuKlip)
        .field("klipy", &MusicPlayer::klipy)
        .field("reklamy", &MusicPlayer::reklamy)
        .field("reklam", &MusicPlayer::reklam)
        .field("Reklama", &MusicPlayer::Reklama)
        .field("audio", &MusicPlayer::audio)
        .op("test", &MusicPlayer::test)
        .op("ReklamaFalse", &MusicPlayer::ReklamaFalse);
}

}  // namespace hc::game
