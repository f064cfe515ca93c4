// The landing zone for signs, the fall-out zone and the nudge of movable objects.
#include <gtest/gtest.h>

#include <set>

#include "game/world/zones.hpp"
#include "tests/game/world/world_fixture.hpp"

namespace hc::game {
namespace {

class ZonesTest : public test::WorldTest {
  protected:
    // Makes a trigger box, which reports what enters without stopping it. The size is the full
    // extent, so a height of 0.5 at y = 0.25 reaches from 0 to 0.5.
    GameObject* zone(const std::string& name, Vec3 at, Vec3 size) {
        GameObject* g = e().createObject(name);
        g->setPosition(at);
        auto* box = g->addComponent<BoxCollider>();
        box->size = size;
        box->isTrigger = true;
        return g;
    }
};

TEST_F(ZonesTest, ASignThatLandsCountsOnce) {
    GameObject* street = zone("street", {0, 0.25f, 0}, {4, 0.5f, 4});
    auto* landing = street->addComponent<padajiciCedule>();
    frames(1);
    EXPECT_EQ(landing->kocka.get(), cat);

    // A real fall into the zone.
    GameObject* sign = e().createObject("billboard");
    sign->setTag("cedule");
    sign->setPosition({0, 3, 0});
    sign->addComponent<Rigidbody>();
    sign->addComponent<BoxCollider>()->size = {0.6f, 0.4f, 0.05f};
    // An untagged object falls into the same zone beside the sign; the single recorded call shows
    // that it is not counted.
    GameObject* leaf = e().createObject("leaf");
    leaf->setPosition({0.5f, 3, 0.5f});
    leaf->addComponent<Rigidbody>();
    leaf->addComponent<SphereCollider>()->radius = 0.05f;
    // Falling from 3 m to the zone takes about 0.7 s under normal gravity, so 75 frames leave
    // ample time to land.
    seconds(1.5f);
    EXPECT_EQ(test::joinedCalls(), "cedulee");
    EXPECT_EQ(sign->tag(), "Untagged");

    landing->onTriggerEnter(*sign->getComponent<Collider>());
    EXPECT_EQ(test::joinedCalls(), "cedulee") << "counted signs are untagged";
}

TEST_F(ZonesTest, TheFallOutZonePutsTheCatOnARandomSpot) {
    GameObject* pit = zone("pit", {0, -10, 0}, {50, 1, 50});
    auto* fall = pit->addComponent<padani>();
    Collider& catCollider = *catModel->getComponent<Collider>();
    fall->onTriggerEnter(catCollider);  // no spots: nothing happens
    EXPECT_EQ(catRoot->position(), Vec3(5, 0.3f, 5));

    GameObject* holder = e().createObject("spots");
    // With the holder moved, a spot's local and world positions differ: world (1, 1, 1) is local
    // (-9, 1, 1). Copying the local one would fail the search below.
    holder->setPosition({10, 0, 0});
    std::vector<Vec3> spots = {{1, 1, 1}, {-2, 1, 0}, {0, 2, -3}};
    for (size_t i = 0; i < spots.size(); ++i) {
        GameObject* p = e().createObject("spot" + std::to_string(i), holder);
        p->setPosition(spots[i]);
        fall->pozice.emplace_back(p);
    }
    std::set<size_t> used;
    // If three spots are equally likely, 40 draws miss one of them with a chance of about 3 in 10
    // million, and the fixed seed keeps the outcome repeatable.
    for (int i = 0; i < 40; ++i) {
        fall->onTriggerEnter(catCollider);
        auto it = std::find(spots.begin(), spots.end(), catRoot->localPosition());
        ASSERT_NE(it, spots.end()) << "the cat's root stands on a spot's world position";
        used.insert(static_cast<size_t>(it - spots.begin()));
    }
    EXPECT_EQ(used.size(), spots.size()) << "every spot can be drawn";

    GameObject* ball = e().createObject("ball");
    ball->addComponent<SphereCollider>();
    // The cat is put back first, so that a move wrongly caused by the ball would show.
    catRoot->setPosition({5, 0.3f, 5});
    fall->onTriggerEnter(*ball->getComponent<Collider>());
    EXPECT_EQ(catRoot->position(), Vec3(5, 0.3f, 5));
}

TEST_F(ZonesTest, AMovableObjectGetsAOneStepPushFromTheCatOnly) {
    GameObject* box = e().createObject("box");
    box->setPosition({0, 3, 0});
    auto* body = box->addComponent<Rigidbody>();
    body->mass = 2.0f;
    // Without gravity the push is the only thing that can change the velocity.
    body->useGravity = false;
    box->addComponent<BoxCollider>();
    auto* nudge = box->addComponent<pohyblivyObjekty>();
    frames(1);

    // This hit is ten times faster than the cat's below, so its lack of effect comes from who
    // hits, not from how hard.
    nudge->onCollisionEnter(hitBy(thing(), {0, 5, 0}));
    frames(1);
    EXPECT_NEAR(glm::length(body->velocity()), 0.0f, 1e-6f);

    nudge->onCollisionEnter(hitBy(catModel, {0.5f, 0, 0}));
    frames(1);
    const Vec3 once = body->velocity();
    // A force of 1 on a mass of 2 for 0.02 s gives 0.01 m/s. All three axes expect it although the
    // hit came along x, so the push does not follow the contact's direction.
    const float expected = 1.0f / 2.0f * kDt;  // force / mass over one step
    EXPECT_NEAR(once.x, expected, 1e-5f);
    EXPECT_NEAR(once.y, expected, 1e-5f);
    EXPECT_NEAR(once.z, expected, 1e-5f);
    // A force that kept acting would add 0.01 in each of these frames and reach 0.04 per axis.
    frames(3);
    EXPECT_NEAR(glm::length(body->velocity() - once), 0.0f, 1e-5f) << "an ordinary force, for one step";
}

}  // namespace
}  // namespace hc::game
