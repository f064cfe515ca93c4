// Real audio output through SDL_mixer. SDL stays inside this file.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_engine.hpp"

namespace hc {
namespace {

constexpr int kChannels = 64;

// SDL_mixer has one device per process; a second backend falls back to silence instead of sharing it.
bool g_deviceInUse = false;

class SdlMixerBackend final : public AudioBackend {
  public:
    SdlMixerBackend(int freq, Uint16 format, int channels, bool ownsSubsystem)
        : freq_(freq), format_(format), channels_(channels), ownsSubsystem_(ownsSubsystem) {
        g_deviceInUse = true;
    }

    ~SdlMixerBackend() override {
        Mix_HaltChannel(-1);
        for (auto& [id, p] : playing_) Mix_FreeChunk(p.chunk);
        playing_.clear();
        Mix_CloseAudio();
        if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_deviceInUse = false;
    }

    std::string_view name() const override { return "sdl_mixer"; }

    VoiceId start(const AudioClip& clip, double offsetSeconds, const VoiceParams& params) override {
        reap();
        const VoiceId id = next_++;
        Playing p;
        p.clip = clip;
        if (!prepare(p, offsetSeconds, params.pitch)) return id;
        p.chunk = Mix_QuickLoad_RAW(p.bytes, p.length);
        if (!p.chunk) return id;
        p.channel = Mix_PlayChannel(-1, p.chunk, params.loop ? -1 : 0);
        if (p.channel < 0) {  // every channel busy: this voice stays silent
            Mix_FreeChunk(p.chunk);
            return id;
        }
        Mix_Volume(p.channel, toMixVolume(params.gain));
        playing_.emplace(id, std::move(p));
        return id;
    }

    void setGain(VoiceId voice, float gain) override {
        auto it = playing_.find(voice);
        if (it != playing_.end() && sounds(it->second)) Mix_Volume(it->second.channel, toMixVolume(gain));
    }

    void stop(VoiceId voice) override {
        auto it = playing_.find(voice);
        if (it == playing_.end()) return;
        if (sounds(it->second)) Mix_HaltChannel(it->second.channel);
        Mix_FreeChunk(it->second.chunk);
        playing_.erase(it);
    }

  private:
    struct Playing {
        AudioClip clip;                // keeps the clip's samples alive while they are referenced
        std::vector<Uint8> converted;  // used when the clip is not in the device's format
        Uint8* bytes = nullptr;
        Uint32 length = 0;
        Mix_Chunk* chunk = nullptr;
        int channel = -1;
    };

    static int toMixVolume(float gain) {
        return static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    }

    // Channels are only handed out by our own calls on this thread, so a channel that still holds our
    // chunk and plays is ours.
    static bool sounds(const Playing& p) {
        return p.channel >= 0 && Mix_Playing(p.channel) && Mix_GetChunk(p.channel) == p.chunk;
    }

    void reap() {
        for (auto it = playing_.begin(); it != playing_.end();) {
            if (sounds(it->second)) {
                ++it;
                continue;
            }
            Mix_FreeChunk(it->second.chunk);
            it = playing_.erase(it);
        }
    }

    bool prepare(Playing& p, double offsetSeconds, float pitch) {
        const AudioClip& c = p.clip;
        const std::size_t frames = c.frameCount();
        auto skip = static_cast<std::size_t>(std::max(0.0, offsetSeconds) * c.sampleRate());
        if (skip >= frames || c.silent()) return false;
        const auto ch = static_cast<std::size_t>(c.channels());
        const bool isFloat = c.format() == AudioClip::Format::Float32;
        const Uint16 srcFormat = isFloat ? AUDIO_F32SYS : AUDIO_S16SYS;
        const std::size_t sampleBytes = isFloat ? sizeof(float) : sizeof(std::int16_t);
        const Uint8* src = isFloat ? reinterpret_cast<const Uint8*>(c.floatSamples().data())
                                   : reinterpret_cast<const Uint8*>(c.int16Samples().data());
        src += skip * ch * sampleBytes;
        const std::size_t srcBytes = (frames - skip) * ch * sampleBytes;
        // Pitch is a resample: the samples are read as if recorded at rate x pitch.
        const int srcRate = static_cast<int>(std::lround(c.sampleRate() * static_cast<double>(pitch)));
        if (srcFormat == format_ && c.channels() == channels_ && srcRate == freq_) {
            p.bytes = const_cast<Uint8*>(src);  // SDL_mixer only reads a quick-loaded chunk
            p.length = static_cast<Uint32>(srcBytes);
            return true;
        }
        SDL_AudioStream* stream = SDL_NewAudioStream(srcFormat, static_cast<Uint8>(c.channels()), srcRate,
                                                     format_, static_cast<Uint8>(channels_), freq_);
        if (!stream) return false;
        bool ok = SDL_AudioStreamPut(stream, src, static_cast<int>(srcBytes)) == 0 &&
                  SDL_AudioStreamFlush(stream) == 0;
        if (ok) {
            p.converted.resize(static_cast<std::size_t>(SDL_AudioStreamAvailable(stream)));
            const int got =
                SDL_AudioStreamGet(stream, p.converted.data(), static_cast<int>(p.converted.size()));
            ok = got > 0;
            if (ok) p.converted.resize(static_cast<std::size_t>(got));
        }
        SDL_FreeAudioStream(stream);
        if (!ok) return false;
        p.bytes = p.converted.data();
        p.length = static_cast<Uint32>(p.converted.size());
        return true;
    }

    int freq_;
    Uint16 format_;
    int channels_;
    bool ownsSubsystem_;
    VoiceId next_ = 1;
    std::unordered_map<VoiceId, Playing> playing_;
};

}  // namespace

std::unique_ptr<AudioBackend> makeSdlMixerBackend(const AudioLogHook& log) {
    auto fallback = [&](const std::string& why) {
        if (log) log("audio: no output device (" + why + "); sounds are silent");
        return makeSilentBackend();
    };
    if (g_deviceInUse) return fallback("the device is already open in this process");
    const bool wasInit = SDL_WasInit(SDL_INIT_AUDIO) != 0;
    if (!wasInit && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fallback(SDL_GetError());
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        const std::string why = Mix_GetError();
        if (!wasInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fallback(why);
    }
    int freq = 0;
    Uint16 format = 0;
    int channels = 0;
    if (!Mix_QuerySpec(&freq, &format, &channels) || channels < 1) {
        const std::string why = Mix_GetError();
        Mix_CloseAudio();
        if (!wasInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fallback(why);
    }
    Mix_AllocateChannels(kChannels);
    return std::make_unique<SdlMixerBackend>(freq, format, channels, !wasInit);
}

}  // namespace hc
