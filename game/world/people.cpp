/*
 * Makes people react to the cat and to crashes by changing states on their NpcStateMachine and
 * playing their voices. Triggers, messages such as "a1" and the crash call from a broken
 * television all lead here, and a reaction starts only from "Idle", so one under way is not
 * interrupted. Walkers are also polled on a timer that switches their NavAgent on and off. The
 * last two components prepare state machines at awake.
 */
#include "game/world/people.hpp"

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "game/world/cat_link.hpp"

namespace hc::game {

namespace {

// People say something when they react; the voice sits on the person or its model.
void speak(GameObject* person) {
    if (!person) return;
    if (auto* voice = person->getComponentInChildren<AudioSource>()) voice->play();
}

// A crash is heard through doorways, not through a floor.
constexpr float kStoreyHeight = 1.8f;

}  // namespace

int startlePeopleNear(Engine& e, const Vec3& where, float radius) {
    int flinched = 0;
    for (NpcStateMachine* m : e.findObjectsOfType<NpcStateMachine>()) {
        if (!m->isActiveAndEnabled()) continue;
        GameObject* person = m->gameObject();
        const Vec3 d = person->position() - where;
        // Height and floor distance are tested apart. With a radius of 6, a person 3 along x, 4
        // along z and 1 up is 5 away and reacts; one directly above at 3 is on another storey and
        // does not.
        if (std::abs(d.y) > kStoreyHeight || glm::length(Vec2(d.x, d.z)) > radius) continue;
        // The glance comes before the idle test, so people who are busy look round too but are not
        // counted.
        m->glanceAt(where, kStartleLook);
        if (m->currentStateName() != "Idle" || !m->changeState("Duck")) continue;
        ++flinched;
        if (auto* voice = person->getComponentInChildren<AudioSource>()) voice->playOneShot("people_gasp");
    }
    return flinched;
}

// ---- SwichStateAi ----

void SwichStateAi::onTriggerEnter(Collider& other) {
    if (other.gameObject()->compareTag(kPlayerTag)) react();
}

void SwichStateAi::a1() {
    react();
}

void SwichStateAi::react() {
    NpcStateMachine* m = fsm.get();
    if (!m || m->currentStateName() != "Idle") return;
    const int pick = Random::range(0, 1);
    log::info("{}", pick);
    // The voice plays only if the state machine accepted the change.
    if (m->changeState(pick == 0 ? "Duck" : "Cheer")) speak(m->gameObject());
}

void SwichStateAi::reflect(TypeBuilder<SwichStateAi>& t) {
    t.field("fsm", &SwichStateAi::fsm).op("a1", &SwichStateAi::a1);
}

// ---- ChangeAnimation ----

void ChangeAnimation::onTriggerEnter(Collider& other) {
    if (!other.gameObject()->compareTag(kPlayerTag) || pauza) return;
    GameObject* person = Animace.get();
    if (person)
        if (auto* anim = person->getComponent<Animation>()) anim->crossFade("Sitidle");
    if (person && !klip.empty())
        if (auto* voice = person->getComponent<AudioSource>())
            voice->playOneShot(
                klip[static_cast<size_t>(Random::range(0, static_cast<int>(klip.size()) - 1))]);
    // The pause starts even if the person or a sound is missing, and `Pauza` lifts it after the
    // cool-down.
    pauza = true;
    invoke("Pauza", kCoolDown);
}

void ChangeAnimation::reflect(TypeBuilder<ChangeAnimation>& t) {
    t.field("Animace", &ChangeAnimation::Animace)
        .field("klip", &ChangeAnimation::klip)
        .field("pauza", &ChangeAnimation::pauza)
        .op("Pauza", &ChangeAnimation::Pauza);
}

// ---- CurrentPosition ----

void CurrentPosition::start() {
    fsm = getComponent<NpcStateMachine>();
    pohyb = getComponent<NavAgent>();
    if (pohyb) pohyb->setEnabled(false);
    invokeRepeating("UpdateInvoke", 0.0f, kTick);
}

// Zero local position and rotation put the person on its parent's origin, facing as the parent
// does. The agent goes off so that it does not steer the person away.
void CurrentPosition::anchor() {
    gameObject()->setLocalPosition(Vec3(0.0f));
    gameObject()->setLocalEulerAngles(Vec3(0.0f));
    if (pohyb) pohyb->setEnabled(false);
}

void CurrentPosition::UpdateInvoke() {
    NpcStateMachine* m = fsm.get();
    const std::string_view state = m ? m->currentStateName() : std::string_view();
    if (state == "Idle")
        anchor();
    else if (pohyb)
        pohyb->setEnabled(true);
    // Each tick spent in "Seek" queues a check 15 seconds ahead. When seeking lasts longer, the
    // checks arrive one per tick and keep pulling the person back, although the ticks between them
    // switch the agent on again.
    if (state == "Seek") invoke("UpdateInvoke2", kSeekLimit);
}

// The state is read again because seeking may have ended during the wait. `CurrentPos` comes here
// too, so CurrentPTrigger moves a person only while it seeks.
void CurrentPosition::UpdateInvoke2() {
    NpcStateMachine* m = fsm.get();
    if (m && m->currentStateName() == "Seek") anchor();
}

void CurrentPosition::reflect(TypeBuilder<CurrentPosition>& t) {
    t.field("fsm", &CurrentPosition::fsm)
        .field("pohyb", &CurrentPosition::pohyb)
        .op("UpdateInvoke", &CurrentPosition::UpdateInvoke)
        .op("UpdateInvoke2", &CurrentPosition::UpdateInvoke2)
        .op("CurrentPos", &CurrentPosition::CurrentPos);
}

// ---- CurrentPTrigger ----

void CurrentPTrigger::onTriggerEnter(Collider& other) {
    if (other.gameObject()->compareTag("male"))
        if (GameObject* person = Currpos.get()) person->sendMessage("CurrentPos");
}

void CurrentPTrigger::reflect(TypeBuilder<CurrentPTrigger>& t) {
    t.field("Currpos", &CurrentPTrigger::Currpos);
}

// ---- SetPatrolPoints, CachePlayerTagsOnAwake ----

void SetPatrolPoints::awake() {
    if (auto* m = getComponent<NpcStateMachine>()) m->setPatrolPoints(m->patrolState(), patrolPoints.get());
}

void SetPatrolPoints::reflect(TypeBuilder<SetPatrolPoints>& t) {
    t.field("patrolPoints", &SetPatrolPoints::patrolPoints);
}

// Fills the tag caches for all three moments at once, on each state machine the engine finds, not
// just one on this object.
void CachePlayerTagsOnAwake::awake() {
    for (NpcStateMachine* m : gameObject()->engine().findObjectsOfType<NpcStateMachine>()) {
        m->cacheTaggedObjects(npc::CachePoint::OnCreate);
        m->cacheTaggedObjects(npc::CachePoint::OnStateChange);
        m->cacheTaggedObjects(npc::CachePoint::EveryFrame);
    }
}

}  // namespace hc::game
