#pragma once
// People who react to the cat: a person who cheers or ducks when the cat comes close or the
// television breaks, a seated person who turns round with a sound, walking people anchored
// to their spot, patrol routes and the finders' first look for the cat.
//
// People carry an NpcStateMachine (states "Idle", "Cheer", "Duck", and for walkers "Seek")
// and, when they walk, a NavAgent; their clips play on the Animation player of their model.
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/npc/npc_components.hpp"
#include "engine/physics/physics_components.hpp"

namespace hc::game {

// Something broke at `where`: every person within `radius` on that storey looks at it for a
// moment, and those standing idle flinch ("Duck") with a gasp. Returns how many flinched.
int startlePeopleNear(Engine& e, const Vec3& where, float radius = 6.0f);
constexpr float kStartleLook = 2.5f;  // seconds the heads stay on the crash

// On a trigger volume, or on a television (which sends "a1" when it breaks); `fsm` may be
// another object's, so a volume or a television can steer a person near it.
class SwichStateAi : public Component {
  public:
    Ref<NpcStateMachine> fsm;

    void onTriggerEnter(Collider& other) override;
    void a1();
    static void reflect(TypeBuilder<SwichStateAi>& t);

  private:
    void react();
};

// A seated person's trigger volume: the person looks round and says something, then
// ignores the cat for 3 s.
class ChangeAnimation : public Component {
  public:
    Ref<GameObject> Animace;  // carries an Animation player and an AudioSource
    std::vector<std::string> klip;
    bool pauza = false;

    static constexpr float kCoolDown = 3.0f;

    void onTriggerEnter(Collider& other) override;
    void Pauza() { pauza = false; }
    static void reflect(TypeBuilder<ChangeAnimation>& t);
};

// A walking person: anchored to its parent's origin while idle; free to walk for 15 s of
// seeking, then pulled back to the anchor on every tick while the seeking lasts.
class CurrentPosition : public Component {
  public:
    Ref<NpcStateMachine> fsm;  // runtime: the person's own
    Ref<NavAgent> pohyb;       // runtime: the person's own

    static constexpr float kTick = 0.2f;
    static constexpr float kSeekLimit = 15.0f;

    void start() override;
    void UpdateInvoke();
    void UpdateInvoke2();
    void CurrentPos() { UpdateInvoke2(); }
    static void reflect(TypeBuilder<CurrentPosition>& t);

  private:
    void anchor();
};

// Sends "CurrentPos" to its person when something tagged "male" enters.
class CurrentPTrigger : public Component {
  public:
    Ref<GameObject> Currpos;
    void onTriggerEnter(Collider& other) override;
    static void reflect(TypeBuilder<CurrentPTrigger>& t);
};

class SetPatrolPoints : public Component {
  public:
    Ref<GameObject> patrolPoints;
    void awake() override;
    static void reflect(TypeBuilder<SetPatrolPoints>& t);
};

class CachePlayerTagsOnAwake : public Component {
  public:
    void awake() override;
};

}  // namespace hc::game
