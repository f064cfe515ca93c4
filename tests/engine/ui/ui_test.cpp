// UI toolkit: layout, hit routing, widget events, shortcuts, joystick areas and the draw list.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/input.hpp"
#include "engine/core/joystick.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/ui/ui_system.hpp"

namespace hc {
namespace {

// Records every handler call as "<object>:<op>[=<arg>]".
struct UiProbe : Component {
    // One log for every probe, kept in a static and so alive from one test to the next; SetUp
    // empties it for that reason.
    static std::vector<std::string>& log() {
        static std::vector<std::string> l;
        return l;
    }
    void rec(const std::string& what) { log().push_back(gameObject()->name() + ":" + what); }
    void click() { rec("click"); }
    void press() { rec("press"); }
    void release() { rec("release"); }
    // Logs whole hundredths, adding a half before the cast so that a value just under 0.25 still
    // reads as 25.
    void value(float v) { rec("value=" + std::to_string(static_cast<int>(v * 100 + 0.5f))); }
    void flag(int v) { rec("flag=" + std::to_string(v)); }
    void moveStart() { rec("moveStart"); }
    void moveEnd() { rec("moveEnd"); }
    // Gives the handlers the names by which events find them. Both onClick.add(target, "click") in
    // the tests and "op": "click" in scene data depend on these strings.
    static void reflect(TypeBuilder<UiProbe>& t) {
        t.op("click", &UiProbe::click)
            .op("press", &UiProbe::press)
            .op("release", &UiProbe::release)
            .op("value", &UiProbe::value)
            .op("flag", &UiProbe::flag)
            .op("moveStart", &UiProbe::moveStart)
            .op("moveEnd", &UiProbe::moveEnd);
    }
};

// Returns the calls since the last time it was asked and empties the log, so each check covers
// just the steps since the previous one. Calling it twice in a row gives nothing the second time.
std::string joined() {
    std::string out;
    for (auto& s : UiProbe::log()) out += (out.empty() ? "" : " ") + s;
    UiProbe::log().clear();
    return out;
}

// Fixture with an engine, a UI, one canvas and a probe object named P, with no window or renderer.
// Input is injected and takes effect when step() runs a frame; after that a test reads the
// widgets, the layout or the probe's log. Positions are in screen units with the origin at the
// bottom left.
class UiToolkitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Input is static state that outlives the fixture, so it is cleared both here and in
        // TearDown to keep a held key or finger from reaching another test.
        Input::reset();
        registerType<UiProbe>("UiProbe");
        UiProbe::log().clear();
        ui = &addUi(e);
        canvasObj = e.createObject("Canvas");
        canvas = canvasObj->addComponent<Canvas>();
        probe = e.createObject("P")->addComponent<UiProbe>();
    }
    void TearDown() override { Input::reset(); }

    // An element of `size` with its pivot `pos` away from `anchor` in `parent`.
    GameObject* element(const std::string& name, GameObject* parent, Vec2 size, Vec2 pos = {0, 0},
                        Vec2 anchor = {0.5f, 0.5f}, Vec2 pivot = {0.5f, 0.5f}) {
        // A null parent means the fixture's canvas.
        GameObject* g = e.createObject(name, parent ? parent : canvasObj);
        auto* rt = g->addComponent<RectTransform>();
        rt->size = size;
        rt->anchor = anchor;
        rt->pivot = pivot;
        g->setLocalPosition({pos.x, pos.y, 0});
        return g;
    }
    // The three events all go to P, so the log shows their order but not which button sent them.
    Button* button(const std::string& name, Vec2 size, Vec2 pos, GameObject* parent = nullptr) {
        auto* b = element(name, parent, size, pos)->addComponent<Button>();
        b->onClick.add(probe->gameObject(), "click");
        b->onPress.add(probe->gameObject(), "press");
        b->onRelease.add(probe->gameObject(), "release");
        return b;
    }
    void step() { e.frame(1.0f / 60.0f); }
    // Like the other input helpers, this injects one event and runs one frame, so a down followed
    // by an up falls on two separate frames.
    void down(Vec2 p) {
        Input::injectPointer(p, true);
        step();
    }
    void drag(Vec2 p) {
        // No button state is given, so it stays as it was: the same call is a drag while the
        // pointer is held and a hover when it is not.
        Input::injectPointer(p, std::nullopt);
        step();
    }
    void up(Vec2 p) {
        Input::injectPointer(p, false);
        step();
    }
    void touch(int id, Vec2 p, Touch::Phase ph) {
        Input::injectTouch({id, p, ph});
        step();
    }
    // Lays out again before looking, so it sees changes made since the last frame. An object that
    // is not in the layout gives a rect of -1s, which no visible element in these tests has.
    UiRect rectOf(GameObject* g) {
        const UiElement* el = ui->relayout().find(g);
        return el ? el->rect : UiRect{-1, -1, -1, -1};
    }

    // Owns the scene; the pointers below are borrowed from it.
    Engine e;
    UiSystem* ui = nullptr;
    GameObject* canvasObj = nullptr;
    Canvas* canvas = nullptr;
    UiProbe* probe = nullptr;
};

// Screen centre at the reference resolution.
constexpr Vec2 kC{640, 360};

// ---------------- layout ----------------

struct LayoutCase {
    const char* name;
    Vec2 screen;
    // 0 follows the width ratio, 1 the height ratio, and values between blend the two.
    float match;
    // The anchor is a fraction of the parent's rect, the pivot a fraction of the element's own,
    // and pos leads from one to the other. In the top-left case the pivot is at y 720 - 10 = 710,
    // and the bottom edge 50 below it at 660.
    Vec2 anchor, pivot, size, pos;
    // When set, size is the inset on each side and no longer a width and height: {10, 20} on 1280
    // x 720 leaves 1260 x 680.
    bool stretch;
    float scale;
    // Left, bottom, width and height on the screen, after the canvas scale.
    UiRect want;
};

// Each row lays out one element on the canvas and compares its screen rect. For the wide screen
// matching width, the scale is 1920 / 1280 = 1.5, so the size is 150 x 60. The centre is at x 960
// + 100 * 1.5 = 1110, which puts the left edge at 1110 - 75 = 1035 and the bottom at 360 - 30 =
// 330.
TEST_F(UiToolkitTest, LayoutTable) {
    const LayoutCase cases[] = {
        {"centred",
         {1280, 720},
         0.5f,
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 40},
         {0, 0},
         false,
         1,
         {590, 340, 100, 40}},
        {"offset from centre",
         {1280, 720},
         0.5f,
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 40},
         {130, -70},
         false,
         1,
         {720, 270, 100, 40}},
        {"top-left anchor and pivot",
         {1280, 720},
         0.5f,
         {0, 1},
         {0, 1},
         {200, 50},
         {20, -10},
         false,
         1,
         {20, 660, 200, 50}},
        {"bottom-right anchor, pivot at its corner",
         {1280, 720},
         0.5f,
         {1, 0},
         {1, 0},
         {80, 80},
         {-10, 10},
         false,
         1,
         {1190, 10, 80, 80}},
        {"stretch with an inset",
         {1280, 720},
         0.5f,
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {10, 20},
         {0, 0},
         true,
         1,
         {10, 20, 1260, 680}},
        {"local scale about the pivot",
         {1280, 720},
         0.5f,
         {0.5f, 0.5f},
         {0, 0},
         {100, 40},
         {0, 0},
         false,
         2,
         {640, 360, 200, 80}},
        {"twice the reference",
         {2560, 1440},
         0.5f,
         {0, 1},
         {0, 1},
         {200, 50},
         {20, -10},
         false,
         1,
         {40, 1320, 400, 100}},
        {"wide screen matching height",
         {1920, 720},
         1.0f,
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 40},
         {100, 0},
         false,
         1,
         {1010, 340, 100, 40}},
        {"wide screen matching width",
         {1920, 720},
         0.0f,
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 40},
         {100, 0},
         false,
         1,
         {1035, 330, 150, 60}},
        {"stretch on a larger screen",
         {2560, 1440},
         0.5f,
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {10, 10},
         {0, 0},
         true,
         1,
         {20, 20, 2520, 1400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui->setScreenSize(c.screen);
        canvas->matchWidthOrHeight = c.match;
        GameObject* g = element(c.name, nullptr, c.size, c.pos, c.anchor, c.pivot);
        g->getComponent<RectTransform>()->stretch = c.stretch;
        g->setLocalScale({c.scale, c.scale, 1});
        UiRect r = rectOf(g);
        EXPECT_NEAR(r.x, c.want.x, 0.01f);
        EXPECT_NEAR(r.y, c.want.y, 0.01f);
        EXPECT_NEAR(r.width, c.want.width, 0.01f);
        EXPECT_NEAR(r.height, c.want.height, 0.01f);
        // The flush carries out the destroy at once, so the next row starts with an empty canvas.
        e.destroy(g);
        e.flushDestroys();
    }
}

// The canvas keeps its default match here, which has to be halfway for this to hold. A plain
// average of the two ratios would give 1.25, where the blend in logarithms gives about 1.225.
TEST_F(UiToolkitTest, CanvasScaleBlendsWidthAndHeightInLogSpace) {
    // 1920 x 720 against 1280 x 720: width ratio 1.5, height ratio 1; halfway is sqrt(1.5).
    EXPECT_NEAR(canvasScale(*canvas, {1920, 720}), std::sqrt(1.5f), 1e-4f);
    canvas->referenceResolution = {0, 0};  // bad data: no scaling rather than a division by zero
    EXPECT_EQ(canvasScale(*canvas, {1920, 720}), 1.0f);
}

TEST_F(UiToolkitTest, ChildrenLayOutInsideTheirScaledParent) {
    GameObject* panel = element("Panel", nullptr, {400, 200}, {0, 0}, {0, 0}, {0, 0});
    panel->setLocalScale({0.5f, 0.5f, 1});
    GameObject* child = element("Child", panel, {100, 100}, {50, 0}, {1, 1}, {1, 1});
    // Panel: 200 x 100 at the origin; child hangs from its top-right corner, offset and size halved.
    UiRect r = rectOf(child);
    // The panel's right edge is at 200, the offset of 50 halves to 25, and the halved width of 50
    // is taken off because the pivot is the child's right edge.
    EXPECT_NEAR(r.x, 200 + 25 - 50, 0.01f);
    EXPECT_NEAR(r.y, 100 - 50, 0.01f);
    EXPECT_NEAR(r.width, 50, 0.01f);
    // Without a RectTransform an object fills its parent.
    GameObject* plain = e.createObject("Plain", panel);
    EXPECT_EQ(rectOf(plain), rectOf(panel));
}

TEST_F(UiToolkitTest, HiddenObjectsAndTheirChildrenAreNotLaidOut) {
    GameObject* panel = element("Panel", nullptr, {400, 200});
    GameObject* child = element("Child", panel, {10, 10});
    GameObject* other = element("Other", nullptr, {10, 10});
    panel->setActive(false);
    const UiLayout& l = ui->relayout();
    EXPECT_EQ(l.indexOf(panel), -1);
    EXPECT_EQ(l.indexOf(child), -1);
    EXPECT_GE(l.indexOf(other), 0);
    canvas->setEnabled(false);  // a switched-off canvas shows nothing
    EXPECT_TRUE(ui->relayout().elements.empty());
}

// The elements of all canvases are kept in one list in draw order, so a lower index means drawn
// earlier and lying underneath.
TEST_F(UiToolkitTest, CanvasesDrawInSortOrderAndSiblingsInOrder) {
    GameObject* a = element("A", nullptr, {10, 10});
    GameObject* b = element("B", nullptr, {10, 10});
    GameObject* top = e.createObject("TopCanvas");
    top->addComponent<Canvas>()->sortOrder = 5;
    canvas->sortOrder = 10;  // created first but sorted last
    const UiLayout& l = ui->relayout();
    ASSERT_EQ(l.canvases.size(), 2u);
    EXPECT_EQ(l.canvases[0].canvas->gameObject(), top);
    EXPECT_LT(l.indexOf(a), l.indexOf(b));
    EXPECT_LT(l.indexOf(top), l.indexOf(a));
}

TEST_F(UiToolkitTest, TheLayoutAfterAFrameShowsWhatTheFrameChanged) {
    // A behaviour moving, resizing or removing elements during a frame: what the layout says
    // after the frame, and what the pointer meets, follow at once.
    GameObject* moved = element("Moved", nullptr, {100, 100});
    moved->addComponent<Image>()->raycastTarget = true;
    GameObject* gone = element("Gone", nullptr, {10, 10});
    gone->addComponent<Image>()->raycastTarget = true;
    step();
    // Reads layout(), which hands back what the frame left, and not rectOf, which would lay out
    // again and hide a stale result.
    EXPECT_EQ(ui->layout().find(moved)->rect, (UiRect{590, 310, 100, 100}));
    // Both elements are centred on this point; Gone is the later sibling and so lies on top.
    EXPECT_EQ(ui->hitTest(kC).element, gone);

    moved->setLocalPosition({200, 0, 0});
    moved->getComponent<RectTransform>()->size = {50, 50};
    step();
    // The centre moves to x 640 + 200 = 840, and half of the new size comes off each way: 815 and
    // 335. That takes the element clear of the screen centre, so nothing is left there once Gone
    // is destroyed.
    EXPECT_EQ(ui->layout().find(moved)->rect, (UiRect{815, 335, 50, 50}));
    e.destroy(gone);
    step();
    EXPECT_EQ(ui->layout().indexOf(gone), -1);
    EXPECT_EQ(ui->hitTest(kC).element, nullptr);
    EXPECT_EQ(ui->hitTest({840, 360}).element, moved);
}

// Frames that change only fields (sizes, anchors, offsets, scales, the canvas's resolution and
// sort order, the screen) lay out exactly as a fresh layout of the same scene would.
TEST_F(UiToolkitTest, AKeptLayoutFollowsEveryFieldAsAFreshOneWould) {
    GameObject* panel = element("Panel", nullptr, {400, 300}, {20, 10});
    GameObject* corner = element("Corner", panel, {40, 40}, {5, 5}, {1, 1}, {1, 1});
    GameObject* fill = e.createObject("Fill", panel);
    fill->addComponent<RectTransform>()->stretch = true;
    GameObject* overlayObj = e.createObject("Overlay");
    Canvas* overlay = overlayObj->addComponent<Canvas>();
    overlay->sortOrder = 1;
    element("Badge", overlayObj, {60, 20});
    // Compares the layout the UI has kept with one built from nothing by layoutUi. Rects and units
    // must match exactly, not nearly, and the order, parents and canvases must agree as well.
    auto same = [&](const char* after) {
        const UiLayout& kept = ui->layout();
        const UiLayout fresh = layoutUi(e, ui->screenSize());
        // The lists are indexed together below, so their sizes have to match first. An ASSERT
        // inside a lambda leaves only the lambda, so the remaining changes are still tried.
        ASSERT_EQ(kept.elements.size(), fresh.elements.size()) << after;
        for (size_t i = 0; i < fresh.elements.size(); ++i) {
            const UiElement &k = kept.elements[i], &f = fresh.elements[i];
            EXPECT_EQ(k.object, f.object) << after << ": element " << i;
            EXPECT_EQ(k.rect, f.rect) << after << ": " << f.object->name();
            EXPECT_EQ(k.unit, f.unit) << after << ": " << f.object->name();
            EXPECT_EQ(k.parent, f.parent) << after;
        }
        ASSERT_EQ(kept.canvases.size(), fresh.canvases.size()) << after;
        for (size_t i = 0; i < fresh.canvases.size(); ++i) {
            EXPECT_EQ(kept.canvases[i].canvas, fresh.canvases[i].canvas) << after;
            EXPECT_EQ(kept.canvases[i].scale, fresh.canvases[i].scale) << after;
        }
    };
    // Gives the later frames a layout to keep, before a field is touched.
    step();
    const UiRect cornerBefore = ui->layout().find(corner)->rect;
    // The changes pile up: each row starts from the scene that the rows before it left. Inserting
    // or reordering rows therefore changes what the later ones test.
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"the parent resized",
         [&] {
             panel->getComponent<RectTransform>()->size = {500, 200};
         }},
        {"the parent anchored elsewhere",
         [&] {
             panel->getComponent<RectTransform>()->anchor = {0, 1};
         }},
        {"the parent moved and scaled",
         [&] {
             panel->setLocalPosition({-30, 40, 0});
             panel->setLocalScale({1.5f, 0.5f, 1});
         }},
        {"the stretch inset",
         [&] {
             fill->getComponent<RectTransform>()->size = {8, 4};
         }},
        {"the pivot",
         [&] {
             corner->getComponent<RectTransform>()->pivot = {0, 0};
         }},
        {"the reference resolution",
         [&] {
             canvas->referenceResolution = {640, 360};
         }},
        {"the screen",
         [&] {
             ui->setScreenSize({2340, 1080});
         }},
        {"the sort order swapped", [&] { overlay->sortOrder = -1; }},
    };
    for (const auto& c : changes) {
        c.change();
        step();
        same(c.what);
    }
    // Shows that the changes really moved something; two layouts that both ignored them would also
    // have agreed.
    EXPECT_NE(ui->layout().find(corner)->rect, cornerBefore);
    EXPECT_EQ(ui->layout().canvases.front().canvas, overlay) << "the overlay now draws first";
}

// ---------------- hit routing ----------------

TEST_F(UiToolkitTest, TopmostElementTakesThePointer) {
    Button* under = button("Under", {200, 200}, {0, 0});
    Button* over = button("Over", {100, 100}, {0, 0});  // later sibling: on top
    // The canvas object is an element too, which with the two buttons makes three.
    EXPECT_EQ(ui->relayout().elements.size(), 3u);
    EXPECT_EQ(ui->hitTest(kC).control, over);
    // 80 to the right is outside Over, which reaches 50 from the centre, but still on Under, which
    // reaches 100.
    EXPECT_EQ(ui->hitTest(kC + Vec2{80, 0}).control, under);
    EXPECT_EQ(ui->hitTest({5, 5}).element, nullptr);

    // A later canvas sort order lies on top of everything in a lower one.
    GameObject* c2 = e.createObject("Overlay");
    c2->addComponent<Canvas>()->sortOrder = 1;
    GameObject* blocker = e.createObject("Blocker", c2);
    blocker->addComponent<RectTransform>()->size = {300, 300};
    blocker->addComponent<Image>()->raycastTarget = true;
    ui->relayout();
    auto h = ui->hitTest(kC);
    // The element is what the pointer met and the control is the widget that will handle it. A
    // plain image can therefore stop the pointer without passing it to the buttons beneath.
    EXPECT_EQ(h.element, blocker);
    EXPECT_EQ(h.control, nullptr);
    down(kC);
    up(kC);
    EXPECT_EQ(joined(), "");
    EXPECT_TRUE(EventSystem::pointerOverUi());
}

TEST_F(UiToolkitTest, HiddenOrNonTargetElementsTakeNoInput) {
    Button* b = button("B", {200, 100}, {0, 0});
    GameObject* label = element("Text", b->gameObject(), {200, 100});
    label->addComponent<Label>()->text = "Play";
    GameObject* icon = element("Icon", b->gameObject(), {40, 40});
    // The icon is a target in its own right and lies over the button, so the hit has to climb from
    // it to the parent to find a control.
    icon->addComponent<Image>()->raycastTarget = true;
    ui->relayout();
    // Children hand the pointer to the button they sit on.
    EXPECT_EQ(ui->hitTest(kC).control, b);

    b->gameObject()->setActive(false);
    down(kC);
    up(kC);
    EXPECT_EQ(joined(), "");
    EXPECT_FALSE(EventSystem::pointerOverUi());

    b->gameObject()->setActive(true);
    b->setEnabled(false);  // the component off: no control, nothing routed
    down(kC);
    up(kC);
    EXPECT_EQ(joined(), "");
}

TEST_F(UiToolkitTest, ButtonOverJoystickBlocksTheJoystick) {
    GameObject* pad = element("Pad", nullptr, {400, 400});
    auto* joy = pad->addComponent<VirtualJoystick>();
    joy->radius = 100;
    button("Jump", {100, 100}, {0, 0});
    down(kC + Vec2{30, 0});
    EXPECT_EQ(joined(), "P:press");
    // The press went to the button, so the drag belongs to it too, and the pad underneath must
    // stay at rest.
    drag(kC + Vec2{40, 40});
    EXPECT_EQ(joy->axis("Horizontal"), 0.0f);
    EXPECT_FALSE(joy->moving());
    EXPECT_TRUE(EventSystem::pointerOverUi());
    up(kC + Vec2{40, 40});
    EXPECT_EQ(joined(), "P:release P:click");
    // Outside the button the same area drives the stick.
    down(kC + Vec2{-150, 0});
    // 150 to the left with a radius of 100 would be -1.5, held to -1. The stick answers on the
    // frame of the press, with no drag needed.
    EXPECT_NEAR(joy->axis("Horizontal"), -1.0f, 1e-5f);
}

// ---------------- buttons ----------------

TEST_F(UiToolkitTest, ButtonPressReleaseAndClick) {
    Button* b = button("B", {200, 100}, {0, 0});
    down(kC);
    EXPECT_TRUE(b->pressed());
    EXPECT_EQ(EventSystem::currentSelected(), b->gameObject());
    EXPECT_EQ(joined(), "P:press");
    drag(kC + Vec2{20, 0});  // moving inside: nothing new
    EXPECT_EQ(joined(), "");
    up(kC + Vec2{20, 0});
    EXPECT_FALSE(b->pressed());
    EXPECT_EQ(joined(), "P:release P:click");

    // Released elsewhere: the release still comes (hold-to-charge needs it), no click.
    down(kC);
    drag({10, 10});
    // The button counts as pressed until the pointer is let go, even with the pointer far away
    // from it.
    EXPECT_TRUE(b->pressed());
    up({10, 10});
    EXPECT_EQ(joined(), "P:press P:release");

    // Pressing empty space clears the selection.
    down({10, 10});
    EXPECT_EQ(EventSystem::currentSelected(), nullptr);
    up({10, 10});
}

TEST_F(UiToolkitTest, ReleaseFiresWhenTheButtonIsHiddenWhileHeld) {
    Button* b = button("B", {200, 100}, {0, 0});
    down(kC);
    // From here to the up exactly one release is due and no click. A missing release would leave
    // hold-to-charge code charging, and a second one would end a press that never began.
    b->gameObject()->setActive(false);
    step();
    up(kC);
    EXPECT_EQ(joined(), "P:press P:release");
    EXPECT_FALSE(b->pressed());
}

TEST_F(UiToolkitTest, NonInteractableButtonBlocksButDoesNothing) {
    Button* b = button("B", {200, 100}, {0, 0});
    b->interactable = false;
    down(kC);
    EXPECT_TRUE(EventSystem::pointerOverUi());
    up(kC);
    EXPECT_EQ(joined(), "");
    // Replay commands reach the same operations by name, with the same rules.
    b->interactable = true;
    GameObject* g = b->gameObject();
    // The 1 says that the message reached the button, although there was no press for it to end.
    EXPECT_EQ(g->sendMessage("pointerUp"), 1);  // not pressed: no release
    g->sendMessage("pointerDown");
    g->sendMessage("pointerDown");  // already pressed: no second press
    g->sendMessage("pointerUp");
    g->sendMessage("pointerClick");
    EXPECT_EQ(joined(), "P:press P:release P:click");
    g->setActive(false);  // nobody clicks a hidden button
    g->sendMessage("pointerDown");
    g->sendMessage("pointerClick");
    EXPECT_EQ(joined(), "");
}

TEST_F(UiToolkitTest, HoverAndPressedLooksTintTheButtonImage) {
    Button* b = button("B", {200, 100}, {0, 0});
    b->gameObject()->addComponent<Image>()->color = {1, 1, 1, 1};
    b->hoverColor = {0.5f, 0.5f, 0.5f, 1};
    b->pressedColor = {0.25f, 0.25f, 0.25f, 1};
    // The red channel of the first item drawn for the button, or -1 if there is none. The colours
    // here are greys over a white image, so one channel is enough and it equals the tint itself.
    auto tint = [&] {
        for (auto& d : ui->drawList().items)
            if (d.source == b->gameObject()) return d.color.r;
        return -1.0f;
    };
    // Starts with the pointer off the button, so that the first reading is the untinted image.
    drag({5, 5});
    EXPECT_FLOAT_EQ(tint(), 1.0f);
    drag(kC);
    EXPECT_TRUE(b->hovered());
    EXPECT_FLOAT_EQ(tint(), 0.5f);
    // The pointer is still over the button, so the pressed colour has to win over the hover one.
    down(kC);
    EXPECT_FLOAT_EQ(tint(), 0.25f);
    up(kC);
    drag({5, 5});
    EXPECT_FALSE(b->hovered());
}

TEST_F(UiToolkitTest, KeyboardShortcutPressesOnDownAndClicksOnUp) {
    Button* b = button("Jump", {100, 100}, {0, 0});
    // The key is set by name and matches the Key::Space injected below.
    b->key = "Space";
    Input::injectKey(Key::Space, true);
    step();
    EXPECT_TRUE(b->pressed());
    EXPECT_EQ(joined(), "P:press");
    step();  // held
    EXPECT_EQ(joined(), "");
    Input::injectKey(Key::Space, false);
    step();
    EXPECT_EQ(joined(), "P:release P:click");

    // A hidden button ignores its key; one hidden while held still gets its release.
    b->gameObject()->setActive(false);
    Input::injectKey(Key::Space, true);
    step();
    Input::injectKey(Key::Space, false);
    step();
    EXPECT_EQ(joined(), "");
    b->gameObject()->setActive(true);
    Input::injectKey(Key::Space, true);
    step();
    // Hidden and let go within the same frame: the release is still owed for the press, but a
    // hidden button must not click.
    b->gameObject()->setActive(false);
    Input::injectKey(Key::Space, false);
    step();
    EXPECT_EQ(joined(), "P:press P:release");
}

// ---------------- sliders and toggles ----------------

TEST_F(UiToolkitTest, SliderDragAndChangeEventByName) {
    GameObject* g = element("Volume", nullptr, {400, 40});  // x 440..840
    auto* s = g->addComponent<Slider>();
    s->onValueChanged.add(probe->gameObject(), "value");
    // The press alone already sets the value, from the place along the bar: (540 - 440) / 400 =
    // 0.25.
    down({540, 360});
    EXPECT_NEAR(s->value, 0.25f, 1e-5f);
    EXPECT_EQ(EventSystem::currentSelected(), g);
    drag({740, 300});  // off the bar vertically: the drag keeps going
    EXPECT_NEAR(s->value, 0.75f, 1e-5f);
    // (2000 - 440) / 400 is 3.9, clamped to the maximum of 1.
    drag({2000, 300});
    EXPECT_EQ(s->value, 1.0f);
    drag({2100, 300});  // still clamped: no change, no event
    up({2100, 300});
    EXPECT_EQ(joined(), "P:value=25 P:value=75 P:value=100");
    drag({440, 360});  // not held: no drag
    EXPECT_EQ(s->value, 1.0f);

    s->interactable = false;  // a progress bar
    down({540, 360});
    up({540, 360});
    EXPECT_EQ(s->value, 1.0f);
    // The press at the same spot set the value earlier, so it is interactable alone that lets the
    // pointer through here.
    EXPECT_FALSE(EventSystem::pointerOverUi());  // bars do not catch the pointer
    EXPECT_EQ(joined(), "");
}

TEST_F(UiToolkitTest, SliderSetValueClampsAndNotifiesOnlyOnChange) {
    auto* s = element("Bar", nullptr, {100, 10})->addComponent<Slider>();
    s->onValueChanged.add(probe->gameObject(), "value");
    s->setValue(0.5f);
    s->setValue(0.5f);
    // Clamped to the default maximum of 1, hence the 100 in the log.
    s->setValue(7.0f);
    // NaN is unequal to everything, itself included, so a bare test for a changed value would let
    // it in and notify.
    s->setValue(std::nanf(""));  // ignored
    // Moves the value with no event, which is why the log ends at 100 although the value is then
    // 0.1.
    s->setValueWithoutNotify(0.1f);
    EXPECT_EQ(joined(), "P:value=50 P:value=100");
    EXPECT_FLOAT_EQ(s->value, 0.1f);
    // A health bar running 0..100.
    s->maxValue = 100;
    s->setValue(75);
    EXPECT_FLOAT_EQ(s->normalizedValue(), 0.75f);
    s->setValue(-5);
    EXPECT_EQ(s->value, 0.0f);
}

TEST_F(UiToolkitTest, SteppedSliderSnapsToExactPositions) {
    // The quality slider: five positions, and its handler compares the values exactly.
    GameObject* g = element("Quality", nullptr, {400, 40});  // x 440..840
    auto* s = g->addComponent<Slider>();
    // Five positions leave four gaps: 0, 0.25, 0.5, 0.75 and 1. The halfway mark between the
    // second and third is 0.375, so 0.36 stays at 0.25 and 0.4 goes to 0.5.
    s->steps = 5;
    s->onValueChanged.add(probe->gameObject(), "value");
    down({440 + 400 * 0.3f, 360});
    // Exact equality is fair here because a float holds quarters without rounding.
    EXPECT_EQ(s->value, 0.25f);
    drag({440 + 400 * 0.36f, 360});  // still nearest 0.25: no event
    drag({440 + 400 * 0.4f, 360});
    EXPECT_EQ(s->value, 0.5f);
    up({440 + 400 * 0.4f, 360});
    EXPECT_EQ(joined(), "P:value=25 P:value=50");
}

TEST_F(UiToolkitTest, ToggleFlipsOnClick) {
    GameObject* g = element("Music", nullptr, {200, 50});
    auto* t = g->addComponent<Toggle>();
    t->onValueChanged.add(probe->gameObject(), "flag");
    down(kC);
    up(kC);
    EXPECT_TRUE(t->isOn);
    down(kC);
    up({5, 5});  // released off it: no flip
    EXPECT_TRUE(t->isOn);
    down(kC);
    up(kC);
    t->setIsOn(false);  // no change: no event
    t->interactable = false;
    // Called directly, past the hit routing, so the toggle itself has to refuse while it is not
    // interactable.
    t->pointerClick();
    EXPECT_EQ(joined(), "P:flag=1 P:flag=0");
}

// ---------------- joystick areas ----------------

TEST_F(UiToolkitTest, JoystickDragGivesAxesAndMoveEvents) {
    GameObject* pad = element("Pad", nullptr, {300, 300}, {-400, -150});  // centre (240, 210)
    auto* joy = pad->addComponent<VirtualJoystick>();
    joy->radius = 100;
    joy->deadZone = 0.1f;
    joy->onMoveStart.add(probe->gameObject(), "moveStart");
    joy->onMoveEnd.add(probe->gameObject(), "moveEnd");
    Vec2 c{240, 210};
    // The offset is sqrt(4 + 9), about 3.6 long, which is 0.036 of the radius and below the 0.1 of
    // the dead zone.
    down(c + Vec2{2, 3});  // inside the dead zone
    EXPECT_FALSE(joy->moving());
    drag(c + Vec2{0, 50});
    // Exactly 50 / 100. The dead zone only cuts off small offsets; the range beyond it is not
    // stretched, which would give about 0.44.
    EXPECT_NEAR(joy->axis("Vertical"), 0.5f, 1e-5f);
    EXPECT_EQ(joy->axis("Horizontal"), 0.0f);
    EXPECT_TRUE(joy->moving());
    drag(c + Vec2{300, 400});  // far outside the area: still this drag, clamped to length 1
    // The offset (300, 400) is 500 long, so at length 1 it becomes (0.6, 0.8). Clamping each axis
    // by itself would give (1, 1) and lose the direction.
    EXPECT_NEAR(joy->axis("Horizontal"), 0.6f, 1e-5f);
    EXPECT_NEAR(joy->axis("Vertical"), 0.8f, 1e-5f);
    up(c + Vec2{300, 400});
    EXPECT_EQ(joy->axis("Vertical"), 0.0f);
    step();  // the joystick notices on its own frame step
    EXPECT_EQ(joined(), "P:moveStart P:moveEnd");

    // Hidden mid-drag: the stick lets go.
    down(c + Vec2{0, 80});
    pad->setActive(false);
    step();
    // The pointer is still down when the pad comes back, and the old drag must not pick up again.
    pad->setActive(true);
    step();
    EXPECT_EQ(joy->axis("Vertical"), 0.0f);
    up(c);
}

TEST_F(UiToolkitTest, TouchesRouteIndependently) {
    GameObject* pad = element("Pad", nullptr, {300, 300}, {-400, -150});  // centre (240, 210)
    auto* joy = pad->addComponent<VirtualJoystick>();
    joy->radius = 100;
    Button* jump = button("Jump", {100, 100}, {400, 0});  // centre (1040, 360)
    // Finger 1 is 50 above the pad's centre, half the radius, and finger 2 is on the button. Each
    // finger stays with what it began on, whatever the other does.
    touch(1, {240, 260}, Touch::Began);
    touch(2, {1040, 360}, Touch::Began);
    EXPECT_NEAR(joy->axis("Vertical"), 0.5f, 1e-5f);
    EXPECT_TRUE(jump->pressed());
    EXPECT_TRUE(EventSystem::pointerOverUi(1));
    // 100 below the centre now, a full radius, while the button is still held by the other finger.
    touch(1, {240, 110}, Touch::Moved);
    EXPECT_NEAR(joy->axis("Vertical"), -1.0f, 1e-5f);
    touch(2, {1040, 360}, Touch::Ended);
    EXPECT_EQ(joined(), "P:press P:release P:click");
    EXPECT_TRUE(EventSystem::pointerOverUi(2));  // on the frame it lifts
    touch(1, {240, 110}, Touch::Ended);
    EXPECT_EQ(joy->axis("Vertical"), 0.0f);
    step();
    EXPECT_FALSE(EventSystem::pointerOverUi());

    // A tap that began and ended between two frames still clicks.
    touch(3, {1040, 360}, Touch::Ended);
    EXPECT_EQ(joined(), "P:press P:release P:click");
    // A touch that vanishes without an end still releases what it pressed.
    touch(4, {1040, 360}, Touch::Began);
    // Clears the finger from the input state with no Ended phase. The button gets its release from
    // the next frame, but no click, since nobody lifted the finger on it.
    Input::reset();
    step();
    EXPECT_FALSE(jump->pressed());
    EXPECT_EQ(joined(), "P:press P:release");
}

// ---------------- drawing and scene data ----------------

TEST_F(UiToolkitTest, DrawListSkipsHiddenObjectsAndScalesText) {
    GameObject* shown = element("Title", nullptr, {400, 60});
    auto* l = shown->addComponent<Label>();
    l->text = "Привет 你好";
    l->fontSize = 30;
    GameObject* hidden = element("Hidden", nullptr, {400, 60});
    hidden->addComponent<Label>()->text = "secret";
    hidden->setActive(false);
    GameObject* bar = element("Bar", nullptr, {200, 20});
    auto* s = bar->addComponent<Slider>();
    s->interactable = false;
    s->value = 0.25f;
    // Twice the reference size both ways, so the font size of 30 has to come out as 60.
    ui->setScreenSize({2560, 1440});
    UiDrawList d = ui->drawList();
    int texts = 0;
    std::vector<UiRect> barRects;
    for (auto& it : d.items) {
        EXPECT_NE(it.source, hidden);
        if (it.kind == UiDrawItem::Kind::Text) {
            ++texts;
            EXPECT_EQ(it.text, l->text);
            EXPECT_FLOAT_EQ(it.fontSize, 60.0f);
        }
        // The items come in draw order, which lets the checks below take the first rect as the
        // background and the second as the fill.
        if (it.source == bar) barRects.push_back(it.rect);
    }
    EXPECT_EQ(texts, 1);
    ASSERT_EQ(barRects.size(), 2u);  // background and fill; no knob on a progress bar
    EXPECT_FLOAT_EQ(barRects[1].width, barRects[0].width * 0.25f);
}

TEST_F(UiToolkitTest, WidgetsLoadFromSceneData) {
    ContentLibrary lib(HC_SOURCE_DIR "/content");
    std::string err;
    // prepareText checks the text without touching the engine, and build then creates the objects.
    // The button names its target before that object appears in the text, so the order of objects
    // must not matter to a reference.
    auto tree = lib.prepareText(R"({"objects": [
        {"name": "HUD", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}],
         "children": [
           {"name": "Go", "position": [0, -100, 0], "components": [
             {"type": "RectTransform", "size": [220, 80], "anchor": [0.5, 0.5]},
             {"type": "Image", "sprite": "Star Center", "fillMethod": 3, "fillAmount": 0.5},
             {"type": "Button", "key": "Return",
              "onClick": [{"target": {"ref": "Target"}, "op": "click"}]}]},
           {"name": "Volume", "components": [{"type": "Slider", "value": 0.3, "maxValue": 1}]},
           {"name": "Sound", "components": [{"type": "Toggle", "isOn": true}]},
           {"name": "Caption", "components": [{"type": "Label", "text": "Go", "fontSize": 20, "alignment": 4}]}]},
        {"name": "Target", "components": [{"type": "UiProbe"}]}]})",
                                "ui.json", false, err);
    ASSERT_TRUE(tree) << err;
    lib.build(e, *tree, &e.activeScene(), nullptr, true);
    GameObject* go = e.find("HUD/Go");
    ASSERT_TRUE(go);
    EXPECT_EQ(go->getComponent<Image>()->fillMethod, 3);
    // The centre is 100 below the middle of the screen, at 260, and half of the height of 80 lies
    // below that: 220.
    EXPECT_NEAR(rectOf(go).y, 360 - 100 - 40, 0.01f);
    Input::injectKey(Key::Return, true);
    step();
    Input::injectKey(Key::Return, false);
    step();
    // Only onClick is wired in the data, so the press and release leave no trace, and the record
    // carries the name of the object that holds the probe.
    EXPECT_EQ(joined(), "Target:click");

    // A field that the component does not know fails the text instead of being skipped, and the
    // error has to name it so that a typing mistake in the data can be found.
    auto bad =
        lib.prepareText(R"({"objects": [{"name": "X", "components": [{"type": "Button", "colour": 1}]}]})",
                        "bad.json", false, err);
    EXPECT_FALSE(bad);
    EXPECT_NE(err.find("colour"), std::string::npos) << err;
}

}  // namespace
}  // namespace hc
