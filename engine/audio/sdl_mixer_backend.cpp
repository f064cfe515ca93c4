// Real audio output through SDL_mixer. SDL stays inside this file.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_engine.hpp"
#include "engine/core/shared_library.hpp"

namespace hc {
namespace {

constexpr int kChannels = 64;
// How far ahead of the device a streamed voice is kept, and how often the feeder looks.
constexpr double kStreamAheadSeconds = 0.25;
constexpr auto kFeedEvery = std::chrono::milliseconds(20);

// SDL_mixer is opened when a real output is first asked for: with its decoders (a soundfont synth
// and the dozen libraries under it) it is about 3 MB resident, which a headless run never uses.
struct Mixer {
    decltype(&::Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&::Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&::Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
    decltype(&::Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&::Mix_Volume) Volume = nullptr;
    decltype(&::Mix_RegisterEffect) RegisterEffect = nullptr;
    decltype(&::Mix_Playing) Playing = nullptr;
    decltype(&::Mix_GetChunk) GetChunk = nullptr;
    std::string error;  // why it could not be opened
};

// Kept open for the rest of the run once opened.
const Mixer& mixer() {
    static const Mixer api = [] {
        Mixer m;
        SharedLibrary lib("libSDL2_mixer-2.0.so.0");
        // A missing function leaves its name in `error`, which makes every backend silent.
        (void)(lib.bind(m.OpenAudio, "Mix_OpenAudio") && lib.bind(m.QuerySpec, "Mix_QuerySpec") &&
               lib.bind(m.AllocateChannels, "Mix_AllocateChannels") &&
               lib.bind(m.CloseAudio, "Mix_CloseAudio") && lib.bind(m.HaltChannel, "Mix_HaltChannel") &&
               lib.bind(m.FreeChunk, "Mix_FreeChunk") && lib.bind(m.QuickLoad_RAW, "Mix_QuickLoad_RAW") &&
               lib.bind(m.PlayChannel, "Mix_PlayChannel") && lib.bind(m.Volume, "Mix_Volume") &&
               lib.bind(m.RegisterEffect, "Mix_RegisterEffect") && lib.bind(m.Playing, "Mix_Playing") &&
               lib.bind(m.GetChunk, "Mix_GetChunk"));
        m.error = lib.error();
        return m;
    }();
    return api;
}

// A voice read from its file while it plays. Its channel loops a short silent chunk, and an effect
// on that channel puts the stream's next samples in its place, so the voice is mixed, paned out and
// halted like any other channel. The feeder thread keeps the converted samples ahead of the device.
struct Stream {
    explicit Stream(const AudioClip& clip)
        : reader(clip),
          frameBytes(2 * clip.channels()),
          block(kBlockFrames * static_cast<std::size_t>(clip.channels())) {}
    ~Stream() {
        if (convert) SDL_FreeAudioStream(convert);
    }
    std::mutex m;  // guards `convert` between the feeder and the audio thread
    SDL_AudioStream* convert = nullptr;
    ClipStreamReader reader;  // the feeder's alone once playing
    bool loop = false;
    bool ended = false;  // everything put in and flushed
    static constexpr std::size_t kBlockFrames = 4096;
    int frameBytes;
    std::vector<std::int16_t> block;

    // Reads and converts until `aheadBytes` wait for the device or the clip is done.
    void feed(int aheadBytes) {
        while (!ended) {
            {
                std::lock_guard lock(m);
                if (SDL_AudioStreamAvailable(convert) >= aheadBytes) return;
            }
            std::size_t got = reader.read(block.data(), kBlockFrames);
            if (got == 0 && loop && reader.position() > 0) {
                reader.seek(0);
                got = reader.read(block.data(), kBlockFrames);
            }
            std::lock_guard lock(m);
            if (got == 0) {
                SDL_AudioStreamFlush(convert);
                ended = true;
                return;
            }
            SDL_AudioStreamPut(convert, block.data(), static_cast<int>(got) * frameBytes);
        }
    }

    static void effect(int, void* out, int len, void* self) {
        auto* s = static_cast<Stream*>(self);
        int got = 0;
        {
            std::lock_guard lock(s->m);
            got = std::max(SDL_AudioStreamGet(s->convert, out, len), 0);
        }
        // Behind (or past the end): silence, never the stale bytes of the buffer.
        if (got < len) std::memset(static_cast<Uint8*>(out) + got, 0, static_cast<std::size_t>(len - got));
    }
};

// SDL_mixer has one device per process; a second backend falls back to silence instead of sharing it.
bool g_deviceInUse = false;

class SdlMixerBackend final : public AudioBackend {
  public:
    SdlMixerBackend(int freq, Uint16 format, int channels, bool ownsSubsystem)
        : freq_(freq), format_(format), channels_(channels), ownsSubsystem_(ownsSubsystem) {
        g_deviceInUse = true;
    }

    ~SdlMixerBackend() override {
        if (feeder_.joinable()) {
            {
                std::lock_guard lock(feedMutex_);
                quit_ = true;
            }
            feedWake_.notify_all();
            feeder_.join();
        }
        mixer().HaltChannel(-1);
        for (auto& [id, p] : playing_) mixer().FreeChunk(p.chunk);
        playing_.clear();
        mixer().CloseAudio();
        if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_deviceInUse = false;
    }

    std::string_view name() const override { return "sdl_mixer"; }

    VoiceId start(const AudioClip& clip, double offsetSeconds, const VoiceParams& params) override {
        reap();
        const VoiceId id = next_++;
        Playing p;
        p.clip = clip;
        if (clip.streamed()) {
            startStream(id, std::move(p), offsetSeconds, params);
            return id;
        }
        if (!prepare(p, offsetSeconds, params.pitch)) return id;
        p.chunk = mixer().QuickLoad_RAW(p.bytes, p.length);
        if (!p.chunk) return id;
        p.channel = mixer().PlayChannel(-1, p.chunk, params.loop ? -1 : 0);
        if (p.channel < 0) {  // every channel busy: this voice stays silent
            mixer().FreeChunk(p.chunk);
            return id;
        }
        mixer().Volume(p.channel, toMixVolume(params.gain));
        playing_.emplace(id, std::move(p));
        return id;
    }

    void setGain(VoiceId voice, float gain) override {
        auto it = playing_.find(voice);
        if (it != playing_.end() && sounds(it->second)) mixer().Volume(it->second.channel, toMixVolume(gain));
    }

    void stop(VoiceId voice) override {
        auto it = playing_.find(voice);
        if (it == playing_.end()) return;
        if (sounds(it->second)) mixer().HaltChannel(it->second.channel);  // its stream's effect goes too
        mixer().FreeChunk(it->second.chunk);
        dropStream(it->second);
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
        std::shared_ptr<Stream> stream;
    };

    int bytesPerSecond() const { return freq_ * channels_ * (SDL_AUDIO_BITSIZE(format_) / 8); }

    void startStream(VoiceId id, Playing p, double offsetSeconds, const VoiceParams& params) {
        const AudioClip& c = p.clip;
        const auto skip = static_cast<std::size_t>(std::max(0.0, offsetSeconds) * c.sampleRate());
        auto s = std::make_shared<Stream>(c);
        if (!s->reader.ok() || skip >= c.frameCount() || !s->reader.seek(skip)) return;
        const int srcRate = static_cast<int>(std::lround(c.sampleRate() * static_cast<double>(params.pitch)));
        s->convert = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(c.channels()), srcRate, format_,
                                        static_cast<Uint8>(channels_), freq_);
        if (!s->convert) return;
        s->loop = params.loop;
        const int ahead = static_cast<int>(bytesPerSecond() * kStreamAheadSeconds);
        s->feed(ahead);  // the first samples are there before the channel starts
        // The channel's own sound is a short loop of silence; the effect replaces it.
        p.converted.assign(static_cast<std::size_t>(channels_ * (SDL_AUDIO_BITSIZE(format_) / 8) * 1024), 0);
        p.chunk = mixer().QuickLoad_RAW(p.converted.data(), static_cast<Uint32>(p.converted.size()));
        if (!p.chunk) return;
        p.channel = mixer().PlayChannel(-1, p.chunk, -1);
        if (p.channel < 0 || !mixer().RegisterEffect(p.channel, &Stream::effect, nullptr, s.get())) {
            if (p.channel >= 0) mixer().HaltChannel(p.channel);
            mixer().FreeChunk(p.chunk);
            return;
        }
        mixer().Volume(p.channel, toMixVolume(params.gain));
        p.stream = s;
        {
            std::lock_guard lock(feedMutex_);
            streams_.push_back(std::move(s));
        }
        if (!feeder_.joinable()) feeder_ = std::thread([this] { feedLoop(); });
        playing_.emplace(id, std::move(p));
    }

    // Call once the channel no longer plays it (its effect is gone with the halt).
    void dropStream(Playing& p) {
        if (!p.stream) return;
        std::lock_guard lock(feedMutex_);
        std::erase(streams_, p.stream);
        p.stream.reset();
    }

    void feedLoop() {
        const int ahead = static_cast<int>(bytesPerSecond() * kStreamAheadSeconds);
        std::unique_lock lock(feedMutex_);
        while (!quit_) {
            const std::vector<std::shared_ptr<Stream>> now = streams_;
            lock.unlock();
            for (const auto& s : now) s->feed(ahead);
            lock.lock();
            feedWake_.wait_for(lock, kFeedEvery, [this] { return quit_; });
        }
    }

    static int toMixVolume(float gain) {
        return static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    }

    // Channels are only handed out by our own calls on this thread, so a channel that still holds our
    // chunk and plays is ours.
    static bool sounds(const Playing& p) {
        return p.channel >= 0 && mixer().Playing(p.channel) && mixer().GetChunk(p.channel) == p.chunk;
    }

    void reap() {
        for (auto it = playing_.begin(); it != playing_.end();) {
            if (sounds(it->second)) {
                ++it;
                continue;
            }
            mixer().FreeChunk(it->second.chunk);
            dropStream(it->second);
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
    // Streamed voices, shared with the feeder thread.
    std::mutex feedMutex_;
    std::condition_variable feedWake_;
    std::vector<std::shared_ptr<Stream>> streams_;
    std::thread feeder_;
    bool quit_ = false;
};

}  // namespace

std::unique_ptr<AudioBackend> makeSdlMixerBackend(const AudioLogHook& log) {
    auto fallback = [&](const std::string& why) {
        if (log) log("audio: no output device (" + why + "); sounds are silent");
        return makeSilentBackend();
    };
    if (g_deviceInUse) return fallback("the device is already open in this process");
    if (!mixer().error.empty()) return fallback(mixer().error);
    const bool wasInit = SDL_WasInit(SDL_INIT_AUDIO) != 0;
    if (!wasInit && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fallback(SDL_GetError());
    if (mixer().OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        const std::string why = SDL_GetError();
        if (!wasInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fallback(why);
    }
    int freq = 0;
    Uint16 format = 0;
    int channels = 0;
    if (!mixer().QuerySpec(&freq, &format, &channels) || channels < 1) {
        const std::string why = SDL_GetError();
        mixer().CloseAudio();
        if (!wasInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fallback(why);
    }
    mixer().AllocateChannels(kChannels);
    return std::make_unique<SdlMixerBackend>(freq, format, channels, !wasInit);
}

}  // namespace hc
