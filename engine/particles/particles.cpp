#include "engine/particles/particles.hpp"

#include <algorithm>
#include <cmath>

namespace hc::particles {

namespace {

constexpr float kPi = 3.14159265358979f;

bool finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool finite(glm::vec4 v) {
    return finite(glm::vec3(v)) && std::isfinite(v.w);
}

bool valid(const EffectDesc& d) {
    const float numbers[] = {d.spreadDegrees, d.radius,  d.rate,    d.duration,  d.speedMin,
                             d.speedMax,      d.lifeMin, d.lifeMax, d.sizeStart, d.sizeEnd,
                             d.drag,          d.floorY,  d.spin};
    for (float f : numbers)
        if (!std::isfinite(f)) return false;
    if (!finite(d.origin) || !finite(d.direction) || !finite(d.acceleration)) return false;
    if (!finite(d.colorStart) || !finite(d.colorEnd)) return false;
    if (d.lifeMax <= 0.0f || d.burst < 0 || d.rate < 0.0f) return false;
    // Nothing to show: no burst and no stream.
    return d.burst > 0 || (d.rate > 0.0f && d.duration != 0.0f);
}

// splitmix64: small, fast and the same everywhere.
std::uint64_t nextRandom(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

glm::vec3 anyPerpendicular(glm::vec3 v) {
    const glm::vec3 other = std::fabs(v.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    return glm::normalize(glm::cross(v, other));
}

}  // namespace

ParticleWorld::ParticleWorld(std::size_t budget) : budget_(budget) {}

float ParticleWorld::uniform(Slot& s, float lo, float hi) {
    const float u = static_cast<float>(nextRandom(s.rng) >> 40) / static_cast<float>(1ull << 24);
    return lo + (hi - lo) * u;
}

ParticleWorld::Slot* ParticleWorld::slot(EffectId id) {
    if (!id || id.index >= slots_.size()) return nullptr;
    Slot& s = slots_[id.index];
    return s.used && s.generation == id.generation ? &s : nullptr;
}
const ParticleWorld::Slot* ParticleWorld::slot(EffectId id) const {
    return const_cast<ParticleWorld*>(this)->slot(id);
}

EffectId ParticleWorld::start(const EffectDesc& desc) {
    if (!valid(desc)) return {};
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.desc = desc;
    if (glm::length(s.desc.direction) < 1e-6f) s.desc.direction = {0, 1, 0};
    s.desc.direction = glm::normalize(s.desc.direction);
    s.desc.lifeMin = std::clamp(s.desc.lifeMin, 0.01f, s.desc.lifeMax);
    s.desc.speedMin = std::min(s.desc.speedMin, s.desc.speedMax);
    s.used = true;
    s.generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
    s.emitting = desc.rate > 0.0f && desc.duration != 0.0f;
    s.elapsed = 0.0f;
    s.owed = 0.0f;
    s.live = 0;
    ++started_;
    s.rng = desc.seed ? desc.seed : 0x5EED0000ull + started_;
    emit(index, desc.burst);
    const EffectId id{index, s.generation};
    if (!s.emitting && s.live == 0) release(index);  // the budget was full: nothing shows
    return slot(id) ? id : EffectId{};
}

void ParticleWorld::emit(std::uint32_t index, int count) {
    Slot& s = slots_[index];
    const EffectDesc& d = s.desc;
    const glm::vec3 axisA = anyPerpendicular(d.direction);
    const glm::vec3 axisB = glm::cross(d.direction, axisA);
    const float cosSpread = std::cos(std::clamp(d.spreadDegrees, 0.0f, 180.0f) * kPi / 180.0f);
    for (int i = 0; i < count && particles_.size() < budget_; ++i) {
        Particle p;
        // Uniform over the spherical cap around the direction.
        const float z = uniform(s, cosSpread, 1.0f);
        const float phi = uniform(s, 0.0f, 2.0f * kPi);
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        const glm::vec3 dir = d.direction * z + axisA * (r * std::cos(phi)) + axisB * (r * std::sin(phi));
        p.velocity = dir * uniform(s, d.speedMin, d.speedMax);
        p.position = d.origin;
        if (d.radius > 0.0f) {
            const glm::vec3 jitter(uniform(s, -1, 1), uniform(s, -1, 1), uniform(s, -1, 1));
            p.position += jitter * d.radius;
        }
        glm::vec3 axis(uniform(s, -1, 1), uniform(s, -1, 1), uniform(s, -1, 1));
        p.spinAxis = glm::length(axis) > 1e-3f ? glm::normalize(axis) : glm::vec3(0, 1, 0);
        p.angle = uniform(s, 0.0f, 2.0f * kPi);
        p.life = uniform(s, d.lifeMin, d.lifeMax);
        p.effect = index;
        particles_.push_back(p);
        ++s.live;
    }
}

void ParticleWorld::release(std::uint32_t index) {
    Slot& s = slots_[index];
    s.used = false;
    s.emitting = false;
    free_.push_back(index);
}

void ParticleWorld::stop(EffectId id) {
    Slot* s = slot(id);
    if (!s) return;
    s->emitting = false;
    if (s->live == 0) release(id.index);
}

void ParticleWorld::remove(EffectId id) {
    if (!slot(id)) return;
    std::erase_if(particles_, [&](const Particle& p) { return p.effect == id.index; });
    release(id.index);
}

void ParticleWorld::setOrigin(EffectId id, glm::vec3 origin) {
    if (Slot* s = slot(id); s && finite(origin)) s->desc.origin = origin;
}

bool ParticleWorld::alive(EffectId id) const {
    return slot(id) != nullptr;
}

const EffectDesc* ParticleWorld::desc(EffectId id) const {
    const Slot* s = slot(id);
    return s ? &s->desc : nullptr;
}

std::size_t ParticleWorld::effectCount() const {
    return slots_.size() - free_.size();
}

void ParticleWorld::step(float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    // Age and move; the dead leave in place order, so the survivors keep theirs.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        const EffectDesc& d = slots_[p.effect].desc;
        p.age += dt;
        if (p.age >= p.life) {
            Slot& s = slots_[p.effect];
            if (--s.live == 0 && !s.emitting) release(p.effect);
            continue;
        }
        p.velocity += d.acceleration * dt;
        p.velocity *= std::exp(-d.drag * dt);
        p.position += p.velocity * dt;
        if (p.position.y < d.floorY) {
            // Land: stay on the floor, lose the fall, slide a little.
            p.position.y = d.floorY;
            p.velocity.y = 0.0f;
            p.velocity.x *= 0.5f;
            p.velocity.z *= 0.5f;
        }
        p.angle += d.spin * dt;
        particles_[kept++] = p;
    }
    particles_.resize(kept);

    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        if (!s.used || !s.emitting) continue;
        float span = dt;
        if (s.desc.duration > 0.0f) span = std::max(0.0f, std::min(dt, s.desc.duration - s.elapsed));
        s.elapsed += dt;
        s.owed += s.desc.rate * span;
        const int n = static_cast<int>(s.owed);
        s.owed -= static_cast<float>(n);
        emit(i, n);
        if (s.desc.duration > 0.0f && s.elapsed >= s.desc.duration) {
            s.emitting = false;
            if (s.live == 0) release(i);
        }
    }
}

void ParticleWorld::clear() {
    particles_.clear();
    for (std::uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].used) release(i);
}

float ParticleWorld::sizeOf(const Particle& p) const {
    const EffectDesc& d = slots_[p.effect].desc;
    const float t = std::clamp(p.progress(), 0.0f, 1.0f);
    // Ease out: pieces keep most of their size until late in life.
    const float k = t * t;
    return d.sizeStart + (d.sizeEnd - d.sizeStart) * k;
}

glm::vec4 ParticleWorld::colorOf(const Particle& p) const {
    const EffectDesc& d = slots_[p.effect].desc;
    const float t = std::clamp(p.progress(), 0.0f, 1.0f);
    return glm::mix(d.colorStart, d.colorEnd, t);
}

}  // namespace hc::particles
