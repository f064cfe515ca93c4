/*
 * Turns laid-out UI elements into a flat list of boxes, sprites and texts, where later items lie
 * on top of earlier ones. buildDrawList walks the elements in layout order and lets a helper per
 * widget append its items, so both the element order and the order of calls within an element
 * decide what covers what. Sizes given in canvas units become pixels through the element's unit,
 * while the rects are in pixels already. The helpers share no state beyond the output list.
 */
#include "engine/ui/draw_list.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/joystick.hpp"

namespace hc {

namespace {

Color mul(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Rounded corners scale with the canvas so they look the same on every screen.
float corner(const UiRect& r, Vec2 unit, float canvasUnits) {
    // Capped at half the short side, where the ends are fully round: 14 units at 2 pixels per unit
    // ask for 28, but a 100 by 40 rect gets 20.
    return std::min(canvasUnits * unit.y, 0.5f * std::min(r.width, r.height));
}

UiDrawItem box(const UiElement& e, const UiRect& r, Color c, float radius) {
    UiDrawItem d;
    d.kind = UiDrawItem::Kind::Box;
    d.rect = r;
    d.color = c;
    d.cornerRadius = radius;
    d.source = e.object;
    return d;
}

UiDrawItem circle(const UiElement& e, Vec2 center, float radius, Color c) {
    return box(e, {center.x - radius, center.y - radius, radius * 2, radius * 2}, c, radius);
}

ImageFill fillOf(int m) {
    // The component holds a plain int, so a value outside the enum falls back to None instead of
    // being cast.
    return m >= 0 && m <= static_cast<int>(ImageFill::Radial) ? static_cast<ImageFill>(m) : ImageFill::None;
}

TextAlign alignOf(int a) {
    return a >= 0 && a <= static_cast<int>(TextAlign::BottomRight) ? static_cast<TextAlign>(a)
                                                                   : TextAlign::Center;
}

void drawImage(UiDrawList& out, const UiElement& e, const Image& img, const Button* button) {
    Color c = img.color;
    // A disabled button leaves the image in its own colour.
    if (button && button->enabled()) c = mul(c, button->currentColor());
    UiDrawItem d;
    d.rect = e.rect;
    d.color = c;
    d.source = e.object;
    d.fill = fillOf(img.fillMethod);
    // NaN and infinities count as 0, since clamp would let a NaN through to the renderer.
    d.fillAmount = std::isfinite(img.fillAmount) ? std::clamp(img.fillAmount, 0.0f, 1.0f) : 0.0f;
    d.fillOrigin = img.fillOrigin;
    d.fillClockwise = img.fillClockwise;
    if (!img.sprite.empty()) {
        d.kind = UiDrawItem::Kind::Sprite;
        d.sprite = img.sprite;
    } else {
        d.kind = UiDrawItem::Kind::Box;
        d.cornerRadius = img.rounded ? corner(e.rect, e.unit, 10.0f) : 0.0f;
    }
    // An empty fill shows nothing; without a fill method the amount has no say and the item is
    // kept.
    if (d.fill != ImageFill::None && d.fillAmount <= 0) return;
    out.items.push_back(std::move(d));
}

void drawButton(UiDrawList& out, const UiElement& e, const Button& b) {
    const Color base{0.16f, 0.2f, 0.3f, 0.92f};
    out.items.push_back(box(e, e.rect, mul(base, b.currentColor()), corner(e.rect, e.unit, 14.0f)));
}

void drawSlider(UiDrawList& out, const UiElement& e, const Slider& s) {
    const UiRect& r = e.rect;
    bool vertical = s.direction == 1;
    // The large request makes the cap in corner decide, so at ordinary scales a 200 by 20 bar gets
    // radius 10.
    float radius = corner(r, e.unit, 1000.0f);  // pill shaped
    out.items.push_back(box(e, r, s.background, radius));
    float t = s.normalizedValue();
    UiRect f = r;
    if (vertical)
        f.height *= t;
    else
        f.width *= t;
    // The filled part can be shorter than the bar is thick, so its radius is capped again: 10
    // pixels of a 20 pixel high bar get 5, not 10.
    if (t > 0) out.items.push_back(box(e, f, s.fill, std::min(radius, 0.5f * std::min(f.width, f.height))));
    if (s.interactable) {
        Vec2 c = vertical ? Vec2{r.center().x, f.top()} : Vec2{f.right(), r.center().y};
        // This is a radius, so the knob is wider than the bar: 15 for a 20 pixel thickness, 30
        // across.
        float knob = 0.75f * (vertical ? r.width : r.height);
        out.items.push_back(circle(e, c, knob, Color{0.97f, 0.97f, 0.97f, 1}));
    }
}

void drawToggle(UiDrawList& out, const UiElement& e, const Toggle& t) {
    float side = std::min(e.rect.width, e.rect.height);
    // The tick box is a square at the left edge, centred vertically: a 30 by 50 rect gives a side
    // of 30, raised by 10.
    UiRect b{e.rect.x, e.rect.y + (e.rect.height - side) * 0.5f, side, side};
    float dim = t.interactable ? 1.0f : 0.55f;
    out.items.push_back(box(e, b, Color{0.12f, 0.14f, 0.2f, 0.85f * dim}, side * 0.2f));
    if (t.isOn) {
        float in = side * 0.22f;
        UiRect c{b.x + in, b.y + in, side - 2 * in, side - 2 * in};
        out.items.push_back(box(e, c, Color{1.0f, 0.75f, 0.2f, dim}, c.width * 0.2f));
    }
}

void drawJoystick(UiDrawList& out, const UiElement& e, const VirtualJoystick& j) {
    float radius = std::max(0.0f, j.radius) * e.unit.y;
    if (!(radius > 0)) return;
    Vec2 c = e.rect.center();
    out.items.push_back(circle(e, c, radius, Color{1, 1, 1, 0.16f}));
    Vec2 k = j.knob();
    // Keeps the knob's centre within the area's rim; shorter offsets pass unchanged.
    if (float len = glm::length(k); len > 1) k /= len;
    out.items.push_back(circle(e, c + k * radius, radius * 0.45f, Color{1, 1, 1, 0.5f}));
}

void drawLabel(UiDrawList& out, const UiElement& e, const Label& l) {
    if (l.text.empty() || l.fontSize <= 0) return;
    UiDrawItem d;
    d.kind = UiDrawItem::Kind::Text;
    d.rect = e.rect;
    d.color = l.color;
    d.source = e.object;
    d.text = l.text;
    // The unit is negative under a mirroring scale, but a font size must not be.
    d.fontSize = static_cast<float>(l.fontSize) * std::abs(e.unit.y);
    d.align = alignOf(l.alignment);
    d.wrap = l.wrap;
    d.bold = l.bold;
    // 7% of the font size but at least one pixel: 20 gives 1.4, 10 gives 1.
    d.outline = l.outline ? std::max(1.0f, d.fontSize * 0.07f) : 0.0f;
    out.items.push_back(std::move(d));
}

}  // namespace

UiDrawList buildDrawList(const UiLayout& layout) {
    UiDrawList out;
    out.screen = layout.screen;
    for (const UiElement& e : layout.elements) {
        const GameObject& g = *e.object;
        auto* button = g.getComponent<Button>();
        // An enabled image replaces the button's default look; with the image disabled, the button
        // draws its own box.
        if (auto* img = g.getComponent<Image>(); img && img->enabled())
            drawImage(out, e, *img, button);
        else if (button && button->enabled())
            drawButton(out, e, *button);
        if (auto* s = g.getComponent<Slider>(); s && s->enabled()) drawSlider(out, e, *s);
        if (auto* t = g.getComponent<Toggle>(); t && t->enabled()) drawToggle(out, e, *t);
        if (auto* j = g.getComponent<VirtualJoystick>(); j && j->enabled() && j->visible)
            drawJoystick(out, e, *j);
        if (auto* l = g.getComponent<Label>(); l && l->enabled()) drawLabel(out, e, *l);
    }
    return out;
}

}  // namespace hc
