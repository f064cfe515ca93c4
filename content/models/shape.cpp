/*
 * Builds the raw geometry that models are assembled from. Loft, lathe and extrude turn rings,
 * profiles or outlines into indexed meshes whose winding depends on the order of the input points.
 * The small matrix helpers place those parts, and Sculpt::add transforms each one and appends it
 * to a single growing mesh, either with its own UVs or with UVs computed from final positions.
 * finish is the separate last pass for a mesh used directly: it drops slivers, then flat shades.
 */
#include "content/models/shape.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace hc::content::shape {

namespace {
constexpr float kPi = 3.14159265358979f;

// Mixes two integers into a repeatable value from 0 to 1 inclusive, so the same seed gives the
// same shape on each run. Only 24 bits are kept because a float holds those exactly.
float hashf(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return static_cast<float>(h & 0xFFFFFF) / 16777215.0f;
}

void addTri(Mesh& m, uint32_t a, uint32_t b, uint32_t c) {
    m.indices.insert(m.indices.end(), {a, b, c});
}

void appendRaw(Mesh& dst, const Mesh& src) {
    // Taken before the insert: the indices of src count from its own first vertex and must be
    // shifted by what dst already held.
    const uint32_t base = static_cast<uint32_t>(dst.vertices.size());
    dst.vertices.insert(dst.vertices.end(), src.vertices.begin(), src.vertices.end());
    for (uint32_t i : src.indices) dst.indices.push_back(base + i);
}

uint32_t addVertex(Mesh& m, const vec3& p, const vec3& n, const vec2& uv) {
    Vertex v;
    v.position = p;
    v.normal = n;
    v.uv = uv;
    m.vertices.push_back(v);
    return static_cast<uint32_t>(m.vertices.size() - 1);
}
}  // namespace

// Reads 0xRRGGBB and scales each byte to 0..1 with no gamma step: 0xFF8000 gives about (1, 0.5,
// 0).
vec4 rgb(uint32_t hex, float alpha) {
    return vec4(static_cast<float>((hex >> 16) & 0xff) / 255.0f,
                static_cast<float>((hex >> 8) & 0xff) / 255.0f, static_cast<float>(hex & 0xff) / 255.0f,
                alpha);
}

// These compose right to left: T(p) * Ry(90) turns the part about its own origin, then moves it.
// The rotations take degrees.
mat4 T(const vec3& t) {
    return glm::translate(mat4(1.0f), t);
}
mat4 S(const vec3& s) {
    return glm::scale(mat4(1.0f), s);
}
mat4 Rx(float d) {
    return glm::rotate(mat4(1.0f), glm::radians(d), vec3(1, 0, 0));
}
mat4 Ry(float d) {
    return glm::rotate(mat4(1.0f), glm::radians(d), vec3(0, 1, 0));
}
mat4 Rz(float d) {
    return glm::rotate(mat4(1.0f), glm::radians(d), vec3(0, 0, 1));
}

// Rotation that carries +z onto dir, with x and y completing a right-handed frame. A zero dir has
// no direction to normalise and gives NaNs.
mat4 aim(const vec3& dir) {
    const vec3 z = glm::normalize(dir);
    // Near vertical, world up is almost parallel to z and their cross product would vanish, so +z
    // stands in as the reference.
    const vec3 up = std::abs(z.y) > 0.99f ? vec3(0, 0, 1) : vec3(0, 1, 0);
    const vec3 x = glm::normalize(glm::cross(up, z));
    const vec3 y = glm::cross(z, x);
    mat4 m(1.0f);
    m[0] = vec4(x, 0);
    m[1] = vec4(y, 0);
    m[2] = vec4(z, 0);
    return m;
}

// Skins a tube through the rings. They must run from low z to high z, or sides and caps face
// inward. Fewer than two rings give an empty mesh, and segments below 3 are raised to 3.
Mesh loft(const std::vector<Ring>& rings, int segments, float jitter, uint32_t seed) {
    Mesh m;
    segments = std::max(segments, 3);
    if (rings.size() < 2) return m;
    const uint32_t stride = static_cast<uint32_t>(segments);
    std::vector<uint32_t> start(rings.size());
    std::vector<bool> point(rings.size());
    for (size_t r = 0; r < rings.size(); ++r) {
        const Ring& ring = rings[r];
        // Both radii must be zero for a ring to collapse into one tip vertex; with only one zero
        // it stays a full, flattened ring. The face loop relies on this flag to know how many
        // vertices follow start[r].
        point[r] = ring.rx <= 0.0f && ring.ry <= 0.0f;
        start[r] = static_cast<uint32_t>(m.vertices.size());
        const float v = static_cast<float>(r) / static_cast<float>(rings.size() - 1);
        if (point[r]) {
            addVertex(m, ring.centre, vec3(0, 0, r == 0 ? -1.0f : 1.0f), {0.5f, v});
            continue;
        }
        for (int s = 0; s < segments; ++s) {
            const float a = static_cast<float>(s) / static_cast<float>(segments) * 2.0f * kPi;
            float k = 1.0f;
            // The hash is shifted by 0.35, so bumps reach further out than in: jitter 0.2 scales
            // the radius between 0.93 and 1.13.
            if (jitter > 0)
                k += jitter *
                     (hashf(seed + static_cast<uint32_t>(r) * 131u, static_cast<uint32_t>(s)) - 0.35f);
            // Counter-clockwise seen from +z, so the faces below wind outward.
            const vec3 off{-std::sin(a) * ring.rx * k, std::cos(a) * ring.ry * k, 0.0f};
            const float len = glm::length(off);
            addVertex(m, ring.centre + off, len > 0 ? off / len : vec3(0, 1, 0),
                      {static_cast<float>(s) / static_cast<float>(segments), v});
        }
    }
    for (size_t r = 0; r + 1 < rings.size(); ++r) {
        for (uint32_t s = 0; s < stride; ++s) {
            // Wraps to the first vertex, since a ring has no duplicate seam column. With 8
            // segments the last face therefore runs from u 0.875 back to 0.
            const uint32_t s1 = (s + 1) % stride;
            // Two tips in a row enclose no surface, so no triangle is made between them.
            if (point[r] && point[r + 1]) continue;
            if (point[r]) {
                addTri(m, start[r], start[r + 1] + s1, start[r + 1] + s);
            } else if (point[r + 1]) {
                addTri(m, start[r] + s, start[r] + s1, start[r + 1]);
            } else {
                const uint32_t a = start[r] + s, b = start[r] + s1, c = start[r + 1] + s1,
                               d = start[r + 1] + s;
                addTri(m, a, b, c);
                addTri(m, a, c, d);
            }
        }
    }
    // Flat caps on open ends.
    auto cap = [&](size_t r, bool front) {
        // A tip is already closed. Otherwise the fan reuses the rim vertices and adds just a
        // centre.
        if (point[r]) return;
        const uint32_t c = addVertex(m, rings[r].centre, vec3(0, 0, front ? 1.0f : -1.0f), {0.5f, 0.5f});
        for (uint32_t s = 0; s < stride; ++s) {
            const uint32_t s1 = (s + 1) % stride;
            if (front)
                addTri(m, c, start[r] + s, start[r] + s1);
            else
                addTri(m, c, start[r] + s1, start[r] + s);
        }
    };
    cap(0, false);
    cap(rings.size() - 1, true);
    return m;
}

// Spins (radius, height) points around y. List the profile from top to bottom: that order makes
// the sides face outward and makes capTop apply to the first point.
Mesh lathe(const std::vector<vec2>& profile, int segments, bool capTop, bool capBottom) {
    Mesh m;
    segments = std::max(segments, 3);
    if (profile.size() < 2) return m;
    // One extra column repeats angle 0 with u = 1, so the texture runs cleanly to the seam; 8
    // segments give 9 vertices per profile point.
    const uint32_t stride = static_cast<uint32_t>(segments + 1);
    for (size_t i = 0; i < profile.size(); ++i) {
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float a = u * 2.0f * kPi;
            const vec3 p{profile[i].x * std::sin(a), profile[i].y, profile[i].x * std::cos(a)};
            addVertex(m, p, glm::normalize(vec3(std::sin(a), 0.0f, std::cos(a))),
                      {u, static_cast<float>(i) / static_cast<float>(profile.size() - 1)});
        }
    }
    for (size_t i = 0; i + 1 < profile.size(); ++i)
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            const uint32_t a = static_cast<uint32_t>(i) * stride + s, b = a + stride, c = b + 1, d = a + 1;
            // Where a profile point lies on the axis its whole row coincides, so the triangle with
            // an edge along that row would have no area and is left out.
            if (profile[i + 1].x > 0) addTri(m, a, b, c);
            if (profile[i].x > 0) addTri(m, a, c, d);
        }
    auto cap = [&](size_t i, bool top) {
        if (profile[i].x <= 0) return;
        const uint32_t c = addVertex(m, {0, profile[i].y, 0}, {0, top ? 1.0f : -1.0f, 0}, {0.5f, 0.5f});
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            const uint32_t a = static_cast<uint32_t>(i) * stride + s;
            if (top)
                addTri(m, c, a, a + 1);
            else
                addTri(m, c, a + 1, a);
        }
    };
    if (capTop) cap(0, true);
    if (capBottom) cap(profile.size() - 1, false);
    return m;
}

// Makes a slab centred on z = 0, reaching depth / 2 each way. The outline must run
// counter-clockwise seen from +z for caps and sides to face out, and it closes itself from last
// point to first.
Mesh extrude(const std::vector<vec2>& outline, float depth) {
    Mesh m;
    const size_t n = outline.size();
    if (n < 3) return m;
    const float h = depth * 0.5f;
    // Caps as fans from the centroid: the outlines used here are star-shaped around it.
    vec2 c(0.0f);
    for (const vec2& p : outline) c += p;
    c /= static_cast<float>(n);
    for (int side = 0; side < 2; ++side) {
        const float z = side == 0 ? h : -h;
        const uint32_t centre = addVertex(m, {c, z}, {0, 0, side == 0 ? 1.0f : -1.0f}, {0.5f, 0.5f});
        const uint32_t base = static_cast<uint32_t>(m.vertices.size());
        for (const vec2& p : outline) addVertex(m, {p, z}, {0, 0, side == 0 ? 1.0f : -1.0f}, p);
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t j = (i + 1) % static_cast<uint32_t>(n);
            if (side == 0)
                addTri(m, centre, base + i, base + j);
            else
                addTri(m, centre, base + j, base + i);
        }
    }
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t j = (i + 1) % static_cast<uint32_t>(n);
        const vec2 a = outline[i], b = outline[j];
        const vec2 e = b - a;
        // For a counter-clockwise outline (e.y, -e.x) points outward: a bottom edge (1, 0) gives
        // (0, -1). The tiny z keeps a repeated point, whose edge is zero, from normalising to NaN.
        const vec3 nrm = glm::normalize(vec3(e.y, -e.x, 0.0f) + vec3(0, 0, 1e-9f));
        // Each side gets four vertices of its own, so its normal is not shared with the caps or
        // neighbouring sides.
        const uint32_t q = addVertex(m, {a, h}, nrm, {0, 0});
        addVertex(m, {b, h}, nrm, {1, 0});
        addVertex(m, {b, -h}, nrm, {1, 1});
        addVertex(m, {a, -h}, nrm, {0, 1});
        addTri(m, q, q + 3, q + 2);
        addTri(m, q, q + 2, q + 1);
    }
    return m;
}

Mesh finish(const Mesh& src) {
    Mesh clean;
    clean.vertices = src.vertices;
    for (size_t t = 0; t < src.triangleCount(); ++t) {
        const vec3& a = src.vertices[src.indices[t * 3]].position;
        const vec3& b = src.vertices[src.indices[t * 3 + 1]].position;
        const vec3& c = src.vertices[src.indices[t * 3 + 2]].position;
        // The cross product's length is twice the triangle's area; near zero it yields no usable
        // face normal, so such triangles go before flat shading. The vertices are all kept, which
        // leaves the remaining indices valid.
        if (glm::length(glm::cross(b - a, c - a)) > 1e-10f)
            clean.indices.insert(clean.indices.end(),
                                 src.indices.begin() + static_cast<std::ptrdiff_t>(t * 3),
                                 src.indices.begin() + static_cast<std::ptrdiff_t>(t * 3 + 3));
    }
    return mesh::flatShaded(clean);
}

Sculpt& Sculpt::add(const Mesh& part, const mat4& transform, const UvFn& uv, bool wrapU, const vec4& colour) {
    MeshBuilder b;
    b.append(part, transform, colour);
    Mesh flat = mesh::flatShaded(b.mesh());
    // Evaluated after the transform, so uv sees positions in the sculpt's space and neighbouring
    // parts can share one projection.
    for (Vertex& v : flat.vertices) v.uv = uv(v.position);
    if (wrapU) {
        // Relies on flat shading having given each triangle three consecutive vertices, so
        // changing one corner's u cannot disturb a neighbour.
        for (size_t t = 0; t + 2 < flat.vertices.size(); t += 3) {
            float lo = 1e9f, hi = -1e9f;
            for (size_t k = 0; k < 3; ++k) {
                lo = std::min(lo, flat.vertices[t + k].uv.x);
                hi = std::max(hi, flat.vertices[t + k].uv.x);
            }
            // A spread above half a turn means the triangle crosses the seam. Corners at 0.95,
            // 0.98 and 0.02 become 0.95, 0.98 and 1.02, instead of squeezing almost the whole
            // texture backwards into one face.
            if (hi - lo > 0.5f)
                for (size_t k = 0; k < 3; ++k)
                    if (flat.vertices[t + k].uv.x < 0.5f) flat.vertices[t + k].uv.x += 1.0f;
        }
    }
    appendRaw(mesh_, flat);
    return *this;
}

// Keeps the part's own UVs and shared vertices, with no flat shading, unlike the overload that
// takes a UvFn.
Sculpt& Sculpt::add(const Mesh& part, const mat4& transform, const vec4& colour) {
    MeshBuilder b;
    b.append(part, transform, colour);
    appendRaw(mesh_, b.mesh());
    return *this;
}

}  // namespace hc::content::shape
