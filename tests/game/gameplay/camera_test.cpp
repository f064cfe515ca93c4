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

TEST(DollyCamera, ShelvesLowerTheMinimumDistanceUntilLeft) {
    CatLevel l("market");
    GameObject* pivot = l.e().createObject("pivot");
    GameObject* camObj = l.e().createObject("dolly", pivot);
    camObj->setLocalPosition({0, 0, -3});
    auto* dolly = camObj->addComponent<kamera>();
    GameObject* shelf = l.prop("shelf", "regaly");
    dolly->onTriggerEnter(*shelf->getComponent<Collider>());
    EXPECT_FLOAT_EQ(dolly->minDistance, 1.8f);
    dolly->onTriggerExit(*shelf->getComponent<Collider>());
    EXPECT_FLOAT_EQ(dolly->minDistance, 2.0f);
}

}  // namespace
}  // namespace hc::game
