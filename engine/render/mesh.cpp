/*
 * Generates indexed triangle meshes and reshapes, recolours, shades and combines them. The round
 * shapes other than the icosphere describe a profile from top to bottom and let lathe revolve it
 * around y, while box, plane and quad place their vertices directly. flatShaded and smoothShaded
 * rebuild normals from triangle geometry through faceNormal, so both rely on counter-clockwise
 * winding. MeshBuilder copies finished parts into one mesh, shifting their indices past the
 * vertices already there.
 */
#include "engine/render/mesh.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

namespace hc {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// One point of a revolved profile: distance from the y axis, height, outward normal in
// the (radial, y) plane, and v texture coordinate.
struct ProfilePoint {
    float radius;
    float y;
    glm::vec2 normal;
    float v;
};

// Revolves `profile` (ordered top to bottom along the outside) around y. Consecutive
// points are joined into quads; rings of radius 0 collapse into triangle fans.
void lathe(Mesh& out, const std::vector<ProfilePoint>& profile, int segments) {
    // Indices start after the existing vertices, so cylinder and cone can lathe caps and sides
    // into the same mesh.
    const uint32_t base = static_cast<uint32_t>(out.vertices.size());
    // Each ring has one vertex more than it has segments: the last repeats the first position but
    // carries u = 1 instead of 0, so the texture does not run backwards across the closing quad.
    const uint32_t ringSize = static_cast<uint32_t>(segments + 1);
    for (const ProfilePoint& p : profile) {
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            // The angle starts at +z and turns towards +x, so a quarter turn (u = 0.25) lands on
            // +x. The winding of the triangles below depends on this direction.
            const float phi = u * 2.0f * kPi;
            const float sx = std::sin(phi), cz = std::cos(phi);
            Vertex v;
            v.position = {p.radius * sx, p.y, p.radius * cz};
            v.normal = glm::normalize(glm::vec3(p.normal.x * sx, p.normal.y, p.normal.x * cz));
            v.uv = {u, p.v};
            out.vertices.push_back(v);
        }
    }
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
        const bool topCollapsed = profile[i].radius <= 0.0f;
        const bool bottomCollapsed = profile[i + 1].radius <= 0.0f;
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            // a and d lie on the upper ring, b and c below them. With 3 segments, base 0, i = 1
            // and s = 2, ringSize is 4 and the corners are a = 6, b = 10, c = 11, d = 7.
            const uint32_t a = base + static_cast<uint32_t>(i) * ringSize + s;
            const uint32_t b = a + ringSize;
            const uint32_t c = b + 1;
            const uint32_t d = a + 1;
            // On a collapsed lower ring b and c are the same point, and on a collapsed upper ring
            // a and d are, so the triangle holding both would have no area and is left out.
            if (!bottomCollapsed) out.indices.insert(out.indices.end(), {a, b, c});
            if (!topCollapsed) out.indices.insert(out.indices.end(), {a, c, d});
        }
    }
}

// Left unnormalised on purpose: smoothShaded sums these vectors, so larger triangles weigh more,
// and flatShaded uses the length to spot degenerate triangles.
glm::vec3 faceNormal(const Mesh& m, size_t tri) {
    const glm::vec3& a = m.vertices[m.indices[tri * 3]].position;
    const glm::vec3& b = m.vertices[m.indices[tri * 3 + 1]].position;
    const glm::vec3& c = m.vertices[m.indices[tri * 3 + 2]].position;
    return glm::cross(b - a, c - a);  // length = twice the area
}

}  // namespace

Bounds Bounds::transformed(const glm::mat4& m) const {
    Bounds out;
    // An empty box must stay empty: its corners sit at plus and minus 1e30, and adding them would
    // produce a huge box that counts as valid.
    if (!valid()) return out;
    // The bits of i choose min or max per axis; i = 5 takes max.x, min.y and max.z. All eight
    // corners are needed because a rotation can make any of them the extreme one. The result
    // encloses the turned box, so it can be looser than bounds taken from the moved vertices.
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner{(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z};
        out.add(glm::vec3(m * glm::vec4(corner, 1.0f)));
    }
    return out;
}

// Counts every vertex, including those no triangle uses. A mesh without vertices gives a box that
// is not valid().
Bounds Mesh::bounds() const {
    Bounds b;
    for (const Vertex& v : vertices) b.add(v.position);
    return b;
}

Mesh& Mesh::tint(const glm::vec4& color) {
    for (Vertex& v : vertices) v.color *= color;
    return *this;
}

namespace mesh {

// Each face has its own four vertices, 24 in total, because corners shared between faces would
// need three different normals.
Mesh box(const glm::vec3& size) {
    Mesh m;
    const glm::vec3 h = size * 0.5f;
    // Normal, then two in-plane axes whose cross product is the normal (keeps CCW winding).
    const glm::vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& f : faces) {
        const uint32_t base = static_cast<uint32_t>(m.vertices.size());
        for (const glm::vec2& c : corners) {
            Vertex v;
            // The unit normal plus or minus both in-plane axes gives a corner of the cube from -1
            // to 1, which the half size then scales. For size (2, 4, 6), the first corner of the
            // +x face is (1, -1, 1) * (1, 2, 3) = (1, -2, 3).
            v.position = (f[0] + f[1] * c.x + f[2] * c.y) * h;
            v.normal = f[0];
            v.uv = c * 0.5f + 0.5f;
            m.vertices.push_back(v);
        }
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return m;
}

// The profile is a half circle from the north pole to the south pole. The defaults give 17 * 11 =
// 187 vertices and 288 triangles, since the two polar bands have one triangle per segment instead
// of two.
Mesh sphere(float radius, int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    std::vector<ProfilePoint> profile;
    for (int r = 0; r <= rings; ++r) {
        const float t = static_cast<float>(r) / static_cast<float>(rings);
        const float theta = t * kPi;
        // The sine of a float pi is not exactly 0, so the poles are set by hand. That puts them
        // right on the axis and makes lathe treat them as collapsed.
        const float s = (r == 0 || r == rings) ? 0.0f : std::sin(theta);
        const float c = std::cos(theta);
        profile.push_back({radius * s, radius * c, {s, c}, 1.0f - t});
    }
    Mesh m;
    lathe(m, profile, segments);
    return m;
}

Mesh icosphere(float radius, int subdivisions) {
    // Every level multiplies the triangles by four, so the cap of 6 limits the mesh to 20 * 4096 =
    // 81920.
    subdivisions = std::clamp(subdivisions, 0, 6);
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::vector<glm::vec3> pts = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                                  {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (glm::vec3& p : pts) p = glm::normalize(p);
    std::vector<glm::uvec3> tris = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                    {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                    {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                    {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    for (int level = 0; level < subdivisions; ++level) {
        // Remembers the vertex made for each edge, so two triangles sharing an edge also share its
        // midpoint and the surface stays connected. One level takes the 12 starting points to 42,
        // one more for each of the 30 edges.
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> midpoints;
        auto mid = [&](uint32_t a, uint32_t b) {
            // Neighbouring triangles walk a shared edge in opposite directions; sorting the pair
            // makes both find the same entry.
            const auto key = std::minmax(a, b);
            auto it = midpoints.find(key);
            if (it != midpoints.end()) return it->second;
            // Normalising lifts the midpoint from the flat edge onto the unit sphere; without it,
            // subdividing would leave the icosahedron's shape unchanged.
            pts.push_back(glm::normalize(pts[a] + pts[b]));
            const uint32_t id = static_cast<uint32_t>(pts.size() - 1);
            midpoints.emplace(key, id);
            return id;
        };
        std::vector<glm::uvec3> next;
        next.reserve(tris.size() * 4);
        for (const glm::uvec3& f : tris) {
            const uint32_t ab = mid(f.x, f.y), bc = mid(f.y, f.z), ca = mid(f.z, f.x);
            // Three corner triangles and the middle one, each keeping the winding of the parent.
            next.insert(next.end(), {{f.x, ab, ca}, {f.y, bc, ab}, {f.z, ca, bc}, {ab, bc, ca}});
        }
        tris = std::move(next);
    }
    Mesh m;
    for (const glm::vec3& p : pts) {
        Vertex v;
        v.position = p * radius;
        v.normal = p;
        // Here u is 0.5 at +z, whereas lathe puts u = 0 there. The clamp guards asin against a y
        // that rounding has pushed just past 1, which would give NaN.
        v.uv = {0.5f + std::atan2(p.x, p.z) / (2.0f * kPi),
                0.5f + std::asin(std::clamp(p.y, -1.0f, 1.0f)) / kPi};
        m.vertices.push_back(v);
    }
    for (const glm::uvec3& f : tris) {
        // Keep every face wound outward whatever the table's order.
        const bool outward = glm::dot(glm::cross(pts[f.y] - pts[f.x], pts[f.z] - pts[f.x]), pts[f.x]) >= 0.0f;
        // The sphere is centred on the origin, so a corner's own position points outward and the
        // sign of the dot product shows which way the face winds.
        if (outward)
            m.indices.insert(m.indices.end(), {f.x, f.y, f.z});
        else
            m.indices.insert(m.indices.end(), {f.x, f.z, f.y});
    }
    return m;
}

Mesh capsule(float radius, float height, int segments, int capRings) {
    segments = std::max(segments, 3);
    capRings = std::max(capRings, 1);
    // Raising the height to the diameter keeps half from going negative; at the limit the shape is
    // a sphere.
    height = std::max(height, 2.0f * radius);
    const float half = height * 0.5f - radius;  // centre height of each hemisphere
    const float arc = kPi * radius * 0.5f;
    // v follows the distance walked along the outline, so textures are not stretched between caps
    // and side. With radius 0.5 and height 2, half is 0.5 and total about 2.57, which puts the
    // equators at v of about 0.69 and 0.31.
    const float total = 2.0f * arc + 2.0f * half;
    std::vector<ProfilePoint> profile;
    for (int r = 0; r <= capRings; ++r) {  // top cap, pole to equator
        const float theta = static_cast<float>(r) / static_cast<float>(capRings) * kPi * 0.5f;
        const float s = r == 0 ? 0.0f : std::sin(theta), c = std::cos(theta);
        profile.push_back({radius * s, half + radius * c, {s, c}, 1.0f - (theta * radius) / total});
    }
    // With no straight part the two equator rings coincide: start the bottom cap below it.
    for (int r = half > 0.0f ? 0 : 1; r <= capRings; ++r) {  // bottom cap, equator to pole
        // theta carries on from the top cap's quarter turn, so theta * radius already includes the
        // upper arc and only the straight part, 2 * half, is added for v.
        const float theta = kPi * 0.5f + static_cast<float>(r) / static_cast<float>(capRings) * kPi * 0.5f;
        const float s = r == capRings ? 0.0f : std::sin(theta), c = std::cos(theta);
        profile.push_back(
            {radius * s, -half + radius * c, {s, c}, 1.0f - (theta * radius + 2.0f * half) / total});
    }
    Mesh m;
    lathe(m, profile, segments);
    return m;
}

Mesh cylinder(float radius, float height, int segments, bool caps) {
    segments = std::max(segments, 3);
    const float h = height * 0.5f;
    Mesh m;
    // Caps and side are lathed separately so that the rims have two sets of vertices with
    // different normals and show a hard edge. The top cap runs from axis to rim and the bottom cap
    // from rim to axis, the order lathe needs to face them outward.
    if (caps) lathe(m, {{0.0f, h, {0, 1}, 0.5f}, {radius, h, {0, 1}, 1.0f}}, segments);
    lathe(m, {{radius, h, {1, 0}, 1.0f}, {radius, -h, {1, 0}, 0.0f}}, segments);
    if (caps) lathe(m, {{radius, -h, {0, -1}, 1.0f}, {0.0f, -h, {0, -1}, 0.5f}}, segments);
    return m;
}

Mesh cone(float radius, float height, int segments, bool cap) {
    segments = std::max(segments, 3);
    const float h = height * 0.5f;
    // The side runs along (radius, -height) in the profile plane, and (height, radius) is
    // perpendicular to it. Radius 3 and height 4 give the normal (0.8, 0.6).
    const glm::vec2 side = glm::normalize(glm::vec2(height, radius));
    Mesh m;
    // The apex is a whole ring of vertices at one point, each with the normal of its own
    // direction, so the shading stays round up to the tip.
    lathe(m, {{0.0f, h, side, 1.0f}, {radius, -h, side, 0.0f}}, segments);
    if (cap) lathe(m, {{radius, -h, {0, -1}, 1.0f}, {0.0f, -h, {0, -1}, 0.5f}}, segments);
    return m;
}

Mesh plane(const glm::vec2& size, int divisionsX, int divisionsZ) {
    divisionsX = std::max(divisionsX, 1);
    divisionsZ = std::max(divisionsZ, 1);
    Mesh m;
    for (int j = 0; j <= divisionsZ; ++j) {
        for (int i = 0; i <= divisionsX; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(divisionsX);
            const float w = static_cast<float>(j) / static_cast<float>(divisionsZ);
            Vertex v;
            // size.y is the extent along z, as the plane lies flat.
            v.position = {(u - 0.5f) * size.x, 0.0f, (w - 0.5f) * size.y};
            v.normal = {0, 1, 0};
            // v falls as z grows, so the top of a texture lies along the -z edge.
            v.uv = {u, 1.0f - w};
            m.vertices.push_back(v);
        }
    }
    const uint32_t row = static_cast<uint32_t>(divisionsX + 1);
    for (uint32_t j = 0; j < static_cast<uint32_t>(divisionsZ); ++j) {
        for (uint32_t i = 0; i < static_cast<uint32_t>(divisionsX); ++i) {
            // With divisionsX = 2 a row has 3 vertices, so the quad at j = 1, i = 0 uses p00 = 3,
            // p10 = 4, p01 = 6 and p11 = 7. Both triangles are ordered to face +y.
            const uint32_t p00 = j * row + i, p10 = p00 + 1, p01 = p00 + row, p11 = p01 + 1;
            m.indices.insert(m.indices.end(), {p00, p11, p10, p00, p01, p11});
        }
    }
    return m;
}

Mesh torus(float majorRadius, float minorRadius, int majorSegments, int minorSegments) {
    majorSegments = std::max(majorSegments, 3);
    minorSegments = std::max(minorSegments, 3);
    std::vector<ProfilePoint> profile;
    // The tube's cross-section, walked so that the outer equator runs downward.
    for (int k = 0; k <= minorSegments; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(minorSegments);
        // psi decreases so that the outer side runs downward and the inner side back up, which
        // makes lathe wind the whole tube outward. The last ring repeats the first position with v
        // = 0 instead of 1, as a texture seam.
        const float psi = kPi * 0.5f - t * 2.0f * kPi;  // start at the top of the tube
        const float c = std::cos(psi), s = std::sin(psi);
        profile.push_back({majorRadius + minorRadius * c, minorRadius * s, {c, s}, 1.0f - t});
    }
    Mesh m;
    lathe(m, profile, majorSegments);
    return m;
}

Mesh quad(const glm::vec2& size) {
    Mesh m;
    const glm::vec2 h = size * 0.5f;
    const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const glm::vec2& c : corners) {
        Vertex v;
        v.position = {c.x * h.x, c.y * h.y, 0.0f};
        v.normal = {0, 0, 1};
        v.uv = c * 0.5f + 0.5f;
        m.vertices.push_back(v);
    }
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
}

// Vertices are copied per corner with their uv and colour, so the result has three vertices per
// triangle and indices that simply count up.
Mesh flatShaded(const Mesh& src) {
    Mesh m;
    const size_t tris = src.triangleCount();
    m.vertices.reserve(tris * 3);
    m.indices.reserve(tris * 3);
    for (size_t t = 0; t < tris; ++t) {
        const glm::vec3 n = faceNormal(src, t);
        const float len = glm::length(n);
        for (int k = 0; k < 3; ++k) {
            Vertex v = src.vertices[src.indices[t * 3 + static_cast<size_t>(k)]];
            if (len > 1e-12f) v.normal = n / len;  // degenerate triangles keep their normals
            m.indices.push_back(static_cast<uint32_t>(m.vertices.size()));
            m.vertices.push_back(v);
        }
    }
    return m;
}

Mesh smoothShaded(const Mesh& src, bool keepUvSeams) {
    // Weld on quantised position (and uv) so seams from generators join up.
    auto q = [](float f) { return static_cast<int64_t>(std::llround(f * 1e4f)); };
    using Key = std::tuple<int64_t, int64_t, int64_t, int64_t, int64_t>;
    // Positions are rounded to steps of 0.0001 before comparing: 0.12341 and 0.12344 both become
    // 1234 and merge. Colour is not part of the key, so where vertices merge, the first one's
    // colour and uv are kept.
    std::map<Key, uint32_t> welded;
    Mesh m;
    std::vector<uint32_t> remap(src.vertices.size());
    for (size_t i = 0; i < src.vertices.size(); ++i) {
        const Vertex& v = src.vertices[i];
        const Key key{q(v.position.x), q(v.position.y), q(v.position.z), keepUvSeams ? q(v.uv.x) : 0,
                      keepUvSeams ? q(v.uv.y) : 0};
        // The index offered is the one the vertex would get if it is new; when the key exists,
        // emplace changes nothing and returns the earlier entry.
        auto [it, inserted] = welded.emplace(key, static_cast<uint32_t>(m.vertices.size()));
        if (inserted) {
            m.vertices.push_back(v);
            m.vertices.back().normal = glm::vec3(0.0f);
        }
        remap[i] = it->second;
    }
    // Normals are shared by position, across uv seams, so seams do not show as creases.
    std::map<std::tuple<int64_t, int64_t, int64_t>, glm::vec3> byPosition;
    // Normals come from the triangles alone and the ones stored in src are ignored. Every triangle
    // adds its area-weighted normal at its three corners.
    for (size_t t = 0; t < src.triangleCount(); ++t) {
        const glm::vec3 n = faceNormal(src, t);
        for (int k = 0; k < 3; ++k) {
            const glm::vec3& p = src.vertices[src.indices[t * 3 + static_cast<size_t>(k)]].position;
            byPosition[{q(p.x), q(p.y), q(p.z)}] += n;
        }
    }
    for (Vertex& v : m.vertices) {
        const glm::vec3 n = byPosition[{q(v.position.x), q(v.position.y), q(v.position.z)}];
        const float len = glm::length(n);
        // Vertices that no triangle uses, or whose face normals cancel out, get straight up
        // instead of a division by zero.
        v.normal = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
    }
    m.indices.reserve(src.indices.size());
    // Triangle count and order stay as in src, even where welding gives a triangle two equal
    // corners.
    for (uint32_t idx : src.indices) m.indices.push_back(remap[idx]);
    return m;
}

}  // namespace mesh

// part must not be this builder's own mesh, since it is read while mesh_ grows. The linear part of
// transform has to be invertible, because the normals go through its inverse.
MeshBuilder& MeshBuilder::append(const Mesh& part, const glm::mat4& transform, const glm::vec4& color) {
    const uint32_t base = static_cast<uint32_t>(mesh_.vertices.size());
    const glm::mat3 linear(transform);
    // Normals need the inverse transpose to stay perpendicular under uneven scaling: with x scaled
    // by 2, the normal direction (1, 1, 0) becomes (0.5, 1, 0), not (2, 1, 0).
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    // A negative determinant, as from scaling x by -1, turns the winding round; swapping two
    // indices below restores it.
    const bool mirrored = glm::determinant(linear) < 0.0f;
    mesh_.vertices.reserve(mesh_.vertices.size() + part.vertices.size());
    for (Vertex v : part.vertices) {
        v.position = glm::vec3(transform * glm::vec4(v.position, 1.0f));
        const glm::vec3 n = normalMatrix * v.normal;
        const float len = glm::length(n);
        v.normal = len > 1e-12f ? n / len : v.normal;
        v.color *= color;
        mesh_.vertices.push_back(v);
    }
    // The bound skips an incomplete triangle at the end of the index list.
    for (size_t t = 0; t + 2 < part.indices.size(); t += 3) {
        // Part indices count from 0, so they are shifted past the earlier vertices: after a
        // 24-vertex box, index 2 becomes 26.
        const uint32_t a = base + part.indices[t], b = base + part.indices[t + 1],
                       c = base + part.indices[t + 2];
        if (mirrored)
            mesh_.indices.insert(mesh_.indices.end(), {a, c, b});
        else
            mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }
    return *this;
}

}  // namespace hc
