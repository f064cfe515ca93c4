/*
 * Turns the state of kockaskript into sound, particles, poses and popups without deciding rules.
 * Each frame, update reads keys, then runs moveFeel, deedFeel and actionFeel; lateUpdate places
 * and ages the popups. The three steps work by comparing the present state with what they stored a
 * frame earlier, so a landing, a score rise or the start of an action is answered once. moveFeel
 * writes the body's scale and actionFeel its rotation, each from a saved resting value, which
 * keeps the two effects from adding up or disturbing each other. Text and floor choices are free
 * functions that need no component.
 */
#include "game/gameplay/cat_feel.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/input.hpp"
#include "engine/core/random.hpp"
#include "engine/particles/particle_components.hpp"
#include "engine/physics/physics_components.hpp"
#include "engine/render/render_components.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/widgets.hpp"
#include "game/gameplay/kockaskript.hpp"
#include "game/gameplay/level_tables.hpp"

namespace hc::game {

namespace {

constexpr float kPopupLife = 1.1f;
constexpr float kPopupRise = 70.0f;  // canvas units over its life
constexpr float kSquashTime = 0.2f;
constexpr float kMovingAbove = 0.25f, kStillBelow = 0.12f;  // m/s, with a gap so it does not flicker
constexpr std::string_view kTick = "\u2713 ";

constexpr std::array<std::string_view, kLanguageCount> kNextStar = {
    "Next star: {} more points",
    "\u0414\u043e \u0441\u043b\u0435\u0434\u0443\u044e\u0449\u0435\u0439 "
    "\u0437\u0432\u0435\u0437\u0434\u044b: {} \u043e\u0447\u043a\u043e\u0432",
    "Pr\u00f3xima estrela: mais {} pontos",
    "Siguiente estrella: {} puntos m\u00e1s",
    "Sonraki y\u0131ld\u0131z: {} puan daha",
    "Nast\u0119pna gwiazdka: jeszcze {} pkt",
    "Prossima stella: altri {} punti",
    "N\u00e4chster Stern: noch {} Punkte",
    "Bintang berikutnya: {} poin lagi",
    "Prochaine \u00e9toile : encore {} points",
};
constexpr std::array<std::string_view, kLanguageCount> kAllStars = {
    "All three stars!",
    "\u0412\u0441\u0435 \u0442\u0440\u0438 \u0437\u0432\u0435\u0437\u0434\u044b!",
    "Todas as tr\u00eas estrelas!",
    "\u00a1Las tres estrellas!",
    "\u00dc\u00e7 y\u0131ld\u0131z\u0131n hepsi!",
    "Wszystkie trzy gwiazdki!",
    "Tutte e tre le stelle!",
    "Alle drei Sterne!",
    "Ketiga bintang!",
    "Les trois \u00e9toiles !",
};

// substr clamps its length, so a name shorter than the prefix simply compares unequal: "car"
// against "carpet" is false and reads nothing past the end.
bool startsWith(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}

// Where on the screen (0..1, origin bottom-left) a world point is, if in front of the camera.
std::optional<Vec2> viewportPoint(const Vec3& world) {
    Camera* cam = Camera::main();
    if (!cam) return std::nullopt;
    const Vec3 p = Vec3(cam->gameObject()->worldToLocal() * Vec4(world, 1.0f));
    // Rejects points behind the camera and also keeps z away from zero for the divisions below.
    if (p.z < 0.05f) return std::nullopt;
    // Used when there is no engine, no UI or a zero screen height, so the division by height never
    // meets zero.
    float aspect = 16.0f / 9.0f;
    if (Engine* e = Engine::current())
        if (auto* ui = e->subsystem<UiSystem>(); ui && ui->screenSize().y > 0)
            aspect = ui->screenSize().x / ui->screenSize().y;
    // Half the view's height at distance 1. With a 60 degree field of view t is about 0.577, so a
    // point 2 ahead and 0.577 up lands at 0.5 + 0.5 * 0.577 / 1.155, about 0.75 of the height.
    const float t = std::tan(cam->fieldOfView * 0.5f * 3.14159265f / 180.0f);
    return Vec2(0.5f + 0.5f * p.x / (p.z * t * aspect), 0.5f + 0.5f * p.y / (p.z * t));
}

particles::EffectDesc sparkle(const Vec3& at) {
    particles::EffectDesc d;
    d.origin = at;
    d.burst = 16;
    d.spreadDegrees = 70;
    d.speedMin = 1.2f;
    d.speedMax = 2.6f;
    d.lifeMin = 0.5f;
    d.lifeMax = 0.9f;
    d.sizeStart = 0.05f;
    d.colorStart = {1.0f, 0.86f, 0.3f, 1};
    d.colorEnd = {1.0f, 0.98f, 0.7f, 0};
    d.acceleration = {0, -4, 0};
    d.mesh = "sphere";
    return d;
}

particles::EffectDesc dust(const Vec3& feet, float strength) {
    particles::EffectDesc d;
    d.origin = feet + Vec3(0, 0.03f, 0);
    // moveFeel passes a strength of 0.2 to 1, which gives 8 to 16 particles.
    d.burst = static_cast<int>(6 + 10 * strength);
    d.spreadDegrees = 80;
    d.radius = 0.08f;
    d.speedMin = 0.4f;
    d.speedMax = 0.9f + strength;
    d.lifeMin = 0.35f;
    d.lifeMax = 0.6f;
    d.sizeStart = 0.05f;
    d.sizeEnd = 0.02f;
    d.colorStart = {0.85f, 0.8f, 0.72f, 0.8f};
    d.colorEnd = {0.85f, 0.8f, 0.72f, 0};
    d.acceleration = {0, -1.5f, 0};
    d.drag = 3;
    d.floorY = feet.y;
    d.mesh = "sphere";
    return d;
}

}  // namespace

// The order decides: a carpet wins over the room it lies in, and a tiled name wins over a garden
// scene. An empty name, as when the step's ray hits nothing, ends as grass in a garden and wood
// elsewhere. Matching is case sensitive.
FloorKind floorKindOf(std::string_view name, std::string_view scene) {
    if (startsWith(name, "carpet")) return FloorKind::Carpet;
    if (name.find("Kitchen") != std::string_view::npos || name.find("Hall") != std::string_view::npos ||
        name.find("Tile") != std::string_view::npos)
        return FloorKind::Tiles;
    if (name.find("Grass") != std::string_view::npos || name.find("Lawn") != std::string_view::npos ||
        sceneKindOf(scene) == SceneKind::Garden)
        return FloorKind::Grass;
    return FloorKind::Wood;
}

// The views point at string literals, so KockaFeel may keep one in lastFootstep_ for as long as it
// likes.
std::string_view footstepClip(FloorKind kind) {
    switch (kind) {
        case FloorKind::Tiles:
            return "step_tile";
        case FloorKind::Carpet:
            return "step_carpet";
        case FloorKind::Grass:
            return "step_grass";
        case FloorKind::Wood:
            break;
    }
    return "step_wood";
}

// English is mapped to entry 0 whatever its number is; other languages are clamped into the table,
// so an unknown one still gets a text.
std::string nextStarText(int skore, int lang) {
    const auto l =
        static_cast<std::size_t>(lang == kEnglishLanguage ? 0 : std::clamp(lang, 0, kLanguageCount - 1));
    const std::optional<int> next = nextStarScore(skore);
    // No further threshold means the top rating is reached, so there is no number to fill in.
    if (!next) return std::string(kAllStars[l]);
    std::string text(kNextStar[l]);
    const auto at = text.find("{}");
    // Relies on the chosen text holding "{}": without it find gives npos and replace throws. Keep
    // the marker when editing a translation. With a score of 30 and a threshold of 50 it becomes
    // 20.
    text.replace(at, 2, std::to_string(*next - skore));
    return text;
}

kockaskript* KockaFeel::cat() const {
    return getComponent<kockaskript>();
}

void KockaFeel::start() {
    // What every cat plays within its first moments (landing, steps, the idle purr) is made off
    // the frame, so a first play does not stall one.
    AudioClips::prepare(
        {"land", "purr", "meow1", "meow2", "meow3", "step_wood", "step_tile", "step_carpet", "step_grass"});
    // The resting scale is taken before any squash, as moveFeel multiplies from it each frame.
    // Without a "body" child the squash and the rearing are left out and the rest still works.
    if (GameObject* b = gameObject()->find("body")) {
        body_ = b;
        bodyScale_ = b->localScale();
    }
    // Starting from the present score keeps points the cat already has from popping up as new. If
    // kockaskript is not there yet, deedFeel does the same on its first pass.
    if (kockaskript* k = cat()) {
        lastScore_ = k->skore;
        scoreSeen_ = true;
    }
}

void KockaFeel::play(std::string_view clip, float volume) {
    if (auto* a = getComponent<AudioSource>()) a->playOneShot(std::string(clip), volume);
}

void KockaFeel::Meow() {
    static constexpr std::string_view kMeows[] = {"meow1", "meow2", "meow3"};
    play(kMeows[static_cast<std::size_t>(Random::range(0, 2))]);
}

// Board and tab get opposite states, both derived from the board, so they cannot drift apart after
// a press. The tab is optional; without a board nothing happens.
void KockaFeel::ToggleBoard() {
    GameObject* b = board.get();
    if (!b) return;
    const bool show = !b->activeSelf();
    b->setActive(show);
    if (GameObject* t = boardTab.get()) t->setActive(!show);
}

void KockaFeel::update() {
    const float dt = Time::deltaTime();
    if (Input::getKeyDown(Key::M)) Meow();
    if (Input::getKeyDown(Key::Tab)) ToggleBoard();
    // E presses whichever action button is showing, as a tap on it would.
    if (kockaskript* k = cat(); k && Input::getKeyDown(Key::E)) {
        // An index past the end of the button list counts as not shown, so a level with fewer
        // buttons is fine.
        auto shown = [&](std::size_t i) {
            GameObject* g = i < k->ovladani.size() ? k->ovladani[i].get() : nullptr;
            return g && g->activeInHierarchy();
        };
        if (shown(0)) k->call("skrabani");
        // One button serves two actions, so both are called.
        if (shown(3)) {
            k->call("otevreniPokladny");
            k->call("otevreniVody");
        }
    }
    moveFeel(dt);
    deedFeel(dt);
    actionFeel(dt);
}

void KockaFeel::lateUpdate() {
    updatePopups(Time::deltaTime());
}

void KockaFeel::moveFeel(float dt) {
    kockaskript* k = cat();
    // With no time passed nothing here advances: air time, squash, steps and rest all hold.
    if (!k || dt <= 0) return;
    CharacterController* cc = k->controller.get();
    if (!cc) return;
    const Vec3 v = cc->velocity();
    // Height is left out, so falling straight down counts as standing still.
    const float speed = std::sqrt(v.x * v.x + v.z * v.z);
    const bool grounded = cc->isGrounded();

    // The run follows the cat, not the stick: pushed against a wall it stands.
    Animator* anim = k->animation.get();
    const VirtualJoystick* stick = k->joystick.get();
    // The absolute value lets walking backwards count as a push. Without a joystick the push is 0
    // and the animator is left alone.
    const float push = stick ? std::fabs(stick->axis("Vertical")) : 0.0f;
    if (anim && push > 0.05f && grounded && !k->naSkatu && !k->kolotoc) {
        if (speed < kStillBelow && anim->getBool("pohyb"))
            anim->setBool("pohyb", false);
        else if (speed > kMovingAbove && !anim->getBool("pohyb"))
            anim->setBool("pohyb", true);
    }

    // Landing: a squash, a thump and dust in proportion to the fall.
    if (!grounded) {
        airTime_ += dt;
        // Tracks the fastest fall, since the speed on the landing frame itself may already be
        // reset.
        fallSpeed_ = std::max(fallSpeed_, -k->moveDirection.y);
    } else if (!grounded_ && airTime_ > 0.15f) {
        // A fall at 6 gives strength 0.6 and a volume of 0.76; anything below 2 is raised to 0.2
        // so that a small hop is still heard. Air time up to 0.15 s, such as a bump in the floor,
        // never gets here.
        const float strength = std::clamp(fallSpeed_ / 10.0f, 0.2f, 1.0f);
        squashLeft_ = kSquashTime;
        play("land", 0.4f + 0.6f * strength);
        Particles::play(dust(cc->gameObject()->position(), strength));
    }
    // Must come after the landing branch, which still needs both values.
    if (grounded) {
        airTime_ = 0;
        fallSpeed_ = 0;
    }
    // Stored only now, because the landing test above compares with the frame before.
    grounded_ = grounded;
    if (GameObject* b = body_.get()) {
        float s = 0;
        if (squashLeft_ > 0) {
            squashLeft_ = std::max(0.0f, squashLeft_ - dt);
            const float u = 1.0f - squashLeft_ / kSquashTime;  // 0..1
            // A hump that starts and ends at 0, leaning towards the early half. Midway, with
            // squash at 0.18, s is 0.18 * 1 * 0.75 = 0.135: the body is 86.5% high and about 108%
            // wide.
            s = squash * std::sin(u * 3.14159265f) * (1.0f - 0.5f * u);
        }
        // Written every frame, also with s at 0, which returns the body to its saved scale; a
        // scale set elsewhere would be overwritten.
        b->setLocalScale(
            {bodyScale_.x * (1 + 0.6f * s), bodyScale_.y * (1 - s), bodyScale_.z * (1 + 0.6f * s)});
    }

    // Footsteps by what is underfoot, softer at a walk.
    if (grounded && speed > 0.2f) {
        stepDistance_ += speed * dt;
        // Steps lengthen with speed up to 3 m/s: a stride of 0.3 becomes 0.3375 at 1.5 m/s and
        // 0.375 from 3 m/s on.
        const float every = stride * (1.0f + 0.25f * std::min(speed / 3.0f, 1.0f));
        if (stepDistance_ >= every) {
            stepDistance_ = 0;
            stepLeft_ = !stepLeft_;
            RaycastHit hit;
            // Starting 0.2 above the feet keeps the ray from beginning inside the floor; its
            // length of 0.5 then reaches 0.3 below them.
            const Vec3 from = cc->gameObject()->position() + Vec3(0, 0.2f, 0);
            std::string_view floorName;
            if (Physics::raycast(from, {0, -1, 0}, &hit, 0.5f) && hit.gameObject)
                floorName = hit.gameObject->name();
            // A carpet is a trigger over the floor; stepping on it counts as carpet.
            for (const RaycastHit& h : Physics::linecastAll(from, from - Vec3(0, 0.5f, 0)))
                if (h.gameObject && startsWith(h.gameObject->name(), "carpet"))
                    floorName = h.gameObject->name();
            const FloorKind kind = floorKindOf(floorName, gameObject()->engine().activeScene().name);
            ++footsteps_;
            lastFootstep_ = footstepClip(kind);
            // The two paws differ slightly in loudness so steps do not sound mechanical. At 1 m/s
            // the factor is 0.85, giving 0.272 and 0.221; from 2 m/s on it is 1.
            play(lastFootstep_, (stepLeft_ ? 0.32f : 0.26f) * (0.7f + 0.3f * std::min(speed / 2.0f, 1.0f)));
        }
    }

    // A purr when the cat has rested a while; moving stops it.
    if (speed < 0.05f && grounded && !k->konec)
        still_ += dt;
    else
        still_ = 0;
    if (!purring_ && still_ > restBeforePurr) {
        purring_ = true;
        play("purr", 0.5f);
        // With restBeforePurr at 6 the counter drops to 4, so the next purr comes about 2 seconds
        // later.
        still_ = restBeforePurr - 2.0f;  // purr again after another stretch of rest
        purring_ = false;
    }
}

namespace {

constexpr float kTurnTime = 0.3f;   // seconds to face the target
constexpr float kPawReach = 0.24f;  // metres from the cat's centre to its front paws
constexpr float kStepIn = 0.6f;     // the furthest the cat steps up to an upright target
constexpr float kRearUp = 24.0f;    // degrees, front paws on an upright target
constexpr float kHeadDown = -7.0f;  // degrees, kneading a rug
constexpr float kChest = 0.25f;     // metres above the feet

// Yaw 0 looks along +z and 90 along +x, matching the root's Euler y. The result lies in -180..180.
float yawOf(const Vec3& d) {
    return std::atan2(d.x, d.z) * 57.2957795f;
}

// The result is deliberately not wrapped, so a plain blend takes the short way: from 350 to 10
// gives 370, a turn of 20 rather than -340. It needs to - from to be at least -540, as fmod keeps
// the sign of a negative value.
float shortestTurn(float from, float to) {
    float d = std::fmod(to - from + 540.0f, 360.0f) - 180.0f;
    return from + d;
}

}  // namespace

// Uses the close-up camera, kamery[1], as the sign that a timed action runs: its switching on
// saves the pose and picks a view, its switching off restores everything, and the frames between
// blend the turn.
void KockaFeel::actionFeel(float dt) {
    kockaskript* k = cat();
    CharacterController* cc = k ? k->controller.get() : nullptr;
    GameObject* closeUp = k && k->kamery.size() > 1 ? k->kamery[1].get() : nullptr;
    if (!cc || !closeUp) return;
    GameObject* root = cc->gameObject();
    const bool acting = closeUp->activeSelf() && !k->konec;
    if (acting && !acting_) {
        acting_ = true;
        actionTime_ = 0;
        // Equal yaws and a zero rear_ are the fallback: with no target, or one straight above or
        // below, the cat does not turn.
        fromYaw_ = toYaw_ = root->eulerAngles().y;
        startPosition_ = root->position();
        rear_ = 0;
        // Saved before the camera is moved below; the end of the action puts these back, so the
        // next one starts from the scene's own placement.
        closeUpPosition_ = closeUp->localPosition();
        closeUpRotation_ = closeUp->localRotation();
        if (GameObject* b = body_.get()) bodyRotation_ = b->localRotation();
        if (GameObject* target = k->kolidujiciObjekt.get()) {
            Vec3 to = target->position() - root->position();
            to.y = 0;
            if (glm::length(to) > 0.05f) toYaw_ = shortestTurn(fromYaw_, yawOf(to));
            rear_ = k->koberec ? kHeadDown : kRearUp;
        }
        // The close-up from the cat's side with more room, looking at the paws.
        const Vec3 chest = root->position() + Vec3(0, kChest, 0);
        // The room is measured for the way the cat will face, since it has not turned yet.
        const Quat facing = quatFromEuler({0, toYaw_, 0});
        Physics::SolidQuery q;
        q.ignoreTree = root;
        // The free share of the line towards the camera's place, 1 when clear. The line is about
        // 1.14 long, so a hit at 0.57 gives 0.5. It counts on the first hit being the nearest, and
        // skips the cat's own tree.
        auto room = [&](float side) {
            const Vec3 away = facing * Vec3(side * 1.1f, 0.25f, 0.15f);
            const auto hits = Physics::linecastAll(chest, chest + away, q);
            return hits.empty() ? 1.0f : hits.front().distance / glm::length(away);
        };
        const float side = room(1.0f) >= room(-1.0f) ? 1.0f : -1.0f;
        // Never closer than 0.45 of the full distance, even with less room, so the camera does not
        // end up in the cat.
        const float reach = std::max(0.45f, std::min(room(side), 1.0f));
        const Vec3 local = Vec3(side * 1.05f * reach, 0.5f, 0.25f);
        // The camera's parent is the cat root, which turns to `toYaw_`: local coordinates hold.
        closeUp->setLocalPosition(local);
        // 262 and 98 mirror each other (360 - 262 = 98), so either side looks back across the cat
        // at the same angle.
        closeUp->setLocalRotation(quatFromEuler({14, side > 0 ? 262.0f : 98.0f, 0}));
    }
    if (acting_ && !acting) {
        acting_ = false;
        // Back on its feet where it stood, facing the way it came: the way on is the player's.
        const Vec3 e = root->eulerAngles();
        // Restoring the position also undoes the step towards the target made below.
        root->setPositionAndRotation(startPosition_, quatFromEuler({e.x, fromYaw_, e.z}));
        closeUp->setLocalPosition(closeUpPosition_);
        closeUp->setLocalRotation(closeUpRotation_);
        if (GameObject* b = body_.get()) b->setLocalRotation(bodyRotation_);
        rear_ = 0;
        return;
    }
    if (!acting_) return;
    // Taken before the time advances, so that the step below runs only in the frame in which the
    // turn finishes, even if one long frame covers the whole turn.
    const float before = std::min(actionTime_ / kTurnTime, 1.0f);
    actionTime_ += dt;
    const float u = std::min(actionTime_ / kTurnTime, 1.0f);
    // Eases in and out: a quarter of the time gives about 0.16 of the turn, half gives 0.5.
    const float ease = u * u * (3 - 2 * u);
    const Vec3 e = root->eulerAngles();
    root->setEulerAngles({e.x, fromYaw_ + (toYaw_ - fromYaw_) * ease, e.z});
    // Once turned, a step up to an upright target so the paws land on it.
    if (before < 1.0f && u >= 1.0f && rear_ > 0) {
        Physics::SolidQuery q;
        q.ignoreTree = root;
        const Vec3 chest = root->position() + Vec3(0, kChest, 0);
        const auto hits = Physics::linecastAll(chest, chest + root->forward() * (kStepIn + kPawReach), q);
        // Stops with the paws at the surface: a hit at 0.5 moves the cat 0.26. A nearer one than
        // kPawReach needs no step, and rugs never get here because their rear_ is negative.
        if (!hits.empty() && hits.front().distance > kPawReach)
            cc->move(root->forward() * (hits.front().distance - kPawReach));
    }
    // Built from the saved rotation each frame, not from the current one, or the tilt would pile
    // up.
    if (GameObject* b = body_.get())
        b->setLocalRotation(bodyRotation_ * quatFromEuler({-rear_ * ease, 0, 0}));
}

void KockaFeel::deedFeel(float dt) {
    (void)dt;
    kockaskript* k = cat();
    if (!k) return;
    // The score: a popup and a sparkle where the cat is, at its head.
    if (!scoreSeen_) {
        lastScore_ = k->skore;
        scoreSeen_ = true;
    }
    if (k->skore > lastScore_ && !k->konec) {
        const Vec3 at = gameObject()->position() + Vec3(0, 0.45f, 0);
        spawnPopup(k->skore - lastScore_, at);
        Particles::play(sparkle(at));
        play("coin", 0.5f);
    }
    // Updated also when the score falls or the level has ended, so no old difference is announced
    // later.
    lastScore_ = k->skore;

    // Quest steps and completions.
    const auto quests = allQuests();
    // The first pass only takes a baseline, so quests already finished at that point make no
    // sound. The same happens if the table's size changes.
    if (counters_.size() != quests.size()) {
        counters_.clear();
        done_.clear();
        for (const QuestSpec& q : quests) {
            counters_.push_back(k->*q.counter);
            done_.push_back(k->*q.done);
        }
    }
    for (std::size_t i = 0; i < quests.size(); ++i) {
        const QuestSpec& q = quests[i];
        const int now = k->*q.counter;
        const bool done = k->*q.done;
        // Completion is tested first, so a last step that also finishes the quest plays one sound,
        // not two.
        if (done && !done_[i]) {
            play("quest_complete", 0.9f);
            if (Label* l = questName.get()) {
                std::string name(questText(q, k->lang));
                while (!name.empty() && (name.back() == ':' || name.back() == ' ')) name.pop_back();
                l->text = name;
            }
        } else if (now > counters_[i]) {
            play("quest_step", 0.7f);
        }
        counters_[i] = now;
        done_[i] = done;
        // The board line of a finished quest: ticked and dimmed.
        if (done && q.slot >= 0 && static_cast<std::size_t>(q.slot) < k->questy.size())
            if (GameObject* g = k->questy[static_cast<std::size_t>(q.slot)].get())
                if (Label* l = g->getComponent<Label>(); l && g->activeSelf() && !l->text.empty()) {
                    // Runs every frame for finished quests. The prefix test keeps ticks from
                    // piling up, and a line whose text is set anew gets its tick back.
                    if (!startsWith(l->text, kTick)) l->text = std::string(kTick) + l->text;
                    l->color = {0.72f, 0.95f, 0.72f, 0.62f};
                }
    }

    // The level end: its own sound, and what the next star would have needed.
    if (k->konec && !endSeen_) {
        // Latches, so the end is answered once although konec stays set.
        endSeen_ = true;
        play("level_complete");
        if (Label* l = nextStar.get()) l->text = nextStarText(k->skore, k->lang);
    }
}

void KockaFeel::spawnPopup(int amount, const Vec3& at) {
    GameObject* parent = popups.get();
    // Turning popups off leaves the sparkle and the coin sound, which deedFeel plays itself.
    if (!parent || !showPopups) return;
    GameObject* g = gameObject()->engine().createObject("Popup", parent);
    auto* rt = g->addComponent<RectTransform>();
    rt->size = {220, 60};
    auto* l = g->addComponent<Label>();
    l->text = "+" + std::to_string(amount);
    l->fontSize = 40;
    l->bold = true;
    l->color = {1.0f, 0.85f, 0.3f, 1};
    popups_.push_back({Ref<GameObject>(g), at, 0});
    // Places the new popup at once, without ageing the others, so it does not show at its default
    // spot first.
    updatePopups(0);
}

void KockaFeel::updatePopups(float dt) {
    for (auto it = popups_.begin(); it != popups_.end();) {
        GameObject* g = it->object.get();
        it->age += dt;
        // An object destroyed elsewhere is dropped from the list here too; erase returns the next
        // entry, so the loop must not step on.
        if (!g || it->age >= kPopupLife) {
            if (g) gameObject()->engine().destroy(g);
            it = popups_.erase(it);
            continue;
        }
        const float u = it->age / kPopupLife;
        if (auto* rt = g->getComponent<RectTransform>()) {
            // Projected anew each frame, so the popup stays at its world point while the camera
            // moves. Out of view in front it is hidden but keeps ageing.
            const auto vp = viewportPoint(it->at);
            g->setActive(vp.has_value());
            if (vp) {
                rt->anchor = *vp;
                g->setLocalPosition({0, kPopupRise * u, 0});
            }
        }
        // Opaque for the first 60% of its life, then a straight fade: at u = 0.8 alpha is 0.5.
        if (auto* l = g->getComponent<Label>()) l->color.a = u < 0.6f ? 1.0f : 1.0f - (u - 0.6f) / 0.4f;
        ++it;
    }
}

// Registers the public settings and links; running state such as counters and timers stays out.
void KockaFeel::reflect(TypeBuilder<KockaFeel>& t) {
    t.field("popups", &KockaFeel::popups)
        .field("questName", &KockaFeel::questName)
        .field("nextStar", &KockaFeel::nextStar)
        .field("board", &KockaFeel::board)
        .field("boardTab", &KockaFeel::boardTab)
        .field("stride", &KockaFeel::stride)
        .field("restBeforePurr", &KockaFeel::restBeforePurr)
        .field("squash", &KockaFeel::squash)
        .field("showPopups", &KockaFeel::showPopups)
        .op("Meow", &KockaFeel::Meow)
        .op("ToggleBoard", &KockaFeel::ToggleBoard);
}

}  // namespace hc::game
