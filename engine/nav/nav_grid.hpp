#pragma once
// A navigation grid for a small walker that can jump: standing places sampled from solid
// geometry column by column (several storeys per column), walk links between neighbours,
// jump links up onto ledges and across gaps, drop links off edges, and A* over them.
//
// The core knows nothing of scenes: it asks a Probe for vertical and straight line hits.
// GLM only; deterministic for the same geometry.
#include <glm/glm.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hc::nav {

struct ProbeHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
};

// One solid met by a vertical line: where the line enters it from above and from below.
struct Span {
    float top = 0, bottom = 0;
    float upness = 1;  // the y of the top surface's normal
};

// What the grid asks of the world: solid geometry only (no triggers, nothing that moves).
class Probe {
  public:
    virtual ~Probe() = default;
    // Every solid on the vertical line at (x, z) between the heights `top` and `bottom`.
    virtual std::vector<Span> column(float x, float z, float top, float bottom) const = 0;
    // The first solid hit on the segment, if any.
    virtual std::optional<ProbeHit> first(glm::vec3 from, glm::vec3 to) const = 0;
};

struct Settings {
    float cell = 0.1f;          // metres between samples
    float agentRadius = 0.18f;  // places closer than this to an edge or a wall are not stood on
    float agentHeight = 0.45f;  // headroom a place needs
    float stepHeight = 0.12f;   // climbed by walking
    float maxSlope = 50.0f;     // degrees; steeper surfaces are walls
    float jumpUp = 1.25f;       // highest ledge above the feet a jump reaches
    float jumpAcross = 0.5f;    // widest gap (edge to edge) a standing jump crosses on the level
    float dropDown = 3.0f;      // deepest drop walked off an edge
};

struct Bounds {
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
    float top = 5.0f, bottom = -1.0f;  // the columns are sampled between these heights
};

enum class LinkKind : std::uint8_t { Walk, Jump, Drop };

struct Link {
    std::uint32_t to = 0;
    LinkKind kind = LinkKind::Walk;
    float cost = 0;
};

struct Node {
    glm::vec3 position{0.0f};  // on the surface
    std::int32_t cx = 0, cz = 0;
    float clearance = 0;  // metres to the nearest wall on its own storey (drops do not count)
    bool usable = false;  // clear enough to stand on
};

struct PathStep {
    glm::vec3 position{0.0f};
    LinkKind kind = LinkKind::Walk;  // how this step is reached from the one before
    std::uint32_t node = 0;
};

struct Path {
    std::vector<PathStep> steps;  // the first is the start place
    float cost = 0;
    bool found() const { return !steps.empty(); }
};

inline constexpr std::uint32_t kNoNode = 0xffffffffu;

class Grid {
  public:
    // Samples `bounds` through `probe`. Large areas get a coarser cell so a level stays
    // quick to build (at most `maxCells` columns).
    void build(const Probe& probe, const Bounds& bounds, const Settings& settings,
               std::size_t maxCells = 160000);

    const Settings& settings() const { return settings_; }
    float cell() const { return cell_; }
    std::size_t nodeCount() const { return nodes_.size(); }
    std::size_t linkCount(LinkKind kind) const;
    const Node& node(std::uint32_t i) const { return nodes_[i]; }
    const std::vector<Link>& links(std::uint32_t i) const { return links_[i]; }

    // The usable place nearest `p`: same column and storey first, then outwards within
    // `radius` metres, preferring places at the height of `p`. kNoNode when none.
    std::uint32_t nearest(glm::vec3 p, float radius = 1.0f) const;
    // Cheapest way from the place nearest `from` to the place nearest `to`; empty when
    // there is none. `avoid` adds cost near points (e.g. a ball to leave where it lies).
    Path findPath(glm::vec3 from, glm::vec3 to, float snapRadius = 1.0f) const;
    Path findPath(std::uint32_t from, std::uint32_t to) const;
    // Every place reachable from `from` (for "is this target reachable at all").
    std::vector<bool> reachable(std::uint32_t from) const;
    // The cost of the cheapest way from `from` to every place (infinity where none).
    std::vector<float> costsFrom(std::uint32_t from) const;

    // Walkable surface heights of the column holding (x, z), highest first.
    std::vector<float> heightsAt(float x, float z) const;
    // The usable place at about (x, y, z) within `tolerance` in height, kNoNode when none.
    std::uint32_t at(glm::vec3 p, float tolerance) const;

    // The lowest place of the grid (0 when there is none).
    float lowest() const;

    std::string summary() const;

  private:
    std::int32_t columnIndex(std::int32_t cx, std::int32_t cz) const;
    float stepCost(const Link& l) const;
    // The node of column (cx, cz) whose height is nearest `y` within `tolerance`.
    std::uint32_t nodeNear(std::int32_t cx, std::int32_t cz, float y, float tolerance, bool usableOnly) const;
    void linkNeighbours();
    void measureClearance();
    void linkJumpsAndDrops();

    const Probe* probe_ = nullptr;  // during build only
    Settings settings_;
    Bounds bounds_;
    float cell_ = 0.1f;
    std::int32_t nx_ = 0, nz_ = 0;
    std::vector<Node> nodes_;
    std::vector<std::uint32_t> columnStart_;  // nodes of column c: [columnStart_[c], columnStart_[c + 1])
    // The solids of each column (bottom, top): [spanStart_[c], spanStart_[c + 1]).
    std::vector<std::uint32_t> spanStart_;
    std::vector<std::pair<float, float>> solids_;
    std::vector<std::vector<Link>> links_;
};

// Follows a path: tells where to head next and how the next step is taken. Walk steps
// are cut short by aiming a little ahead along the path on the same storey.
struct Steer {
    glm::vec3 aim{0.0f};             // where to head now
    LinkKind kind = LinkKind::Walk;  // how the step at `aim` is reached
    bool arrived = false;            // the last step is reached
    std::size_t index = 0;           // the step being made for
};

class Follower {
  public:
    void setPath(Path path);
    void clear() {
        path_ = {};
        index_ = 0;
    }
    const Path& path() const { return path_; }
    bool active() const { return path_.found(); }
    // `reach`: how near a step counts as reached; `lookAhead`: how far ahead walk steps aim.
    Steer update(glm::vec3 agent, float reach = 0.14f, float lookAhead = 0.45f);
    // The jump or drop being made has ended (landed): move past it.
    void passJump();

  private:
    Path path_;
    std::size_t index_ = 0;
};

}  // namespace hc::nav
