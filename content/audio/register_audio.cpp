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
            AudioClips::addMaker(musicClipName(i), [i, musicCacheDir, log] {
                return loadOrMakeMusicTrack(i, musicCacheDir, log);
            });
    }
}

void preloadSounds() {
    for (const std::string& name : soundNames()) AudioClips::get(name);
}

void preloadMusic(const std::filesystem::path& musicCacheDir, const AudioLog& log) {
    const std::vector<AudioClip> tracks = loadOrMakeMusicTracks(musicCacheDir, log);
    for (std::size_t i = 0; i < tracks.size(); ++i) AudioClips::add(musicClipName(i), tracks[i]);
}

}  // namespace hc::content
