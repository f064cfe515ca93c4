#pragma once
// The background music: one object for the whole run that survives every scene load and
// starts a random track after each one, and again whenever a track has ended.
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"

namespace hc::game {

class MusicPlayer : public Component {
  public:
    static Ref<MusicPlayer> _instance;  // the surviving music object

    std::string MenuKlip;
    std::vector<std::string> klipy;  // track clip names; the first six are played
    std::vector<Ref<GameObject>> reklamy;
    Ref<GameObject> reklam;  // the object tagged "rek" in the current scene
    bool Reklama = false;
    Ref<AudioSource> audio;

    static constexpr int kTracks = 6;
    static constexpr float kFirstTest = 1.0f;
    static constexpr float kTestEvery = 3.0f;

    void awake() override;
    void start() override;
    void onSceneLoaded(std::string_view sceneName) override;

    // A new random track when the last one has ended.
    void test();
    void ReklamaFalse();

    static void reflect(TypeBuilder<MusicPlayer>& t);

  private:
    bool isInstance() const { return _instance.get() == this; }
    void playRandomTrack();
    bool started_ = false;
    bool reported_ = false;
};

}  // namespace hc::game
