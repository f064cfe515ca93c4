#pragma once
// The UI's share of the frame. At the start of every frame (after input is applied, before
// any behaviour runs) it lays the canvases out and routes the mouse, each touch and the
// buttons' keyboard shortcuts:
//
//   - a pointer going down lands on the topmost element that takes input (buttons, toggles,
//     interactable sliders, joystick areas, images marked as raycast targets), and the
//     nearest control at or above it handles it; nothing below it sees the pointer;
//   - buttons press on down and release on up wherever the pointer is then, clicking only
//     when it is still over the same button; sliders follow the drag; toggles flip on a
//     click; joystick areas turn the drag into a stick vector until the pointer lifts;
//   - a shortcut key presses its button on key down and releases and clicks on key up.
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "engine/core/engine.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/widgets.hpp"

namespace hc {

class VirtualJoystick;

class UiSystem : public Subsystem {
  public:
    explicit UiSystem(Engine& engine);
    ~UiSystem() override;

    // Window size in pixels (the drawable size). Until set: 1280 x 720.
    void setScreenSize(Vec2 pixels) { screen_ = pixels; }
    Vec2 screenSize() const { return screen_; }

    // The layout as things stand, and a fresh one.
    const UiLayout& layout() const {
        catchUp();
        return layout_;
    }
    const UiLayout& relayout();
    // What the UI looks like now (lays out again first, so changes made this frame show).
    // With a text measure, labels with a minimum font size are shrunk to fit their boxes.
    UiDrawList drawList();

    // The element a pointer at `pos` lands on and the control that handles it (null when
    // it lands on no UI), against the current layout.
    struct Hit {
        GameObject* element = nullptr;
        Component* control = nullptr;  // Button, Toggle, Slider or VirtualJoystick
    };
    Hit hitTest(Vec2 pos) const;

    // Text measurement from the renderer, when there is one: size in pixels of `label`'s
    // text at `fontPixels`, wrapped at `maxWidth` when > 0.
    using TextMeasure = std::function<Vec2(const Label& label, float fontPixels, float maxWidth)>;
    void setTextMeasure(TextMeasure m) { measure_ = std::move(m); }
    // Size of a laid-out label's text in canvas units; nullopt without a measurer or when
    // the label is not laid out.
    std::optional<Vec2> measureLabel(const Label& label) const;

    void beginFrame() override;
    // The layout is redone at the frame's start; at its end only when objects may have gone
    // (so it never names a freed one), else on the next look from outside.
    void endFrame() override;
    void sceneUnloaded() override;
    void dump(Json& out) override;

  private:
    struct Pointer {
        Vec2 pos{0.0f};
        bool overUi = false;
        Ref<Button> button;  // pressed by this pointer
        Ref<Toggle> toggle;  // pressed, flips when released over it
        Ref<Slider> slider;  // being dragged
        Ref<VirtualJoystick> joystick;
        bool seen = false;  // touches: present in this frame's input
    };

    void route();
    void press(Pointer& p, Vec2 pos);
    void move(Pointer& p, Vec2 pos);
    // Cancelled: the pointer vanished (no up seen); presses are answered, nothing clicks.
    void release(Pointer& p, Vec2 pos, bool cancelled = false);
    void dragSlider(Slider& s, Vec2 pos) const;
    void dragJoystick(Pointer& p, Vec2 pos);
    void routeKeys();
    void fitTexts(UiDrawList& list) const;
    void updateHover();
    const UiLayout& layOut() const;
    void catchUp() const {
        if (stale_) layOut();
    }

    Engine& engine_;
    Vec2 screen_{1280, 720};
    mutable UiLayout layout_;
    mutable std::vector<Canvas*> canvases_;  // the live root canvases, as of canvasesVersion_
    mutable uint64_t canvasesVersion_ = 0;
    mutable uint64_t layoutStructure_ = 0;  // the structure version layout_ was made at
    mutable bool stale_ = false;            // things may have moved since layout_ was made
    mutable uint64_t layoutsMade_ = 0;      // counts fresh layouts (not those redone in place)
    std::vector<Button*> buttons_;          // layout_'s buttons, as of layout number buttonsOf_
    uint64_t buttonsOf_ = ~uint64_t{0};
    Pointer mouse_;
    bool mouseSeen_ = false;
    std::map<int, Pointer> touches_;
    std::vector<std::pair<int, Ref<Button>>> keyPresses_;  // key -> a button it pressed
    Ref<Button> hovered_;
    TextMeasure measure_;
};

}  // namespace hc
