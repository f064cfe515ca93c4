#pragma once
// The 3D scene renderer. Each frame the engine hands it a plain RenderList (cameras, one
// directional light, ambient, fog, draw items); it owns the GPU copies of meshes and
// textures, named by generational ids that read as dead once released.
//
// Colours everywhere here (materials, vertex colours, light, ambient, fog, clear) are
// display (sRGB) values as an artist picks them; lighting happens in linear space and the
// result is encoded back for the screen.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/image.hpp"
#include "engine/render/mesh.hpp"

namespace hc {

class Window;

struct MeshId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 is never a live mesh
    bool valid() const { return generation != 0; }
    bool operator==(const MeshId&) const = default;
};

struct TextureId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool valid() const { return generation != 0; }
    bool operator==(const TextureId&) const = default;
};

enum class TextureFilter { Nearest, Linear };
enum class TextureWrap { Repeat, Clamp };

struct TextureOptions {
    bool mipmaps = true;
    // Colour images are sRGB. Turn off for data that must reach the shader unchanged.
    bool srgb = true;
    TextureFilter filter = TextureFilter::Linear;
    TextureWrap wrap = TextureWrap::Repeat;
};

struct TextureInfo {
    glm::ivec2 size{0};       // as uploaded
    glm::ivec2 drawnSize{0};  // after the master texture limit
    int mipLevels = 1;
    bool srgb = true;
};

enum class Shading { Flat, Smooth };

struct Material {
    glm::vec4 color{1.0f};
    TextureId mainTexture;  // none: plain colour
    // Named extra slots. "_BlendTex1" and "_BlendTex2" are laid over the main texture in
    // that order, each through its own alpha; other names are kept but not drawn.
    std::vector<std::pair<std::string, TextureId>> textures;
    Shading shading = Shading::Flat;
    bool unlit = false;
    bool transparent = false;  // blended by alpha, drawn after opaque things, far to near

    // "_MainTex" names the main texture. An invalid id clears the slot.
    void setTexture(std::string_view slot, TextureId texture);
    TextureId texture(std::string_view slot) const;
};

// Billboards keep their position and scale but turn to the camera drawing them.
enum class Billboard { None, Facing, Upright };

struct DrawItem {
    MeshId mesh;
    const Material* material = nullptr;  // null: plain white, lit
    glm::mat4 model{1.0f};
    bool castShadows = true;
    bool receiveShadows = true;
    Billboard billboard = Billboard::None;
    uint32_t layer = 1;  // drawn by cameras whose cullingMask has any of these bits
};

enum class Projection { Perspective, Orthographic };
enum class ClearMode { ColorAndDepth, DepthOnly, None };

struct CameraView {
    glm::mat4 view{1.0f};  // world to camera; the camera looks down its -z
    Projection projection = Projection::Perspective;
    float fovY = 60.0f;      // degrees, perspective
    float orthoSize = 5.0f;  // half the view height in world units, orthographic
    float nearPlane = 0.1f;
    float farPlane = 500.0f;
    glm::vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};  // normalized x, y, width, height; origin bottom-left
    ClearMode clear = ClearMode::ColorAndDepth;
    glm::vec4 clearColor{0.53f, 0.72f, 0.86f, 1.0f};
    float depth = 0.0f;  // cameras draw in increasing depth; later ones draw over earlier ones
    uint32_t cullingMask = ~0u;
};

struct DirectionalLight {
    glm::vec3 direction{-0.4f, -1.0f, -0.3f};  // the way the light travels
    glm::vec3 color{1.0f, 0.96f, 0.88f};
    float intensity = 1.0f;
    bool shadows = true;
    float shadowDistance = 40.0f;  // from the camera; nothing beyond casts or receives
    int shadowResolution = 2048;   // shadow map side in texels
    float shadowStrength = 0.85f;  // 0 none .. 1 full
};

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct Fog {
    bool enabled = false;
    FogMode mode = FogMode::Linear;
    glm::vec3 color{0.75f, 0.82f, 0.9f};
    float start = 15.0f;    // linear
    float end = 80.0f;      // linear
    float density = 0.02f;  // exponential modes
};

struct RenderList {
    std::vector<CameraView> cameras;
    bool lightEnabled = true;
    DirectionalLight light;
    glm::vec3 ambient{0.42f, 0.45f, 0.52f};
    Fog fog;
    std::vector<DrawItem> items;
};

struct FrameStats {
    int cameras = 0;
    int drawCalls = 0;
    int shadowDrawCalls = 0;
    int shadowMapsKept = 0;     // cameras that used the last frame's shadow map as it was
    int shadowMapsPatched = 0;  // cameras that redrew the kept map only where casters moved
    int64_t triangles = 0;
    int culled = 0;   // outside a camera's view
    int skipped = 0;  // dead or invalid mesh ids
};

class Renderer {
  public:
    // Draws into `window`, which must outlive it. Null and `error` filled when the shaders
    // do not build on this driver.
    static std::unique_ptr<Renderer> create(Window& window, std::string& error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // A mesh with no triangles, an index past its vertices or a non-finite position is
    // refused: an invalid id comes back and the reason is logged.
    MeshId uploadMesh(const Mesh& mesh);
    bool updateMesh(MeshId id, const Mesh& mesh);
    void releaseMesh(MeshId id);
    bool alive(MeshId id) const;
    Bounds meshBounds(MeshId id) const;

    // From RGBA8 pixels (rows top to bottom; v = 0 is the image's bottom row).
    TextureId createTexture(const RgbaImage& image, const TextureOptions& options = {});
    bool updateTexture(TextureId id, const RgbaImage& image);  // same size and options
    void releaseTexture(TextureId id);
    bool alive(TextureId id) const;
    std::optional<TextureInfo> textureInfo(TextureId id) const;

    // Master texture limit: 0 full, 1 half, 2 quarter resolution, applied at once to every
    // mipmapped texture (textures without mipmaps, such as UI atlases, stay sharp).
    void setTextureLimit(int limit);
    int textureLimit() const;

    // The path for a rasteriser that runs on the CPU (on by itself when the window's renderer is
    // one): one bilinear shadow compare per pixel instead of four; a shadow map drawn over a
    // somewhat wider box and kept from frame to frame until the view leaves that box, the light
    // turns, or a caster in it moves (by half a shadow texel or more), changes shape, comes or
    // goes; and the same shading with cheaper arithmetic. The quality level's shadow distance and
    // resolution hold either way. False (and `error`) when the driver cannot build its shader.
    bool setSoftwarePath(bool on, std::string& error);
    bool softwarePath() const;

    // Draws every camera of the list into the window's back buffer. A list without cameras
    // draws (and clears) nothing.
    FrameStats render(const RenderList& list);

    // The back buffer as drawn so far this frame (call before Window::swap), top row first.
    RgbaImage readPixels() const;
    // readPixels into a PNG; empty string on success, else the reason.
    std::string screenshot(const std::string& path) const;
    void finish() const;
    glm::ivec2 targetSize() const;

    // GL name of a texture, for the UI renderer in this module. 0 when dead.
    unsigned nativeTexture(TextureId id) const;

  private:
    Renderer();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hc
