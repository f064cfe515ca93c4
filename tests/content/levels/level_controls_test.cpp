// The scene helpers: a held button repeats its call every frame and stops on release; the
// scene step moves on to its build position once.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "content/levels/language_labels.hpp"
#include "content/levels/level_controls.hpp"
#include "content/levels/register_levels.hpp"
#include "engine/core/joystick.hpp"
#include "engine/services/prefs.hpp"
#include "engine/ui/widgets.hpp"

namespace hc::content {
namespace {

class Counter : public Component {
  public:
    int n = 0;
    void bump() { ++n; }
    static void reflect(TypeBuilder<Counter>& t) { t.op("bump", &Counter::bump); }
};

class ScenesFromNothing : public SceneSource {
  public:
    std::vector<std::string> asked;
    std::unique_ptr<PreparedScene> prepare(const std::string& name, std::string&) override {
        asked.push_back(name);
        struct Empty : PreparedScene {
            void build(Engine&, Scene&) override {}
        };
        return std::make_unique<Empty>();
    }
};

TEST(LevelControls, AHeldButtonCallsEveryFrameUntilReleased) {
    registerCoreTypes();
    registerUiTypes();
    registerLevelContent();
    registerType<Counter>("Counter");
    Engine e;
    GameObject* target = e.createObject("target");
    auto* counter = target->addComponent<Counter>();
    GameObject* jump = e.createObject("jump");
    auto* button = jump->addComponent<Button>();
    auto* hold = jump->addComponent<HoldRepeat>();
    hold->whileHeld.add(target, "bump");

    e.frame(0.02f);
    EXPECT_EQ(counter->n, 0);
    button->pointerDown();
    for (int i = 0; i < 5; ++i) e.frame(0.02f);
    EXPECT_EQ(counter->n, 5);
    button->pointerUp();
    e.frame(0.02f);
    EXPECT_EQ(counter->n, 5);
    // Hidden, the button is not held any more by a new press.
    jump->setActive(false);
    button->pointerDown();
    e.frame(0.02f);
    EXPECT_EQ(counter->n, 5);
}

TEST(LevelControls, TheSceneStepLoadsItsBuildPositionOnce) {
    registerCoreTypes();
    registerLevelContent();
    Engine e;
    auto src = std::make_unique<ScenesFromNothing>();
    ScenesFromNothing* source = src.get();
    e.setSceneSource(std::move(src));
    e.setBuildList({"launch", "consent", "menu"});
    e.activeScene().name = "consent";
    GameObject* g = e.createObject("Agree");
    auto* step = g->addComponent<SceneStep>();
    e.frame(0.02f);
    step->next();
    step->next();
    // The load prepares on a worker thread; frames apply it once it is ready.
    for (int i = 0; i < 400 && e.activeScene().name != "menu"; ++i) {
        e.frame(0.02f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(e.activeScene().name, "menu");
    EXPECT_EQ(source->asked, (std::vector<std::string>{"menu"}));

    // A position past the list is refused with a log line and loads nothing.
    GameObject* h = e.createObject("Lost");
    auto* lost = h->addComponent<SceneStep>();
    lost->buildIndex = 7;
    lost->next();
    e.frame(0.02f);
    EXPECT_EQ(source->asked.size(), 1u);
}

TEST(LevelControls, OneStaticLabelInTenLanguagesBecomesTenNamedSiblings) {
    Json e = {
        {"expand", "languages"},
        {"label", {{"fontSize", 26}, {"bold", true}}},
        {"texts", {"PAUSED", "ПАУЗА", "PAUSA", "PAUSA", "MOLA", "PAUZA", "PAUSA", "PAUSE", "JEDA", "PAUSE"}}};
    std::string err;
    Json out = expandLanguageLabels(e, err);
    ASSERT_TRUE(err.empty()) << err;
    ASSERT_EQ(out.size(), 10u);
    EXPECT_EQ(out[1]["name"], "RU");
    EXPECT_EQ(out[2]["name"], "BRA");  // language 2 is Portuguese
    EXPECT_EQ(out[9]["name"], "FRA");
    const Json& ru = out[1]["components"][0];
    EXPECT_EQ(ru["type"], "Label");
    EXPECT_EQ(ru["text"], "ПАУЗА");
    EXPECT_EQ(ru["fontSize"], 26);
    EXPECT_FALSE(out[0].contains("active"));
    EXPECT_EQ(out[1]["active"], false);

    // Nine texts, a text in the style, or a number among the texts: refused, saying why.
    Json short9 = e;
    short9["texts"].erase(9);
    Json styled = e;
    styled["label"]["text"] = "x";
    Json number = e;
    number["texts"][4] = 4;
    for (const Json* bad : {&short9, &styled, &number}) {
        EXPECT_TRUE(expandLanguageLabels(*bad, err).empty());
        EXPECT_FALSE(err.empty());
    }
    EXPECT_NE(err.find("TUR"), std::string::npos) << err;
}

}  // namespace
}  // namespace hc::content
