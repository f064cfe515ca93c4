/*
 * Ties scene components and clip names to the audio engine. A process-wide store maps names to
 * clips or to makers that run on first use, and one mutex guards it because a helper thread may
 * make clips while the game asks for them. The subsystem owns the engine and that thread, and at
 * each frame's end moves the listener and advances the voices. Components hold plain fields plus a
 * source id, and push the fields into the engine before they play. With no current engine or audio
 * subsystem, sound calls do nothing and queries return defaults.
 */
#include "engine/audio/audio_source.hpp"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "engine/audio/audio_engine.hpp"
#include "engine/core/log.hpp"

namespace hc {

namespace {
// Everything here is guarded by `m`. Inserting into a std::map leaves its other nodes in place, so
// a pointer to one clip survives the adding of others.
struct ClipStore {
    std::mutex m;
    std::map<std::string, AudioClip> clips;
    std::map<std::string, std::function<AudioClip()>> makers;
    std::set<std::string> reported;
    std::set<std::string> making;  // being made now, on some thread
    std::condition_variable made;
};
ClipStore& store() {
    static ClipStore s;
    return s;
}
}  // namespace

// The helper thread touches only the queue and the clip store, never `audio`, so the engine needs
// no lock.
class AudioSystem : public Subsystem {
  public:
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend) : audio(std::move(backend)) {}
    ~AudioSystem() override {
        {
            // Set under the lock so that the helper cannot miss it between testing its condition
            // and going to sleep. Names still queued are dropped, but a clip already being made is
            // finished before the join returns.
            std::lock_guard lock(prepareMutex_);
            stopPreparing_ = true;
        }
        toPrepare_.notify_all();
        if (preparer_.joinable()) preparer_.join();
    }
    void prepare(std::vector<std::string> names) {
        std::lock_guard lock(prepareMutex_);
        for (auto& n : names) queue_.push_back(std::move(n));
        // The thread starts with the first request. It may begin before the notify and lose
        // nothing, since its wait checks the queue first.
        if (!preparer_.joinable()) preparer_ = std::thread([this] { prepareLoop(); });
        toPrepare_.notify_one();
    }
    void endFrame() override {
        Engine* e = Engine::current();
        if (!e) return;
        // The listener rides on the main camera; which object that is changes only with the
        // scene's structure (tags included), so it is looked up again only then.
        if (const uint64_t v = GameObject::structureVersion(); v != cameraVersion_) {
            camera_ = e->findWithTag("MainCamera");
            cameraVersion_ = v;
        }
        // Without a main camera the listener stays where it last was.
        if (GameObject* cam = camera_) audio.setListenerPosition(cam->position());
        // Unscaled time keeps the voices' clock on real time when game time is slowed or paused.
        audio.update(e->time().unscaledDeltaTime);
    }
    void dump(Json& out) override {
        Json v = Json::array();
        for (auto& i : audio.voices())
            v.push_back({{"clip", i.clip}, {"time", i.time}, {"loop", i.loop}, {"oneShot", i.oneShot}});
        out["audio"] = {{"listenerVolume", audio.listenerVolume()}, {"playing", std::move(v)}};
    }
    AudioEngine audio;

  private:
    void prepareLoop() {
        for (;;) {
            std::string name;
            {
                std::unique_lock lock(prepareMutex_);
                toPrepare_.wait(lock, [this] { return stopPreparing_ || !queue_.empty(); });
                if (stopPreparing_) return;
                name = std::move(queue_.front());
                queue_.pop_front();
            }
            // The queue lock is released by now, so prepare() does not block while a clip is made.
            // An exception leaving the thread function would end the program, so it is logged and
            // the loop goes on.
            try {
                AudioClips::get(name);
            } catch (const std::exception& e) {
                log::warn("audio clip \"{}\" could not be made: {}", name, e.what());
            }
        }
    }

    GameObject* camera_ = nullptr;  // good while cameraVersion_ holds
    uint64_t cameraVersion_ = 0;
    // Clips made ahead of their first play; joined before the engine goes.
    std::mutex prepareMutex_;
    std::condition_variable toPrepare_;
    std::deque<std::string> queue_;
    bool stopPreparing_ = false;
    std::thread preparer_;
};

namespace {
AudioEngine* engineAudio() {
    Engine* e = Engine::current();
    AudioSystem* s = e ? e->subsystem<AudioSystem>() : nullptr;
    return s ? &s->audio : nullptr;
}
}  // namespace

AudioSystem& addAudio(Engine& e, bool realOutput) {
    auto backend = realOutput ? makeSdlMixerBackend([](std::string_view msg) { log::warn("audio: {}", msg); })
                              : makeSilentBackend();
    return e.addSubsystem<AudioSystem>(std::move(backend));
}

void AudioClips::addMaker(const std::string& name, std::function<AudioClip()> make) {
    auto& s = store();
    std::lock_guard lock(s.m);
    s.makers[name] = std::move(make);
    // A silent stand-in never hides the real clip from a maker of it.
    if (auto it = s.clips.find(name); it != s.clips.end() && it->second.silent()) s.clips.erase(it);
}

// Replaces a clip of the same name and wins over a maker, because get() looks at clips first. If
// it lands while the maker runs, the added clip stays and the made one is discarded.
void AudioClips::add(const std::string& name, const AudioClip& clip) {
    auto& s = store();
    std::lock_guard lock(s.m);
    s.clips[name] = clip;
}

const AudioClip* AudioClips::get(const std::string& name) {
    if (name.empty()) return nullptr;
    auto& s = store();
    std::function<AudioClip()> make;
    {
        std::unique_lock lock(s.m);
        // A clip being made on another thread is waited for, not made twice.
        s.made.wait(lock, [&] { return !s.making.count(name); });
        if (auto it = s.clips.find(name); it != s.clips.end()) return &it->second;
        auto mk = s.makers.find(name);
        if (mk == s.makers.end()) {
            if (s.reported.insert(name).second) log::warn("audio clip \"{}\" is unknown", name);
            return nullptr;
        }
        // Copied so that it can run without the lock: other names stay available meanwhile, and a
        // maker may itself get another clip. It must not ask for its own name, as it would wait
        // for itself.
        make = mk->second;
        s.making.insert(name);
    }
    // Call with the store locked.
    auto done = [&] {
        s.making.erase(name);
        s.made.notify_all();
    };
    AudioClip clip;
    try {
        clip = make();
    } catch (...) {
        // Unmarking the name on failure frees the waiting threads; the next one finds no clip and
        // runs the maker again.
        std::lock_guard lock(s.m);
        done();
        throw;
    }
    std::lock_guard lock(s.m);
    // Waiters need the lock to go on, so they see the clip stored below.
    done();
    // Made on two threads at once: the first one stays, so a clip handed out is never rewritten.
    return &s.clips.try_emplace(name, std::move(clip)).first->second;
}

void AudioClips::prepare(std::vector<std::string> names) {
    Engine* e = Engine::current();
    if (AudioSystem* a = e ? e->subsystem<AudioSystem>() : nullptr) a->prepare(std::move(names));
}

bool AudioClips::has(const std::string& name) {
    auto& s = store();
    std::lock_guard lock(s.m);
    return s.clips.count(name) || s.makers.count(name);
}

float AudioListener::volume() {
    AudioEngine* a = engineAudio();
    return a ? a->listenerVolume() : 1.0f;
}
void AudioListener::setVolume(float v) {
    if (AudioEngine* a = engineAudio()) a->setListenerVolume(v);
}

// ---- AudioSource ----

SourceId AudioSource::source(bool create) const {
    AudioEngine* a = engineAudio();
    if (!a) return {};
    // `source_` is mutable so that const calls can create it on demand. Without `create`, a
    // missing source gives the null id, which the engine ignores.
    if (source_ && a->valid(source_)) return source_;
    if (create) source_ = a->createSource();
    return create ? source_ : SourceId{};
}

void AudioSource::apply(SourceId id, bool withClip) const {
    AudioEngine* a = engineAudio();
    if (!a || !id) return;
    a->setVolume(id, volume);
    a->setPitch(id, pitch);
    a->setLoop(id, loop);
    a->setIgnoreListenerVolume(id, ignoreListenerVolume);
    if (!withClip) return;
    // An unknown name leaves the engine's previous clip in place.
    if (const AudioClip* c = AudioClips::get(clip)) a->setClip(id, *c);
}

void AudioSource::awake() {
    // The clip is made when it first plays (every play applies it), not for every source a
    // scene places; an unknown name is still reported now.
    apply(source(true), false);
    if (!clip.empty() && !AudioClips::has(clip)) AudioClips::get(clip);
}

void AudioSource::start() {
    if (playOnAwake) play();
}

// Applies all fields first, so direct edits to clip, pitch or loop take effect here.
void AudioSource::play() {
    SourceId id = source(true);
    apply(id);
    if (AudioEngine* a = engineAudio()) a->play(id);
}

void AudioSource::stop() {
    if (AudioEngine* a = engineAudio()) a->stop(source(false));
}

bool AudioSource::isPlaying() const {
    AudioEngine* a = engineAudio();
    return a && a->isPlaying(source(false));
}

double AudioSource::time() const {
    AudioEngine* a = engineAudio();
    return a ? a->time(source(false)) : 0.0;
}

void AudioSource::playOneShot(const std::string& clipName, float volumeScale) {
    AudioEngine* a = engineAudio();
    // Looked up before source(true), so an unknown name creates no source.
    const AudioClip* c = AudioClips::get(clipName);
    if (!a || !c) return;
    SourceId id = source(true);
    apply(id);
    a->playOneShot(id, *c, volumeScale);
}

void AudioSource::setClip(const std::string& name) {
    clip = name;
    if (AudioEngine* a = engineAudio())
        if (const AudioClip* c = AudioClips::get(name)) a->setClip(source(true), *c);
}

void AudioSource::setVolume(float v) {
    volume = v;
    if (AudioEngine* a = engineAudio()) a->setVolume(source(true), v);
}

void AudioSource::setLoop(bool on) {
    loop = on;
    if (AudioEngine* a = engineAudio()) a->setLoop(source(true), on);
}

void AudioSource::setIgnoreListenerVolume(bool on) {
    ignoreListenerVolume = on;
    if (AudioEngine* a = engineAudio()) a->setIgnoreListenerVolume(source(true), on);
}

// Carries over volume alone: with the field at 0.4 and the engine at 0.8, the engine is set to
// 0.4. Other directly edited fields wait for the next play.
void AudioSource::update() {
    // Scene edits and replays may change the fields directly.
    // A source gone from the engine reads as volume 0 and takes no volume, as none would.
    if (AudioEngine* a = engineAudio(); a && source_ && a->volume(source_) != volume)
        a->setVolume(source_, volume);
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::onDestroy() {
    if (AudioEngine* a = engineAudio()) a->destroySource(source_);
    // A later play would create a fresh source.
    source_ = {};
}

void AudioSource::playClipAtPoint(const std::string& clipName, const Vec3& at, float vol) {
    AudioEngine* a = engineAudio();
    const AudioClip* c = AudioClips::get(clipName);
    if (a && c) a->playClipAtPoint(*c, at, vol);
}

// The fields are bound directly, not through the setters, so a write here reaches the engine
// through update() or the next play.
void AudioSource::reflect(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("ignoreListenerVolume", &AudioSource::ignoreListenerVolume)
        .field("spatial", &AudioSource::spatial)
        .op("Play", &AudioSource::play)
        .op("Stop", &AudioSource::stop);
}

void registerAudioTypes() {
    registerType<AudioSource>("AudioSource");
}

}  // namespace hc
