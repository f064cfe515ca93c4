// The balloon's states: shown, flying, hidden and popped, in single-player play and in a room.
#include <gtest/gtest.h>

#include "game/world/balloon.hpp"
#include "tests/game/world/world_fixture.hpp"

namespace hc::game {
namespace {

struct Look {
    const char* tag;  // of the root
    bool shown;       // `skryt` active
    bool burst;       // `vybuch` active
    bool flying;      // `leti`
    bool operator==(const Look&) const = default;
};
// Lets a failed comparison print the state in words: a balloon popped in flight reads "Untagged
// gone burst flying".
std::ostream& operator<<(std::ostream& o, const Look& l) {
    return o << l.tag << (l.shown ? " shown" : " gone") << (l.burst ? " burst" : "")
             << (l.flying ? " flying" : "");
}

// The root carries the Balonek tag while the balloon can be played with and loses it when hidden
// or popped. The table below adds mixed states to these four.
const Look kShown{"Balonek", true, false, false};
const Look kFlying{"Balonek", true, false, true};
const Look kHidden{"Untagged", false, false, false};
const Look kPopped{"Untagged", false, true, false};

struct Step {
    float at;            // seconds since the level started
    const char* action;  // "uleti", "vybuchh" or "" (look only)
    Look expect;
};
// `single` is written to the preference of that name before the balloon is built: 1 for playing
// alone, 0 for a room.
struct Story {
    const char* name;
    int single;
    std::vector<Step> steps;
};

class BalloonTest : public test::WorldTest {
  protected:
    // Builds the balloon at (2, 1, 2). `hangsAt` offsets the visible part from the root, so a test
    // can tell whether a flight puts it back at its own place or merely at zero.
    balonekBum* balloon(Vec3 hangsAt = Vec3(0.0f)) {
        GameObject* root = e().createObject("balloon");
        root->setTag("Balonek");
        root->setPosition({2, 1, 2});
        auto* anim = root->addComponent<Animation>();
        anim->setEnabled(true);
        root->addComponent<AudioSource>()->clip = "balloon_pop";
        GameObject* shown = e().createObject("balloonVisible", root);
        shown->setLocalPosition(hangsAt);
        for (const char* part : {"Balonek", "Provazek"}) {
            GameObject* c = e().createObject(part, shown);
            c->setTag("Balonek");
            c->addComponent<SphereCollider>()->isTrigger = true;
        }
        GameObject* burst = e().createObject("burst", root);
        burst->setActive(false);
        // Filled before it wakes, as a scene does.
        root->setActive(false);
        auto* b = root->addComponent<balonekBum>();
        b->skryt = shown;
        b->vybuch = burst;
        root->setActive(true);
        return b;
    }
    // Reduces the root's tag to two values: whatever is not Balonek counts as Untagged.
    static Look look(const balonekBum& b) {
        return {b.gameObject()->tag() == "Balonek" ? "Balonek" : "Untagged", b.skryt->activeSelf(),
                b.vybuch->activeSelf(), b.leti};
    }
    // Stops at the frame nearest to t. The half step keeps rounding in the summed time from adding
    // one frame too many.
    void until(float t) {
        while (e().time().time + kDt * 0.5 < t) frames(1);
    }
};

// Each change is sampled 0.2 s before and after it is due. A flight lasts 10 s, from 1 to 11.
// Alone, the balloon returns 120 s later, at 131; in a room after 35 s, at 46. A pop is final when
// playing alone, unless the balloon was flying, since the flight still runs to its end and brings
// it back. In a room a pop heals after 25 s, from 1 to 26.
TEST_F(BalloonTest, StatesFollowTheTable) {
    const Story stories[] = {
        {"flies off and comes back after two minutes",
         1,
         {{1, "uleti", kFlying},
          {10.8f, "", kFlying},
          {11.2f, "", kHidden},
          {130.8f, "", kHidden},
          {131.2f, "", kShown}}},
        {"pops for good", 1, {{1, "vybuchh", kPopped}, {2, "uleti", kPopped}, {300, "", kPopped}}},
        {"popped while flying still comes back",
         1,
         {{1, "uleti", kFlying},
          {4, "vybuchh", {"Untagged", false, true, true}},
          {11.2f, "", kPopped},
          {131.2f, "", {"Balonek", true, true, false}}}},
        {"in a room a popped balloon comes back",
         0,
         {{1, "vybuchh", kPopped}, {25.8f, "", kPopped}, {26.2f, "", {"Balonek", true, true, false}}}},
        {"in a room a flown balloon comes back sooner",
         0,
         {{1, "uleti", kFlying}, {11.2f, "", kHidden}, {45.8f, "", kHidden}, {46.2f, "", kShown}}},
    };
    for (const Story& story : stories) {
        SCOPED_TRACE(story.name);
        Prefs::setInt("single", story.single);
        // The engine's clock runs on from story to story, so the step times are counted from here.
        const double start = e().time().time;
        balonekBum* b = balloon();
        for (const Step& st : story.steps) {
            until(static_cast<float>(start) + st.at);
            // An empty action matches neither name, so such a step only looks.
            if (std::string_view(st.action) == "uleti") b->uleti();
            if (std::string_view(st.action) == "vybuchh") b->vybuchh();
            EXPECT_EQ(look(*b), st.expect) << "at " << st.at << " s after " << st.action;
        }
        e().destroy(b->gameObject());
        frames(1);
    }
}

TEST_F(BalloonTest, AFlyingBalloonRisesAMetreASecondAndIsBackInPlaceWhenItReturns) {
    balonekBum* b = balloon({0, 0.5f, 0});
    GameObject* shown = b->skryt.get();
    auto* anim = b->getComponent<Animation>();
    frames(1);
    b->uleti();
    seconds(4.0f);
    // The visible part starts at 1 + 0.5 = 1.5 m and climbs 4 m in 4 s, straight up.
    EXPECT_NEAR(shown->position().y, 1.5f + 4.0f, 0.05f);
    EXPECT_NEAR(shown->position().x, 2.0f, 1e-4f);
    EXPECT_FALSE(anim->enabled());
    seconds(6.5f);
    EXPECT_FALSE(shown->activeSelf());
    // 10.5 s after take-off the flight is over, and the place is restored while the balloon is
    // still hidden.
    EXPECT_EQ(shown->localPosition(), Vec3(0, 0.5f, 0));
    // This reaches 130.5 s after take-off, past the 10 s of flight and 120 s of absence.
    seconds(120.0f);
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_EQ(shown->position(), Vec3(2, 1.5f, 2));
    EXPECT_FALSE(anim->enabled()) << "the swaying stays off once it has flown";
}

TEST_F(BalloonTest, APopIsHeardOnce) {
    balonekBum* b = balloon();
    frames(1);
    EXPECT_FALSE(sounding("balloon_pop"));
    b->vybuchh();
    frames(1);
    EXPECT_TRUE(sounding("balloon_pop"));
    // Long enough for the first pop to end, so that a second one would be noticed.
    seconds(0.5f);
    b->vybuchh();  // nothing is left to pop
    frames(1);
    EXPECT_FALSE(sounding("balloon_pop"));
}

}  // namespace
}  // namespace hc::game
