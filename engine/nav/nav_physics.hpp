#pragma once
// Probes for the navigation grid: over a plain physics world, and over the engine's scene.
#include "engine/nav/nav_grid.hpp"
#include "engine/physics/world.hpp"

namespace hc {
class Engine;
}

namespace hc::nav {

// Static and kinematic solids of a physics world; triggers, dynamic bodies and character
// controllers are passed through (they move, or the walker pushes them aside).
class WorldProbe : public Probe {
  public:
    explicit WorldProbe(const physics::World& world);
    std::vector<Span> column(float x, float z, float top, float bottom) const override;
    std::optional<ProbeHit> first(glm::vec3 from, glm::vec3 to) const override;

  private:
    const physics::World& world_;
    physics::QueryFilter filter_;
};

// The same over the running scene's physics (through the scene queries).
class SceneProbe : public Probe {
  public:
    std::vector<Span> column(float x, float z, float top, float bottom) const override;
    std::optional<ProbeHit> first(glm::vec3 from, glm::vec3 to) const override;
};

// Pairs the hits of a line cast down with those of one cast up by solid: each solid's top
// and bottom on the line. A solid only met one way is taken as thin (down) or as reaching
// past the top (up).
struct LineHit {
    float y;
    float upness;
    std::uint64_t solid;
};
std::vector<Span> pairSpans(const std::vector<LineHit>& down, const std::vector<LineHit>& up, float top);

// The box that holds every solid, non-moving collider of the scene (roughly: collider
// extents from their transforms), with a margin.
Bounds sceneBounds(Engine& engine, float margin = 0.5f);

}  // namespace hc::nav
