// The cat prefabs and broken-piece prefabs load through the content library, build into a
// scene whose parts all wear the model's skin, and animate through the cat animator.
#include <gtest/gtest.h>

#include <memory>

#include "content/models/cat.hpp"
#include "content/models/cat_clips.hpp"
#include "content/models/register_models.hpp"
#include "content/textures/register_textures.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/joystick.hpp"
#include "engine/physics/physics_components.hpp"
#include "engine/render/render_components.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/ui/widgets.hpp"
#include "game/gameplay/kockaskript.hpp"
#include "game/gameplay/register.hpp"
#include "game/world/register.hpp"

namespace hc::content {
namespace {

// Type and asset registration happens once for the suite, while each test gets a fresh library and
// engine, so objects placed by one test can't reach the next. Tests use place() to put a prefab in
// the active scene and run() to let time pass.
class CatPrefabs : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        registerCoreTypes();
        registerPhysicsTypes();
        registerRenderTypes();
        registerAnimTypes();
        registerAudioTypes();
        registerUiTypes();
        game::registerGameplayTypes();
        game::registerWorldTypes();  // the cat prefabs carry KeepComponentActive
        registerModels();
        registerTextures();
    }
    void SetUp() override {
        // Built from the source directory given at compile time, so the tests don't depend on the
        // folder they are started from.
        lib = std::make_unique<ContentLibrary>(std::filesystem::path(HC_SOURCE_DIR) / "content");
        // Hands out a plain pointer while the fixture keeps ownership, so TearDown has to withdraw
        // it before the library is freed.
        ContentLibrary::setCurrent(lib.get());
        engine = std::make_unique<Engine>();
    }
    void TearDown() override {
        // The engine goes first, while the library its objects were built from still exists. The
        // current pointer is cleared next, and only then is the library freed, so it never points
        // at a dead object.
        engine.reset();
        ContentLibrary::setCurrent(nullptr);
        lib.reset();
    }

    // Returns the first object built from the prefab, or nullptr after recording a failure with
    // the loader's message. Callers follow it with ASSERT_TRUE, since the failure recorded here
    // doesn't stop the test. The scene owns the object, not the caller.
    GameObject* place(const std::string& prefab) {
        std::string error;
        auto tree = lib->preparePrefab(prefab, error);
        EXPECT_TRUE(tree) << error;
        if (!tree) return nullptr;
        return lib->build(*engine, *tree, &engine->activeScene(), nullptr, true).front();
    }
    void run(float seconds) {
        // Steps in fixed frames of 1/60 s so that results don't depend on the machine's speed. The
        // count is cut to a whole number: 0.1 s gives 6 frames and 0.01 s gives none.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) engine->frame(1.0f / 60.0f);
    }

    std::unique_ptr<ContentLibrary> lib;
    // Declared after the library because members are destroyed in reverse order, which keeps the
    // same engine-first order as TearDown.
    std::unique_ptr<Engine> engine;
};

// Only prepares the 19 prefabs without building them into a scene, so it catches errors in the
// content itself. The tests below look at the built objects.
TEST_F(CatPrefabs, EveryPrefabOfTheLookLoads) {
    std::vector<std::string> names = {"cat", "cats"};
    for (int t = 0; t < 5; ++t) {
        names.push_back("cat_" + std::to_string(t));
        names.push_back("cat_model_" + std::to_string(t));
    }
    for (const char* b : {"vase_0", "vase_1", "vase_2", "vase_3", "plate", "bowl", "mug"})
        names.push_back(std::string(b) + "_broken");
    for (const std::string& n : names) {
        std::string error;
        EXPECT_TRUE(lib->preparePrefab(n, error)) << n << ": " << error;
    }
    // The generators work from a scene file too, and report mistakes with the file and place.
    std::string error;
    EXPECT_TRUE(lib->prepareText(R"({"objects": [{"name": "Hats", "children": [
        {"expand": "cat_accessories", "family": "hats", "type": 0}]}]})",
                                 "hats.json", false, error))
        << error;
    // The misspelt family must be refused, and the message must name both the file label passed in
    // and the field at fault, so that an author can find the mistake.
    EXPECT_FALSE(
        lib->prepareText(R"({"objects": [{"expand": "cat_accessories", "family": "hatz", "type": 0}]})",
                         "bad.json", false, error));
    EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
    EXPECT_NE(error.find("family"), std::string::npos) << error;
}

// The root's MeshRenderer holds the material, and each body part refers to it through
// materialFrom. The test checks those links first, then changes the root's textures and reads them
// back through a leg.
TEST_F(CatPrefabs, EveryPartWearsTheModelsSkin) {
    for (int t = 0; t < 5; ++t) {
        SCOPED_TRACE(t);
        GameObject* kocka = place("cat_model_" + std::to_string(t));
        ASSERT_TRUE(kocka);
        EXPECT_EQ(kocka->tag(), "Player");
        auto* skin = kocka->getComponent<MeshRenderer>();
        ASSERT_TRUE(skin);
        EXPECT_EQ(skin->material.mainTexture, "skin" + std::to_string(t) + "_0");
        EXPECT_TRUE(TextureLibrary::has(skin->material.mainTexture));
        int parts = 0;
        for (const char* p : {"body", "body/head", "body/head/ear_l", "body/head/ear_r", "body/leg_fl",
                              "body/leg_fr", "body/leg_bl", "body/leg_br", "body/tail_1",
                              "body/tail_1/tail_2", "body/tail_1/tail_2/tail_3"}) {
            GameObject* g = kocka->find(p);
            ASSERT_TRUE(g) << p;
            auto* r = g->getComponent<MeshRenderer>();
            ASSERT_TRUE(r) << p;
            // Compares the pointer itself: a part with an equal material of its own would look
            // right at first but wouldn't follow a later change of skin.
            EXPECT_EQ(r->materialFrom.get(), skin) << p;
            EXPECT_TRUE(MeshLibrary::has(r->mesh)) << r->mesh;
            ++parts;
        }
        EXPECT_EQ(parts, 11);
        // One texture change dresses the whole cat, clothes included.
        skin->mat().setTexture("_MainTex", "skin" + std::to_string(t) + "_4");
        skin->mat().setTexture("_BlendTex1", "clothes_2");
        // The effective material is read from a part rather than the root, which shows that the
        // change made above carries through the link.
        const MaterialDesc& leg =
            kocka->find("body/leg_bl")->getComponent<MeshRenderer>()->effectiveMaterial();
        EXPECT_EQ(leg.mainTexture, "skin" + std::to_string(t) + "_4");
        EXPECT_EQ(leg.texture("_BlendTex1"), "clothes_2");
        // Accessories are there, hidden; hats and glasses ride on the head.
        EXPECT_FALSE(kocka->find("body/head/hat_17")->activeSelf());
        EXPECT_FALSE(kocka->find("body/head/glasses_33")->activeSelf());
        EXPECT_FALSE(kocka->find("body/collar_25")->activeSelf());
        EXPECT_FALSE(kocka->find("body/pendant_16")->activeSelf());
        EXPECT_FALSE(kocka->find("body/flag_27")->activeSelf());
        // The cloth is the exception to the shared skin: its renderer's own material names the
        // flag's picture.
        EXPECT_EQ(kocka->find("body/flag_27/cloth")->getComponent<MeshRenderer>()->material.mainTexture,
                  "flag_27");
        // Done inside the loop so that cats of earlier types don't gather in the scene while the
        // next one is checked.
        engine->destroy(kocka);
        engine->flushDestroys();
    }
}

// Drives the animator by the same parameters and state names the cat uses and checks the state
// after set times. The waits are part of the test: changing a clip's length or a transition time
// can mean changing them too.
TEST_F(CatPrefabs, TheAnimatorRunsJumpsAndLandsWithoutMovingTheModel) {
    GameObject* kocka = place("cat_model_0");
    ASSERT_TRUE(kocka);
    // Moved off the origin on purpose, so a clip that wrote a position to the model object would
    // show up in the last checks.
    kocka->setLocalPosition({1.0f, 0.0f, 2.0f});
    auto* anim = kocka->getComponent<Animator>();
    ASSERT_TRUE(anim);
    run(0.1f);
    EXPECT_TRUE(anim->isInState("A_idle"));
    GameObject* leg = kocka->find("body/leg_fl");
    anim->setBool("pohyb", true);
    float swing = 0;
    // Takes the largest angle over 40 single frames, about two thirds of a second. One reading at
    // the end could catch the leg as it passes through the middle of its swing.
    for (int i = 0; i < 40; ++i) {
        run(1.0f / 60.0f);
        swing = std::max(swing, std::abs(leg->localEulerAngles().x));
    }
    EXPECT_TRUE(anim->isInState("A_run"));
    EXPECT_GT(swing, 15.0f) << "the legs trot";
    anim->setBool("pohyb", false);
    run(0.4f);
    EXPECT_TRUE(anim->isInState("A_idle"));
    // The jump as the cat drives it: play the start with "skok" set, fly, land when it clears.
    anim->play("A_jump_start");
    anim->setBool("skok", true);
    run(0.45f);
    EXPECT_TRUE(anim->isInState("A_jump_idle"));
    anim->setBool("skok", false);
    // Only 3 frames, enough to enter the landing but short enough to still be in it. The half
    // second after that lets it run out into idle.
    run(0.05f);
    EXPECT_TRUE(anim->isInState("A_jump_land"));
    run(0.5f);
    EXPECT_TRUE(anim->isInState("A_idle"));
    // The order matters: the last action leaves its pose on the cat, and the final check on "body"
    // relies on that being D_chodai.
    for (const char* action : {"C_massage", "HRANI", "D_chodai"}) {
        anim->play(action);
        run(0.5f);
        EXPECT_TRUE(anim->isInState(action)) << action << " holds until the cat plays A_idle";
    }
    // Clips move the parts below "body", never the model object a scene places.
    EXPECT_EQ(kocka->localPosition(), Vec3(1.0f, 0.0f, 2.0f));
    EXPECT_EQ(kocka->localRotation(), Quat(1, 0, 0, 0));
    EXPECT_NE(kocka->find("body")->localRotation(), Quat(1, 0, 0, 0)) << "D_chodai sits the cat up";
}

// States are tied to clips by name, so finding a state isn't enough: its clip must be in the
// AnimationLibrary as well.
TEST_F(CatPrefabs, TheControllerHasTheStatesAndParametersTheCatUses) {
    auto ctl = AnimatorController::get("cat");
    ASSERT_TRUE(ctl);
    for (const char* s :
         {"A_idle", "A_run", "A_jump_start", "A_jump_idle", "C_massage", "HRANI", "D_chodai"}) {
        const auto* st = ctl->findState(s);
        ASSERT_TRUE(st) << s;
        EXPECT_TRUE(AnimationLibrary::get(st->clip)) << st->clip;
    }
    for (const char* p : {"skok", "JumpDown", "pohyb"}) EXPECT_TRUE(ctl->parameters.count(p)) << p;
    auto menu = AnimatorController::get("cat_menu");
    ASSERT_TRUE(menu);
    for (const char* p :
         {"menu_wriggle", "menu_idle1", "menu_idle2", "menu_picks", "menu_massage", "menu_play"})
        EXPECT_TRUE(menu->parameters.count(p)) << p;
    EXPECT_TRUE(menu->findState("A_idleMenu") && menu->findState("HRANI") && menu->findState("ZRANI"));
}

// Curves reach their targets by a path from the model object, so a renamed part would leave a
// curve with nothing to move. Each type is tried because each has its own model prefab. An empty
// path would mean the model object itself, which belongs to whoever places the cat.
TEST_F(CatPrefabs, EveryClipCurveFindsItsPartOnEveryType) {
    for (int t = 0; t < 5; ++t) {
        GameObject* kocka = place("cat_model_" + std::to_string(t));
        ASSERT_TRUE(kocka);
        for (const std::string& name : catClipNames()) {
            auto clip = AnimationLibrary::get(name);
            ASSERT_TRUE(clip) << name;
            EXPECT_FALSE(clip->curves.empty()) << name;
            for (const auto& c : clip->curves) {
                EXPECT_FALSE(c.path.empty()) << name << ": clips never move the model object";
                EXPECT_TRUE(kocka->find(c.path)) << name << " on type " << t << ": " << c.path;
            }
        }
        engine->destroy(kocka);
        engine->flushDestroys();
    }
}

// The root carries the CharacterController, and its child "Kocka" carries the model, sounds,
// animator, colliders and script. The script's lists are checked entry by entry against the
// objects and textures they stand for.
TEST_F(CatPrefabs, TheLevelCatStandsInItsCapsuleWithItsLookLists) {
    for (int t = 0; t < 5; ++t) {
        SCOPED_TRACE(t);
        GameObject* root = place("cat_" + std::to_string(t));
        ASSERT_TRUE(root);
        auto* cc = root->getComponent<CharacterController>();
        ASSERT_TRUE(cc);
        EXPECT_NEAR(cc->radius, 0.18f, 0.03f);
        EXPECT_NEAR(cc->height, 0.45f, 0.05f);
        // Half the height below the centre must come out at 0: a capsule 0.45 m high needs its
        // centre at 0.225 m.
        EXPECT_NEAR(cc->center.y - cc->height * 0.5f, 0.0f, 1e-4f) << "the capsule's bottom is at the paws";
        GameObject* kocka = root->find("Kocka");
        ASSERT_TRUE(kocka);
        EXPECT_EQ(kocka->tag(), "Player");
        EXPECT_TRUE(kocka->getComponent<AudioSource>());
        EXPECT_TRUE(kocka->getComponent<Animator>());
        // The child has two colliders with different jobs: a box that is a trigger and reports
        // contact, and a capsule that isn't one.
        auto* trigger = kocka->getComponent<BoxCollider>();
        ASSERT_TRUE(trigger);
        EXPECT_TRUE(trigger->isTrigger);
        auto* body = kocka->getComponent<CapsuleCollider>();
        ASSERT_TRUE(body);
        EXPECT_FALSE(body->isTrigger);
        // The contact volume reaches from the rump to the nose and up to the head.
        const Bounds cat = content::cat::restBounds(t);
        // The front face of the box is its centre plus half its depth, and it may stop at most 5
        // cm short of the nose in the rest pose.
        EXPECT_GT(trigger->center.z + trigger->size.z * 0.5f, cat.max.z - 0.05f);
        EXPECT_GT(trigger->size.y, 0.3f);
        EXPECT_LT(trigger->center.y - trigger->size.y * 0.5f, 0.0f) << "it dips into the floor, so a landing touches it";
        auto* k = kocka->getComponent<game::kockaskript>();
        ASSERT_TRUE(k);
        // The script must point back at the outer object with the controller, not at the child it
        // sits on.
        EXPECT_EQ(k->kocka.get(), root);
        // The sizes are asserted first because the loops below index the lists directly. Position
        // i must hold the object numbered i, so a list with the right members in another order
        // fails.
        ASSERT_EQ(k->Cepice.size(), 18u);
        ASSERT_EQ(k->Vlajky.size(), 28u);
        for (size_t i = 0; i < 18; ++i)
            EXPECT_EQ(k->Cepice[i].get(), kocka->find("body/head/hat_" + std::to_string(i)));
        for (size_t i = 0; i < 28; ++i)
            EXPECT_EQ(k->Vlajky[i].get(), kocka->find("body/flag_" + std::to_string(i)));
        // Every type carries both lists, whichever it uses: 9 matches skinCount(0), and 15 matches
        // skinCount of the other four types.
        EXPECT_EQ(k->textury.size(), 9u);
        EXPECT_EQ(k->noveTextury.size(), 15u);
        EXPECT_EQ(k->TexturyOblecky.size(), 5u);
        EXPECT_EQ(k->TexturyPonozky.size(), 5u);
        for (const auto* list : {&k->textury, &k->noveTextury, &k->TexturyOblecky, &k->TexturyPonozky})
            for (const std::string& tex : *list) EXPECT_TRUE(TextureLibrary::has(tex)) << tex;
        for (const std::string& clip : k->klipy) EXPECT_FALSE(clip.empty());
        engine->destroy(root);
        engine->flushDestroys();
    }
    GameObject* cats = place("cats");
    ASSERT_TRUE(cats);
    ASSERT_EQ(cats->childCount(), 5u);
    for (size_t t = 0; t < 5; ++t) {
        EXPECT_EQ(cats->child(t)->name(), "Cat" + std::to_string(t));
        // All five start switched off, so whoever places this prefab has to activate one of them.
        EXPECT_FALSE(cats->child(t)->activeSelf()) << "the level shows the chosen type";
    }
}

// Checks the built form of the pieces that the mesh tests check as plain geometry. The lower
// limits agree with those tests: at least 5 pieces, each with at least 4 collider points.
TEST_F(CatPrefabs, BrokenPiecesHaveBodiesAndConvexColliders) {
    GameObject* broken = place("vase_2_broken");
    ASSERT_TRUE(broken);
    EXPECT_GE(broken->childCount(), 5u);
    for (GameObject* piece : broken->children()) {
        SCOPED_TRACE(piece->name());
        EXPECT_TRUE(piece->getComponent<Rigidbody>());
        auto* mc = piece->getComponent<MeshCollider>();
        ASSERT_TRUE(mc);
        EXPECT_TRUE(mc->convex);
        EXPECT_GE(mc->points.size(), 4u);
        EXPECT_TRUE(MeshLibrary::has(piece->getComponent<MeshRenderer>()->mesh));
    }
}

}  // namespace
}  // namespace hc::content
