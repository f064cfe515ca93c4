#pragma once
// CPU-side meshes and procedural generators. No GL here: usable headless, by content code
// building composites (the cat, furniture) and by tests.
//
// Conventions: y is up, shapes are centred on the origin, triangles wind counter-clockwise
// seen from outside (front faces), uvs run 0..1. Vertex colours are display (sRGB) values.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

namespace hc {

struct Vertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
    glm::vec4 color{1.0f};
};

// Axis-aligned box. An empty box (no points added) has min > max and reports !valid().
struct Bounds {
    glm::vec3 min{1e30f};
    glm::vec3 max{-1e30f};

    bool valid() const { return min.x <= max.x && min.y <= max.y && min.z <= max.z; }
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 size() const { return valid() ? max - min : glm::vec3(0.0f); }
    void add(const glm::vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    // The box around this one after an affine transform.
    Bounds transformed(const glm::mat4& m) const;
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  // triangle list

    size_t triangleCount() const { return indices.size() / 3; }
    Bounds bounds() const;
    // Same colour on every vertex (multiplies what is there).
    Mesh& tint(const glm::vec4& color);
};

namespace mesh {

// Generators clamp segment counts to sensible minimums (3 around, 1 along), so no
// parameter yields a broken mesh.
Mesh box(const glm::vec3& size = glm::vec3(1.0f));
// Latitude/longitude sphere: `segments` around, `rings` from pole to pole.
Mesh sphere(float radius = 0.5f, int segments = 16, int rings = 10);
// Icosahedron subdivided `subdivisions` times (0 = 20 faces); evenly spread triangles.
Mesh icosphere(float radius = 0.5f, int subdivisions = 1);
// Along y; `height` is the full height including both caps (at least 2 * radius).
Mesh capsule(float radius = 0.5f, float height = 2.0f, int segments = 16, int capRings = 4);
Mesh cylinder(float radius = 0.5f, float height = 2.0f, int segments = 16, bool caps = true);
// Base at y = -height/2, apex at +height/2.
Mesh cone(float radius = 0.5f, float height = 1.0f, int segments = 16, bool cap = true);
// In the xz plane, facing +y, split into `divisionsX` by `divisionsZ` quads.
Mesh plane(const glm::vec2& size = glm::vec2(10.0f), int divisionsX = 1, int divisionsZ = 1);
// Ring around y in the xz plane.
Mesh torus(float majorRadius = 0.5f, float minorRadius = 0.2f, int majorSegments = 24,
           int minorSegments = 12);
// Quad in the xy plane facing +z, for sprites and billboards.
Mesh quad(const glm::vec2& size = glm::vec2(1.0f));

// Every triangle gets its own three vertices with the face normal: the faceted look.
Mesh flatShaded(const Mesh& m);
// Merges vertices at the same position (and uv, when keepUvSeams) and averages normals.
Mesh smoothShaded(const Mesh& m, bool keepUvSeams = true);

}  // namespace mesh

// Builds composites (a cat from spheres and capsules, a table from boxes) into one mesh.
class MeshBuilder {
  public:
    // Appends `part` moved by `transform`, its vertex colours multiplied by `color`.
    // Mirroring transforms keep the triangles front-facing.
    MeshBuilder& append(const Mesh& part, const glm::mat4& transform = glm::mat4(1.0f),
                        const glm::vec4& color = glm::vec4(1.0f));
    const Mesh& mesh() const { return mesh_; }
    Mesh build() && { return std::move(mesh_); }
    Mesh build() const& { return mesh_; }

  private:
    Mesh mesh_;
};

}  // namespace hc
