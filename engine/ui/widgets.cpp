/*
 * Holds the widgets' own behaviour: value changes, press state, the events they fire, and the
 * field and operation names they are registered with. UiSystem decides which control a pointer or
 * key belongs to and then calls the methods here, which check their own state before running the
 * bound handlers. Selection and the pointers over UI are kept in one state shared by the whole
 * process, reached through EventSystem's static functions.
 */
#include "engine/ui/widgets.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace hc {

namespace {

// Calls each binding, handing over `value` unless the binding fixes its own argument.
void invokeWith(const EventList& list, const Value& value) {
    std::vector<EventBinding> copy = list.calls;  // a handler may rebind the list
    for (auto& b : copy) {
        // A binding whose target is gone, or that names no operation, is skipped and the remaining
        // ones still run.
        GameObject* g = b.target.get();
        if (!g || b.op.empty()) continue;
        const Value& arg = b.arg.empty() ? value : b.arg;
        // Without a component name the operation goes to the object as a message; with one, only
        // that component is called, and nothing happens if the object has none.
        if (b.component.empty())
            g->sendMessage(b.op, arg);
        else if (Component* c = g->getComponent(b.component))
            c->call(b.op, arg);
    }
}

struct EventState {
    Ref<GameObject> selected;
    std::vector<int> over;  // pointer ids over or holding UI
};

EventState& events() {
    // Created on first use, so it does not depend on the order in which other globals are set up.
    static EventState s;
    return s;
}

}  // namespace

// ---- Canvas, RectTransform, Label, Image ----

void Canvas::reflect(TypeBuilder<Canvas>& t) {
    t.field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("sortOrder", &Canvas::sortOrder);
}

void RectTransform::reflect(TypeBuilder<RectTransform>& t) {
    t.field("anchor", &RectTransform::anchor)
        .field("pivot", &RectTransform::pivot)
        .field("size", &RectTransform::size)
        .field("stretch", &RectTransform::stretch);
}

void Label::reflect(TypeBuilder<Label>& t) {
    t.field("text", &Label::text)
        .field("fontSize", &Label::fontSize)
        .field("minFontSize", &Label::minFontSize)
        .field("color", &Label::color)
        .field("alignment", &Label::alignment)
        .field("wrap", &Label::wrap)
        .field("bold", &Label::bold)
        .field("outline", &Label::outline);
}

void Image::reflect(TypeBuilder<Image>& t) {
    t.field("sprite", &Image::sprite)
        .field("color", &Image::color)
        .field("fillAmount", &Image::fillAmount)
        .field("fillMethod", &Image::fillMethod)
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillClockwise", &Image::fillClockwise)
        .field("rounded", &Image::rounded)
        .field("raycastTarget", &Image::raycastTarget);
}

// ---- Slider ----

namespace {
struct Range {
    float lo, hi;
};
Range rangeOf(const Slider& s) {
    // The limits may be given in either order: 10 and 0 still mean the range 0 to 10, and do not
    // reverse the slider.
    return {std::min(s.minValue, s.maxValue), std::max(s.minValue, s.maxValue)};
}
}  // namespace

void Slider::setValueWithoutNotify(float v) {
    // NaN would pass through the clamp below, so a value that is not finite leaves the old one in
    // place.
    if (!std::isfinite(v)) return;
    Range r = rangeOf(*this);
    v = std::clamp(v, r.lo, r.hi);
    // `steps` counts the positions including both ends, and below 2 the slider is continuous. With
    // range 0 to 10 and 5 steps, n is 4: 6 becomes 0.6 * 4 = 2.4, rounds to 2, and gives 5. An
    // empty range is skipped because it would divide by zero.
    if (steps >= 2 && r.hi > r.lo) {
        float n = static_cast<float>(steps - 1);
        v = r.lo + std::round((v - r.lo) / (r.hi - r.lo) * n) / n * (r.hi - r.lo);
    }
    value = v;
}

void Slider::setValue(float v) {
    float before = value;
    setValueWithoutNotify(v);
    // Compared after clamping and snapping, so a drag that stays within one step notifies nobody,
    // and a handler that sets the same value again does not loop.
    if (value != before) invokeWith(onValueChanged, Value(value));
}

float Slider::normalizedValue() const {
    Range r = rangeOf(*this);
    // An empty range reads as 0. Written as a negation so that NaN limits end up here too.
    if (!(r.hi > r.lo)) return 0.0f;
    // `value` is a plain field that can be written without setValue(), so it may lie outside the
    // limits.
    return std::clamp((value - r.lo) / (r.hi - r.lo), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float t) {
    Range r = rangeOf(*this);
    // UiSystem::dragSlider passes fractions beyond 0 to 1 when the pointer leaves the track; they
    // stop at the ends.
    setValue(r.lo + std::clamp(t, 0.0f, 1.0f) * (r.hi - r.lo));
}

void Slider::reflect(TypeBuilder<Slider>& t) {
    t.field("value", &Slider::value)
        .field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("steps", &Slider::steps)
        .field("interactable", &Slider::interactable)
        .field("background", &Slider::background)
        .field("fill", &Slider::fill)
        .field("direction", &Slider::direction)
        .field("onValueChanged", &Slider::onValueChanged)
        .op("setValue", &Slider::setValue)
        .op("setValueWithoutNotify", &Slider::setValueWithoutNotify);
}

// ---- Toggle ----

void Toggle::setIsOn(bool v) {
    if (v == isOn) return;
    // Changed before the handlers run, so they see the new state, and one that sets the same state
    // again returns at the check above.
    isOn = v;
    invokeWith(onValueChanged, Value(isOn ? 1 : 0));
}

void Toggle::pointerClick() {
    // `interactable` is tested here because UiSystem does not test it again on release, and
    // because bindings can call this operation directly.
    if (interactable && isActiveAndEnabled()) setIsOn(!isOn);
}

void Toggle::reflect(TypeBuilder<Toggle>& t) {
    t.field("isOn", &Toggle::isOn)
        .field("interactable", &Toggle::interactable)
        .field("onValueChanged", &Toggle::onValueChanged)
        .op("pointerClick", &Toggle::pointerClick);
}

// ---- Button ----

void Button::pointerDown() {
    // A button already held ignores further presses, so onPress fires once until pointerUp() ends
    // the press.
    if (pressed_ || !interactable || !isActiveAndEnabled()) return;
    pressed_ = true;
    onPress.invoke();
}

void Button::pointerUp() {
    // Unlike pointerDown(), this does not ask whether the button is still active or interactable:
    // one disabled while held must still get its onRelease.
    if (!pressed_) return;
    pressed_ = false;
    onRelease.invoke();
}

void Button::pointerClick() {
    // Does not look at `pressed_`, since UiSystem calls pointerUp() first and the press is over by
    // then.
    if (interactable && isActiveAndEnabled()) onClick.invoke();
}

Color Button::currentColor() const {
    // The order sets the priority: disabled hides pressed, and pressed hides hover.
    if (!interactable) return disabledColor;
    if (pressed_) return pressedColor;
    if (hovered_) return hoverColor;
    return normalColor;
}

void Button::reflect(TypeBuilder<Button>& t) {
    t.field("interactable", &Button::interactable)
        .field("onClick", &Button::onClick)
        .field("onPress", &Button::onPress)
        .field("onRelease", &Button::onRelease)
        .field("normalColor", &Button::normalColor)
        .field("pressedColor", &Button::pressedColor)
        .field("hoverColor", &Button::hoverColor)
        .field("disabledColor", &Button::disabledColor)
        .field("key", &Button::key)
        .op("pointerDown", &Button::pointerDown)
        .op("pointerUp", &Button::pointerUp)
        .op("pointerClick", &Button::pointerClick);
}

// ---- EventSystem ----

GameObject* EventSystem::currentSelected() {
    return events().selected.get();
}

void EventSystem::setSelected(GameObject* g) {
    // Null clears the selection; UiSystem passes it when a press lands on no selectable control.
    events().selected = g;
}

bool EventSystem::pointerOverUi() {
    // True while at least one pointer, mouse or touch, is listed.
    return !events().over.empty();
}

void EventSystem::setPointerOverUi(bool over) {
    setPointerOverUi(kMouse, over);
}

bool EventSystem::pointerOverUi(int pointerId) {
    auto& o = events().over;
    return std::find(o.begin(), o.end(), pointerId) != o.end();
}

void EventSystem::setPointerOverUi(int pointerId, bool over) {
    auto& o = events().over;
    auto it = std::find(o.begin(), o.end(), pointerId);
    // An id is added only if absent, so it is listed at most once and the single erase below
    // removes it completely. UiSystem can therefore repeat the same state every frame.
    if (over && it == o.end()) o.push_back(pointerId);
    if (!over && it != o.end()) o.erase(it);
}

void EventSystem::reset() {
    // Drops the selection and all pointer ids; UiSystem's constructor calls this so that it starts
    // without state left by an earlier one.
    events() = EventState{};
}

// ---- registration ----

void registerUiTypes() {
    // addUi() runs this on every call, even when a UiSystem already exists, so registering a type
    // again must remain allowed.
    registerType<Canvas>("Canvas");
    registerType<RectTransform>("RectTransform");
    registerType<Label>("Label");
    registerType<Image>("Image");
    registerType<Slider>("Slider");
    registerType<Toggle>("Toggle");
    registerType<Button>("Button");
}

}  // namespace hc
