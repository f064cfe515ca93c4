#pragma once
// Every sound effect and music track of the game, made by code.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace hc::content {

struct MusicTrackInfo {
    std::string name;   // file-friendly, e.g. "menu"
    std::string title;  // e.g. "Whiskers Up"
    std::string mood;
    std::string key;
    double bpm = 0;
    int beatsPerBar = 4;
    double seconds = 0;
};

std::size_t musicTrackCount();
// Throws std::out_of_range past the last track.
MusicTrackInfo musicTrackInfo(std::size_t index);
// Renders the track: 44.1 kHz stereo int16, loops seamlessly, the same bytes every time.
AudioClip makeMusicTrack(std::size_t index);
// The rendered track's length in frames, worked out from its score without rendering it.
std::size_t musicTrackFrames(std::size_t index);

const std::vector<std::string>& soundNames();
bool hasSound(std::string_view name);
// Sounds made to repeat seamlessly (purring, fire, running water, the carousel): play them looped.
bool soundLoops(std::string_view name);
// Throws std::out_of_range for a name not in soundNames().
AudioClip makeSound(std::string_view name);

// $XDG_CACHE_HOME/housecat/audio, else ~/.cache/housecat/audio; empty when neither can be found.
std::filesystem::path defaultAudioCacheDir();

using AudioLog = std::function<void(std::string_view)>;
// The track from `cacheDir` when a valid copy is there, otherwise rendered and written there for next
// time. A damaged or outdated file is replaced; a cache that cannot be written only costs the time.
// An empty `cacheDir` renders without caching.
AudioClip loadOrMakeMusicTrack(std::size_t index, const std::filesystem::path& cacheDir,
                               const AudioLog& log = {});
// The track played from its file in `cacheDir` as it sounds (AudioClip::stream), so it holds no samples
// in memory. A missing, damaged or outdated file is rendered and written first. Without a cache to play
// from (an empty `cacheDir`, or one that cannot be written) the track is rendered and kept in memory.
AudioClip streamMusicTrack(std::size_t index, const std::filesystem::path& cacheDir,
                           const AudioLog& log = {});
// All tracks, the missing ones rendered in parallel.
std::vector<AudioClip> loadOrMakeMusicTracks(const std::filesystem::path& cacheDir, const AudioLog& log = {});

}  // namespace hc::content
