/*
 * Holds the process-wide state behind the render components: meshes and textures by name, the
 * render settings in force and the quality preset, next to the material's JSON codec and the
 * components' field tables. An asset is stored either ready-made or as a maker that runs on the
 * first get, after which the result is kept. The stores are function-local statics, so they come
 * into being on first use. Changing a mesh under a name also drops the box remembered for it, so
 * bounds cannot answer for the old one.
 */
#include "engine/render/render_components.hpp"

#include <algorithm>
#include <mutex>

#include "engine/core/log.hpp"
#include "engine/render/image.hpp"
#include "engine/render/mesh.hpp"

namespace hc {

namespace {
// A name is looked up in items first and in makers only on a miss. A maker stays registered after
// it has run, so erasing the item is enough to have it made again.
template <class T>
struct NamedAssets {
    std::mutex m;
    std::map<std::string, std::shared_ptr<const T>> items;
    std::map<std::string, std::function<std::shared_ptr<const T>()>> makers;

    std::shared_ptr<const T> get(const std::string& name) {
        std::function<std::shared_ptr<const T>()> make;
        {
            std::lock_guard lock(m);
            if (auto it = items.find(name); it != items.end()) return it->second;
            auto mk = makers.find(name);
            if (mk == makers.end()) return nullptr;
            // The maker is copied out and run with the mutex released, because it may itself ask
            // this library for another asset and std::mutex cannot be locked twice by one thread.
            // Two threads that miss at once therefore both run it, and the later result stays in
            // items.
            make = mk->second;
        }
        auto made = make();
        std::lock_guard lock(m);
        // A null result is stored too, so a maker that gives nothing is not run again for that
        // name.
        items[name] = made;
        return made;
    }
    // True for a maker that has not run yet; asking builds nothing.
    bool has(const std::string& name) {
        std::lock_guard lock(m);
        return items.count(name) || makers.count(name);
    }
};

NamedAssets<Mesh>& meshes() {
    static NamedAssets<Mesh> a;
    // Runs once, inside the first call, before that call hands out the store. The built-ins are
    // thus in place before addMaker can reach it, and a maker added as "box" replaces the built-in
    // one, not the other way round.
    static bool builtins = [] {
        auto add = [](const char* n, std::function<Mesh()> f) {
            a.makers[n] = [f] { return std::make_shared<const Mesh>(f()); };
        };
        add("box", [] { return mesh::box(); });
        add("sphere", [] { return mesh::sphere(0.5f, 16, 10); });
        add("capsule", [] { return mesh::capsule(0.5f, 2.0f); });
        add("cylinder", [] { return mesh::cylinder(0.5f, 2.0f); });
        add("cone", [] { return mesh::cone(0.5f, 1.0f); });
        add("plane", [] { return mesh::plane(glm::vec2(10.0f)); });
        add("quad", [] { return mesh::quad(); });
        add("torus", [] { return mesh::torus(); });
        add("icosphere", [] { return mesh::icosphere(0.5f, 1); });
        return true;
    }();
    (void)builtins;
    return a;
}

struct KnownBoxes {
    std::mutex m;
    std::map<std::string, Bounds> items;
};
KnownBoxes& knownBoxes() {
    static KnownBoxes k;
    return k;
}
// The box lock is released on return, before the callers lock the mesh store, so the two locks are
// not held together.
void forgetBox(const std::string& name) {
    auto& k = knownBoxes();
    std::lock_guard lock(k.m);
    k.items.erase(name);
}

NamedAssets<RgbaImage>& textures() {
    static NamedAssets<RgbaImage> a;
    return a;
}

// One row of the preset table, in member order: level 3 is {40, 2048, 1.0f, 0}, so distance 40,
// resolution 2048, bias 1 and no texture limit.
struct Quality {
    float shadowDistance;
    int shadowResolution;
    float lodBias;
    int textureLimit;
};
// Fastest to best.
constexpr Quality kQuality[6] = {
    {15, 512, 0.3f, 2},  {20, 1024, 0.4f, 1}, {30, 1024, 0.7f, 1},
    {40, 2048, 1.0f, 0}, {60, 2048, 1.5f, 0}, {80, 4096, 2.0f, 0},
};
// q is a copy of the preset row, so single values can be overridden while level and the table stay
// as they are.
struct QualityState {
    int level = 3;
    Quality q = kQuality[3];
};
QualityState& qs() {
    static QualityState s;
    return s;
}
}  // namespace

void MeshLibrary::add(const std::string& name, std::shared_ptr<const Mesh> m) {
    forgetBox(name);
    auto& a = meshes();
    std::lock_guard lock(a.m);
    a.items[name] = std::move(m);
}
void MeshLibrary::addMaker(const std::string& name, std::function<std::shared_ptr<const Mesh>()> make) {
    forgetBox(name);
    auto& a = meshes();
    std::lock_guard lock(a.m);
    // get looks at items first, so an asset already made would hide the new maker if it stayed.
    a.items.erase(name);
    a.makers[name] = std::move(make);
}
std::shared_ptr<const Mesh> MeshLibrary::get(const std::string& name) {
    return meshes().get(name);
}
bool MeshLibrary::has(const std::string& name) {
    return meshes().has(name);
}
void MeshLibrary::addBounds(const std::string& name, const Bounds& box) {
    auto& k = knownBoxes();
    std::lock_guard lock(k.m);
    k.items[name] = box;
}
Bounds MeshLibrary::bounds(const std::string& name) {
    {
        auto& k = knownBoxes();
        std::lock_guard lock(k.m);
        if (auto it = k.items.find(name); it != k.items.end()) return it->second;
    }
    // Without a known box the mesh itself is fetched, which may run its maker. The box lock is
    // already released here, since that maker may call back into this library.
    const auto m = get(name);
    return m ? m->bounds() : Bounds{};
}

void TextureLibrary::add(const std::string& name, std::shared_ptr<const RgbaImage> img) {
    auto& a = textures();
    std::lock_guard lock(a.m);
    a.items[name] = std::move(img);
}
void TextureLibrary::addMaker(const std::string& name,
                              std::function<std::shared_ptr<const RgbaImage>()> make) {
    auto& a = textures();
    std::lock_guard lock(a.m);
    // As for meshes: the made image must go, or get would keep returning it.
    a.items.erase(name);
    a.makers[name] = std::move(make);
}
std::shared_ptr<const RgbaImage> TextureLibrary::get(const std::string& name) {
    return textures().get(name);
}
bool TextureLibrary::has(const std::string& name) {
    return textures().has(name);
}

// An empty name removes a slot from the map, but for "_MainTex" it just clears mainTexture. Either
// way texture() then gives an empty string.
void MaterialDesc::setTexture(const std::string& slot, const std::string& texture) {
    if (slot == "_MainTex")
        mainTexture = texture;
    else if (texture.empty())
        textures.erase(slot);
    else
        textures[slot] = texture;
}

std::string MaterialDesc::texture(const std::string& slot) const {
    if (slot == "_MainTex") return mainTexture;
    auto it = textures.find(slot);
    return it == textures.end() ? std::string() : it->second;
}

// Works as an overlay: keys absent from the JSON leave their fields in m alone, and texture slots
// are merged into those already there. An unknown key is reported, not passed over.
void FieldCodec<MaterialDesc>::read(MaterialDesc& m, const Json& j, FieldReader& r) {
    if (!j.is_object()) return r.fail("expected a material {\"color\", \"mainTexture\", \"textures\", ...}");
    for (auto& [k, v] : j.items()) {
        r.push(k);
        if (k == "color")
            FieldCodec<Color>::read(m.color, v, r);
        else if (k == "mainTexture")
            FieldCodec<std::string>::read(m.mainTexture, v, r);
        else if (k == "smooth")
            FieldCodec<bool>::read(m.smooth, v, r);
        else if (k == "unlit")
            FieldCodec<bool>::read(m.unlit, v, r);
        else if (k == "transparent")
            FieldCodec<bool>::read(m.transparent, v, r);
        else if (k == "textures") {
            if (!v.is_object())
                r.fail("expected {\"slot\": \"texture\"}");
            else
                for (auto& [slot, tex] : v.items()) {
                    if (!tex.is_string()) {
                        r.push(slot);
                        r.fail("expected a texture name");
                        r.pop();
                    } else
                        m.textures[slot] = tex.get<std::string>();
                }
        } else
            r.fail("materials have no \"" + k + "\"");
        r.pop();
    }
}

// Flags at their default of false and an empty slot map are left out. Since read leaves absent
// fields alone, they come back right only when read into a fresh MaterialDesc.
Json FieldCodec<MaterialDesc>::write(const MaterialDesc& m) {
    Json j{{"color", FieldCodec<Color>::write(m.color)}, {"mainTexture", m.mainTexture}};
    if (!m.textures.empty()) j["textures"] = m.textures;
    if (m.smooth) j["smooth"] = true;
    if (m.unlit) j["unlit"] = true;
    if (m.transparent) j["transparent"] = true;
    return j;
}

void MeshRenderer::reflect(TypeBuilder<MeshRenderer>& t) {
    t.field("mesh", &MeshRenderer::mesh)
        .field("material", &MeshRenderer::material)
        .field("castShadows", &MeshRenderer::castShadows)
        .field("receiveShadows", &MeshRenderer::receiveShadows)
        .field("billboard", &MeshRenderer::billboard)
        .field("layer", &MeshRenderer::layer)
        .field("materialFrom", &MeshRenderer::materialFrom);
}

Camera* Camera::main() {
    Engine* e = Engine::current();
    if (!e) return nullptr;
    // Tagged objects without an enabled camera are passed over and the search goes on; depth plays
    // no part.
    for (GameObject* g : e->findGameObjectsWithTag("MainCamera"))
        if (auto* c = g->getComponent<Camera>(); c && c->enabled()) return c;
    return nullptr;
}

void Camera::reflect(TypeBuilder<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("depth", &Camera::depth)
        .field("clearFlags", &Camera::clearFlags)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("viewport", &Camera::viewport)
        .field("cullingMask", &Camera::cullingMask);
}

void Light::reflect(TypeBuilder<Light>& t) {
    t.field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("shadows", &Light::shadows)
        .field("shadowStrength", &Light::shadowStrength);
}

RenderSettingsState& RenderSettings::current() {
    static RenderSettingsState s;
    return s;
}
void RenderSettings::onEnable() {
    // Filled by position, so the order must match the members of RenderSettingsState. The values
    // are copied at this moment: later changes to the component's fields do not show until it is
    // enabled again.
    current() = {fog, fogColor, fogMode, fogStart, fogEnd, fogDensity, ambient};
}

void RenderSettings::reflect(TypeBuilder<RenderSettings>& t) {
    // Flattened so scenes write {"fog": true, "fogColor": ...}.
    t.field("fog", &RenderSettings::fog)
        .field("fogColor", &RenderSettings::fogColor)
        .field("fogMode", &RenderSettings::fogMode)
        .field("fogStart", &RenderSettings::fogStart)
        .field("fogEnd", &RenderSettings::fogEnd)
        .field("fogDensity", &RenderSettings::fogDensity)
        .field("ambient", &RenderSettings::ambient);
}

int QualitySettings::level() {
    return qs().level;
}
void QualitySettings::setLevel(int level) {
    // count() must equal the number of rows in kQuality, as it bounds the index. A level of 9
    // becomes 5 and -1 becomes 0.
    level = std::clamp(level, 0, count() - 1);
    qs().level = level;
    // Copies the whole row, so earlier overrides of shadow distance, bias or texture limit are
    // lost; set those after the level.
    qs().q = kQuality[level];
}
float QualitySettings::shadowDistance() {
    return qs().q.shadowDistance;
}
void QualitySettings::setShadowDistance(float d) {
    qs().q.shadowDistance = std::max(0.0f, d);
}
int QualitySettings::shadowResolution() {
    return qs().q.shadowResolution;
}
float QualitySettings::lodBias() {
    return qs().q.lodBias;
}
void QualitySettings::setLodBias(float b) {
    qs().q.lodBias = b;
}
int QualitySettings::masterTextureLimit() {
    return qs().q.textureLimit;
}
void QualitySettings::setMasterTextureLimit(int limit) {
    qs().q.textureLimit = std::clamp(limit, 0, 2);
}

void registerRenderTypes() {
    registerType<MeshRenderer>("MeshRenderer");
    registerType<Camera>("Camera");
    registerType<Light>("Light");
    registerType<RenderSettings>("RenderSettings");
}

}  // namespace hc
