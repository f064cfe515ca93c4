#include "engine/nav/nav_grid.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <sstream>

namespace hc::nav {

namespace {

constexpr int kDirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr float kSameSurface = 0.03f;  // hits closer than this in a column are one surface
constexpr float kJumpCost = 1.5f;      // a jump takes time and may miss: walk round when it is short
constexpr float kHighJump = 1.0f;      // above this a jump needs a long charge and a true aim
constexpr float kHighJumpCost = 4.0f;  // per metre above kHighJump
constexpr float kDropCost = 0.5f;
constexpr float kUpReach = 0.85f;   // furthest ledge (centre to centre) a standing jump lands on
constexpr float kDropReach = 1.1f;  // walking off an edge carries a little way out

float horizontal(glm::vec3 a, glm::vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

}  // namespace

// Places close to a wall cost more, so ways keep to the middle of a passage and only squeeze
// past furniture where they must.
float Grid::stepCost(const Link& l) const {
    const float tight = std::max(0.0f, settings_.agentRadius + 2.0f * cell_ - nodes_[l.to].clearance);
    return l.cost + tight * 1.0f;
}

std::int32_t Grid::columnIndex(std::int32_t cx, std::int32_t cz) const {
    if (cx < 0 || cz < 0 || cx >= nx_ || cz >= nz_) return -1;
    return cz * nx_ + cx;
}

std::uint32_t Grid::nodeNear(std::int32_t cx, std::int32_t cz, float y, float tolerance,
                             bool usableOnly) const {
    const std::int32_t c = columnIndex(cx, cz);
    if (c < 0) return kNoNode;
    std::uint32_t best = kNoNode;
    float bestDy = tolerance;
    for (std::uint32_t i = columnStart_[c]; i < columnStart_[c + 1]; ++i) {
        if (usableOnly && !nodes_[i].usable) continue;
        const float dy = std::abs(nodes_[i].position.y - y);
        if (dy <= bestDy) {
            bestDy = dy;
            best = i;
        }
    }
    return best;
}

void Grid::build(const Probe& probe, const Bounds& bounds, const Settings& settings, std::size_t maxCells) {
    probe_ = &probe;
    settings_ = settings;
    bounds_ = bounds;
    nodes_.clear();
    links_.clear();
    const float w = std::max(bounds.maxX - bounds.minX, 0.0f), d = std::max(bounds.maxZ - bounds.minZ, 0.0f);
    cell_ =
        std::max(settings.cell, std::sqrt(w * d / static_cast<float>(std::max<std::size_t>(maxCells, 1))));
    nx_ = std::max(1, static_cast<std::int32_t>(std::ceil(w / cell_)));
    nz_ = std::max(1, static_cast<std::int32_t>(std::ceil(d / cell_)));
    columnStart_.assign(static_cast<std::size_t>(nx_) * nz_ + 1, 0);
    spanStart_.assign(static_cast<std::size_t>(nx_) * nz_ + 1, 0);
    solids_.clear();
    const float minUp = std::cos(glm::radians(settings.maxSlope));
    for (std::int32_t cz = 0; cz < nz_; ++cz)
        for (std::int32_t cx = 0; cx < nx_; ++cx) {
            const std::int32_t c = cz * nx_ + cx;
            columnStart_[c] = static_cast<std::uint32_t>(nodes_.size());
            const float x = bounds.minX + (cx + 0.5f) * cell_, z = bounds.minZ + (cz + 0.5f) * cell_;
            std::vector<Span> spans = probe.column(x, z, bounds.top, bounds.bottom);
            std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.top > b.top; });
            float last = std::numeric_limits<float>::infinity();
            spanStart_[c] = static_cast<std::uint32_t>(solids_.size());
            for (const Span& sp : spans) solids_.push_back({sp.bottom, sp.top});
            for (const Span& sp : spans) {
                if (sp.upness < minUp || sp.top >= bounds.top) continue;
                if (last - sp.top < kSameSurface) continue;
                last = sp.top;
                // Room to stand: no other solid reaches into the space above the surface.
                bool clear = true;
                for (const Span& o : spans)
                    if (&o != &sp && o.bottom < sp.top + settings.agentHeight &&
                        o.top > sp.top + kSameSurface)
                        clear = false;
                if (!clear) continue;
                Node n;
                n.position = {x, sp.top, z};
                n.cx = cx;
                n.cz = cz;
                nodes_.push_back(n);
            }
        }
    columnStart_.back() = static_cast<std::uint32_t>(nodes_.size());
    spanStart_.back() = static_cast<std::uint32_t>(solids_.size());
    links_.assign(nodes_.size(), {});
    linkNeighbours();
    measureClearance();
    linkJumpsAndDrops();
    probe_ = nullptr;
}

void Grid::linkNeighbours() {
    const float step = settings_.stepHeight;
    for (std::uint32_t i = 0; i < nodes_.size(); ++i) {
        const Node& n = nodes_[i];
        for (const auto& dir : kDirs) {
            const std::uint32_t m = nodeNear(n.cx + dir[0], n.cz + dir[1], n.position.y, step, false);
            if (m == kNoNode) continue;
            // No cutting corners: both sides of a diagonal must be open on this storey.
            if (dir[0] != 0 && dir[1] != 0 &&
                (nodeNear(n.cx + dir[0], n.cz, n.position.y, step, false) == kNoNode ||
                 nodeNear(n.cx, n.cz + dir[1], n.position.y, step, false) == kNoNode))
                continue;
            links_[i].push_back({m, LinkKind::Walk, glm::length(nodes_[m].position - n.position)});
        }
    }
}

void Grid::measureClearance() {
    // Distance over the walk links to the nearest wall: a node missing a neighbour where that
    // column holds something higher. An edge with a drop beyond it is no wall: a walker may
    // stand right at a table's edge, but not with its side in a wall.
    std::vector<float> dist(nodes_.size(), std::numeric_limits<float>::infinity());
    using Item = std::pair<float, std::uint32_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    for (std::uint32_t i = 0; i < nodes_.size(); ++i) {
        const Node& n = nodes_[i];
        bool wall = false;
        for (const auto& dir : kDirs) {
            bool linked = false;
            for (const Link& l : links_[i])
                linked = linked || (l.kind == LinkKind::Walk && nodes_[l.to].cx == n.cx + dir[0] &&
                                    nodes_[l.to].cz == n.cz + dir[1]);
            if (linked) continue;
            const std::int32_t c = columnIndex(n.cx + dir[0], n.cz + dir[1]);
            if (c < 0) {
                wall = true;
                continue;
            }
            // Something solid beside it at the walker's height.
            for (std::uint32_t k = spanStart_[c]; k < spanStart_[c + 1]; ++k)
                if (solids_[k].second > n.position.y + settings_.stepHeight &&
                    solids_[k].first < n.position.y + settings_.agentHeight)
                    wall = true;
        }
        if (wall) {
            dist[i] = 0;
            open.push({0.0f, i});
        }
    }
    while (!open.empty()) {
        auto [d, i] = open.top();
        open.pop();
        if (d > dist[i]) continue;
        for (const Link& l : links_[i]) {
            const float nd = d + horizontal(nodes_[i].position, nodes_[l.to].position);
            if (nd < dist[l.to]) {
                dist[l.to] = nd;
                open.push({nd, l.to});
            }
        }
    }
    const float need = std::max(settings_.agentRadius - 0.25f * cell_, 0.5f * cell_ + 1e-3f);
    for (std::uint32_t i = 0; i < nodes_.size(); ++i) {
        nodes_[i].clearance = dist[i] + 0.5f * cell_;
        nodes_[i].usable = nodes_[i].clearance >= need;
    }
}

void Grid::linkJumpsAndDrops() {
    const Settings& s = settings_;
    const float acrossReach = s.jumpAcross + 2.0f * (s.agentRadius + cell_);
    const float maxReach = std::max({kUpReach, kDropReach, acrossReach});
    // A jump needs a clear arc: straight up to above the higher side, then across to it.
    auto clearArc = [&](const Node& a, const Node& b) {
        const float over = std::max(a.position.y, b.position.y) + 0.3f;
        const glm::vec3 up0 = a.position + glm::vec3(0, 0.3f, 0);
        const glm::vec3 up1{a.position.x, over, a.position.z};
        const glm::vec3 across{b.position.x, over, b.position.z};
        return !probe_->first(up0, up1) && !probe_->first(up1, across);
    };
    // Walking off an edge: straight out at the height of the top, then down to the landing.
    auto clearDrop = [&](const Node& a, const Node& b) {
        const glm::vec3 out0 = a.position + glm::vec3(0, 0.25f, 0);
        const glm::vec3 out1{b.position.x, a.position.y + 0.25f, b.position.z};
        return !probe_->first(out0, out1) && !probe_->first(out1, b.position + glm::vec3(0, 0.25f, 0));
    };
    for (std::uint32_t i = 0; i < nodes_.size(); ++i) {
        const Node a = nodes_[i];
        if (!a.usable) continue;
        // Headroom over the place: a jump only goes up to what lies under the nearest solid
        // overhead (under a storey above, a table's edge is left by a drop, not a jump up).
        float headroom = std::numeric_limits<float>::infinity();
        const std::int32_t own = columnIndex(a.cx, a.cz);
        for (std::uint32_t q = spanStart_[own]; q < spanStart_[own + 1]; ++q)
            if (solids_[q].first > a.position.y + kSameSurface)
                headroom = std::min(headroom, solids_[q].first);
        for (const auto& dir : kDirs) {
            // Only from the last usable place before the edge in this direction.
            if (nodeNear(a.cx + dir[0], a.cz + dir[1], a.position.y, s.stepHeight, true) != kNoNode) continue;
            const float stepLen = cell_ * std::hypot(float(dir[0]), float(dir[1]));
            bool pit = false;      // a column on the way with no floor at this level: a real gap
            bool blocked = false;  // something on the way at the walker's body height
            for (int k = 1; k * stepLen <= maxReach + 1e-4f; ++k) {
                const std::int32_t c = columnIndex(a.cx + dir[0] * k, a.cz + dir[1] * k);
                if (c < 0) break;
                const float dist = k * stepLen;
                std::uint32_t found = kNoNode;
                LinkKind kind = LinkKind::Walk;
                // Something too tall to get onto that reaches down into the walker's way: nothing
                // beyond it is reached this way. A floor overhead (the storey above) is no wall.
                bool stop = false;
                for (std::uint32_t q = spanStart_[c]; q < spanStart_[c + 1]; ++q)
                    if (solids_[q].second > a.position.y + s.jumpUp &&
                        solids_[q].first < a.position.y + s.agentHeight)
                        stop = true;
                // Below the walker's feet it meets the highest top in the column: only that one is
                // landed on (not a floor under it, nor the storey below a storey's floor).
                float landing = -std::numeric_limits<float>::infinity();
                for (std::uint32_t q = spanStart_[c]; q < spanStart_[c + 1]; ++q) {
                    if (solids_[q].second <= a.position.y + s.stepHeight)
                        landing = std::max(landing, solids_[q].second);
                    // Walking off an edge goes straight out at full height: not under a sill.
                    else if (solids_[q].first < a.position.y + s.agentHeight)
                        blocked = true;
                }
                for (std::uint32_t j = columnStart_[c]; j < columnStart_[c + 1]; ++j) {
                    const Node& b = nodes_[j];
                    const float dy = b.position.y - a.position.y;
                    if (dy > s.stepHeight) {
                        // Up: the highest top within a jump, under the headroom over the start.
                        if (dy > s.jumpUp || b.position.y + 0.3f >= headroom || !b.usable || dist > kUpReach)
                            continue;
                        found = j;
                        kind = LinkKind::Jump;
                        break;
                    }
                    if (std::abs(b.position.y - landing) > kSameSurface) continue;
                    if (!b.usable) break;
                    if (std::abs(dy) <= s.stepHeight && pit && dist <= acrossReach) {
                        found = j;
                        kind = LinkKind::Jump;
                    } else if (dy < -s.stepHeight && -dy <= s.dropDown && dist <= kDropReach && !blocked) {
                        found = j;
                        kind = LinkKind::Drop;
                    }
                    break;
                }
                if (found != kNoNode) {
                    if (kind == LinkKind::Drop ? clearDrop(a, nodes_[found]) : clearArc(a, nodes_[found])) {
                        const float rise = nodes_[found].position.y - a.position.y;
                        const float cost = glm::length(nodes_[found].position - a.position) +
                                           (kind == LinkKind::Jump ? kJumpCost : kDropCost) +
                                           kHighJumpCost * std::max(rise - kHighJump, 0.0f);
                        links_[i].push_back({found, kind, cost});
                    }
                    break;
                }
                if (stop) break;
                // A narrow way on the level (a tight doorway) is not a gap to jump.
                if (nodeNear(a.cx + dir[0] * k, a.cz + dir[1] * k, a.position.y, s.stepHeight, false) ==
                    kNoNode)
                    pit = true;
            }
        }
    }
}

std::size_t Grid::linkCount(LinkKind kind) const {
    std::size_t n = 0;
    for (const auto& ls : links_)
        for (const Link& l : ls) n += l.kind == kind;
    return n;
}

std::uint32_t Grid::nearest(glm::vec3 p, float radius) const {
    if (nodes_.empty()) return kNoNode;
    const std::int32_t cx = static_cast<std::int32_t>(std::floor((p.x - bounds_.minX) / cell_));
    const std::int32_t cz = static_cast<std::int32_t>(std::floor((p.z - bounds_.minZ) / cell_));
    const std::int32_t r = static_cast<std::int32_t>(std::ceil(radius / cell_));
    std::uint32_t best = kNoNode;
    float bestScore = std::numeric_limits<float>::infinity();
    for (std::int32_t dz = -r; dz <= r; ++dz)
        for (std::int32_t dx = -r; dx <= r; ++dx) {
            const std::int32_t c = columnIndex(cx + dx, cz + dz);
            if (c < 0) continue;
            for (std::uint32_t i = columnStart_[c]; i < columnStart_[c + 1]; ++i) {
                const Node& n = nodes_[i];
                if (!n.usable) continue;
                const float h = horizontal(n.position, p);
                if (h > radius) continue;
                // A place below `p` is where something standing there rests; one above is not.
                const float dy = n.position.y - p.y;
                const float score = h * h + (dy > 0.05f ? 9.0f : 2.0f) * dy * dy;
                if (score < bestScore) {
                    bestScore = score;
                    best = i;
                }
            }
        }
    return best;
}

std::uint32_t Grid::at(glm::vec3 p, float tolerance) const {
    const std::int32_t cx = static_cast<std::int32_t>(std::floor((p.x - bounds_.minX) / cell_));
    const std::int32_t cz = static_cast<std::int32_t>(std::floor((p.z - bounds_.minZ) / cell_));
    return nodeNear(cx, cz, p.y, tolerance, true);
}

std::vector<float> Grid::heightsAt(float x, float z) const {
    std::vector<float> out;
    const std::int32_t c = columnIndex(static_cast<std::int32_t>(std::floor((x - bounds_.minX) / cell_)),
                                       static_cast<std::int32_t>(std::floor((z - bounds_.minZ) / cell_)));
    if (c < 0) return out;
    for (std::uint32_t i = columnStart_[c]; i < columnStart_[c + 1]; ++i) out.push_back(nodes_[i].position.y);
    return out;
}

Path Grid::findPath(glm::vec3 from, glm::vec3 to, float snapRadius) const {
    const std::uint32_t a = nearest(from, snapRadius), b = nearest(to, snapRadius);
    if (a == kNoNode || b == kNoNode) return {};
    return findPath(a, b);
}

Path Grid::findPath(std::uint32_t from, std::uint32_t to) const {
    Path out;
    if (from >= nodes_.size() || to >= nodes_.size()) return out;
    const glm::vec3 goal = nodes_[to].position;
    std::vector<float> g(nodes_.size(), std::numeric_limits<float>::infinity());
    std::vector<std::uint32_t> came(nodes_.size(), kNoNode);
    std::vector<LinkKind> how(nodes_.size(), LinkKind::Walk);
    using Item = std::pair<float, std::uint32_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    g[from] = 0;
    open.push({horizontal(nodes_[from].position, goal), from});
    while (!open.empty()) {
        auto [f, i] = open.top();
        open.pop();
        if (i == to) break;
        if (f - horizontal(nodes_[i].position, goal) > g[i] + 1e-4f) continue;
        for (const Link& l : links_[i]) {
            if (!nodes_[l.to].usable) continue;
            const float ng = g[i] + stepCost(l);
            if (ng < g[l.to]) {
                g[l.to] = ng;
                came[l.to] = i;
                how[l.to] = l.kind;
                open.push({ng + horizontal(nodes_[l.to].position, goal), l.to});
            }
        }
    }
    if (!std::isfinite(g[to])) return out;
    for (std::uint32_t i = to; i != kNoNode; i = came[i])
        out.steps.push_back({nodes_[i].position, how[i], i});
    std::reverse(out.steps.begin(), out.steps.end());
    out.steps.front().kind = LinkKind::Walk;
    out.cost = g[to];
    return out;
}

std::vector<bool> Grid::reachable(std::uint32_t from) const {
    std::vector<bool> seen(nodes_.size(), false);
    if (from >= nodes_.size()) return seen;
    std::vector<std::uint32_t> stack{from};
    seen[from] = true;
    while (!stack.empty()) {
        const std::uint32_t i = stack.back();
        stack.pop_back();
        for (const Link& l : links_[i])
            if (!seen[l.to] && nodes_[l.to].usable) {
                seen[l.to] = true;
                stack.push_back(l.to);
            }
    }
    return seen;
}

std::vector<float> Grid::costsFrom(std::uint32_t from) const {
    std::vector<float> g(nodes_.size(), std::numeric_limits<float>::infinity());
    if (from >= nodes_.size()) return g;
    using Item = std::pair<float, std::uint32_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    g[from] = 0;
    open.push({0.0f, from});
    while (!open.empty()) {
        auto [d, i] = open.top();
        open.pop();
        if (d > g[i]) continue;
        for (const Link& l : links_[i]) {
            if (!nodes_[l.to].usable) continue;
            const float nd = d + stepCost(l);
            if (nd < g[l.to]) {
                g[l.to] = nd;
                open.push({nd, l.to});
            }
        }
    }
    return g;
}

float Grid::lowest() const {
    if (nodes_.empty()) return 0;
    float y = nodes_.front().position.y;
    for (const Node& n : nodes_) y = std::min(y, n.position.y);
    return y;
}

std::string Grid::summary() const {
    std::size_t usable = 0;
    for (const Node& n : nodes_) usable += n.usable;
    std::ostringstream o;
    o << nx_ << "x" << nz_ << " columns of " << cell_ << " m, " << nodes_.size() << " places (" << usable
      << " usable), " << linkCount(LinkKind::Walk) << " walks, " << linkCount(LinkKind::Jump) << " jumps, "
      << linkCount(LinkKind::Drop) << " drops";
    return o.str();
}

// ---- following ----

void Follower::setPath(Path path) {
    path_ = std::move(path);
    index_ = path_.steps.size() > 1 ? 1 : 0;
}

void Follower::passJump() {
    if (index_ < path_.steps.size() && path_.steps[index_].kind != LinkKind::Walk) ++index_;
}

Steer Follower::update(glm::vec3 agent, float reach, float lookAhead) {
    Steer s;
    const auto& st = path_.steps;
    if (st.empty()) {
        s.arrived = true;
        s.aim = agent;
        return s;
    }
    // Past walk steps already reached; also catch up when the agent overshot onto a later one.
    auto near = [&](const PathStep& p) {
        return horizontal(p.position, agent) <= reach && std::abs(p.position.y - agent.y) < 0.35f;
    };
    while (index_ < st.size() && st[index_].kind == LinkKind::Walk && near(st[index_])) ++index_;
    for (std::size_t j = index_ + 1; j < std::min(st.size(), index_ + 8); ++j) {
        if (st[j].kind != LinkKind::Walk) break;
        if (near(st[j])) index_ = j + 1;
    }
    if (index_ >= st.size()) {
        s.arrived = true;
        s.aim = st.back().position;
        s.index = st.size() - 1;
        return s;
    }
    s.index = index_;
    s.kind = st[index_].kind;
    s.aim = st[index_].position;
    if (s.kind == LinkKind::Walk) {
        // Aim ahead along walk steps on this storey, up to the next jump or drop.
        for (std::size_t j = index_ + 1; j < st.size(); ++j) {
            if (st[j].kind != LinkKind::Walk || horizontal(st[j].position, agent) > lookAhead) break;
            s.aim = st[j].position;
        }
    }
    return s;
}

}  // namespace hc::nav
