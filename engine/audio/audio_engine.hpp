#pragma once
// Audio sources, the listener and the backend that makes them heard.
//
// The engine keeps the clock of every voice itself, advanced by update(dt), so whether a source is
// playing and its time are the same with real output and headless: a clip plays for exactly its length
// (divided by its pitch). The backend only renders what the engine tells it.
#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace hc {

using AudioLogHook = std::function<void(std::string_view)>;

// What a backend is asked to render for one voice.
struct VoiceParams {
    float gain = 1.0f;   // final gain: source volume x one-shot scale x listener volume x distance
    float pitch = 1.0f;  // playback rate
    bool loop = false;
};

class AudioBackend {
  public:
    using VoiceId = std::uint64_t;
    virtual ~AudioBackend() = default;
    virtual std::string_view name() const = 0;
    // Starts `clip` at `offsetSeconds` (within the clip). Returns a voice id (never 0). A backend that
    // runs out of channels may return an id that plays nothing.
    virtual VoiceId start(const AudioClip& clip, double offsetSeconds, const VoiceParams& params) = 0;
    virtual void setGain(VoiceId voice, float gain) = 0;
    // Stops the voice if it still sounds; unknown or finished ids are ignored.
    virtual void stop(VoiceId voice) = 0;
};

// Headless output: renders nothing. The engine's clock still runs, so sources play for their length.
std::unique_ptr<AudioBackend> makeSilentBackend();

// Real output through SDL_mixer (44.1 kHz stereo). When no audio device can be opened (no driver, the
// driver named in SDL_AUDIODRIVER is unavailable, the device is busy) it returns the silent backend and
// writes one line to `log`.
std::unique_ptr<AudioBackend> makeSdlMixerBackend(const AudioLogHook& log);

struct SourceId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 is never issued: a default SourceId is null
    explicit operator bool() const { return generation != 0; }
    bool operator==(const SourceId&) const = default;
};

class AudioEngine {
  public:
    explicit AudioEngine(std::unique_ptr<AudioBackend> backend = makeSilentBackend());
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    std::string_view backendName() const { return backend_->name(); }

    // Advances every voice by `dt` seconds of real time; voices whose clip has ended stop.
    void update(double dt);

    // Sources. Calls with a null or destroyed id are ignored; queries on one return the defaults.
    SourceId createSource();
    void destroySource(SourceId id);  // stops its sounds
    bool valid(SourceId id) const;

    void setClip(SourceId id, AudioClip clip);  // does not change what is already playing
    AudioClip clip(SourceId id) const;
    void setVolume(SourceId id, float volume);  // clamped to 0..1, applies to sounds already playing
    float volume(SourceId id) const;
    void setPitch(SourceId id, float pitch);  // clamped to 0.1..4, taken by the next play
    float pitch(SourceId id) const;
    void setLoop(SourceId id, bool loop);
    bool loop(SourceId id) const;
    void setIgnoreListenerVolume(SourceId id, bool ignore);
    bool ignoreListenerVolume(SourceId id) const;

    // Plays the source's clip from the start (restarting it if it plays); one-shots go on.
    void play(SourceId id);
    // Stops the clip and every one-shot of the source.
    void stop(SourceId id);
    // True while the clip or any one-shot of the source sounds.
    bool isPlaying(SourceId id) const;
    // Position within the clip in seconds; while the clip is not playing, where the next play starts (0
    // unless set). Setting it seeks a playing clip (past the end stops it) or sets where the next play
    // starts.
    double time(SourceId id) const;
    void setTime(SourceId id, double seconds);
    // Plays `clip` once on the source without interrupting its clip or earlier one-shots.
    void playOneShot(SourceId id, const AudioClip& clip, float volumeScale = 1.0f);

    // A one-shot at a point in the world, quieter with its distance from the listener.
    void playClipAtPoint(const AudioClip& clip, const glm::vec3& position, float volume = 1.0f);
    // Full volume up to `reference` metres, then reference/distance, silent beyond `maxDistance`.
    void setDistanceModel(float reference, float maxDistance);

    // The global listener volume 0..1 multiplies every source that does not ignore it.
    void setListenerVolume(float volume);
    float listenerVolume() const { return listenerVolume_; }
    void setListenerPosition(const glm::vec3& position) { listenerPosition_ = position; }
    glm::vec3 listenerPosition() const { return listenerPosition_; }

    void stopAll();

    // What sounds now, for debug dumps and tests.
    struct VoiceInfo {
        SourceId source;  // null for a one-shot at a point
        std::string clip;
        double time = 0;  // within the clip
        float gain = 0;   // as given to the backend
        bool loop = false;
        bool oneShot = false;
    };
    std::vector<VoiceInfo> voices() const;

  private:
    struct Source {
        std::uint32_t generation = 0;
        bool alive = false;
        AudioClip clip;
        float volume = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
        bool ignoreListener = false;
        double startTime = 0;  // where the next play starts
    };
    struct Voice {
        SourceId source;
        AudioClip clip;
        double position = 0;  // seconds within the clip
        float pitch = 1.0f;
        float scale = 1.0f;  // one-shot scale, or distance attenuation
        bool loop = false;
        bool oneShot = false;
        bool backendLoops = false;  // the backend repeats it itself
        AudioBackend::VoiceId backendVoice = 0;
    };

    Source* find(SourceId id);
    const Source* find(SourceId id) const;
    float gainOf(const Voice& v) const;
    void startVoice(Voice v, double offset);
    void stopVoices(SourceId id, bool mainOnly);
    void refreshGains(SourceId id);

    std::unique_ptr<AudioBackend> backend_;
    std::vector<Source> sources_;
    std::vector<std::uint32_t> freeSources_;
    std::vector<Voice> voices_;
    float listenerVolume_ = 1.0f;
    glm::vec3 listenerPosition_{0.0f};
    float refDistance_ = 1.0f;
    float maxDistance_ = 100.0f;
};

}  // namespace hc
