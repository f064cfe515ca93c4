#pragma once
// Draws the UI's draw list with the 2D renderer, and supplies the sprites the game's
// screens name. Needs the window's GL context; everything else of the UI runs without.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/ui_renderer.hpp"
#include "engine/ui/draw_list.hpp"

namespace hc {

class UiSystem;

class UiPainter {
  public:
    // Adds the built-in sprites to `renderer`'s atlas (sprites added later under the same
    // names replace them).
    explicit UiPainter(UiRenderer& renderer);

    // Draws `list` over the frame drawn so far (call after the scene renderer).
    UiStats paint(const UiDrawList& list);
    // Lets `ui` measure labels with the renderer's fonts.
    void attach(UiSystem& ui);

    UiRenderer& renderer() { return r_; }

  private:
    SpriteId sprite(const std::string& name);

    UiRenderer& r_;
    SpriteId white_;
    std::set<std::string> missing_;  // sprite names already reported
};

// The sprites made by code: "White", "Circle", "Ring", "Rounded", "Star Center" (a won
// star), "Star Empty" (a star still to win), "Coin". White shapes take the image colour.
std::vector<std::string> builtinSpriteNames();
// An empty image for names that are not built in.
RgbaImage makeBuiltinSprite(std::string_view name);

// How a label's text is styled at `fontPixels`.
TextStyle labelStyle(const Label& label, float fontPixels);

}  // namespace hc
