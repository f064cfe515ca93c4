/*
 * Turns the active scene objects into a RenderList, mirrored into the renderer's frame, draws it
 * with the UI on top, then writes waiting screenshots and presents. endFrame drives this through
 * draw, which calls buildList, and then writeCaptures. GPU copies of library meshes and textures
 * are cached by name and compared with the library at most once per built list. ScreenCapture only
 * queues paths in a process-wide list, which the next endFrame empties, so a request made during a
 * frame gets that frame's finished picture.
 */
#include "engine/render/render_system.hpp"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.hpp"
#include "engine/render/render_components.hpp"
#include "engine/render/ui_renderer.hpp"
#include "engine/ui/ui_painter.hpp"
#include "engine/ui/ui_system.hpp"

namespace hc {

namespace {

// Reflection through the XY plane: the scene's frame into the renderer's.
const glm::mat4 kMirror = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));

// A change of basis: the right-hand mirror undoes the one baked into the uploaded vertices, and
// the left-hand one mirrors the result. A translation of (1, 2, 3) becomes (1, 2, -3). With two
// mirrors the determinant keeps its sign, so the winding fixed in reflectedMesh stays right.
glm::mat4 mirrored(const glm::mat4& m) {
    return kMirror * m * kMirror;
}

// The mesh as it lies in the reflected frame, still wound counter-clockwise from outside.
Mesh reflectedMesh(const Mesh& m) {
    Mesh out = m;
    for (Vertex& v : out.vertices) {
        v.position.z = -v.position.z;
        v.normal.z = -v.normal.z;
    }
    // Mirroring reverses the winding, and swapping two corners turns it back: (0, 1, 2) becomes
    // (0, 2, 1). The bound leaves an incomplete last triangle untouched.
    for (size_t i = 0; i + 2 < out.indices.size(); i += 3) std::swap(out.indices[i + 1], out.indices[i + 2]);
    return out;
}

glm::vec3 rgb(const Color& c) {
    return {c.r, c.g, c.b};
}
glm::vec4 rgba(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

// pending holds paths waiting for a drawn frame; written holds those saved successfully, in order.
struct CaptureState {
    std::vector<std::string> pending;
    std::vector<std::string> written;
};
CaptureState& captures() {
    static CaptureState s;
    return s;
}

// Unset and empty variables both give an empty string, so callers need one test.
std::string envOr(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string();
}

}  // namespace

RenderSystem::RenderSystem(Engine& engine, Renderer& renderer, UiRenderer* ui)
    : engine_(engine), renderer_(renderer), uiRenderer_(ui) {
    if (uiRenderer_) painter_ = std::make_unique<UiPainter>(*uiRenderer_);
}

RenderSystem::~RenderSystem() {
    for (auto& [name, e] : meshes_) {
        renderer_.releaseMesh(e.reflected);
        renderer_.releaseMesh(e.plain);
    }
    for (auto& [name, e] : textures_) renderer_.releaseTexture(e.id);
}

size_t RenderSystem::cachedMeshes() const {
    size_t n = 0;
    // Counts uploads, not names: a mesh drawn both as an ordinary item and as a billboard counts
    // twice, one that failed to upload not at all.
    for (auto& [name, e] : meshes_) n += (e.reflected.valid() ? 1 : 0) + (e.plain.valid() ? 1 : 0);
    return n;
}

MeshId RenderSystem::meshFor(const std::string& name, bool billboard) {
    MeshEntry& e = meshes_[name];
    // buildList raises frame_ before anything is looked up, so a new entry, with checkedFrame 0,
    // is always checked on its first use.
    if (e.checkedFrame != frame_) {
        // Once a frame per name: content may replace a library mesh at run time.
        e.checkedFrame = frame_;
        std::shared_ptr<const Mesh> src = MeshLibrary::get(name);
        // A replacement is noticed by pointer. The entry holds on to its source, so a new mesh
        // cannot turn up at the same address and be taken for the old one.
        if (src != e.source) {
            renderer_.releaseMesh(e.reflected);
            renderer_.releaseMesh(e.plain);
            e.reflected = e.plain = {};
            e.source = std::move(src);
            // A new mesh gets its own upload attempt even if the last one under this name failed.
            reported_.erase("upload:" + name);
            if (!e.source && reported_.insert("mesh:" + name).second)
                log::warn("render: no mesh \"{}\" in the mesh library; its renderers draw nothing", name);
        }
    }
    if (!e.source) return {};
    MeshId& id = billboard ? e.plain : e.reflected;
    // Each form is uploaded when first drawn, so a mesh never used as a billboard has no plain
    // copy.
    if (!id.valid() && !reported_.count("upload:" + name)) {
        id = billboard ? renderer_.uploadMesh(*e.source) : renderer_.uploadMesh(reflectedMesh(*e.source));
        // The renderer logs why; ask again only when the library hands over a new mesh.
        if (!id.valid()) reported_.insert("upload:" + name);
    }
    return id;
}

// An empty name means no texture. createTexture runs only when the library's image changes, so a
// failed one is not tried again each frame.
TextureId RenderSystem::textureFor(const std::string& name) {
    if (name.empty()) return {};
    TextureEntry& e = textures_[name];
    if (e.checkedFrame != frame_) {
        e.checkedFrame = frame_;
        std::shared_ptr<const RgbaImage> src = TextureLibrary::get(name);
        if (src != e.source) {
            renderer_.releaseTexture(e.id);
            e.id = {};
            e.source = std::move(src);
            if (!e.source) {
                if (reported_.insert("texture:" + name).second)
                    log::warn("render: no texture \"{}\" in the texture library; drawing without it", name);
            } else {
                e.id = renderer_.createTexture(*e.source);
            }
        }
    }
    return e.id;
}

void RenderSystem::convertMaterial(const MaterialDesc& d, Material& m) {
    m.color = rgba(d.color);
    m.mainTexture = textureFor(d.mainTexture);
    // The slots are rebuilt from scratch, and those whose texture has no valid id are left out.
    m.textures.clear();
    for (auto& [slot, tex] : d.textures)
        if (TextureId t = textureFor(tex); t.valid()) m.textures.emplace_back(slot, t);
    m.shading = d.smooth ? Shading::Smooth : Shading::Flat;
    m.unlit = d.unlit;
    m.transparent = d.transparent;
}

RenderList RenderSystem::buildList() {
    ++frame_;
    RenderList list;
    // Items point into materials_, so a RenderList is good only until the next buildList. The
    // container is a deque because emplace_back leaves its existing elements in place, where a
    // growing vector would move them.
    materials_.clear();

    const RenderSettingsState& rs = RenderSettings::current();
    list.ambient = rgb(rs.ambient);
    list.fog.enabled = rs.fog;
    list.fog.mode = rs.fogMode == 1   ? FogMode::Exponential
                    : rs.fogMode == 2 ? FogMode::ExponentialSquared
                                      : FogMode::Linear;
    list.fog.color = rgb(rs.fogColor);
    list.fog.start = rs.fogStart;
    list.fog.end = rs.fogEnd;
    list.fog.density = rs.fogDensity;

    const int limit = QualitySettings::masterTextureLimit();
    // textureLimit_ starts at -1, which no quality setting yields, so the first list always passes
    // the limit on. This comes before the walk below, which may create textures.
    if (limit != textureLimit_) {
        renderer_.setTextureLimit(limit);
        textureLimit_ = limit;
    }

    bool haveLight = false;
    list.lightEnabled = false;
    engine_.forEachObject(
        [&](GameObject* g) {
            if (!g->activeInHierarchy()) return;
            for (const auto& comp : g->components()) {
                Component* c = comp.get();
                if (!c->enabled() || g->isDestroying()) continue;
                if (auto* mr = dynamic_cast<MeshRenderer*>(c)) {
                    const bool bb = mr->billboard != 0;
                    MeshId id = meshFor(mr->mesh, bb);
                    if (!id.valid()) continue;
                    Material& mat = materials_.emplace_back();
                    convertMaterial(mr->effectiveMaterial(), mat);
                    DrawItem item;
                    item.mesh = id;
                    item.material = &mat;
                    item.model = mirrored(g->localToWorld());
                    item.castShadows = mr->castShadows;
                    item.receiveShadows = mr->receiveShadows;
                    item.billboard = mr->billboard == 1   ? Billboard::Facing
                                     : mr->billboard == 2 ? Billboard::Upright
                                                          : Billboard::None;
                    item.layer = static_cast<uint32_t>(mr->layer);
                    list.items.push_back(item);
                } else if (auto* cam = dynamic_cast<Camera*>(c)) {
                    // The camera's pose without its scale, which would skew the view.
                    const glm::mat4 world = glm::translate(glm::mat4(1.0f), g->position()) *
                                            glm::mat4_cast(glm::normalize(g->rotation()));
                    CameraView v;
                    // The view is the inverse of the camera's pose, mirrored first so that it
                    // shares a frame with the mirrored models.
                    v.view = glm::inverse(mirrored(world));
                    v.fovY = cam->fieldOfView;
                    v.nearPlane = cam->nearClip;
                    v.farPlane = cam->farClip;
                    v.viewport = cam->viewport;
                    v.clear = cam->clearFlags == 1 ? ClearMode::DepthOnly : ClearMode::ColorAndDepth;
                    v.clearColor = rgba(cam->backgroundColor);
                    v.depth = cam->depth;
                    // The default mask of -1 becomes 0xFFFFFFFF, every bit set, and so matches
                    // every layer bit.
                    v.cullingMask = static_cast<uint32_t>(cam->cullingMask);
                    list.cameras.push_back(v);
                } else if (auto* light = dynamic_cast<Light*>(c); light && !haveLight) {
                    // The first enabled light met in the walk is the one used; later ones are
                    // ignored.
                    haveLight = true;
                    list.lightEnabled = true;
                    DirectionalLight& l = list.light;
                    const Vec3 f = g->forward();
                    // A direction is mirrored by turning its z round: (0, -1, 1) becomes (0, -1,
                    // -1).
                    l.direction = {f.x, f.y, -f.z};
                    l.color = rgb(light->color);
                    l.intensity = light->intensity;
                    l.shadows = light->shadows;
                    l.shadowStrength = light->shadowStrength;
                    // Shadow distance and resolution come from the quality settings, not from the
                    // light.
                    l.shadowDistance = QualitySettings::shadowDistance();
                    l.shadowResolution = QualitySettings::shadowResolution();
                }
            }
        },
        false);
    std::vector<ExtraDraw> extras;
    for (const auto& sub : engine_.subsystems())
        if (const auto* source = dynamic_cast<const DrawSource*>(sub.get())) source->collectDraws(extras);
    for (const ExtraDraw& x : extras) {
        MeshId id = meshFor(x.mesh, false);
        if (!id.valid()) continue;
        MaterialDesc desc;
        desc.color = x.color;
        desc.unlit = x.unlit;
        // The small margin keeps an alpha that is 1 but for rounding opaque; 0.5 is drawn as
        // transparent.
        desc.transparent = x.color.a < 0.999f;
        Material& mat = materials_.emplace_back();
        convertMaterial(desc, mat);
        DrawItem item;
        item.mesh = id;
        item.material = &mat;
        item.model = mirrored(x.model);
        item.castShadows = false;
        list.items.push_back(item);
    }
    if (list.cameras.empty()) {
        // Nothing looks at the scene (a screen made only of UI): a black frame under the UI
        // rather than whatever the last frame left in the buffer.
        CameraView blank;
        // A mask of 0 shares no bit with any layer, so this camera only clears.
        blank.cullingMask = 0;
        blank.clearColor = {0, 0, 0, 1};
        list.cameras.push_back(blank);
    }
    return list;
}

FrameStats RenderSystem::draw() {
    RenderList list = buildList();
    stats_ = renderer_.render(list);
    if (painter_) {
        if (auto* ui = engine_.subsystem<UiSystem>()) {
            // Attaches once per UI system rather than on each frame; another UiSystem object is
            // attached when it first appears.
            if (ui != attachedUi_) {
                painter_->attach(*ui);
                attachedUi_ = ui;
            }
            painter_->paint(ui->drawList());
        }
    }
    return stats_;
}

void RenderSystem::writeCaptures() {
    auto& cs = captures();
    if (cs.pending.empty()) return;
    std::vector<std::string> files;
    // The queue is emptied before writing, so a shot that fails is logged and not tried again on
    // the next frame.
    files.swap(cs.pending);
    for (const std::string& file : files) {
        std::error_code ec;
        const std::filesystem::path p(file);
        // The error code keeps this from throwing. Its value is not looked at, since a missing
        // folder shows up as a failed screenshot below.
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
        const std::string err = renderer_.screenshot(file);
        if (err.empty()) {
            log::info("screenshot saved to {}", file);
            cs.written.push_back(file);
        } else {
            log::error("screenshot not saved: {}", err);
        }
    }
}

void RenderSystem::endFrame() {
    if (!drawing_ && captures().pending.empty()) return;
    draw();
    // Must come before present_: after a buffer swap the back buffer no longer reliably holds the
    // frame just drawn.
    writeCaptures();
    if (present_) present_();
}

void RenderSystem::dump(Json& out) {
    // The figures are those of the last drawn frame; with drawing off they can be older than the
    // scene.
    out["render"] = {{"cameras", stats_.cameras},        {"drawCalls", stats_.drawCalls},
                     {"triangles", stats_.triangles},    {"culled", stats_.culled},
                     {"cachedMeshes", cachedMeshes()},   {"cachedTextures", cachedTextures()},
                     {"screenshots", captures().written}};
}

// ---- screen capture ----

void ScreenCapture::captureScreenshot(const std::string& file) {
    Engine* e = Engine::current();
    if (!e || !e->subsystem<RenderSystem>()) {
        log::info("screen capture of \"{}\" skipped: nothing is drawn in this run", file);
        return;
    }
    std::filesystem::path p(file);
    if (file.empty()) p = nextScreenshotPath();
    // Absolute paths are used as given. If there is no folder, nextScreenshotPath gives a bare
    // file name, which also ends up here and is dropped with the warning.
    if (p.is_relative()) {
        const std::string dir = screenshotDirectory();
        if (dir.empty()) {
            log::warn("screen capture of \"{}\" skipped: no screenshot folder (HOME is not set)", file);
            return;
        }
        p = std::filesystem::path(dir) / p;
    }
    captures().pending.push_back(p.string());
}

std::string ScreenCapture::screenshotDirectory() {
    namespace fs = std::filesystem;
    if (std::string pics = envOr("XDG_PICTURES_DIR"); !pics.empty())
        return (fs::path(pics) / "housecat").string();
    const std::string home = envOr("HOME");
    std::error_code ec;
    // Pictures counts only if it already exists. The folders below it are not checked here, as
    // writeCaptures creates them. The error code makes an unreadable path count as absent instead
    // of throwing.
    if (!home.empty() && fs::is_directory(fs::path(home) / "Pictures", ec))
        return (fs::path(home) / "Pictures" / "housecat").string();
    if (std::string data = envOr("XDG_DATA_HOME"); !data.empty())
        return (fs::path(data) / "housecat" / "screenshots").string();
    if (!home.empty()) return (fs::path(home) / ".local" / "share" / "housecat" / "screenshots").string();
    return {};
}

std::string ScreenCapture::nextScreenshotPath() {
    namespace fs = std::filesystem;
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const fs::path dir(screenshotDirectory());
    std::error_code ec;
    // The stamp is exact to the second, so the first shot in a second has no suffix, the next gets
    // "-1" and then "-2".
    for (int n = 0;; ++n) {
        std::string name = std::string("housecat-") + stamp;
        if (n) name.append("-").append(std::to_string(n));
        name.append(".png");
        fs::path p = dir / name;
        bool queued = false;
        // Queued shots are not on disk yet, so the file check alone would give two requests in one
        // frame the same name.
        for (auto& q : captures().pending) queued = queued || q == p.string();
        if (!queued && !fs::exists(p, ec)) return p.string();
    }
}

const std::vector<std::string>& ScreenCapture::written() {
    return captures().written;
}

size_t ScreenCapture::pending() {
    return captures().pending.size();
}

void ScreenCapture::reset() {
    // Drops waiting requests as well as the record of written ones; files already saved stay on
    // disk.
    captures() = {};
}

}  // namespace hc
