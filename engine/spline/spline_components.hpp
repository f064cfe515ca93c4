#pragma once
// Scene components over the spline core: a path object whose children are its control
// points, and a follower that carries its own object along a path at a steady speed.
// The follower's enabled switch starts and stops it; while stopped it stays where it is.
#include "engine/core/engine.hpp"
#include "engine/spline/spline.hpp"

namespace hc {

// A path: the positions of its object's children, in child order, in world space when the
// follower takes them (a path moved later is read again when a follower next looks).
class SplinePath : public Component {
  public:
    bool closed = true;

    // The control points now, in world space.
    std::vector<Vec3> points() const;
    static void reflect(TypeBuilder<SplinePath>& t);
};

class SplineFollower : public Component {
  public:
    Ref<GameObject> path;     // the object of the followed path (with a SplinePath)
    float speed = 0.5f;       // metres per second along the curve
    float distance = 0;       // where it is along the curve
    int endMode = 1;          // open paths: 0 stop, 1 loop back to the start, 2 ping-pong
    bool faceForward = true;  // turn the object (about the vertical) to the way it goes
    Vec3 offset{0.0f};        // added to the curve's point

    // The object of the followed path, or null.
    GameObject* pathObject() const { return path.get(); }
    void setPath(GameObject* p);
    spline::FollowerId id() const { return id_; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    static void reflect(TypeBuilder<SplineFollower>& t);

  private:
    friend class SplineSystem;
    spline::FollowerId id_;
    spline::PathId pathId_;
    Ref<GameObject> builtFrom_;
    uint64_t builtVersion_ = 0;
};

// Steps every follower after the frame's behaviours ran; state in the dump under "splines".
class SplineSystem : public Subsystem {
  public:
    explicit SplineSystem(Engine& e) : engine_(e) {}
    spline::Splines& core() { return core_; }
    const spline::Splines& core() const { return core_; }

    void attach(SplineFollower& f);
    void detach(SplineFollower& f);
    void setEnabled(SplineFollower& f, bool on);
    // Rebuilds the follower's path when its object or its points moved.
    void refreshPath(SplineFollower& f);
    // Places the follower's object at its point of the curve.
    void place(SplineFollower& f);

    void afterUpdate() override;
    void sceneUnloaded() override;
    void dump(Json& out) override;

  private:
    Engine& engine_;
    spline::Splines core_;
    std::vector<Ref<SplineFollower>> followers_;
};

// The engine's spline system, added when first asked for; a game adds it while setting the
// engine up (see npcSystem). With no followers its frame is one empty loop.
SplineSystem& splineSystem(Engine& e);
void registerSplineTypes();

}  // namespace hc
