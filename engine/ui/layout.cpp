/*
 * Computes pixel rects for the UI tree, from the canvases down. Root canvases are sorted, each
 * covers the screen, and addChildren goes depth first, passing every parent's rect and unit to
 * layoutRect for its children. The elements end up in one flat vector in drawing order, with each
 * canvas owning a continuous range of it. relayoutInPlace relies on that order and on the stored
 * RectTransform pointers to recompute the rects without walking the scene again.
 */
#include "engine/ui/layout.hpp"

#include <algorithm>
#include <cmath>

namespace hc {

float canvasScale(const Canvas& c, Vec2 screen) {
    Vec2 ref = c.referenceResolution;
    // Written as negated comparisons so that NaN also ends here, before the divisions and
    // logarithms.
    if (!(ref.x > 0) || !(ref.y > 0) || !(screen.x > 0) || !(screen.y > 0)) return 1.0f;
    float m = std::clamp(std::isfinite(c.matchWidthOrHeight) ? c.matchWidthOrHeight : 0.5f, 0.0f, 1.0f);
    float lw = std::log2(screen.x / ref.x);
    float lh = std::log2(screen.y / ref.y);
    // Blending logarithms balances opposite ratios: twice the reference width and half its height
    // give 1 and -1, which at 0.5 meet at 0, a scale of 1, where a plain average would give 1.25.
    return std::exp2(lw + (lh - lw) * m);
}

int UiLayout::indexOf(const GameObject* g) const {
    auto it = index.find(g);
    return it == index.end() ? -1 : it->second;
}

UiRect layoutRect(const RectTransform* rt, const GameObject& g, const UiRect& parent, Vec2 parentUnit,
                  Vec2& unit) {
    Vec3 lp = g.localPosition();
    Vec3 ls = g.localScale();
    Vec2 scale{ls.x, ls.y};
    // The element's own scale is left out of its offset; it affects the rect's size and, through
    // unit, what lies inside.
    Vec2 offset = Vec2{lp.x, lp.y} * parentUnit;
    unit = parentUnit * scale;

    Vec2 pos, size, pivot;
    if (!rt || rt->stretch) {
        // Fill the parent, `size` in from each side, moved by the offset.
        Vec2 inset = rt ? rt->size * parentUnit : Vec2{0.0f};
        pos = Vec2{parent.x, parent.y} + inset + offset;
        size = Vec2{parent.width, parent.height} - inset * 2.0f;
        // Insets larger than half the parent would turn the size negative, so it stops at zero.
        size = glm::max(size, Vec2{0.0f});
        pivot = rt ? rt->pivot : Vec2{0.5f};
    } else {
        Vec2 anchorPoint = Vec2{parent.x, parent.y} + rt->anchor * Vec2{parent.width, parent.height};
        size = glm::max(rt->size * parentUnit, Vec2{0.0f});
        pivot = rt->pivot;
        // Puts the pivot on the anchor point plus offset: in a 200 wide parent at 0, anchor and
        // pivot 0.5 with width 50 give x = 100 - 25 = 75.
        pos = anchorPoint + offset - pivot * size;
    }
    // Local scale grows or shrinks the rect about its pivot.
    Vec2 pivotPoint = pos + pivot * size;
    Vec2 scaled = size * scale;
    // The pivot point stays put: that 50 wide rect at 75 scaled by 2 becomes 100 wide and starts
    // at 50.
    Vec2 origin = pivotPoint - pivot * scaled;
    // A negative scale mirrors; the rect itself stays well formed.
    if (scaled.x < 0) {
        // With pivot 0 at x = 100, width 50 and scale -1 the rect runs left, so it becomes x = 50,
        // width 50.
        origin.x += scaled.x;
        scaled.x = -scaled.x;
    }
    if (scaled.y < 0) {
        origin.y += scaled.y;
        scaled.y = -scaled.y;
    }
    return {origin.x, origin.y, scaled.x, scaled.y};
}

namespace {

bool hasCanvasAbove(const GameObject* g) {
    // Starts at the parent, so a canvas does not count itself; a nested one is laid out as an
    // ordinary element of the outer canvas.
    for (const GameObject* p = g->parent(); p; p = p->parent())
        if (auto* c = p->getComponent<Canvas>(); c && c->enabled()) return true;
    return false;
}

void addChildren(UiLayout& out, int parentIndex) {
    // Copy the parent's data: elements may reallocate while we add.
    const UiElement parent = out.elements[static_cast<size_t>(parentIndex)];
    for (GameObject* ch : parent.object->children()) {
        if (!ch->activeSelf() || ch->isDestroying()) continue;
        UiElement e;
        e.object = ch;
        e.parent = parentIndex;
        e.canvas = parent.canvas;
        e.rectTransform = ch->getComponent<RectTransform>();
        e.rect = layoutRect(e.rectTransform, *ch, parent.rect, parent.unit, e.unit);
        int idx = static_cast<int>(out.elements.size());
        // Added before its own children, which puts parents ahead of them in drawing order and
        // keeps parent indices lower.
        out.elements.push_back(e);
        out.index[ch] = idx;
        addChildren(out, idx);
    }
}

}  // namespace

std::vector<Canvas*> rootCanvases(const Engine& engine) {
    std::vector<Canvas*> roots;
    for (Canvas* c : engine.findObjectsOfType<Canvas>())
        if (!hasCanvasAbove(c->gameObject())) roots.push_back(c);
    return roots;
}

UiLayout layoutUi(const Engine& engine, Vec2 screen) {
    return layoutCanvases(rootCanvases(engine), screen);
}

UiLayout layoutCanvases(std::vector<Canvas*> roots, Vec2 screen) {
    UiLayout out;
    out.screen = screen;
    // Stable, so canvases with equal sort orders keep the order they came in.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    for (Canvas* c : roots) {
        UiCanvas uc;
        uc.canvas = c;
        uc.scale = canvasScale(*c, screen);
        uc.first = static_cast<int>(out.elements.size());
        uc.sortOrder = c->sortOrder;
        UiElement e;
        e.object = c->gameObject();
        e.rect = {0, 0, screen.x, screen.y};
        e.unit = Vec2{uc.scale};
        e.canvas = static_cast<int>(out.canvases.size());
        out.index[e.object] = uc.first;
        out.elements.push_back(e);
        out.canvases.push_back(uc);
        addChildren(out, uc.first);
        // The range can be closed only after the recursion; back() is still this canvas because
        // addChildren adds elements, not canvases.
        out.canvases.back().end = static_cast<int>(out.elements.size());
    }
    return out;
}

bool relayoutInPlace(UiLayout& layout, Vec2 screen) {
    // Checked for all canvases before anything is written, so a refusal leaves the layout
    // untouched.
    for (const UiCanvas& uc : layout.canvases)
        if (uc.canvas->sortOrder != uc.sortOrder) return false;
    layout.screen = screen;
    for (UiCanvas& uc : layout.canvases) {
        uc.scale = canvasScale(*uc.canvas, screen);
        UiElement& root = layout.elements[static_cast<size_t>(uc.first)];
        root.rect = {0, 0, screen.x, screen.y};
        root.unit = Vec2{uc.scale};
        // Parents come before their children, so each parent is already done.
        for (int i = uc.first + 1; i < uc.end; ++i) {
            UiElement& e = layout.elements[static_cast<size_t>(i)];
            const UiElement& parent = layout.elements[static_cast<size_t>(e.parent)];
            e.rect = layoutRect(e.rectTransform, *e.object, parent.rect, parent.unit, e.unit);
        }
    }
    return true;
}

}  // namespace hc
