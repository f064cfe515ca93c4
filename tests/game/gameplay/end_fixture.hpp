#pragma once
// The cat's level with what the timed actions and the level end need on top: the gameplay
// and close-up cameras, the end panel with its buttons, stars and star camera, the reward
// label, the loading bar, an interstitial probe, and a build list of empty scenes so
// requested scenes really load.
#include <memory>
#include <string>
#include <vector>

#include "engine/services/platform.hpp"
#include "game/gameplay/star_fx.hpp"
#include "tests/game/gameplay/cat_fixture.hpp"

namespace hc::game::test {

// Stands in for the publisher bridge, found as the object named "ADSS".
struct AdProbe : Component {
    int calls = 0;
    void ShowCustomAd() { ++calls; }
    static void reflect(TypeBuilder<AdProbe>& t) { t.op("ShowCustomAd", &AdProbe::ShowCustomAd); }
};

// Every scene of the build loads as an empty scene.
class EmptyScenes : public SceneSource {
  public:
    struct Empty : PreparedScene {
        void build(Engine&, Scene&) override {}
    };
    std::unique_ptr<PreparedScene> prepare(const std::string&, std::string&) override {
        return std::make_unique<Empty>();
    }
};

inline std::vector<std::string> levelBuild() {
    return {"launch",    "menu", "dum1", "dum1MPZahrada", "dum2",   "dum3",         "dum4",
            "kancelare", "dum5", "dum6", "dum7",          "market", "Vanoce_level", "ZabavniPark"};
}

inline void registerEndDoubles() {
    registerType<AdProbe>("AdProbe");
    static bool once = false;
    if (once) return;
    once = true;
    AnimatorController ctl;
    std::string error;
    Json j = {{"parameters", {{"skok", false}, {"JumpDown", false}, {"pohyb", false}}},
              {"defaultState", "A_idle"},
              {"states",
               {{"A_idle", {{"clip", "still"}}},
                {"A_run", {{"clip", "still"}}},
                {"A_jump_start", {{"clip", "still"}}},
                {"A_jump_idle", {{"clip", "still"}}},
                {"C_massage", {{"clip", "still"}}},
                {"HRANI", {{"clip", "still"}}},
                {"D_chodai", {{"clip", "still"}}}}},
              {"transitions", Json::array()}};
    if (!AnimatorController::parse(j, ctl, error)) throw std::runtime_error(error);
    AnimatorController::add("test_cat_actions", std::make_shared<AnimatorController>(ctl));
}

class EndLevel : public CatLevel {
  public:
    explicit EndLevel(const std::string& scene, Profile p = {}) : CatLevel(scene, p) {
        registerEndDoubles();
        Engine& en = e();
        en.setBuildList(levelBuild());
        en.setSceneSource(std::make_unique<EmptyScenes>());
        anim->controller = "test_cat_actions";
        ads = en.createObject("ADSS")->addComponent<AdProbe>();

        cat->kamery = {object("gameplayCamera", true), object("closeUpCamera", false)};
        controls = object("controls", true);
        cat->controls = controls;
        panel = object("endPanel", false);
        doubleButton = object("doubleButton", true, panel);
        nextButton = object("nextButton", true, panel);
        cat->middleGUI = {banner, panel, doubleButton, nextButton};
        noStars = object("noStarsMessage", false, panel);
        cat->label = noStars;
        for (int i = 0; i < 3; ++i) {
            GameObject* s = object("star" + std::to_string(i), true, panel);
            stars.push_back(s->addComponent<Image>());
            stars.back()->sprite = "Star Empty";
            cat->hvezdy.emplace_back(s);
        }
        starCamera = object("starCamera", false);
        GameObject* fxObj = object("fx", true, starCamera);
        fx = fxObj->addComponent<starFxController>();
        fx->delay = 0.5f;
        for (int i = 0; i < 3; ++i)
            fx->starFX.emplace_back(object("starFx" + std::to_string(i), false, fxObj));
        cat->KameraNaHvezdy = starCamera;
        // Static labels up to the reward label at entry 12.
        while (cat->labelyENG.size() < 13)
            cat->labelyENG.emplace_back(label("eng" + std::to_string(cat->labelyENG.size()), true));
        reward = cat->labelyENG[12].get();
        GameObject* barObj = object("loadingBar", false);
        bar = barObj->addComponent<Slider>();
        bar->interactable = false;
        cat->loadingBar = bar;
    }

    // The house quests all done, as their quest steps leave them.
    void finishHouse() {
        cat->vaseDone = cat->mysiDone = cat->armChairDone = cat->koberceDone = cat->foodDone = true;
    }
    int key(const std::string& k) { return Prefs::getInt(k); }
    bool active(GameObject* g) { return g->activeSelf(); }
    const std::string& scene() { return e().activeScene().name; }

    AdProbe* ads;
    GameObject *controls, *panel, *doubleButton, *nextButton, *noStars, *starCamera;
    std::vector<Image*> stars;
    starFxController* fx;
    Label* reward;
    Slider* bar;
};

}  // namespace hc::game::test
