#pragma once
// Particles: short bursts and steady streams of small coloured pieces (dust, sparks, shards,
// drops, flames). A plain core with generational ids and no scene knowledge: callers describe
// an effect, step the world and read the live particles back to draw them.
//
// Conventions
// - Units are metres and seconds; +Y is up.
// - Deterministic: every effect draws from its own generator seeded from its description
//   (or, when the seed is 0, from the world's running count of effects), so the same calls
//   with the same time steps give the same particles.
// - Bounded: the world never holds more than its particle budget; emission beyond it is
//   dropped, oldest particles are never replaced.
// - Operations on an unknown or finished id do nothing.
#include <glm/glm.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace hc::particles {

struct EffectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names a live effect
    explicit operator bool() const { return generation != 0; }
    bool operator==(const EffectId&) const = default;
};

struct EffectDesc {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 1.0f, 0.0f};  // centre of the cone the pieces fly out in
    float spreadDegrees = 60.0f;            // half-angle of that cone (180: every way)
    float radius = 0.0f;                    // pieces start anywhere within this sphere
    int burst = 12;                         // pieces at once when the effect starts
    float rate = 0.0f;                      // pieces per second afterwards
    float duration = 0.0f;                  // of the steady stream; < 0 until stopped
    float speedMin = 1.0f, speedMax = 2.5f;
    float lifeMin = 0.5f, lifeMax = 0.9f;
    float sizeStart = 0.06f, sizeEnd = 0.0f;  // edge length, eased from start to end
    glm::vec4 colorStart{1.0f}, colorEnd{1.0f, 1.0f, 1.0f, 0.0f};
    glm::vec3 acceleration{0.0f, -9.81f, 0.0f};
    float drag = 0.5f;         // velocity decays as exp(-drag t)
    float floorY = -1.0e9f;    // pieces land and slide out at this height
    float spin = 6.0f;         // radians per second, a random axis per piece
    std::string mesh = "box";  // what the drawing layer shows per piece
    std::uint32_t seed = 0;
};

struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    glm::vec3 spinAxis{0.0f, 1.0f, 0.0f};
    float angle = 0.0f;
    float age = 0.0f;
    float life = 1.0f;
    std::uint32_t effect = 0;  // index of its effect's slot

    // 0 at birth, 1 at death.
    float progress() const { return life > 0 ? age / life : 1.0f; }
};

class ParticleWorld {
  public:
    explicit ParticleWorld(std::size_t budget = 4096);

    // Starts an effect: its burst appears at once, its stream follows over the next steps.
    // Invalid id (and nothing made) for non-finite values or an effect that emits nothing.
    EffectId start(const EffectDesc& desc);
    // Ends the stream; pieces already flying finish their lives.
    void stop(EffectId id);
    // Ends the effect and removes its pieces now.
    void remove(EffectId id);
    void setOrigin(EffectId id, glm::vec3 origin);
    // True while the effect emits or has pieces alive.
    bool alive(EffectId id) const;
    const EffectDesc* desc(EffectId id) const;

    // Ages, moves and emits; dt <= 0 or non-finite changes nothing.
    void step(float dt);
    void clear();

    std::span<const Particle> particles() const { return particles_; }
    std::size_t particleCount() const { return particles_.size(); }
    std::size_t effectCount() const;
    const EffectDesc& descOf(const Particle& p) const { return slots_[p.effect].desc; }
    // Size and colour of a piece now, from its effect's curve.
    float sizeOf(const Particle& p) const;
    glm::vec4 colorOf(const Particle& p) const;

  private:
    struct Slot {
        EffectDesc desc;
        std::uint32_t generation = 0;
        bool used = false;
        bool emitting = false;
        float elapsed = 0.0f;
        float owed = 0.0f;  // fraction of a piece the stream still owes
        std::uint64_t rng = 0;
        std::uint32_t live = 0;
    };
    Slot* slot(EffectId id);
    const Slot* slot(EffectId id) const;
    void emit(std::uint32_t index, int count);
    float uniform(Slot& s, float lo, float hi);
    void release(std::uint32_t index);

    std::size_t budget_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::vector<Particle> particles_;
    std::uint32_t started_ = 0;
};

}  // namespace hc::particles
