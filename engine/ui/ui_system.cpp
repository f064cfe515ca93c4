#include "engine/ui/ui_system.hpp"

#include <algorithm>
#include <set>
#include <string>

#include "engine/core/input.hpp"
#include "engine/core/joystick.hpp"
#include "engine/core/log.hpp"

namespace hc {

UiSystem::UiSystem(Engine& engine) : engine_(engine) {
    EventSystem::reset();
}

UiSystem::~UiSystem() = default;

const UiLayout& UiSystem::relayout() {
    return layOut();
}

const UiLayout& UiSystem::layOut() const {
    // Which canvases are live changes only with the scene's structure: no walk otherwise.
    const uint64_t v = GameObject::structureVersion();
    if (v != canvasesVersion_) {
        canvases_ = rootCanvases(engine_);
        canvasesVersion_ = v;
    }
    // The same elements as last time while the structure holds still: only their rects are
    // worked out again (offsets, sizes and scales are plain fields, written freely).
    if (v != layoutStructure_ || !relayoutInPlace(layout_, screen_)) {
        layout_ = layoutCanvases(canvases_, screen_);
        ++layoutsMade_;
    }
    layoutStructure_ = v;
    stale_ = false;
    return layout_;
}

UiDrawList UiSystem::drawList() {
    UiDrawList list = buildDrawList(relayout());
    if (measure_) fitTexts(list);
    return list;
}

void UiSystem::fitTexts(UiDrawList& list) const {
    for (UiDrawItem& d : list.items) {
        if (d.kind != UiDrawItem::Kind::Text || !d.source) continue;
        const Label* l = d.source->getComponent<Label>();
        if (!l || l->minFontSize <= 0 || l->minFontSize >= l->fontSize || !(d.fontSize > 0)) continue;
        const float smallest =
            d.fontSize * static_cast<float>(l->minFontSize) / static_cast<float>(l->fontSize);
        // Width shrinks in proportion to the size; wrapped text may re-break, so a few rounds.
        for (int round = 0; round < 4 && d.fontSize > smallest; ++round) {
            const Vec2 size = measure_(*l, d.fontSize, d.wrap ? d.rect.width : 0.0f);
            const float k = std::min(size.x > 0 ? d.rect.width / size.x : 1.0f,
                                     size.y > 0 ? d.rect.height / size.y : 1.0f);
            if (!(k < 1.0f)) break;
            d.fontSize = std::max(smallest, d.fontSize * k * (round == 0 ? 1.0f : 0.96f));
            d.outline = l->outline ? std::max(1.0f, d.fontSize * 0.07f) : 0.0f;
        }
    }
}

namespace {

// The control an element hands its input to: the nearest one at or above it.
Component* controlOf(const GameObject& g) {
    if (auto* b = g.getComponent<Button>(); b && b->enabled()) return b;
    if (auto* t = g.getComponent<Toggle>(); t && t->enabled()) return t;
    if (auto* s = g.getComponent<Slider>(); s && s->enabled() && s->interactable) return s;
    if (auto* j = g.getComponent<VirtualJoystick>(); j && j->enabled()) return j;
    return nullptr;
}

// Whether an element takes the pointer at all (and so hides what lies below it).
bool takesPointer(const GameObject& g) {
    if (controlOf(g)) return true;
    auto* img = g.getComponent<Image>();
    return img && img->enabled() && img->raycastTarget;
}

}  // namespace

UiSystem::Hit UiSystem::hitTest(Vec2 pos) const {
    catchUp();
    const auto& els = layout_.elements;
    for (size_t i = els.size(); i-- > 0;) {
        const UiElement& e = els[i];
        if (e.parent < 0 || !e.rect.contains(pos) || !takesPointer(*e.object)) continue;
        Hit h;
        h.element = e.object;
        for (int k = static_cast<int>(i); k >= 0 && !h.control; k = els[static_cast<size_t>(k)].parent)
            h.control = controlOf(*els[static_cast<size_t>(k)].object);
        return h;
    }
    return {};
}

std::optional<Vec2> UiSystem::measureLabel(const Label& label) const {
    if (!measure_) return std::nullopt;
    catchUp();
    const UiElement* e = layout_.find(label.gameObject());
    if (!e || !(e->unit.x > 0) || !(e->unit.y > 0)) return std::nullopt;
    float px = static_cast<float>(label.fontSize) * e->unit.y;
    Vec2 size = measure_(label, px, label.wrap ? e->rect.width : 0.0f);
    return size / e->unit;
}

// ---- routing ----

void UiSystem::beginFrame() {
    relayout();
    route();
}

void UiSystem::endFrame() {
    if (GameObject::structureVersion() != layoutStructure_)
        relayout();
    else
        stale_ = true;
}

void UiSystem::sceneUnloaded() {
    canvases_.clear();
    canvasesVersion_ = 0;
    layoutStructure_ = 0;
    stale_ = false;
    layout_ = UiLayout{};
    ++layoutsMade_;
    layout_.screen = screen_;
}

void UiSystem::route() {
    // Mouse. Until it has moved or pressed there is no mouse (a touch screen, a replay
    // without pointer lines), and its resting place in the corner must not hover anything.
    Vec2 mp = Input::pointerPosition();
    if (mp != Vec2{0.0f} || Input::pointerHeld() || Input::pointerUp()) mouseSeen_ = true;
    if (Input::pointerDown()) {
        release(mouse_, mp, true);  // a lost up: never leave a press without its release
        press(mouse_, mp);
    } else if (Input::pointerUp()) {
        release(mouse_, mp);
    } else if (!Input::pointerHeld()) {
        release(mouse_, mp, true);
        // Hovering; a mouse never seen hovers nothing (below), so it is not looked for.
        mouse_.overUi = mouseSeen_ && hitTest(mp).element != nullptr;
    } else {
        move(mouse_, mp);
    }
    if (!mouseSeen_) mouse_.overUi = false;
    EventSystem::setPointerOverUi(EventSystem::kMouse, mouse_.overUi);

    // Touches. One first seen already ended was a tap between two frames. An ended touch
    // stays one more frame (as in the input), so "over UI" holds on the frame it lifts.
    for (auto& [id, p] : touches_) p.seen = false;
    for (const Touch& t : Input::touches()) {
        auto [it, fresh] = touches_.try_emplace(t.id);
        Pointer& p = it->second;
        p.seen = true;
        if (t.phase == Touch::Began && !fresh) release(p, p.pos);
        if (fresh || t.phase == Touch::Began) press(p, t.position);
        if (t.phase == Touch::Ended)
            release(p, t.position);
        else if (!fresh && t.phase != Touch::Began)
            move(p, t.position);
    }
    for (auto it = touches_.begin(); it != touches_.end();) {
        if (it->second.seen) {
            EventSystem::setPointerOverUi(it->first, it->second.overUi);
            ++it;
            continue;
        }
        release(it->second, it->second.pos, true);  // gone without an end: answer its press, no click
        EventSystem::setPointerOverUi(it->first, false);
        it = touches_.erase(it);
    }

    updateHover();
    routeKeys();
}

void UiSystem::press(Pointer& p, Vec2 pos) {
    p.pos = pos;
    Hit h = hitTest(pos);
    p.overUi = h.element != nullptr;
    GameObject* selected = nullptr;
    if (auto* b = dynamic_cast<Button*>(h.control)) {
        if (b->interactable) {
            selected = b->gameObject();
            if (!b->pressed()) {  // another pointer or key may hold it already
                p.button = b;
                b->pointerDown();
            }
        }
    } else if (auto* t = dynamic_cast<Toggle*>(h.control)) {
        if (t->interactable) {
            selected = t->gameObject();
            p.toggle = t;
        }
    } else if (auto* s = dynamic_cast<Slider*>(h.control)) {
        selected = s->gameObject();
        p.slider = s;
        dragSlider(*s, pos);
    } else if (auto* j = dynamic_cast<VirtualJoystick*>(h.control)) {
        p.joystick = j;
        dragJoystick(p, pos);
    }
    EventSystem::setSelected(selected);
}

void UiSystem::move(Pointer& p, Vec2 pos) {
    p.pos = pos;
    if (Slider* s = p.slider.get()) {
        if (s->interactable && s->isActiveAndEnabled())
            dragSlider(*s, pos);
        else
            p.slider.reset();
    }
    if (p.joystick) dragJoystick(p, pos);
    bool holding = p.button || p.toggle || p.slider || p.joystick;
    p.overUi = holding || hitTest(pos).element != nullptr;
}

void UiSystem::release(Pointer& p, Vec2 pos, bool cancelled) {
    p.pos = pos;
    Hit h = cancelled ? Hit{} : hitTest(pos);
    if (Button* b = p.button.get()) {
        // Decide before the release handlers run: they may hide the button.
        bool click = h.control == b && b->isActiveAndEnabled();
        p.button.reset();
        b->pointerUp();
        if (click) b->pointerClick();
    }
    if (Toggle* t = p.toggle.get()) {
        p.toggle.reset();
        if (h.control == t && t->isActiveAndEnabled()) t->pointerClick();
    }
    p.slider.reset();
    if (VirtualJoystick* j = p.joystick.get()) j->setDrag(std::nullopt);
    p.joystick.reset();
    p.overUi = h.element != nullptr;
}

void UiSystem::dragSlider(Slider& s, Vec2 pos) const {
    const UiElement* e = layout_.find(s.gameObject());
    if (!e) return;
    const UiRect& r = e->rect;
    if (s.direction == 1) {
        if (r.height > 0) s.setNormalizedValue((pos.y - r.y) / r.height);
    } else if (r.width > 0) {
        s.setNormalizedValue((pos.x - r.x) / r.width);
    }
}

void UiSystem::dragJoystick(Pointer& p, Vec2 pos) {
    VirtualJoystick* j = p.joystick.get();
    const UiElement* e = j ? layout_.find(j->gameObject()) : nullptr;
    if (!j || !e || !j->isActiveAndEnabled()) {
        // Hidden or switched off mid-drag: the stick lets go.
        if (j) j->setDrag(std::nullopt);
        p.joystick.reset();
        return;
    }
    float radius = j->radius * e->unit.y;
    Vec2 stick{0.0f};
    if (radius > 0) {
        stick = (pos - e->rect.center()) / radius;
        if (float len = glm::length(stick); len > 1) stick /= len;
    }
    j->setDrag(stick);
}

void UiSystem::updateHover() {
    Button* now = mouseSeen_ ? dynamic_cast<Button*>(hitTest(mouse_.pos).control) : nullptr;
    Button* before = hovered_.get();
    if (now == before) return;
    if (before) before->setHovered(false);
    if (now) now->setHovered(true);
    hovered_ = now;
}

void UiSystem::routeKeys() {
    // Releases first: a press made by a key is answered even if its button was hidden since.
    for (auto it = keyPresses_.begin(); it != keyPresses_.end();) {
        Key k = static_cast<Key>(it->first);
        if (Input::getKeyUp(k) || !Input::getKey(k)) {
            if (Button* b = it->second.get()) {
                bool click =
                    Input::getKeyUp(k) && b->isActiveAndEnabled() && layout_.indexOf(b->gameObject()) >= 0;
                b->pointerUp();
                if (click) b->pointerClick();
            }
            it = keyPresses_.erase(it);
        } else {
            ++it;
        }
    }
    // The layout's buttons, in its order; the same objects (and components) while it is
    // only laid out again in place.
    if (buttonsOf_ != layoutsMade_) {
        buttons_.clear();
        for (const UiElement& e : layout_.elements)
            if (auto* b = e.object->getComponent<Button>()) buttons_.push_back(b);
        buttonsOf_ = layoutsMade_;
    }
    static std::set<std::string> warned;
    for (Button* b : buttons_) {
        if (b->key.empty() || !b->enabled() || !b->interactable) continue;
        std::optional<Key> k = keyFromName(b->key);
        if (!k) {
            if (warned.insert(b->key).second)
                log::warn("button \"{}\": unknown shortcut key \"{}\"", b->gameObject()->path(), b->key);
            continue;
        }
        if (!Input::getKeyDown(*k) || b->pressed()) continue;
        keyPresses_.emplace_back(static_cast<int>(*k), b);
        b->pointerDown();
    }
}

void UiSystem::dump(Json& out) {
    catchUp();
    Json ui;
    ui["screen"] = {screen_.x, screen_.y};
    GameObject* sel = EventSystem::currentSelected();
    ui["selected"] = sel ? Json(sel->path()) : Json(nullptr);
    ui["pointerOverUi"] = EventSystem::pointerOverUi();
    ui["canvases"] = layout_.canvases.size();
    ui["elements"] = layout_.elements.size();
    out["ui"] = std::move(ui);
}

UiSystem& addUi(Engine& e) {
    registerCoreTypes();
    registerUiTypes();
    if (auto* existing = e.subsystem<UiSystem>()) return *existing;
    return e.addSubsystem<UiSystem>(e);
}

}  // namespace hc
