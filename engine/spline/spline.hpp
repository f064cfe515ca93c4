#pragma once
// Paths through control points and followers that travel them at a steady speed. A plain
// core: paths and followers are named by generational ids, there is no scene knowledge, and
// the same inputs always give the same positions.
//
// Conventions
// - A path is a centripetal Catmull-Rom curve through its points (it passes through every
//   one); a closed path runs from the last point back to the first.
// - Followers move by distance along the curve, not by curve parameter, so a follower keeps
//   the same speed over long and short spans alike.
// - An empty path holds no position; a one-point path holds that point and never moves.
// - Operations on an unknown or removed id do nothing and return a default value.
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

namespace hc::spline {

struct PathId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names a live path
    explicit operator bool() const { return generation != 0; }
    bool operator==(const PathId&) const = default;
};

struct FollowerId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    bool operator==(const FollowerId&) const = default;
};

// What a follower does at the end of an open path (closed paths always wrap).
enum class EndMode : std::uint8_t { Stop, Loop, PingPong };

struct Sample {
    glm::vec3 position{0.0f};
    glm::vec3 tangent{0.0f, 0.0f, 1.0f};  // unit; +z for a path without length
};

struct FollowerDesc {
    PathId path;
    float speed = 1.0f;  // metres per second along the curve
    float distance = 0;  // where on the curve it starts
    EndMode end = EndMode::Loop;
    bool enabled = true;
};

struct FollowerState {
    PathId path;
    float speed = 0;
    float distance = 0;  // along the curve, 0..length
    int direction = 1;   // -1 on the way back of a ping-pong
    EndMode end = EndMode::Loop;
    bool enabled = false;
    bool finished = false;  // a Stop follower at the end
};

class Splines {
  public:
    PathId createPath(std::vector<glm::vec3> points, bool closed = false);
    // Followers on it keep their distance (clamped or wrapped to the new length).
    bool setPoints(PathId id, std::vector<glm::vec3> points, bool closed);
    void removePath(PathId id);  // its followers stay, holding no position
    bool contains(PathId id) const;
    float length(PathId id) const;
    std::size_t pointCount(PathId id) const;
    bool closed(PathId id) const;
    // The point at `distance` along the curve (wrapped on a closed path, clamped on an open
    // one); nullopt for an empty or unknown path.
    std::optional<Sample> sampleAt(PathId id, float distance) const;

    FollowerId createFollower(const FollowerDesc& desc);
    void removeFollower(FollowerId id);
    bool contains(FollowerId id) const;
    void setEnabled(FollowerId id, bool on);
    void setPath(FollowerId id, PathId path);
    void setSpeed(FollowerId id, float speed);
    void setDistance(FollowerId id, float distance);
    FollowerState state(FollowerId id) const;
    std::optional<Sample> position(FollowerId id) const;

    // Moves every enabled follower dt seconds along its path.
    void step(float dt);

    std::size_t pathCount() const;
    std::size_t followerCount() const;
    // Calls f for every live follower in id order.
    template <class F>
    void forEachFollower(F&& f) const {
        for (std::uint32_t i = 0; i < followers_.size(); ++i)
            if (followers_[i].live) f(FollowerId{i, followers_[i].generation}, followers_[i].state);
    }

  private:
    struct Path {
        std::vector<glm::vec3> points;
        bool closed = false;
        // Arc-length table: curve parameter and distance at evenly spaced parameters.
        std::vector<float> params, distances;
        std::uint32_t generation = 1;
        bool live = false;
    };
    struct Follower {
        FollowerState state;
        std::uint32_t generation = 1;
        bool live = false;
    };
    Path* path(PathId id);
    const Path* path(PathId id) const;
    Follower* follower(FollowerId id);
    const Follower* follower(FollowerId id) const;
    static void build(Path& p);
    static glm::vec3 evaluate(const Path& p, float t);
    void advance(FollowerState& f, float dt) const;

    std::vector<Path> paths_;
    std::vector<Follower> followers_;
    std::vector<std::uint32_t> freePaths_, freeFollowers_;
};

}  // namespace hc::spline
