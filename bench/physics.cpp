// 500 dynamic boxes dropped onto a floor plus one controller walking a circle, stepped
// through our World (with contact events and the controller's sweeps) and through raw
// Bullet (the same bodies, the capsule just placed each step). Prints both and the ratio.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/physics/physics_components.hpp"
#include "engine/physics/world.hpp"

namespace {

constexpr int kBoxes = 500;
constexpr int kSteps = 150;  // 3 s: the drop, the pile-up and settling
constexpr float kDt = 0.02f;
constexpr float kHalf = 0.25f;

// Deterministic scatter so both worlds start from the same poses.
struct Start {
    glm::vec3 position;
    glm::quat rotation;
};

std::vector<Start> starts() {
    std::vector<Start> out;
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < kBoxes; ++i) {
        const int x = i % 10, z = (i / 10) % 10, y = i / 100;
        const glm::vec3 p(x * 0.7f - 3.15f + 0.1f * next(), 0.5f + y * 0.7f + 0.1f * next(),
                          z * 0.7f - 3.15f + 0.1f * next());
        const glm::quat q = glm::angleAxis(next() * 3.0f, glm::normalize(glm::vec3(next(), 1.0f, next())));
        out.push_back({p, q});
    }
    return out;
}

glm::vec3 walk(int step) {
    const float a = step * kDt * 1.0f;  // 3 m/s on a 3 m circle
    return {3.0f * std::cos(a), 0.0f, 3.0f * std::sin(a)};
}

void ours(benchmark::State& state) {
    using namespace hc::physics;
    const auto poses = starts();
    std::size_t events = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        BodyDesc floor;
        floor.pose.position = {0, -0.5f, 0};
        world->addShape(world->createBody(floor), ShapeDesc::box({25, 0.5f, 25}));
        for (int i = 0; i < kBoxes; ++i) {
            BodyDesc d;
            d.type = BodyType::Dynamic;
            d.pose = {poses[i].position, poses[i].rotation};
            d.userId = static_cast<std::uint64_t>(i + 2);
            world->addShape(world->createBody(d), ShapeDesc::box(glm::vec3(kHalf)));
        }
        ControllerDesc c;
        c.position = walk(0) + glm::vec3(0, 0.01f, 0);
        c.settings.center = {0, 0.5f, 0};
        c.settings.radius = 0.25f;
        c.settings.height = 1.0f;
        const BodyId cat = world->createController(c);
        state.ResumeTiming();
        for (int s = 0; s < kSteps; ++s) {
            glm::vec3 d = walk(s + 1) - walk(s);
            d.y = -0.05f;
            world->move(cat, d);
            events += world->step(kDt).size();
        }
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["per_step"] = benchmark::Counter(
        kSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["events_per_step"] =
        static_cast<double>(events) / static_cast<double>(kSteps) / static_cast<double>(state.iterations());
}

void rawBullet(benchmark::State& state) {
    const auto poses = starts();
    for (auto _ : state) {
        state.PauseTiming();
        auto config = std::make_unique<btDefaultCollisionConfiguration>();
        auto dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
        auto broadphase = std::make_unique<btDbvtBroadphase>();
        auto solver = std::make_unique<btSequentialImpulseConstraintSolver>();
        auto world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                               solver.get(), config.get());
        world->setGravity(btVector3(0, -9.81f, 0));
        btBoxShape floorShape(btVector3(25, 0.5f, 25));
        floorShape.setMargin(0.01f);
        btRigidBody floorBody(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &floorShape));
        floorBody.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world->addRigidBody(&floorBody);
        btBoxShape boxShape(btVector3(kHalf, kHalf, kHalf));
        boxShape.setMargin(0.01f);
        btVector3 inertia;
        boxShape.calculateLocalInertia(1.0f, inertia);
        std::vector<std::unique_ptr<btRigidBody>> bodies;
        for (int i = 0; i < kBoxes; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &boxShape, inertia);
            info.m_angularDamping = 1.0f - std::exp(-0.05f);
            auto b = std::make_unique<btRigidBody>(info);
            const auto& p = poses[i];
            b->setWorldTransform(
                btTransform(btQuaternion(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w),
                            btVector3(p.position.x, p.position.y, p.position.z)));
            world->addRigidBody(b.get());
            bodies.push_back(std::move(b));
        }
        btCapsuleShape capsuleShape(0.25f, 0.5f);
        btCollisionObject capsule;
        capsule.setCollisionShape(&capsuleShape);
        capsule.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        capsule.forceActivationState(DISABLE_DEACTIVATION);
        world->addCollisionObject(&capsule);
        state.ResumeTiming();
        for (int s = 0; s < kSteps; ++s) {
            const glm::vec3 p = walk(s + 1);
            capsule.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, 0.51f, p.z)));
            world->stepSimulation(kDt, 0);
        }
        state.PauseTiming();
        world->removeCollisionObject(&capsule);
        for (auto& b : bodies) world->removeRigidBody(b.get());
        world->removeRigidBody(&floorBody);
        world.reset();
        state.ResumeTiming();
    }
    state.counters["per_step"] = benchmark::Counter(
        kSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The same through the whole engine: scene objects with colliders and bodies, the physics
// system keeping them in step with their transforms, contacts dispatched to behaviours and
// a behaviour moving the controller every frame.
struct Walker : hc::Component {
    int step = 0;
    void update() override {
        glm::vec3 d = walk(step + 1) - walk(step);
        d.y = -0.05f;
        ++step;
        gameObject()->getComponent<hc::CharacterController>()->move(d);
    }
};

void engine(benchmark::State& state) {
    hc::registerPhysicsTypes();
    hc::registerType<Walker>("Walker");
    const auto poses = starts();
    for (auto _ : state) {
        state.PauseTiming();
        auto e = std::make_unique<hc::Engine>();
        hc::addPhysics(*e);
        e->time().fixedDeltaTime = kDt;
        hc::GameObject* floor = e->createObject("floor");
        floor->setPosition({0, -0.5f, 0});
        floor->addComponent<hc::BoxCollider>()->size = {50, 1, 50};
        for (int i = 0; i < kBoxes; ++i) {
            hc::GameObject* b = e->createObject("box");
            b->setPositionAndRotation(poses[i].position, poses[i].rotation);
            b->addComponent<hc::BoxCollider>()->size = glm::vec3(2 * kHalf);
            b->addComponent<hc::Rigidbody>();
        }
        hc::GameObject* cat = e->createObject("cat");
        cat->setPosition(walk(0) + glm::vec3(0, 0.01f, 0));
        auto* cc = cat->addComponent<hc::CharacterController>();
        cc->center = {0, 0.5f, 0};
        cc->radius = 0.25f;
        cc->height = 1.0f;
        cat->addComponent<Walker>();
        e->frame(0.0f);  // starts
        state.ResumeTiming();
        for (int s = 0; s < kSteps; ++s) e->frame(kDt);
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
    state.counters["per_step"] = benchmark::Counter(
        kSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(engine)
    ->Name("physics/engine_500_boxes_and_controller")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);
BENCHMARK(ours)->Name("physics/world_500_boxes_and_controller")->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(rawBullet)->Name("physics/raw_bullet_500_boxes")->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Remembers each benchmark's time so main can print the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) times[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ourTime = reporter.times.find("physics/world_500_boxes_and_controller");
    const auto rawTime = reporter.times.find("physics/raw_bullet_500_boxes");
    if (ourTime != reporter.times.end() && rawTime != reporter.times.end() && rawTime->second > 0)
        std::printf("world / raw Bullet time ratio: %.3f (%.2f ms vs %.2f ms for %d steps)\n",
                    ourTime->second / rawTime->second, ourTime->second, rawTime->second, kSteps);
    benchmark::Shutdown();
    return 0;
}
