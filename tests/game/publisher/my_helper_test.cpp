// MyHelper: find-or-create singletons that survive scene loads, and the depth-first child search.
#include <gtest/gtest.h>

#include "game/publisher/my_helper.hpp"
#include "tests/engine/core/core_test_util.hpp"

namespace hc::game {
namespace {

using hc::test::installScenes;

struct Bridge : Component {
    int calls = 0;
};
struct Unlisted : Component {};
namespace deeper {
struct Nested : Component {};
}  // namespace deeper

class MyHelperCreate : public ::testing::Test {
  protected:
    void SetUp() override {
        registerType<Bridge>("ADSS");
        installScenes(
            e, {{"menu",
                 [](Engine& en, Scene& s) {
                     en.createObjectDeferred("Placed", nullptr, &s)->addComponent<Bridge>();
                 }},
                {"level", [](Engine& en, Scene& s) { en.createObjectDeferred("Floor", nullptr, &s); }}});
    }
    Engine e;
};

TEST_F(MyHelperCreate, CreatesAPersistentObjectNamedAfterTheClass) {
    ASSERT_TRUE(e.loadSceneNow("level"));
    Bridge* b = MyHelper::Create<Bridge>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->gameObject()->name(), "ADSS") << "the registered type name";
    EXPECT_EQ(b->gameObject()->scene(), &e.persistentScene());
    EXPECT_EQ(MyHelper::Create<Bridge>(), b) << "the second call finds the first";
    EXPECT_EQ(e.find("ADSS"), b->gameObject()) << "host messages can reach it by that name";

    Ref<Bridge> kept(b);
    ASSERT_TRUE(e.loadSceneNow("level"));
    e.frame(0.02f);
    ASSERT_TRUE(kept) << "survives the scene load";
    EXPECT_EQ(MyHelper::Create<Bridge>(), kept.get());
    EXPECT_EQ(e.findObjectsOfType<Bridge>().size(), 1u);
}

TEST_F(MyHelperCreate, AnInstancePlacedInTheSceneIsUsedUnderItsOwnName) {
    ASSERT_TRUE(e.loadSceneNow("menu"));
    Bridge* b = MyHelper::Create<Bridge>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->gameObject()->name(), "Placed");
    EXPECT_EQ(b->gameObject()->scene(), &e.activeScene()) << "not moved to the persistent scene";
    EXPECT_EQ(e.find("ADSS"), nullptr);

    // It lives only as long as its scene; the next call makes a persistent one.
    Ref<Bridge> placed(b);
    ASSERT_TRUE(e.loadSceneNow("level"));
    EXPECT_FALSE(placed);
    Bridge* made = MyHelper::Create<Bridge>();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject()->name(), "ADSS");
}

TEST_F(MyHelperCreate, InactiveOrDisabledInstancesDoNotCount) {
    ASSERT_TRUE(e.loadSceneNow("menu"));
    GameObject* placed = e.find("Placed");
    placed->setActive(false);
    Bridge* b = MyHelper::Create<Bridge>();
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->gameObject(), placed);
    EXPECT_EQ(b->gameObject()->name(), "ADSS");

    b->setEnabled(false);
    Bridge* again = MyHelper::Create<Bridge>();
    EXPECT_NE(again, b);
    EXPECT_EQ(e.findObjectsOfType<Bridge>(true).size(), 3u);
}

TEST(MyHelperNames, UnregisteredTypesUseTheBareClassName) {
    Engine e;
    Unlisted* u = MyHelper::Create<Unlisted>();
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->gameObject()->name(), "Unlisted");
    EXPECT_EQ(MyHelper::className(typeid(deeper::Nested)), "Nested");
}

TEST(MyHelperNames, NoEngineNoInstance) {
    ASSERT_EQ(Engine::current(), nullptr);
    EXPECT_EQ(MyHelper::Create<Unlisted>(), nullptr);
}

// ---- FindChild ----

class MyHelperFindChild : public ::testing::Test {
  protected:
    //  Root
    //    A
    //      Deep
    //        Target      (first in depth-first order)
    //      Label
    //    B
    //      Target        (nearer to the root, but B comes after A)
    //    Label           (a direct child wins over any deeper one)
    //    Off (inactive)
    //      Hidden
    void SetUp() override {
        root = e.createObject("Root");
        GameObject* a = e.createObject("A", root);
        GameObject* deep = e.createObject("Deep", a);
        deepTarget = e.createObject("Target", deep);
        deepTarget->addComponent<Bridge>();
        e.createObject("Label", a);
        GameObject* b = e.createObject("B", root);
        bTarget = e.createObject("Target", b);
        directLabel = e.createObject("Label", root);
        GameObject* off = e.createObject("Off", root);
        hidden = e.createObject("Hidden", off);
        off->setActive(false);
    }
    Engine e;
    GameObject *root = nullptr, *deepTarget = nullptr, *bTarget = nullptr, *directLabel = nullptr,
               *hidden = nullptr;
};

TEST_F(MyHelperFindChild, DepthFirstAfterTheDirectLookup) {
    struct Case {
        const char* name;
        GameObject* expected;
    };
    const Case cases[] = {
        {"Target", deepTarget},       // A's subtree is searched before B's
        {"Label", directLabel},       // direct child first
        {"B/Target", bTarget},        // path form of the direct lookup
        {"Deep/Target", deepTarget},  // a path below a descendant
        {"Hidden", hidden},           // inactive descendants count
        {"Nowhere", nullptr},
        {"A/Nowhere", nullptr},
        {"", nullptr},  // names nothing, not the parent itself
        {".", nullptr},
        {"..", nullptr},  // never climbs out of the parent
        {"A/../B", root->find("B")},
    };
    for (const Case& c : cases) EXPECT_EQ(MyHelper::FindChild(root, c.name), c.expected) << c.name;
}

TEST_F(MyHelperFindChild, ComponentFormAndEdges) {
    EXPECT_EQ(MyHelper::FindChild<Bridge>(root, "Target"), deepTarget->getComponent<Bridge>());
    EXPECT_EQ(MyHelper::FindChild<Bridge>(root, "B/Target"), nullptr) << "found, but without the component";
    EXPECT_EQ(MyHelper::FindChild<Bridge>(root, "Nowhere"), nullptr);
    EXPECT_EQ(MyHelper::FindChild(nullptr, "Target"), nullptr);
    EXPECT_EQ(MyHelper::FindChild(deepTarget, "Target"), nullptr) << "a leaf has no descendants";
    EXPECT_EQ(MyHelper::FindChild(root->find("B"), "Target"), bTarget);

    // An object being destroyed is no longer found.
    e.destroy(deepTarget);
    EXPECT_EQ(MyHelper::FindChild(root, "Target"), bTarget);
}

}  // namespace
}  // namespace hc::game
