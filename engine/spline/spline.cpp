/*
 * Stores paths as centripetal Catmull-Rom curves and moves followers along them by distance.
 * Setting a path's points rebuilds a table pairing curve parameters with the distance travelled,
 * and sampleAt() searches that table to turn a distance into a position and tangent. step()
 * changes only each live follower's distance, direction and finished flag; position() does the
 * sampling when asked. Paths and followers live in reusable slots, and an id carries the slot's
 * generation, so an id kept after removal finds nothing.
 */
#include "engine/spline/spline.hpp"

#include <algorithm>
#include <cmath>

namespace hc::spline {

namespace {

constexpr int kMinSamplesPerSpan = 8;
constexpr int kMaxSamplesPerSpan = 512;
constexpr float kSampleSpacing = 0.05f;  // metres of chord per table entry

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Knot spacing of the centripetal curve; never zero, so repeated points do not divide by 0.
float knot(const glm::vec3& a, const glm::vec3& b) {
    // The square root of the distance is what makes the curve centripetal: points 4 apart get
    // knots 2 apart.
    return std::max(std::sqrt(glm::length(b - a)), 1e-4f);
}

// Barry and Goldman's pyramid for one span between p1 and p2, u in [0, 1].
glm::vec3 centripetal(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3,
                      float u) {
    const float t0 = 0;
    const float t1 = t0 + knot(p0, p1);
    const float t2 = t1 + knot(p1, p2);
    const float t3 = t2 + knot(p2, p3);
    // Maps u onto the middle knot interval. With points 1, 4 and 1 apart the knots are 0, 1, 3 and
    // 4, and u = 0.5 gives t = 2.
    const float t = t1 + (t2 - t1) * u;
    const glm::vec3 a1 = (t1 - t) / (t1 - t0) * p0 + (t - t0) / (t1 - t0) * p1;
    const glm::vec3 a2 = (t2 - t) / (t2 - t1) * p1 + (t - t1) / (t2 - t1) * p2;
    const glm::vec3 a3 = (t3 - t) / (t3 - t2) * p2 + (t - t2) / (t3 - t2) * p3;
    const glm::vec3 b1 = (t2 - t) / (t2 - t0) * a1 + (t - t0) / (t2 - t0) * a2;
    const glm::vec3 b2 = (t3 - t) / (t3 - t1) * a2 + (t - t1) / (t3 - t1) * a3;
    // At u = 0 this reduces to p1 and at u = 1 to p2, so the curve passes through its points and
    // neighbouring spans meet.
    return (t2 - t) / (t2 - t1) * b1 + (t - t1) / (t2 - t1) * b2;
}

// A closed path has one more span, from the last point back to the first: four points make 4 spans
// closed and 3 open. Zero means there is no curve to evaluate.
int spanCount(std::size_t points, bool closed) {
    if (points < 2) return 0;
    return static_cast<int>(closed ? points : points - 1);
}

}  // namespace

glm::vec3 Splines::evaluate(const Path& p, float t) {
    const auto& pts = p.points;
    const int n = static_cast<int>(pts.size());
    const int spans = spanCount(pts.size(), p.closed);
    if (spans == 0) return n ? pts[0] : glm::vec3(0.0f);
    t = std::clamp(t, 0.0f, static_cast<float>(spans));
    // The whole part of t picks the span and the rest is the position in it. The very end stays in
    // the last span: with 4 spans, t = 4 gives i = 3 and u = 1, not a fifth span.
    int i = std::min(static_cast<int>(t), spans - 1);
    const float u = t - static_cast<float>(i);
    auto at = [&](int k) -> glm::vec3 {
        // The second modulo handles negative k, whose remainder in C++ is negative: with n = 4, k
        // = -1 becomes 3 and k = 5 becomes 1.
        if (p.closed) return pts[static_cast<std::size_t>(((k % n) + n) % n)];
        // Open ends: mirror the neighbour so the curve leaves the end point straight.
        if (k < 0) return 2.0f * pts[0] - pts[1];
        if (k >= n) return 2.0f * pts[static_cast<std::size_t>(n - 1)] - pts[static_cast<std::size_t>(n - 2)];
        return pts[static_cast<std::size_t>(k)];
    };
    return centripetal(at(i - 1), at(i), at(i + 1), at(i + 2), u);
}

// Fills two parallel arrays, starting at 0 and 0, by adding up the straight steps between samples.
// With fewer than two points both stay empty, which length() reports as 0. Must run after any
// change to the points or the closed flag.
void Splines::build(Path& p) {
    p.params.clear();
    p.distances.clear();
    const int spans = spanCount(p.points.size(), p.closed);
    if (spans == 0) return;
    glm::vec3 prev = evaluate(p, 0);
    float total = 0;
    p.params.push_back(0);
    p.distances.push_back(0);
    for (int span = 0; span < spans; ++span) {
        // Long spans get more samples, so the table is as fine on them as on short ones.
        const float chord =
            glm::length(evaluate(p, static_cast<float>(span + 1)) - evaluate(p, static_cast<float>(span)));
        // A 1 m chord gets about 20 samples. A 0.1 m chord would get 2 and is raised to 8, which
        // also covers a span whose ends coincide; a 40 m chord would get 800 and is held to 512.
        const int samples = std::clamp(static_cast<int>(std::ceil(chord / kSampleSpacing)),
                                       kMinSamplesPerSpan, kMaxSamplesPerSpan);
        // Starts at 1 because the span's first point is already in the table, as the previous
        // span's last entry or the initial one.
        for (int k = 1; k <= samples; ++k) {
            const float t = static_cast<float>(span) + static_cast<float>(k) / static_cast<float>(samples);
            const glm::vec3 here = evaluate(p, t);
            total += glm::length(here - prev);
            prev = here;
            p.params.push_back(t);
            p.distances.push_back(total);
        }
    }
}

Splines::Path* Splines::path(PathId id) {
    if (!id || id.index >= paths_.size()) return nullptr;
    Path& p = paths_[id.index];
    // A reused slot is live again but has a newer generation, so an old id does not reach the new
    // path.
    return p.live && p.generation == id.generation ? &p : nullptr;
}
const Splines::Path* Splines::path(PathId id) const {
    return const_cast<Splines*>(this)->path(id);
}
Splines::Follower* Splines::follower(FollowerId id) {
    if (!id || id.index >= followers_.size()) return nullptr;
    Follower& f = followers_[id.index];
    return f.live && f.generation == id.generation ? &f : nullptr;
}
const Splines::Follower* Splines::follower(FollowerId id) const {
    return const_cast<Splines*>(this)->follower(id);
}

PathId Splines::createPath(std::vector<glm::vec3> points, bool closed) {
    std::uint32_t index;
    if (!freePaths_.empty()) {
        index = freePaths_.back();
        freePaths_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(paths_.size());
        paths_.emplace_back();
    }
    Path& p = paths_[index];
    // Set before setPoints(), which looks the path up by id and would reject a slot that is not
    // live.
    p.live = true;
    PathId id{index, p.generation};
    setPoints(id, std::move(points), closed);
    return id;
}

bool Splines::setPoints(PathId id, std::vector<glm::vec3> points, bool closed) {
    Path* p = path(id);
    if (!p) return false;
    // A non-finite point would poison every distance after it: such points are dropped.
    std::erase_if(points, [](const glm::vec3& v) { return !finite(v); });
    p->points = std::move(points);
    // Counted after the non-finite points are gone: three points asked to close, one of them NaN,
    // become an open path of two.
    p->closed = closed && p->points.size() > 2;
    build(*p);
    const float len = p->distances.empty() ? 0.0f : p->distances.back();
    // Followers already on the path are fitted to its new length. At distance 9 on a path that is
    // now 4 long, a follower goes to 1 if the path is closed and to 4 if it is open.
    for (auto& f : followers_)
        if (f.live && f.state.path == id)
            f.state.distance = p->closed && len > 0 ? std::fmod(f.state.distance, len)
                                                    : std::clamp(f.state.distance, 0.0f, len);
    return true;
}

void Splines::removePath(PathId id) {
    Path* p = path(id);
    if (!p) return;
    p->live = false;
    p->points.clear();
    p->params.clear();
    p->distances.clear();
    // Makes every id handed out for this slot stale. Followers still naming the path are left as
    // they are: its length now reads 0, so advance() does not move them, and position() returns
    // nothing.
    ++p->generation;
    freePaths_.push_back(id.index);
}

bool Splines::contains(PathId id) const {
    return path(id) != nullptr;
}

float Splines::length(PathId id) const {
    const Path* p = path(id);
    return p && !p->distances.empty() ? p->distances.back() : 0.0f;
}

std::size_t Splines::pointCount(PathId id) const {
    const Path* p = path(id);
    return p ? p->points.size() : 0;
}

bool Splines::closed(PathId id) const {
    const Path* p = path(id);
    return p && p->closed;
}

std::optional<Sample> Splines::sampleAt(PathId id, float distance) const {
    const Path* p = path(id);
    if (!p || p->points.empty()) return std::nullopt;
    // A single point, or points that all coincide, has a position but no direction, so a fixed +Z
    // tangent is given.
    if (p->distances.empty() || p->distances.back() <= 0) return Sample{p->points[0], {0, 0, 1}};
    const float len = p->distances.back();
    if (!std::isfinite(distance)) distance = 0;
    if (p->closed) {
        distance = std::fmod(distance, len);
        if (distance < 0) distance += len;
    } else {
        distance = std::clamp(distance, 0.0f, len);
    }
    // The table's distances rise, so the span holding `distance` is found by bisection and
    // the parameter interpolated inside it.
    auto it = std::upper_bound(p->distances.begin(), p->distances.end(), distance);
    // upper_bound finds the first entry beyond the distance, and at the very end finds none, hence
    // the cap. With distances 0, 2, 4 and distance 3, hi is 2, lo is 1 and w is 0.5; distance 4
    // gives the same pair with w = 1.
    std::size_t hi =
        std::min<std::size_t>(static_cast<std::size_t>(it - p->distances.begin()), p->distances.size() - 1);
    std::size_t lo = hi > 0 ? hi - 1 : 0;
    const float d0 = p->distances[lo], d1 = p->distances[hi];
    const float w = d1 > d0 ? (distance - d0) / (d1 - d0) : 0.0f;
    const float t = p->params[lo] + (p->params[hi] - p->params[lo]) * w;
    Sample s;
    s.position = evaluate(*p, t);
    // The tangent comes from two nearby points on the curve. At either end of the parameter range
    // one of them is clamped, which leaves a one-sided difference. If the two coincide, the
    // Sample's initial tangent stays.
    const float dt = 1e-3f;
    const glm::vec3 ahead = evaluate(*p, std::min(t + dt, p->params.back()));
    const glm::vec3 behind = evaluate(*p, std::max(t - dt, 0.0f));
    const glm::vec3 d = ahead - behind;
    if (glm::length(d) > 1e-7f) s.tangent = glm::normalize(d);
    return s;
}

FollowerId Splines::createFollower(const FollowerDesc& desc) {
    std::uint32_t index;
    if (!freeFollowers_.empty()) {
        index = freeFollowers_.back();
        freeFollowers_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(followers_.size());
        followers_.emplace_back();
    }
    Follower& f = followers_[index];
    f.live = true;
    // Clears what the slot's previous follower left behind, including its direction and finished
    // flag.
    f.state = {};
    f.state.path = desc.path;
    f.state.speed = std::isfinite(desc.speed) ? desc.speed : 0.0f;
    f.state.end = desc.end;
    f.state.enabled = desc.enabled;
    FollowerId id{index, f.generation};
    // Comes after the path is assigned, because the distance is wrapped or clamped to that path's
    // length.
    setDistance(id, desc.distance);
    return id;
}

void Splines::removeFollower(FollowerId id) {
    Follower* f = follower(id);
    if (!f) return;
    f->live = false;
    ++f->generation;
    freeFollowers_.push_back(id.index);
}

bool Splines::contains(FollowerId id) const {
    return follower(id) != nullptr;
}

void Splines::setEnabled(FollowerId id, bool on) {
    if (Follower* f = follower(id)) f->state.enabled = on;
}

// The distance carries over in the same units, not as a fraction: a follower at 8 moved to an open
// path 5 long lands on its end. Clearing finished lets it move again.
void Splines::setPath(FollowerId id, PathId p) {
    Follower* f = follower(id);
    if (!f) return;
    f->state.path = p;
    f->state.finished = false;
    setDistance(id, f->state.distance);
}

void Splines::setSpeed(FollowerId id, float speed) {
    if (Follower* f = follower(id); f && std::isfinite(speed)) f->state.speed = speed;
}

void Splines::setDistance(FollowerId id, float distance) {
    Follower* f = follower(id);
    if (!f) return;
    if (!std::isfinite(distance)) distance = 0;
    const float len = length(f->state.path);
    // Closed paths wrap, so -1 on a loop 10 long becomes 9. Otherwise the value is clamped, and a
    // missing or zero-length path gives 0.
    if (closed(f->state.path) && len > 0) {
        distance = std::fmod(distance, len);
        if (distance < 0) distance += len;
    } else {
        distance = std::clamp(distance, 0.0f, len);
    }
    f->state.distance = distance;
}

FollowerState Splines::state(FollowerId id) const {
    const Follower* f = follower(id);
    return f ? f->state : FollowerState{};
}

std::optional<Sample> Splines::position(FollowerId id) const {
    const Follower* f = follower(id);
    if (!f) return std::nullopt;
    auto s = sampleAt(f->state.path, f->state.distance);
    // After a ping-pong bounce has set direction to -1, the tangent is turned round for the return
    // leg.
    if (s && f->state.direction < 0) s->tangent = -s->tangent;
    return s;
}

void Splines::advance(FollowerState& f, float dt) const {
    const float len = length(f.path);
    // The length test also protects the fmod calls below from dividing by zero.
    if (!f.enabled || f.finished || len <= 0 || dt <= 0 || !std::isfinite(dt)) return;
    float d = f.distance + f.speed * dt * static_cast<float>(f.direction);
    if (closed(f.path)) {
        d = std::fmod(d, len);
        if (d < 0) d += len;
    } else if (f.end == EndMode::Loop) {
        // On an open path the ends do not join, so the follower jumps: at 12 on a path 10 long it
        // continues from 2 near the start.
        d = std::fmod(d, len);
        if (d < 0) d += len;
    } else if (f.end == EndMode::PingPong) {
        // Reflect off either end as often as the step needs.
        for (int guard = 0; (d < 0 || d > len) && guard < 64; ++guard) {
            // On a path 10 long, 13 reflects to 7 with the direction flipped once; 25 goes to -5
            // and then 5, flipped twice, so it heads the way it began.
            if (d > len)
                d = 2 * len - d;
            else
                d = -d;
            f.direction = -f.direction;
        }
        // Catches a step so long that 64 reflections did not bring it back into range.
        d = std::clamp(d, 0.0f, len);
    } else {
        // Both ends count, since a negative speed runs towards 0. A finished follower is skipped
        // by later steps.
        if (d >= len || d <= 0) f.finished = true;
        d = std::clamp(d, 0.0f, len);
    }
    f.distance = d;
}

void Splines::step(float dt) {
    for (auto& f : followers_)
        if (f.live) advance(f.state, dt);
}

// Removed paths keep their slots for reuse, so the live ones are counted rather than taking the
// array's size.
std::size_t Splines::pathCount() const {
    return static_cast<std::size_t>(
        std::count_if(paths_.begin(), paths_.end(), [](const Path& p) { return p.live; }));
}

std::size_t Splines::followerCount() const {
    return static_cast<std::size_t>(
        std::count_if(followers_.begin(), followers_.end(), [](const Follower& f) { return f.live; }));
}

}  // namespace hc::spline
