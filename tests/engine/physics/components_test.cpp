// The scene layer over the physics world: what behaviours on scene objects receive.
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/physics/physics_components.hpp"
#include "engine/physics/world.hpp"

namespace {
using namespace hc;

struct Recorder : Component {
    std::vector<std::string> events;
    Vec3 lastRelative{0.0f};
    void onTriggerEnter(Collider& c) override { events.push_back("triggerEnter:" + c.gameObject()->name()); }
    void onTriggerExit(Collider& c) override { events.push_back("triggerExit:" + c.gameObject()->name()); }
    void onCollisionEnter(const Collision& c) override {
        events.push_back("collisionEnter:" + c.gameObject->name());
        lastRelative = c.relativeVelocity;
    }
    void onControllerColliderHit(const ControllerHit& h) override {
        if (events.empty() || events.back() != "hit:" + h.gameObject->name())
            events.push_back("hit:" + h.gameObject->name());
    }
    bool saw(const std::string& e) const {
        return std::find(events.begin(), events.end(), e) != events.end();
    }
};

// Counts the contacts that go on; the derived type listens through its base.
struct StayCounter : Component {
    int triggerStays = 0, collisionStays = 0;
    void onTriggerStay(Collider&) override { ++triggerStays; }
    void onCollisionStay(const Collision&) override { ++collisionStays; }
};
struct DerivedStayCounter : StayCounter {};

class PhysicsScene : public ::testing::Test {
  protected:
    void SetUp() override {
        registerPhysicsTypes();
        registerType<Recorder>("Recorder");
        addPhysics(engine);
        floor = engine.createObject("floor");
        floor->setPosition({0, -0.5f, 0});
        floor->addComponent<BoxCollider>()->size = {40, 1, 40};
    }
    void run(int frames, float dt = 1.0f / 60) {
        for (int i = 0; i < frames; ++i) engine.frame(dt);
    }
    // The cat's layout: a controller on the root, the behaviour and its volumes on a child.
    GameObject* makeCat(Vec3 at) {
        GameObject* root = engine.createObject("Cat");
        root->setPosition(at);
        auto* cc = root->addComponent<CharacterController>();
        cc->radius = 0.18f;
        cc->height = 0.45f;
        cc->center = {0, 0.225f, 0};
        GameObject* model = engine.createObject("Kocka", root);
        model->setTag("Player");
        auto* trig = model->addComponent<BoxCollider>();
        trig->isTrigger = true;
        trig->size = {0.3f, 0.3f, 0.5f};
        trig->center = {0, 0.2f, 0};
        rec = model->addComponent<Recorder>();
        return root;
    }
    Engine engine;
    GameObject* floor = nullptr;
    Recorder* rec = nullptr;
};

TEST_F(PhysicsScene, CatWalksIntoStaticTriggerAndOut) {
    GameObject* cat = makeCat({0, 0.01f, 0});
    GameObject* carpet = engine.createObject("carpet1");
    carpet->setPosition({0, 0.05f, 2});
    auto* box = carpet->addComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {1, 0.1f, 1};
    auto* cc = cat->getComponent<CharacterController>();
    for (int i = 0; i < 120; ++i) {
        cc->move({0, -0.02f, 0.04f});
        run(1);
    }
    EXPECT_TRUE(rec->saw("triggerEnter:carpet1"));
    EXPECT_TRUE(rec->saw("triggerExit:carpet1"));
    EXPECT_TRUE(cc->isGrounded());
    // Standing on the floor, up to the skin width above it.
    EXPECT_GE(cat->position().y, -0.001f);
    EXPECT_LE(cat->position().y, cc->skinWidth + 0.01f);
}

TEST_F(PhysicsScene, ControllerHitsAWallAndStops) {
    GameObject* cat = makeCat({0, 0.01f, 0});
    GameObject* wall = engine.createObject("wall");
    wall->setPosition({0, 1, 1});
    wall->addComponent<BoxCollider>()->size = {4, 2, 0.2f};
    auto* cc = cat->getComponent<CharacterController>();
    // Controller hits go to the controller's own object.
    auto* rootRec = cat->addComponent<Recorder>();
    for (int i = 0; i < 60; ++i) {
        cc->move({0, -0.02f, 10.0f / 60});
        run(1);
    }
    EXPECT_LT(cat->position().z, 0.9f - 0.15f);
    EXPECT_TRUE(rootRec->saw("hit:wall"));
    EXPECT_FALSE(rec->saw("hit:wall"));
}

TEST_F(PhysicsScene, FallingBodyReportsImpactToBothSides) {
    GameObject* vase = engine.createObject("vase");
    vase->setPosition({0, 3, 0});
    vase->addComponent<BoxCollider>()->size = {0.3f, 0.4f, 0.3f};
    vase->addComponent<Rigidbody>()->mass = 1;
    auto* vr = vase->addComponent<Recorder>();
    auto* fr = floor->addComponent<Recorder>();
    run(120);
    EXPECT_TRUE(vr->saw("collisionEnter:floor"));
    EXPECT_TRUE(fr->saw("collisionEnter:vase"));
    // Dropped from about 2.8 m: about 7.4 m/s at impact.
    EXPECT_GT(glm::length(vr->lastRelative), 5.0f);
    EXPECT_NEAR(vase->position().y, 0.2f, 0.05f);
}

TEST_F(PhysicsScene, ContactsThatGoOnReachEveryListener) {
    registerType<StayCounter>("StayCounter");
    registerType<DerivedStayCounter>("DerivedStayCounter");
    // A crate resting on the floor, its collider on a child; a ball resting in a trigger.
    GameObject* crate = engine.createObject("crate");
    crate->setPosition({0, 0.3f, 0});
    crate->addComponent<Rigidbody>()->mass = 2;
    GameObject* shell = engine.createObject("shell", crate);
    shell->addComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    auto* onBody = crate->addComponent<DerivedStayCounter>();
    auto* onShell = shell->addComponent<StayCounter>();
    auto* onFloor = floor->addComponent<StayCounter>();
    GameObject* zone = engine.createObject("zone");
    zone->setPosition({3, 0.5f, 0});
    auto* zoneBox = zone->addComponent<BoxCollider>();
    zoneBox->isTrigger = true;
    zoneBox->size = {2, 1, 2};
    auto* inZone = zone->addComponent<StayCounter>();
    GameObject* ball = engine.createObject("ball");
    ball->setPosition({3, 0.2f, 0});
    ball->addComponent<SphereCollider>()->radius = 0.2f;
    ball->addComponent<Rigidbody>();
    floor->addComponent<Recorder>();  // no stay hooks: takes no part, changes nothing
    run(120);
    EXPECT_GT(onBody->collisionStays, 30);
    EXPECT_EQ(onShell->collisionStays, onBody->collisionStays);
    EXPECT_GE(onFloor->collisionStays, onBody->collisionStays);
    EXPECT_GT(inZone->triggerStays, 30);
    EXPECT_EQ(onBody->triggerStays + onShell->triggerStays, 0);
}

// Whether anyone hears a contact that goes on follows the components as they come and go, though
// the contact itself never changes.
TEST_F(PhysicsScene, ListenersAddedToAContactThatGoesOnHearItFromThenOn) {
    registerType<StayCounter>("StayCounter");
    GameObject* crate = engine.createObject("crate");
    crate->setPosition({0, 0.3f, 0});
    crate->addComponent<Rigidbody>();
    crate->addComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    GameObject* zone = engine.createObject("zone");
    zone->setPosition({3, 0.5f, 0});
    auto* zoneBox = zone->addComponent<BoxCollider>();
    zoneBox->isTrigger = true;
    zoneBox->size = {2, 1, 2};
    GameObject* ball = engine.createObject("ball");
    ball->setPosition({3, 0.2f, 0});
    ball->addComponent<SphereCollider>()->radius = 0.2f;
    ball->addComponent<Rigidbody>();
    run(60);  // resting, heard by nobody
    auto* onCrate = crate->addComponent<StayCounter>();
    auto* inZone = zone->addComponent<StayCounter>();
    run(30);
    EXPECT_GT(onCrate->collisionStays, 10);
    EXPECT_GT(inZone->triggerStays, 10);
    onCrate->setEnabled(false);
    inZone->setEnabled(false);
    const int heard = onCrate->collisionStays + inZone->triggerStays;
    run(30);
    EXPECT_EQ(onCrate->collisionStays + inZone->triggerStays, heard);
}

TEST_F(PhysicsScene, DestroyedPartnerSendsNoLeave) {
    GameObject* cat = makeCat({0, 0.01f, 0});
    GameObject* mouse = engine.createObject("GIANT mouse");
    mouse->setPosition({0, 0.1f, 0.3f});
    auto* t = mouse->addComponent<SphereCollider>();
    t->isTrigger = true;
    t->radius = 0.3f;
    run(3);
    EXPECT_TRUE(rec->saw("triggerEnter:GIANT mouse"));
    engine.destroy(mouse);
    run(3);
    (void)cat;
    // A partner that is gone sends no leave, as with a deactivated one.
    EXPECT_FALSE(rec->saw("triggerExit:GIANT mouse"));
}

TEST_F(PhysicsScene, LinecastFindsTheFirstCollider) {
    GameObject* box = engine.createObject("shelf");
    box->setPosition({0, 1, 3});
    box->addComponent<BoxCollider>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::linecast({0, 1, 0}, {0, 1, 10}, &hit));
    EXPECT_EQ(hit.gameObject, box);
    EXPECT_NEAR(hit.distance, 2.5f, 0.01f);
    EXPECT_FALSE(Physics::linecast({0, 1, 0}, {0, 1, 2}));
}

// Casts that pass through an object tree follow what is in the tree now, though nothing in the
// world moved: a post taken into the tree is passed, let go it is met again.
TEST_F(PhysicsScene, CastsPassingATreeFollowItsMembers) {
    GameObject* post = engine.createObject("post");
    post->setPosition({3, 1, 0});
    post->addComponent<BoxCollider>();
    GameObject* cat = engine.createObject("cat");
    cat->setPosition({0, 5, 5});
    Physics::SolidQuery q;
    q.ignoreTree = cat;
    auto meets = [&] {
        RaycastHit hit;
        const bool swept = Physics::spherecast({0, 1, 0}, {6, 1, 0}, 0.2f, &hit, q);
        const auto all = Physics::linecastAll({0, 1, 0}, {6, 1, 0}, q);
        EXPECT_EQ(swept, !all.empty());
        return swept && hit.gameObject == post;
    };
    EXPECT_TRUE(meets());
    EXPECT_TRUE(meets());
    post->setParent(cat);
    EXPECT_FALSE(meets());
    post->setParent(nullptr);
    EXPECT_TRUE(meets());
}

TEST_F(PhysicsScene, KinematicSwitchAndImpulse) {
    GameObject* ball = engine.createObject("ball");
    ball->setPosition({0, 0.3f, 0});
    ball->addComponent<SphereCollider>()->radius = 0.25f;
    auto* rb = ball->addComponent<Rigidbody>();
    rb->setKinematic(true);
    run(30);
    EXPECT_NEAR(ball->position().y, 0.3f, 1e-4f);
    rb->setKinematic(false);
    rb->addForce({0, 0, 5}, ForceMode::Impulse);
    run(30);
    EXPECT_GT(ball->position().z, 1.0f);
}
}  // namespace

namespace {
TEST_F(PhysicsScene, MeshColliderTakesItsPointsFromTheMeshSource) {
    setMeshPointSource([](const std::string& name) {
        std::vector<Vec3> pts;
        if (name == "wedge")
            for (float x : {-0.5f, 0.5f})
                for (float z : {-0.5f, 0.5f}) pts.push_back({x, 0, z});
        if (name == "wedge") pts.push_back({0, 1, 0});
        return pts;
    });
    GameObject* rock = engine.createObject("rock");
    rock->setPosition({0, 2, 0});
    rock->addComponent<MeshCollider>()->mesh = "wedge";
    rock->addComponent<Rigidbody>();
    run(120);
    // Resting on its square base, not on the one-metre fallback box's centre.
    EXPECT_NEAR(rock->position().y, 0.0f, 0.05f);
    setMeshPointSource(nullptr);
}
// A box collider on its body's own object is that body's shape, however its rotation rounds: the
// scene's boxes tumble bit for bit as the same boxes made in the physics world directly. (q⁻¹·q
// rounds off identity for some rotations; such a box was made a compound of one, another shape.)
TEST(PhysicsBodies, ARotatedBoxIsTheBodysOwnShapeWhateverItsRotation) {
    registerPhysicsTypes();
    std::vector<Quat> turns;
    int offIdentity = 0;
    for (int i = 1; turns.size() < 6; ++i) {
        const Quat q = glm::angleAxis(0.37f * i, glm::normalize(Vec3(0.3f * i, 1.0f, 0.1f * i)));
        const Quat seen = glm::normalize(glm::normalize(q));  // as set on an object and read back
        offIdentity += glm::inverse(seen) * seen != Quat(1, 0, 0, 0);
        turns.push_back(q);
    }
    ASSERT_GT(offIdentity, 0) << "no rotation here shows the rounding";

    Engine engine;
    addPhysics(engine);
    engine.time().fixedDeltaTime = 0.02f;
    std::vector<GameObject*> boxes;
    for (size_t i = 0; i < turns.size(); ++i) {
        GameObject* b = engine.createObject("box");
        b->setPositionAndRotation({0.3f * static_cast<float>(i), 0.5f + 0.6f * static_cast<float>(i), 0},
                                  turns[i]);
        b->addComponent<BoxCollider>()->size = Vec3(0.5f);
        b->addComponent<Rigidbody>();
        boxes.push_back(b);
    }
    GameObject* floor = engine.createObject("floor");
    floor->setPosition({0, -0.5f, 0});
    floor->addComponent<BoxCollider>()->size = {20, 1, 20};

    std::vector<physics::Pose> starts;
    for (GameObject* b : boxes) starts.push_back({b->position(), b->rotation()});
    for (int step = 0; step < 90; ++step) engine.frame(0.02f);

    // The same bodies in the order the scene made them: its dynamic bodies by their Rigidbody's
    // handle (which earlier tests in this process may have left in any order), then the floor.
    std::vector<size_t> order(boxes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto handleOf = [&](size_t i) {
        const HandleTable::Id id = boxes[i]->getComponent<Rigidbody>()->handleId();
        return std::pair(id.index, id.gen);
    };
    std::sort(order.begin(), order.end(), [&](size_t l, size_t r) { return handleOf(l) < handleOf(r); });
    physics::World world;
    std::vector<physics::BodyId> ids(boxes.size());
    for (size_t i : order) {
        physics::BodyDesc d;
        d.type = physics::BodyType::Dynamic;
        d.pose = starts[i];
        ids[i] = world.createBody(d);
        world.addShape(ids[i], physics::ShapeDesc::box(Vec3(0.25f)));
    }
    physics::BodyDesc f;
    f.pose.position = {0, -0.5f, 0};
    world.addShape(world.createBody(f), physics::ShapeDesc::box({10, 0.5f, 10}));
    for (int step = 0; step < 90; ++step) world.step(0.02f);

    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i]->position(), world.pose(ids[i]).position) << "box " << i;
        EXPECT_GT(world.pose(ids[i]).position.y, 0.2f) << "box " << i << " rests on the floor";
    }
}

}  // namespace

// Balloons added a few at a time under one kinematic body join it as they come; the newest
// still reports its contacts.
TEST_F(PhysicsScene, CollidersAddedUnderOneBodyOverManyFramesAllTakePart) {
    GameObject* party = engine.createObject("Party");
    party->setPosition({0, 2, 0});
    party->addComponent<Rigidbody>()->isKinematic = true;
    GameObject* last = nullptr;
    for (int frame = 0; frame < 5; ++frame) {
        for (int i = 0; i < 40; ++i) {
            const int n = frame * 40 + i;
            last = engine.createObject("Balloon" + std::to_string(n), party);
            last->setLocalPosition(
                {static_cast<float>(n % 20) - 10.0f, 0, static_cast<float>(n / 20) - 5.0f});
            auto* s = last->addComponent<SphereCollider>();
            s->isTrigger = true;
            s->radius = 0.3f;
        }
        run(1);
    }
    auto* seen = last->addComponent<Recorder>();
    GameObject* ball = engine.createObject("Ball");
    ball->setPosition(last->position() + Vec3(0, 1.5f, 0));
    ball->addComponent<SphereCollider>()->radius = 0.1f;
    ball->addComponent<Rigidbody>();
    run(60);
    EXPECT_TRUE(seen->saw("triggerEnter:Ball"));
    EXPECT_TRUE(seen->saw("triggerExit:Ball"));
}

// A collider follows its object however the object is moved: by its own writes, by an ancestor's
// (also after its transform was read in between), by a new parent, several times between casts.
TEST_F(PhysicsScene, CollidersFollowEveryWayTheirObjectsMove) {
    GameObject* a = engine.createObject("a");
    GameObject* b = engine.createObject("b", a);
    GameObject* post = engine.createObject("post", b);
    post->addComponent<BoxCollider>()->size = {0.1f, 0.1f, 0.1f};
    GameObject* other = engine.createObject("other");
    other->setPosition({-6, 1, 0});
    auto nearX = [&] {
        for (float x = -8; x <= 8; x += 0.25f) {
            RaycastHit h;
            if (Physics::linecast({x, 1, -5}, {x, 1, 5}, &h) && h.gameObject == post) return x;
        }
        return 99.0f;
    };
    auto expectAt = [&](float x, const char* what) {
        EXPECT_EQ(nearX(), x) << what;
        run(2);
        EXPECT_EQ(nearX(), x) << what << ", two frames on";
    };
    a->setPosition({0, 1, 0});
    expectAt(0, "root placed");
    a->setPosition({3, 1, 0});
    expectAt(3, "root moved");
    (void)post->transformVersion();
    b->setLocalPosition({1, 0, 0});
    expectAt(4, "middle moved after a read");
    post->setLocalPosition({-2, 0, 0});
    expectAt(2, "own write");
    a->setPosition({5, 1, 0});
    a->setPosition({1, 1, 0});
    expectAt(0, "root twice");
    engine.frame(1.0f / 60);
    a->setPosition({-2, 1, 0});
    expectAt(-3, "a frame, then the root");
    post->setParent(other, false);
    expectAt(-8, "new parent");
    other->setPosition({6, 1, 0});
    expectAt(4, "new parent moved");
    a->setPosition({-4, 1, 0});
    expectAt(4, "old root moved");
}

// A box asleep on the floor is put on a shelf by game code: it falls from there, and while it
// rests its object stays where the world has it.
TEST_F(PhysicsScene, ARestingBodyMovedByGameCodeFallsFromWhereItWasPut) {
    GameObject* box = engine.createObject("box");
    box->setPosition({0, 0.25f, 0});
    box->addComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    auto* rb = box->addComponent<Rigidbody>();
    run(240);
    const Vec3 rest = box->position();
    EXPECT_NEAR(rest.y, 0.25f, 0.01f);
    run(30);
    EXPECT_EQ(box->position(), rest);
    box->setPosition({2, 3, 0});
    run(6);
    EXPECT_GT(box->position().y, 2.8f);
    EXPECT_LT(box->position().y, 3.0f);
    EXPECT_LT(rb->velocity().y, 0.0f);
    run(180);
    EXPECT_NEAR(box->position().x, 2.0f, 0.01f);
    EXPECT_NEAR(box->position().y, 0.25f, 0.01f);
}
