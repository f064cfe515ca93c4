/*
 * Turns track scores and sound names into AudioClips, and keeps rendered music as WAV files so
 * that later runs can skip the rendering. A cached file is used only if its channels, sample rate
 * and frame count match what the score predicts; otherwise the track is rendered and the file
 * written anew. One loader hands back samples in memory, another prefers a clip that plays from
 * the file, and a third runs the in-memory loader for all tracks on threads. Cache trouble goes to
 * the log callback and falls back to rendering, while an index past the track table throws
 * std::out_of_range.
 */
#include "content/audio/audio_catalogue.hpp"

#include <algorithm>
#include <cstdlib>
#include <future>
#include <stdexcept>

#include "content/audio/sounds.hpp"
#include "content/audio/synth.hpp"
#include "content/audio/tracks.hpp"

namespace hc::content {
namespace {

// Bump when any track's score or the synthesizer changes, so old cache files are replaced.
constexpr int kMusicVersion = 3;

// Index, name and version are all part of the file name, so a file from another kMusicVersion is
// never looked up. Index 0 with the name "menu" would give music0_menu_v3.wav.
std::filesystem::path cachePath(const std::filesystem::path& dir, std::size_t index) {
    const auto& t = music::tracks().at(index);
    return dir /
           ("music" + std::to_string(index) + "_" + t.name + "_v" + std::to_string(kMusicVersion) + ".wav");
}

// Rounded, not truncated, because seconds times rate can land a hair below a whole frame. The
// cache checks compare this count with ==, so it has to equal the rendered length exactly or the
// cached file would be rejected on each run. At 44100 Hz, 2.5 s gives 110250.
std::size_t expectedFrames(std::size_t index) {
    return static_cast<std::size_t>(std::lround(musicTrackInfo(index).seconds * synth::kRate));
}

}  // namespace

std::size_t musicTrackCount() {
    return music::tracks().size();
}

// Builds the score to read its length and tempo, but synthesizes no samples.
MusicTrackInfo musicTrackInfo(std::size_t index) {
    if (index >= musicTrackCount()) throw std::out_of_range("no music track " + std::to_string(index));
    const auto& t = music::tracks()[index];
    const music::Song s = t.score();
    return MusicTrackInfo{t.name, s.title, t.mood, s.key, s.bpm, s.beatsPerBar, s.seconds()};
}

AudioClip makeMusicTrack(std::size_t index) {
    if (index >= musicTrackCount()) throw std::out_of_range("no music track " + std::to_string(index));
    const auto& t = music::tracks()[index];
    return music::render(t.score(), std::string("music/") + t.name);
}

std::size_t musicTrackFrames(std::size_t index) {
    return expectedFrames(index);
}

const std::vector<std::string>& soundNames() {
    return sfx::names();
}

bool hasSound(std::string_view name) {
    const auto& n = sfx::names();
    return std::find(n.begin(), n.end(), name) != n.end();
}

// A hand-kept list: a new looping sound has to be added here too. An unknown name gives false
// instead of throwing.
bool soundLoops(std::string_view name) {
    return name == "purr" || name == "fire_crackle" || name == "bath" || name == "carousel_loop";
}

AudioClip makeSound(std::string_view name) {
    if (!hasSound(name)) throw std::out_of_range("unknown sound '" + std::string(name) + "'");
    return synth::toClip(std::string(name), sfx::make(name));
}

std::filesystem::path defaultAudioCacheDir() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // A relative or empty value counts as unset, so the cache never depends on the working
    // directory.
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "housecat" / "audio";
    const char* home = std::getenv("HOME");
    if (home && *home && std::filesystem::path(home).is_absolute())
        return std::filesystem::path(home) / ".cache" / "housecat" / "audio";
    return {};
}

AudioClip loadOrMakeMusicTrack(std::size_t index, const std::filesystem::path& cacheDir,
                               const AudioLog& log) {
    if (index >= musicTrackCount()) throw std::out_of_range("no music track " + std::to_string(index));
    if (cacheDir.empty()) return makeMusicTrack(index);
    const std::filesystem::path file = cachePath(cacheDir, index);
    std::error_code ec;
    // With the error_code overload a failed lookup returns false, so an unreadable path is handled
    // like a missing file.
    if (std::filesystem::exists(file, ec)) {
        std::string error;
        if (auto clip = AudioClip::load(file, error)) {
            if (clip->channels() == 2 && clip->sampleRate() == synth::kRate &&
                clip->frameCount() == expectedFrames(index)) {
                // Keep the catalogue's name, not the file's.
                return AudioClip::fromSamples(std::string("music/") + music::tracks()[index].name,
                                              clip->toInt16(), 2, synth::kRate);
            }
            // The load itself succeeded here, so the log line below needs its own reason.
            error = "music cache '" + file.string() + "' has the wrong layout";
        }
        if (log) log(error + "; rendering the track again");
    }
    AudioClip clip = makeMusicTrack(index);
    // The result in ec is not examined: if the folder is missing, writeWav fails and its error is
    // logged. The clip is returned either way.
    std::filesystem::create_directories(cacheDir, ec);
    std::string error;
    if (!writeWav(clip, file, error) && log) log("music cache not written: " + error);
    return clip;
}

AudioClip streamMusicTrack(std::size_t index, const std::filesystem::path& cacheDir, const AudioLog& log) {
    if (index >= musicTrackCount()) throw std::out_of_range("no music track " + std::to_string(index));
    if (cacheDir.empty()) return makeMusicTrack(index);
    const std::string name = std::string("music/") + music::tracks()[index].name;
    const std::filesystem::path file = cachePath(cacheDir, index);
    auto fits = [&](const AudioClip& c) {
        return c.channels() == 2 && c.sampleRate() == synth::kRate && c.frameCount() == expectedFrames(index);
    };
    std::error_code ec;
    std::string error;
    if (std::filesystem::exists(file, ec)) {
        if (auto clip = AudioClip::stream(file, name, error)) {
            if (fits(*clip)) return *clip;
            error = "music cache '" + file.string() + "' has the wrong layout";
        }
        if (log) log(error + "; rendering the track again");
    }
    AudioClip clip = makeMusicTrack(index);
    std::filesystem::create_directories(cacheDir, ec);
    if (!writeWav(clip, file, error)) {
        if (log) log("music cache not written: " + error + "; the track is kept in memory");
        return clip;
    }
    // The new file is opened and checked like an old one before the rendered samples are let go.
    // If that fails, the clip still in memory is returned instead.
    if (auto streamed = AudioClip::stream(file, name, error); streamed && fits(*streamed)) return *streamed;
    if (log) log("music cache '" + file.string() + "' cannot be played from: " + error);
    return clip;
}

std::vector<AudioClip> loadOrMakeMusicTracks(const std::filesystem::path& cacheDir, const AudioLog& log) {
    // Each track renders on its own thread; their log lines are passed on here, on the caller's thread.
    struct Result {
        AudioClip clip;
        std::vector<std::string> lines;
    };
    std::vector<std::future<Result>> jobs;
    // The index is captured by value because the loop variable changes while the threads run.
    // cacheDir can be captured by reference, since futures from std::async wait for their threads
    // when destroyed, even if an exception leaves this function early.
    for (std::size_t i = 0; i < musicTrackCount(); ++i)
        jobs.push_back(std::async(std::launch::async, [&cacheDir, i] {
            Result r;
            r.clip = loadOrMakeMusicTrack(i, cacheDir, [&r](std::string_view l) { r.lines.emplace_back(l); });
            return r;
        }));
    std::vector<AudioClip> out;
    for (auto& j : jobs) {
        // Waiting in index order keeps out[i] equal to track i, whichever thread finishes first.
        // An exception thrown in a render is rethrown here.
        Result r = j.get();
        if (log)
            for (const auto& l : r.lines) log(l);
        out.push_back(std::move(r.clip));
    }
    return out;
}

}  // namespace hc::content
