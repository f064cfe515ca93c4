/*
 * Answers the navigation grid's questions about solid geometry by casting lines through physics,
 * over a bare physics world or the running scene, and works out the box a grid of that scene
 * should cover. For a column, a probe casts the same vertical line once down and once up, gives
 * each hit a key for its solid, and hands both lists to pairSpans, which joins them into spans. No
 * results are kept between calls, so the answers follow the physics state at the moment of asking.
 */
#include "engine/nav/nav_physics.hpp"

#include <algorithm>
#include <limits>

#include "engine/core/engine.hpp"
#include "engine/physics/physics_components.hpp"

namespace hc::nav {

// Only a reference to the world is held, so the world must outlive the probe.
WorldProbe::WorldProbe(const physics::World& world) : world_(world) {
    filter_.hitTriggers = false;
    filter_.hitDynamic = false;
    filter_.hitControllers = false;
}

// With a table hit at 0.8 going down and 0.75 going up, the span is 0.8 to 0.75; without the
// upward hit its bottom would be 0.78.
std::vector<Span> pairSpans(const std::vector<LineHit>& down, const std::vector<LineHit>& up, float top) {
    std::vector<Span> out;
    for (const LineHit& d : down) {
        Span s{d.y, d.y - 0.02f, d.upness};
        for (const LineHit& u : up)
            if (u.solid == d.solid) s.bottom = std::min(u.y, d.y);
        out.push_back(s);
    }
    for (const LineHit& u : up) {
        bool seen = false;
        for (const LineHit& d : down) seen = seen || d.solid == u.solid;
        // An upness of 0 marks a vertical face, so the infinite top is not taken for ground while
        // the bottom still limits the headroom beneath.
        if (!seen) out.push_back({std::numeric_limits<float>::infinity(), u.y, 0.0f});
    }
    (void)top;
    return out;
}

std::vector<Span> WorldProbe::column(float x, float z, float top, float bottom) const {
    auto cast = [&](float from, float to) {
        std::vector<LineHit> hits;
        // Body index and shape id together form the key, so two shapes on one body can become
        // separate spans.
        for (const physics::RayHit& h : world_.lineCastAll({x, from, z}, {x, to, z}, filter_))
            hits.push_back({h.point.y, h.normal.y, (std::uint64_t(h.body.index) << 32) ^ h.shapeUserId});
        return hits;
    };
    return pairSpans(cast(top, bottom), cast(bottom, top), top);
}

std::optional<ProbeHit> WorldProbe::first(glm::vec3 from, glm::vec3 to) const {
    if (auto h = world_.lineCast(from, to, filter_)) return ProbeHit{h->point, h->normal};
    return std::nullopt;
}

std::vector<Span> SceneProbe::column(float x, float z, float top, float bottom) const {
    auto cast = [&](float from, float to) {
        std::vector<LineHit> hits;
        // The collider's address serves only as an identity to match hits within this one call.
        for (const RaycastHit& h : Physics::linecastAll({x, from, z}, {x, to, z}))
            hits.push_back({h.point.y, h.normal.y, reinterpret_cast<std::uintptr_t>(h.collider)});
        return hits;
    };
    return pairSpans(cast(top, bottom), cast(bottom, top), top);
}

std::optional<ProbeHit> SceneProbe::first(glm::vec3 from, glm::vec3 to) const {
    auto hits = Physics::linecastAll(from, to);
    if (hits.empty()) return std::nullopt;
    // Taking the front entry relies on linecastAll listing hits in order from `from`.
    return ProbeHit{hits.front().point, hits.front().normal};
}

Bounds sceneBounds(Engine& engine, float margin) {
    const float inf = std::numeric_limits<float>::infinity();
    // Inverted infinities let the first corner set both limits, and lo.x stays above hi.x if
    // nothing is added.
    glm::vec3 lo(inf), hi(-inf);
    auto add = [&](const GameObject& g, glm::vec3 centre, glm::vec3 half) {
        const Mat4& m = g.localToWorld();
        for (int i = 0; i < 8; ++i) {
            // The three low bits of i pick the signs: i = 5 gives +x, -y, +z. All eight corners
            // are needed because a rotated box can reach furthest with any of them.
            const glm::vec3 c = centre + glm::vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y,
                                                   i & 4 ? half.z : -half.z);
            const glm::vec3 w = glm::vec3(m * glm::vec4(c, 1.0f));
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
        }
    };
    engine.forEachObject(
        [&](GameObject* g) {
            for (Collider* c : g->getComponents<Collider>()) {
                if (!c->enabled() || c->isTrigger) continue;
                if (dynamic_cast<CharacterController*>(c)) continue;
                if (Rigidbody* rb = c->attachedRigidbody(); rb && !rb->isKinematic) continue;
                if (auto* b = dynamic_cast<BoxCollider*>(c))
                    add(*g, c->center, b->size * 0.5f);
                else if (auto* s = dynamic_cast<SphereCollider*>(c))
                    add(*g, c->center, glm::vec3(s->radius));
                else if (auto* k = dynamic_cast<CapsuleCollider*>(c))
                    add(*g, c->center, glm::vec3(std::max(k->radius, k->height * 0.5f)));
                else
                    add(*g, c->center, glm::vec3(1.0f));  // meshes are made about a metre across
            }
        },
        false);
    Bounds b;
    if (lo.x > hi.x) return b;
    b.minX = lo.x - margin;
    b.maxX = hi.x + margin;
    b.minZ = lo.z - margin;
    b.maxZ = hi.z + margin;
    // Rays start above everything, so no top surface is missed from inside its shape.
    b.top = std::min(hi.y + 2.0f, 60.0f);
    b.bottom = lo.y - 0.5f;
    return b;
}

}  // namespace hc::nav
