// What the cat's moves and deeds look and sound like: the run stops at a wall, a landing
// squashes and thumps, a score rise pops up and sparkles, quests sound and mark the board, the
// end panel names the next star.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/particles/particle_components.hpp"
#include "game/gameplay/cat_feel.hpp"
#include "game/gameplay/quest_tables.hpp"
#include "tests/game/gameplay/cat_fixture.hpp"

namespace hc::game {
namespace {

using test::CatLevel;

// The cat's level with particles, popup and text objects, and the feel component placed beside the
// cat script on the model. Tests change the script's fields, run a frame and look at what the
// component made of the change.
struct FeelLevel : CatLevel {
    FeelLevel() : CatLevel("dum1") {
        // Long enough to be still playing when a test looks, however slowly the machine runs.
        std::vector<std::int16_t> samples(44100 * 5, 1000);
        for (const char* n : {"land", "coin", "quest_step", "quest_complete", "level_complete", "step_wood"})
            AudioClips::add(n, AudioClip::fromSamples(n, samples, 1, 44100));
        registerParticleTypes();
        particles = &addParticles(e());
        e().createObject("body", model);  // the part a landing squashes
        popups = e().createObject("Popups");
        name = e().createObject("QuestName")->addComponent<Label>();
        next = e().createObject("NextStar")->addComponent<Label>();
        feel = model->addComponent<KockaFeel>();
        feel->popups = popups;
        feel->questName = name;
        feel->nextStar = next;
        // These frames let the component update with the untouched cat first, so that what a test
        // changes afterwards stands out as a change.
        frames(2);
    }
    // Looks at this moment only: a clip that has already ended, or has not yet started, is not
    // found.
    bool played(const std::string& clip) {
        auto p = playing();
        return std::find(p.begin(), p.end(), clip) != p.end();
    }
    ParticleSystem* particles;
    GameObject* popups;
    Label *name, *next;
    KockaFeel* feel;
};

TEST(CatFeel, TheRunFollowsTheCatNotTheStick) {
    FeelLevel l;
    // The axis stays pushed for the whole test, so the flag below can change only through what the
    // cat's body does.
    Input::setAxis("Vertical", 1);
    l.frames(30);
    EXPECT_TRUE(l.anim->getBool("pohyb")) << "running on open floor";
    // A wall straight ahead: pressed against it, the cat stands.
    GameObject* wall = l.e().createObject("wall");
    // The wall is 0.2 thick and centred 0.45 ahead, so its near face is 0.35 away. Less the
    // controller's radius of 0.2, the cat has 0.15 left to run before it is stopped.
    wall->setPosition(l.body->position() + l.body->forward() * 0.45f + Vec3(0, 0.5f, 0));
    wall->addComponent<BoxCollider>()->size = {3, 2, 0.2f};
    l.frames(60);
    EXPECT_FALSE(l.anim->getBool("pohyb"));
    // Turned away from it, the cat runs again.
    l.body->setEulerAngles({0, 180, 0});
    l.frames(20);
    EXPECT_TRUE(l.anim->getBool("pohyb"));
}

TEST(CatFeel, ALandingSquashesTheBodyThumpsAndRaisesDust) {
    FeelLevel l;
    l.body->setPosition({0, 1.5f, 0});
    // This is the model's child named "body", the part that gets squashed, and not l.body, which
    // holds the controller and was lifted above.
    GameObject* body = l.model->find("body");
    float lowest = 1;
    bool thumped = false;
    std::size_t dust = 0;
    // Squash, sound and dust are brief and need not peak in the same frame, so each frame is
    // sampled and the extremes are kept for the checks after the loop.
    for (int i = 0; i < 80; ++i) {
        l.frames(1);
        lowest = std::min(lowest, body->localScale().y);
        thumped = thumped || l.played("land");
        dust = std::max(dust, l.particles->world.particleCount());
    }
    EXPECT_TRUE(thumped);
    EXPECT_LT(lowest, 0.92f);
    EXPECT_FLOAT_EQ(body->localScale().y, 1.0f) << "and springs back";
    EXPECT_GT(dust, 5u);
}

TEST(CatFeel, AScoreRisePopsUpWithItsAmountAndSparkles) {
    FeelLevel l;
    l.cat->skore += 17;
    l.frames(1);
    // The next line indexes the first popup, so a wrong count has to end the test here.
    ASSERT_EQ(l.feel->livePopups().size(), 1u);
    GameObject* popup = l.feel->livePopups()[0].object.get();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->parent(), l.popups);
    EXPECT_EQ(popup->getComponent<Label>()->text, "+17");
    EXPECT_GT(l.particles->world.particleCount(), 0u);
    EXPECT_TRUE(l.played("coin"));
    l.frames(60);  // 1.2 s: gone
    EXPECT_TRUE(l.feel->livePopups().empty());
    // A destroyed popup may still hang under its parent until the engine removes it, so a child
    // marked as being destroyed counts as gone.
    EXPECT_TRUE(l.popups->children().empty() || l.popups->children()[0]->isDestroying());
}

TEST(CatFeel, QuestStepsAndCompletionsSoundNameTheQuestAndTickItsLine) {
    FeelLevel l;
    const QuestSpec& carpets = questSpec(Quest::Koberce);
    // The quest's slot is its index among the board lines, which the fixture keeps in the same
    // order as the script's list.
    Label* line = l.quest[static_cast<size_t>(carpets.slot)];
    // The fixture creates board lines inactive, so the line is shown before the quest moves on.
    line->gameObject()->setActive(true);
    l.cat->koberce = 1;
    l.frames(1);
    EXPECT_TRUE(l.played("quest_step"));
    EXPECT_FALSE(l.played("quest_complete"));
    // Count and done flag change in the same frame, as a finished quest would show them. The test
    // also writes the line's text itself, so the tick has a known text to go in front of.
    l.cat->koberce = 3;
    l.cat->koberceDone = true;
    line->text = "Carpets:  3 / 3";
    l.frames(1);
    EXPECT_TRUE(l.played("quest_complete"));
    // The name shown is the first text of the quest without its trailing spaces and colons, so an
    // entry ending in ": " loses both characters.
    std::string expected(carpets.texts[0]);
    while (!expected.empty() && (expected.back() == ' ' || expected.back() == ':')) expected.pop_back();
    EXPECT_EQ(l.name->text, expected);
    EXPECT_EQ(line->text, "\u2713 Carpets:  3 / 3");
    EXPECT_LT(line->color.a, 1.0f);
    // The done flag stays set, so a tick added on each update would pile up during these frames.
    l.frames(3);
    EXPECT_EQ(line->text, "\u2713 Carpets:  3 / 3") << "ticked once";
}

TEST(CatFeel, TheEndPanelSaysWhatTheNextStarNeeds) {
    // The cases pin both sides of the steps: stars come at 201, 301 and 401 points. A score of 200
    // lacks 1, while 201 has the first star and lacks 100 for the second.
    const std::pair<int, const char*> cases[] = {{0, "Next star: 201 more points"},
                                                 {200, "Next star: 1 more points"},
                                                 {201, "Next star: 100 more points"},
                                                 {350, "Next star: 51 more points"},
                                                 {401, "All three stars!"}};
    for (auto [score, text] : cases) EXPECT_EQ(nextStarText(score, 0), text) << score;
    EXPECT_EQ(nextStarText(401, 7), "Alle drei Sterne!");
    EXPECT_EQ(nextStarText(0, 42), nextStarText(0, 9)) << "an out-of-range language falls back";

    FeelLevel l;
    // 260 lies between the first and second star, so the panel has to ask for 301 - 260 = 41.
    l.cat->skore = 260;
    l.cat->konec = true;
    l.frames(1);
    EXPECT_EQ(l.next->text, "Next star: 41 more points");
    EXPECT_TRUE(l.played("level_complete"));
}

TEST(CatFeel, FootstepsFollowTheFloor) {
    const std::tuple<const char*, const char*, FloorKind> cases[] = {
        {"LivingFloor", "dum1", FloorKind::Wood},    {"KitchenFloor", "dum1", FloorKind::Tiles},
        {"HallFloor", "dum1", FloorKind::Tiles},     {"carpet_hall", "dum1", FloorKind::Carpet},
        {"Lawn", "dum1MPZahrada", FloorKind::Grass}, {"", "dum1MPZahrada", FloorKind::Grass},
        {"BedroomFloor", "dum2", FloorKind::Wood},
    };
    // The lookup is checked first without a level. An empty floor name shows that the scene alone
    // can decide, as the garden gives grass.
    for (auto [name, scene, kind] : cases)
        EXPECT_EQ(floorKindOf(name, scene), kind) << name << " in " << scene;
    FeelLevel l;
    Input::setAxis("Vertical", 1);
    l.frames(60);  // 1.2 s of running: a step every 0.3 m or so
    EXPECT_GE(l.feel->footsteps(), 3);
    EXPECT_EQ(l.feel->lastFootstep(), "step_wood");
    Input::setAxis("Vertical", 0);
    // The cat gets 0.6 s to come to rest before the count is taken, so steps made while stopping
    // are not held against it.
    l.frames(30);
    const int steps = l.feel->footsteps();
    l.frames(30);
    EXPECT_EQ(l.feel->footsteps(), steps) << "standing still makes no steps";
}

}  // namespace
}  // namespace hc::game
