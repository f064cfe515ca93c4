/*
 * Checks generated meshes, the mesh builder, bounds and the mesh library by their geometry alone,
 * opening no window. A table of shapes drives one broad test, and flags in each row switch off the
 * checks that shape is not expected to meet. The other tests pin down exact counts, flat and
 * smooth shading, transformed parts, and which source answers a bounds lookup.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/mesh.hpp"
#include "engine/render/render_components.hpp"

namespace hc {
namespace {

struct ShapeCase {
    std::string name;
    // Called inside the test loop after the trace is set, so a failure while building is reported
    // under the shape's name.
    std::function<Mesh()> make;
    glm::vec3 size;  // expected bounds size
    bool closed;     // watertight surface
    bool convex;     // every normal points away from the centre
    // When false, only the centre check is skipped. A three-sided ring of radius 1 reaches 1 one
    // way and 0.5 the other, so its bounds sit 0.25 off the origin.
    bool centred = true;
};

// Rounds to steps of 1e-4 so that corners differing only by float noise, uv or normal share a key:
// 0.5 and 0.50001 both give 5000. Integer tuples also supply the ordering that std::map needs.
std::tuple<int64_t, int64_t, int64_t> key(const glm::vec3& p) {
    return {std::llround(p.x * 1e4), std::llround(p.y * 1e4), std::llround(p.z * 1e4)};
}

// Ring counts of 8, 12 and 16 are multiples of four, so a ring with a vertex on one axis has them
// on both and spans the full diameter. Capsule height includes the caps: 3.0 gives a y size of 3,
// while 0.2 with radius 0.5 cannot go below two radii and gives 1.
std::vector<ShapeCase> shapes() {
    return {
        {"box",
         [] {
             return mesh::box({2, 1, 3});
         },
         {2, 1, 3},
         true,
         true},
        {"uv sphere", [] { return mesh::sphere(0.5f, 12, 8); }, {1, 1, 1}, true, true},
        // Clamped to 3 segments and 2 rings: a double triangular pyramid.
        {"sphere with too few segments",
         [] { return mesh::sphere(1.0f, 0, 0); },
         {std::sqrt(3.0f), 2, 1.5f},
         true,
         true,
         false},
        {"icosphere", [] { return mesh::icosphere(1.0f, 2); }, {2, 2, 2}, true, true},
        {"capsule", [] { return mesh::capsule(0.5f, 3.0f, 12, 3); }, {1, 3, 1}, true, true},
        {"capsule shorter than its caps",
         [] { return mesh::capsule(0.5f, 0.2f, 8, 2); },
         {1, 1, 1},
         true,
         true},
        {"cylinder", [] { return mesh::cylinder(0.5f, 2.0f, 8); }, {1, 2, 1}, true, true},
        {"open cylinder", [] { return mesh::cylinder(0.5f, 2.0f, 8, false); }, {1, 2, 1}, false, true},
        {"cone", [] { return mesh::cone(1.0f, 2.0f, 12); }, {2, 2, 2}, true, true},
        {"plane",
         [] {
             // The plane lies flat in xz, so its second size is expected along z; its border edges
             // have no neighbour, hence not closed.
             return mesh::plane({4, 6}, 3, 2);
         },
         {4, 0, 6},
         false,
         false},
        {"torus", [] { return mesh::torus(1.0f, 0.25f, 16, 8); }, {2.5f, 0.5f, 2.5f}, true, false},
        {"quad",
         [] {
             return mesh::quad({2, 1});
         },
         {2, 1, 0},
         false,
         false},
    };
}

TEST(MeshGenerators, ShapesAreWellFormedWoundOutwardAndSized) {
    for (const ShapeCase& c : shapes()) {
        SCOPED_TRACE(c.name);
        const Mesh m = c.make();
        ASSERT_FALSE(m.vertices.empty());
        ASSERT_GT(m.triangleCount(), 0u);
        ASSERT_EQ(m.indices.size() % 3, 0u);
        // Must come before the loops below, which use the indices to look up vertices unchecked.
        for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
        for (const Vertex& v : m.vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);

        const Bounds b = m.bounds();
        EXPECT_NEAR(b.size().x, c.size.x, 1e-4f);
        EXPECT_NEAR(b.size().y, c.size.y, 1e-4f);
        EXPECT_NEAR(b.size().z, c.size.z, 1e-4f);
        if (c.centred) {
            EXPECT_NEAR(glm::length(b.center()), 0.0f, 1e-4f);
        }

        int badWinding = 0, inward = 0;
        std::map<std::pair<std::tuple<int64_t, int64_t, int64_t>, std::tuple<int64_t, int64_t, int64_t>>, int>
            edges;
        for (size_t t = 0; t < m.triangleCount(); ++t) {
            const Vertex* v[3];
            for (int k = 0; k < 3; ++k) v[k] = &m.vertices[m.indices[t * 3 + static_cast<size_t>(k)]];
            // The cross product points to the side from which the corners run counter-clockwise,
            // and its length is twice the triangle's area.
            const glm::vec3 face =
                glm::cross(v[1]->position - v[0]->position, v[2]->position - v[0]->position);
            ASSERT_GT(glm::length(face), 1e-9f) << "degenerate triangle " << t;
            // Front faces (counter-clockwise) must agree with the vertex normals.
            if (glm::dot(face, v[0]->normal + v[1]->normal + v[2]->normal) <= 0.0f) ++badWinding;
            // Position serves as the outward direction from the origin, which works for the
            // off-centre sphere too because the origin is still inside it. The small slack absorbs
            // rounding.
            if (c.convex)
                for (auto* p : v)
                    if (glm::dot(p->normal, p->position) < -1e-4f) ++inward;
            // Records the edges 0-1, 1-2 and 2-0 in winding order; the modulo closes the loop.
            for (int k = 0; k < 3; ++k) edges[{key(v[k]->position), key(v[(k + 1) % 3]->position)}]++;
        }
        EXPECT_EQ(badWinding, 0);
        EXPECT_EQ(inward, 0);
        if (c.closed) {
            // Watertight and consistently wound: every directed edge appears once and its
            // reverse once (uv seams and pole vertices are welded by position).
            int unmatched = 0;
            // Neighbours wound alike walk their shared edge in opposite directions. A missing
            // reverse means a hole, and a count above one means a flipped or doubled triangle.
            for (const auto& [e, count] : edges)
                if (count != 1 || !edges.count({e.second, e.first})) ++unmatched;
            EXPECT_EQ(unmatched, 0);
        }
    }
}

TEST(MeshGenerators, PlaneSubdivisionsAndBoxCounts) {
    // 4 by 3 cells need 5 by 4 grid points, and each cell is two triangles.
    const Mesh p = mesh::plane({10, 10}, 4, 3);
    EXPECT_EQ(p.vertices.size(), 5u * 4u);
    EXPECT_EQ(p.triangleCount(), 4u * 3u * 2u);
    const Mesh b = mesh::box();
    EXPECT_EQ(b.vertices.size(), 24u);  // hard edges: four corners per face
    EXPECT_EQ(b.triangleCount(), 12u);
}

TEST(MeshGenerators, FlatShadingSplitsVerticesAndSmoothingRestoresRoundNormals) {
    const Mesh sphere = mesh::sphere(1.0f, 16, 10);
    const Mesh flat = mesh::flatShaded(sphere);
    // The loop below reads vertices in threes without going through the indices, so there must be
    // one vertex per index.
    ASSERT_EQ(flat.vertices.size(), flat.indices.size());
    EXPECT_EQ(flat.triangleCount(), sphere.triangleCount());
    for (size_t t = 0; t < flat.triangleCount(); ++t) {
        const Vertex& a = flat.vertices[t * 3];
        const glm::vec3 face = glm::normalize(glm::cross(flat.vertices[t * 3 + 1].position - a.position,
                                                         flat.vertices[t * 3 + 2].position - a.position));
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(glm::dot(flat.vertices[t * 3 + static_cast<size_t>(k)].normal, face), 1.0f, 1e-4f);
    }
    const Mesh smooth = mesh::smoothShaded(flat);
    EXPECT_LT(smooth.vertices.size(), flat.vertices.size());
    // On a sphere about the origin the exact normal is the normalized position. Averaged facet
    // normals only approximate it, and 0.98 allows about 11 degrees.
    for (const Vertex& v : smooth.vertices) EXPECT_GT(glm::dot(v.normal, glm::normalize(v.position)), 0.98f);
}

TEST(MeshBuilder, AppendsTransformedColouredPartsAndKeepsMirroredPartsFrontFacing) {
    MeshBuilder b;
    b.append(mesh::box(), glm::translate(glm::mat4(1.0f), {2, 0, 0}), {1, 0, 0, 1});
    // A mirrored, squashed part: winding must be flipped back and normals stay unit.
    b.append(mesh::cone(0.5f, 1.0f, 8), glm::scale(glm::mat4(1.0f), {-1, 0.5f, 2}), {0, 1, 0, 1});
    const Mesh m = std::move(b).build();
    const Bounds bounds = m.bounds();
    // The mirrored cone spans -0.5 to 0.5 in x and, doubled, -1 to 1 in z; the box moved by 2 ends
    // at 2.5.
    EXPECT_NEAR(bounds.min.x, -0.5f, 1e-4f);
    EXPECT_NEAR(bounds.max.x, 2.5f, 1e-4f);
    EXPECT_NEAR(bounds.min.z, -1.0f, 1e-4f);
    // Parts keep their append order, so the first vertex is the box's red and the last the cone's
    // green.
    EXPECT_EQ(m.vertices.front().color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(m.vertices.back().color, glm::vec4(0, 1, 0, 1));
    for (size_t t = 0; t < m.triangleCount(); ++t) {
        const Vertex& a = m.vertices[m.indices[t * 3]];
        const Vertex& bb = m.vertices[m.indices[t * 3 + 1]];
        const Vertex& c = m.vertices[m.indices[t * 3 + 2]];
        const glm::vec3 face = glm::cross(bb.position - a.position, c.position - a.position);
        // The cone's scale has determinant -1 * 0.5 * 2 = -1, which reverses orientation; without
        // swapped winding its faces would give a negative dot here.
        EXPECT_GT(glm::dot(face, a.normal + bb.normal + c.normal), 0.0f) << "triangle " << t;
        EXPECT_NEAR(glm::length(a.normal), 1.0f, 1e-4f);
    }
}

TEST(MeshBounds, TransformedBoxAndEmptyBounds) {
    Bounds b;
    EXPECT_FALSE(b.valid());
    // Bounds with no points report zero size, and transforming them must not make them valid.
    EXPECT_EQ(b.size(), glm::vec3(0.0f));
    EXPECT_FALSE(b.transformed(glm::mat4(1.0f)).valid());
    b.add({-1, -1, -1});
    b.add({1, 1, 1});
    const Bounds r = b.transformed(glm::rotate(glm::mat4(1.0f), glm::radians(45.0f), {0, 1, 0}));
    // A corner at (1, 1) in xz turns onto an axis at distance sqrt(2), so x grows to about 2.83
    // while y, the rotation axis, stays 2.
    EXPECT_NEAR(r.size().x, 2.0f * std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(r.size().y, 2.0f, 1e-4f);
}

// A box known ahead answers without making the mesh, until a mesh or maker replaces the name.
TEST(MeshLibraryBounds, AKnownBoxStandsInForTheMeshUntilTheNameIsGivenAnother) {
    int made = 0;
    // Each maker counts its runs in the shared counter; side is captured by value because the
    // parameter is gone when the inner lambda runs.
    auto maker = [&made](float side) {
        return [&made, side] {
            ++made;
            return std::make_shared<const Mesh>(mesh::box(glm::vec3(side)));
        };
    };
    Bounds known;
    known.add({-3, -3, -3});
    known.add({3, 3, 3});
    MeshLibrary::addMaker("known box test", maker(1.0f));
    MeshLibrary::addBounds("known box test", known);
    // The maker's box would give 0.5, so 3 shows that the known box answered.
    EXPECT_EQ(MeshLibrary::bounds("known box test").max, known.max);
    EXPECT_EQ(made, 0);

    MeshLibrary::addMaker("known box test", maker(2.0f));
    // A side of 2 gives a maximum of 1, and one run in total means the first maker was never
    // called.
    EXPECT_EQ(MeshLibrary::bounds("known box test").max, glm::vec3(1.0f));
    EXPECT_EQ(made, 1);

    MeshLibrary::addBounds("known box test", known);
    MeshLibrary::add("known box test", std::make_shared<const Mesh>(mesh::box(glm::vec3(4.0f))));
    // The ready mesh of side 4 gives 2, displacing the known box's 3.
    EXPECT_EQ(MeshLibrary::bounds("known box test").max, glm::vec3(2.0f));
    EXPECT_FALSE(MeshLibrary::bounds("no such mesh").valid());
}

}  // namespace
}  // namespace hc
