#pragma once
// Canvas layout: a screen rect for every visible UI element, in the order they are drawn
// (later elements lie on top). Pure arithmetic over the scene, no window needed.
//
// Screen coordinates are pixels with the origin at the bottom-left, like the pointer.
#include <unordered_map>
#include <vector>

#include "engine/ui/widgets.hpp"

namespace hc {

struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;

    float right() const { return x + width; }
    float top() const { return y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool operator==(const UiRect&) const = default;
};

// Pixels per canvas unit: the screen against the reference resolution, blended between
// matching the width (0) and the height (1) in log space, so halfway between a wide and a
// tall screen stays balanced.
float canvasScale(const Canvas& canvas, Vec2 screen);

struct UiElement {
    GameObject* object = nullptr;  // good for this frame only
    UiRect rect;
    // Pixels per canvas unit inside this element: what its children's offsets and sizes and
    // its own font size are multiplied by (canvas scale times the local scales on the way).
    Vec2 unit{1.0f};
    int parent = -1;  // index of the parent element; -1 for a canvas
    int canvas = 0;   // index into UiLayout::canvases
    // The object's RectTransform (null: it fills its parent), as long as the elements are.
    const RectTransform* rectTransform = nullptr;
};

struct UiCanvas {
    Canvas* canvas = nullptr;
    float scale = 1.0f;
    int first = 0, end = 0;  // its elements, [first, end)
    int sortOrder = 0;       // the canvas's as it was laid out
};

struct UiLayout {
    Vec2 screen{0.0f};
    std::vector<UiCanvas> canvases;   // lowest sort order first
    std::vector<UiElement> elements;  // drawing order; every canvas is its own first element

    int indexOf(const GameObject* g) const;  // -1 when not laid out (hidden or not UI)
    const UiElement* find(const GameObject* g) const {
        int i = indexOf(g);
        return i < 0 ? nullptr : &elements[static_cast<size_t>(i)];
    }

    std::unordered_map<const GameObject*, int> index;
};

// Lays out every active canvas (an enabled Canvas with no canvas above it) of the loaded
// scenes. Canvases draw in increasing sort order (scene order among equals); inside one,
// parents before children and later siblings over earlier ones. Inactive objects and
// everything below them are left out. An object without a RectTransform fills its parent.
UiLayout layoutUi(const Engine& engine, Vec2 screen);
// The same in two halves: the active canvases in scene order, and their layout.
std::vector<Canvas*> rootCanvases(const Engine& engine);
UiLayout layoutCanvases(std::vector<Canvas*> roots, Vec2 screen);
// Lays `layout` out again in place, for the same elements: right while nothing was made,
// destroyed, moved in the hierarchy, switched or re-sorted since it was made (the caller
// knows; see GameObject::structureVersion). Returns false, leaving it as it was, when a
// canvas's sort order has changed, as the drawing order would then differ.
bool relayoutInPlace(UiLayout& layout, Vec2 screen);

// The rect of one element inside its parent's rect, `parentUnit` pixels per canvas unit.
// Sets `unit` to the pixels per canvas unit inside the element.
UiRect layoutRect(const RectTransform* rt, const GameObject& g, const UiRect& parent, Vec2 parentUnit,
                  Vec2& unit);

}  // namespace hc
