// The attract mode's banner: up once in the player's language, gone when the player takes over.
#include <gtest/gtest.h>

#include "engine/ui/widgets.hpp"
#include "game/gameplay/attract_banner.hpp"

namespace hc::game {
namespace {

TEST(AttractBanner, GoesUpOnceInTheLanguageAndComesDownWhenThePlayerTakesOver) {
    Engine e;
    e.frame(1.0f / 60);
    GameObject* up = showAttractBanner(e, 7);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(showAttractBanner(e, 7), up) << "a second call keeps the first";
    GameObject* text = e.find(std::string(kAttractBanner) + "/Card/Text");
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->getComponent<Label>(), nullptr);
    EXPECT_EQ(text->getComponent<Label>()->text, "Demo · drücke eine beliebige Taste zum Spielen");
    // Unknown languages and the build's default read English.
    EXPECT_EQ(attractBannerText(0), attractBannerText(10));
    EXPECT_EQ(attractBannerText(-1), attractBannerText(10));
    EXPECT_EQ(attractBannerText(42), attractBannerText(10));

    hideAttractBanner(e);
    e.frame(1.0f / 60);
    EXPECT_EQ(e.find(std::string(kAttractBanner)), nullptr);
    hideAttractBanner(e);  // nothing up: nothing to do
}

}  // namespace
}  // namespace hc::game
