// The follow camera settles behind and above the cat and looks at it; the market's dolly
// camera pulls in when a wall stands between it and its pivot, and only in the market.
#include <gtest/gtest.h>

#include "game/gameplay/cameras.hpp"
#include "tests/game/gameplay/cat_fixture.hpp"

namespace hc::game {
namespace {

using test::CatLevel;

TEST(FollowCamera, SettlesBehindAndAboveTheCatAndLooksAtIt) {
    CatLevel l("dum1");
    GameObject* camObj = l.e().createObject("camera");
    camObj->setPosition({5, 5, 5});
    auto* cam = camObj->addComponent<ThirdPersonCamera2>();
    cam->distanceAway = 2;
    cam->distanceUp = 1;
    cam->smooth = 5;
    l.frames(100);
    ASSERT_EQ(cam->follow.get(), l.model);
    const Vec3 cat = l.model->position();
    const Vec3 expected = cat + Vec3(0, 1, 0) - l.model->forward() * 2.0f;
    EXPECT_NEAR(glm::distance(cam->targetPosition, expected), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(camObj->position(), expected), 0.0f, 0.01f);
    EXPECT_GT(glm::dot(camObj->forward(), glm::normalize(cat - camObj->position())), 0.999f);

    // Turning the cat swings the camera round behind it.
    l.body->setEulerAngles({0, 90, 0});
    l.frames(100);
    EXPECT_NEAR(camObj->position().x, l.model->position().x - 2.0f, 0.05f);
}

// A cat's-eye follow camera over the fixture's cat, and walls to back it against.
struct CameraRig {
    explicit CameraRig(CatLevel& level) : l(level) {
        GameObject* g = l.e().createObject("camera");
        g->setPosition({0, 1, -3});
        cam = g->addComponent<ThirdPersonCamera2>();
        cam->distanceAway = 1.6f;
        cam->distanceUp = 0.5f;
        cam->lookHeight = 0.15f;
        cam->smooth = 5;
        cam->bob = 0;
    }
    struct Box {
        Vec3 centre, half;
    };
    GameObject* wall(Vec3 centre, Vec3 half, bool dynamic = false) {
        GameObject* g = l.e().createObject("wall" + std::to_string(walls.size()));
        g->setPosition(centre);
        g->addComponent<BoxCollider>()->size = half * 2.0f;
        g->addComponent<MeshRenderer>();
        if (dynamic) g->addComponent<Rigidbody>()->useGravity = false;
        walls.push_back({centre, half});
        return g;
    }
    Vec3 eye() const { return cam->gameObject()->position(); }
    Vec3 pivot() const { return l.model->position() + Vec3(0, cam->lookHeight, 0); }
    // Runs frames and checks each one: the camera's sphere never reaches into a wall and
    // nothing solid lies between it and the cat.
    void settle(int frames) {
        for (int i = 0; i < frames; ++i) {
            l.frames(1);
            for (const Box& b : walls) {
                const Vec3 d = glm::max(glm::abs(eye() - b.centre) - b.half, Vec3(0.0f));
                ASSERT_GE(glm::length(d), cam->collisionRadius - 0.02f)
                    << "frame " << i << " eye " << eye().x << " " << eye().y << " " << eye().z;
            }
            Physics::SolidQuery notTheCat;
            notTheCat.ignoreTree = l.body;
            ASSERT_TRUE(Physics::linecastAll(eye(), pivot(), notTheCat).empty()) << "frame " << i;
        }
    }
    CatLevel& l;
    ThirdPersonCamera2* cam;
    std::vector<Box> walls;
};

TEST(FollowCamera, InACornerItSwingsOutOfTheWallsAndKeepsItsView) {
    CatLevel l("dum1");
    CameraRig rig(l);
    rig.settle(60);
    const float open = glm::distance(rig.eye(), rig.pivot());
    EXPECT_NEAR(open, glm::length(Vec3(0, 0.35f, -1.6f)), 0.05f);  // nothing in the way: full reach

    // Walls 3 m high close behind the cat and to its left: the camera comes round to the open
    // side rather than sitting in the cat's back.
    rig.wall({0, 1.5f, -0.6f}, {3, 1.5f, 0.1f});
    rig.wall({-0.6f, 1.5f, 0}, {0.1f, 1.5f, 3});
    rig.settle(120);
    EXPECT_GT(rig.eye().z, -0.5f);
    EXPECT_GT(rig.eye().x, -0.5f);
    EXPECT_GT(glm::distance(rig.eye(), rig.pivot()), 0.8f);
    // Backing square into the corner and then facing it keeps it clear on every frame.
    l.body->setEulerAngles({0, 45, 0});
    rig.settle(120);
    EXPECT_GT(glm::distance(rig.eye(), rig.pivot()), 0.5f);
    l.body->setEulerAngles({0, -135, 0});
    rig.settle(120);
    EXPECT_NEAR(glm::distance(rig.eye(), rig.pivot()), open, 0.1f);  // the corner is in front now
}

TEST(FollowCamera, ADoorwayLetsItThroughAndTheWallBesideItTurnsItAway) {
    CatLevel l("dum1");
    CameraRig rig(l);
    // A wall behind the cat with a 0.9 m doorway straight behind it.
    rig.wall({-1.95f, 1.5f, -0.8f}, {1.5f, 1.5f, 0.1f});
    rig.wall({1.95f, 1.5f, -0.8f}, {1.5f, 1.5f, 0.1f});
    rig.settle(80);
    const float full = glm::length(Vec3(0, 0.35f, -1.6f));
    EXPECT_NEAR(glm::distance(rig.eye(), rig.pivot()), full, 0.05f);
    EXPECT_LT(rig.eye().z, -0.9f);  // through to the next room

    l.body->setPosition({1.2f, 0.32f, 0});  // beside the doorway: wall behind
    rig.settle(120);
    EXPECT_GT(rig.eye().z, -0.7f);
    EXPECT_GT(glm::distance(rig.eye(), rig.pivot()), 0.8f);
    l.body->setPosition({0, 0.32f, 0});  // back in line: through the doorway again
    rig.settle(150);
    EXPECT_NEAR(glm::distance(rig.eye(), rig.pivot()), full, 0.05f);
    EXPECT_LT(rig.eye().z, -0.9f);
}

TEST(FollowCamera, UnderALowShelfItStaysBelowTheBoard) {
    CatLevel l("dum1");
    CameraRig rig(l);
    rig.cam->distanceUp = 0.9f;  // wants to be well above the shelf
    // A board 0.75 m up reaching 2 m behind the cat.
    rig.wall({0, 0.8f, -0.8f}, {1.5f, 0.05f, 1.2f});
    rig.settle(100);
    EXPECT_LT(rig.eye().y, 0.75f - rig.cam->collisionRadius + 0.02f);
    EXPECT_GT(glm::distance(rig.eye(), rig.pivot()), 0.25f);
}

TEST(FollowCamera, WithLittleRoomBehindItKeepsTheCatInViewFromASensibleAngle) {
    // Close behind the cat, too high to look over from behind at a cat's eye level: the back
    // of a couch, and a wall guard no one sees.
    struct Case {
        const char* what;
        Vec3 centre, half;
    };
    const Case cases[] = {
        {"couch back", {0, 0.45f, -0.8f}, {1.5f, 0.45f, 0.45f}},
        {"wall guard", {0, 0.6f, -0.4f}, {3, 0.6f, 0.05f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CatLevel l("dum1");
        CameraRig rig(l);
        rig.wall(c.centre, c.half);
        rig.settle(150);
        const Vec3 view = rig.eye() - rig.pivot();
        const float elevation = glm::degrees(std::asin(view.y / glm::length(view)));
        EXPECT_LT(elevation, 55.0f) << "not looking down on the cat from overhead";
        EXPECT_GT(glm::length(view), 0.8f) << "not in the cat's fur either";
    }
}

TEST(FollowCamera, ThingsBetweenItAndTheCatFadeAndComeBack) {
    CatLevel l("dum1");
    CameraRig rig(l);
    rig.settle(60);
    // A pushable box the camera ignores for collision, right in the line of sight.
    GameObject* box = rig.wall(glm::mix(rig.eye(), rig.pivot(), 0.5f), {0.05f, 0.05f, 0.05f}, true);
    rig.walls.clear();
    auto* r = box->getComponent<MeshRenderer>();
    l.frames(40);
    EXPECT_NEAR(r->material.color.a, rig.cam->fadeAlpha, 0.05f);
    EXPECT_TRUE(r->material.transparent);
    box->setPosition({5, 0.2f, 5});
    l.frames(60);
    EXPECT_EQ(r->material.color.a, 1.0f);
    EXPECT_FALSE(r->material.transparent);
}

TEST(FollowCamera, MouseStickAndWheelOrbitAndZoomAndARunningCatBringsItBack) {
    CatLevel l("dum1");
    CameraRig rig(l);
    rig.settle(60);
    Input::setAxis("Mouse X", 0.5f);  // 50 pixels right: 20 degrees
    l.frames(1);
    Input::setAxis("Mouse X", 0);
    EXPECT_FLOAT_EQ(rig.cam->orbitYaw, 20.0f);
    Input::setAxis("Mouse Y", 0.25f);  // up: the camera dips, unless inverted
    l.frames(1);
    EXPECT_FLOAT_EQ(rig.cam->orbitPitch, -10.0f);
    rig.cam->invertY = true;
    l.frames(1);
    EXPECT_FLOAT_EQ(rig.cam->orbitPitch, 0.0f);
    Input::setAxis("Mouse Y", 0);
    Input::setAxis("CameraX", 1);  // the right stick turns at its own rate
    l.frames(10);
    Input::setAxis("CameraX", 0);
    EXPECT_NEAR(rig.cam->orbitYaw, 20.0f + 10 * CatLevel::kDt * rig.cam->stickOrbitSpeed, 1e-3f);
    Input::setAxis("Mouse ScrollWheel", 1);  // a notch away: closer
    l.frames(2);
    Input::setAxis("Mouse ScrollWheel", 0);
    EXPECT_FLOAT_EQ(rig.cam->zoom, 0.8f);
    rig.settle(100);
    EXPECT_NEAR(glm::distance(rig.eye(), rig.pivot()), 0.8f * glm::length(Vec3(0, 0.35f, -1.6f)), 0.05f);
    // Off to the cat's left now, looking past it to the right...
    EXPECT_LT(rig.eye().x - rig.pivot().x, -0.5f);
    // ...while standing still it stays there; running, it swings back behind.
    l.frames(100);
    EXPECT_GT(rig.cam->orbitYaw, 40.0f);
    Input::setAxis("Vertical", 1);
    l.frames(250);
    EXPECT_LT(std::fabs(rig.cam->orbitYaw), 5.0f);
}

struct DollyCase {
    const char* scene;
    bool wall;
    float distance;
};

TEST(DollyCamera, PullsInFrontOfAWallOnlyInTheMarket) {
    const DollyCase cases[] = {{"market", false, 3.0f}, {"market", true, 2.0f}, {"dum1", true, 3.0f}};
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + (c.wall ? " with a wall" : ""));
        CatLevel l(c.scene);
        GameObject* pivot = l.e().createObject("pivot");
        pivot->setPosition({10, 2, 0});
        GameObject* camObj = l.e().createObject("dolly", pivot);
        camObj->setLocalPosition({0, 0, -3});
        auto* dolly = camObj->addComponent<kamera>();
        EXPECT_FLOAT_EQ(dolly->distance, 3.0f);
        EXPECT_NEAR(dolly->dollyDir.z, -1.0f, 1e-6f);
        if (c.wall) {
            GameObject* wall = l.e().createObject("wall");
            wall->setPosition({10, 2, -1.5f});
            wall->addComponent<BoxCollider>()->size = {4, 4, 0.2f};
        }
        l.frames(150);
        // A hit at 1.4 m is clamped up to the minimum distance of 2.
        EXPECT_NEAR(dolly->distance, c.distance, 1e-3f);
        EXPECT_NEAR(-camObj->localPosition().z, c.distance, 0.01f);
    }
}

TEST(DollyCamera, ShelvesLowerTheMinimumDistanceUntilAllAreLeft) {
    CatLevel l("market");
    GameObject* pivot = l.e().createObject("pivot");
    GameObject* camObj = l.e().createObject("dolly", pivot);
    camObj->setLocalPosition({0, 0, -3});
    auto* dolly = camObj->addComponent<kamera>();
    Collider& counter = *l.prop("counter", "regaly")->getComponent<Collider>();
    Collider& back = *l.prop("back", "regaly")->getComponent<Collider>();
    Collider& crate = *l.prop("crate", "")->getComponent<Collider>();
    dolly->onTriggerEnter(crate);
    EXPECT_FLOAT_EQ(dolly->minDistance, 2.0f);
    // A stall's counter and its back wall touch the volume together.
    dolly->onTriggerEnter(counter);
    dolly->onTriggerEnter(back);
    EXPECT_FLOAT_EQ(dolly->minDistance, 1.8f);
    dolly->onTriggerExit(counter);
    dolly->onTriggerExit(crate);
    EXPECT_FLOAT_EQ(dolly->minDistance, 1.8f);
    dolly->onTriggerExit(back);
    EXPECT_FLOAT_EQ(dolly->minDistance, 2.0f);
    // Switched off next to a shelf, it leaves no exit behind and starts clear.
    dolly->onTriggerEnter(back);
    camObj->setActive(false);
    EXPECT_FLOAT_EQ(dolly->minDistance, 2.0f);
    camObj->setActive(true);
    dolly->onTriggerExit(back);
    EXPECT_FLOAT_EQ(dolly->minDistance, 2.0f);
    dolly->onTriggerEnter(back);
    EXPECT_FLOAT_EQ(dolly->minDistance, 1.8f);
}

}  // namespace
}  // namespace hc::game
