// Objects that score when they hit something: once after settling (and the office monitors
// and televisions among them), or on every hard hit.
#include <gtest/gtest.h>

#include "game/world/falling.hpp"
#include "tests/game/world/world_fixture.hpp"

namespace hc::game {
namespace {

// Answers the message a television's people react to, noting whether the set was still whole.
struct ReactionProbe : Component {
    // Left empty, this makes a1() log "a1(broken)" whatever the models show, because the reference
    // is tested before activeSelf() is called. The room test relies on that and sets no model.
    Ref<GameObject> intact;
    void a1() { test::catCalls().push_back(intact && intact->activeSelf() ? "a1(whole)" : "a1(broken)"); }
    static void reflect(TypeBuilder<ReactionProbe>& t) { t.op("a1", &ReactionProbe::a1); }
};

class FallingTest : public test::WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        registerType<ReactionProbe>("ReactionProbe");
    }
    // The body, box and sound are in place before the scoring component joins them. Callers take
    // gameObject() from the result before any impact, since a counted hit removes the component
    // and leaves this pointer dangling.
    Spadnutinazem* faller(const std::string& name = "lamp", bool tv = false) {
        GameObject* g = e().createObject(name);
        g->setPosition({0, 0.1f, 0});
        g->addComponent<Rigidbody>();
        g->addComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
        g->addComponent<AudioSource>()->clip = "tv_break";
        auto* s = g->addComponent<Spadnutinazem>();
        s->tv = tv;
        return s;
    }
    // The component's presence serves as the sign of readiness: a hit that counts removes it,
    // while an ignored one leaves it for the next impact.
    static bool scoring(const GameObject* g) { return g->getComponent<Spadnutinazem>() != nullptr; }
};

TEST_F(FallingTest, ImpactsInTheFirstSecondNeverScore) {
    Spadnutinazem* s = faller();
    GameObject* g = s->gameObject();
    GameObject* shelf = thing();
    // At 0.9 s the one-second guard is still up. The hit's speed of 5 is well over the threshold
    // of 2, so nothing but the guard can hold the score back.
    seconds(0.9f);
    s->onCollisionEnter(hitBy(shelf, {0, 5, 0}));
    frames(1);
    EXPECT_TRUE(s->zacatek);
    EXPECT_FALSE(sounding("tv_break"));
    EXPECT_EQ(test::joinedCalls(), "");
    EXPECT_TRUE(scoring(g));

    // This brings the object's age past 1.1 s. The guard has dropped and the cat has been looked
    // up, so the same hit now knocks and pays.
    seconds(0.2f);
    EXPECT_FALSE(s->zacatek);
    EXPECT_EQ(s->kocka.get(), cat);
    s->onCollisionEnter(hitBy(shelf, {0, 5, 0}));
    frames(1);
    EXPECT_TRUE(sounding("tv_break"));
    EXPECT_EQ(test::joinedCalls(), "odmena");
    EXPECT_FALSE(scoring(g));
}

TEST_F(FallingTest, InTheMenuTheGuardNeverLifts) {
    // The scene is named before the object exists. Three seconds and a speed of 9 would satisfy
    // both the guard and the threshold elsewhere, so the scene name alone decides here.
    e().activeScene().name = "menu";
    Spadnutinazem* s = faller();
    seconds(3.0f);
    s->onCollisionEnter(hitBy(thing(), {0, 9, 0}));
    EXPECT_TRUE(s->zacatek);
    EXPECT_FALSE(s->kocka);
    EXPECT_EQ(test::joinedCalls(), "");
}

TEST_F(FallingTest, OnlyImpactsFasterThanTwoCount) {
    GameObject* shelf = thing();
    // The two speeds sit on either side of a strict comparison: exactly 2 is ignored and 2.01
    // counts. Each turn builds a new object, as the counted one loses its component.
    for (auto [speed, counts] : {std::pair{2.0f, false}, std::pair{2.01f, true}}) {
        test::catCalls().clear();
        Spadnutinazem* s = faller();
        GameObject* g = s->gameObject();
        seconds(1.1f);
        s->onCollisionEnter(hitBy(shelf, {speed, 0, 0}));
        frames(1);
        EXPECT_EQ(sounding("tv_break"), counts) << speed;
        EXPECT_EQ(test::joinedCalls(), counts ? "odmena" : "") << speed;
        EXPECT_EQ(scoring(g), !counts) << speed;
        e().destroy(g);
        seconds(0.5f);  // the knock fades
    }
}

TEST_F(FallingTest, AnOfficeMonitorCountsOnceThenScoresByItsTelevisionFlag) {
    struct Case {
        const char* scene;
        const char* name;
        bool tv;
        const char* calls;
    };
    // The matching names share the opening "mesh_office_monitor" and differ in their tails, while
    // the same words in another order do not match. The scene decides whether the monitor call is
    // made, and the flag separately picks odmena or odmenaTV, which comes second.
    const Case cases[] = {
        {"kancelare", "mesh_office_monitor_2", false, "rozbitMonitor odmena"},
        {"Kancelare Novy", "mesh_office_monitor", true, "rozbitMonitor odmenaTV"},
        {"kancelare", "mesh_office_monitor (1)", true, "rozbitMonitor odmenaTV"},
        {"dum1", "mesh_office_monitor_2", false, "odmena"},
        {"kancelare", "office_mesh_monitor", false, "odmena"},
        {"kancelare", "lamp", true, "odmenaTV"},
    };
    GameObject* desk = thing("desk");
    for (const Case& c : cases) {
        e().activeScene().name = c.scene;
        test::catCalls().clear();
        Spadnutinazem* s = faller(c.name, c.tv);
        GameObject* g = s->gameObject();
        seconds(1.1f);
        s->onCollisionEnter(hitBy(desk, {0, 4, 0}));
        // A second contact of the same step, before the component is gone, counts nothing.
        s->onCollisionEnter(hitBy(desk, {0, 4, 0}));
        // Both contacts came without a frame between them, so a score that waited for the
        // component's removal to block repeats would show its calls twice here.
        EXPECT_EQ(test::joinedCalls(), c.calls) << c.scene << " / " << c.name;
        frames(1);
        EXPECT_FALSE(scoring(g));
        e().destroy(g);
        frames(1);
    }
}

TEST_F(FallingTest, AFallenTelevisionTellsThePeopleThenShowsItsBrokenModel) {
    Spadnutinazem* s = faller("television", true);
    GameObject* tv = s->gameObject();
    GameObject* whole = e().createObject("whole", tv);
    GameObject* broken = e().createObject("broken", tv);
    broken->setActive(false);
    tv->addComponent<rozbitaTV>()->Objekty = {whole, broken};
    tv->addComponent<ReactionProbe>()->intact = whole;
    seconds(1.1f);
    s->onCollisionEnter(hitBy(thing(), {0, 3, 0}));
    // The order matters: had the models been swapped before a1 was sent, the whole one would
    // already be inactive and the log would read "a1(broken)".
    EXPECT_EQ(test::joinedCalls(), "odmenaTV a1(whole)");
    EXPECT_FALSE(whole->activeSelf());
    EXPECT_TRUE(broken->activeSelf());

    // A set without its broken model or its people: the messages find nobody.
    Spadnutinazem* bare = faller("old television", true);
    bare->gameObject()->addComponent<rozbitaTV>();
    seconds(1.1f);
    bare->onCollisionEnter(hitBy(thing(), {0, 3, 0}));
    EXPECT_EQ(test::joinedCalls(), "odmenaTV a1(whole) odmenaTV");
}

TEST_F(FallingTest, WithoutTheCatItKnocksOnEveryHardHitAndStaysReady) {
    // The model goes before the object is made, so the look-up finds no cat when the guard lifts.
    e().destroy(catModel);
    Spadnutinazem* s = faller();
    GameObject* g = s->gameObject();
    seconds(1.1f);
    for (int i = 0; i < 2; ++i) {
        s->onCollisionEnter(hitBy(thing(), {0, 3, 0}));
        frames(1);
        EXPECT_TRUE(sounding("tv_break")) << i;
        EXPECT_TRUE(scoring(g));
        // Half a second lets the knock die away, so the second turn can hear only a newly started
        // one.
        seconds(0.5f);
        EXPECT_FALSE(sounding("tv_break"));
    }
    EXPECT_EQ(test::joinedCalls(), "");
}

TEST_F(FallingTest, InARoomTheObjectPlaysAndGoesWithoutScoring) {
    Prefs::setInt("single", 0);
    Spadnutinazem* s = faller("television", true);
    GameObject* g = s->gameObject();
    g->addComponent<ReactionProbe>();
    seconds(1.1f);
    // The cat is still unknown here; the colliding object supplies it on the next line, and even
    // then the television flag earns no odmenaTV.
    EXPECT_FALSE(s->kocka) << "no look-up in a room";
    s->onCollisionEnter(hitBy(catModel, {0, 3, 0}));
    EXPECT_EQ(s->kocka.get(), cat);
    EXPECT_EQ(test::joinedCalls(), "a1(broken)");
    frames(1);
    EXPECT_FALSE(scoring(g));
}

TEST_F(FallingTest, AScoreObjectScoresOnEveryImpactFasterThanThreeAndAHalf) {
    GameObject* g = thing("pillow");
    auto* so = g->addComponent<ScoreObject>();
    GameObject* ball = thing("ball");
    ball->setTag("lopta");
    // No settling time is needed first, unlike the falling objects. The limit is strict as well:
    // 3.5 is ignored, and the ball keeps its tag.
    so->onCollisionEnter(hitBy(ball, {3.5f, 0, 0}));
    EXPECT_EQ(test::joinedCalls(), "");
    EXPECT_EQ(ball->tag(), "lopta");
    // The speed is the length of the velocity, so -3.51 along z counts as 3.51. Scoring also
    // clears the ball's tag.
    so->onCollisionEnter(hitBy(ball, {0, 0, -3.51f}));
    EXPECT_EQ(test::joinedCalls(), "odmena");
    EXPECT_EQ(ball->tag(), "Untagged");
    so->onCollisionEnter(hitBy(thing("chair"), {4, 0, 0}));
    EXPECT_EQ(test::joinedCalls(), "odmena odmena");

    e().destroy(catModel);
    frames(1);
    GameObject* other = thing("stool");
    other->setTag("mebel");
    // With no cat to pay, even a speed of 9 leaves the tag alone, so clearing it belongs to the
    // scoring path.
    so->onCollisionEnter(hitBy(other, {9, 0, 0}));
    EXPECT_EQ(test::joinedCalls(), "odmena odmena");
    EXPECT_EQ(other->tag(), "mebel");
}

}  // namespace
}  // namespace hc::game
