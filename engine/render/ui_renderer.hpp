#pragma once
// Screen-space 2D drawing for the UI: coloured and rounded rects, images, sprites from a
// run-time atlas (with horizontal, vertical and radial fill) and text. Calls between
// begin() and end() are drawn in call order, over whatever the scene renderer drew.
//
// Coordinates are pixels with the origin at the bottom-left (see Rect). Colours are
// display (sRGB) values and blend as such, which is what UI artwork expects.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/render/image.hpp"
#include "engine/render/rect.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text.hpp"

namespace hc {

struct SpriteId {
    uint32_t index = 0;  // 0 is no sprite
    bool valid() const { return index != 0; }
    bool operator==(const SpriteId&) const = default;
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
// Horizontal fills grow from Left or Right, vertical from Bottom or Top; radial fills
// start at the given side's midpoint (Top is twelve o'clock).
enum class FillOrigin { Left, Right, Bottom, Top };

struct Fill {
    FillMethod method = FillMethod::None;
    float amount = 1.0f;  // 0..1
    FillOrigin origin = FillOrigin::Left;
    bool clockwise = true;  // radial
};

struct UiStats {
    int batches = 0;
    int triangles = 0;
};

class UiRenderer {
  public:
    // Draws with `renderer`'s context; the renderer must outlive it. `fonts` null: the
    // default font chain.
    static std::unique_ptr<UiRenderer> create(Renderer& renderer, std::string& error,
                                              std::unique_ptr<FontLibrary> fonts = nullptr);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    FontLibrary& fonts();

    // Packs a named image into the sprite atlas (a later image under the same name
    // replaces it). Invalid or oversized images are refused with a log line.
    SpriteId addSprite(std::string_view name, const RgbaImage& image);
    SpriteId findSprite(std::string_view name) const;
    glm::ivec2 spriteSize(SpriteId id) const;

    void begin(glm::ivec2 screenSize);
    void rect(const Rect& r, const glm::vec4& color, float cornerRadius = 0.0f);
    void image(const Rect& r, TextureId texture, const glm::vec4& color = glm::vec4(1.0f),
               const glm::vec4& uv = {0.0f, 0.0f, 1.0f, 1.0f});  // uv min xy, max zw
    void sprite(const Rect& r, SpriteId id, const glm::vec4& color = glm::vec4(1.0f), const Fill& fill = {});
    void text(const Rect& r, std::string_view utf8, const TextStyle& style);
    TextMetrics measureText(std::string_view utf8, const TextStyle& style, float maxWidth = 0.0f);
    // Nested clip rects intersect; drawing outside the innermost is cut.
    void pushClip(const Rect& r);
    void popClip();
    UiStats end();

  private:
    UiRenderer();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hc
