// The particle core: bursts and streams, their ends, determinism, the budget and bad input.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/particles/particles.hpp"

namespace hc::particles {
namespace {

// Drives ParticleWorld directly, with no engine or scene. A test fills an EffectDesc, often from
// burstOf with its fixed seed, passes it to start, advances time with step, and then inspects the
// pieces and the returned id. An id that converts to false means the effect was refused.
EffectDesc burstOf(int n) {
    EffectDesc d;
    d.burst = n;
    d.seed = 7;
    return d;
}

void run(ParticleWorld& w, float seconds, float dt = 1.0f / 60) {
    // Time is summed in floats, so the number of steps can be one off the exact quotient. Zero
    // seconds makes no step at all.
    for (float t = 0; t < seconds; t += dt) w.step(dt);
}

TEST(ParticleWorld, ABurstFliesOutInsideItsConeAndEndsAfterItsLongestLife) {
    ParticleWorld w;
    EffectDesc d = burstOf(40);
    d.origin = {1, 2, 3};
    d.direction = {0, 0, 2};  // need not be unit length
    d.spreadDegrees = 30;
    // With no acceleration or drag the pieces fly straight on, so after 0.3 s all must lie beyond
    // the origin's z = 3.
    d.acceleration = {0, 0, 0};
    d.drag = 0;
    const EffectId id = w.start(d);
    ASSERT_TRUE(id);
    ASSERT_EQ(w.particleCount(), 40u);
    for (const Particle& p : w.particles()) {
        // The burst exists as soon as start returns: no step has run, so the pieces are still
        // exactly at the origin.
        EXPECT_EQ(p.position, d.origin);
        const float speed = glm::length(p.velocity);
        EXPECT_GE(speed, d.speedMin - 1e-4f);
        EXPECT_LE(speed, d.speedMax + 1e-4f);
        // z / speed is the cosine of the angle to the effect's direction, here +z. At most 30
        // degrees off means at least about 0.866.
        EXPECT_GE(p.velocity.z / speed, std::cos(glm::radians(30.0f)) - 1e-4f);
        EXPECT_GE(p.life, d.lifeMin);
        EXPECT_LE(p.life, d.lifeMax);
    }
    run(w, 0.3f);
    for (const Particle& p : w.particles()) {
        EXPECT_GT(p.position.z, 3.0f);
        EXPECT_GT(w.sizeOf(p), 0.0f);
        EXPECT_LT(w.colorOf(p).a, 1.0f);  // fading towards the end colour
    }
    // Together with the 0.3 s already run this outlasts lifeMax, so even the longest-lived piece
    // has ended. The effect ends with its pieces: the id goes dead and its description reads null.
    run(w, d.lifeMax + 0.05f);
    EXPECT_EQ(w.particleCount(), 0u);
    EXPECT_FALSE(w.alive(id));
    EXPECT_EQ(w.effectCount(), 0u);
    EXPECT_EQ(w.desc(id), nullptr);
}

TEST(ParticleWorld, TheSameCallsGiveTheSamePieces) {
    auto positions = [](std::uint32_t seed) {
        ParticleWorld w;
        EffectDesc d = burstOf(10);
        d.seed = seed;
        // In 0.4 s the stream adds about 8 pieces to the burst of 10, so both ways of emitting are
        // compared.
        d.rate = 20;
        d.duration = 0.5f;
        w.start(d);
        run(w, 0.4f);
        std::vector<float> out;
        for (const Particle& p : w.particles())
            out.insert(out.end(), {p.position.x, p.position.y, p.position.z});
        return out;
    };
    // The floats are compared exactly, with no tolerance: one random draw more, or in another
    // order, would show.
    EXPECT_EQ(positions(3), positions(3));
    EXPECT_NE(positions(3), positions(4));
    // Unseeded effects are numbered by the world, so two fresh worlds still agree.
    EXPECT_EQ(positions(0), positions(0));
}

TEST(ParticleWorld, AStreamEmitsAtItsRateUntilItsDurationOrAStop) {
    ParticleWorld w;
    EffectDesc timed;
    timed.burst = 0;
    timed.rate = 30;
    timed.duration = 1.0f;
    // A life of 5 s outlasts the 3 s run in all, so no piece dies and the count equals the number
    // emitted.
    timed.lifeMin = timed.lifeMax = 5.0f;
    const EffectId a = w.start(timed);
    EffectDesc endless = timed;
    endless.duration = -1;
    const EffectId b = w.start(endless);
    run(w, 2.0f, 0.05f);
    std::size_t fromA = 0, fromB = 0;
    // The conditional picks which counter to raise.
    for (const Particle& p : w.particles()) (p.effect == a.index ? fromA : fromB)++;
    // The timed stream gives 30 a second for its 1 s, though 2 s have passed; the endless one
    // gives 60 over the 2 s.
    EXPECT_NEAR(static_cast<double>(fromA), 30.0, 1.0);
    EXPECT_NEAR(static_cast<double>(fromB), 60.0, 1.0);
    w.stop(b);
    run(w, 1.0f, 0.05f);
    std::size_t afterStop = 0;
    for (const Particle& p : w.particles()) afterStop += p.effect == b.index;
    EXPECT_EQ(afterStop, fromB);  // no new ones, the flying ones live on
    EXPECT_TRUE(w.alive(b));
    // Unlike stop, remove takes the flying pieces along, so only those of the first effect are
    // left.
    w.remove(b);
    EXPECT_FALSE(w.alive(b));
    for (const Particle& p : w.particles()) EXPECT_EQ(p.effect, a.index);
}

TEST(ParticleWorld, ReusedSlotsDoNotAnswerToOldIds) {
    ParticleWorld w;
    const EffectId old = w.start(burstOf(2));
    w.remove(old);
    const EffectId fresh = w.start(burstOf(2));
    // The slot is the same, yet the old id must not reach the new effect: moving and stopping
    // through it below leave the fresh one alive and its origin at zero.
    EXPECT_EQ(fresh.index, old.index);
    EXPECT_FALSE(w.alive(old));
    w.setOrigin(old, {9, 9, 9});
    w.stop(old);
    EXPECT_TRUE(w.alive(fresh));
    EXPECT_EQ(w.desc(fresh)->origin, glm::vec3(0.0f));
}

TEST(ParticleWorld, TheBudgetCapsEveryEffectTogether) {
    ParticleWorld w(50);
    EXPECT_TRUE(w.start(burstOf(40)));
    EXPECT_TRUE(w.start(burstOf(40)));
    // The first burst takes 40 of the 50 places and the second gets the remaining 10. A burst cut
    // short still counts as started.
    EXPECT_EQ(w.particleCount(), 50u);
    // A full world shows nothing more and says so.
    EXPECT_FALSE(w.start(burstOf(5)));
    // The refused start leaves no empty effect behind.
    EXPECT_EQ(w.effectCount(), 2u);
}

TEST(ParticleWorld, PiecesLandOnTheFloorAndSlide) {
    ParticleWorld w;
    EffectDesc d = burstOf(20);
    d.origin = {0, 0.5f, 0};
    d.floorY = 0;
    // Lives of 3 s keep the pieces flying past the 1.5 s run; with none left, the loop below would
    // check nothing.
    d.lifeMin = d.lifeMax = 3;
    run(w, 0);
    w.start(d);
    run(w, 1.5f);
    for (const Particle& p : w.particles()) {
        EXPECT_GE(p.position.y, 0.0f);
        EXPECT_LE(std::fabs(p.velocity.y), 0.2f);
    }
}

TEST(ParticleWorld, RefusesEffectsThatCannotBeShown) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas capture nothing.
        void (*change)(EffectDesc&);
    };
    const Case cases[] = {
        {"nothing emitted", [](EffectDesc& d) { d.burst = 0; }},
        {"a stream of no length", [](EffectDesc& d) { d.burst = 0, d.rate = 5, d.duration = 0; }},
        {"negative burst", [](EffectDesc& d) { d.burst = -1; }},
        {"no life", [](EffectDesc& d) { d.lifeMax = 0; }},
        {"NaN origin", [](EffectDesc& d) { d.origin.x = std::nanf(""); }},
        {"infinite speed", [](EffectDesc& d) { d.speedMax = INFINITY; }},
        {"NaN colour", [](EffectDesc& d) { d.colorEnd.a = std::nanf(""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleWorld w;
        // Every case starts from a burst of 5 that would be accepted, so the refusal comes from
        // the change it makes.
        EffectDesc d = burstOf(5);
        c.change(d);
        EXPECT_FALSE(w.start(d));
        EXPECT_EQ(w.particleCount(), 0u);
        EXPECT_EQ(w.effectCount(), 0u);
    }
    // Bad steps change nothing.
    ParticleWorld w;
    w.start(burstOf(5));
    // Taken as a copy, so that it keeps the old position while the world is stepped.
    const glm::vec3 before = w.particles()[0].position;
    w.step(std::nanf(""));
    w.step(-1);
    w.step(0);
    EXPECT_EQ(w.particles()[0].position, before);
    // The age shows that no time was counted either, neither from NaN nor from a negative or zero
    // step.
    EXPECT_EQ(w.particles()[0].age, 0.0f);
}

}  // namespace
}  // namespace hc::particles
