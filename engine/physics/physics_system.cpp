// The physics system: maps scene colliders and bodies onto the physics world, keeps them in
// step with their objects and dispatches contacts to behaviours with handles.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <span>
#include <unordered_map>

#include "engine/core/log.hpp"
#include "engine/physics/physics_components.hpp"
#include "engine/physics/world.hpp"

namespace hc {

namespace {

// The source sits in a function-local static, so it exists from its first use and can be set
// before any engine is running. Until setMeshPointSource gives it a function it is empty, which
// shapeFor tests before calling it.
std::function<std::vector<Vec3>(const std::string&)>& meshPointSource() {
    static std::function<std::vector<Vec3>(const std::string&)> source;
    return source;
}

// Puts the handle's slot index in the high 32 bits and its generation in the low 32: index 5,
// generation 1 gives 0x0000000500000001. unpackCollider splits it the same way, so the two must
// change together. As it calls handleId, the object has a handle afterwards.
uint64_t packId(const Object* o) {
    auto id = o->handleId();
    return (static_cast<uint64_t>(id.index) << 32) | id.gen;
}

// Every shape's user id is packed from its Collider (a controller's from the controller), and a
// live slot of that generation still holds that object, so no cast needs checking.
Collider* unpackCollider(uint64_t v) {
    HandleTable::Id id{static_cast<uint32_t>(v >> 32), static_cast<uint32_t>(v & 0xffffffffu)};
    return static_cast<Collider*>(HandleTable::lookup(id));
}

physics::Pose poseOf(const GameObject* g) {
    return {g->position(), g->rotation()};
}

// Compares bytes, not values, so it can only err towards "changed": 0.0 and -0.0 differ here, and
// the cost of that is one extra write of the pose.
bool samePose(const physics::Pose& a, const physics::Pose& b) {
    return std::memcmp(&a.position, &b.position, sizeof a.position) == 0 &&
           std::memcmp(&a.rotation, &b.rotation, sizeof a.rotation) == 0;
}

}  // namespace

// Colliders and bodies report changes by setting dirty_, and the work waits for sync, which
// rebuilds bodies where needed and pushes the poses of moved objects into the world. physicsStep
// runs sync, steps the world, writes dynamic poses back to their objects and then dispatches
// contacts. Queries and Rigidbody calls run sync first as well, so they see the scene as it
// stands. Transform versions tell this system's own writes from those of others, which keeps a
// pose from being sent back where it came from.
class PhysicsSystem : public Subsystem, public GameObject::TransformWatcher {
  public:
    PhysicsSystem() = default;
    ~PhysicsSystem() override {
        // An object may have died, or have been given another watcher since; only those still
        // pointing here are cleared.
        for (auto& r : watched_)
            if (GameObject* g = r.get(); g && g->transformWatcher() == this) g->setTransformWatcher(nullptr);
    }

    physics::World world;

    // Body owners: a Rigidbody, a CharacterController (its own capsule), the colliders
    // carried by a controller's object (a kinematic body), or a static collider's object.
    enum class OwnerKind { Rigid, Controller, Carried, Static };
    // One body in the world and the scene objects it stands for. Records live in bodies_, and
    // byObject_ holds raw pointers to them, so erasing one has to set indexStale_.
    struct BodyRec {
        OwnerKind kind;
        Ref<Object> owner;  // Rigidbody, CharacterController, or GameObject
        // The object whose transform the body follows or drives. For a static body it is the owner
        // itself; for the other kinds it is the object that carries the owning component.
        Ref<GameObject> object;
        // Empty when the world refused the body or it was destroyed, so users test it before
        // passing it on.
        physics::BodyId id;
        uint64_t writtenVersion = 0;  // transform version we last wrote or read
        std::vector<Ref<Collider>> colliders;
        bool kinematic = false;
        // Place in bodies_' order: moved bodies are re-posed in it, as the broadphase's order
        // of updates follows it.
        std::size_t rank = 0;
        // A dynamic body's pose as last written to its object, and the object's version then.
        physics::Pose readPose;
        // Zero until the first write, so a new dynamic body is written to its object at least
        // once.
        uint64_t readVersion = 0;
        bool bodiesBelow = false;  // other bodies' objects sit under this one's
    };

    // Objects with bodies that moved since sync last looked (the watcher is told once).
    void transformChanged(GameObject& g) override { moved_.emplace_back(&g); }

    // Only sets a flag: several changes before the next sync cost one rebuild, which then reads
    // their final state.
    void markDirty() { dirty_ = true; }

    void addCollider(Collider* c) {
        // Adding a collider that is already listed leaves the list as it is, so no collider gets
        // two shapes from being enabled twice.
        if (std::find(colliders_.begin(), colliders_.end(), Ref<Collider>(c)) == colliders_.end())
            colliders_.emplace_back(c);
        dirty_ = true;
    }
    // Runs on disable and again on destroy. The second call finds no body to remove and merely
    // marks the system dirty once more.
    void removeCollider(Collider* c) {
        // Dead references are swept out in passing.
        std::erase_if(colliders_, [c](const Ref<Collider>& r) { return !r || r.get() == c; });
        dirty_ = true;
        // Pull it out of its body now so no event names it afterwards.
        for (auto it = bodies_.begin(); it != bodies_.end(); ++it) {
            auto& cols = it->second.colliders;
            if (std::any_of(cols.begin(), cols.end(), [c](auto& r) { return r.get() == c; })) {
                // The whole body goes, not just this collider's shape. Other colliders that shared
                // it are still listed, and the rebuild asked for above gives them a new body.
                destroyBody(it->second);
                bodies_.erase(it);
                // byObject_ may still point at the erased record, so it must be rebuilt before its
                // next use.
                indexStale_ = true;
                // A collider has one owner and so sits in one body; stopping here also avoids
                // using the erased iterator.
                break;
            }
        }
    }

    // ---- ownership ----

    struct OwnerKey {
        OwnerKind kind;
        Object* owner;
        GameObject* object;
    };

    // Finds which body a collider belongs to by walking from its own object up through the
    // parents; the nearest owner wins. A controller's own capsule is settled first, or the walk
    // would find that same controller and call the capsule carried.
    static OwnerKey ownerOf(Collider* c) {
        if (auto* cc = detail::componentAs<CharacterController>(c))
            return {OwnerKind::Controller, cc, cc->gameObject()};
        for (GameObject* g = c->gameObject(); g; g = g->parent()) {
            // On one object an enabled Rigidbody is preferred to a controller. A disabled one is
            // passed over, and the search goes on upwards.
            if (auto* rb = g->getComponent<Rigidbody>(); rb && rb->enabled())
                return {OwnerKind::Rigid, rb, g};
            auto* cc = g->getComponent<CharacterController>();
            if (cc && cc->isActiveAndEnabled()) return {OwnerKind::Carried, cc, g};
        }
        // The object is the owner here, so several static colliders on one object share one body,
        // while those on separate objects get one each.
        return {OwnerKind::Static, c->gameObject(), c->gameObject()};
    }

    // The kind goes into the top two bits, since a controller owns two bodies: its capsule and the
    // volumes it carries. With a packed id of 0x0000000500000001, Controller (1) gives
    // 0x4000000500000001 and Carried (2) gives 0x8000000500000001.
    static uint64_t keyOf(const OwnerKey& k) {
        return packId(k.owner) ^ (static_cast<uint64_t>(k.kind) << 62);
    }

    // Takes the body out of the world but leaves the record in bodies_; the callers erase it and
    // see to the index. It may be called with no body or a dead owner.
    void destroyBody(BodyRec& b) {
        if (b.id) world.removeBody(b.id);
        b.id = {};
        // The owner can be a controller, a plain object or already gone; in those cases the cast
        // gives null and there is no id to reset.
        if (auto* rb = dynamic_cast<Rigidbody*>(b.owner.get())) rb->bodyId = 0;
    }

    // Describes a collider as a shape in its body's space, with the object's scale worked into the
    // dimensions. Sizes have a small floor, so a zero scale or size does not give a shape without
    // extent.
    physics::ShapeDesc shapeFor(Collider* c, GameObject* bodyObj) {
        GameObject* g = c->gameObject();
        Vec3 s = g->lossyScale();
        // Dimensions use the absolute scale, so a mirrored object does not get negative extents.
        Vec3 as = glm::abs(s);
        // Offset of the collider object within the body object, plus the collider centre. On the
        // body's own object the rotation is exactly none: q⁻¹·q rounds to a few ulps off identity
        // about half the time, and would make a one-box body a compound.
        Quat relRot = g == bodyObj ? Quat(1, 0, 0, 0) : glm::inverse(bodyObj->rotation()) * g->rotation();
        // transformPoint brings the centre into world space with scale and rotation applied, then
        // the body's position and rotation are undone. With an unrotated body at x = 10, an
        // unscaled collider object at x = 12 and centre (0, 1, 0), the offset is (2, 1, 0).
        Vec3 relPos =
            glm::inverse(bodyObj->rotation()) * (g->transformPoint(c->center) - bodyObj->position());
        physics::ShapeDesc d;
        if (auto* b = dynamic_cast<BoxCollider*>(c)) {
            // The box takes half extents: size (1, 2, 1) at scale 1 becomes (0.5, 1, 0.5).
            d = physics::ShapeDesc::box(glm::max(as * b->size * 0.5f, Vec3(0.001f)));
        } else if (auto* sp = dynamic_cast<SphereCollider*>(c)) {
            // A sphere cannot be stretched, so the largest axis decides: radius 0.5 at scale (1,
            // 3, 2) gives 1.5.
            d = physics::ShapeDesc::sphere(std::max(0.001f, sp->radius * std::max({as.x, as.y, as.z})));
        } else if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) {
            // The length scales with the capsule's own axis and the radius with the larger of the
            // other two. Any direction other than 0 or 2 counts as y.
            float axisScale = cap->direction == 0 ? as.x : cap->direction == 2 ? as.z : as.y;
            float radScale = cap->direction == 0   ? std::max(as.y, as.z)
                             : cap->direction == 2 ? std::max(as.x, as.y)
                                                   : std::max(as.x, as.z);
            float r = std::max(0.001f, cap->radius * radScale);
            // The height includes both caps, so it cannot be less than twice the radius. With
            // radius 0.5, height 2, direction y and scale (3, 1, 1), the radius becomes 1.5 and
            // the height is raised from 2 to 3.
            float h = std::max(2 * r, cap->height * axisScale);
            d = physics::ShapeDesc::capsule(r, h);
            // The shape is built along y, and a quarter turn lays it along the chosen axis: about
            // z for x here, about x for z below. It is applied on the right so that it acts before
            // the collider's own rotation.
            if (cap->direction == 0) relRot = relRot * glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1));
            if (cap->direction == 2) relRot = relRot * glm::angleAxis(glm::radians(90.0f), Vec3(1, 0, 0));
        } else if (auto* m = dynamic_cast<MeshCollider*>(c)) {
            // Works on a copy, as the points are scaled below and the component's own must stay
            // unscaled. Points given on the component take precedence over the named mesh.
            std::vector<Vec3> pts = m->points;
            if (pts.empty() && meshPointSource()) pts = meshPointSource()(m->mesh);
            // Uses the signed scale, unlike the other shapes, so a mirrored object gets a mirrored
            // hull.
            for (auto& p : pts) p *= s;
            // Four points are the least that can enclose a volume. An unknown mesh name can end
            // here too, when the source returns nothing for it.
            if (pts.size() < 4) {
                log::warn("MeshCollider on \"{}\" has no usable points; using a box", g->path());
                d = physics::ShapeDesc::box(glm::max(as * 0.5f, Vec3(0.001f)));
            } else
                d = physics::ShapeDesc::convex(std::move(pts));
        } else {
            d = physics::ShapeDesc::box(Vec3(0.5f));
        }
        d.offset = {relPos, relRot};
        d.trigger = c->isTrigger;
        // Contacts, ray hits and controller hits come back with this id, and unpackCollider casts
        // it without a check, so it must be packed from the collider and nothing else.
        d.userId = packId(c);
        return d;
    }

    // The object's version, with this system told of its next change.
    uint64_t watch(GameObject* g) {
        // An object already watched is not listed again, so several bodies on one object add it
        // once.
        if (g->transformWatcher() != this) {
            g->setTransformWatcher(this);
            watched_.emplace_back(g);
        }
        return g->takeTransformVersion();
    }

    // Ranks in bodies_' order and the bodies of each object, after bodies_ changed.
    void reindex() {
        // byObject_ points straight at the records in bodies_. Insertion into an unordered_map
        // leaves its elements where they are but erasing ends them, so the index is rebuilt after
        // bodies_ changes and before it is next read.
        indexStale_ = false;
        byObject_.clear();
        std::size_t i = 0;
        for (auto& [k, b] : bodies_) {
            b.rank = i++;
            if (GameObject* g = b.object.get()) byObject_[g].push_back(&b);
        }
        std::erase_if(watched_, [](const Ref<GameObject>& r) { return !r; });
        // Fresh records start with bodiesBelow false, so markBodiesBelow has to run again even if
        // the structure is the same.
        belowStructure_ = 0;
    }

    // Which dynamic bodies carry other bodies' objects below them: writing such a body's
    // object moves theirs too, so it is written every step as it always was.
    void markBodiesBelow() {
        const uint64_t structure = GameObject::structureVersion();
        // Parent links change only with the structure version, so the walk is skipped while that
        // holds.
        if (structure == belowStructure_) return;
        belowStructure_ = structure;
        for (auto& [k, b] : bodies_) b.bodiesBelow = false;
        for (auto& [k, b] : bodies_) {
            GameObject* g = b.object.get();
            // Goes all the way to the root, since a moved ancestor carries along everything below
            // it, however deep. The flag is set on bodies of every kind, but physicsStep reads it
            // for dynamic ones only.
            for (GameObject* up = g ? g->parent() : nullptr; up; up = up->parent())
                if (auto it = byObject_.find(up); it != byObject_.end())
                    for (BodyRec* r : it->second) r->bodiesBelow = true;
        }
    }

    // Brings bodies_ in line with the live colliders in three passes: group colliders by owner,
    // drop or extend existing bodies, then create the missing ones. Dropping comes before
    // creating, because destroyBody zeroes the Rigidbody's bodyId and would otherwise wipe the id
    // of its replacement.
    void rebuild() {
        dirty_ = false;
        indexStale_ = true;
        std::erase_if(colliders_, [](const Ref<Collider>& r) { return !r; });
        // Group live colliders by owner.
        std::map<uint64_t, std::pair<OwnerKey, std::vector<Collider*>>> groups;
        for (auto& r : colliders_) {
            Collider* c = r.get();
            // Switched-off colliders are left out of the groups, so a body left with none of its
            // colliders live is dropped. A Rigidbody without a live collider therefore has no body
            // at all.
            if (!c || !c->isActiveAndEnabled()) continue;
            OwnerKey k = ownerOf(c);
            auto& grp = groups[keyOf(k)];
            grp.first = k;
            grp.second.push_back(c);
        }
        // Drop bodies whose owner or membership changed; a body that only gained colliders
        // takes them as more shapes, so adding one costs the same however many it has.
        for (auto it = bodies_.begin(); it != bodies_.end();) {
            auto g = groups.find(it->first);
            BodyRec& b = it->second;
            const auto* now = g != groups.end() ? &g->second.second : nullptr;
            // The old colliders must be the first ones of the new group, in the same order. A body
            // with {A, B} is kept for {A, B, C} and takes C; for {A, C} it is dropped and made
            // again. Newly enabled colliders go to the end of colliders_, so plain additions keep
            // the match.
            bool kept = now && b.owner.get() && now->size() >= b.colliders.size();
            for (size_t i = 0; kept && i < b.colliders.size(); ++i) kept = b.colliders[i].get() == (*now)[i];
            if (kept && now->size() > b.colliders.size()) {
                // A controller's capsule comes from its settings, not from added shapes, and a
                // record without a body or object has nothing to add to; these are made anew.
                if (b.kind == OwnerKind::Controller || !b.id || !b.object.get())
                    kept = false;
                else
                    for (size_t i = b.colliders.size(); i < now->size(); ++i) {
                        Collider* c = (*now)[i];
                        if (!world.addShape(b.id, shapeFor(c, b.object.get())))
                            log::warn("collider on \"{}\" refused: {}", c->gameObject()->path(),
                                      world.lastError());
                        b.colliders.emplace_back(c);
                    }
            }
            if (!kept) {
                // The iterator has to come from erase, as the erased one can no longer be
                // advanced.
                destroyBody(b);
                it = bodies_.erase(it);
            } else
                ++it;
        }
        // groups is an ordered map, so new bodies are created in key order and not in the order of
        // a hash table.
        for (auto& [key, grp] : groups) {
            // Kept bodies are passed over, so changes to component fields such as mass or size are
            // not read again for them.
            if (bodies_.count(key)) continue;
            auto& [k, cols] = grp;
            BodyRec b;
            b.kind = k.kind;
            b.owner = Ref<Object>(k.owner);
            b.object = k.object;
            for (Collider* c : cols) b.colliders.emplace_back(c);
            // The volumes a controller carries keep their own object's layer, so the controller
            // can pass what its carried body still touches and pushes.
            const GameObject* layered = k.kind == OwnerKind::Carried ? cols.front()->gameObject() : k.object;
            // Layers are held to 0..31, one for each bit of the 32-bit masks used by queries: 40
            // becomes 31 and -1 becomes 0.
            int layer = std::clamp(layered->layer(), 0, 31);
            if (k.kind == OwnerKind::Controller) {
                auto* cc = static_cast<CharacterController*>(k.owner);
                // A controller has no body description or shapes of its own; the world makes its
                // capsule from the settings, with the controller's handle as user id.
                physics::ControllerDesc d;
                d.position = k.object->position();
                d.settings = settingsOf(cc);
                d.layer = layer;
                d.userId = packId(cc);
                b.id = world.createController(d);
                if (!b.id) log::warn("controller on \"{}\" refused: {}", k.object->path(), world.lastError());
            } else {
                physics::BodyDesc d;
                d.pose = poseOf(k.object);
                d.layer = layer;
                d.userId = packId(k.owner);
                if (k.kind == OwnerKind::Rigid) {
                    auto* rb = static_cast<Rigidbody*>(k.owner);
                    d.type = rb->isKinematic ? physics::BodyType::Kinematic : physics::BodyType::Dynamic;
                    d.mass = std::max(0.001f, rb->mass);
                    d.drag = rb->drag;
                    d.angularDrag = rb->angularDrag;
                    d.useGravity = rb->useGravity;
                    // Kept beside the body because sync and physicsStep choose by this flag, not
                    // by the component's field.
                    b.kinematic = rb->isKinematic;
                } else if (k.kind == OwnerKind::Carried) {
                    // The controller's movement drives these volumes through their object, so the
                    // simulation must not move them itself.
                    d.type = physics::BodyType::Kinematic;
                    b.kinematic = true;
                } else {
                    d.type = physics::BodyType::Static;
                }
                b.id = world.createBody(d);
                for (Collider* c : cols) {
                    auto s = shapeFor(c, k.object);
                    if (!world.addShape(b.id, s))
                        log::warn("collider on \"{}\" refused: {}", c->gameObject()->path(),
                                  world.lastError());
                }
                if (k.kind == OwnerKind::Rigid) {
                    auto* rb = static_cast<Rigidbody*>(k.owner);
                    // Shifted by one so that 0 can mean "no body", the value destroyBody puts
                    // back.
                    rb->bodyId = b.id.index + 1;
                    if (rb->freezeRotation) world.setAngularVelocity(b.id, Vec3(0.0f));
                }
                if (k.kind == OwnerKind::Carried) {
                    // The carried volumes never push their own controller.
                    for (auto& [k2, other] : bodies_)
                        if (other.kind == OwnerKind::Controller && other.owner.get() == k.owner)
                            world.setIgnoreCollision(b.id, other.id);
                }
            }
            // The body was just created at the object's present pose, so recording that version
            // keeps sync from sending it again, and the object is watched from now on.
            b.writtenVersion = watch(k.object);
            bodies_[key] = std::move(b);
        }
        // Controllers created after their carried bodies: ignore pairs again.
        for (auto& [k1, a] : bodies_)
            if (a.kind == OwnerKind::Carried)
                for (auto& [k2, c] : bodies_)
                    if (c.kind == OwnerKind::Controller && c.owner.get() == a.owner.get())
                        world.setIgnoreCollision(a.id, c.id);
    }

    // Turns the component's fields into values the world can use. The height is at least twice the
    // radius, so radius 0.5 with height 0.6 gives 1.0, and the skin is held between 0.001 and
    // 0.03. The object's scale plays no part, unlike in shapeFor.
    static physics::ControllerSettings settingsOf(const CharacterController* cc) {
        physics::ControllerSettings s;
        s.center = cc->center;
        s.radius = std::max(0.01f, cc->radius);
        s.height = std::max(2 * s.radius, cc->height);
        s.slopeLimit = cc->slopeLimit;
        s.stepOffset = cc->stepOffset;
        s.skinWidth = std::clamp(cc->skinWidth, 0.001f, 0.03f);
        return s;
    }

    // Checks ownership changes (re-parenting) and pushes moved transforms into the world.
    void sync() {
        // Ownership only changes with the hierarchy and what is live in it.
        const uint64_t structure = GameObject::structureVersion();
        if (!dirty_ && structure != checkedStructure_) {
            for (auto& r : colliders_) {
                Collider* c = r.get();
                // A dead reference means a collider has gone, so its body may have to go too.
                if (!c) {
                    dirty_ = true;
                    break;
                }
                if (!c->isActiveAndEnabled()) continue;
                if (!bodies_.count(keyOf(ownerOf(c)))) {
                    dirty_ = true;
                    break;
                }
            }
        }
        if (dirty_) rebuild();
        checkedStructure_ = structure;
        // Queries come in runs (a camera casting several rays); with nothing moved since the
        // last pass, every body is where the world has it.
        const uint64_t clock = GameObject::transformClock();
        if (clock == syncedClock_ && structure == syncedStructure_) return;
        syncedClock_ = clock;
        syncedStructure_ = structure;
        // Only bodies whose objects moved can differ from the world; they go in bodies_' order.
        if (indexStale_) reindex();
        // A member rather than a local, so its storage is reused from one pass to the next.
        movedBodies_.clear();
        for (auto& r : moved_) {
            GameObject* g = r.get();
            if (!g) continue;
            (void)g->takeTransformVersion();
            if (auto it = byObject_.find(g); it != byObject_.end())
                movedBodies_.insert(movedBodies_.end(), it->second.begin(), it->second.end());
        }
        moved_.clear();
        std::sort(movedBodies_.begin(), movedBodies_.end(),
                  [](const BodyRec* a, const BodyRec* b) { return a->rank < b->rank; });
        // An object can be reported more than once. Ranks are unique, so equal pointers are
        // neighbours after the sort and unique removes them all.
        movedBodies_.erase(std::unique(movedBodies_.begin(), movedBodies_.end()), movedBodies_.end());
        for (BodyRec* b : movedBodies_) {
            GameObject* g = b->object.get();
            if (!g || !b->id) continue;
            uint64_t v = g->transformVersion();
            // The version matches when the last change was this system's own, from a simulation
            // step or a controller move. Sending that pose back would be wasted work.
            if (v == b->writtenVersion) continue;
            b->writtenVersion = v;
            // Carried bodies count as kinematic here. Dynamic, static and controller bodies are
            // put at the new pose outright.
            if (b->kinematic)
                world.moveKinematic(b->id, poseOf(g));
            else
                world.setPose(b->id, poseOf(g));
        }
    }

    // Syncs first, so the step starts from where the scene's objects are now. Contacts are
    // dispatched only after all poses are written, so handlers find the objects at their places
    // after the step.
    void physicsStep(float dt) override {
        sync();
        const auto& events = world.step(dt);
        // Dynamic bodies drive their objects. One that stayed where it was written last, on an
        // object nothing moved since, would be written the same again.
        if (indexStale_) reindex();
        markBodiesBelow();
        for (auto& [k, b] : bodies_) {
            // Only dynamic bodies are written back: kinematic, carried and static ones follow
            // their objects, and controllers are written in moveController.
            if (b.kind != OwnerKind::Rigid || b.kinematic || !b.id) continue;
            GameObject* g = b.object.get();
            if (!g) continue;
            auto p = world.pose(b.id);
            if (!b.bodiesBelow && b.readVersion != 0 && g->transformVersion() == b.readVersion &&
                samePose(p, b.readPose))
                continue;
            g->setPositionAndRotation(p.position, p.rotation);
            // Recorded after the write, which changes the version; sync then takes this as its own
            // change and does not push the pose back into the world.
            b.writtenVersion = g->transformVersion();
            b.readPose = p;
            b.readVersion = b.writtenVersion;
        }
        auto copy = events;  // handlers may remove bodies
        for (auto& ev : copy) dispatch(ev);
    }

    // Passes one world event on to both sides, each seeing the other as the other party. Stay
    // events repeat for as long as a contact lasts, so they are dropped early when nobody listens.
    void dispatch(const physics::ContactEvent& ev) {
        Collider* a = unpackCollider(ev.shapeUserA);
        Collider* b = unpackCollider(ev.shapeUserB);
        // The handlers of an earlier event in the same step may have destroyed either collider;
        // its handle then finds nothing.
        if (!a || !b) return;
        // Colliders that are gone or switched off take no part, leaves included.
        ContactReceivers& ra = receiversOf(a);
        ContactReceivers& rb = receiversOf(b);
        if (!ra.active || !rb.active) return;
        using K = physics::EventKind;
        // Most events are resting contacts going on that nobody on either side listens to:
        // their deliveries would only take the other objects' handles (taken long since).
        if (ev.kind == K::CollisionStay && ra.listens[0] == 0 && rb.listens[0] == 0) {
            (void)b->gameObject()->handleId();
            (void)a->gameObject()->handleId();
            return;
        }
        // Trigger hooks receive the collider and not its object, so there is no object handle to
        // take first as above.
        if (ev.kind == K::TriggerStay && ra.listens[1] == 0 && rb.listens[1] == 0) return;
        // Handlers may destroy either side, and these references notice. Side a is told first, and
        // the second delivery stops at once if one of them has gone.
        Ref<Collider> ca(a), cb(b);
        bool trigger = ev.kind == K::TriggerEnter || ev.kind == K::TriggerStay || ev.kind == K::TriggerLeave;
        if (trigger) {
            void (Component::*hook)(Collider&) = ev.kind == K::TriggerEnter  ? &Component::onTriggerEnter
                                                 : ev.kind == K::TriggerStay ? &Component::onTriggerStay
                                                                             : &Component::onTriggerExit;
            // Enter and exit have no such flag, and null makes listensFor answer yes, so they are
            // delivered in any case.
            bool TypeInfo::*listens = ev.kind == K::TriggerStay ? &TypeInfo::hasTriggerStay : nullptr;
            deliverTrigger(ca, cb, hook, listens);
            deliverTrigger(cb, ca, hook, listens);
        } else {
            void (Component::*hook)(const Collision&) =
                ev.kind == K::CollisionEnter  ? &Component::onCollisionEnter
                : ev.kind == K::CollisionStay ? &Component::onCollisionStay
                                              : &Component::onCollisionExit;
            bool TypeInfo::*listens = ev.kind == K::CollisionStay ? &TypeInfo::hasCollisionStay : nullptr;
            deliverCollision(ca, cb, ev.relativeVelocity, ev, hook, listens);
            // The sign turns with the point of view: if one side is told (3, 0, 0), the other is
            // told (-3, 0, 0).
            deliverCollision(cb, ca, -ev.relativeVelocity, ev, hook, listens);
        }
    }

    // The collider's own object, then the body's object when a Rigidbody above carries it. Kept
    // on the collider while the structure holds: it follows only the hierarchy, the components
    // and their switches, as does whether the collider is live.
    using ContactReceivers = Collider::ContactReceivers;
    static ContactReceivers& receiversOf(Collider* self) {
        ContactReceivers& r = self->contactReceivers;
        if (const uint64_t v = GameObject::structureVersion(); r.structure != v) {
            // The reset also puts both listens entries back to -1, as a structure change may have
            // added or removed a listening component.
            r = {};
            r.structure = v;
            r.active = self->isActiveAndEnabled();
            r.objects[r.count++] = self->gameObject();
            OwnerKey k = ownerOf(self);
            // The body's object is added only if it is another one, otherwise it would be told
            // twice. For static, carried and controller colliders, the collider's own object is
            // the sole receiver.
            if (k.kind == OwnerKind::Rigid && k.object != self->gameObject()) r.objects[r.count++] = k.object;
        }
        return r;
    }
    static std::span<GameObject* const> receivers(const ContactReceivers& r) {
        return {r.objects, static_cast<std::size_t>(r.count)};
    }

    // Whether any component of the receivers takes the hook (`listens` null: every hook counts).
    // When none does, their handles are still taken in the order a delivery would take them, so
    // the handle numbers (and so the bodies' order in the world) stay what they were.
    static bool anyListens(const ContactReceivers& rs, bool TypeInfo::*listens) {
        if (!listens) return true;
        bool any = false;
        for (GameObject* g : receivers(rs))
            for (auto& c : g->components()) {
                const TypeInfo* t = c->type();
                // A component without type information counts as listening, so its hook is not
                // missed.
                if (!t || t->*listens) any = true;
            }
        if (!any)
            for (GameObject* g : receivers(rs))
                for (auto& c : g->components()) (void)c->handleId();
        return any;
    }

    // Works on a list of references, since a hook may add or remove components and so change the
    // object's own list. Each one is checked just before its call, so a component switched off by
    // an earlier hook is not called, and one added during the round waits for the next event.
    static void callAll(GameObject* g, const std::function<void(Component*)>& f) {
        std::vector<Ref<Component>> comps;
        for (auto& c : g->components()) comps.emplace_back(c.get());
        for (auto& r : comps)
            if (Component* c = r.get(); c && c->isActiveAndEnabled()) f(c);
    }

    // A verdict of "nobody listens" has taken every handle already, so the repeat takes none.
    static bool listensFor(ContactReceivers& info, bool TypeInfo::*listens) {
        if (!listens) return true;
        // Slot 0 is collision stay and slot 1 everything else, so these two flags are the only
        // ones that may be passed; a third would share the trigger's verdict.
        signed char& known = info.listens[listens == &TypeInfo::hasCollisionStay ? 0 : 1];
        if (known < 0) known = anyListens(info, listens) ? 1 : 0;
        return known == 1;
    }

    void deliverTrigger(Ref<Collider>& self, Ref<Collider>& other, void (Component::*hook)(Collider&),
                        bool TypeInfo::*listens) {
        if (!self || !other) return;
        ContactReceivers& info = receiversOf(self.get());
        // A copy for the loop: a hook may change the structure and lead to the collider's own
        // record being found anew. The verdict below goes into the original, where it is kept.
        const ContactReceivers rs = info;
        if (!listensFor(info, listens)) return;
        for (GameObject* g : receivers(rs))
            callAll(g, [&](Component* c) {
                // Looked up for every call, as an earlier hook may have destroyed the other
                // collider.
                if (Collider* o = other.get()) (c->*hook)(*o);
            });
    }

    void deliverCollision(Ref<Collider>& self, Ref<Collider>& other, const Vec3& rel,
                          const physics::ContactEvent& ev, void (Component::*hook)(const Collision&),
                          bool TypeInfo::*listens) {
        if (!self || !other) return;
        ContactReceivers& info = receiversOf(self.get());
        const ContactReceivers rs = info;
        if (listens) {
            (void)other->gameObject()->handleId();  // as the Collision below would
            if (!listensFor(info, listens)) return;
        }
        Collision col;
        col.collider = other.get();
        col.gameObject = other->gameObject();
        // Null when the other side has no enabled Rigidbody on itself or above, as with static
        // scenery.
        col.rigidbody = other->attachedRigidbody();
        col.relativeVelocity = rel;
        col.contacts.push_back({ev.point, ev.normal});
        for (GameObject* g : receivers(rs))
            callAll(g, [&](Component* c) {
                // One Collision serves all the calls and holds a raw collider pointer, so calls
                // stop once the other collider is gone.
                if (other) (c->*hook)(col);
            });
    }

    // A body of this kind and owner on the owner's object (keys are unique per owner and kind).
    BodyRec* bodyOn(const Component* owner, OwnerKind kind) {
        // The result points into bodies_ and lasts only until a record is erased, so callers use
        // it at once and do not store it.
        if (indexStale_) reindex();
        auto it = byObject_.find(owner->gameObject());
        if (it == byObject_.end()) return nullptr;
        for (BodyRec* b : it->second)
            if (b->kind == kind && b->owner.get() == owner) return b;
        return nullptr;
    }
    // Syncs first, so that a Rigidbody enabled or moved just before has its body made and placed
    // when the caller uses it.
    BodyRec* bodyOfRigidbody(const Rigidbody* rb) {
        sync();
        return bodyOn(rb, OwnerKind::Rigid);
    }
    // Rebuilds if needed but runs no pose pass; moveController compares the versions and places
    // its own body.
    BodyRec* bodyOfController(const CharacterController* cc) {
        if (dirty_) rebuild();
        return bodyOn(cc, OwnerKind::Controller);
    }

    // Moves the capsule through the world, copies the result to the object and the component, then
    // reports what was hit. The return value combines CollisionFlags.
    int moveController(CharacterController* cc, const Vec3& d) {
        BodyRec* b = bodyOfController(cc);
        GameObject* g = cc->gameObject();
        // Without a body there is nothing to collide with, so the object simply takes the whole
        // displacement and nothing counts as touched.
        if (!b || !b->id || !g) {
            if (g) g->setPosition(g->position() + d);
            return CollidedNone;
        }
        uint64_t v = g->transformVersion();
        // Something else has moved the object since the last write, for example a teleport; the
        // capsule must start from there or the move would undo it.
        if (v != b->writtenVersion) world.setPose(b->id, poseOf(g));
        Vec3 before = world.pose(b->id).position;
        auto res = world.move(b->id, d);
        Vec3 after = world.pose(b->id).position;
        g->setPosition(after);
        // Marks the new position as already known to the world, so the next sync does not set it
        // again.
        b->writtenVersion = g->transformVersion();
        cc->grounded_ = world.isGrounded(b->id);
        float dt = Time::deltaTime();
        // Measured from the distance really covered, not the one asked for: walking into a wall
        // gives about zero. A step of 0.1 in 0.02 seconds gives 5, and a zero delta time gives
        // zero instead of a division by it.
        cc->velocity_ = dt > 0 ? (after - before) / dt : Vec3(0.0f);
        // Several can be set together: touching a wall (1) while standing on the ground (4) gives
        // 5.
        int flags = (res.sides ? CollidedSides : 0) | (res.above ? CollidedAbove : 0) |
                    (res.below ? CollidedBelow : 0);
        // What it ran into, delivered at once like the move itself.
        std::vector<physics::ControllerHit> hits(world.controllerHits(b->id).begin(),
                                                 world.controllerHits(b->id).end());
        // A handler may destroy the controller, so it is checked before each hit and each call.
        // From here on the body record is left alone, since a handler may also cause a rebuild
        // that erases it.
        Ref<CharacterController> self(cc);
        for (auto& h : hits) {
            Collider* other = unpackCollider(h.shapeUserId);
            if (!other || !self) continue;
            ControllerHit ch;
            ch.controller = cc;
            ch.collider = other;
            ch.gameObject = other->gameObject();
            ch.point = h.point;
            ch.normal = h.normal;
            ch.moveDirection = h.moveDirection;
            ch.moveLength = h.moveLength;
            callAll(g, [&](Component* c) {
                if (self) c->onControllerColliderHit(ch);
            });
        }
        return flags;
    }

    // With no body yet nothing is lost: the component keeps the new values, and rebuild reads them
    // when it creates the controller.
    void updateControllerSettings(CharacterController* cc) {
        if (BodyRec* b = bodyOfController(cc); b && b->id) world.setControllerSettings(b->id, settingsOf(cc));
    }

    std::optional<RaycastHit> toHit(const std::optional<physics::RayHit>& h) {
        if (!h) return std::nullopt;
        RaycastHit r;
        r.point = h->point;
        r.normal = h->normal;
        r.distance = h->distance;
        // Null if the handle no longer finds its collider; the hit still counts, with its object
        // null as well.
        r.collider = unpackCollider(h->shapeUserId);
        r.gameObject = r.collider ? r.collider->gameObject() : nullptr;
        return r;
    }

    // Objects have gone with the scene, so the next sync sweeps dead colliders and drops bodies
    // without an owner.
    void sceneUnloaded() override { dirty_ = true; }

    void dump(Json& out) override {
        Json bodies = Json::array();
        for (auto& [k, b] : bodies_) {
            GameObject* g = b.object.get();
            if (!g || !b.id) continue;
            Json j{{"object", g->path()}};
            // Indexed by OwnerKind, so the names must follow the order of that enum. A Rigid body
            // that is kinematic is named apart from this table.
            const char* kinds[] = {"dynamic", "controller", "carried", "static"};
            j["kind"] =
                b.kind == OwnerKind::Rigid && b.kinematic ? "kinematic" : kinds[static_cast<int>(b.kind)];
            Vec3 v = world.linearVelocity(b.id);
            j["velocity"] = {v.x, v.y, v.z};
            if (b.kind == OwnerKind::Controller) j["grounded"] = world.isGrounded(b.id);
            bodies.push_back(std::move(j));
        }
        out["physics"] = {{"bodies", std::move(bodies)}};
    }

  private:
    // In the order they were added, which becomes the order within each body that rebuild
    // compares.
    std::vector<Ref<Collider>> colliders_;
    // Keyed by keyOf, so a lookup needs both the owner and the kind.
    std::unordered_map<uint64_t, BodyRec> bodies_;
    bool dirty_ = false;
    uint64_t checkedStructure_ = 0;  // the structure version the owners were last checked at
    // The transform clock and structure version of the last pose pass (0: none yet).
    uint64_t syncedClock_ = 0, syncedStructure_ = 0;
    std::vector<Ref<GameObject>> moved_;    // told since the last pass
    std::vector<Ref<GameObject>> watched_;  // every object this system watches
    std::unordered_map<const GameObject*, std::vector<BodyRec*>> byObject_;
    std::vector<BodyRec*> movedBodies_;
    bool indexStale_ = true;
    uint64_t belowStructure_ = 0;  // the structure version bodiesBelow was found at (0: stale)
};

namespace {
// Null when no engine is current or it has no physics system. Callers check for this, so
// components and queries can be used without physics.
PhysicsSystem* sys() {
    Engine* e = Engine::current();
    return e ? e->subsystem<PhysicsSystem>() : nullptr;
}
}  // namespace

void setMeshPointSource(std::function<std::vector<Vec3>(const std::string&)> source) {
    meshPointSource() = std::move(source);
}

PhysicsSystem& addPhysics(Engine& e) {
    return e.addSubsystem<PhysicsSystem>();
}

// ---------------- Rigidbody ----------------

#define HC_BODY(rb, ...)                              \
    PhysicsSystem* s = sys();                         \
    auto* rec = s ? s->bodyOfRigidbody(rb) : nullptr; \
    if (!rec || !rec->id) return __VA_ARGS__;

// The macro syncs and finds the body. If there is none, for instance because no collider is live,
// getters return zero and the setters and forces below do nothing.
Vec3 Rigidbody::velocity() const {
    HC_BODY(this, Vec3(0.0f))
    return s->world.linearVelocity(rec->id);
}
void Rigidbody::setVelocity(const Vec3& v) {
    HC_BODY(this)
    s->world.setLinearVelocity(rec->id, v);
}
Vec3 Rigidbody::angularVelocity() const {
    HC_BODY(this, Vec3(0.0f))
    return s->world.angularVelocity(rec->id);
}
void Rigidbody::setAngularVelocity(const Vec3& v) {
    HC_BODY(this)
    s->world.setAngularVelocity(rec->id, v);
}
void Rigidbody::addForce(const Vec3& f, ForceMode mode) {
    HC_BODY(this)
    switch (mode) {
        case ForceMode::Force:
            s->world.applyForce(rec->id, f);
            break;
        // Multiplied by the mass, which the body divides out again: acceleration 10 on mass 2 is
        // applied as force 20. VelocityChange does the same with an impulse.
        case ForceMode::Acceleration:
            s->world.applyForce(rec->id, f * mass);
            break;
        case ForceMode::Impulse:
            s->world.applyImpulse(rec->id, f);
            break;
        case ForceMode::VelocityChange:
            s->world.applyImpulse(rec->id, f * mass);
            break;
    }
}
void Rigidbody::addForceAtPosition(const Vec3& f, const Vec3& p, ForceMode mode) {
    HC_BODY(this)
    if (mode == ForceMode::Impulse || mode == ForceMode::VelocityChange)
        s->world.applyImpulseAtPoint(rec->id, mode == ForceMode::VelocityChange ? f * mass : f, p);
    else
        s->world.applyForceAtPoint(rec->id, mode == ForceMode::Acceleration ? f * mass : f, p);
}
void Rigidbody::addTorque(const Vec3& t, ForceMode mode) {
    HC_BODY(this)
    // Torque as an angular velocity change scaled by mass: enough for tumbling props.
    float k =
        (mode == ForceMode::Impulse || mode == ForceMode::VelocityChange) ? 1.0f : Time::fixedDeltaTime();
    // Force and Impulse depend on the mass, the other two do not. Torque 10 on mass 2 with a fixed
    // step of 0.02 adds 0.1 as Force, 0.2 as Acceleration, 5 as Impulse and 10 as VelocityChange.
    if (mode == ForceMode::Force || mode == ForceMode::Impulse) k /= std::max(mass, 0.001f);
    s->world.setAngularVelocity(rec->id, s->world.angularVelocity(rec->id) + t * k);
}
void Rigidbody::addExplosionForce(float force, const Vec3& centre, float radius, float upwards) {
    HC_BODY(this)
    Vec3 p = s->world.pose(rec->id).position;
    // The upward amount tilts the push and also counts in the distance: a body 3 to the right with
    // upwards 4 gives (3, 4, 0) and distance 5.
    Vec3 d = p - centre + Vec3(0, upwards, 0);
    float dist = glm::length(d);
    // A radius of zero or less means no limit, and then no falloff either.
    if (radius > 0 && dist > radius) return;
    // At the very centre there is no direction to normalise, so the push goes straight up.
    Vec3 dir = dist > 1e-4f ? d / dist : Vec3(0, 1, 0);
    float falloff = radius > 0 ? 1.0f - dist / radius : 1.0f;
    // The force is applied as the impulse of one fixed step. Force 100 at distance 5 of radius 10
    // with a step of 0.02 gives 100 * 0.5 * 0.02 = 1.
    s->world.applyImpulse(rec->id, dir * force * falloff * Time::fixedDeltaTime());
}
void Rigidbody::setKinematic(bool on) {
    // Set before the body is looked up, because that lookup may rebuild and create the body from
    // this field.
    isKinematic = on;
    PhysicsSystem* s = sys();
    auto* rec = s ? s->bodyOfRigidbody(this) : nullptr;
    if (!rec || !rec->id) return;
    // Without this, sync would go on placing the body in the old way and physicsStep would choose
    // wrongly whether to write its object.
    rec->kinematic = on;
    s->world.setType(rec->id, on ? physics::BodyType::Kinematic : physics::BodyType::Dynamic);
}
void Rigidbody::setUseGravity(bool on) {
    // Stored even when there is no body; one created later reads it from here.
    useGravity = on;
    HC_BODY(this)
    s->world.setUseGravity(rec->id, on);
}
// Writes the present linear velocity back, which leaves the motion as it was.
void Rigidbody::wakeUp() {
    HC_BODY(this)
    s->world.setLinearVelocity(rec->id, s->world.linearVelocity(rec->id));
}
// Brings the body to rest by zeroing both its velocities.
void Rigidbody::sleep() {
    HC_BODY(this)
    s->world.setLinearVelocity(rec->id, Vec3(0.0f));
    s->world.setAngularVelocity(rec->id, Vec3(0.0f));
}
#undef HC_BODY

// Switching a Rigidbody changes who owns the colliders on and below its object: they go to it, or
// back to an owner further up, or become static. The rebuild works that out at the next sync.
void Rigidbody::onEnable() {
    if (auto* s = sys()) s->markDirty();
}
void Rigidbody::onDisable() {
    if (auto* s = sys()) s->markDirty();
}
void Rigidbody::onDestroy() {
    if (auto* s = sys()) s->markDirty();
}

void Rigidbody::reflect(TypeBuilder<Rigidbody>& t) {
    t.field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("freezeRotation", &Rigidbody::freezeRotation);
}

// ---------------- Colliders ----------------

Rigidbody* Collider::attachedRigidbody() const {
    // Nearly the walk of ownerOf, but a controller on the way does not end it, so this can return
    // a Rigidbody above a controller that carries the collider.
    for (GameObject* g = gameObject(); g; g = g->parent())
        if (auto* rb = g->getComponent<Rigidbody>(); rb && rb->enabled()) return rb;
    return nullptr;
}

void Collider::onEnable() {
    if (auto* s = sys()) s->addCollider(this);
}
// Removal acts at once rather than at the next sync, so the world holds no shape for a collider
// that is switched off.
void Collider::onDisable() {
    if (auto* s = sys()) s->removeCollider(this);
}
void Collider::onDestroy() {
    if (auto* s = sys()) s->removeCollider(this);
}

void Collider::reflect(TypeBuilder<Collider>& t) {
    t.field("isTrigger", &Collider::isTrigger).field("center", &Collider::center);
}
void BoxCollider::reflect(TypeBuilder<BoxCollider>& t) {
    t.field("size", &BoxCollider::size);
}
void SphereCollider::reflect(TypeBuilder<SphereCollider>& t) {
    t.field("radius", &SphereCollider::radius);
}
void CapsuleCollider::reflect(TypeBuilder<CapsuleCollider>& t) {
    t.field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}
void MeshCollider::reflect(TypeBuilder<MeshCollider>& t) {
    t.field("mesh", &MeshCollider::mesh)
        .field("points", &MeshCollider::points)
        .field("convex", &MeshCollider::convex);
}

// ---------------- CharacterController ----------------

int CharacterController::move(const Vec3& d) {
    // A disabled controller does not move at all, whereas a missing physics system below lets it
    // move without collisions.
    if (!isActiveAndEnabled()) return CollidedNone;
    PhysicsSystem* s = sys();
    if (!s) {
        gameObject()->setPosition(gameObject()->position() + d);
        return CollidedNone;
    }
    return s->moveController(this, d);
}

// This and the setters below store the value first, as updateControllerSettings reads all settings
// from the component. Writing a field directly leaves an existing controller in the world
// unchanged.
void CharacterController::setCenter(const Vec3& c) {
    center = c;
    if (auto* s = sys()) s->updateControllerSettings(this);
}
void CharacterController::setHeight(float h) {
    height = h;
    if (auto* s = sys()) s->updateControllerSettings(this);
}
void CharacterController::setRadius(float r) {
    radius = r;
    if (auto* s = sys()) s->updateControllerSettings(this);
}
void CharacterController::setSlopeLimit(float deg) {
    slopeLimit = deg;
    if (auto* s = sys()) s->updateControllerSettings(this);
}

void CharacterController::reflect(TypeBuilder<CharacterController>& t) {
    // The grounded state and velocity are left out: they are results that each move writes, not
    // settings.
    t.field("slopeLimit", &CharacterController::slopeLimit)
        .field("stepOffset", &CharacterController::stepOffset)
        .field("skinWidth", &CharacterController::skinWidth)
        .field("radius", &CharacterController::radius)
        .field("height", &CharacterController::height);
}

// ---------------- queries ----------------

namespace Physics {
bool linecast(const Vec3& from, const Vec3& to, RaycastHit* hit, uint32_t layerMask) {
    PhysicsSystem* s = sys();
    if (!s) return false;
    // Takes in changes made since the last step, so the line is tested against objects where they
    // are now.
    s->sync();
    physics::QueryFilter f;
    f.layerMask = layerMask;
    auto h = s->toHit(s->world.lineCast(from, to, f));
    // Written only on a hit, so on a miss the caller's struct keeps what it held. A null pointer
    // asks just for yes or no.
    if (h && hit) *hit = *h;
    return h.has_value();
}
bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit* hit, float maxDistance,
             uint32_t layerMask) {
    PhysicsSystem* s = sys();
    if (!s) return false;
    s->sync();
    physics::QueryFilter f;
    f.layerMask = layerMask;
    auto h = s->toHit(s->world.rayCast(origin, direction, maxDistance, f));
    if (h && hit) *hit = *h;
    return h.has_value();
}
namespace {
// Makes the query pass over every collider on the given object or below it, by walking up from
// each shape's object. A shape whose collider is gone is not skipped.
void skipTree(physics::QueryFilter& f, const GameObject* root) {
    // With no root the filter is left without a skip test.
    if (!root) return;
    f.skipShape = [root](std::uint64_t shapeUser) {
        const Collider* c = unpackCollider(shapeUser);
        for (const GameObject* g = c ? c->gameObject() : nullptr; g; g = g->parent())
            if (g == root) return true;
        return false;
    };
    // The answers follow the tree, which only a structure change alters.
    f.skipKey = reinterpret_cast<std::uintptr_t>(root);
    // The root and the structure version together identify an answer, so one found before a
    // re-parenting does not match afterwards.
    f.skipEpoch = GameObject::structureVersion();
}
}  // namespace
bool spherecast(const Vec3& from, const Vec3& to, float radius, RaycastHit* hit, const SolidQuery& query) {
    PhysicsSystem* s = sys();
    if (!s) return false;
    s->sync();
    physics::QueryFilter f;
    f.layerMask = query.layerMask;
    f.hitDynamic = query.hitDynamic;
    f.hitControllers = query.hitControllers;
    skipTree(f, query.ignoreTree);
    // sync has to come before this, and so does skipTree, which fills in the filter it uses.
    auto h = s->toHit(s->world.sphereCast(from, to, radius, f));
    if (h && hit) *hit = *h;
    return h.has_value();
}
std::vector<RaycastHit> linecastAll(const Vec3& from, const Vec3& to, const SolidQuery& query) {
    std::vector<RaycastHit> out;
    PhysicsSystem* s = sys();
    if (!s) return out;
    s->sync();
    physics::QueryFilter f;
    f.layerMask = query.layerMask;
    f.hitDynamic = query.hitDynamic;
    f.hitControllers = query.hitControllers;
    skipTree(f, query.ignoreTree);
    for (const auto& h : s->world.lineCastAll(from, to, f))
        if (auto r = s->toHit(h)) out.push_back(*r);
    return out;
}
void ignoreLayerCollision(int a, int b, bool ignore) {
    // The world is told which layers do collide, so the flag is turned round. Without a physics
    // system the call has no effect and is not remembered.
    if (PhysicsSystem* s = sys()) s->world.setLayersCollide(a, b, !ignore);
}
Vec3 gravity() {
    PhysicsSystem* s = sys();
    // Without a physics system this gives the usual gravity of the Earth, so code that reckons
    // with it still gets a sensible value.
    return s ? s->world.gravity() : Vec3(0, -9.81f, 0);
}
void setGravity(const Vec3& g) {
    if (PhysicsSystem* s = sys()) s->world.setGravity(g);
}
}  // namespace Physics

// The collider kinds, the controller among them, name Collider as their base, while Rigidbody and
// Collider are registered without one.
void registerPhysicsTypes() {
    registerType<Rigidbody>("Rigidbody");
    registerType<Collider>("Collider");
    registerType<BoxCollider, Collider>("BoxCollider");
    registerType<SphereCollider, Collider>("SphereCollider");
    registerType<CapsuleCollider, Collider>("CapsuleCollider");
    registerType<MeshCollider, Collider>("MeshCollider");
    registerType<CharacterController, Collider>("CharacterController");
}

}  // namespace hc
