#pragma once
// Geometry helpers for the meshes made by code: transforms, colours, lofts along a path
// of rings, revolved profiles, and a builder that also paints texture coordinates.
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/mesh.hpp"

namespace hc::content::shape {

using glm::mat4;
using glm::vec2;
using glm::vec3;
using glm::vec4;

vec4 rgb(uint32_t hex, float alpha = 1.0f);

mat4 T(const vec3& t);
mat4 S(const vec3& s);
inline mat4 S(float s) {
    return S(vec3(s));
}
mat4 Rx(float degrees);
mat4 Ry(float degrees);
mat4 Rz(float degrees);
// Rotation turning +z onto `dir`.
mat4 aim(const vec3& dir);

// One cross-section of a loft: an ellipse in the plane perpendicular to z at `centre`
// (its x radius `rx`, y radius `ry`). A ring with both radii 0 is a point (a tip).
struct Ring {
    vec3 centre;
    float rx, ry;
};
// Skin over the rings in order (they should advance along +z). `jitter` roughens the
// outline by up to that fraction of the radius (a shaggy coat), deterministic in `seed`.
// Open ends are closed with flat caps.
Mesh loft(const std::vector<Ring>& rings, int segments, float jitter = 0.0f, uint32_t seed = 0);

// Revolved profile around y: points (radius, y) from top to bottom along the outside.
// Caps close the ends that do not reach the axis.
Mesh lathe(const std::vector<vec2>& profile, int segments, bool capTop = true, bool capBottom = true);

// A flat polygon (counter-clockwise in xy) extruded along z by `depth`, centred on z = 0.
Mesh extrude(const std::vector<vec2>& outline, float depth);

// Drops zero-area triangles and gives each face its own vertices with the face normal:
// the faceted low-poly look, with unit normals everywhere.
Mesh finish(const Mesh& m);

// Appends parts with a colour; texture coordinates from a function of the final position.
class Sculpt {
  public:
    using UvFn = std::function<vec2(const vec3&)>;
    // `wrapU`: u runs around a seam (a body's underside); triangles straddling it get u + 1
    // on the low side so repeat-wrapping samples across the seam instead of the whole row.
    Sculpt& add(const Mesh& part, const mat4& transform, const UvFn& uv, bool wrapU = false,
                const vec4& colour = vec4(1.0f));
    // Keeps the part's own texture coordinates.
    Sculpt& add(const Mesh& part, const mat4& transform = mat4(1.0f), const vec4& colour = vec4(1.0f));
    Mesh build() const { return finish(mesh_); }

  private:
    Mesh mesh_;
};

}  // namespace hc::content::shape
