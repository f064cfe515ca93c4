// The scene side of the particles: an emitter in a scene plays, follows its object, freezes
// while the game is paused, shows in the dump and in the pieces handed to the renderer.
#include <gtest/gtest.h>

#include "engine/particles/particle_components.hpp"

namespace hc {
namespace {

// Holds an engine with the particle system added, and steps it at 60 frames a second. The tests
// put a ParticleEmitter on a game object, run frames, and read the pieces straight from
// system->world, or through the draws and the dump that the system produces from it.
struct ParticleScene {
    ParticleScene() {
        registerParticleTypes();
        system = &addParticles(engine);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0f / 60);
    }
    Engine engine;
    ParticleSystem* system = nullptr;
};

TEST(ParticleEmitter, PlaysOnStartFollowsItsObjectAndStopsWhenDisabled) {
    ParticleScene s;
    GameObject* g = s.engine.createObject("fire");
    g->setPosition({2, 0, 0});
    auto* em = g->addComponent<ParticleEmitter>();
    // A pure stream whose pieces have no speed or gravity: each stays where it was born, so its
    // position records where the emitter was at that moment.
    em->burst = 0;
    em->rate = 60;
    em->duration = -1;
    em->gravity = 0;
    em->speedMin = em->speedMax = 0;
    em->lifeMin = em->lifeMax = 2;
    em->playOnStart = true;
    // 30 frames at 60 pieces a second give about 30; the check for more than 20 leaves slack.
    s.frames(30);
    ASSERT_TRUE(em->playing());
    const std::size_t flying = s.system->world.particleCount();
    EXPECT_GT(flying, 20u);
    g->setPosition({5, 0, 0});
    s.frames(10);
    // The newest piece is born at the object's new place, while the oldest, checked below through
    // its draw, stays at x = 2.
    EXPECT_EQ(s.system->world.particles().back().position, Vec3(5, 0, 0));

    std::vector<ExtraDraw> draws;
    s.system->collectDraws(draws);
    ASSERT_EQ(draws.size(), s.system->world.particleCount());
    EXPECT_EQ(draws.front().mesh, "box");
    // Column 3 of the model matrix is its translation.
    EXPECT_NEAR(draws.front().model[3].x, 2.0f, 1e-4f);

    Json dump;
    s.system->dump(dump);
    EXPECT_EQ(dump["particles"]["effects"], 1);
    EXPECT_EQ(dump["particles"]["particles"], s.system->world.particleCount());

    g->setActive(false);
    const std::size_t before = s.system->world.particleCount();
    s.frames(10);
    EXPECT_LE(s.system->world.particleCount(), before);
    // With the 10 frames before, 160 frames make about 2.7 s, longer than the 2 s life, so the
    // last piece is gone and the effect with it.
    s.frames(150);
    EXPECT_EQ(s.system->world.particleCount(), 0u);
    EXPECT_EQ(s.system->world.effectCount(), 0u);
}

TEST(ParticleEmitter, APausedGameFreezesThePieces) {
    ParticleScene s;
    GameObject* g = s.engine.createObject("dust");
    auto* em = g->addComponent<ParticleEmitter>();
    em->burst = 8;
    s.frames(1);
    em->Play();
    s.frames(2);
    const Vec3 at = s.system->world.particles()[0].position;
    s.engine.time().timeScale = 0;
    s.frames(30);
    EXPECT_EQ(s.system->world.particles()[0].position, at);
    // Moving again once time runs shows that the pause held the piece, not that it had come to
    // rest.
    s.engine.time().timeScale = 1;
    s.frames(2);
    EXPECT_NE(s.system->world.particles()[0].position, at);
}

TEST(Particles, PlayFromCodeNeedsARunningSystem) {
    particles::EffectDesc d;
    {
        // The inner scope ends this scene before the bare engine is made, so the static Particles
        // calls below find no system.
        ParticleScene s;
        s.frames(1);
        EXPECT_TRUE(Particles::play(d));
        // The description is left at its defaults, which are expected to give a burst of 12.
        EXPECT_EQ(s.system->world.particleCount(), 12u);
    }
    Engine bare;  // no particle system: nothing happens, nothing breaks
    EXPECT_FALSE(Particles::play(d));
    EXPECT_EQ(Particles::world(), nullptr);
}

}  // namespace
}  // namespace hc
