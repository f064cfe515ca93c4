#pragma once
// What the UI looks like this frame, as plain data: boxes, sprites with fill and text runs
// in drawing order. The window's UI painter hands it to the 2D renderer; tests read it.
#include <string>
#include <vector>

#include "engine/ui/layout.hpp"

namespace hc {

struct UiDrawItem {
    enum class Kind { Box, Sprite, Text };
    Kind kind = Kind::Box;
    UiRect rect;  // pixels, origin bottom-left
    Color color{1, 1, 1, 1};
    const GameObject* source = nullptr;  // the element that drew it; good for this frame only

    // Box and Sprite.
    float cornerRadius = 0;  // pixels; half the short side draws a circle or pill
    std::string sprite;      // Sprite only
    ImageFill fill = ImageFill::None;
    float fillAmount = 1;
    int fillOrigin = 0;  // see Image::fillOrigin
    bool fillClockwise = true;

    // Text.
    std::string text;
    float fontSize = 0;  // pixels
    TextAlign align = TextAlign::Center;
    bool wrap = false;
    bool bold = false;
    float outline = 0;  // outline width in pixels, 0 none
};

struct UiDrawList {
    Vec2 screen{0.0f};
    std::vector<UiDrawItem> items;
};

// Turns a layout into draw items: per element its image (tinted by its button's look),
// the default looks of buttons without an image, sliders, toggles and joystick areas,
// then its label; children after their parent.
UiDrawList buildDrawList(const UiLayout& layout);

}  // namespace hc
