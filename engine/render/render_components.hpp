#pragma once
// Scene components the renderer draws: mesh renderers with materials, cameras, the sun,
// plus the global render and quality settings. Headless they are plain state.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"

namespace hc {

struct Bounds;
struct Mesh;
struct RgbaImage;

// Named CPU-side assets, made by code (content) or loaded; the render system uploads them.
class MeshLibrary {
  public:
    // Built-ins: "box", "sphere", "capsule", "cylinder", "cone", "plane", "quad", "torus".
    static void add(const std::string& name, std::shared_ptr<const Mesh> mesh);
    // A maker runs on first use of the name.
    static void addMaker(const std::string& name, std::function<std::shared_ptr<const Mesh>()> make);
    static std::shared_ptr<const Mesh> get(const std::string& name);  // null when unknown
    static bool has(const std::string& name);
    // The box of a named mesh known without making it (worked out when the game was built).
    // Adding a mesh or a maker under the name forgets it.
    static void addBounds(const std::string& name, const Bounds& box);
    // The known box, else the made mesh's; an empty box when the name is unknown.
    static Bounds bounds(const std::string& name);
};

class TextureLibrary {
  public:
    static void add(const std::string& name, std::shared_ptr<const RgbaImage> image);
    static void addMaker(const std::string& name, std::function<std::shared_ptr<const RgbaImage>()> make);
    static std::shared_ptr<const RgbaImage> get(const std::string& name);  // null when unknown
    static bool has(const std::string& name);
};

// Material state as scene data: texture slots hold texture names.
struct MaterialDesc {
    Color color{1, 1, 1, 1};
    std::string mainTexture;
    std::map<std::string, std::string> textures;  // "_BlendTex1", "_BlendTex2", ...
    bool smooth = false;                          // flat shading by default: the low-poly look
    bool unlit = false;
    bool transparent = false;

    void setTexture(const std::string& slot, const std::string& texture);  // "_MainTex" is the main one
    std::string texture(const std::string& slot) const;
    bool operator==(const MaterialDesc&) const = default;
};

template <>
struct FieldCodec<MaterialDesc> {
    static void read(MaterialDesc& m, const Json& j, FieldReader& r);
    static Json write(const MaterialDesc& m);
    static void remap(MaterialDesc&, const RemapFn&) {}
};

class MeshRenderer : public Component {
  public:
    std::string mesh = "box";
    MaterialDesc material;
    bool castShadows = true;
    bool receiveShadows = true;
    int billboard = 0;  // 0 none, 1 facing the camera, 2 upright facing the camera
    int layer = 1;      // bit mask matched against camera culling masks
    // Draw with another renderer's material (the parts of a cat share its body's skin).
    Ref<MeshRenderer> materialFrom;

    // The material actually drawn: materialFrom's when set and alive, else the own one.
    const MaterialDesc& effectiveMaterial() const {
        const MeshRenderer* m = materialFrom.get();
        return m && m != this ? m->material : material;
    }

    // A scene-shared material by name would be overkill here: each renderer owns its copy.
    MaterialDesc& mat() { return material; }
    static void reflect(TypeBuilder<MeshRenderer>& t);
};

class Camera : public Component {
  public:
    float fieldOfView = 60.0f;
    float nearClip = 0.1f;
    float farClip = 300.0f;
    float depth = 0;
    int clearFlags = 0;  // 0 colour and depth, 1 depth only
    Color backgroundColor{0.53f, 0.72f, 0.86f, 1};
    Vec4 viewport{0, 0, 1, 1};
    int cullingMask = -1;

    // The enabled camera tagged "MainCamera" (first found).
    static Camera* main();
    static void reflect(TypeBuilder<Camera>& t);
};

class Light : public Component {
  public:
    Color color{1.0f, 0.96f, 0.88f, 1};
    float intensity = 1.0f;
    bool shadows = true;
    float shadowStrength = 0.85f;
    static void reflect(TypeBuilder<Light>& t);
};

// Scene-wide look, set by a RenderSettings component in the scene (last enabled wins) or code.
struct RenderSettingsState {
    bool fog = false;
    Color fogColor{0.75f, 0.82f, 0.9f, 1};
    int fogMode = 0;  // 0 linear, 1 exponential, 2 exponential squared
    float fogStart = 15, fogEnd = 80, fogDensity = 0.02f;
    Color ambient{0.42f, 0.45f, 0.52f, 1};
};
class RenderSettings : public Component {
  public:
    bool fog = false;
    Color fogColor{0.75f, 0.82f, 0.9f, 1};
    int fogMode = 0;
    float fogStart = 15, fogEnd = 80, fogDensity = 0.02f;
    Color ambient{0.42f, 0.45f, 0.52f, 1};

    void onEnable() override;  // applies this scene's look
    static RenderSettingsState& current();
    static void reflect(TypeBuilder<RenderSettings>& t);
};

// Quality level 0..5 with presets: shadow distance and resolution, level-of-detail bias and
// master texture limit (0 full, 1 half, 2 quarter resolution).
class QualitySettings {
  public:
    static int level();
    static void setLevel(int level);
    static int count() { return 6; }
    static float shadowDistance();
    static void setShadowDistance(float d);
    static int shadowResolution();
    static float lodBias();
    static void setLodBias(float b);
    static int masterTextureLimit();
    static void setMasterTextureLimit(int limit);
};

// Something other than mesh renderers that puts meshes into the frame (a subsystem such as
// the particles): the render system asks every subsystem that is one, once a frame.
struct ExtraDraw {
    std::string mesh;
    Mat4 model{1.0f};  // scene world space
    Color color{1, 1, 1, 1};
    bool unlit = false;
};
class DrawSource {
  public:
    virtual ~DrawSource() = default;
    virtual void collectDraws(std::vector<ExtraDraw>& out) const = 0;
};

void registerRenderTypes();

}  // namespace hc
