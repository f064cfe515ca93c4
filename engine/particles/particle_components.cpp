/*
 * Connects a particle world to the engine: the subsystem steps it after the frame's behaviours and
 * turns its particles into mesh draws. Emitters reach that world through the functions in
 * Particles, which look up the current engine's subsystem on each call and do nothing useful
 * without one. An emitter copies its settings into a description when played and afterwards keeps
 * only the effect's id, through which it moves or stops the effect.
 */
#include "engine/particles/particle_components.hpp"

#include <glm/gtc/matrix_transform.hpp>

namespace hc {

namespace {

// Null when no engine is current or the subsystem was not added, so each caller checks the result.
ParticleSystem* sys() {
    Engine* e = Engine::current();
    return e ? e->subsystem<ParticleSystem>() : nullptr;
}

glm::vec4 toVec(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

}  // namespace

// ---- system ----

void ParticleSystem::afterUpdate() {
    // Both counts matter: an effect may have no particles at the moment and still need stepping to
    // emit more.
    if (world.particleCount() == 0 && world.effectCount() == 0) return;
    world.step(Time::deltaTime());
}

void ParticleSystem::dump(Json& out) {
    out["particles"] = {{"effects", world.effectCount()}, {"particles", world.particleCount()}};
}

void ParticleSystem::collectDraws(std::vector<ExtraDraw>& out) const {
    for (const auto& p : world.particles()) {
        const float size = world.sizeOf(p);
        // A zero scale would also make the model matrix impossible to invert.
        if (size <= 0.0f) continue;
        ExtraDraw d;
        d.mesh = world.descOf(p).mesh;
        // Applied right to left: scale, then spin about the particle's own centre, then move into
        // place. Another order would swing the particle around the world origin.
        d.model = glm::translate(Mat4(1.0f), p.position) * glm::rotate(Mat4(1.0f), p.angle, p.spinAxis) *
                  glm::scale(Mat4(1.0f), Vec3(size));
        const glm::vec4 c = world.colorOf(p);
        d.color = {c.r, c.g, c.b, c.a};
        out.push_back(std::move(d));
    }
}

ParticleSystem& addParticles(Engine& e) {
    return e.addSubsystem<ParticleSystem>();
}

namespace Particles {
particles::EffectId play(const particles::EffectDesc& desc) {
    ParticleSystem* s = sys();
    return s ? s->world.start(desc) : particles::EffectId{};
}
void stop(particles::EffectId id) {
    if (ParticleSystem* s = sys()) s->world.stop(id);
}
particles::ParticleWorld* world() {
    ParticleSystem* s = sys();
    return s ? &s->world : nullptr;
}
}  // namespace Particles

// ---- emitter ----

particles::EffectDesc ParticleEmitter::describe() const {
    // This is a snapshot, so fields changed during play take effect at the next Play.
    particles::EffectDesc d;
    GameObject* g = gameObject();
    d.origin = g->position();
    const Vec3 dir = g->transformDirection(direction);
    // A direction of near zero length has no usable heading, so straight up replaces it.
    d.direction = glm::length(dir) > 1e-6f ? dir : Vec3(0, 1, 0);
    d.spreadDegrees = spread;
    d.radius = radius;
    d.burst = burst;
    d.rate = rate;
    d.duration = duration;
    d.speedMin = speedMin;
    d.speedMax = speedMax;
    d.lifeMin = lifeMin;
    d.lifeMax = lifeMax;
    d.sizeStart = sizeStart;
    d.sizeEnd = sizeEnd;
    d.colorStart = toVec(colorStart);
    d.colorEnd = toVec(colorEnd);
    // Positive gravity pulls down: 9.8 becomes an acceleration of (0, -9.8, 0).
    d.acceleration = {0, -gravity, 0};
    d.drag = drag;
    // The floor is the emitter's height at the moment of playing, not a surface found in the
    // scene.
    if (landOnFloor) d.floorY = d.origin.y;
    d.mesh = mesh;
    d.seed = static_cast<std::uint32_t>(seed);
    return d;
}

void ParticleEmitter::start() {
    if (playOnStart) Play();
}

void ParticleEmitter::update() {
    if (!effect_) return;
    particles::ParticleWorld* w = Particles::world();
    if (!w || !w->alive(effect_)) {
        // Forgetting a finished effect lets later updates return at the first test.
        effect_ = {};
        return;
    }
    // Only the origin follows the object; the direction stays as it was when played.
    w->setOrigin(effect_, gameObject()->position());
}

void ParticleEmitter::onDisable() {
    Stop();
}

void ParticleEmitter::Play() {
    // Stopping first keeps the emitter to one effect, since overwriting the id would leave the
    // earlier one running with nothing to stop it.
    Stop();
    effect_ = Particles::play(describe());
}

void ParticleEmitter::Stop() {
    if (effect_) Particles::stop(effect_);
    effect_ = {};
}

// Asks the world instead of testing the id, which can outlive its effect until the next update.
bool ParticleEmitter::playing() const {
    particles::ParticleWorld* w = Particles::world();
    return w && w->alive(effect_);
}

void ParticleEmitter::reflect(TypeBuilder<ParticleEmitter>& t) {
    t.field("burst", &ParticleEmitter::burst)
        .field("rate", &ParticleEmitter::rate)
        .field("duration", &ParticleEmitter::duration)
        .field("direction", &ParticleEmitter::direction)
        .field("spread", &ParticleEmitter::spread)
        .field("radius", &ParticleEmitter::radius)
        .field("speedMin", &ParticleEmitter::speedMin)
        .field("speedMax", &ParticleEmitter::speedMax)
        .field("lifeMin", &ParticleEmitter::lifeMin)
        .field("lifeMax", &ParticleEmitter::lifeMax)
        .field("sizeStart", &ParticleEmitter::sizeStart)
        .field("sizeEnd", &ParticleEmitter::sizeEnd)
        .field("colorStart", &ParticleEmitter::colorStart)
        .field("colorEnd", &ParticleEmitter::colorEnd)
        .field("gravity", &ParticleEmitter::gravity)
        .field("drag", &ParticleEmitter::drag)
        .field("landOnFloor", &ParticleEmitter::landOnFloor)
        .field("mesh", &ParticleEmitter::mesh)
        .field("playOnStart", &ParticleEmitter::playOnStart)
        .field("seed", &ParticleEmitter::seed)
        .op("Play", &ParticleEmitter::Play)
        .op("Stop", &ParticleEmitter::Stop);
}

void registerParticleTypes() {
    registerType<ParticleEmitter>("ParticleEmitter");
}

}  // namespace hc
