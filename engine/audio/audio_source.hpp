#pragma once
// Scene components over the audio engine: sources that play named clips, the listener.
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio_engine.hpp"
#include "engine/core/engine.hpp"

namespace hc {

// Clips by name: made by code (content/audio registers every game sound and track) or
// loaded from files. Makers run on first use.
class AudioClips {
  public:
    static void addMaker(const std::string& name, std::function<AudioClip()> make);
    static void add(const std::string& name, const AudioClip& clip);
    static const AudioClip* get(const std::string& name);  // null when unknown (logged once)
    static bool has(const std::string& name);
    // Makes these clips on the audio's helper thread, so that a first play finds them made
    // instead of making them inside a frame. The clips are the same either way.
    static void prepare(std::vector<std::string> names);
};

class AudioSource : public Component {
  public:
    std::string clip;  // clip name
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = false;
    bool ignoreListenerVolume = false;
    bool spatial = false;

    void play();
    void stop();
    bool isPlaying() const;
    void playOneShot(const std::string& clipName, float volumeScale = 1.0f);
    void setClip(const std::string& name);
    void setVolume(float v);
    void setLoop(bool on);
    void setIgnoreListenerVolume(bool on);
    double time() const;

    void awake() override;
    void start() override;
    void onDisable() override;
    void onDestroy() override;
    void update() override;
    static void reflect(TypeBuilder<AudioSource>& t);

    static void playClipAtPoint(const std::string& clipName, const Vec3& at, float volume = 1.0f);

  private:
    SourceId source(bool create) const;
    void apply(SourceId id, bool withClip = true) const;
    mutable SourceId source_;
};

class AudioListener {
  public:
    static float volume();
    static void setVolume(float v);
};

// The audio engine as an engine subsystem (silent backend headless, SDL_mixer windowed).
class AudioSystem;
AudioSystem& addAudio(Engine& e, bool realOutput);
void registerAudioTypes();

}  // namespace hc
