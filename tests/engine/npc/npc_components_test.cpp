// The component layer: a person's machine plays its state clips, its finder caches the
// tagged objects, and its agent walks the patrol route without passing through walls.
#include <gtest/gtest.h>

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/npc/npc_components.hpp"
#include "engine/physics/physics_components.hpp"

namespace {
using namespace hc;

// Runs people in a full engine with physics, animation and the NPC system, stepped at 60 frames a
// second. SetUp registers the types, adds three named clips and lays a floor; person() and group()
// then build the characters and their routes on it. The tests change state through
// NpcStateMachine, let frames pass, and read the outcome back from the machine, its Animation
// child, its NavAgent and the object's position.
class NpcScene : public ::testing::Test {
  protected:
    void SetUp() override {
        registerPhysicsTypes();
        registerAnimTypes();
        registerNpcTypes();
        addPhysics(engine);
        // The clips carry only a name. person() lists the same three names in its Animation and in
        // the states' clip fields, so a name changed here must change there too.
        for (const char* name : {"Idle1", "Walk", "Duck"}) {
            auto c = std::make_shared<AnimationClip>();
            c->name = name;
            AnimationLibrary::add(c);
        }
        // The box is 1 high and centred at y = -0.5, which puts its top at y = 0, where the people
        // stand.
        GameObject* floor = engine.createObject("floor");
        floor->setPosition({0, -0.5f, 0});
        floor->addComponent<BoxCollider>()->size = {40, 1, 40};
    }
    void run(float seconds) {
        // The count is cut to whole frames: run(0.05f) steps 3 of them.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) engine.frame(1.0f / 60);
    }
    GameObject* group(const std::string& name, std::vector<Vec3> points) {
        GameObject* g = engine.createObject(name);
        // Children are created in route order, p0 first.
        for (size_t i = 0; i < points.size(); ++i)
            engine.createObject("p" + std::to_string(i), g)->setPosition(points[i]);
        return g;
    }
    // A person: capsule controller, agent, a model child with the animation player.
    NpcStateMachine* person(Vec3 at, bool controller = true) {
        GameObject* p = engine.createObject("person");
        p->setPosition(at);
        // Without a controller the person has only its NavAgent to keep it out of walls; the
        // patrol test covers both kinds.
        if (controller) {
            auto* cc = p->addComponent<CharacterController>();
            cc->radius = 0.25f;
            cc->height = 1.6f;
            // Half the height, so the capsule's lower end sits at the object's own origin, at
            // floor level.
            cc->center = {0, 0.8f, 0};
        }
        p->addComponent<NavAgent>()->speed = 1.5f;
        auto* anim = engine.createObject("model", p)->addComponent<Animation>();
        anim->clips = {"Idle1", "Walk", "Duck"};
        auto* m = p->addComponent<NpcStateMachine>();
        // Idle comes first in the list and is the state a new person is expected to be in. Duck is
        // the only timed one: after 1 s it hands over to Idle.
        NpcState idle, walk, duck;
        idle.desc.name = "Idle";
        idle.desc.clip = "Idle1";
        walk.desc.name = "Walk";
        walk.desc.kind = npc::StateKind::Patrol;
        walk.desc.clip = "Walk";
        walk.desc.speed = 1.5f;
        duck.desc.name = "Duck";
        duck.desc.clip = "Duck";
        duck.desc.duration = 1.0f;
        duck.desc.next = "Idle";
        m->states = {idle, walk, duck};
        return m;
    }
    Engine engine;
};

TEST_F(NpcScene, StateClipsPlayAndTimedStatesReturn) {
    NpcStateMachine* m = person({0, 0, 0});
    run(0.1f);
    auto* anim = m->gameObject()->getComponentInChildren<Animation>();
    EXPECT_EQ(m->currentStateName(), "Idle");
    EXPECT_TRUE(anim->isPlaying("Idle1"));
    EXPECT_TRUE(m->changeState("Duck"));
    // An unknown name is refused and leaves the machine in Duck.
    EXPECT_FALSE(m->changeState("Dance"));
    EXPECT_EQ(m->currentState, "Duck");
    // Duck lasts 1 s: after 0.5 s it still plays, and the further 0.7 s brings the total to 1.2 s,
    // past its end.
    run(0.5f);
    EXPECT_TRUE(anim->isPlaying("Duck"));
    run(0.7f);
    EXPECT_EQ(m->currentState, "Idle");
    // The operation by name, as a scene binding or a replay reaches it.
    EXPECT_TRUE(m->call("ChangeState", Value(std::string("Walk"))));
    EXPECT_EQ(m->currentState, "Walk");
}

TEST_F(NpcScene, PatrolNeverPassesThroughAWall) {
    // A wall across x = 2 between the two patrol points, with a gap at z > 3.
    GameObject* wall = engine.createObject("wall");
    // The box spans x = 1.9 to 2.1 and z = -3 to 3, so the straight way along z = 0 from x = 0 to
    // x = 4 runs into it.
    wall->setPosition({2, 1, 0});
    wall->addComponent<BoxCollider>()->size = {0.2f, 2, 6};
    for (bool controller : {true, false}) {
        NpcStateMachine* m = person({0, 0, 0}, controller);
        m->setPatrolPoints(m->patrolState(), group("route", {{4, 0, 0}, {0, 0, 0}}));
        m->changeState("Walk");
        float maxX = -1;
        // Six seconds at 1.5 m/s would cover 9 m, more than enough to reach x = 4 if the wall did
        // not hold. The furthest x is kept frame by frame, since a look at the final position
        // alone would miss a person who went through and came back.
        for (int i = 0; i < 6 * 60; ++i) {
            engine.frame(1.0f / 60);
            maxX = std::max(maxX, m->gameObject()->position().x);
        }
        EXPECT_LT(maxX, 2.0f) << (controller ? "controller" : "line cast");
        // The flag is required only of the person without a controller; with one, this check
        // passes whatever the flag says.
        EXPECT_TRUE(m->getComponent<NavAgent>()->blocked || controller);
        engine.destroy(m->gameObject());
        // A few frames pass before the next person is made at the same spot.
        run(0.1f);
    }
    // With the wall gone the route is walked to its end and back.
    engine.destroy(wall);
    NpcStateMachine* m = person({0, 0, 0});
    m->setPatrolPoints(m->patrolState(), group("route2", {{4, 0, 0}, {0, 0, 0}}));
    m->changeState("Walk");
    float maxX = -1;
    // Four seconds at 1.5 m/s is about 6 m: 4 m out and some 2 m back. That is why the furthest x
    // must pass 3.5 while the last one is below 3.
    for (int i = 0; i < 4 * 60; ++i) {
        engine.frame(1.0f / 60);
        maxX = std::max(maxX, m->gameObject()->position().x);
    }
    EXPECT_GT(maxX, 3.5f);
    EXPECT_LT(m->gameObject()->position().x, 3.0f);  // on the way back
}

TEST_F(NpcScene, FinderCachesTaggedObjectsAtItsCachePoint) {
    GameObject* cat = engine.createObject("cat");
    cat->setTag("Player");
    NpcStateMachine* onCreate = person({0, 0, 0});
    NpcStateMachine* onChange = person({5, 0, 0});
    // Set before the first frame, so this person's finder waits for a state change while the other
    // keeps the default and fills at creation.
    onChange->cachePoint = 1;
    onChange->cachedObjects();  // nothing yet
    run(0.05f);
    EXPECT_EQ(onCreate->cachedObjects().size(), 1u);
    EXPECT_EQ(onChange->cachedObjects().size(), 0u);
    GameObject* second = engine.createObject("cat2");
    second->setTag("Player");
    onCreate->cacheTaggedObjects(npc::CachePoint::OnStateChange);  // not its point: no rebuild
    EXPECT_EQ(onCreate->cachedObjects().size(), 1u);
    // The state change is this finder's cue to rebuild, and by now both cats carry the tag.
    onChange->changeState("Duck");
    EXPECT_EQ(onChange->cachedObjects().size(), 2u);
    Json d;
    engine.subsystem<NpcSystem>()->dump(d);
    ASSERT_EQ(d["npc"].size(), 2u);
    // Entry 1 is the person created second. No frame has run since the change, so the timed Duck
    // cannot have ended yet.
    EXPECT_EQ(d["npc"][1]["state"], "Duck");
    EXPECT_EQ(d["npc"][1]["cached"], 2);
}

}  // namespace
