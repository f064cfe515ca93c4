/*
 * Keeps the list of playing voices and their positions, and drives a backend that makes the actual
 * sound. Sources hold settings; play, playOneShot and playClipAtPoint turn them into voices, which
 * carry their own copy of the clip and settings and all begin in startVoice. The engine never asks
 * the backend how far a voice has got: update() has to be called with the elapsed time to move
 * positions, end voices and restart loops. Gains are recomputed from source, voice and listener
 * whenever a volume changes.
 */
#include "engine/audio/audio_engine.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace hc {
namespace {

// Beyond this many voices the oldest one-shot makes room, so a runaway caller cannot grow the list forever.
constexpr std::size_t kMaxVoices = 256;

// Gives out ids and plays nothing. Since the engine keeps time itself, isPlaying(), time() and the
// end of clips work the same without sound output.
class SilentBackend final : public AudioBackend {
  public:
    std::string_view name() const override { return "silent"; }
    VoiceId start(const AudioClip&, double, const VoiceParams&) override { return next_++; }
    void setGain(VoiceId, float) override {}
    void stop(VoiceId) override {}

  private:
    VoiceId next_ = 1;
};

}  // namespace

std::unique_ptr<AudioBackend> makeSilentBackend() {
    return std::make_unique<SilentBackend>();
}

// A null backend is replaced by the silent one, so the other methods call backend_ without a
// check.
AudioEngine::AudioEngine(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    if (!backend_) backend_ = makeSilentBackend();
}

AudioEngine::~AudioEngine() {
    stopAll();
}

// An id matches only while its generation equals that of the slot. After index 3 is destroyed and
// reused, the generation has moved on, so the old id finds nothing instead of the new source.
AudioEngine::Source* AudioEngine::find(SourceId id) {
    if (!id || id.index >= sources_.size()) return nullptr;
    Source& s = sources_[id.index];
    return s.alive && s.generation == id.generation ? &s : nullptr;
}

const AudioEngine::Source* AudioEngine::find(SourceId id) const {
    return const_cast<AudioEngine*>(this)->find(id);
}

SourceId AudioEngine::createSource() {
    std::uint32_t index;
    if (!freeSources_.empty()) {
        index = freeSources_.back();
        freeSources_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(sources_.size());
        sources_.emplace_back();
    }
    Source& s = sources_[index];
    // Taken before the slot is reset, or the count would be lost. On overflow it goes to 1, so no
    // live source has generation 0.
    const std::uint32_t gen = s.generation + 1 == 0 ? 1 : s.generation + 1;
    s = Source{};
    s.generation = gen;
    s.alive = true;
    return SourceId{index, gen};
}

// An id that is no longer valid returns early, so a second call cannot put the same slot on the
// free list twice. Replacing the clip lets go of its shared samples.
void AudioEngine::destroySource(SourceId id) {
    Source* s = find(id);
    if (!s) return;
    stopVoices(id, false);
    s->alive = false;
    s->clip = AudioClip{};
    freeSources_.push_back(id.index);
}

bool AudioEngine::valid(SourceId id) const {
    return find(id) != nullptr;
}

// Voices already playing keep the clip they started with; the new one is used from the next
// play().
void AudioEngine::setClip(SourceId id, AudioClip clip) {
    if (Source* s = find(id)) s->clip = std::move(clip);
}

AudioClip AudioEngine::clip(SourceId id) const {
    const Source* s = find(id);
    return s ? s->clip : AudioClip{};
}

void AudioEngine::setVolume(SourceId id, float volume) {
    Source* s = find(id);
    if (!s) return;
    s->volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    refreshGains(id);
}

float AudioEngine::volume(SourceId id) const {
    const Source* s = find(id);
    return s ? s->volume : 0.0f;
}

// Only voices started later use the new pitch. The lower bound keeps it positive, so positions
// always move forward.
void AudioEngine::setPitch(SourceId id, float pitch) {
    if (Source* s = find(id)) s->pitch = std::isfinite(pitch) ? std::clamp(pitch, 0.1f, 4.0f) : 1.0f;
}

float AudioEngine::pitch(SourceId id) const {
    const Source* s = find(id);
    return s ? s->pitch : 1.0f;
}

// Changes the engine's flag but not how the backend was started. update() bridges the difference
// at the end of the clip: it stops a backend loop that is no longer wanted, or restarts a voice
// that should now loop.
void AudioEngine::setLoop(SourceId id, bool loop) {
    Source* s = find(id);
    if (!s) return;
    s->loop = loop;
    for (Voice& v : voices_)
        if (v.source == id && !v.oneShot) v.loop = loop;
}

bool AudioEngine::loop(SourceId id) const {
    const Source* s = find(id);
    return s && s->loop;
}

void AudioEngine::setIgnoreListenerVolume(SourceId id, bool ignore) {
    Source* s = find(id);
    if (!s) return;
    s->ignoreListener = ignore;
    refreshGains(id);
}

bool AudioEngine::ignoreListenerVolume(SourceId id) const {
    const Source* s = find(id);
    return s && s->ignoreListener;
}

// With source volume 0.5, voice scale 0.8 and listener volume 0.5 the gain is 0.2. Voices without
// a source, from playClipAtPoint, use only scale and listener.
float AudioEngine::gainOf(const Voice& v) const {
    if (!v.source) return v.scale * listenerVolume_;
    const Source* s = find(v.source);
    if (!s) return 0.0f;
    return s->volume * v.scale * (s->ignoreListener ? 1.0f : listenerVolume_);
}

void AudioEngine::startVoice(Voice v, double offset) {
    if (voices_.size() >= kMaxVoices) {
        // New voices are added at the back, so the first one-shot found has been in the list
        // longest. If there is none, the front voice goes.
        auto oldest = std::find_if(voices_.begin(), voices_.end(), [](const Voice& x) { return x.oneShot; });
        if (oldest == voices_.end()) oldest = voices_.begin();
        backend_->stop(oldest->backendVoice);
        voices_.erase(oldest);
    }
    v.position = offset;
    // A loop that starts midway plays to the end once; update() then restarts it whole and looping.
    v.backendLoops = v.loop && offset == 0.0;
    v.backendVoice = backend_->start(v.clip, offset, VoiceParams{gainOf(v), v.pitch, v.backendLoops});
    voices_.push_back(std::move(v));
}

// With mainOnly set, the one-shots of the source play on.
void AudioEngine::stopVoices(SourceId id, bool mainOnly) {
    std::erase_if(voices_, [&](const Voice& v) {
        if (v.source != id || (mainOnly && v.oneShot)) return false;
        backend_->stop(v.backendVoice);
        return true;
    });
}

void AudioEngine::refreshGains(SourceId id) {
    for (const Voice& v : voices_)
        if (!id || v.source == id) backend_->setGain(v.backendVoice, gainOf(v));
}

// Replaces the source's main voice and leaves its one-shots alone. A start time set while stopped
// is used once and then cleared, so the next play() begins at 0.
void AudioEngine::play(SourceId id) {
    Source* s = find(id);
    if (!s) return;
    stopVoices(id, true);
    const double offset = s->startTime;
    s->startTime = 0;
    if (s->clip.empty() || offset >= s->clip.length()) return;
    Voice v;
    v.source = id;
    v.clip = s->clip;
    v.pitch = s->pitch;
    v.loop = s->loop;
    startVoice(std::move(v), offset);
}

// Also ends one-shots and forgets a start time set earlier.
void AudioEngine::stop(SourceId id) {
    if (Source* s = find(id)) {
        s->startTime = 0;
        stopVoices(id, false);
    }
}

bool AudioEngine::isPlaying(SourceId id) const {
    if (!find(id)) return false;
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source == id; });
}

double AudioEngine::time(SourceId id) const {
    const Source* s = find(id);
    if (!s) return 0.0;
    for (const Voice& v : voices_)
        if (v.source == id && !v.oneShot) return v.position;
    return s->startTime;
}

// Without a main voice the time is kept for the next play(), limited to the clip's length: 5
// seconds on a 3 second clip is stored as 3, and play() then starts nothing.
void AudioEngine::setTime(SourceId id, double seconds) {
    Source* s = find(id);
    if (!s) return;
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    auto it = std::find_if(voices_.begin(), voices_.end(),
                           [&](const Voice& v) { return v.source == id && !v.oneShot; });
    if (it == voices_.end()) {
        s->startTime = s->clip.empty() ? 0.0 : std::min(seconds, s->clip.length());
        return;
    }
    // Copied before the erase destroys it. The restarted voice keeps its own clip, pitch and loop
    // flag, not the source's current ones.
    Voice v = *it;
    backend_->stop(it->backendVoice);
    voices_.erase(it);
    const double len = v.clip.length();
    if (seconds >= len) return;  // seeking to the end ends the clip
    startVoice(std::move(v), seconds);
}

void AudioEngine::playOneShot(SourceId id, const AudioClip& clip, float volumeScale) {
    Source* s = find(id);
    if (!s || clip.empty()) return;
    Voice v;
    v.source = id;
    v.clip = clip;
    v.pitch = s->pitch;
    // Unlike a volume, the scale has no upper limit, so a one-shot can be louder than its source.
    v.scale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 0.0f;
    v.oneShot = true;
    startVoice(std::move(v), 0.0);
}

void AudioEngine::setDistanceModel(float reference, float maxDistance) {
    // Written as negated comparisons so that NaN is refused too; the old values then stay.
    if (!(reference > 0.0f) || !(maxDistance > reference)) return;
    refDistance_ = reference;
    maxDistance_ = maxDistance;
}

// Full volume up to the reference distance, then reference / distance, and 0 from the maximum on.
// With reference 2 and maximum 50, a distance of 8 gives 0.25. This is worked out once, so later
// listener movement does not change the voice.
void AudioEngine::playClipAtPoint(const AudioClip& clip, const glm::vec3& position, float volume) {
    if (clip.empty()) return;
    const float d = glm::length(position - listenerPosition_);
    float att = 1.0f;
    if (!std::isfinite(d) || d >= maxDistance_)
        att = 0.0f;
    else if (d > refDistance_)
        att = refDistance_ / d;
    Voice v;
    v.clip = clip;
    v.scale = (std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f) * att;
    v.oneShot = true;
    startVoice(std::move(v), 0.0);
}

void AudioEngine::setListenerVolume(float volume) {
    listenerVolume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    // The empty id selects every voice, including those without a source.
    refreshGains(SourceId{});
}

void AudioEngine::stopAll() {
    for (const Voice& v : voices_) backend_->stop(v.backendVoice);
    voices_.clear();
}

void AudioEngine::update(double dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    // Voices to restart are collected here, because adding to voices_ while erase_if walks it
    // would break the walk.
    std::vector<Voice> restarts;
    std::erase_if(voices_, [&](Voice& v) {
        const double len = v.clip.length();
        // Positions are in seconds of the clip, so pitch 2 covers one second of it in half a
        // second.
        v.position += dt * v.pitch;
        if (v.position < len) return false;
        if (!v.loop) {
            backend_->stop(v.backendVoice);
            return true;
        }
        // Keeps the overshoot: 3.1 in a 3 second clip becomes 0.1. The length is above 0, because
        // no voice is started with an empty clip.
        v.position = std::fmod(v.position, len);
        // The backend has already wrapped round by itself, so only the position needed correcting.
        if (v.backendLoops) return false;
        backend_->stop(v.backendVoice);
        restarts.push_back(v);
        return true;
    });
    // Bypasses startVoice and its limit, since each of these voices was just removed from the
    // list. They start from 0 so that the backend can loop the whole clip from now on.
    for (Voice& v : restarts) {
        const double pos = v.position;
        v.backendVoice = backend_->start(v.clip, 0.0, VoiceParams{gainOf(v), v.pitch, true});
        v.backendLoops = true;
        v.position = pos;
        voices_.push_back(std::move(v));
    }
}

std::vector<AudioEngine::VoiceInfo> AudioEngine::voices() const {
    std::vector<VoiceInfo> out;
    out.reserve(voices_.size());
    for (const Voice& v : voices_)
        out.push_back(VoiceInfo{v.source, v.clip.name(), v.position, gainOf(v), v.loop, v.oneShot});
    return out;
}

}  // namespace hc
