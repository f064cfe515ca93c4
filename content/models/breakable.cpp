/*
 * Turns a table of side profiles into meshes of vases, dishes and a mug, either whole or cut into
 * shards. A profile is swept around the y axis into a grid of thick cells, and a fixed rule on
 * column and row gives each cell to one piece, so no randomness is involved and the same name and
 * index give the same split. The public functions look the design up, check the piece index and
 * run one shared builder, which keeps the cells of the wanted piece and closes them with cut
 * faces. Apart from the constant tables nothing is kept between calls, so asking for a shard's
 * mesh, centre and hull builds it three times.
 */
#include "content/models/breakable.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "content/models/shape.hpp"

namespace hc::content::breakable {

namespace {

using namespace shape;
constexpr float kPi = 3.14159265358979f;

struct Design {
    std::string name;
    std::vector<vec2> profile;  // (radius, y) from the base up to the rim
    // Thickness taken off the radius for the inner surface, and also the height of the inside
    // floor.
    float wall;
    int bands, sectors;
    // When true the base is piece 0 and the wall pieces count from 1; otherwise each base wedge
    // joins the wall piece above it.
    bool separateBase;
    uint32_t glaze, accent, clay;
    int pattern;  // 0 a band, 1 stripes, 2 dotted band, 3 rim only
};

// Built on the first call and constant afterwards, so references to its entries stay valid for a
// Vessel to hold.
const std::vector<Design>& designs() {
    static const std::vector<Design> d = {
        {"vase_0",
         {{0.06f, 0},
          {0.085f, 0.03f},
          {0.1f, 0.08f},
          {0.095f, 0.14f},
          {0.07f, 0.19f},
          {0.05f, 0.22f},
          {0.055f, 0.25f},
          {0.065f, 0.26f}},
         0.008f,
         2,
         3,
         true,
         0x4A78C8,
         0xF4EFE2,
         0xD9B28A,
         0},
        {"vase_1",
         {{0.05f, 0},
          {0.065f, 0.05f},
          {0.07f, 0.15f},
          {0.06f, 0.25f},
          {0.04f, 0.32f},
          {0.035f, 0.36f},
          {0.045f, 0.4f}},
         0.007f,
         2,
         3,
         true,
         0x3FA39A,
         0xE8C547,
         0xE2C6A4,
         1},
        {"vase_2",
         {{0.04f, 0},
          {0.07f, 0.04f},
          {0.1f, 0.12f},
          {0.095f, 0.2f},
          {0.06f, 0.27f},
          {0.04f, 0.3f},
          {0.05f, 0.34f}},
         0.008f,
         2,
         3,
         true,
         0xC8643C,
         0x2E2A28,
         0xE0A070,
         2},
        {"vase_3",
         {{0.07f, 0}, {0.11f, 0.05f}, {0.13f, 0.1f}, {0.12f, 0.15f}, {0.1f, 0.18f}, {0.105f, 0.2f}},
         0.008f,
         2,
         3,
         true,
         0xF2C94C,
         0xE0457B,
         0xE8D2B0,
         2},
        {"plate",
         {{0.06f, 0}, {0.1f, 0.01f}, {0.125f, 0.024f}},
         0.006f,
         1,
         5,
         false,
         0xF8F6F0,
         0x4A78C8,
         0xE8DCC8,
         3},
        {"bowl",
         {{0.05f, 0}, {0.075f, 0.025f}, {0.085f, 0.06f}},
         0.006f,
         1,
         5,
         false,
         0xF8F6F0,
         0xF29CB8,
         0xE8DCC8,
         3},
        {"mug",
         {{0.038f, 0}, {0.042f, 0.05f}, {0.044f, 0.1f}},
         0.006f,
         2,
         3,
         true,
         0xD8453F,
         0xF4EFE2,
         0xE8D2B0,
         0},
    };
    return d;
}

const Design& designOf(const std::string& name) {
    for (const Design& d : designs())
        if (d.name == name) return d;
    throw std::out_of_range("no breakable \"" + name + "\"");
}

constexpr int kAround = 16;

// The walls as a grid of cells: column s around, row i up the profile; row -1 is the base.
struct Vessel {
    const Design& d;
    std::vector<vec2> profile;  // refined
    int rows;

    explicit Vessel(const Design& design) : d(design) {
        // Two steps per profile span keep the silhouette round enough.
        for (size_t i = 0; i + 1 < d.profile.size(); ++i) {
            profile.push_back(d.profile[i]);
            // A midpoint follows each point but the last, so n points give 2(n - 1) rows: the 8 of
            // vase_0 become 15 points and 14 rows.
            profile.push_back((d.profile[i] + d.profile[i + 1]) * 0.5f);
        }
        profile.push_back(d.profile.back());
        rows = static_cast<int>(profile.size()) - 1;
    }

    vec3 outer(int s, int i) const {
        const float a = static_cast<float>(s) / kAround * 2.0f * kPi;
        const vec2 p = profile[static_cast<size_t>(i)];
        return {p.x * std::sin(a), p.y, p.x * std::cos(a)};
    }
    vec3 inner(int s, int i) const {
        const float a = static_cast<float>(s) / kAround * 2.0f * kPi;
        const vec2 p = profile[static_cast<size_t>(i)];
        // The lower limit of half a wall keeps the inner radius positive where a profile is
        // narrower than its wall.
        const float r = std::max(p.x - d.wall, d.wall * 0.5f);
        // Raising the height to at least one wall makes the inner surface start level with the
        // floor centre, so the floor is flat.
        return {r * std::sin(a), std::max(p.y, d.wall), r * std::cos(a)};
    }
    vec3 centreOuter() const { return {0, 0, 0}; }
    vec3 centreInner() const { return {0, d.wall, 0}; }

    // Which piece a cell belongs to; a jagged partition into bands and sectors.
    int owner(int s, int i) const {
        // Neighbour lookups may run past either end of the ring; this brings -1 to 15 and 16 to 0.
        const int wrapS = ((s % kAround) + kAround) % kAround;
        if (i < 0) {
            if (d.separateBase) return 0;
            // Uses row 0 of band 0, the same sum as the wall cell above, so with a single band no
            // cut appears between base and wall.
            return sectorOf(wrapS, 0, 0);
        }
        int band = 0;
        if (d.bands > 1) {
            // The border between bands moves by up to one row from column to column: with 14 rows
            // it falls at row 6, 7 or 8.
            const int split = rows / 2 + ((wrapS * 7) % 3) - 1;
            band = i >= split ? 1 : 0;
        }
        // For vase_0, column 4 of row 7 is in band 1 and sector 1, which gives 1 + 3 + 1 = piece
        // 5.
        return (d.separateBase ? 1 : 0) + band * d.sectors + sectorOf(wrapS, i, band);
    }
    int sectorOf(int s, int i, int band) const {
        const int jag = ((i * 5 + band * 3) % 3) - 1;
        // The row's jag of -1, 0 or 1 makes the vertical cuts zigzag, and the upper band is turned
        // two more columns so that its cuts don't continue those below.
        const int shifted = ((s + jag + band * 2) % kAround + kAround) % kAround;
        // Integer division shares out the 16 columns as evenly as it can: 6, 5 and 5 for three
        // sectors, or 4, 3, 3, 3 and 3 for five.
        return shifted * d.sectors / kAround;
    }
    int pieces() const { return (d.separateBase ? 1 : 0) + d.bands * d.sectors; }

    vec4 glazeAt(int s, int i) const {
        const float y =
            i < 0 ? 0.0f : (profile[static_cast<size_t>(i)].y + profile[static_cast<size_t>(i + 1)].y) * 0.5f;
        const float h = profile.back().y;
        // Height of the cell's middle as a fraction of the whole. In vase_0, rows 5 and 6 lie at
        // about 0.48 and 0.59, so only they take the accent of pattern 0.
        const float f = y / h;
        bool accent = false;
        switch (d.pattern) {
            case 0:
                accent = f > 0.45f && f < 0.62f;
                break;
            case 1:
                accent = (s % 4) == 0 && i >= 0;
                break;
            case 2:
                accent = (f > 0.5f && f < 0.7f) && (s % 2 == 0);
                break;
            default:
                accent = i == rows - 1;
                break;
        }
        return rgb(accent ? d.accent : d.glaze);
    }
};

struct Piece {
    Mesh mesh;
    vec3 centre{0.0f};
};

// Callers may give the corners in either turning direction: the winding is reversed if the face
// would look towards awayFrom, a point inside the cell. Passing the third corner twice draws a
// triangle, as the second half then has no area.
void quad(Mesh& m, const vec3& a, const vec3& b, const vec3& c, const vec3& e, const vec3& awayFrom,
          const vec4& col) {
    vec3 n = glm::cross(b - a, c - a);
    const vec3 mid = (a + b + c + e) * 0.25f;
    const bool flip = glm::dot(n, mid - awayFrom) < 0;
    const vec3 pts[4] = {a, b, c, e};
    const int order[2][6] = {{0, 1, 2, 0, 2, 3}, {0, 2, 1, 0, 3, 2}};
    for (int k : order[flip ? 1 : 0]) {
        Vertex v;
        v.position = pts[k];
        v.color = col;
        // Corners are not shared between triangles, so each cell keeps its own flat colour up to
        // its edge.
        m.indices.push_back(static_cast<uint32_t>(m.vertices.size()));
        m.vertices.push_back(v);
    }
}

// Builds piece `only` (or, with -1, the whole object as one piece).
Piece build(const Design& d, int only) {
    const Vessel v(d);
    Piece p;
    const vec4 clay = rgb(d.clay);
    // With -1 every cell matches, so no neighbour is foreign and the whole object gets no cut
    // faces, only its rim.
    auto mine = [&](int s, int i) { return only < 0 || v.owner(s, i) == only; };
    int cells = 0;
    for (int i = -1; i < v.rows; ++i)
        for (int s = 0; s < kAround; ++s) {
            if (!mine(s, i)) continue;
            ++cells;
            // Wrapping to column 0 reuses exactly the same positions at the seam, which an angle
            // of a full turn would miss by rounding.
            const int s1 = (s + 1) % kAround;
            const vec4 glaze = v.glazeAt(s, i);
            const vec4 inside = glaze * vec4(0.8f, 0.8f, 0.8f, 1.0f);
            if (i < 0) {
                // A wedge of the base: underside, floor inside, and the cut faces where the
                // neighbours belong to other pieces.
                const vec3 o0 = v.outer(s, 0), o1 = v.outer(s1, 0), oc = v.centreOuter();
                const vec3 i0 = v.inner(s, 0), i1 = v.inner(s1, 0), ic = v.centreInner();
                const vec3 centroid = (o0 + o1 + oc + i0 + i1 + ic) / 6.0f;
                quad(p.mesh, oc, o0, o1, o1, centroid, glaze * 0.9f);
                quad(p.mesh, ic, i0, i1, i1, centroid, inside);
                // The piece on the other side draws its own copy of this face when its cells are
                // built, so both shards are closed along the break.
                if (!mine(s, 0)) quad(p.mesh, o0, o1, i1, i0, centroid, clay);
                if (!mine(s1, -1)) quad(p.mesh, oc, o1, i1, ic, centroid, clay);
                if (!mine(s - 1 + kAround, -1)) quad(p.mesh, oc, o0, i0, ic, centroid, clay);
                p.centre += centroid;
                continue;
            }
            const vec3 a = v.outer(s, i), b = v.outer(s1, i), c = v.outer(s1, i + 1), e = v.outer(s, i + 1);
            const vec3 ia = v.inner(s, i), ib = v.inner(s1, i), ic = v.inner(s1, i + 1),
                       ie = v.inner(s, i + 1);
            const vec3 centroid = (a + b + c + e + ia + ib + ic + ie) / 8.0f;
            quad(p.mesh, a, b, c, e, centroid, glaze);
            quad(p.mesh, ia, ib, ic, ie, centroid, inside);
            if (!mine(s1, i)) quad(p.mesh, b, c, ic, ib, centroid, clay);
            if (!mine(s - 1 + kAround, i)) quad(p.mesh, a, e, ie, ia, centroid, clay);
            // The top row has no neighbour above, so its upper face is the real rim and is glazed;
            // the row test must come first, as owner knows nothing of the rim.
            if (i + 1 >= v.rows || !mine(s, i + 1))
                quad(p.mesh, e, c, ic, ie, centroid, i + 1 >= v.rows ? glaze : clay);
            if (!mine(s, i - 1)) quad(p.mesh, a, b, ib, ia, centroid, clay);
            p.centre += centroid;
        }
    // Also guards the division by the cell count below.
    if (cells == 0)
        throw std::out_of_range("breakable \"" + d.name + "\" has no piece " + std::to_string(only));
    p.centre /= static_cast<float>(cells);
    // The whole object keeps its origin at the middle of the foot, while a shard is moved to the
    // mean of its cell centroids. shardCentre returns that offset, which places the shard back in
    // the object.
    if (only < 0) p.centre = vec3(0.0f);
    for (Vertex& vx : p.mesh.vertices) vx.position -= p.centre;
    p.mesh = finish(p.mesh);
    return p;
}

// Needed before build, where a negative index would quietly produce the whole object instead of an
// error.
void checkPiece(const Design& d, int k) {
    const Vessel v(d);
    if (k < 0 || k >= v.pieces())
        throw std::out_of_range("breakable \"" + d.name + "\" has no piece " + std::to_string(k));
}

}  // namespace

const std::vector<std::string>& names() {
    static const std::vector<std::string> n = [] {
        std::vector<std::string> out;
        for (const Design& d : designs()) out.push_back(d.name);
        return out;
    }();
    return n;
}

bool known(const std::string& name) {
    for (const Design& d : designs())
        if (d.name == name) return true;
    return false;
}

int shardCount(const std::string& name) {
    return Vessel(designOf(name)).pieces();
}

std::string shardMeshName(const std::string& name, int k) {
    return name + "_shard_" + std::to_string(k);
}

Mesh makeWhole(const std::string& name) {
    return build(designOf(name), -1).mesh;
}

Mesh makeShard(const std::string& name, int k) {
    const Design& d = designOf(name);
    checkPiece(d, k);
    return build(d, k).mesh;
}

glm::vec3 shardCentre(const std::string& name, int k) {
    const Design& d = designOf(name);
    checkPiece(d, k);
    return build(d, k).centre;
}

std::vector<glm::vec3> shardHull(const std::string& name, int k) {
    const Mesh m = makeShard(name, k);
    // Distinct corners, thinned to a few dozen: plenty for a convex hull of a shard.
    std::map<std::tuple<int, int, int>, glm::vec3> unique;
    for (const Vertex& v : m.vertices) {
        // Corners that round to the same step of 1/2000 on all three axes count as one, and the
        // first one met keeps its exact position.
        const auto key = std::make_tuple(static_cast<int>(std::lround(v.position.x * 2000)),
                                         static_cast<int>(std::lround(v.position.y * 2000)),
                                         static_cast<int>(std::lround(v.position.z * 2000)));
        unique.emplace(key, v.position);
    }
    std::vector<glm::vec3> pts;
    for (auto& [key, p] : unique) pts.push_back(p);
    const size_t cap = 48;
    if (pts.size() <= cap) return pts;
    std::vector<glm::vec3> thin;
    // Takes evenly spaced entries of a list sorted by x, then y, then z: from 100 points it picks
    // indices 0, 2, 4 and so on up to 97.
    for (size_t i = 0; i < cap; ++i) thin.push_back(pts[i * pts.size() / cap]);
    return thin;
}

}  // namespace hc::content::breakable
