// Handles across destruction and scene changes, and deep copies with remapped references.
#include <gtest/gtest.h>

#include "engine/core/events.hpp"
#include "tests/engine/core/core_test_util.hpp"

namespace hc::test {
namespace {

// Checks when handles turn null and what a deep copy points at. Each test gets its own Engine from
// the Handles fixture and moves time forward only with frame(kDt). A destroyed object stays
// reachable until the frame that flushes it has ended, so the destroy tests look at handles on
// both sides of that call. The copy tests start from buildOriginal, whose Holder components point
// inside the hierarchy, outside it and at each other, and then compare each reference of the copy
// with the object it should reach.
constexpr float kDt = 0.125f;

// A component with references of every kind a scene field can hold.
struct Holder : Component {
    // Inside and outside are meant relative to the hierarchy being copied: a reference into it
    // must move to the copy, one leading out must stay as it is.
    Ref<GameObject> inside, outside, self;
    Ref<Holder> peer;
    std::vector<Ref<GameObject>> list;
    // Call targets are references too, so copying has to remap them inside the list as well.
    EventList onFire;
    int number = 0;
    std::string text;
    int notAField = 0;  // not reflected, so not copied
    // This list decides what instantiate copies. A member left out keeps its default value in the
    // copy, as notAField shows: 99 in the original, 0 in the copy.
    static void reflect(TypeBuilder<Holder>& t) {
        t.field("inside", &Holder::inside)
            .field("outside", &Holder::outside)
            .field("self", &Holder::self)
            .field("peer", &Holder::peer)
            .field("list", &Holder::list)
            .field("onFire", &Holder::onFire)
            .field("number", &Holder::number)
            .field("text", &Holder::text);
    }
};

class Handles : public ::testing::Test {
  protected:
    // Runs before each test, so the same type names are registered repeatedly in one process. The
    // recorder is static and may still hold events from an earlier test, hence the clear.
    void SetUp() override {
        registerTestTypes();
        registerType<Holder>("Holder");
        Recorder::clear();
    }
    // The engine is a member and outlives this call. Hooks fired by its teardown are recorded
    // after this clear, which is why SetUp clears again.
    void TearDown() override { Recorder::clear(); }
    Engine e;
};

TEST_F(Handles, NullAfterTheDestroyFlushNotBefore) {
    GameObject* g = e.createObject("G");
    Probe* p = g->addComponent<Probe>();
    GameObject* kid = e.createObject("Kid", g);
    // Handles of four kinds watch one destroy: the object, its child, its component, and that
    // component seen through its base type. The child is never destroyed by name; it has to go
    // with its parent.
    Ref<GameObject> rg(g), rkid(kid);
    Ref<Probe> rp(p);
    Ref<Component> rbase(rp);
    // Only marks the object. The flush comes at the end of the next frame, so the handle still
    // resolves and isDestroying() can be asked through it.
    e.destroy(g);
    EXPECT_TRUE(rg) << "the object lives until the end of the frame";
    EXPECT_TRUE(rg->isDestroying());
    e.frame(kDt);
    EXPECT_FALSE(rg);
    EXPECT_FALSE(rkid);
    EXPECT_FALSE(rp);
    EXPECT_FALSE(rbase);
    EXPECT_EQ(rg.get(), nullptr);
    EXPECT_TRUE(rg == nullptr);
}

TEST_F(Handles, ComponentDestroyLeavesItsObject) {
    GameObject* g = e.createObject("G");
    Ref<Probe> rp(g->addComponent<Probe>());
    Ref<GameObject> rg(g);
    // Two stages: lookup by type stops finding the component at once, while the handle goes null
    // only after the frame. The owning object survives with an empty component list.
    e.destroy(rp.get());
    EXPECT_EQ(g->getComponent<Probe>(), nullptr) << "a destroyed component is no longer found";
    e.frame(kDt);
    EXPECT_FALSE(rp);
    ASSERT_TRUE(rg);
    EXPECT_TRUE(rg->components().empty());
}

TEST_F(Handles, AReusedSlotDoesNotReviveAnOldHandle) {
    std::vector<Ref<GameObject>> old;
    // Fifty objects are destroyed and fifty made after the flush, which gives freed slots every
    // chance to be used again. An old handle must stay null even if a new object now sits in its
    // slot.
    for (int i = 0; i < 50; ++i) old.emplace_back(e.createObject("old"));
    for (auto& r : old) e.destroy(r.get());
    e.frame(kDt);
    std::vector<Ref<GameObject>> fresh;
    for (int i = 0; i < 50; ++i) fresh.emplace_back(e.createObject("new"));
    for (auto& r : old) EXPECT_FALSE(r);
    for (auto& r : fresh) {
        ASSERT_TRUE(r);
        EXPECT_EQ(r->name(), "new");
    }
    // A stale handle must not compare equal to a live one either, whichever slot each refers to.
    EXPECT_FALSE(old[0] == fresh[0]);
}

TEST_F(Handles, DelayedDestroyIsATimerOnScaledTime) {
    Ref<GameObject> g(e.createObject("G"));
    Ref<GameObject> kept(e.createObject("Kept"));
    // Three frames reach 0.375 s, short of the 0.5 s delay. Ten frames at scale 0 add nothing, and
    // the fourth running frame reaches 0.5 s, so the object is destroyed and flushed within that
    // same frame.
    e.destroy(g.get(), 0.5f);
    e.destroy(kept.get(), 0.5f);
    e.destroy(kept.get(), 0.0f);  // the immediate one wins; the timer then finds nothing
    for (int i = 0; i < 3; ++i) e.frame(kDt);
    EXPECT_TRUE(g);
    EXPECT_FALSE(kept);
    e.setTimeScale(0.0f);
    for (int i = 0; i < 10; ++i) e.frame(kDt);
    EXPECT_TRUE(g) << "stands still at time scale 0";
    e.setTimeScale(1.0f);
    e.frame(kDt);
    EXPECT_FALSE(g);
}

TEST_F(Handles, SceneChangeNullsTheOldSceneAndKeepsPersistentObjects) {
    // installScenes takes the build list from the map's sorted keys, so "a" gets index 0 and "b"
    // index 1, the buildIndex expected below.
    installScenes(e, {{"a",
                       [](Engine& en, Scene& s) {
                           GameObject* r = en.createObjectDeferred("A", nullptr, &s);
                           en.createObjectDeferred("A1", r, &s)->addComponent<Probe>();
                           GameObject* m = en.createObjectDeferred("Music", nullptr, &s);
                           en.createObjectDeferred("Speaker", m, &s)->addComponent<Probe>();
                       }},
                      {"b", [](Engine& en, Scene& s) { en.createObjectDeferred("B", nullptr, &s); }}});
    ASSERT_TRUE(e.loadSceneNow("a"));
    EXPECT_EQ(e.activeScene().name, "a");
    // A path such as "A/A1" walks down from a root, while the bare name "Speaker" also finds an
    // object nested under Music.
    Ref<GameObject> a(e.find("A")), a1(e.find("A/A1")), music(e.find("Music")), speaker(e.find("Speaker"));
    Ref<Probe> speakerProbe(speaker->getComponent<Probe>());
    // Created without naming a scene while "a" is active, so it has to vanish with "a" like the
    // objects the scene built.
    Ref<GameObject> made(e.createObject("MadeAtRunTime"));
    ASSERT_TRUE(a && a1 && music && speaker);
    e.dontDestroyOnLoad(speaker.get());  // marks the whole root, with its children
    EXPECT_EQ(music->scene(), &e.persistentScene());
    EXPECT_EQ(speaker->scene(), &e.persistentScene());
    e.frame(kDt);

    // No frame runs between this call and the checks: the old scene's handles must be null as soon
    // as loadSceneNow returns, unlike after destroy().
    ASSERT_TRUE(e.loadSceneNow("b"));
    EXPECT_EQ(e.activeScene().name, "b");
    EXPECT_EQ(e.activeScene().buildIndex, 1);
    EXPECT_FALSE(a);
    EXPECT_FALSE(a1);
    EXPECT_FALSE(made);
    ASSERT_TRUE(music);
    ASSERT_TRUE(speaker);
    EXPECT_TRUE(speakerProbe);
    EXPECT_EQ(speaker->parent(), music.get());
    EXPECT_EQ(e.find("Music/Speaker"), speaker.get());
    EXPECT_NE(e.find("B"), nullptr);
    EXPECT_EQ(e.find("A"), nullptr);

    // They keep running in the new scene.
    Recorder::clear();
    // Other hooks may be recorded too, so the check searches for the update event and does not
    // compare the whole recording.
    e.frame(kDt);
    EXPECT_NE(Recorder::joined().find("Speaker:update"), std::string::npos);
}

// ---- deep copies ----

struct CopyFixture {
    // Plain pointers, valid only while the originals live. After destroying root and running a
    // frame, only other may still be used.
    GameObject *root, *child, *grand, *other;
    Holder *rootHolder, *childHolder;
};

// Builds Root > Child > Grand plus a separate Other. Child's world position is (1,2,3) + (0,1,0) =
// (1,3,3), the value the copy tests expect.
CopyFixture buildOriginal(Engine& e) {
    CopyFixture f{};
    f.other = e.createObject("Other");
    f.root = e.createObject("Root");
    f.root->setTag("Crate");
    f.root->setLocalPosition({1, 2, 3});
    f.child = e.createObject("Child", f.root);
    f.child->setLocalPosition({0, 1, 0});
    f.grand = e.createObject("Grand", f.child);
    // Switched off so that a copy can be checked for keeping each object's own active flag.
    f.grand->setActive(false);
    f.rootHolder = f.root->addComponent<Holder>();
    f.childHolder = f.child->addComponent<Holder>();
    // The only probe in the hierarchy, so a copy records hooks under the name Child alone.
    f.child->addComponent<Probe>();
    Holder& h = *f.rootHolder;
    h.inside = f.grand;
    h.outside = f.other;
    h.self = f.root;
    h.peer = f.childHolder;
    // One entry to remap, one to keep and one null, in that order. The copy must preserve the
    // size, the order and the null.
    h.list = {f.child, f.other, nullptr};
    h.onFire.add(f.child, "ping");
    h.onFire.add(f.other, "ping");
    h.number = 7;
    h.text = "seven";
    h.notAField = 99;
    // Together with the root's peer this forms a cycle, so a reference can lead to an object
    // copied earlier or later than its holder.
    f.childHolder->peer = f.rootHolder;  // up into the copied root
    return f;
}

TEST_F(Handles, InstantiateRemapsReferencesInsideTheCopyAndKeepsOthers) {
    CopyFixture o = buildOriginal(e);
    Recorder::clear();
    GameObject* copy = e.instantiate(o.root);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Recorder::joined(), "Child:awake Child:enable") << "the copy wakes at once";
    EXPECT_EQ(copy->name(), "Root(Clone)");
    EXPECT_EQ(copy->tag(), "Crate");
    EXPECT_EQ(copy->position(), Vec3(1, 2, 3));
    GameObject* cChild = copy->find("Child");
    GameObject* cGrand = copy->find("Child/Grand");
    ASSERT_TRUE(cChild && cGrand);
    EXPECT_NE(cChild, o.child);
    EXPECT_FALSE(cGrand->activeSelf());
    EXPECT_EQ(cChild->position(), Vec3(1, 3, 3));

    auto* h = copy->getComponent<Holder>();
    auto* hc = cChild->getComponent<Holder>();
    ASSERT_TRUE(h && hc);
    // Each reference whose target was copied must reach the counterpart in the copy, and the
    // others must still reach the original target. The same holds for list entries and event
    // targets.
    EXPECT_EQ(h->inside.get(), cGrand);
    EXPECT_EQ(h->outside.get(), o.other);
    EXPECT_EQ(h->self.get(), copy);
    EXPECT_EQ(h->peer.get(), hc);
    ASSERT_EQ(h->list.size(), 3u);
    EXPECT_EQ(h->list[0].get(), cChild);
    EXPECT_EQ(h->list[1].get(), o.other);
    EXPECT_FALSE(h->list[2]);
    ASSERT_EQ(h->onFire.calls.size(), 2u);
    EXPECT_EQ(h->onFire.calls[0].target.get(), cChild);
    EXPECT_EQ(h->onFire.calls[1].target.get(), o.other);
    EXPECT_EQ(h->number, 7);
    EXPECT_EQ(h->text, "seven");
    EXPECT_EQ(h->notAField, 0);
    EXPECT_EQ(hc->peer.get(), h);

    // The original is untouched, and the copy does not depend on it.
    EXPECT_EQ(o.rootHolder->inside.get(), o.grand);
    // Destroying the original proves that no reference in the copy still leads into it; Other was
    // never part of it and stays reachable.
    e.destroy(o.root);
    e.frame(kDt);
    EXPECT_EQ(h->inside.get(), cGrand);
    EXPECT_EQ(h->outside.get(), o.other);
    EXPECT_EQ(hc->peer.get(), h);
}

TEST_F(Handles, InstantiateASubtreeKeepsReferencesToItsAncestors) {
    CopyFixture o = buildOriginal(e);
    // Root is not part of this copy, so the child's peer has no counterpart and keeps pointing at
    // the original root's holder.
    GameObject* copy = e.instantiate(o.child);
    auto* hc = copy->getComponent<Holder>();
    ASSERT_NE(hc, nullptr);
    EXPECT_EQ(hc->peer.get(), o.rootHolder) << "outside the copied hierarchy";
    EXPECT_EQ(copy->parent(), nullptr);
    // The copy has no parent, so it must take the world position (1,3,3) and not the child's local
    // (0,1,0).
    EXPECT_EQ(copy->position(), Vec3(1, 3, 3)) << "at the original's world position";
}

TEST_F(Handles, InstantiateAtAPoseAndUnderAParent) {
    CopyFixture o = buildOriginal(e);
    GameObject* holder = e.createObject("Shelf");
    holder->setLocalPosition({10, 0, 0});
    GameObject* a = e.instantiate(o.root, Vec3(5, 0, 0), Quat(1, 0, 0, 0));
    EXPECT_EQ(a->position(), Vec3(5, 0, 0));
    GameObject* b = e.instantiate(o.root, holder);
    EXPECT_EQ(b->parent(), holder);
    EXPECT_EQ(b->position(), Vec3(1, 2, 3)) << "world pose kept under the parent";
    // Shelf stands at (10,0,0), so keeping world position (1,2,3) under it needs the local
    // position (1-10, 2, 3) = (-9,2,3).
    EXPECT_EQ(b->localPosition(), Vec3(-9, 2, 3));
    EXPECT_EQ(e.instantiate(nullptr), nullptr);

    // A copy made under an inactive parent sleeps until the parent wakes.
    holder->setActive(false);
    // Switching Shelf off disabled the probe in b. Clearing drops that event, so the next check
    // sees only what making c records.
    Recorder::clear();
    GameObject* c = e.instantiate(o.root, holder);
    EXPECT_EQ(Recorder::joined(), "");
    // b's child already woke when it was made and only gets enable again; c's child has never been
    // active and gets awake first.
    holder->setActive(true);  // b's child re-enabled, c's child woken
    EXPECT_EQ(Recorder::joined(), "Child:enable Child:awake Child:enable");
    EXPECT_EQ(c->find("Child")->parent(), c);
}

}  // namespace
}  // namespace hc::test
