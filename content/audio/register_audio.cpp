#include "content/audio/register_audio.hpp"

#include "content/audio/synth.hpp"
#include "content/audio/tracks.hpp"
#include "engine/audio/audio_source.hpp"

namespace hc::content {

std::string musicClipName(std::size_t index) {
    return "music/" + musicTrackInfo(index).name;
}

void registerAudioClips(const std::filesystem::path& musicCacheDir, const AudioLog& log, bool silentMusic) {
    for (const std::string& name : soundNames())
        AudioClips::addMaker(name, [name] { return makeSound(name); });
    for (std::size_t i = 0; i < musicTrackCount(); ++i) {
        if (silentMusic)
            AudioClips::addMaker(musicClipName(i), [i] {
                return AudioClip::silence(musicClipName(i), musicTrackFrames(i), 2, synth::kRate);
            });
        else
            AudioClips::addMaker(musicClipName(i),
                                 [i, musicCacheDir, log] { return streamMusicTrack(i, musicCacheDir, log); });
    }
}

void preloadSounds() {
    for (const std::string& name : soundNames()) AudioClips::get(name);
}

void preloadMusic() {
    // Through the makers registered above: a track in the cache costs a header read; the missing ones
    // render one after another, so a first run holds one track in memory at a time, not all six.
    for (std::size_t i = 0; i < musicTrackCount(); ++i) AudioClips::get(musicClipName(i));
}

}  // namespace hc::content
