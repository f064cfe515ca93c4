// The level HUD as laid out on the screens players have: a 1280 x 720 window, a wide phone
// and a 4:3 tablet. Every control sits on the screen and none covers another.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "app/setup.hpp"
#include "engine/core/input.hpp"
#include "engine/core/joystick.hpp"
#include "engine/ui/ui_system.hpp"

namespace hc {
namespace {

struct Screen {
    const char* what;
    Vec2 pixels;
};

TEST(LevelHud, EveryControlIsOnScreenAndClearOfTheOthers) {
    app::GameSession session;
    app::RunOptions o;
    o.headless = true;
    std::string err;
    ASSERT_TRUE(session.open(o, err)) << err;
    Engine& e = session.engine();
    ASSERT_TRUE(e.loadSceneNow("dum1")) << e.lastLoadError();
    e.frame(1.0f / 60);
    auto* ui = e.subsystem<UiSystem>();
    ASSERT_NE(ui, nullptr);
    // A touch brings up the touch controls (the jump-charge bars).
    Input::injectTouch({0, {640, 400}, Touch::Began});
    e.frame(1.0f / 60);
    Input::injectTouch({0, {640, 400}, Touch::Ended});
    e.frame(1.0f / 60);

    // What a player sees and touches during play, and the panels that come up over it.
    const std::vector<std::string> play = {"HUD/Board",
                                           "HUD/Score",
                                           "HUD/PauseButton",
                                           "HUD/Controls/Move/Joystick",
                                           "HUD/Controls/Jump/JumpButton",
                                           "HUD/Controls/Jump/JumpBar",
                                           "HUD/Controls/Jump/JumpCharge",
                                           "HUD/Controls/Scratch"};
    const std::vector<std::string> panels = {"HUD/PausePanel/Card", "HUD/EndPanel/Card", "HUD/Banner"};
    for (const std::string& p : panels) e.find("HUD")->find(p.substr(4))->parent()->setActive(true);
    e.find("HUD")->find("Controls/Scratch")->setActive(true);
    e.find("HUD")->find("Banner")->setActive(true);

    for (const Screen& s :
         {Screen{"window", {1280, 720}}, Screen{"phone", {2340, 1080}}, Screen{"tablet", {2048, 1536}}}) {
        ui->setScreenSize(s.pixels);
        const UiLayout& layout = ui->relayout();
        auto rectOf = [&](const std::string& path) {
            const GameObject* g = e.find(path);
            const UiElement* el = g ? layout.find(g) : nullptr;
            EXPECT_NE(el, nullptr) << s.what << ": " << path << " is not laid out";
            return el ? el->rect : UiRect{};
        };
        auto onScreen = [&](const std::string& path) {
            UiRect r = rectOf(path);
            EXPECT_GE(r.x, 0) << s.what << ": " << path;
            EXPECT_GE(r.y, 0) << s.what << ": " << path;
            EXPECT_LE(r.right(), s.pixels.x + 0.5f) << s.what << ": " << path;
            EXPECT_LE(r.top(), s.pixels.y + 0.5f) << s.what << ": " << path;
        };
        auto overlap = [](const UiRect& a, const UiRect& b) {
            return a.x < b.right() && b.x < a.right() && a.y < b.top() && b.y < a.top();
        };
        for (auto& p : play) onScreen(p);
        for (auto& p : panels) onScreen(p);
        // The joystick's drag area may reach under the board (the board takes no touches),
        // but the controls a thumb presses never overlap.
        const std::vector<std::string> separate = {"HUD/Board",
                                                   "HUD/Score",
                                                   "HUD/PauseButton",
                                                   "HUD/Controls/Jump/JumpButton",
                                                   "HUD/Controls/Scratch",
                                                   "HUD/Controls/Jump/JumpBar"};
        for (size_t i = 0; i < separate.size(); ++i)
            for (size_t j = i + 1; j < separate.size(); ++j)
                EXPECT_FALSE(overlap(rectOf(separate[i]), rectOf(separate[j])))
                    << s.what << ": " << separate[i] << " and " << separate[j];
        EXPECT_FALSE(overlap(rectOf("HUD/Controls/Move/Joystick"), rectOf("HUD/Controls/Jump/JumpButton")))
            << s.what;
    }
}

TEST(LevelHud, TouchControlsShowAfterATouchAndTheBadgesNameTheKeysOrThePad) {
    app::GameSession session;
    app::RunOptions o;
    o.headless = true;
    std::string err;
    ASSERT_TRUE(session.open(o, err)) << err;
    Engine& e = session.engine();
    ASSERT_TRUE(e.loadSceneNow("dum1")) << e.lastLoadError();
    Input::reset();
    e.frame(1.0f / 60);
    GameObject* hud = e.find("HUD");
    ASSERT_NE(hud, nullptr);
    auto* stick = hud->find("Controls/Move/Joystick")->getComponent<VirtualJoystick>();
    GameObject* bar = hud->find("Controls/Jump/JumpBar");
    GameObject* badge = hud->find("Controls/Jump/JumpButton/Key");
    Label* key = badge->find("Text")->getComponent<Label>();
    auto state = [&] {
        return std::tuple{stick->visible, bar->activeSelf(), badge->activeSelf(), key->text};
    };
    auto frame = [&] { e.frame(1.0f / 60); };

    // Keyboard play: a clean screen, the jump button names its key.
    EXPECT_EQ(state(), std::tuple(false, false, true, std::string("SPACE")));
    // A finger on the screen: the stick and the bars, no key badges.
    Input::injectTouch({0, {300, 200}, Touch::Began});
    frame();
    EXPECT_EQ(state(), std::tuple(true, true, false, std::string("SPACE")));
    Input::injectTouch({0, {300, 200}, Touch::Ended});
    frame();
    frame();
    EXPECT_TRUE(stick->visible) << "touch play stays until the keys take over";
    // The keyboard again, then a pad: the badge names the pad's button.
    Input::injectKey(Key::Space, true);
    frame();
    Input::injectKey(Key::Space, false);
    frame();
    EXPECT_EQ(state(), std::tuple(false, false, true, std::string("SPACE")));
    Input::setPadInUse(true);
    frame();
    EXPECT_EQ(state(), std::tuple(false, false, true, std::string("A")));
    EXPECT_EQ(hud->find("Controls/Scratch/Key/Text")->getComponent<Label>()->text, "X");
    Input::reset();
}

}  // namespace
}  // namespace hc
