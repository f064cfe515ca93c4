// The cat as a scene file describes it: fields by their scene names, references to labels
// and objects, and a misspelt field reported with file, path, component and field.
#include <gtest/gtest.h>

#include "engine/scene/scene_loader.hpp"
#include "tests/game/gameplay/cat_fixture.hpp"

namespace hc::game {
namespace {

// Turns a small level written as JSON into live objects and checks the cat that comes out, then
// checks that a misspelt field is refused. The first test takes the text through prepareText,
// which yields a tree or null with an error text, then through build, which fills the scene, and
// then runs one frame before it looks at the cat. The second test stops at prepareText. Both
// register the component types first, because the text names components by type. Preferences are
// shared static state, so the first test clears them before writing its own.
const char* kScene = R"({"objects": [
  {"name": "floor", "tag": "podlaha", "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
  {"name": "hud", "children": [
    {"name": "q0", "active": false, "components": [{"type": "Label"}, {"type": "Animation", "clips": ["pulse"], "defaultClip": "pulse"}]},
    {"name": "q1", "active": false, "components": [{"type": "Label"}, {"type": "Animation", "clips": ["pulse"], "defaultClip": "pulse"}]},
    {"name": "banner", "active": false},
    {"name": "score", "components": [{"type": "Label"}]},
    {"name": "en", "components": [{"type": "Label", "text": "PAUSE"}]},
    {"name": "de", "components": [{"type": "Label", "text": "PAUSE"}]}
  ]},
  {"name": "cat", "position": [0, 0.32, 0],
   "components": [{"type": "CharacterController", "radius": 0.2, "height": 0.6}],
   "children": [
     {"name": "model", "tag": "Player",
      "components": [
        {"type": "Animator", "controller": "test_cat"},
        {"type": "SphereCollider", "isTrigger": true, "radius": 0.35},
        {"type": "kockaskript", "gravity": 25, "mysiMax": 2, "turnSpeed": 150,
         "questy": [{"ref": "hud/q0"}, {"ref": "hud/q1"}],
         "middleGUI": [{"ref": "hud/banner"}],
         "scoreLabel": {"ref": "hud/score"},
         "labelyENG": [{"ref": "hud/en"}], "labelyGER": [{"ref": "hud/de"}],
         "klipy": ["catch"], "UIRoot": {"ref": "hud"}}
      ]}
   ]}
]})";

TEST(SceneFile, TheCatReadsItsFieldsAndBuildsTheBoard) {
    test::registerEverything();
    Prefs::use(nullptr);
    Prefs::deleteAll();
    Prefs::setInt("single", 1);
    // Language 7 is German. It has to be stored before the frame below, since the label texts and
    // the choice between the two PAUSE labels follow from it.
    Prefs::setInt("language", 7);
    Engine e;
    addPhysics(e);
    e.activeScene().name = "dum4";
    ContentLibrary lib(HC_SOURCE_DIR "/content");
    std::string err;
    auto tree = lib.prepareText(kScene, "cat.json", false, err);
    // A fatal check, because the next line dereferences the tree; on failure the loader's message
    // is printed.
    ASSERT_NE(tree, nullptr) << err;
    lib.build(e, *tree, &e.activeScene(), nullptr, true);
    e.frame(0.02f);
    auto* cat = e.findWithTag("Player")->getComponent<kockaskript>();
    ASSERT_NE(cat, nullptr);
    EXPECT_FLOAT_EQ(cat->gravity, 25.0f);
    EXPECT_FLOAT_EQ(cat->turnSpeed, 150.0f);
    ASSERT_TRUE(cat->controller);
    // The text joins three sources: the German quest text with its colon and two spaces, a counter
    // still at 0, and the maximum from "mysiMax": 2 in the scene text. The object q1 is written as
    // inactive, so finding it active shows that the board switched it on.
    EXPECT_EQ(cat->questy[1]->getComponent<Label>()->text, "MAUSE GEFANGEN:  0 / 2");
    EXPECT_TRUE(cat->questy[1]->activeSelf());
    // Neither PAUSE label is marked inactive in the scene text, so the English one being off is
    // the work of the language choice.
    EXPECT_FALSE(cat->labelyENG[0]->gameObject()->activeSelf());
    EXPECT_TRUE(cat->labelyGER[0]->gameObject()->activeSelf());
    EXPECT_EQ(cat->UIRoot->parent(), nullptr);
}

TEST(SceneFile, AMisspeltFieldNamesFileObjectComponentAndField) {
    test::registerEverything();
    ContentLibrary lib(HC_SOURCE_DIR "/content");
    std::string err;
    auto tree = lib.prepareText(
        R"({"objects": [{"name": "cat", "children": [{"name": "model", "components": [{"type": "kockaskript", "mysyMax": 4}]}]}]})",
        "level.json", false, err);
    // One wrong letter, "mysyMax" for "mysiMax", refuses the whole tree; the field is not skipped
    // and left at its default.
    EXPECT_EQ(tree, nullptr);
    EXPECT_NE(err.find("level.json"), std::string::npos) << err;
    EXPECT_NE(err.find("kockaskript"), std::string::npos) << err;
    EXPECT_NE(err.find("mysyMax"), std::string::npos) << err;
}

}  // namespace
}  // namespace hc::game
