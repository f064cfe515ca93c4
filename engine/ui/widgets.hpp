#pragma once
// The UI toolkit: a canvas with a reference resolution, rect layout (anchors, pivots, the
// object's local position as the offset), labels, sprites with fill, sliders and progress
// bars, toggles, buttons bound to operations by name, and the event system's selection.
// Hidden objects are neither drawn nor hit.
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
    bool stretch = false;  // fill the parent rect (minus `size` as inset) instead
    static void reflect(TypeBuilder<RectTransform>& t);
};

enum class TextAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

class Label : public Component {
public:
    std::string text;
    int fontSize = 28;
    Color color{1, 1, 1, 1};
    int alignment = 4;  // TextAlign
    bool wrap = false;
    bool bold = false;
    bool outline = true;
    static void reflect(TypeBuilder<Label>& t);
};

class Image : public Component {
public:
    std::string sprite;  // a name in the sprite atlas; empty: plain colour
    Color color{1, 1, 1, 1};
    float fillAmount = 1.0f;
    int fillMethod = 0;  // 0 none, 1 horizontal, 2 vertical, 3 radial
    bool rounded = true;
    bool raycastTarget = false;
    static void reflect(TypeBuilder<Image>& t);
};

// A value 0..1 with a bar; drag sets it when interactable. Progress bars are sliders that
// are not interactable.
class Slider : public Component {
public:
    float value = 0;
    bool interactable = true;
    Color background{0.1f, 0.1f, 0.15f, 0.6f};
    Color fill{1.0f, 0.75f, 0.2f, 1};
    int direction = 0;  // 0 left to right, 1 bottom to top
    EventList onValueChanged;

    void setValue(float v);  // clamps; fires onValueChanged when it changes
    void setValueWithoutNotify(float v);
    static void reflect(TypeBuilder<Slider>& t);
};

class Toggle : public Component {
public:
    bool isOn = false;
    bool interactable = true;
    EventList onValueChanged;
    void setIsOn(bool v);
    void pointerClick();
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
    std::string key;  // optional keyboard shortcut ("Space", "Escape", ...)

    // What the pointer (or a replay) does to it.
    void pointerDown();
    void pointerUp();
    void pointerClick();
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
    static void setPointerOverUi(bool over);
};

// The UI's share of the frame: layout, pointer and touch routing (buttons, sliders,
// toggles, joystick areas), keyboard shortcuts; drawing when a renderer is present.
class UiSystem;
UiSystem& addUi(Engine& e);
void registerUiTypes();

}  // namespace hc
