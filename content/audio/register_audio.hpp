#pragma once
// Makes the game's sounds and music known to the engine's clip library by name.
#include <filesystem>
#include <string>

#include "content/audio/audio_catalogue.hpp"

namespace hc::content {

// "music/menu", "music/house", ...: the library name of track `index`.
std::string musicClipName(std::size_t index);

// Every sound under its own name and every track under musicClipName(i). Nothing is rendered here: a clip
// is made the first time it is asked for, music through the cache in `musicCacheDir` (empty: no cache),
// from which a track plays as a stream (streamMusicTrack).
// `silentMusic`: the tracks are silent stand-ins of their real length (nothing rendered, decoded or
// held in memory), for runs without sound output.
void registerAudioClips(const std::filesystem::path& musicCacheDir, const AudioLog& log = {},
                        bool silentMusic = false);

// Makes every sound effect into the library, so that none is made when it first plays.
void preloadSounds();

// Makes all six tracks into the library as registered (rendering the ones missing from the cache), so
// that picking a track later costs nothing. Meant for a loading screen or a background thread.
void preloadMusic();

}  // namespace hc::content
