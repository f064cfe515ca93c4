// Meals as loose bodies: they count once when first messed up, and their trigger rides along.
#include <gtest/gtest.h>

#include "game/world/meal.hpp"
#include "tests/game/world/world_fixture.hpp"

namespace hc::game {
namespace {

// Notes what the cat's model walks into.
struct TriggerLog : Component {
    std::vector<std::string> entered;
    void onTriggerEnter(Collider& other) override { entered.push_back(other.gameObject()->name()); }
};

class MealTest : public test::WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        registerType<TriggerLog>("TriggerLog");
    }
    // A meal as the house sets place it: a small solid box on a light body, a larger trigger.
    LooseMeal* meal(Vec3 at, const std::string& name = "meal_fish") {
        GameObject* g = e().createObject(name);
        g->setTag("meal");
        g->setPosition(at);
        auto* solid = g->addComponent<BoxCollider>();
        solid->size = {0.2f, 0.08f, 0.2f};
        solid->center = {0, 0.04f, 0};
        auto* smell = g->addComponent<BoxCollider>();
        smell->isTrigger = true;
        smell->size = {0.36f, 0.24f, 0.36f};
        smell->center = {0, 0.12f, 0};
        g->addComponent<Rigidbody>()->mass = 0.25f;
        return g->addComponent<LooseMeal>();
    }
};

TEST_F(MealTest, AMealCountsOnceWhenPushedOffItsSpotOrTippedNotWhileSettling) {
    struct Case {
        const char* what;
        Vec3 shift;
        float tipDegrees;
        bool counts;
    };
    const Case cases[] = {
        {"left alone", {0, 0, 0}, 0, false},
        {"nudged a little", {0.1f, 0, 0}, 0, false},
        {"pushed away", {0.3f, 0, 0}, 0, true},
        {"knocked over where it is", {0, 0.05f, 0}, 90, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::catCalls().clear();
        // Placed a little above the floor: it drops and settles, which is not messing it up.
        LooseMeal* m = meal({0, 0.03f, 0});
        Ref<GameObject> g = m->gameObject();
        seconds(0.2f);
        EXPECT_FALSE(m->settled());
        seconds(0.6f);
        ASSERT_TRUE(m->settled());
        EXPECT_EQ(test::joinedCalls(), "");
        g->setPositionAndRotation(g->position() + c.shift,
                                  glm::angleAxis(glm::radians(c.tipDegrees), Vec3(0, 0, 1)));
        frames(2);
        EXPECT_EQ(test::joinedCalls(), c.counts ? "Food" : "");
        EXPECT_EQ(g->compareTag("meal"), !c.counts);
        // Messed up again: still one count.
        g->setPosition(g->position() + Vec3(0, 0.05f, 0.5f));
        seconds(0.5f);
        EXPECT_EQ(test::joinedCalls(), "Food");
        e().destroy(g.get());
        frames(1);
    }
}

TEST_F(MealTest, AMealTheCatAlreadyAteOrNoCatToTellStaysUncounted) {
    LooseMeal* eaten = meal({-1, 0.0f, 0}, "eaten");
    LooseMeal* alone = meal({1, 0.0f, 0}, "alone");
    seconds(0.8f);
    eaten->gameObject()->setTag("Untagged");  // the cat walked into it and counted it itself
    alone->kocka.cat = nullptr;               // the cat has left the level
    for (LooseMeal* m : {eaten, alone})
        m->gameObject()->setPosition(m->gameObject()->position() + Vec3(0, 0, 1));
    seconds(0.3f);
    EXPECT_EQ(test::joinedCalls(), "");
    EXPECT_TRUE(alone->gameObject()->compareTag("meal"));
}

TEST_F(MealTest, AMealKnockedOffACounterFallsAndItsTriggerMeetsTheCatWhereItLands) {
    GameObject* counter = e().createObject("counter");
    counter->setPosition({0, 0.45f, 0});
    counter->addComponent<BoxCollider>()->size = {0.6f, 0.9f, 0.6f};
    LooseMeal* m = meal({0.15f, 0.9f, 0});
    auto* log = catModel->addComponent<TriggerLog>();
    seconds(0.8f);
    EXPECT_NEAR(m->gameObject()->position().y, 0.9f, 0.02f);
    m->gameObject()->getComponent<Rigidbody>()->setVelocity({1.5f, 0, 0});
    seconds(1.5f);
    const Vec3 landed = m->gameObject()->position();
    EXPECT_LT(landed.y, 0.1f);
    EXPECT_GT(landed.x, 0.35f);
    EXPECT_EQ(test::joinedCalls(), "Food");

    // The cat walks up to where it lies now, not where it stood.
    catRoot->setPosition({landed.x + 1.0f, 0.0f, landed.z});
    frames(2);
    EXPECT_TRUE(log->entered.empty());
    for (int i = 0; i < 20 && log->entered.empty(); ++i) {
        catRoot->setPosition(catRoot->position() - Vec3(0.05f, 0, 0));
        frames(1);
    }
    ASSERT_FALSE(log->entered.empty());
    EXPECT_EQ(log->entered.front(), "meal_fish");
    EXPECT_LT(catRoot->position().x - landed.x, 0.7f);
}

}  // namespace
}  // namespace hc::game
