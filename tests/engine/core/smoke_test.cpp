#include <gtest/gtest.h>

#include "engine/core/engine.hpp"

namespace {
using namespace hc;

struct Rec : Component {
    static std::vector<std::string>* log;
    std::string tag;
    int hits = 0;
    void awake() override { log->push_back(tag + ":awake"); }
    void onEnable() override { log->push_back(tag + ":enable"); }
    void start() override { log->push_back(tag + ":start"); }
    void update() override { log->push_back(tag + ":update"); }
    void onDisable() override { log->push_back(tag + ":disable"); }
    void onDestroy() override { log->push_back(tag + ":destroy"); }
    void hit() { ++hits; }
    static void reflect(TypeBuilder<Rec>& t) { t.field("tag", &Rec::tag).op("hit", &Rec::hit); }
};
std::vector<std::string>* Rec::log = nullptr;

TEST(CoreSmoke, LifecycleAndInvoke) {
    std::vector<std::string> log;
    Rec::log = &log;
    registerType<Rec>("Rec");
    Engine e;
    GameObject* g = e.createObject("a");
    auto* r = g->addComponent<Rec>();
    r->tag = "a";
    e.frame(0.016f);
    r->invoke("hit", 0.05f);
    for (int i = 0; i < 5; ++i) e.frame(0.016f);
    EXPECT_EQ(r->hits, 1);
    Ref<Rec> ref(r);
    e.destroy(g);
    e.frame(0.016f);
    EXPECT_FALSE(ref);
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], ":awake");
}
struct Sounds : Subsystem {};
struct Pictures : Subsystem {};
struct FancyPictures : Pictures {};

TEST(CoreSmoke, SubsystemsAreFoundByTypeAndAMissIsNotKept) {
    Engine e;
    EXPECT_EQ(e.subsystem<Pictures>(), nullptr);
    Sounds& sounds = e.addSubsystem<Sounds>();
    EXPECT_EQ(e.subsystem<Pictures>(), nullptr);
    FancyPictures& fancy = e.addSubsystem<FancyPictures>();
    // A base type finds the first subsystem of it; asking again gives the same one.
    EXPECT_EQ(e.subsystem<Pictures>(), &fancy);
    EXPECT_EQ(e.subsystem<Pictures>(), &fancy);
    EXPECT_EQ(e.subsystem<FancyPictures>(), &fancy);
    EXPECT_EQ(e.subsystem<Sounds>(), &sounds);
    e.addSubsystem<Pictures>();
    EXPECT_EQ(e.subsystem<Pictures>(), &fancy);
}
}  // namespace

// The version an object reports moves with a write to it or to any ancestor, never with one
// below it, whichever of its pose and its version was read last.
TEST(CoreSmoke, TransformVersionFollowsAncestorsWhateverWasReadBefore) {
    Engine e;
    GameObject* a = e.createObject("a");
    GameObject* b = e.createObject("b", a);
    GameObject* c = e.createObject("c", b);
    uint64_t seen = c->transformVersion();  // versions read, poses not
    a->setLocalPosition({1, 0, 0});
    EXPECT_GT(c->transformVersion(), seen);
    EXPECT_EQ(c->transformVersion(), a->transformVersion());
    EXPECT_FLOAT_EQ(c->position().x, 1.0f);  // poses read, versions clean too
    seen = c->transformVersion();
    b->setLocalPosition({0, 2, 0});
    (void)c->position();  // the pose read first this time
    EXPECT_GT(c->transformVersion(), seen);
    const uint64_t above = b->transformVersion();
    c->setLocalPosition({0, 0, 3});
    EXPECT_EQ(b->transformVersion(), above) << "a write below does not move the parent";
    EXPECT_GT(c->transformVersion(), above);
    seen = c->transformVersion();
    c->setParent(nullptr);
    EXPECT_GT(c->transformVersion(), seen);
    seen = c->transformVersion();
    a->setLocalPosition({5, 0, 0});
    EXPECT_EQ(c->transformVersion(), seen) << "no longer below a";
    EXPECT_FLOAT_EQ(c->position().y, 2.0f);
}
