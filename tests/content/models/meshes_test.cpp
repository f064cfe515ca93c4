// Every mesh made by code: sound geometry, sensible sizes, and breakables whose pieces make up
// the whole.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <tuple>

#include "content/models/breakable.hpp"
#include "content/models/mesh_catalogue.hpp"
#include "content/models/props.hpp"
#include "content/models/register_models.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_components.hpp"

namespace hc::content {
namespace {

using Key = std::tuple<long, long, long>;
// Rounds a point to whole steps so that positions worked out by slightly different sums can serve
// as equal map keys. With the default step of 0.1 mm, x = 0.12344 divides to 1234.4 and becomes
// 1234. Two close points on either side of a rounding limit still get different keys, so the
// points compared must agree much more closely than one step.
Key quantise(const glm::vec3& p, float step = 1e-4f) {
    return {std::lround(p.x / step), std::lround(p.y / step), std::lround(p.z / step)};
}

// What is wrong with a mesh, or "" when it is sound: triangles, indices in range, finite
// positions, unit normals, no zero-area faces, and a size between a few millimetres and ten
// metres.
std::string faultOf(const Mesh& m) {
    if (m.triangleCount() == 0) return "no triangles";
    if (m.indices.size() % 3) return "index count is not a multiple of 3";
    // Must come before the triangle loop below, which uses the indices to reach into the vertices
    // without a check of its own.
    for (uint32_t i : m.indices)
        if (i >= m.vertices.size()) return "index out of range";
    for (const Vertex& v : m.vertices) {
        // Tested outright because a NaN compares false with any threshold, so the area and size
        // limits further down would let it through.
        if (!std::isfinite(v.position.x) || !std::isfinite(v.position.y) || !std::isfinite(v.position.z))
            return "position not finite";
        if (std::abs(glm::length(v.normal) - 1.0f) > 1e-3f) return "normal not of unit length";
        if (v.color.a <= 0.0f) return "invisible vertex colour";
    }
    for (size_t t = 0; t < m.triangleCount(); ++t) {
        const glm::vec3 a = m.vertices[m.indices[t * 3]].position,
                        b = m.vertices[m.indices[t * 3 + 1]].position,
                        c = m.vertices[m.indices[t * 3 + 2]].position;
        // The length of the cross product is twice the triangle's area. A right triangle with legs
        // of 0.01 mm gives about 1e-10 and passes, while one with two corners in the same place
        // gives 0 and fails.
        if (glm::length(glm::cross(b - a, c - a)) <= 1e-12f) return "zero-area triangle";
    }
    const glm::vec3 size = m.bounds().size();
    // Only the longest side is judged, so a mesh may be very thin in the other directions, as a
    // carpet is.
    const float big = std::max({size.x, size.y, size.z});
    if (big < 0.005f || big > 10.0f) return "implausible size " + std::to_string(big) + " m";
    return "";
}

TEST(ContentModels, EveryRegisteredMeshBuildsSound) {
    registerModels();
    const auto names = modelNames();
    // A set drops repeats, so it comes out smaller than the list as soon as one name occurs twice.
    std::set<std::string> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), names.size()) << "a mesh name is registered twice";
    // Every family is there: 5 types x 9 parts, the accessories with a mesh, the breakables.
    const std::pair<const char*, size_t> families[] = {
        {"cat", 45},      {"hat_", 17},       {"glasses_", 33},    {"collar_", 25},
        {"pendant_", 16}, {"flag_cloth_", 3}, {"vase_", 4 + 4 * 7}};
    for (auto& [prefix, count] : families) {
        size_t n = 0;
        // Searching backwards from position 0 can only match at the start, so this asks whether
        // the name begins with the prefix. It goes by text alone: any new mesh whose name starts
        // with "cat" adds to the 45, and the table has to be changed along with the catalogue.
        for (const std::string& name : names) n += name.rfind(prefix, 0) == 0;
        EXPECT_EQ(n, count) << prefix;
    }
    for (const std::string& name : names) {
        auto m = MeshLibrary::get(name);
        // Stops the test on a missing mesh, because the next line dereferences it.
        ASSERT_TRUE(m) << name;
        EXPECT_EQ(faultOf(*m), "") << name;
    }
}

// The boxes worked out while building are the made meshes' own, to the bit: colliders sized from
// them are the ones the meshes would give.
TEST(ContentModels, EveryMeshsBoxIsKnownAheadExactly) {
    registerModels();
    const auto names = modelNames();
    // The two lists are paired by index, so equal length is required before the loop reads the
    // table, and each entry's name must then match too. A new or reordered mesh fails here until
    // the table follows the order of modelNames().
    ASSERT_EQ(kBakedMeshBoundsCount, names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const BakedBounds& baked = kBakedMeshBounds[i];
        ASSERT_EQ(baked.name, names[i]);
        auto m = MeshLibrary::get(names[i]);
        ASSERT_TRUE(m) << names[i];
        const Bounds made = m->bounds();
        for (int a = 0; a < 3; ++a) {
            // Comparing the bit patterns is stricter than ==, which would take -0.0 and 0.0 for
            // the same value.
            EXPECT_EQ(std::bit_cast<uint32_t>(baked.min[a]), std::bit_cast<uint32_t>(made.min[a]))
                << names[i];
            EXPECT_EQ(std::bit_cast<uint32_t>(baked.max[a]), std::bit_cast<uint32_t>(made.max[a]))
                << names[i];
        }
        // The library's own answer by name must agree with the made mesh as well, not just the
        // table entry.
        const Bounds answered = MeshLibrary::bounds(names[i]);
        EXPECT_EQ(answered.min, made.min) << names[i];
        EXPECT_EQ(answered.max, made.max) << names[i];
    }
}

// Measures each mesh's bounding box against a hand-set range, so a change of shape passes as long
// as the prop keeps its rough size, footing and centring.
TEST(ContentModels, PropsHaveTheirSizeAndStandOnTheFloor) {
    struct Case {
        const char* name;
        glm::vec3 min, max;  // size range in metres
        bool onFloor;        // the lowest point is at y = 0
    };
    const Case cases[] = {
        {"floor_tile", {0.99f, 0.04f, 0.99f}, {1.01f, 0.06f, 1.01f}, false},
        {"wall", {0.99f, 2.4f, 0.1f}, {1.01f, 2.6f, 0.15f}, true},
        {"carpet_rect", {1.9f, 0.005f, 1.3f}, {2.1f, 0.02f, 1.5f}, true},
        {"armchair", {0.7f, 0.7f, 0.7f}, {1.0f, 1.0f, 1.0f}, true},
        {"couch", {1.7f, 0.7f, 0.7f}, {2.1f, 1.0f, 1.0f}, true},
        {"table", {1.1f, 0.7f, 0.7f}, {1.3f, 0.8f, 0.9f}, true},
        {"chair", {0.4f, 0.8f, 0.4f}, {0.55f, 1.0f, 0.55f}, true},
        {"bed", {1.4f, 0.9f, 2.0f}, {1.6f, 1.1f, 2.2f}, true},
        {"bookcase", {0.8f, 1.7f, 0.25f}, {1.0f, 1.9f, 0.4f}, true},
        {"fridge", {0.6f, 1.7f, 0.6f}, {0.8f, 1.9f, 0.8f}, true},
        {"tv", {0.9f, 0.7f, 0.05f}, {1.2f, 0.9f, 0.3f}, true},
        {"trash_can", {0.25f, 0.4f, 0.25f}, {0.4f, 0.55f, 0.4f}, true},
        {"vase_1", {0.1f, 0.35f, 0.1f}, {0.2f, 0.45f, 0.2f}, true},
        {"plate_food", {0.2f, 0.03f, 0.2f}, {0.3f, 0.1f, 0.3f}, true},
        {"fish", {0.05f, 0.08f, 0.2f}, {0.2f, 0.2f, 0.35f}, true},
        {"mouse_toy", {0.04f, 0.03f, 0.08f}, {0.1f, 0.1f, 0.18f}, true},
        {"mouse_giant", {0.15f, 0.12f, 0.3f}, {0.35f, 0.3f, 0.6f}, true},
        {"person_0", {0.5f, 1.65f, 0.2f}, {0.9f, 1.9f, 0.5f}, true},
        {"tree", {1.5f, 2.5f, 1.5f}, {3.0f, 3.5f, 3.0f}, true},
        {"slide", {0.5f, 1.4f, 2.0f}, {0.8f, 2.1f, 2.5f}, true},
        {"trampoline_ground", {1.4f, 0.1f, 1.4f}, {1.7f, 0.2f, 1.7f}, true},
        {"carousel_base", {4.0f, 2.4f, 4.0f}, {4.8f, 2.8f, 4.8f}, true},
        {"kennel", {0.8f, 0.8f, 0.9f}, {1.4f, 1.2f, 1.3f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name decides the maker: props are tried first and the rest go to the breakables. A
        // misspelt name ends in makeWhole, which throws std::out_of_range, so it can't pass
        // unnoticed.
        const Mesh m = props::known(c.name) ? props::make(c.name) : breakable::makeWhole(c.name);
        const Bounds b = m.bounds();
        const glm::vec3 s = b.size();
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(s[k], c.min[k]) << "axis " << k;
            EXPECT_LE(s[k], c.max[k]) << "axis " << k;
        }
        if (c.onFloor) {
            EXPECT_NEAR(b.min.y, 0.0f, 0.01f);
        }
        // The allowance grows with the width but never falls below 5 cm: a toy mouse 0.1 m wide
        // may be off by 0.05 m, a carousel 4.4 m wide by 0.22 m. Only x is checked, not depth.
        EXPECT_NEAR(b.center().x, 0.0f, 0.05f * std::max(1.0f, s.x)) << "centred across";
    }
    // A giant mouse is a big version of the toy one.
    EXPECT_GT(props::make("mouse_giant").bounds().size().z,
              3.0f * props::make("mouse_toy").bounds().size().z);
}

// Tallies the faces of the whole, then puts each piece back in its place and ticks off the faces
// it brings. A face left at 0 was lost and one above 1 was given to two pieces. The combined
// bounding box is compared at the end.
TEST(ContentModels, BrokenPiecesMakeUpTheWhole) {
    for (const std::string& name : breakable::names()) {
        SCOPED_TRACE(name);
        const int n = breakable::shardCount(name);
        if (name.rfind("vase_", 0) == 0) {
            EXPECT_GE(n, 5);
            EXPECT_LE(n, 8);
        }
        EXPECT_GE(n, 5);
        const Mesh whole = breakable::makeWhole(name);
        // Every face of the whole reappears in exactly one piece, at the piece's place.
        std::map<Key, int> faces;
        for (size_t t = 0; t < whole.triangleCount(); ++t) {
            glm::vec3 c(0.0f);
            for (int k = 0; k < 3; ++k)
                c += whole.vertices[whole.indices[t * 3 + static_cast<size_t>(k)]].position / 3.0f;
            // A face is known by the mean of its corners, which doesn't depend on the corner the
            // triangle starts from or on how vertices are numbered. Each starts at 0, meaning not
            // yet found in a piece.
            faces[quantise(c)] = 0;
        }
        Bounds together;
        for (int k = 0; k < n; ++k) {
            const Mesh piece = breakable::makeShard(name, k);
            EXPECT_EQ(faultOf(piece), "") << "piece " << k;
            // A piece's vertices are relative to its own centre, so this offset is added wherever
            // the piece is compared with the whole.
            const glm::vec3 at = breakable::shardCentre(name, k);
            EXPECT_LT(glm::length(piece.bounds().center()), 0.6f * glm::length(piece.bounds().size()))
                << "piece " << k << " is centred on its own middle";
            for (size_t t = 0; t < piece.triangleCount(); ++t) {
                glm::vec3 c(0.0f);
                for (int v = 0; v < 3; ++v)
                    c += (piece.vertices[piece.indices[t * 3 + static_cast<size_t>(v)]].position + at) / 3.0f;
                // Faces that close a piece along the break have no match in the whole, so a failed
                // lookup is expected and ignored.
                if (auto it = faces.find(quantise(c)); it != faces.end()) ++it->second;
            }
            together.add(piece.bounds().min + at);
            together.add(piece.bounds().max + at);
            // The collider's points lie on the piece.
            const auto hull = breakable::shardHull(name, k);
            // Four points are the fewest that can enclose a volume.
            EXPECT_GE(hull.size(), 4u);
            const Bounds pb = piece.bounds();
            for (const glm::vec3& p : hull) {
                EXPECT_TRUE(glm::all(glm::greaterThanEqual(p, pb.min - 1e-5f)) &&
                            glm::all(glm::lessThanEqual(p, pb.max + 1e-5f)));
            }
        }
        int missing = 0, doubled = 0;
        for (auto& [key, count] : faces) {
            missing += count == 0;
            doubled += count > 1;
        }
        EXPECT_EQ(missing, 0);
        EXPECT_EQ(doubled, 0);
        // Both corners of the box may be off by less than 0.1 mm, which leaves room for rounding
        // when the offset is added.
        EXPECT_LT(glm::length(together.min - whole.bounds().min), 1e-4f);
        EXPECT_LT(glm::length(together.max - whole.bounds().max), 1e-4f);
    }
    EXPECT_THROW(breakable::makeShard("vase_0", 99), std::out_of_range);
    EXPECT_THROW(breakable::makeWhole("teapot"), std::out_of_range);
}

// Counts how many triangles use each edge. Take one face off a closed tetrahedron and its three
// edges drop from 2 uses to 1, which the odd-count test reports as open.
TEST(ContentModels, BrokenPiecesAreClosedShells) {
    // Each edge of a piece is shared by an even number of its faces (two, or four where two
    // cells of the piece meet only at a corner): no holes at the breaks.
    for (const std::string& name : {std::string("vase_0"), std::string("plate"), std::string("mug")})
        for (int k = 0; k < breakable::shardCount(name); ++k) {
            SCOPED_TRACE(name + " piece " + std::to_string(k));
            const Mesh m = breakable::makeShard(name, k);
            std::map<std::pair<Key, Key>, int> edges;
            for (size_t t = 0; t < m.triangleCount(); ++t)
                for (int e = 0; e < 3; ++e) {
                    // Edges are keyed by position rather than vertex index, because corners at the
                    // same place can be separate vertices, for instance where normals differ.
                    Key a = quantise(m.vertices[m.indices[t * 3 + static_cast<size_t>(e)]].position);
                    Key b =
                        quantise(m.vertices[m.indices[t * 3 + static_cast<size_t>((e + 1) % 3)]].position);
                    // Puts the ends in a fixed order, so that neighbours running along the edge in
                    // opposite directions count towards the same entry.
                    if (b < a) std::swap(a, b);
                    ++edges[{a, b}];
                }
            int open = 0;
            for (auto& [edge, count] : edges) open += count % 2 != 0;
            EXPECT_EQ(open, 0);
        }
}

}  // namespace
}  // namespace hc::content
