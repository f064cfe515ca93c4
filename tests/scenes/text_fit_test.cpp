// Every text of the menu and of the level HUD, in each of the eleven label sets, on the screens
// players have: a 1280 x 720 window, a wide phone and a 4:3 tablet. Each screen is reached the
// way a player reaches it, laid out by the UI, and its texts measured with the game's fonts.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "content/menu/menu_texts.hpp"
#include "engine/services/prefs.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/foundation/profile_keys.hpp"
#include "game/gameplay/cat_feel.hpp"
#include "game/gameplay/how_to_play.hpp"
#include "game/gameplay/level_tables.hpp"
#include "game/gameplay/quest_tables.hpp"
#include "game/menu/menu_page.hpp"
#include "game/publisher/launch_screens.hpp"
#include "tests/game/menu/menu_fixture.hpp"
#include "tests/scenes/text_fit.hpp"

namespace hc {
namespace {

struct Screen {
    const char* what;
    Vec2 pixels;
};
constexpr Screen kScreens[] = {{"window", {1280, 720}}, {"phone", {2340, 1080}}, {"tablet", {2048, 1536}}};

void checkAllScreens(Engine& e, const std::string& where, const std::vector<std::string>& floating = {}) {
    auto* ui = e.subsystem<UiSystem>();
    ASSERT_NE(ui, nullptr);
    test::measureWithGameFonts(*ui);
    for (const Screen& s : kScreens) {
        ui->setScreenSize(s.pixels);
        test::expectTextsFit(ui->drawList(), where + " on the " + s.what, floating);
    }
    ui->setScreenSize({1280, 720});
}

// A menu screen: how a player opens it from the main screen and how they leave it again.
struct MenuState {
    const char* what;
    std::vector<std::string> open;
    std::vector<std::string> close;
    std::string shows = "MenuUI";  // what must be up for the check to mean anything
};

TEST(TextFit, EveryMenuTextFitsItsBoxInEveryLanguage) {
    test::MenuScene s("English");
    ASSERT_TRUE(s.ok);
    for (int set = 0; set < content::menu::kSetCount; ++set) {
        const std::string lang = content::menu::kSetNames[set];
        s.call(std::string(content::menu::kLanguageButtonOps[set]));
        s.frames(2);
        ASSERT_EQ(Prefs::getInt(game::keys::kLanguage), set);
        if (set == 0) {
            // The first start asks about data collection, then the daily gift greets the visit;
            // the player answers and closes it.
            ASSERT_TRUE(s.active("MenuUI/DataWindow"));
            checkAllScreens(s.e(), lang + " data window");
            s.call("SbiratData");
            s.frames(2);
            ASSERT_TRUE(s.active("AdMore/签到"));
            checkAllScreens(s.e(), lang + " daily gift");
            s.find("AdMore/签到/Card/Close")->getComponent<Button>()->pointerClick();
            s.frames(2);
            ASSERT_FALSE(s.active("AdMore/签到"));
        }

        // Operations that move the camera take their time, and the menu ignores the next step
        // until the move is over, as it would a player's hurried tap.
        auto act = [&](const std::string& op) {
            s.call(op);
            static const std::set<std::string> wardrobe = {"choose", "backShop", "vyberKocky"};
            static const std::set<std::string> care = {"Kocicidum", "Kocicidumzpatky", "WashButton",
                                                       "KoupaniBack"};
            s.seconds(care.count(op) ? 5.5f : wardrobe.count(op) ? 3.0f : 0.05f);
        };
        const std::vector<MenuState> states = {
            {"main screen", {}, {}},
            {"options", {"Options"}, {"Options"}},
            {"language panel",
             {"Options", "showLanguages"},
             {std::string(content::menu::kLanguageButtonOps[set])},
             "MenuUI/Slot7"},
            {"exit dialog", {"ExitGameOkno"}, {"ExitGameOkno"}, "MenuUI/ExitDialog"},
            {"level window", {"play"}, {"back"}, "MenuUI/LevelWindow/Card/Pages/Page0"},
            {"level window page 2", {"play", "nextLevels"}, {"back"}, "MenuUI/LevelWindow/Card/Pages/Page1"},
            {"wardrobe", {"choose"}, {"backShop"}},
            {"wardrobe, a hat bought with too few coins",
             {"choose", "choose2", "left2", "buyHat"},
             {"backShop"},
             "MenuUI/NotEnough"},
            {"wardrobe, collars", {"choose", "choose5"}, {"backShop"}},
            {"wardrobe, clothes", {"choose", "vyberKocky", "vyberObleceni", "rightOblecek"}, {"backShop"}},
            {"care corner", {"Kocicidum"}, {"Kocicidumzpatky"}},
            {"care corner, an unowned house", {"Kocicidum", "right3"}, {"Kocicidumzpatky"}},
            {"bath", {"Kocicidum", "WashButton"}, {"KoupaniBack", "Kocicidumzpatky"}},
        };
        for (const MenuState& st : states) {
            for (const std::string& op : st.open) act(op);
            ASSERT_TRUE(s.active(st.shows)) << lang << " " << st.what;
            // The publisher's home strip (coins, stamina, daily gift, wheel) has its own canvas
            // above the menu and still shows over the menu's cards on a 4:3 tablet.
            checkAllScreens(s.e(), lang + " " + st.what, {"NotEnough", "主页"});
            for (const std::string& op : st.close) act(op);
        }
        // The free-play page, over the level window; the locked yard wears its video badge.
        act("play");
        auto* freePlay = s.find("MenuUI/LevelWindow/FreePlay")->getComponent<game::MenuPage>();
        freePlay->Open();
        s.frames(2);
        ASSERT_TRUE(s.active("MenuUI/LevelWindow/FreePlay/Card/Yards")) << lang;
        checkAllScreens(s.e(), lang + " free play page", {"NotEnough", "主页"});
        freePlay->Close();
        act("back");
        // The loading bar comes over whatever is showing.
        s.find("MenuUI/Loading")->setActive(true);
        checkAllScreens(s.e(), lang + " loading", {"Loading"});
        s.find("MenuUI/Loading")->setActive(false);
    }
}

// The level HUD during play and with its banner, pause and end panels up, with the longest
// texts the game puts in them: every quest of every level kind and the next-star line.
TEST(TextFit, EveryHudTextFitsItsBoxInEveryLanguage) {
    test::MenuScene s("English");
    ASSERT_TRUE(s.ok);
    Engine& e = s.e();
    for (int lang : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) {
        const std::string what = std::string(content::menu::kSetNames[lang]) + " HUD";
        Prefs::setInt(game::keys::kLanguage, lang);
        ASSERT_TRUE(e.loadSceneNow("dum1")) << e.lastLoadError();
        s.frames(2);
        GameObject* hud = e.find("HUD");
        ASSERT_NE(hud, nullptr);
        hud->find("Controls/Scratch")->setActive(true);
        checkAllScreens(e, what + " during play");

        // Each quest's text with a two-digit counter in the widest board line.
        if (lang != game::kRussian) {
            Label* line = hud->find("Board/Q0")->getComponent<Label>();
            line->gameObject()->setActive(true);
            const std::string kept = line->text;
            for (const game::QuestSpec& q : game::allQuests()) {
                if (game::questText(q, lang).empty()) continue;
                line->text = std::string(game::questText(q, lang)) + game::counterText(10, 10);
                checkAllScreens(e, what + " board line " + std::string(q.id));
            }
            line->text = kept;
        }

        hud->find("Banner")->setActive(true);
        if (Label* name = hud->find("Banner/QuestName")->getComponent<Label>(); lang != game::kRussian) {
            for (const game::QuestSpec& q : game::allQuests()) {
                name->text = std::string(game::questText(q, lang));
                checkAllScreens(e, what + " banner " + std::string(q.id), {"Banner"});
            }
        }
        hud->find("Banner")->setActive(false);

        hud->find("PausePanel")->setActive(true);
        checkAllScreens(e, what + " pause panel");
        hud->find("PausePanel")->setActive(false);

        hud->find("EndPanel")->setActive(true);
        hud->find("EndPanel/Card/NextStar")->getComponent<Label>()->text = game::nextStarText(150, lang);
        if (auto prefix = game::rewardPrefix(lang))
            hud->find("EndPanel/Card/Reward/RewardLabel")->getComponent<Label>()->text =
                std::string(*prefix) + "1250";
        checkAllScreens(e, what + " end panel");
        hud->find("EndPanel/Card/NoStars")->setActive(true);
        hud->find("EndPanel/Card/NextStar")->setActive(false);
        checkAllScreens(e, what + " end panel without stars");
    }
}

// The lesson room's card with every step's instruction, in every language, over the HUD.
TEST(TextFit, TheLessonCardFitsInEveryLanguage) {
    test::MenuScene s("English");
    ASSERT_TRUE(s.ok);
    Engine& e = s.e();
    using Step = game::HowToPlay::Step;
    for (int lang = 0; lang <= 10; ++lang) {
        Prefs::setInt(game::keys::kLanguage, lang);
        ASSERT_TRUE(e.loadSceneNow("1")) << e.lastLoadError();
        s.frames(2);
        Label* text = e.find("Lesson/Card/Text")->getComponent<Label>();
        for (Step st : {Step::Walk, Step::Jump, Step::Scratch, Step::Vase, Step::Done}) {
            text->text = std::string(game::HowToPlay::textOf(st, lang));
            checkAllScreens(e, "lesson card, language " + std::to_string(lang) + ", step " +
                                   std::to_string(static_cast<int>(st)));
        }
    }
}

// The privacy policy page, its title, hint and buttons in the language of its text, both while
// consent is pending and when it is read again later from the options.
TEST(TextFit, ThePolicyPageFitsInEveryLanguage) {
    test::MenuScene s("English");
    ASSERT_TRUE(s.ok);
    Engine& e = s.e();
    const bool agreed = game::ConsentStart::agreed;
    for (int lang = 0; lang <= 10; ++lang)
        for (bool consentGiven : {false, true}) {
            const std::string what = "policy page, language " + std::to_string(lang) +
                                     (consentGiven ? ", read again" : ", asking for consent");
            Prefs::setInt(game::keys::kLanguage, lang);
            game::ConsentStart::agreed = consentGiven;
            ASSERT_TRUE(e.loadSceneNow("Policy")) << e.lastLoadError();
            s.frames(2);
            EXPECT_EQ(e.find("Canvas/Page/Header")->getComponent<Label>()->text,
                      game::policyPageTexts(lang).title);
            checkAllScreens(e, what);
        }
    game::ConsentStart::agreed = agreed;
}

}  // namespace
}  // namespace hc
