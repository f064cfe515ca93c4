// Scenes and prefabs from files: fields, references, prefab instances with overrides, run-time
// instantiation and background loads.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/log.hpp"
#include "tests/engine/scene/scene_test_util.hpp"

namespace hc::test {
namespace {

// An eighth of a second, which a float holds exactly.
constexpr float kDt = 0.125f;

// For positions that may pick up rounding on their way through a parent's transform, where ==
// would be too strict.
void expectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

// GoogleTest makes a new fixture object for each test, so each starts with a fresh engine. The
// recorder and the recent log lines are shared by all tests and have to be cleared by hand. The
// engine is constructed before SetUp runs, so the component types are registered after it exists
// but before anything is loaded.
class SceneFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        registerSceneTestTypes();
        Recorder::clear();
        log::clearRecent();
    }
    void TearDown() override { Recorder::clear(); }
    FixtureEngine f;
    // Bound to a member of f, so it has to be declared after f.
    Engine& e = f.e;
};

// The recorded string fixes the order of waking as well: each object gets awake and then enable
// before the next one starts.
TEST_F(SceneFiles, LoadsObjectsFieldsAndReferences) {
    ASSERT_TRUE(e.loadSceneNow("start")) << e.lastLoadError();
    EXPECT_EQ(e.activeScene().name, "start");
    EXPECT_EQ(e.activeScene().buildIndex, 0);
    GameObject* menu = e.find("Menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->tag(), "MenuRoot");
    EXPECT_EQ(menu->position(), Vec3(0, 1, 0));
    auto* l = menu->getComponent<Linker>();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->count, 3);
    EXPECT_EQ(l->target.get(), e.find("Menu/Play"));
    // An inactive object is loaded but does not wake.
    EXPECT_EQ(Recorder::joined(),
              "Music:awake Music:enable Speaker:awake Speaker:enable play:awake play:enable");
    GameObject* hidden = menu->find("Hidden");
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->activeSelf());
    // The label is set although the object never woke, so fields are filled in by the load and not
    // by awake.
    EXPECT_EQ(hidden->getComponent<Probe>()->label, "hidden");
}

TEST_F(SceneFiles, EveryFieldKindReadsBack) {
    ContentLibrary& lib = f.lib;
    std::string err;
    auto tree = lib.prepareText(readText(fixtureDir() / "corpus/fields.json"), "fields.json", false, err);
    ASSERT_NE(tree, nullptr) << err;
    // prepareText only checks the text and returns a tree; build turns it into live objects and
    // returns the roots in file order.
    auto roots = lib.build(e, *tree, &e.activeScene(), nullptr, true);
    ASSERT_EQ(roots.size(), 2u);
    GameObject* root = roots[0];
    GameObject* kid = root->find("Kid");
    GameObject* other = roots[1];
    EXPECT_EQ(root->tag(), "T");
    EXPECT_EQ(root->layer(), 2);
    EXPECT_EQ(root->localScale(), Vec3(2.0f));
    EXPECT_NEAR(root->eulerAngles().y, 90.0f, 1e-3f);
    auto* l = root->getComponent<Linker>();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->count, -4);
    EXPECT_FLOAT_EQ(l->speed, 2.5f);
    // The two bytes are é in UTF-8. The literal is split because b is a hex digit and would
    // otherwise become part of the escape.
    EXPECT_EQ(l->label,
              "a\xc3\xa9"
              "b");
    EXPECT_TRUE(l->flag);
    EXPECT_EQ(l->offset, Vec3(0.5f, -1, 2));
    EXPECT_EQ(l->tint, (Color{1.0f, 128.0f / 255.0f, 0.0f, 1.0f}));
    // The field holds a quaternion, so the angles are worked out again from it and compare only
    // within a tolerance.
    Vec3 turn = eulerFromQuat(l->turn);
    EXPECT_NEAR(turn.x, 10.0f, 1e-3f);
    EXPECT_NEAR(turn.y, 20.0f, 1e-3f);
    EXPECT_NEAR(turn.z, 30.0f, 1e-3f);
    EXPECT_EQ(l->sizes, (std::vector<float>{1, 2.5f, 3}));
    EXPECT_EQ(l->mode, Linker::Mode::Fast);
    EXPECT_EQ(l->target.get(), kid);
    EXPECT_EQ(l->peer.get(), kid->getComponent<Linker>());
    EXPECT_FALSE(l->outside);
    ASSERT_EQ(l->items.size(), 3u);
    EXPECT_EQ(l->items[0].get(), root);
    // An empty reference keeps its place in the array, so the element after it stays at index 2.
    EXPECT_FALSE(l->items[1]);
    EXPECT_EQ(l->items[2].get(), other);
    EXPECT_EQ(root->getComponent<Probe>()->label, "second");
    auto* k = kid->getComponent<Linker>();
    EXPECT_EQ(k->tint, (Color{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_FALSE(k->flag);

    // Bindings call by name, with the argument converted to the operation's parameter.
    ASSERT_EQ(l->onHit.calls.size(), 2u);
    EXPECT_EQ(l->onHit.calls[1].arg.asObject().get(), other);
    // One invoke runs both calls: one hit arrives at the other root's Linker and one at the kid's.
    l->onHit.invoke();
    EXPECT_EQ(other->getComponent<Linker>()->hits, 1);
    EXPECT_EQ(k->hits, 1);
}

// Two crates come from one prefab. CrateB changes fields on its lid, and CrateA must still show
// the prefab's own values, so an override may not leak into the shared prefab.
TEST_F(SceneFiles, PrefabInstancesWithOverridesAndPerInstanceReferences) {
    ASSERT_TRUE(e.loadSceneNow("level")) << e.lastLoadError();
    GameObject* floor = e.find("Floor");
    GameObject* a = e.find("CrateA");
    GameObject* b = e.find("CrateB");
    ASSERT_TRUE(floor && a && b);
    EXPECT_EQ(a->tag(), "Crate");
    EXPECT_EQ(a->position(), Vec3(1, 0, 0));
    EXPECT_EQ(b->position(), Vec3(2, 0, 0));
    GameObject* lidA = a->find("Lid");
    GameObject* lidB = b->find("Lid");
    ASSERT_TRUE(lidA && lidB);
    EXPECT_TRUE(lidA->activeSelf());
    EXPECT_FALSE(lidB->activeSelf()) << "override";
    EXPECT_EQ(lidA->getComponent<Linker>()->label, "shut");
    EXPECT_EQ(lidB->getComponent<Linker>()->label, "open");
    EXPECT_EQ(lidB->getComponent<Linker>()->count, 9);

    // Relative references resolve inside each instance; "/Floor" names the scene object.
    for (GameObject* crate : {a, b}) {
        auto* l = crate->getComponent<Linker>();
        EXPECT_EQ(l->target.get(), crate->find("Lid")) << crate->name();
        // The peer is the crate's own Linker; a reference shared between instances would lead both
        // crates to the same one.
        EXPECT_EQ(l->peer.get(), l) << crate->name();
        EXPECT_EQ(l->outside.get(), floor) << crate->name();
        // The way back up works too: the lid's reference leads to the root of its own instance.
        EXPECT_EQ(crate->find("Lid")->getComponent<Linker>()->target.get(), crate) << crate->name();
    }
    // The scene reaches into instances by path.
    auto* cat = e.find("Cat")->getComponent<Linker>();
    EXPECT_EQ(cat->target.get(), lidB);
    EXPECT_EQ(cat->peer.get(), a->getComponent<Linker>());
    ASSERT_EQ(cat->items.size(), 3u);
    EXPECT_EQ(cat->items[0].get(), a);
    EXPECT_EQ(cat->items[1].get(), floor);
    cat->onHit.invoke();
    EXPECT_EQ(a->getComponent<Linker>()->hits, 1) << "the no-argument operation drops the argument";
}

TEST_F(SceneFiles, InstantiatePrefabAtRunTime) {
    ASSERT_TRUE(e.loadSceneNow("level"));
    GameObject* floor = e.find("Floor");
    Recorder::clear();
    GameObject* c1 = f.lib.instantiate(e, "crate", Vec3(5, 0, 0), Quat(1, 0, 0, 0));
    GameObject* c2 = f.lib.instantiate(e, "crate", Vec3(6, 0, 0), Quat(1, 0, 0, 0), floor);
    ASSERT_TRUE(c1 && c2);
    EXPECT_EQ(c1->name(), "Crate(Clone)");
    EXPECT_EQ(c1->position(), Vec3(5, 0, 0));
    EXPECT_EQ(c2->parent(), floor);
    // The point asked for holds under a parent as well, but passing through Floor's transform may
    // round it.
    expectNear(c2->position(), Vec3(6, 0, 0));
    for (GameObject* c : {c1, c2}) {
        auto* l = c->getComponent<Linker>();
        EXPECT_EQ(l->target.get(), c->find("Lid"));
        EXPECT_EQ(l->peer.get(), l);
        EXPECT_EQ(l->outside.get(), floor) << "a scene path from a prefab names the live object";
        EXPECT_EQ(c->find("Lid")->getComponent<Linker>()->target.get(), c);
    }
    // Nested prefabs: a shelf carrying a crate.
    GameObject* shelf = f.lib.instantiate(e, "shelf", Vec3(0), Quat(1, 0, 0, 0));
    ASSERT_NE(shelf, nullptr);
    // The nested crate goes by the name Top here. Its references still resolve inside itself, so
    // its target is Top/Lid.
    GameObject* top = shelf->find("Top");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->position(), Vec3(0, 2, 0));
    EXPECT_EQ(top->getComponent<Linker>()->target.get(), shelf->find("Top/Lid"));
    EXPECT_EQ(shelf->find("Top/Lid")->getComponent<Linker>()->target.get(), top);

    // A missing prefab gives nothing and an error naming it.
    EXPECT_EQ(f.lib.instantiate(e, "nosuch", Vec3(0), Quat(1, 0, 0, 0)), nullptr);
    bool logged = false;
    for (auto& l : log::recent()) logged = logged || l.find("prefab \"nosuch\"") != std::string::npos;
    EXPECT_TRUE(logged);
}

// A scene path from a prefab that names nothing where it is placed is reported at the field that
// holds it: the prefab's own, or the override that set it.
TEST_F(SceneFiles, AReferenceLeftDanglingWhenPlacedNamesTheFieldItCameFrom) {
    ASSERT_TRUE(e.loadSceneNow("start"));  // no "Floor" here
    auto logged = [](const std::string& part) {
        for (auto& l : log::recent())
            if (l.find(part) != std::string::npos) return true;
        return false;
    };
    // The crate is made even though "/Floor" leads nowhere; the dangling reference is only logged.
    ASSERT_NE(f.lib.instantiate(e, "crate", Vec3(0), Quat(1, 0, 0, 0)), nullptr);
    EXPECT_TRUE(logged("crate.json: /components/0/outside: reference \"/Floor\" names no object"));

    std::string err;
    auto tree = f.lib.prepareText(R"({"name": "Box", "children": [{"prefab": "crate", "overrides": [
        {"path": ".", "components": {"Linker": {"outside": {"ref": "/Gone"}}}}]}]})",
                                  "inline.json", true, err);
    // A path that starts with "/" is looked up in the scene where the prefab is placed, so the
    // text is accepted here and the error comes with build. A relative path to nothing would
    // already be refused.
    ASSERT_TRUE(tree) << err;
    f.lib.build(e, *tree, &e.activeScene(), nullptr, true);
    // The path leads to the override in inline.json, not to the field in crate.json whose value it
    // replaced.
    EXPECT_TRUE(
        logged("inline.json: /children/0/overrides/0/components/Linker/outside: reference \"/Gone\" "
               "names no object"));
}

TEST_F(SceneFiles, BackgroundLoadKeepsPersistentObjects) {
    ASSERT_TRUE(e.loadSceneNow("start"));
    // Held as Ref because these go empty when their object is destroyed, which the checks after
    // the load rely on; plain pointers would dangle.
    Ref<GameObject> music(e.find("Music")), speaker(e.find("Music/Speaker")), menu(e.find("Menu"));
    // Only Music is marked; Speaker has to survive as its child.
    e.dontDestroyOnLoad(music.get());
    e.frame(kDt);
    auto op = e.loadSceneAsync("level");
    ASSERT_TRUE(op);
    float last = 0.0f;
    int frames = 0;
    // The limit on frames turns a load that never finishes into a failure instead of a hang.
    while (!op->isDone() && frames < 2000) {
        float p = op->progress();
        EXPECT_GE(p, last) << "progress never goes back";
        EXPECT_LE(p, 0.9f) << "not done before a frame applies it";
        last = p;
        EXPECT_EQ(e.activeScene().name, "start");
        EXPECT_TRUE(menu);
        // The finished load is applied inside a frame, so the scene changes here and not when the
        // loader thread is done.
        e.frame(kDt);
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(e.activeScene().name, "level");
    EXPECT_FALSE(menu);
    ASSERT_TRUE(music);
    ASSERT_TRUE(speaker);
    // The same object as before the load, not a copy of it.
    EXPECT_EQ(e.find("Music/Speaker"), speaker.get());
    EXPECT_NE(e.find("CrateA"), nullptr);
    // The survivors keep running.
    Recorder::clear();
    e.frame(kDt);
    EXPECT_NE(Recorder::joined().find("Speaker:update"), std::string::npos);
}

// An unknown name is refused at once with a null operation, and the log line must start with
// "[error]". The frame at the end shows that no load was left pending.
TEST_F(SceneFiles, UnknownSceneNameIsRefusedAndTheSceneKept) {
    ASSERT_TRUE(e.loadSceneNow("start"));
    EXPECT_EQ(e.loadSceneAsync("credits"), nullptr);
    bool logged = false;
    for (auto& l : log::recent())
        logged = logged || (l.rfind("[error]", 0) == 0 && l.find("\"credits\"") != std::string::npos);
    EXPECT_TRUE(logged);
    e.frame(kDt);
    EXPECT_EQ(e.activeScene().name, "start");
    EXPECT_NE(e.find("Menu"), nullptr);
}

// A scene prepared on the loader thread while the main thread keeps making, finding and destroying
// objects. Preparing must not touch what the main thread uses; under the sanitizers a shared
// handle table would show here as a heap error.
TEST_F(SceneFiles, PreparingOnTheLoaderThreadLeavesTheMainThreadAlone) {
    ASSERT_TRUE(e.loadSceneNow("start"));
    for (int round = 0; round < 20; ++round) {
        // Round 0 asks for "level" and round 1 for "start", so each round replaces the scene that
        // is active with the other one.
        auto op = e.loadSceneAsync(round % 2 ? "start" : "level");
        ASSERT_TRUE(op);
        std::vector<Ref<GameObject>> live;
        for (int i = 0; i < 5000 && !op->isDone(); ++i) {
            live.emplace_back(e.createObject("churn"));
            // At 65 objects the whole batch is destroyed. The references go empty only after
            // flushDestroys, since destroy alone may leave the object in place until then.
            if (live.size() > 64) {
                for (auto& r : live) e.destroy(r.get());
                e.flushDestroys();
                for (auto& r : live) EXPECT_FALSE(r);
                live.clear();
            }
            // A load completes only inside a frame, so some have to run; one in 50 steps leaves
            // most of the churn to overlap with the loader.
            if (i % 50 == 0) e.frame(kDt);
        }
        // If the churn ends before the loader does, this gives it at least two more seconds in
        // 2000 sleeps of a millisecond.
        for (int i = 0; i < 2000 && !op->isDone(); ++i) {
            e.frame(kDt);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(op->isDone());
        EXPECT_FALSE(op->failed()) << e.lastLoadError();
    }
}

}  // namespace
}  // namespace hc::test
