#pragma once
// The UI toolkit: a canvas with a reference resolution, rect layout (anchors, pivots, the
// object's local position as the offset), labels, sprites with fill, sliders and progress
// bars, toggles, buttons bound to operations by name, and the event system's selection.
// Hidden objects are neither drawn nor hit.
//
// Layout, hit testing, routing and widget state need no window (see layout.hpp and
// ui_system.hpp); drawing turns the laid-out widgets into a plain draw list.
#include <optional>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/events.hpp"

namespace hc {

// Root of a UI tree. Canvas units: the reference resolution, scaled to fit the window.
class Canvas : public Component {
  public:
    Vec2 referenceResolution{1280, 720};
    float matchWidthOrHeight = 0.5f;  // 0 match width, 1 match height
    int sortOrder = 0;
    static void reflect(TypeBuilder<Canvas>& t);
};

// Layout of a UI element inside its parent's rect. Its object's local position (x, y) is
// the offset of its pivot from the anchor point, in canvas units; local scale scales it.
class RectTransform : public Component {
  public:
    Vec2 anchor{0.5f, 0.5f};  // point in the parent rect, 0..1 (0,0 bottom-left)
    Vec2 pivot{0.5f, 0.5f};
    Vec2 size{100, 40};
    bool stretch = false;  // fill the parent rect instead, `size` in from each side
    static void reflect(TypeBuilder<RectTransform>& t);
};

enum class TextAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

class Label : public Component {
  public:
    std::string text;
    int fontSize = 28;
    // Above 0: a text too long for its box is drawn smaller, down to this size, so that it
    // fits (translations differ in length by half).
    int minFontSize = 0;
    Color color{1, 1, 1, 1};
    int alignment = 4;  // TextAlign
    bool wrap = false;
    bool bold = false;
    bool outline = true;
    static void reflect(TypeBuilder<Label>& t);
};

enum class ImageFill { None, Horizontal, Vertical, Radial };

class Image : public Component {
  public:
    std::string sprite;  // a name in the sprite atlas; empty: plain colour
    Color color{1, 1, 1, 1};
    float fillAmount = 1.0f;
    int fillMethod = 0;  // ImageFill
    // Where the fill starts: 0 left, 1 right, 2 bottom, 3 top (radial: that side's
    // midpoint, top being twelve o'clock).
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool rounded = true;
    bool raycastTarget = false;  // blocks the pointer (and passes it to a control above it)
    static void reflect(TypeBuilder<Image>& t);
};

// A value 0..1 with a bar; drag sets it when interactable. Progress bars are sliders that
// are not interactable.
class Slider : public Component {
  public:
    float value = 0;
    float minValue = 0;  // a health bar may run 0..100
    float maxValue = 1;
    // Positions the value snaps to, both ends included (5: 0, 0.25, 0.5, 0.75, 1 on a 0..1
    // slider); below 2 it moves freely.
    int steps = 0;
    bool interactable = true;
    Color background{0.1f, 0.1f, 0.15f, 0.6f};
    Color fill{1.0f, 0.75f, 0.2f, 1};
    int direction = 0;  // 0 left to right, 1 bottom to top
    // Handlers get the new value as their argument unless the binding fixes one.
    EventList onValueChanged;

    void setValue(float v);  // clamps; fires onValueChanged when it changes
    void setValueWithoutNotify(float v);
    // Position of the value between minValue and maxValue, 0..1.
    float normalizedValue() const;
    void setNormalizedValue(float t);
    static void reflect(TypeBuilder<Slider>& t);
};

class Toggle : public Component {
  public:
    bool isOn = false;
    bool interactable = true;
    EventList onValueChanged;  // handlers get 1 or 0 unless the binding fixes an argument
    void setIsOn(bool v);      // notifies only on change
    void setIsOnWithoutNotify(bool v) { isOn = v; }
    void pointerClick();  // flips it when interactable
    static void reflect(TypeBuilder<Toggle>& t);
};

class Button : public Component {
  public:
    bool interactable = true;
    EventList onClick;
    EventList onPress;
    EventList onRelease;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.8f, 0.8f, 0.8f, 1};
    Color hoverColor{1.0f, 1.0f, 0.92f, 1};
    Color disabledColor{0.6f, 0.6f, 0.6f, 0.7f};
    std::string key;  // optional keyboard shortcut ("Space", "Escape", ...)

    // What the pointer (or a replay) does to it; like a player, nothing presses or clicks a
    // hidden, disabled or non-interactable button. A press is always answered by exactly
    // one release: pointerDown is ignored while pressed, pointerUp only releases a press
    // (even one made before the button was hidden or disabled).
    void pointerDown();
    void pointerUp();
    void pointerClick();
    // The tint of its look: disabled, pressed, hovered or normal.
    Color currentColor() const;
    bool pressed() const { return pressed_; }
    bool hovered() const { return hovered_; }
    void setHovered(bool h) { hovered_ = h; }
    static void reflect(TypeBuilder<Button>& t);

  private:
    bool pressed_ = false;
    bool hovered_ = false;
};

// The selected object of the event system: what the pointer pressed last (or null).
class EventSystem {
  public:
    static GameObject* currentSelected();
    static void setSelected(GameObject* g);
    // True while a pointer or touch is over or holding a UI element, so the world (cameras,
    // joystick areas under buttons) ignores it.
    static bool pointerOverUi();
    static void setPointerOverUi(bool over);  // for the mouse pointer
    // The same for one pointer: kMouse or a touch id.
    static constexpr int kMouse = -1;
    static bool pointerOverUi(int pointerId);
    static void setPointerOverUi(int pointerId, bool over);
    // Forgets the selection and pointer state (new engine, tests).
    static void reset();
};

// The UI's share of the frame: layout, pointer and touch routing (buttons, sliders,
// toggles, joystick areas), keyboard shortcuts; drawing when a renderer is present.
class UiSystem;
UiSystem& addUi(Engine& e);
void registerUiTypes();

}  // namespace hc
