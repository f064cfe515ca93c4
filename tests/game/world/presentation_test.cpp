// The presentation helpers: colours of a health bar, a panel background that follows the
// menus, renderers and physics that wake while the cat is near, camera-facing signs, the
// cat behaviour kept on, merged static meshes and the small turners.
#include "game/world/presentation.hpp"
#include "engine/render/mesh.hpp"
#include "tests/game/world/world_fixture.hpp"

namespace hc::game::test {
namespace {

// Adds the UI types, which the world fixture does not register; the health bar test needs them for
// its Slider and Image components.
class PresentationTest : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        registerUiTypes();
    }
    // Dereferences without a null check, relying on the base set-up having given the cat model its
    // SphereCollider.
    Collider& catCollider() { return *catModel->getComponent<Collider>(); }
};

// Alpha is left out of the comparison, so a caller that cares about it has to check it separately.
// Each channel may differ by less than 0.001.
bool near(const Color& a, const Color& b) {
    return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f;
}

TEST_F(PresentationTest, HealthBarColoursBlendRedYellowGreenAndKeepTheAlpha) {
    GameObject* bar = e().createObject("bar");
    auto* slider = bar->addComponent<Slider>();
    slider->maxValue = 100;
    auto* icon = e().createObject("icon")->addComponent<Image>();
    // The 0.4 differs from the alpha of 1 in every expected colour, so a blend that also wrote
    // alpha would fail the check in the loop.
    icon->color = {1, 1, 1, 0.4f};
    auto* colours = bar->addComponent<CanvasSliderColors>();
    colours->sprite = icon;
    struct Case {
        float value;
        Color expect;
    };
    // Values are quarters of maxValue. For example 75 / 100 = 0.75 lies halfway between yellow at
    // 0.5 and green at 1, so red drops to 0.5 while green stays at 1.
    const Case cases[] = {
        {100, {0, 1, 0, 1}},   {75, {0.5f, 1, 0, 1}}, {50, {1, 1, 0, 1}},
        {25, {1, 0.5f, 0, 1}}, {0, {1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        slider->value = c.value;
        frames(1);
        EXPECT_TRUE(near(icon->color, c.expect)) << c.value << ": " << icon->color.r << " " << icon->color.g;
        EXPECT_FLOAT_EQ(icon->color.a, 0.4f);
    }
    // Past either end: the end colours; no slider: the own image's fill amount.
    EXPECT_TRUE(near(CanvasSliderColors::blend(colours->colors, -0.5f), {1, 0, 0, 1}));
    // A fraction of 1.5 gives the same green as a full bar, so the blend clamps its input instead
    // of extrapolating beyond the last colour.
    EXPECT_TRUE(near(CanvasSliderColors::blend(colours->colors, 1.5f), {0, 1, 0, 1}));
    GameObject* fill = e().createObject("fill");
    fill->addComponent<Image>()->fillAmount = 0.5f;
    auto* fillIcon = e().createObject("fillIcon")->addComponent<Image>();
    auto* byFill = fill->addComponent<CanvasSliderColors>();
    byFill->sprite = fillIcon;
    // With no Slider on the object, the fillAmount of 0.5 is the fraction, which lands exactly on
    // the middle colour, yellow.
    frames(1);
    EXPECT_TRUE(near(fillIcon->color, {1, 1, 0, 1}));
    // Nothing to tint or no colours: nothing happens.
    byFill->colors.clear();
    // No check follows: the test passes here as long as the frame gets through an empty colour
    // list without failing.
    frames(1);
}

TEST_F(PresentationTest, TheBackgroundFollowsAnyOfTheFourPanels) {
    GameObject* bg = e().createObject("bg");
    auto* b = e().createObject("menus")->addComponent<background>();
    b->backgroundImage = bg;
    // Five panels are made, all closed, one more than the component looks at, so that index 4 can
    // show that the extra one is ignored.
    for (int i = 0; i < 5; ++i) {
        GameObject* panel = e().createObject("panel" + std::to_string(i));
        panel->setActive(false);
        b->UI.push_back(panel);
    }
    frames(1);
    EXPECT_FALSE(bg->activeSelf());
    b->UI[4]->setActive(true);  // only the first four count
    frames(1);
    EXPECT_FALSE(bg->activeSelf());
    b->UI[2]->setActive(true);
    frames(1);
    EXPECT_TRUE(bg->activeSelf());
    // One panel opens and another closes with no frame in between. The background has to stay on,
    // because it depends on whether one of the four is open and not on which one.
    b->UI[0]->setActive(true);
    b->UI[2]->setActive(false);
    frames(1);
    EXPECT_TRUE(bg->activeSelf());
    b->UI[0]->setActive(false);
    frames(1);
    EXPECT_FALSE(bg->activeSelf());
}

TEST_F(PresentationTest, RenderersShowOnTheFirstStepWithTheCatInsideAndHideWhenItLeaves) {
    GameObject* room = e().createObject("room");
    auto* a = room->addComponent<MeshRenderer>();
    // The lamp is a child of the room, so checking both renderers shows that the object itself and
    // what hangs below it are switched together.
    auto* b = e().createObject("lamp", room)->addComponent<MeshRenderer>();
    auto* hide = e().createObject("volume")->addComponent<HideShowRender>();
    hide->RendererOBject = room;
    hide->awake();  // the field is set after creation here, as a scene file sets it before
    EXPECT_FALSE(a->enabled() || b->enabled());
    hide->onTriggerEnter(catCollider());  // entering alone does not show them
    EXPECT_FALSE(a->enabled());
    // The fixture gives the floor a BoxCollider, so the floor is what gets passed. If the fallback
    // to the cat were ever taken, the next check would fail, since a stay by the cat turns the
    // renderers on.
    hide->onTriggerStay(floor->getComponent<Collider>() ? *floor->getComponent<Collider>() : catCollider());
    EXPECT_FALSE(a->enabled()) << "only the cat wakes them";
    hide->onTriggerStay(catCollider());
    EXPECT_TRUE(a->enabled() && b->enabled());
    hide->onTriggerExit(catCollider());
    EXPECT_FALSE(a->enabled() || b->enabled());
    EXPECT_FALSE(hide->Enter);
}

TEST_F(PresentationTest, LoosePropsSimulateOnlyWhileTheCatIsInTheRoom) {
    GameObject* room = e().createObject("room");
    // Optimal is added while the room is still empty and no frame runs before the trigger call, so
    // the bodies below it have to be looked up when the cat enters, not when the component is
    // created.
    room->addComponent<Optimal>();
    auto* box = e().createObject("box", room)->addComponent<Rigidbody>();
    box->gameObject()->addComponent<BoxCollider>();
    e().createObject("picture", room);  // no body: skipped
    room->getComponent<Optimal>()->onTriggerEnter(catCollider());
    EXPECT_FALSE(box->isKinematic);
    room->getComponent<Optimal>()->onTriggerExit(catCollider());
    EXPECT_TRUE(box->isKinematic);
}

TEST_F(PresentationTest, TheCatBehaviourIsSwitchedBackOnWithinAFrameAndEachTimeLogged) {
    catModel->addComponent<KeepComponentActive>();
    frames(1);
    for (int i = 0; i < 2; ++i) {
        // Clearing inside the loop ties the message to the current pass; otherwise the second pass
        // could succeed on the line logged by the first.
        log::clearRecent();
        cat->setEnabled(false);
        frames(1);
        EXPECT_TRUE(cat->enabled());
        EXPECT_TRUE(loggedContaining("Component kockaskript on object model was reactivated."));
    }
}

TEST_F(PresentationTest, TurnersAndAStraightenedPicture) {
    GameObject* picture = e().createObject("picture");
    picture->setEulerAngles({10, 30, 45});
    // No frame runs before the angles are read, so the straightening happens as the component is
    // added. Only z is cleared; the 10 and 30 degrees on the other axes survive.
    picture->addComponent<rotace_z>();
    const Vec3 e1 = picture->eulerAngles();
    EXPECT_NEAR(e1.x, 10, 0.01f);
    EXPECT_NEAR(e1.y, 30, 0.01f);
    EXPECT_NEAR(e1.z, 0, 0.01f);

    auto* turn = e().createObject("turn")->addComponent<SimpleTurn>();
    auto* spin = e().createObject("spin")->addComponent<RotateObject>();
    spin->axisSpeed = {0, 90, 0};
    auto* wobble = e().createObject("wobble")->addComponent<randomRotate>();
    wobble->x = wobble->z = 0;
    // The amount is added once per frame: 0.5 degrees over the 50 frames below makes 25. A
    // different frame step would therefore change the result, unlike that of the spin beside it,
    // which is 90 degrees per second.
    wobble->y = 0.5f;
    GameObject* riser = e().createObject("riser");
    riser->addComponent<movement>();
    GameObject* parent = e().createObject("parent");
    parent->setLocalScale(Vec3(2.0f));
    GameObject* child = e().createObject("child", parent);
    child->addComponent<movement>();
    seconds(1.0f);  // 50 frames of 0.02 s
    // SimpleTurn keeps its default settings here, which amount to 12 degrees in one second.
    EXPECT_NEAR(turn->gameObject()->eulerAngles().y, 12, 0.05f);
    EXPECT_NEAR(spin->gameObject()->eulerAngles().y, 90, 0.05f);
    EXPECT_NEAR(wobble->gameObject()->eulerAngles().y, 25, 0.05f);  // per frame, not per second
    // Without a parent the local metre is a world metre, so the riser gains 2 + 1 = 3; the child
    // gains 2 + 1 * 2 = 4.
    EXPECT_NEAR(riser->position().y, 3, 1e-3f);
    // The world 2 m/s plus 1 m/s of local height, which the parent's scale doubles.
    EXPECT_NEAR(child->position().y, 4, 1e-3f);
}

TEST_F(PresentationTest, ASignBehindTheCameraIsHiddenAndKeepsItsLastTurn) {
    GameObject* cam = e().createObject("cam");
    cam->setTag("MainCamera");
    cam->addComponent<Camera>();
    GameObject* sign = e().createObject("sign");
    sign->setPosition({3, 1, 4});
    auto* r = sign->addComponent<MeshRenderer>();
    sign->addComponent<BillboardLaub>();
    // The camera is only moved in this test, never turned. Seen from here the sign lies at (3, -1,
    // 4); after the later move to (6, 2, 8) it lies at (-3, -1, -4), on the opposite side.
    cam->setPosition({0, 2, 0});
    frames(1);
    EXPECT_TRUE(r->enabled());
    // Facing the camera's spot at its own height: its forward points back to (0, 1, 0).
    const Vec3 f = sign->forward();
    EXPECT_NEAR(f.y, 0, 1e-4f);
    // From the sign at (3, 1, 4) to (0, 1, 0) is (-3, 0, -4). A dot product above 0.999 allows an
    // error of roughly 2.5 degrees.
    EXPECT_GT(glm::dot(f, glm::normalize(Vec3(-3, 0, -4))), 0.999f);
    const Quat kept = sign->rotation();
    cam->setPosition({6, 2, 8});  // now the sign lies behind the camera
    frames(1);
    EXPECT_FALSE(r->enabled());
    // A quaternion and its negative describe the same rotation, hence the absolute value; a result
    // of 1 means that the sign has not turned.
    EXPECT_NEAR(glm::abs(glm::dot(sign->rotation(), kept)), 1.0f, 1e-5f);
}

TEST_F(PresentationTest, StaticMeshesMergePerMaterialAndTheOriginalsStopDrawing) {
    // The mesh has to be in the library before StaticBatching is added, because the merge is
    // already complete when addComponent returns.
    MeshLibrary::add("unit_box", std::make_shared<const Mesh>(mesh::box(Vec3(1.0f))));
    GameObject* root = e().createObject("furniture");
    // The offset of 10 makes the space of the merged vertices visible: in world space the bounds
    // checked at the end would be shifted by 10.
    root->setPosition({10, 0, 0});
    std::vector<MeshRenderer*> parts;
    for (int i = 0; i < 4; ++i) {
        GameObject* g = e().createObject("part" + std::to_string(i), root);
        g->setLocalPosition({static_cast<float>(i), 0, 0});
        auto* r = g->addComponent<MeshRenderer>();
        r->mesh = "unit_box";
        if (i == 3) r->material.color = {1, 0, 0, 1};
        parts.push_back(r);
    }
    GameObject* loose = e().createObject("loose", root);
    loose->addComponent<Rigidbody>();
    auto* looseRenderer = loose->addComponent<MeshRenderer>();
    looseRenderer->mesh = "unit_box";
    // Added last, after the parts and their materials are set, since the counts are checked
    // straight away without running a frame.
    auto* batch = root->addComponent<StaticBatching>();
    EXPECT_EQ(batch->merged, 4);
    EXPECT_EQ(batch->batches, 2);  // white and red
    for (auto* r : parts) EXPECT_FALSE(r->enabled());
    EXPECT_TRUE(looseRenderer->enabled()) << "a moving thing is not static";
    // The merged white mesh spans the three white boxes in the root's space.
    GameObject* b0 = root->find("Batch0");
    ASSERT_NE(b0, nullptr);
    auto m = MeshLibrary::get(b0->getComponent<MeshRenderer>()->mesh);
    ASSERT_NE(m, nullptr);
    const Bounds bounds = m->bounds();
    // Which material becomes Batch0 is not assumed. White covers centres 0 to 2 with a half size
    // of 0.5, so -0.5 to 2.5; the red box at 3 covers 2.5 to 3.5.
    const bool white = b0->getComponent<MeshRenderer>()->material.color.g > 0.5f;
    EXPECT_NEAR(bounds.min.x, white ? -0.5f : 2.5f, 1e-4f);
    EXPECT_NEAR(bounds.max.x, white ? 2.5f : 3.5f, 1e-4f);
}

}  // namespace
}  // namespace hc::game::test
