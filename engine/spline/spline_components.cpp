/*
 * Keeps follower components and the spline core in step. Enabling a component gives it a core
 * follower and a core path of its own, built from the positions of the path object's children.
 * After the frame's updates the component fields go into the core, one step moves the followers
 * together, and the new distances and positions come back to the components and their objects.
 * Disabling pauses the core follower, while destroying the component frees it along with its path.
 * The ids kept in the component join the two sides and are cleared once the core entries are gone.
 */
#include "engine/spline/spline_components.hpp"

#include <algorithm>
#include <cmath>

namespace hc {

std::vector<Vec3> SplinePath::points() const {
    std::vector<Vec3> out;
    for (GameObject* c : gameObject()->children()) out.push_back(c->position());
    return out;
}

void SplinePath::reflect(TypeBuilder<SplinePath>& t) {
    t.field("closed", &SplinePath::closed);
}

void SplineFollower::setPath(GameObject* p) {
    path = p;
    // Before the first enable there is no core follower to update; attach reads the field then.
    if (id_) splineSystem(gameObject()->engine()).refreshPath(*this);
}

void SplineFollower::onEnable() {
    splineSystem(gameObject()->engine()).attach(*this);
}

void SplineFollower::onDisable() {
    // Looks the system up instead of calling splineSystem, which would add one just to switch a
    // follower off.
    if (auto* s = gameObject()->engine().subsystem<SplineSystem>()) s->setEnabled(*this, false);
}

void SplineFollower::onDestroy() {
    if (auto* s = gameObject()->engine().subsystem<SplineSystem>()) s->detach(*this);
}

void SplineFollower::reflect(TypeBuilder<SplineFollower>& t) {
    t.field("path", &SplineFollower::path)
        .field("speed", &SplineFollower::speed)
        .field("distance", &SplineFollower::distance)
        .field("endMode", &SplineFollower::endMode)
        .field("faceForward", &SplineFollower::faceForward)
        .field("offset", &SplineFollower::offset);
}

// ---- system ----

namespace {

uint64_t pathVersion(const GameObject* p) {
    // The points are the children: any of them moving (or the path moving) changes the sum.
    uint64_t v = p->transformVersion() + p->childCount();
    for (GameObject* c : p->children()) v += c->transformVersion() * 31u;
    return v;
}

spline::EndMode endModeOf(int m) {
    switch (m) {
        case 0:
            return spline::EndMode::Stop;
        case 2:
            return spline::EndMode::PingPong;
        default:
            return spline::EndMode::Loop;
    }
}

}  // namespace

void SplineSystem::attach(SplineFollower& f) {
    // Disabling keeps the core follower, so a second enable finds it and does not list the
    // component twice.
    if (!core_.contains(f.id_)) {
        spline::FollowerDesc d;
        d.speed = f.speed;
        d.end = endModeOf(f.endMode);
        f.id_ = core_.createFollower(d);
        followers_.push_back(&f);
    }
    refreshPath(f);
    core_.setDistance(f.id_, f.distance);
    core_.setEnabled(f.id_, true);
}

void SplineSystem::detach(SplineFollower& f) {
    core_.removeFollower(f.id_);
    // The core path belongs to this follower alone, even when several follow the same object, so
    // no other one loses its curve.
    core_.removePath(f.pathId_);
    f.id_ = {};
    f.pathId_ = {};
    std::erase_if(followers_, [&](const Ref<SplineFollower>& r) { return !r || r.get() == &f; });
}

void SplineSystem::setEnabled(SplineFollower& f, bool on) {
    core_.setEnabled(f.id_, on);
}

void SplineSystem::refreshPath(SplineFollower& f) {
    GameObject* p = f.path.get();
    const SplinePath* sp = p ? p->getComponent<SplinePath>() : nullptr;
    // Without a path object the follower gets the default id, which never names a live path; place
    // then finds no position and leaves the object where it is.
    if (!p) {
        core_.removePath(f.pathId_);
        f.pathId_ = {};
        f.builtFrom_ = nullptr;
        core_.setPath(f.id_, {});
        return;
    }
    const uint64_t version = pathVersion(p);
    if (core_.contains(f.pathId_) && f.builtFrom_.get() == p && f.builtVersion_ == version) return;
    std::vector<Vec3> pts;
    for (GameObject* c : p->children()) pts.push_back(c->position());
    const bool closed = sp ? sp->closed : true;
    // Reusing the id lets the core carry the follower's distance over to the new length.
    if (core_.contains(f.pathId_))
        core_.setPoints(f.pathId_, std::move(pts), closed);
    else
        f.pathId_ = core_.createPath(std::move(pts), closed);
    f.builtFrom_ = p;
    f.builtVersion_ = version;
    core_.setPath(f.id_, f.pathId_);
}

void SplineSystem::place(SplineFollower& f) {
    auto s = core_.position(f.id_);
    if (!s) return;
    GameObject* g = f.gameObject();
    g->setPosition(s->position + f.offset);
    if (f.faceForward) {
        Vec3 flat{s->tangent.x, 0, s->tangent.z};
        // A nearly vertical tangent has no usable heading, so the old yaw stays.
        if (glm::length(flat) > 1e-4f) {
            // Yaw is measured from +z: a tangent along +z gives 0 degrees, one along +x gives 90.
            const float yaw = glm::degrees(std::atan2(flat.x, flat.z));
            Vec3 e = g->eulerAngles();
            g->setEulerAngles({e.x, yaw, e.z});
        }
    }
}

void SplineSystem::afterUpdate() {
    const float dt = engine_.time().deltaTime;
    // Both loops below dereference without a check, so dead references must go first.
    std::erase_if(followers_, [](const Ref<SplineFollower>& r) { return !r; });
    // Scene fields may change between frames (speed, path, a replay's "set").
    for (auto& r : followers_) {
        SplineFollower& f = *r;
        if (!f.isActiveAndEnabled()) continue;
        refreshPath(f);
        core_.setSpeed(f.id_, f.speed);
        core_.setDistance(f.id_, f.distance);
    }
    core_.step(dt);
    for (auto& r : followers_) {
        SplineFollower& f = *r;
        if (!f.isActiveAndEnabled()) continue;
        // Written back because the next frame feeds this field to the core again: at speed 0.5 and
        // dt 0.02, a distance of 1 becomes 1.01 and continues from there.
        f.distance = core_.state(f.id_).distance;
        place(f);
    }
}

void SplineSystem::sceneUnloaded() {
    std::erase_if(followers_, [](const Ref<SplineFollower>& r) { return !r; });
}

void SplineSystem::dump(Json& out) {
    Json list = Json::array();
    for (auto& r : followers_) {
        SplineFollower* f = r.get();
        if (!f) continue;
        const spline::FollowerState s = core_.state(f->id());
        list.push_back({{"object", f->gameObject()->path()},
                        {"path", f->path ? Json(f->path->path()) : Json(nullptr)},
                        {"enabled", s.enabled},
                        {"distance", s.distance},
                        {"length", core_.length(s.path)},
                        {"speed", s.speed},
                        {"direction", s.direction},
                        {"finished", s.finished}});
    }
    out["splines"] = std::move(list);
}

SplineSystem& splineSystem(Engine& e) {
    if (auto* s = e.subsystem<SplineSystem>()) return *s;
    return e.addSubsystem<SplineSystem>(e);
}

void registerSplineTypes() {
    registerType<SplinePath>("SplinePath");
    registerType<SplineFollower>("SplineFollower");
}

}  // namespace hc
