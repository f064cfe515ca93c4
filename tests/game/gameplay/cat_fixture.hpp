/*
 * Builds a small playable level in memory and gives tests the handles to drive it. The
 * registration function fills static type, clip and controller registries, and the level's
 * constructor then resets input, random numbers and prefs, creates an engine, and wires the
 * objects into the cat script. It advances no frame itself, so a test can still change fields
 * before the first update. From there a test steps the engine, injects keys or calls the cat's
 * touch handlers directly, and reads results through raw pointers to what the engine created.
 * Input, random and prefs state is static, so two levels alive at once would disturb each other.
 */
#pragma once
// A small level built in code: a floor, the cat (controller object with the model child
// tagged "Player" carrying kockaskript, animator, renderer, audio and a trigger volume), the
// joystick, the jump bar, the board labels, the banner, the pause and control objects.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/input.hpp"
#include "engine/core/joystick.hpp"
#include "engine/core/random.hpp"
#include "engine/physics/physics_components.hpp"
#include "engine/render/render_components.hpp"
#include "engine/services/prefs.hpp"
#include "engine/ui/widgets.hpp"
#include "game/gameplay/kockaskript.hpp"
#include "game/gameplay/register.hpp"

namespace hc::game::test {

inline void registerEverything() {
    registerCoreTypes();
    registerPhysicsTypes();
    registerAnimTypes();
    registerUiTypes();
    registerRenderTypes();
    registerAudioTypes();
    registerGameplayTypes();

    // The clip and controller libraries are static and outlive a level, so one fill serves each
    // later level in the process. The type registrations above run on every call.
    static bool assets = false;
    if (assets) return;
    assets = true;
    auto still = std::make_shared<AnimationClip>();
    still->name = "still";
    still->length = 1.0f;
    AnimationLibrary::add(still);
    auto pulse = std::make_shared<AnimationClip>();
    pulse->name = "pulse";
    pulse->length = 0.3f;
    // With looping off the pulse ends by itself after 0.3 s, which is 15 frames of 0.02 s.
    pulse->loop = false;
    AnimationLibrary::add(pulse);

    AnimatorController ctl;
    std::string error;
    // All four states share one clip, as tests look at flags and state names and not at poses. The
    // transition list is empty, so setting a flag does not by itself move the animator out of
    // A_idle.
    Json j = {{"parameters", {{"skok", false}, {"JumpDown", false}, {"pohyb", false}}},
              {"defaultState", "A_idle"},
              {"states",
               {{"A_idle", {{"clip", "still"}}},
                {"A_run", {{"clip", "still"}}},
                {"A_jump_start", {{"clip", "still"}}},
                {"A_jump_idle", {{"clip", "still"}}}}},
              {"transitions", Json::array()}};
    // A mistake in the table above throws here, during setup, instead of showing up later as a
    // state that cannot be found.
    if (!AnimatorController::parse(j, ctl, error)) throw std::runtime_error(error);
    AnimatorController::add("test_cat", std::make_shared<AnimatorController>(ctl));
    AnimatorController rider;
    // This controller has neither parameters nor transitions, so its slide states have to be asked
    // for by name.
    Json r = {{"parameters", Json::object()},
              {"defaultState", "idle"},
              {"states",
               {{"idle", {{"clip", "still"}}},
                {"Zluta_skluzavka", {{"clip", "still"}}},
                {"Oranzova_skluzavka", {{"clip", "still"}}},
                {"Modra_skluzavka", {{"clip", "still"}}},
                {"Zelena_skluzavka", {{"clip", "still"}}}}},
              {"transitions", Json::array()}};
    if (!AnimatorController::parse(r, rider, error)) throw std::runtime_error(error);
    AnimatorController::add("test_rider", std::make_shared<AnimatorController>(rider));

    // 4410 mono samples at 44100 Hz last 0.1 s, so a test that looks for one of these clips has to
    // look soon after it starts.
    std::vector<std::int16_t> samples(4410, 1000);
    for (const char* n : {"catch", "scratch", "double", "open1", "open2", "secret", "hello", "thud", "boing"})
        AudioClips::add(n, AudioClip::fromSamples(n, samples, 1, 44100));
}

// Saved values that the constructor writes to prefs before it creates the engine. Changing a field
// after the level is built has no effect, because the struct is passed by value and read once.
struct Profile {
    int single = 1;
    int language = 0;
    int typKocky = 0;
    int skin = 0, clothes = 0, cepice = 0, flags = 0;
};

class CatLevel {
  public:
    // Frame length and fixed step are both set to this value, so a frame of default length matches
    // one physics step and 50 frames make one second.
    static constexpr float kDt = 0.02f;

    explicit CatLevel(const std::string& scene, Profile p = {}) {
        // Types and assets have to be registered before the objects below add components and name
        // controllers or clips.
        registerEverything();
        Input::reset();
        Random::seed(7);
        Prefs::use(nullptr);
        // Clearing first means that no key from an earlier test survives; the seven values below
        // are then the whole saved state.
        Prefs::deleteAll();
        Prefs::setInt("single", p.single);
        Prefs::setInt("language", p.language);
        Prefs::setInt("typKocky", p.typKocky);
        Prefs::setInt("skin", p.skin);
        Prefs::setInt("clothes", p.clothes);
        Prefs::setInt("cepice", p.cepice);
        Prefs::setInt("flags", p.flags);

        engine = std::make_unique<Engine>();
        Engine& e = *engine;
        addPhysics(e);
        addAudio(e, false);
        // The name is put on the scene that is already active, so the level gets its identity
        // without a scene load.
        e.activeScene().name = scene;
        e.time().fixedDeltaTime = kDt;
        // Scene loads are prepared when asked and applied by the next frame, as in a headless
        // run, so a test meets a level change at the same frame however busy the machine is.
        e.setSynchronousLoads(true);

        floor = e.createObject("floor");
        floor->setTag("podlaha");
        // The box is 1 high and centred at -0.5, so its top face lies at y = 0. It reaches 20
        // units from the origin along x and z.
        floor->setPosition({0, -0.5f, 0});
        floor->addComponent<BoxCollider>()->size = {40, 1, 40};

        body = e.createObject("cat");
        body->setPosition({0, 0.32f, 0});
        auto* cc = body->addComponent<CharacterController>();
        cc->radius = 0.2f;
        cc->height = 0.6f;

        joyObj = e.createObject("joystick");
        joystick = joyObj->addComponent<VirtualJoystick>();
        bar = e.createObject("skokSlider")->addComponent<Slider>();

        // The controller sits on the parent and the script on this child. Tests place the cat by
        // moving body, and the model follows.
        model = e.createObject("model", body);
        model->setTag("Player");
        anim = model->addComponent<Animator>();
        anim->controller = "test_cat";
        model->addComponent<AudioSource>();
        renderer = model->addComponent<MeshRenderer>();
        auto* trigger = model->addComponent<SphereCollider>();
        trigger->isTrigger = true;
        // The trigger reaches 0.15 past the controller's 0.2 radius, so the cat can sense a thing
        // at its side before it is blocked by it.
        trigger->radius = 0.35f;
        cat = model->addComponent<kockaskript>();

        cat->gravity = 25;  // the scene value levels use; the default 2 floats for seconds
        cat->joystick = joystick;
        cat->textury = {"skin0"};
        cat->Cepice = {object("hat", false, model)};
        cat->Vlajky = {object("flag", false, model)};
        cat->skokSlider = bar;
        cat->klipy = {"catch", "scratch", "double", "open1", "open2", "secret"};
        // The same labels go into quest and, as game objects, into the script's list in the same
        // order, so quest[i] is the line the script knows as questy[i].
        for (int i = 0; i < 6; ++i) quest.push_back(label("quest" + std::to_string(i), false));
        for (auto* q : quest) cat->questy.emplace_back(q->gameObject());
        for (int i = 0; i < 29; ++i) ru.push_back(label("ru" + std::to_string(i), false));
        for (auto* l : ru) cat->questyRU.emplace_back(l);
        banner = object("banner", false);
        cat->middleGUI = {banner};
        cat->pauseObj = {object("pausePanel", false), object("pauseButton", true)};
        // Controls 1 and 2 start active, 0 and 3 inactive.
        for (int i = 0; i < 4; ++i)
            cat->ovladani.emplace_back(object("control" + std::to_string(i), i == 1 || i == 2));
        score = label("score", true);
        cat->scoreLabel = score;
        // Two static labels per language.
        std::vector<Ref<Label>>* sets[] = {&cat->labelyENG, &cat->labelyRU,  &cat->labelyBRA, &cat->labelyESP,
                                           &cat->labelyTUR, &cat->labelyPOL, &cat->labelyITA, &cat->labelyGER,
                                           &cat->labelyIND, &cat->labelyFRA};
        // The outer index follows the order of the array above, so "static3_1" is the second label
        // of labelyESP.
        for (int s = 0; s < 10; ++s)
            for (int i = 0; i < 2; ++i)
                sets[s]->emplace_back(label("static" + std::to_string(s) + "_" + std::to_string(i), true));
        ui = e.createObject("UIRoot", body);
        cat->UIRoot = ui;
    }

    // Input is static, so keys and axes a test left held would otherwise carry over into the next
    // one. This body runs before the engine member is destroyed.
    ~CatLevel() { Input::reset(); }

    Engine& e() { return *engine; }
    CharacterController* controller() { return body->getComponent<CharacterController>(); }

    void frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) engine->frame(dt);
    }
    // Runs until `done` holds (at most `limit` frames); returns whether it did.
    template <class F>
    bool until(F done, int limit = 600) {
        // The condition is tested before each frame, so one that already holds costs no frame. The
        // default limit of 600 frames is 12 s of game time.
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            engine->frame(kDt);
        }
        // The last frame may have made the condition true, so it is tested once more.
        return done();
    }
    // The key stays down after this one frame until release() is called, so frames run in between
    // see it held.
    void press(Key k) {
        Input::injectKey(k, true);
        frames(1);
    }
    void release(Key k) {
        Input::injectKey(k, false);
        frames(1);
    }

    GameObject* object(const std::string& name, bool active, GameObject* parent = nullptr) {
        GameObject* g = engine->createObject(name, parent);
        g->setActive(active);
        return g;
    }
    // A label with a one-clip pulse animation.
    Label* label(const std::string& name, bool active) {
        GameObject* g = object(name, active);
        auto* l = g->addComponent<Label>();
        auto* a = g->addComponent<Animation>();
        a->clips = {"pulse"};
        a->defaultClip = "pulse";
        return l;
    }
    // The label must carry an Animation, as those made by label() do; the result of getComponent
    // is used unchecked.
    bool pulsing(Label* l) { return l->gameObject()->getComponent<Animation>()->isPlaying("pulse"); }
    // A scene object the cat can touch: name, tag, and a collider of its own.
    GameObject* prop(const std::string& name, const std::string& tag, GameObject* parent = nullptr) {
        GameObject* g = engine->createObject(name, parent);
        g->setTag(tag);
        g->setPosition({0, -50, 0});  // out of reach unless a test moves it
        g->addComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
        return g;
    }
    // Calls the handler directly, without physics and without running a frame, so the prop can
    // stay where it is. It needs a collider, which prop() adds.
    void enter(GameObject* g) { cat->onTriggerEnter(*g->getComponent<Collider>()); }
    void leave(GameObject* g) { cat->onTriggerExit(*g->getComponent<Collider>()); }
    void collide(GameObject* g) {
        // Just the object and its collider are filled in; the other collision fields keep their
        // defaults.
        Collision c;
        c.gameObject = g;
        c.collider = g->getComponent<Collider>();
        cat->onCollisionEnter(c);
    }
    // Names of the clips the audio engine plays right now.
    std::vector<std::string> playing() {
        std::vector<std::string> out;
        // The names are read from the state dump of whichever subsystem reports an "audio" entry.
        // Repeated names are kept.
        for (auto& s : engine->subsystems()) {
            Json j;
            s->dump(j);
            if (j.contains("audio"))
                for (auto& v : j["audio"]["playing"]) out.push_back(v["clip"].get<std::string>());
        }
        return out;
    }

    std::unique_ptr<Engine> engine;
    GameObject *floor, *body, *model, *joyObj, *banner, *ui;
    kockaskript* cat;
    Animator* anim;
    MeshRenderer* renderer;
    VirtualJoystick* joystick;
    // EndLevel declares its own bar for the loading bar, which hides this one there; the script's
    // skokSlider still refers to this slider.
    Slider* bar;
    Label* score;
    std::vector<Label*> quest, ru;
};

}  // namespace hc::game::test
