#pragma once
// The scene drawn each frame: cameras, the sun, fog and every visible mesh renderer turned
// into the renderer's RenderList, then the UI over it. Windowed runs only; headless runs
// never create it (or any GL).
//
// Handedness: scene objects look along +Z with +X to their right, so the scene's frame is
// the mirror image of the renderer's (whose cameras look down -Z with +X to the right).
// Everything is handed over reflected through the XY plane, with meshes uploaded reflected
// to match, so turning right on the keyboard turns right on screen and nothing draws
// inside out.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/render/renderer.hpp"

namespace hc {

class UiRenderer;
class UiPainter;
class UiSystem;
class MeshRenderer;
struct MaterialDesc;

class RenderSystem : public Subsystem {
  public:
    // `ui` null: no UI pass. The renderer (and UI renderer) must outlive this.
    RenderSystem(Engine& engine, Renderer& renderer, UiRenderer* ui = nullptr);
    ~RenderSystem() override;

    // Step 7 of the frame: draws the scene and the UI, writes pending screen captures,
    // then presents.
    void endFrame() override;
    void dump(Json& out) override;

    // What endFrame draws, without drawing it.
    RenderList buildList();
    // Draws the scene and the UI into the back buffer (no captures, no present).
    FrameStats draw();

    // Called after each frame is drawn (the window's buffer swap).
    void setPresent(std::function<void()> present) { present_ = std::move(present); }
    // Off: frames are simulated but only drawn when a capture waits (scripted runs that want
    // shots at a few moments, at the speed of a headless run).
    void setDrawing(bool on) { drawing_ = on; }
    bool drawing() const { return drawing_; }
    const FrameStats& lastStats() const { return stats_; }

    // Cached GPU copies (tests and the dump).
    size_t cachedMeshes() const;
    size_t cachedTextures() const { return textures_.size(); }

  private:
    struct MeshEntry {
        std::shared_ptr<const Mesh> source;  // what the ids were made from
        MeshId reflected;                    // for ordinary items
        MeshId plain;                        // for billboards, which the renderer turns itself
        uint64_t checkedFrame = 0;
    };
    struct TextureEntry {
        std::shared_ptr<const RgbaImage> source;
        TextureId id;
        uint64_t checkedFrame = 0;
    };

    MeshId meshFor(const std::string& name, bool billboard);
    TextureId textureFor(const std::string& name);
    void convertMaterial(const MaterialDesc& d, Material& out);
    void writeCaptures();

    Engine& engine_;
    Renderer& renderer_;
    UiRenderer* uiRenderer_ = nullptr;
    std::unique_ptr<UiPainter> painter_;
    UiSystem* attachedUi_ = nullptr;
    std::map<std::string, MeshEntry> meshes_;
    std::map<std::string, TextureEntry> textures_;
    std::set<std::string> reported_;  // unknown asset names already logged
    std::deque<Material> materials_;  // this frame's; DrawItems point into it
    std::function<void()> present_;
    FrameStats stats_;
    int textureLimit_ = -1;
    uint64_t frame_ = 0;
    bool drawing_ = true;
};

// The screen capture entry point. The file is written after the frame in which it was
// asked for has been drawn; relative names go to screenshotDirectory(). Without a render
// system (headless) requests are dropped with a log line.
class ScreenCapture {
  public:
    static void captureScreenshot(const std::string& file);
    // $XDG_PICTURES_DIR/housecat, else ~/Pictures/housecat, else the XDG data directory's
    // housecat/screenshots. Empty when there is no home directory.
    static std::string screenshotDirectory();
    // A fresh "housecat-YYYYMMDD-HHMMSS(-N).png" path in screenshotDirectory().
    static std::string nextScreenshotPath();
    // Paths written so far by this process (newest last) and requests still waiting.
    static const std::vector<std::string>& written();
    static size_t pending();
    static void reset();
};

}  // namespace hc
