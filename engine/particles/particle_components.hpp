#pragma once
// Scene side of the particles: the `ParticleSystem` subsystem that owns one ParticleWorld,
// steps it on scaled time (a paused game freezes its sparks) and hands the pieces to the
// renderer; `ParticleEmitter`, an effect described in scene data; and `Particles::play`, a
// burst from code. With no effect alive a frame costs one empty check.
#include "engine/core/engine.hpp"
#include "engine/particles/particles.hpp"
#include "engine/render/render_components.hpp"

namespace hc {

class ParticleSystem : public Subsystem, public DrawSource {
  public:
    void afterUpdate() override;
    void sceneUnloaded() override { world.clear(); }
    void dump(Json& out) override;
    void collectDraws(std::vector<ExtraDraw>& out) const override;

    particles::ParticleWorld world;
};

ParticleSystem& addParticles(Engine& e);

namespace Particles {
// Starts an effect in the current engine's particle system; invalid id without one.
particles::EffectId play(const particles::EffectDesc& desc);
void stop(particles::EffectId id);
particles::ParticleWorld* world();
}  // namespace Particles

// An effect placed in a scene: plays on start (if asked) or when `Play` is called, follows its
// object while the stream runs, and stops its stream when disabled.
class ParticleEmitter : public Component {
  public:
    int burst = 12;
    float rate = 0;
    float duration = 0;
    Vec3 direction{0, 1, 0};  // in the object's space
    float spread = 60;
    float radius = 0;
    float speedMin = 1, speedMax = 2.5f;
    float lifeMin = 0.5f, lifeMax = 0.9f;
    float sizeStart = 0.06f, sizeEnd = 0;
    Color colorStart{1, 1, 1, 1};
    Color colorEnd{1, 1, 1, 0};
    float gravity = 9.81f;
    float drag = 0.5f;
    bool landOnFloor = false;  // pieces settle at the object's height
    std::string mesh = "box";
    bool playOnStart = false;
    int seed = 0;

    void start() override;
    void update() override;
    void onDisable() override;
    void Play();
    void Stop();
    bool playing() const;
    particles::EffectDesc describe() const;
    static void reflect(TypeBuilder<ParticleEmitter>& t);

  private:
    particles::EffectId effect_;
};

void registerParticleTypes();

}  // namespace hc
