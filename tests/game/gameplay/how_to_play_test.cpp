// The how-to-play card: each step waits for the cat to do its move, in order, and the room
// sends the player back to the menu a few seconds after the last.
#include <gtest/gtest.h>

#include "game/gameplay/how_to_play.hpp"
#include "tests/game/gameplay/end_fixture.hpp"

namespace hc::game {
namespace {

using S = HowToPlay::Step;
using test::EndLevel;
using test::Profile;

TEST(HowToPlay, EachStepWaitsForItsMoveThenTheRoomLeadsBackToTheMenu) {
    EndLevel l("1", Profile{.language = 7});
    GameObject* card = l.e().createObject("card");
    auto* h = card->addComponent<HowToPlay>();
    h->text = l.e().createObject("text", card)->addComponent<Label>();
    h->progress = l.e().createObject("progress", card)->addComponent<Label>();
    l.frames(2);
    ASSERT_EQ(h->step, 0);
    EXPECT_EQ(h->text->text, HowToPlay::textOf(S::Walk, 7));
    EXPECT_EQ(h->progress->text, "1 / 4");

    // Later moves do not count before their turn: a scratch while the card asks for a walk.
    l.cat->koberce = 1;
    l.frames(2);
    EXPECT_EQ(h->step, 0);
    l.body->setPosition(l.body->position() + Vec3(1.0f, 0, 0));
    l.frames(2);
    EXPECT_EQ(h->step, 0) << "a metre is not yet a walk";
    l.body->setPosition(l.body->position() + Vec3(0, 0, 1.2f));
    l.frames(2);
    ASSERT_EQ(h->step, 1);
    EXPECT_EQ(h->text->text, HowToPlay::textOf(S::Jump, 7));
    l.cat->skokk = true;
    l.frames(1);
    ASSERT_EQ(h->step, 2);
    // The scratch done earlier counts once its turn comes.
    l.frames(1);
    ASSERT_EQ(h->step, 3);
    EXPECT_EQ(h->progress->text, "4 / 4");
    l.frames(10);
    EXPECT_EQ(h->step, 3) << "no vase has fallen";
    l.cat->vases = 1;
    l.frames(1);
    ASSERT_EQ(h->step, 4);
    EXPECT_EQ(h->text->text, HowToPlay::textOf(S::Done, 7));
    EXPECT_EQ(h->progress->text, "");
    l.frames(150);  // three seconds: still here
    EXPECT_EQ(l.scene(), "1");
    ASSERT_TRUE(l.until([&] { return l.scene() == "menu"; }, 100));
}

TEST(HowToPlay, EveryStepIsWrittenInEveryLanguageAndEnglishOtherwise) {
    for (S s : {S::Walk, S::Jump, S::Scratch, S::Vase, S::Done}) {
        for (int language = 0; language <= 10; ++language)
            EXPECT_FALSE(HowToPlay::textOf(s, language).empty()) << language;
        EXPECT_EQ(HowToPlay::textOf(s, -1), HowToPlay::textOf(s, 10));
        EXPECT_EQ(HowToPlay::textOf(s, 11), HowToPlay::textOf(s, 10));
        EXPECT_NE(HowToPlay::textOf(s, 7), HowToPlay::textOf(s, 10));
    }
}

}  // namespace
}  // namespace hc::game
