// 50 people patrolling four-point routes with state machines (agents on character
// controllers, so every step sweeps the capsule against the walls and each other) and 20
// spiders on closed paths, in a walled room: the cost of one engine frame headless. The
// same room without them gives the frame's floor, so the difference is what they cost.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/npc/npc_components.hpp"
#include "engine/physics/physics_components.hpp"
#include "engine/spline/spline_components.hpp"

namespace {

using namespace hc;

constexpr int kPeople = 50;
constexpr int kSpiders = 20;
constexpr float kDt = 1.0f / 60;

// Each Room calls this and a benchmark function can be entered several times, so the flag keeps
// types and clips from being registered twice. The clips take the names that the people and
// spiders below ask for.
void registerOnce() {
    static bool done = false;
    if (done) return;
    registerPhysicsTypes();
    registerAnimTypes();
    registerNpcTypes();
    registerSplineTypes();
    for (const char* n : {"Walk", "Idle1", "MOVE"}) {
        auto c = std::make_shared<AnimationClip>();
        c->name = n;
        AnimationClip::Curve curve;
        curve.path = "";
        curve.property = AnimationClip::Property::Scale;
        // The scale swells by 2% at half a second and comes back to 1, so the last key equals the
        // first and a repeat shows no jump.
        curve.keys = {{0, Vec3(1)}, {0.5f, Vec3(1.02f)}, {1, Vec3(1)}};
        c->curves.push_back(curve);
        AnimationLibrary::add(c);
    }
    done = true;
}

struct Room {
    Engine engine;
    explicit Room(bool populated) {
        registerOnce();
        addPhysics(engine);
        GameObject* floor = engine.createObject("floor");
        floor->setPosition({0, -0.5f, 0});
        floor->addComponent<BoxCollider>()->size = {60, 1, 60};
        for (int side = 0; side < 4; ++side) {
            GameObject* wall = engine.createObject("wall");
            // Sides 0 and 1 stand at x -25 and 25, sides 2 and 3 at z -25 and 25. Even sides take
            // the negative sign.
            const float s = side % 2 ? 1.0f : -1.0f;
            wall->setPosition(side < 2 ? Vec3{s * 25, 1, 0} : Vec3{0, 1, s * 25});
            wall->addComponent<BoxCollider>()->size = side < 2 ? Vec3{0.2f, 2, 50} : Vec3{50, 2, 0.2f};
        }
        if (!populated) return;
        for (int i = 0; i < kPeople; ++i) {
            // Ten columns 4 apart and five rows 8 apart: person 0 starts at (-20, -16), person 49
            // at (16, 16). A route reaches 3 further on both axes, to 19 at most, which stays
            // inside the walls at 25.
            const float cx = -20.0f + 4.0f * static_cast<float>(i % 10),
                        cz = -16.0f + 8.0f * static_cast<float>(i / 10);
            GameObject* route = engine.createObject("route" + std::to_string(i));
            const Vec3 corners[] = {{cx, 0, cz}, {cx + 3, 0, cz}, {cx + 3, 0, cz + 3}, {cx, 0, cz + 3}};
            for (const Vec3& c : corners) engine.createObject("p", route)->setPosition(c);
            GameObject* p = engine.createObject("person" + std::to_string(i));
            p->setPosition(corners[0]);
            auto* cc = p->addComponent<CharacterController>();
            cc->radius = 0.25f;
            cc->height = 1.6f;
            // Half the height of 1.6, which puts the capsule's foot at the object's origin, level
            // with the floor's top at y 0.
            cc->center = {0, 0.8f, 0};
            p->addComponent<NavAgent>()->speed = 1.2f;
            auto* anim = engine.createObject("model", p)->addComponent<Animation>();
            anim->clips = {"Walk", "Idle1"};
            auto* m = p->addComponent<NpcStateMachine>();
            NpcState walk, idle;
            walk.desc.name = "Walk";
            walk.desc.kind = npc::StateKind::Patrol;
            walk.desc.clip = "Walk";
            walk.desc.duration = 7;
            walk.desc.next = "Idle";
            // The state is given the parent object; the four corners are its children, made above
            // in walking order.
            walk.points = route;
            idle.desc.name = "Idle";
            idle.desc.clip = "Idle1";
            idle.desc.duration = 2;
            idle.desc.next = "Walk";
            idle.desc.senseRadius = 2;
            idle.desc.onSense = "Walk";
            // The descriptions are filled in first because the list takes copies of both states.
            m->states = {walk, idle};
        }
        GameObject* cat = engine.createObject("cat");
        cat->setTag("Player");
        for (int i = 0; i < kSpiders; ++i) {
            GameObject* path = engine.createObject("path" + std::to_string(i));
            path->addComponent<SplinePath>();
            // Circles of radius 0.6 stand 2 apart from x -18 to 20. Their nearest edge is at z
            // 19.4, just beyond the people's last corners at 19.
            const float cx = -18.0f + 2.0f * static_cast<float>(i), cz = 20;
            for (int k = 0; k < 6; ++k) {
                // 1.0472 radians is about 60 degrees, so six points go once round and the sixth
                // stops one step short of the first.
                const float a = static_cast<float>(k) * 1.0472f;
                engine.createObject("p", path)->setPosition(
                    {cx + 0.6f * std::cos(a), 0, cz + 0.6f * std::sin(a)});
            }
            GameObject* s = engine.createObject("spider" + std::to_string(i));
            auto* f = s->addComponent<SplineFollower>();
            f->speed = 0.9f;
            // The path is handed over once its six points exist.
            f->setPath(path);
            auto* anim = s->addComponent<Animation>();
            anim->clips = {"MOVE"};
            anim->defaultClip = "MOVE";
            anim->playAutomatically = true;
        }
    }
};

// The room is built and run for two simulated seconds before the timed loop, so creation and
// first-frame work stay out of the figure. Both benchmarks share this code, which keeps their
// difference down to the inhabitants.
void frames(benchmark::State& state, bool populated) {
    Room room(populated);
    for (int i = 0; i < 120; ++i) room.engine.frame(kDt);  // everyone under way
    for (auto _ : state) room.engine.frame(kDt);
}

void BM_EmptyRoomFrame(benchmark::State& state) {
    frames(state, false);
}
void BM_PeopleAndSpidersFrame(benchmark::State& state) {
    frames(state, true);
}

BENCHMARK(BM_EmptyRoomFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeopleAndSpidersFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
