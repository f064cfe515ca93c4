/*
 * Draws a frame's items through its cameras with OpenGL 3.3, including one directional light's
 * shadow map, and owns the meshes and textures they use. Uploads go into slot tables, and the
 * handles given back hold an index and a generation, so a handle to a released slot stops
 * matching. For each camera, render() prepares the items, runs the shadow pass over them, then
 * draws the visible ones, opaque before transparent; the shadow code reads the prepared list, so
 * that order is fixed. A hardware path redraws the shadow map for each camera, while a software
 * path keeps it and patches it where casters moved.
 */
#include "engine/render/renderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <numeric>
#include <optional>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/gl_util.hpp"
#include "engine/render/render_log.hpp"
#include "engine/render/window.hpp"

namespace hc {

namespace {

// ---------------------------------------------------------------------------------------
// Shaders

const char* kSceneVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
vec3 toLinear(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
void main() {
    vec4 wp = uModel * vec4(aPos, 1.0);
    vWorldPos = wp.xyz;
    vNormal = uNormalMat * aNormal;
    vUv = aUv;
    vColor = vec4(toLinear(aColor.rgb), aColor.a);
    gl_Position = uViewProj * wp;
}
)";

// Built as it stands, or with SOFTWARE defined for a rasteriser that runs on the CPU. Such a
// rasteriser runs both sides of every branch and pays for every instruction, so there each
// combination of material switches and fog mode is a program of its own (FLAGS and FOG_MODE
// given as constants, the unused code compiled away), the shadow takes one tap, and the same
// curves come from square roots and products instead of pow (within a quarter of a colour step).
const char* kSceneFs = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uMainTex;
uniform sampler2D uBlendTex1;
uniform sampler2D uBlendTex2;
uniform sampler2DShadow uShadowMap;
uniform vec4 uColor;       // linear
uniform vec3 uCameraPos;
uniform vec3 uToLight;     // unit vector towards the light
uniform vec3 uLightColor;  // linear, times intensity
uniform vec3 uAmbient;     // linear
uniform mat4 uShadowMatrix;
uniform vec4 uShadowParams;  // texel size in world units, strength, fade start, fade end
uniform vec3 uFogParams;     // start, end, density
uniform vec3 uFogColor;      // linear
#ifdef FLAGS
const int flags = FLAGS;
const int fogMode = FOG_MODE;
#else
uniform int uFlags;
uniform int uFogMode;  // 0 off, 1 linear, 2 exp, 3 exp2
#define flags uFlags
#define fogMode uFogMode
#endif
out vec4 fragColor;

const int FLAT = 1;
const int UNLIT = 2;
const int RECEIVE = 4;
const int BLEND1 = 8;
const int BLEND2 = 16;
const int SHADOWS = 32;
const int TEXTURED = 64;

vec3 toSrgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
#ifdef SOFTWARE
    vec3 s1 = sqrt(c), s2 = sqrt(s1), s3 = sqrt(s2);
    vec3 curve = 0.662002687 * s1 + 0.684122060 * s2 - 0.323583601 * s3 - 0.0225411470 * c;
    return mix(c * 12.92, curve, step(vec3(0.0031308), c));
#else
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
#endif
}

float shadowAt(vec3 p, vec3 n) {
    // Push the lookup off the surface by about a texel to keep acne away.
    vec3 q = p + n * uShadowParams.x * 1.5;
    vec3 s = (uShadowMatrix * vec4(q, 1.0)).xyz;
#ifdef SOFTWARE
    // One bilinear compare: the rasteriser's own 2x2 filter. No test for leaving the map: the
    // kept map's box is a quarter wider than the sphere of the view that the fade reaches.
    return texture(uShadowMap, vec3(s.xy, s.z - 0.0004));
#else
    if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
    vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
    float lit = 0.0;
    // Four bilinear compares half a texel apart: a smooth 3x3-texel tent.
    lit += texture(uShadowMap, vec3(s.xy + vec2(-0.5, -0.5) * texel, s.z - 0.0004));
    lit += texture(uShadowMap, vec3(s.xy + vec2(0.5, -0.5) * texel, s.z - 0.0004));
    lit += texture(uShadowMap, vec3(s.xy + vec2(-0.5, 0.5) * texel, s.z - 0.0004));
    lit += texture(uShadowMap, vec3(s.xy + vec2(0.5, 0.5) * texel, s.z - 0.0004));
    return lit * 0.25;
#endif
}

void main() {
#ifdef SOFTWARE
    vec4 base = (flags & TEXTURED) != 0 ? texture(uMainTex, vUv) : vec4(1.0);
#else
    vec4 base = texture(uMainTex, vUv);
#endif
    if ((flags & BLEND1) != 0) {
        vec4 b = texture(uBlendTex1, vUv);
        base.rgb = mix(base.rgb, b.rgb, b.a);
    }
    if ((flags & BLEND2) != 0) {
        vec4 b = texture(uBlendTex2, vUv);
        base.rgb = mix(base.rgb, b.rgb, b.a);
    }
    vec4 albedo = base * uColor * vColor;
    vec3 color = albedo.rgb;
    float dist = length(uCameraPos - vWorldPos);
    if ((flags & UNLIT) == 0) {
        vec3 n = (flags & FLAT) != 0 ? normalize(cross(dFdx(vWorldPos), dFdy(vWorldPos)))
                                     : normalize(gl_FrontFacing ? vNormal : -vNormal);
        vec3 v = (uCameraPos - vWorldPos) / max(dist, 1e-5);
        float ndl = dot(n, uToLight);
        float lit = max(ndl, 0.0);
#ifdef SOFTWARE
        // Both sides of a branch run here, and lit is 0 where the face turns from the light.
        if ((flags & (SHADOWS | RECEIVE)) == (SHADOWS | RECEIVE)) {
#else
        if ((flags & (SHADOWS | RECEIVE)) == (SHADOWS | RECEIVE) && ndl > 0.0) {
#endif
            float fade = clamp((uShadowParams.w - dist) / max(uShadowParams.w - uShadowParams.z, 1e-3), 0.0, 1.0);
            lit *= mix(1.0, shadowAt(vWorldPos, n), uShadowParams.y * fade);
        }
        // Sky-to-ground ambient keeps faces that miss the sun readable and distinct.
        vec3 ambient = uAmbient * mix(0.55, 1.15, n.y * 0.5 + 0.5);
        vec3 h = normalize(uToLight + v);
#ifdef SOFTWARE
        float h1 = max(dot(n, h), 0.0), h4 = h1 * h1 * h1 * h1, h8 = h4 * h4;
        float spec = h8 * h8 * h8 * h4 * 0.10 * lit;
        float r1 = 1.0 - max(dot(n, v), 0.0);
        float rim = r1 * r1 * r1 * 0.22;
#else
        float spec = pow(max(dot(n, h), 0.0), 28.0) * 0.10 * lit;
        float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.22;
#endif
        color = albedo.rgb * (ambient + uLightColor * lit) + uLightColor * spec +
                (ambient + uLightColor * 0.3) * rim * albedo.rgb;
    }
    if (fogMode != 0) {
        float f;
        if (fogMode == 1)
            f = clamp((uFogParams.y - dist) / max(uFogParams.y - uFogParams.x, 1e-4), 0.0, 1.0);
        else if (fogMode == 2)
            f = exp(-uFogParams.z * dist);
        else
            f = exp(-(uFogParams.z * dist) * (uFogParams.z * dist));
        color = mix(uFogColor, color, f);
    }
    fragColor = vec4(toSrgb(color), albedo.a);
}
)";

// Position is read from location 0 as in the scene shader, so a mesh's one vertex array serves
// both passes.
const char* kDepthVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPos, 1.0); }
)";

// Empty because depth is written by the fixed pipeline and the shadow framebuffer has no colour
// buffer.
const char* kDepthFs = R"(#version 330 core
void main() {}
)";

// ---------------------------------------------------------------------------------------

struct GpuVertex {
    // kSceneVs reads these fields at locations 0 to 3. fillBuffers passes their offsets, so a new
    // field needs an attribute there as well.
    float position[3];
    float normal[3];
    float uv[2];
    // Still sRGB-encoded. The vertex shader makes it linear, so the eight bits are spent where the
    // eye sees steps.
    uint8_t color[4];
};
// 12 + 12 + 8 + 4 bytes with no padding. The size is also the stride handed to GL.
static_assert(sizeof(GpuVertex) == 36);

// The standard sRGB decoding curve, on the CPU. The clamp comes first, so pow gets no negative
// base. 0.5 becomes (0.555 / 1.055)^2.4, about 0.214.
float srgbToLinear(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
// Components above 1 are cut to 1 here, so a light gets brighter through its intensity, which
// render() multiplies in after this call.
glm::vec3 toLinear(const glm::vec3& c) {
    return {srgbToLinear(c.r), srgbToLinear(c.g), srgbToLinear(c.b)};
}
// Alpha is coverage, not light, so it passes through without the curve.
glm::vec4 toLinear(const glm::vec4& c) {
    return {toLinear(glm::vec3(c)), c.a};
}

// Clamps before scaling, as a value past 1 would otherwise wrap in the cast. Rounds to nearest:
// 0.5 gives 127.5, stored as 128.
uint8_t toByte(float f) {
    return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f));
}

// With a buffer bound, glVertexAttribPointer takes a byte offset into it, dressed as a pointer.
const void* bufferOffset(size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

// One entry of the mesh table. Entries are not removed, only marked dead and handed out again, so
// an index keeps its place and the generation tells an old owner's handle from the new one's.
struct MeshSlot {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    // In the mesh's own space; prepare() carries it into the world for each item.
    Bounds bounds;
    float radius = 0.0f;   // farthest vertex from the origin, for billboards
    uint32_t version = 0;  // bumped by every upload, so a kept shadow map sees a changed shape
    // Starts at 1 because lookupSlot takes 0 as no handle at all.
    uint32_t generation = 1;
    bool live = false;
};

// One entry of the texture table, reused under the same generation rule as a mesh slot.
struct TextureSlot {
    GLuint tex = 0;
    // Fixed while the slot is live: updateTexture refuses an image of another size.
    glm::ivec2 size{0};
    // Length of the full mip chain, or 1 without mipmaps. The texture limit is held below it.
    int levels = 1;
    TextureOptions options;
    uint32_t generation = 1;
    bool live = false;
};

// Turns a handle into its slot, or null when it is out of range, released or from an earlier
// owner. If slot 3 is released at generation 1 it moves to 2, and the handle {3, 1} no longer
// matches. The pointer goes into the vector, so it must not be kept across an allocSlot that may
// grow it.
template <class Slot, class Id>
Slot* lookupSlot(std::vector<Slot>& slots, Id id) {
    if (id.generation == 0 || id.index >= slots.size()) return nullptr;
    Slot& s = slots[id.index];
    return (s.live && s.generation == id.generation) ? &s : nullptr;
}

// Hands out the index freed last, or a new entry at the end. The slot is not live yet: the caller
// fills it and then sets the flag. Growing may move the table, so take a reference to the slot
// only after this call.
template <class Slot>
uint32_t allocSlot(std::vector<Slot>& slots, std::vector<uint32_t>& freeList) {
    if (!freeList.empty()) {
        const uint32_t i = freeList.back();
        freeList.pop_back();
        return i;
    }
    slots.emplace_back();
    return static_cast<uint32_t>(slots.size() - 1);
}

// Makes every handle to the slot stale by raising its generation, then offers the index for reuse.
// The caller deletes the GL objects first, since the next owner overwrites their names.
template <class Slot>
void retireSlot(Slot& s, uint32_t index, std::vector<uint32_t>& freeList) {
    s.live = false;
    // Past 0xffffffff the count wraps to 0, which lookupSlot rejects, so it goes on from 1.
    if (++s.generation == 0) s.generation = 1;
    freeList.push_back(index);
}

// A point x is on the inner side when dot(n, x) + d is not negative.
struct Plane {
    glm::vec3 n;
    float d;
};

// Reads the six clip planes straight from a view-projection matrix, so they are in the space that
// matrix starts from. Callers pass camera and light matrices alike, which gives world-space
// planes. GLM stores columns, hence m[column][row].
std::array<Plane, 6> frustumPlanes(const glm::mat4& m) {
    auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // A point is inside when -w <= x <= w, and likewise for y and z. The left side is then (row 3
    // + row 0) · p >= 0 and the right (row 3 - row 0) · p >= 0. For the identity matrix the first
    // reads x + 1 >= 0.
    const glm::vec4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    std::array<Plane, 6> out{};
    for (int i = 0; i < 6; ++i) {
        const float len = glm::length(glm::vec3(raw[i]));
        out[static_cast<size_t>(i)] = {glm::vec3(raw[i]) / len, raw[i].w / len};
    }
    return out;
}

// Tests only the corner lying farthest along each plane's normal: if that one is outside, so is
// the whole box. With n = (1, 0, 0), d = 1 and a box from x = -3 to -2, the corner gives -2 + 1 =
// -1 and the box is rejected. A box near a frustum edge can pass although it is outside, which
// costs a draw but loses nothing.
bool boxVisible(const std::array<Plane, 6>& planes, const Bounds& b) {
    for (const Plane& p : planes) {
        const glm::vec3 far{p.n.x >= 0 ? b.max.x : b.min.x, p.n.y >= 0 ? b.max.y : b.min.y,
                            p.n.z >= 0 ? b.max.z : b.min.z};
        if (glm::dot(p.n, far) + p.d < 0.0f) return false;
    }
    return true;
}

// Builds the camera's projection with a far plane of the caller's choice: render() passes the
// camera's own, shadowSphere the shorter shadow distance. orthoSize is half the height, so 5 at
// aspect 2 shows 20 by 10 units.
glm::mat4 projectionFor(const CameraView& cam, float aspect, float farPlane) {
    const float nearPlane = std::max(cam.nearPlane, 1e-4f);
    // Equal near and far planes would divide by zero in either projection.
    farPlane = std::max(farPlane, nearPlane + 1e-3f);
    if (cam.projection == Projection::Orthographic) {
        const float h = std::max(cam.orthoSize, 1e-4f);
        return glm::ortho(-h * aspect, h * aspect, -h, h, nearPlane, farPlane);
    }
    // The vertical angle is in degrees. At 0 or 180 the tangent behind the matrix collapses or
    // blows up, hence the clamp.
    return glm::perspective(glm::radians(std::clamp(cam.fovY, 1.0f, 179.0f)), aspect, nearPlane, farPlane);
}

// The values must equal the constants of the same meaning in kSceneFs. They must also stay below
// 256, because programFor packs the fog mode into the bits from 8 up.
enum Flags { kFlat = 1, kUnlit = 2, kReceive = 4, kBlend1 = 8, kBlend2 = 16, kShadows = 32, kTextured = 64 };

// Uniform locations of one scene program. buildSceneProgram fills them by position, so this order
// and the one there must change together.
struct SceneUniforms {
    GLint model, normalMat, viewProj, color, flags, cameraPos, toLight, lightColor, ambient, shadowMatrix,
        shadowParams, fogMode, fogParams, fogColor;
};

// One item prepared for one camera.
struct Prepared {
    // These pointers lead into the caller's render list and the mesh table, so an entry is good
    // only while the list lives and no mesh is added. prepare() rebuilds them for each camera.
    const DrawItem* item;
    const MeshSlot* mesh;
    // May be null: the item then draws with a default material and counts as opaque.
    const Material* material;
    // The pose to draw with. For a billboard it differs from item->model, which keeps the pose the
    // caller gave.
    glm::mat4 model;
    Bounds bounds;
    // Distance of the bounds' centre along the view direction, larger meaning farther; the draw
    // order sorts on it.
    float viewDepth;
};

}  // namespace

// ---------------------------------------------------------------------------------------

void Material::setTexture(std::string_view slot, TextureId tex) {
    // The main texture has a field of its own and may be set to an invalid id. Other slots live in
    // a list, where an invalid id means removal.
    if (slot == "_MainTex") {
        mainTexture = tex;
        return;
    }
    for (auto it = textures.begin(); it != textures.end(); ++it) {
        if (it->first == slot) {
            // Erasing invalidates the iterator, so the function has to return right after instead
            // of looping on.
            if (tex.valid())
                it->second = tex;
            else
                textures.erase(it);
            return;
        }
    }
    // Clearing a slot that was never set adds nothing, so the list gathers no empty entries here.
    if (tex.valid()) textures.emplace_back(std::string(slot), tex);
}

// A linear search by name, run for both blend slots of every drawn item, so the list is best kept
// short. An unknown name gives a default id.
TextureId Material::texture(std::string_view slot) const {
    if (slot == "_MainTex") return mainTexture;
    for (const auto& [name, id] : textures)
        if (name == slot) return id;
    return {};
}

// A linked scene shader with its uniform locations. A program of 0 means not built, which
// setSoftwarePath and programFor both test.
struct SceneProgram {
    GLuint program = 0;
    SceneUniforms u{};
    // 0 matches no pass, as render() counts from 1, so a new program gets its camera uniforms on
    // first use.
    uint64_t camera = 0;  // the camera pass its per-camera uniforms were last set for
};

// Builds the scene program; for a software rasteriser with `variant` (material flags, fog mode
// in the bits above 8) fixed into it, or -1 for one that reads them as uniforms.
bool buildSceneProgram(SceneProgram& out, bool software, int variant, std::string& error) {
    // GLSL wants #version ahead of everything else, so it is written here, the defines follow, and
    // kSceneFs has no version line.
    std::string fs = "#version 330 core\n";
    if (software) fs += "#define SOFTWARE 1\n";
    // Takes apart the key made by programFor. 613 is 101 + (2 << 8): flags 101 (flat, receive,
    // shadows, textured) and fog mode 2.
    if (software && variant >= 0)
        fs += "#define FLAGS " + std::to_string(variant & 0xff) + "\n#define FOG_MODE " +
              std::to_string(variant >> 8) + "\n";
    fs += kSceneFs;
    const std::string name = !software ? "scene" : "scene (software, " + std::to_string(variant) + ")";
    const GLuint p = gl::buildProgram(name.c_str(), kSceneVs, fs.c_str(), error);
    // Returns before anything in `out` is written, so a failed build leaves it as it was.
    if (!p) return false;
    // A name the compiler dropped gives -1, and glUniform calls on -1 do nothing. A variant has no
    // uFlags or uFogMode, yet render() can set both without asking.
    auto loc = [p](const char* n) { return glGetUniformLocation(p, n); };
    out.program = p;
    out.u = {loc("uModel"),     loc("uNormalMat"),    loc("uViewProj"),     loc("uColor"),
             loc("uFlags"),     loc("uCameraPos"),    loc("uToLight"),      loc("uLightColor"),
             loc("uAmbient"),   loc("uShadowMatrix"), loc("uShadowParams"), loc("uFogMode"),
             loc("uFogParams"), loc("uFogColor")};
    // glUniform writes to the program in use, so it must be bound before the samplers are set. It
    // stays bound afterwards; render() still binds what programFor returns, because a program just
    // built is not the one it has noted as current.
    glUseProgram(p);
    // Units 0 to 2 are the ones render() binds through bindUnit, and 3 is where it puts the shadow
    // map. Samplers of different types may not share a unit, so the shadow sampler needs one to
    // itself.
    glUniform1i(loc("uMainTex"), 0);
    glUniform1i(loc("uBlendTex1"), 1);
    glUniform1i(loc("uBlendTex2"), 2);
    glUniform1i(loc("uShadowMap"), 3);
    return true;
}

// What the light's box is fitted around: a sphere around what the camera sees of the shadow
// distance, in the light's view space.
struct ShadowFit {
    // Turned to the light's direction with its eye at the world origin, so it depends on the
    // direction alone. That makes centres from different frames comparable while the light holds
    // still.
    glm::mat4 lightView{1.0f};
    glm::vec3 center{0.0f};  // light view space
    float radius = 0.0f;
};

// One caster as it stood when drawn into the kept map. It holds a handle and not a slot pointer,
// because it outlives the frame and the mesh table may move in between.
struct KeptCaster {
    MeshId mesh;
    uint32_t version = 0;
    float radius = 0.0f;
    // The pose the item came with. sameCasters compares this one, so a billboard that merely turns
    // with the camera does not count as moved.
    glm::mat4 model{1.0f};
    glm::mat4 drawn{1.0f};  // the model drawn into the map (a billboard's turned to the camera)
    Bounds bounds;          // world, as drawn
};

// The shadow map the software path keeps while nothing it shows changes.
struct KeptShadow {
    // Cleared when the map gets new storage and when the drawing path changes, since both leave
    // other contents in the texture.
    bool valid = false;
    glm::vec3 direction{0.0f};
    int size = 0;
    glm::vec3 center{0.0f};  // of the box, light view space
    // Half the box's width, a quarter more than the view sphere it was made for. The slack is what
    // lets the camera move without a redraw.
    float radius = 0.0f;
    glm::mat4 lightViewProj{1.0f};
    glm::mat4 lightView{1.0f};
    float nearZ = 0.0f;  // light view space: the box's side towards the light
    float texelWorld = 0.0f;
    // In the order of the prepared list. sameCasters pairs entries by index, so a reordered list
    // can look changed.
    std::vector<KeptCaster> casters;  // what was drawn into it
};

// Owns all GL objects and the scratch lists reused from camera to camera. Its methods expect the
// window's context to be current.
struct Renderer::Impl {
    Window* window = nullptr;
    // create() builds only the one its path needs; setSoftwarePath builds the other when first
    // asked for.
    SceneProgram fullScene, softwareScene;
    // Map nodes stay put when others are added, so references returned by programFor remain good
    // while later draws build more variants.
    std::map<int, SceneProgram> softwareVariants;  // by material flags and fog mode
    bool softwarePath = false;
    uint64_t cameraPasses = 0;
    // There is one kept map for all cameras. Two that look at distant places take turns replacing
    // it.
    KeptShadow kept;
    // Filled by sameCasters and read by patchShadowMap through the indices in movedCasters, so the
    // two must run one after the other with nothing in between.
    std::vector<KeptCaster> scratchCasters;
    std::vector<size_t> movedCasters;
    GLuint depthProgram = 0;
    GLint depthModel = -1, depthViewProj = -1;
    // Bound for items without a main texture, so the shader multiplies by 1.
    GLuint whiteTexture = 0;
    GLuint shadowFbo = 0, shadowTexture = 0;
    // Texels along a side. 0 means not sized yet, and -1 that the driver refused the map, after
    // which render() stops asking.
    int shadowSize = 0;
    GLint maxTextureSize = 4096;
    // How many of the largest mip levels to pass over, from 0 to 2.
    int textureLimit = 0;
    std::vector<MeshSlot> meshes;
    std::vector<uint32_t> freeMeshes;
    std::vector<TextureSlot> textures;
    std::vector<uint32_t> freeTextures;
    std::vector<Prepared> prepared;  // scratch, reused every camera
    // Points into `prepared`, so it is rebuilt after every prepare().
    std::vector<const Prepared*> order;

    // Deletes whatever exists, including after a create() that stopped halfway: GL ignores the
    // name 0, so objects never made need no test.
    ~Impl() {
        for (MeshSlot& m : meshes)
            if (m.live) destroy(m);
        for (TextureSlot& t : textures)
            if (t.live) glDeleteTextures(1, &t.tex);
        glDeleteTextures(1, &whiteTexture);
        glDeleteTextures(1, &shadowTexture);
        glDeleteFramebuffers(1, &shadowFbo);
        glDeleteProgram(fullScene.program);
        glDeleteProgram(softwareScene.program);
        // A variant that failed to build holds 0 here, so the general program is not deleted a
        // second time through it.
        for (auto& [key, v] : softwareVariants) glDeleteProgram(v.program);
        glDeleteProgram(depthProgram);
    }

    static void destroy(MeshSlot& m) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        m.vao = m.vbo = m.ibo = 0;
    }

    // Gives 0 for a dead or stale handle, which callers read as no texture.
    GLuint textureFor(TextureId id) {
        TextureSlot* t = lookupSlot(textures, id);
        return t ? t->tex : 0;
    }

    // Moves sampling to a smaller mip level without uploading anything. A 2x2 texture has two
    // levels, so a limit of 2 is held to level 1. Without mipmaps only level 0 exists and must
    // stay the base.
    void applyBaseLevel(const TextureSlot& t) const {
        if (!t.options.mipmaps) return;
        glBindTexture(GL_TEXTURE_2D, t.tex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, std::min(textureLimit, t.levels - 1));
    }

    bool ensureShadowMap(int size) {
        // Clamped before the comparison below. Otherwise a request outside the range, such as 100,
        // would differ from the stored 256 and reallocate for every camera.
        size = std::clamp(size, 256, std::min(8192, static_cast<int>(maxTextureSize)));
        if (size == shadowSize) return true;
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        // Gives the same texture object new storage, so the filter, border and compare settings
        // made in create() still hold.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
        // Without a colour attachment the framebuffer is complete in GL 3.3 only if no colour
        // buffer is named for drawing or reading.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!ok) {
            render::log(render::LogLevel::Error,
                        "shadow map of " + std::to_string(size) + " texels is not supported; shadows off");
            shadowSize = -1;
            return false;
        }
        shadowSize = size;
        // The new storage has undefined contents, so nothing drawn earlier may be reused.
        kept.valid = false;
        return true;
    }

    // Keeps the item's position and scale and replaces its rotation with the camera's. Scale is
    // read as the column lengths, so a mirroring sign in the model is lost.
    glm::mat4 billboardModel(const DrawItem& item, const glm::mat4& cameraWorld) const {
        const glm::vec3 pos(item.model[3]);
        const glm::vec3 scale{glm::length(glm::vec3(item.model[0])), glm::length(glm::vec3(item.model[1])),
                              glm::length(glm::vec3(item.model[2]))};
        glm::mat3 rot(cameraWorld);  // right, up, back of the camera
        if (item.billboard == Billboard::Upright) {
            // An upright billboard turns about the vertical only: flattening the camera's back
            // vector leaves just its heading.
            glm::vec3 back = glm::vec3(cameraWorld[2]);
            back.y = 0.0f;
            // Seen from straight above, the back vector is vertical and flattens to nothing, so
            // the camera's up vector supplies the heading. With back (0, 1, 0) and up (0, 0, -1)
            // the result is (0, 0, 1).
            if (glm::length(back) < 1e-4f) back = -glm::vec3(cameraWorld[1]);  // looking straight down
            back.y = 0.0f;
            if (glm::length(back) > 1e-6f) {
                back = glm::normalize(back);
                const glm::vec3 up{0, 1, 0};
                // up × back is the right vector: (0, 1, 0) × (0, 0, 1) = (1, 0, 0). The frame
                // stays right-handed, which keeps front faces front for culling.
                rot = glm::mat3(glm::cross(up, back), up, back);
            }
        }
        glm::mat4 m(rot);
        m[0] *= scale.x;
        m[1] *= scale.y;
        m[2] *= scale.z;
        m[3] = glm::vec4(pos, 1.0f);
        return m;
    }

    // Prepares the items one camera may draw: live mesh, layer match, model (billboards
    // turned), world bounds and depth along the view.
    void prepare(const RenderList& list, const CameraView& cam, const glm::mat4& cameraWorld,
                 FrameStats& stats) {
        prepared.clear();
        const glm::vec3 camPos(cameraWorld[3]);
        const glm::vec3 camFwd = -glm::vec3(cameraWorld[2]);
        for (const DrawItem& item : list.items) {
            // An item on a layer this camera does not show is passed over without counting as
            // skipped; that count is for items whose mesh is gone.
            if ((item.layer & cam.cullingMask) == 0) continue;
            const MeshSlot* mesh = lookupSlot(meshes, item.mesh);
            if (!mesh) {
                ++stats.skipped;
                continue;
            }
            Prepared p{&item, mesh, item.material, item.model, {}, 0.0f};
            if (item.billboard != Billboard::None) {
                p.model = billboardModel(item, cameraWorld);
                const glm::vec3 c(p.model[3]);
                // The mesh may face any way, so its box is a cube around the pivot with the
                // farthest vertex times the largest scale as half side. A reach of 2 at scales (1,
                // 3, 1) gives 6.
                const float s =
                    std::max({glm::length(glm::vec3(p.model[0])), glm::length(glm::vec3(p.model[1])),
                              glm::length(glm::vec3(p.model[2]))});
                p.bounds.add(c - glm::vec3(mesh->radius * s));
                p.bounds.add(c + glm::vec3(mesh->radius * s));
            } else {
                p.bounds = mesh->bounds.transformed(p.model);
            }
            // Nothing is culled by the camera's frustum here, because an item out of sight can
            // still throw a shadow into view.
            p.viewDepth = glm::dot(p.bounds.center() - camPos, camFwd);
            prepared.push_back(p);
        }
    }

    // The program that draws with these material flags and this fog mode: on the software path
    // one made for them (built on first use; the general one if that fails), else the one.
    SceneProgram& programFor(int flags, int fogMode) {
        // The hardware program reads flags and fog mode as uniforms, so it fits every material.
        if (!softwarePath) return fullScene;
        // Switches that change nothing under others are left out, so they share a program.
        if (flags & kUnlit) flags &= kUnlit | kBlend1 | kBlend2 | kTextured;
        // A shadow needs both a map and a receiver, so one flag without the other is dropped.
        // Flags 68 (receive, textured) become 64 and share a program with items that receive
        // nothing.
        if ((flags & (kReceive | kShadows)) != (kReceive | kShadows)) flags &= ~(kReceive | kShadows);
        // Flags in the low eight bits, fog mode above them; buildSceneProgram splits the key the
        // same way.
        const int key = flags | fogMode << 8;
        auto it = softwareVariants.find(key);
        if (it == softwareVariants.end()) {
            std::string error;
            SceneProgram v;
            if (!buildSceneProgram(v, true, key, error)) {
                render::log(render::LogLevel::Warning, error + "; drawing with the general shader");
                // The failure is stored as an entry with program 0. Later draws find it and take
                // the general shader instead of compiling and logging again.
                v = softwareScene;
                v.program = 0;
            }
            it = softwareVariants.emplace(key, v).first;
        }
        return it->second.program ? it->second : softwareScene;
    }

    // The sphere around the camera's view up to the shadow distance, in the light's view space.
    bool shadowSphere(const CameraView& cam, float aspect, const glm::mat4& view,
                      const DirectionalLight& light, ShadowFit& fit) const {
        const float farPlane = std::min(cam.farPlane, light.shadowDistance);
        // The view starts beyond the shadow distance, so no receiver in it could show a shadow.
        if (farPlane <= cam.nearPlane) return false;
        // The inverse takes the corners of the clip cube back to world space, with the far plane
        // already pulled in to the shadow distance.
        const glm::mat4 inv = glm::inverse(projectionFor(cam, aspect, farPlane) * view);
        std::array<glm::vec3, 8> corners{};
        glm::vec3 center(0.0f);
        for (int i = 0; i < 8; ++i) {
            // Each bit of i picks a side on one axis: i = 5 is binary 101, so x = 1, y = -1, z =
            // 1.
            const glm::vec4 ndc{(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f, 1.0f};
            const glm::vec4 w = inv * ndc;
            // A perspective inverse leaves w other than 1, so the division is needed to get a
            // world point.
            corners[static_cast<size_t>(i)] = glm::vec3(w) / w.w;
            center += corners[static_cast<size_t>(i)];
        }
        center /= 8.0f;
        float radius = 0.0f;
        for (const glm::vec3& c : corners) radius = std::max(radius, glm::length(c - center));
        // A sphere keeps its size when the camera turns, apart from rounding noise. Rounding up to
        // sixteenths hides that noise, which would otherwise alter the texel size: 10.03 becomes
        // 161 / 16 = 10.0625.
        fit.radius = std::ceil(radius * 16.0f) / 16.0f;

        glm::vec3 dir = light.direction;
        dir = glm::length(dir) > 1e-6f ? glm::normalize(dir) : glm::vec3(0, -1, 0);
        // lookAt needs an up vector that is not parallel to the view, so a nearly vertical light
        // takes Z.
        const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        fit.lightView = glm::lookAt(glm::vec3(0.0f), dir, up);
        fit.center = glm::vec3(fit.lightView * glm::vec4(center, 1.0f));
        return true;
    }

    // The light's orthographic box around a sphere, snapped to whole texels so it neither
    // swims when the camera turns nor shimmers when it moves.
    glm::mat4 shadowBox(const ShadowFit& fit, float radius, glm::vec3& center, float& texelWorld,
                        float* nearZ = nullptr) const {
        glm::vec3 c = fit.center;
        // World units per texel: a radius of 16 on a 1024 map gives 32 / 1024 = 0.03125.
        texelWorld = 2.0f * radius / static_cast<float>(shadowSize);
        // With texels of 0.03125, a centre at 5.05 lies 161.6 texels out and snaps to 161, or
        // 5.03125. World points then keep their place in the texel grid as the box moves.
        c.x = std::floor(c.x / texelWorld) * texelWorld;
        c.y = std::floor(c.y / texelWorld) * texelWorld;
        center = c;

        // Depth range: the receivers' sphere, stretched towards the light to reach casters.
        float zMin = c.z - radius, zMax = c.z + radius;
        for (const Prepared& p : prepared) {
            if (!p.item->castShadows || (p.material && p.material->transparent)) continue;
            const Bounds ls = p.bounds.transformed(fit.lightView);
            // Light space looks down -Z, so a larger z is nearer the light. Casters beside the
            // sphere or wholly behind it cannot shade it; one in front counts however far away it
            // is and moves the near side out to reach it.
            if (ls.max.x < c.x - radius || ls.min.x > c.x + radius || ls.max.y < c.y - radius ||
                ls.min.y > c.y + radius || ls.max.z < zMin)
                continue;
            zMax = std::max(zMax, ls.max.z);
        }
        // The same half-unit margin as the near plane below, so texelsOf tests against the real
        // edge of the box.
        if (nearZ) *nearZ = zMax + 0.5f;
        // glm::ortho takes distances along -Z, so the z values change sign and swap roles. A range
        // from -5 to 20 gives near -20.5 and far 5.5.
        const glm::mat4 proj =
            glm::ortho(c.x - radius, c.x + radius, c.y - radius, c.y + radius, -zMax - 0.5f, -zMin + 0.5f);
        return proj * fit.lightView;
    }

    // The casters inside a light box, as they stand: their meshes (and each mesh's upload) and
    // poses. Billboards count by their own pose, not the camera's turn of them.
    void castersIn(const glm::mat4& lightViewProj, std::vector<KeptCaster>& out) const {
        // Must pick casters by the same tests, in the same order, as drawShadowMap. The list
        // stands for what is in the map, and a patch redraws from it.
        const auto planes = frustumPlanes(lightViewProj);
        out.clear();
        for (const Prepared& p : prepared) {
            if (!p.item->castShadows || (p.material && p.material->transparent)) continue;
            if (!boxVisible(planes, p.bounds)) continue;
            // Both poses are stored: the item's own for comparing, and the prepared one, turned to
            // the camera for billboards, for drawing.
            out.push_back({p.item->mesh, p.mesh->version, p.mesh->radius, p.item->model, p.model, p.bounds});
        }
    }

    // How the casters in the kept map's box stand against the ones drawn into it: the same
    // ones, and which of them moved so far that their shadow would shift by half a texel
    // (`moved`, indices into `scratchCasters`); false when casters came, went or changed shape.
    bool sameCasters(const KeptShadow& k, std::vector<size_t>& moved) {
        // Gathered with the kept map's matrix, not with a box for the current view, so that both
        // lists describe the same region.
        castersIn(k.lightViewProj, scratchCasters);
        moved.clear();
        if (scratchCasters.size() != k.casters.size()) return false;
        const float tolerance = 0.5f * k.texelWorld;
        for (size_t i = 0; i < scratchCasters.size(); ++i) {
            const KeptCaster& a = scratchCasters[i];
            // This is the pose that was drawn, and it stays put while the caster counts as still.
            // Slow drift therefore adds up against it until it passes the tolerance.
            const KeptCaster& b = k.casters[i];
            if (a.mesh != b.mesh || a.version != b.version) return false;
            // The translation moves every point alike; a change of the other columns moves a
            // point by up to its length times the mesh's reach.
            const float reach = std::max(a.radius, b.radius);
            for (int c = 0; c < 4; ++c) {
                // With texels of 0.04 the tolerance is 0.02. A translation of 0.015 is let pass,
                // but the same change in a rotation column of a mesh reaching 2 units moves its
                // rim by up to 0.03 and counts.
                const float change = glm::length(glm::vec3(a.model[c]) - glm::vec3(b.model[c]));
                // Written as a negated less-than so that a NaN in a pose counts as moved.
                if (!(change * (c == 3 ? 1.0f : reach) < tolerance)) {
                    moved.push_back(i);
                    break;
                }
            }
        }
        return true;
    }

    // The texels of the kept map that a world box covers (x, y, width, height), a texel wider
    // all round; empty when part of it lies out of the box or before its side towards the light.
    std::optional<glm::ivec4> texelsOf(const KeptShadow& k, const Bounds& b) const {
        const Bounds ls = b.transformed(k.lightView);
        // Anything at or before the near side would be clipped away when drawn, so the map needs a
        // new box.
        if (ls.max.z >= k.nearZ) return std::nullopt;
        const Bounds clip = b.transformed(k.lightViewProj);
        const float half = 0.5f * static_cast<float>(shadowSize);
        // Clip space runs from -1 to 1 and texels from 0 to the size. On a 1024 map, -0.5 to 0
        // covers 256 to 512, and the margin makes that 255 to 513. The projection is orthographic,
        // so no division by w is needed.
        const glm::vec2 lo = (glm::vec2(clip.min) + 1.0f) * half, hi = (glm::vec2(clip.max) + 1.0f) * half;
        const glm::ivec2 a = glm::ivec2(glm::floor(lo)) - 1, z = glm::ivec2(glm::ceil(hi)) + 1;
        if (a.x < 0 || a.y < 0 || z.x > shadowSize || z.y > shadowSize) return std::nullopt;
        return glm::ivec4(a, z - a);
    }

    // Redraws the kept map only over the texels its moved casters leave and reach: every caster
    // there drawn as it was drawn before, the moved ones where they are now. False (nothing
    // drawn) when that is no cheaper than the whole map or a moved caster leaves the box.
    bool patchShadowMap(KeptShadow& k, const std::vector<size_t>& moved, FrameStats& stats) {
        // Starts inside out, so the first rectangle sets both corners. `moved` must hold at least
        // one index, as shadowPass sees to.
        glm::ivec2 lo(shadowSize), hi(0);
        for (size_t i : moved) {
            // The old place has to be cleared of the shadow and the new one given it, so the patch
            // spans both.
            for (const Bounds* b : {&k.casters[i].bounds, &scratchCasters[i].bounds}) {
                const auto r = texelsOf(k, *b);
                // Nothing has been drawn or stored yet, so the caller can fall back to a full
                // redraw.
                if (!r) return false;
                lo = glm::min(lo, glm::ivec2(r->x, r->y));
                hi = glm::max(hi, glm::ivec2(r->x + r->z, r->y + r->w));
            }
        }
        const glm::ivec2 size = hi - lo;
        // The limit is a quarter of the map: on 1024 texels a side, 512 x 512 is still patched and
        // anything larger is not.
        if (static_cast<int64_t>(size.x) * size.y * 4 > static_cast<int64_t>(shadowSize) * shadowSize)
            return false;
        // Only the moved casters take their new pose. The rest keep the one they were drawn with,
        // or the patch would not line up with the texels around it.
        for (size_t i : moved) k.casters[i] = scratchCasters[i];
        // The patch's own box in light clip space, to pass over the casters outside it.
        const float inv = 2.0f / static_cast<float>(shadowSize);
        const glm::vec2 clipLo = glm::vec2(lo) * inv - 1.0f, clipHi = glm::vec2(hi) * inv - 1.0f;
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, shadowSize, shadowSize);
        // The scissor holds back the clear as well as the draws, so depths outside the patch
        // survive.
        glEnable(GL_SCISSOR_TEST);
        glScissor(lo.x, lo.y, size.x, size.y);
        glClear(GL_DEPTH_BUFFER_BIT);
        // Culling, polygon offset and program match drawShadowMap, so patched depths agree with
        // the ones left standing.
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        glUseProgram(depthProgram);
        glUniformMatrix4fv(depthViewProj, 1, GL_FALSE, glm::value_ptr(k.lightViewProj));
        for (const KeptCaster& c : k.casters) {
            // A caster that did not move may still reach into the cleared area, so all of them are
            // tested, not just the moved ones.
            const Bounds clip = c.bounds.transformed(k.lightViewProj);
            if (clip.max.x < clipLo.x || clip.min.x > clipHi.x || clip.max.y < clipLo.y ||
                clip.min.y > clipHi.y)
                continue;
            // Looked up afresh, since the stored handle may be older than the table's last growth.
            const MeshSlot* mesh = lookupSlot(meshes, c.mesh);
            if (!mesh) continue;
            glUniformMatrix4fv(depthModel, 1, GL_FALSE, glm::value_ptr(c.drawn));
            glBindVertexArray(mesh->vao);
            glDrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
            ++stats.shadowDrawCalls;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return true;
    }

    void drawShadowMap(const glm::mat4& lightViewProj, FrameStats& stats) {
        // Prepared items were not culled, so casters outside the light's box are dropped here.
        const auto lightPlanes = frustumPlanes(lightViewProj);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, shadowSize, shadowSize);
        // A scissor left on would keep part of the old depths from being cleared.
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDisable(GL_CULL_FACE);  // open meshes (planes, quads) cast from both sides
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depths away from the light, more on steep faces, so surfaces do not
        // shade themselves. The shader adds its own small offsets on top.
        glPolygonOffset(1.5f, 3.0f);
        glUseProgram(depthProgram);
        glUniformMatrix4fv(depthViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
        for (const Prepared& p : prepared) {
            if (!p.item->castShadows || (p.material && p.material->transparent)) continue;
            if (!boxVisible(lightPlanes, p.bounds)) continue;
            glUniformMatrix4fv(depthModel, 1, GL_FALSE, glm::value_ptr(p.model));
            glBindVertexArray(p.mesh->vao);
            glDrawElements(GL_TRIANGLES, p.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
            ++stats.shadowDrawCalls;
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // The shadow pass for one camera: false when it casts none. The cheap path draws its map
    // over a wider box and keeps it while the view stays inside that box and nothing in it
    // moves, changes shape or comes and goes, and the light holds still.
    bool shadowPass(const CameraView& cam, float aspect, const DirectionalLight& light,
                    glm::mat4& lightViewProj, float& texelWorld, FrameStats& stats) {
        ShadowFit fit;
        // Fills `fit`, on which both paths below build.
        if (!shadowSphere(cam, aspect, cam.view, light, fit)) return false;
        glm::vec3 center;
        if (!softwarePath) {
            lightViewProj = shadowBox(fit, fit.radius, center, texelWorld);
            drawShadowMap(lightViewProj, stats);
            return true;
        }
        // Normalised so that a light whose direction only changes in length still matches the kept
        // one.
        const glm::vec3 dir = glm::normalize(light.direction);
        KeptShadow& k = kept;
        // Means something only if both centres were measured with the same light view, which the
        // direction test in the next condition ensures.
        const glm::vec2 off = glm::vec2(fit.center) - glm::vec2(k.center);
        // The whole view sphere must fit in the kept box. For a radius of 10 the box has 12.5, so
        // the centre may drift 2.5 units sideways, and as much in depth, before a redraw.
        const bool inside = k.valid && k.size == shadowSize && glm::all(glm::equal(k.direction, dir)) &&
                            glm::length(off) + fit.radius <= k.radius &&
                            std::abs(fit.center.z - k.center.z) + fit.radius <= k.radius;
        // The order matters: casters are compared only if the box still fits, and a patch is tried
        // only if some moved. If the patch declines, control falls through to the full redraw.
        if (inside && sameCasters(k, movedCasters) &&
            (movedCasters.empty() || patchShadowMap(k, movedCasters, stats))) {
            // The shader has to sample with the matrix and texel size the map was drawn with, not
            // with ones fitted to the present view.
            lightViewProj = k.lightViewProj;
            texelWorld = k.texelWorld;
            ++(movedCasters.empty() ? stats.shadowMapsKept : stats.shadowMapsPatched);
            return true;
        }
        // A quarter wider than the view's sphere: the camera can drift a little before the map
        // has to follow it.
        const float radius = fit.radius * 1.25f;
        lightViewProj = shadowBox(fit, radius, center, texelWorld, &k.nearZ);
        drawShadowMap(lightViewProj, stats);
        k.valid = true;
        k.direction = dir;
        k.size = shadowSize;
        // The snapped centre the box really has, not the one from the fit; the drift test above
        // measures from it.
        k.center = center;
        k.radius = radius;
        k.lightViewProj = lightViewProj;
        k.lightView = fit.lightView;
        k.texelWorld = texelWorld;
        // Recorded with the matrix just used, so the list matches what was drawn.
        castersIn(lightViewProj, k.casters);
        return true;
    }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to destroy it.
Renderer::~Renderer() = default;

// Returns null with `error` filled when a program or the GL set-up fails; what was made until then
// goes with the Renderer. It keeps a pointer to the window, which must outlive it.
std::unique_ptr<Renderer> Renderer::create(Window& window, std::string& error) {
    // Every GL call below, shader builds included, needs a current context.
    window.makeCurrent();
    std::unique_ptr<Renderer> r(new Renderer());
    Impl& m = *r->impl_;
    m.window = &window;
    // A software rasteriser pays for every shadow tap and every map redraw on the CPU.
    m.softwarePath = window.softwareRenderer();
    // -1 asks for the general program; on the software path, variants are added as draws need
    // them.
    if (!buildSceneProgram(m.softwarePath ? m.softwareScene : m.fullScene, m.softwarePath, -1, error))
        return nullptr;
    m.depthProgram = gl::buildProgram("shadow depth", kDepthVs, kDepthFs, error);
    if (!m.depthProgram) return nullptr;
    m.depthModel = glGetUniformLocation(m.depthProgram, "uModel");
    m.depthViewProj = glGetUniformLocation(m.depthProgram, "uLightViewProj");
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m.maxTextureSize);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m.whiteTexture);
    glBindTexture(GL_TEXTURE_2D, m.whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // GL's default minifying filter expects mipmaps, and without them the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenTextures(1, &m.shadowTexture);
    glBindTexture(GL_TEXTURE_2D, m.shadowTexture);
    // Linear filtering with depth comparison blends four compare results, which the shader's taps
    // rely on.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    // A border at depth 1 is the far side, so lookups beyond the map compare as lit.
    const float border[4] = {1, 1, 1, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    // The lookup gives 1, lit, where the fragment is no farther from the light than the stored
    // depth.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    // Keep a tiny depth texture bound until the first shadow pass sizes it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glGenFramebuffers(1, &m.shadowFbo);

    const std::string glErr = gl::takeError();
    if (!glErr.empty()) {
        error = "renderer set-up failed: " + glErr;
        return nullptr;
    }
    return r;
}

// ---------------------------------------------------------------------------------------
// Meshes

namespace {
// Returns why a mesh cannot be used, or an empty string if it can. Both upload and update call it
// before touching any buffer.
std::string checkMesh(const Mesh& mesh) {
    if (mesh.vertices.empty() || mesh.indices.empty()) return "it has no triangles";
    if (mesh.indices.size() % 3 != 0)
        return "its index count " + std::to_string(mesh.indices.size()) + " is not a multiple of 3";
    if (mesh.vertices.size() > 0xffffffffu) return "it has too many vertices";
    // The GPU would read past the vertex buffer for such an index.
    for (size_t i = 0; i < mesh.indices.size(); ++i)
        if (mesh.indices[i] >= mesh.vertices.size())
            return "index " + std::to_string(i) + " (" + std::to_string(mesh.indices[i]) + ") is past its " +
                   std::to_string(mesh.vertices.size()) + " vertices";
    // One infinite or NaN coordinate would spread into the bounds and radius, and from there into
    // culling and the light's box.
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const glm::vec3& p = mesh.vertices[i].position;
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return "vertex " + std::to_string(i) + " has a non-finite position";
    }
    return {};
}

// Serves upload and update, so the slot's GL objects must already exist and the mesh must have
// passed checkMesh.
void fillBuffers(MeshSlot& slot, const Mesh& mesh) {
    std::vector<GpuVertex> verts(mesh.vertices.size());
    float radius = 0.0f;
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vertex& v = mesh.vertices[i];
        GpuVertex& g = verts[i];
        g = {{v.position.x, v.position.y, v.position.z},
             {v.normal.x, v.normal.y, v.normal.z},
             {v.uv.x, v.uv.y},
             {toByte(v.color.r), toByte(v.color.g), toByte(v.color.b), toByte(v.color.a)}};
        // Measured from the origin, not the centre of the bounds, because billboards turn about
        // the origin.
        radius = std::max(radius, glm::length(v.position));
    }
    // The vertex array records the index buffer and attribute pointers set while it is bound, so
    // it comes first.
    glBindVertexArray(slot.vao);
    glBindBuffer(GL_ARRAY_BUFFER, slot.vbo);
    // glBufferData replaces the storage, so an update may bring more or fewer vertices than
    // before.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(GpuVertex)), verts.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, slot.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(GpuVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, bufferOffset(offsetof(GpuVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, bufferOffset(offsetof(GpuVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, bufferOffset(offsetof(GpuVertex, uv)));
    glEnableVertexAttribArray(3);
    // GL_TRUE scales the bytes from 0..255 to 0..1.
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, bufferOffset(offsetof(GpuVertex, color)));
    glBindVertexArray(0);
    slot.indexCount = static_cast<GLsizei>(mesh.indices.size());
    // Never reset, even when the slot changes owner.
    ++slot.version;
    slot.bounds = mesh.bounds();
    slot.radius = radius;
}
}  // namespace

// Returns a default id if the mesh is refused. The mesh is checked before a slot is taken, so a
// refusal uses none up.
MeshId Renderer::uploadMesh(const Mesh& mesh) {
    if (const std::string why = checkMesh(mesh); !why.empty()) {
        render::log(render::LogLevel::Error, "mesh upload refused: " + why);
        return {};
    }
    Impl& m = *impl_;
    const uint32_t index = allocSlot(m.meshes, m.freeMeshes);
    MeshSlot& slot = m.meshes[index];
    glGenVertexArrays(1, &slot.vao);
    glGenBuffers(1, &slot.vbo);
    glGenBuffers(1, &slot.ibo);
    fillBuffers(slot, mesh);
    // Set only once the buffers are filled, as lookupSlot goes by it.
    slot.live = true;
    return {index, slot.generation};
}

// Swaps the contents behind an id that stays good. A refused mesh leaves the old one in place.
bool Renderer::updateMesh(MeshId id, const Mesh& mesh) {
    MeshSlot* slot = lookupSlot(impl_->meshes, id);
    if (!slot) return false;
    if (const std::string why = checkMesh(mesh); !why.empty()) {
        render::log(render::LogLevel::Error, "mesh update refused: " + why);
        return false;
    }
    fillBuffers(*slot, mesh);
    return true;
}

// A second release of the same id does nothing, because retiring the slot made the id stale.
void Renderer::releaseMesh(MeshId id) {
    MeshSlot* slot = lookupSlot(impl_->meshes, id);
    if (!slot) return;
    Impl::destroy(*slot);
    retireSlot(*slot, id.index, impl_->freeMeshes);
}

bool Renderer::alive(MeshId id) const {
    return lookupSlot(impl_->meshes, id) != nullptr;
}

// A dead id gives default bounds, so call alive() where the difference matters.
Bounds Renderer::meshBounds(MeshId id) const {
    const MeshSlot* slot = lookupSlot(impl_->meshes, id);
    return slot ? slot->bounds : Bounds{};
}

// ---------------------------------------------------------------------------------------
// Textures

namespace {
void uploadPixels(const TextureSlot& t, const RgbaImage& image) {
    // GL's first row is the bottom one.
    RgbaImage flipped = image;
    // Flips a copy, since the caller's image is const.
    flipped.flipVertically();
    glBindTexture(GL_TEXTURE_2D, t.tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // With the sRGB format the GPU decodes texels to linear when sampling, as the shader's
    // lighting expects. Data that is not colour needs the option off.
    glTexImage2D(GL_TEXTURE_2D, 0, t.options.srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, image.width, image.height, 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, flipped.pixels.data());
    // The smaller levels do not follow level 0 by themselves, so each upload builds them again.
    if (t.options.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
}
}  // namespace

bool Renderer::setSoftwarePath(bool on, std::string& error) {
    Impl& m = *impl_;
    SceneProgram& want = on ? m.softwareScene : m.fullScene;
    // The program is built before the switch, so on failure the renderer goes on drawing the old
    // way.
    if (!want.program && !buildSceneProgram(want, on, -1, error)) return false;
    m.softwarePath = on;
    // The hardware path draws into the same shadow texture without updating the record of what it
    // holds.
    m.kept.valid = false;
    return true;
}

bool Renderer::softwarePath() const {
    return impl_->softwarePath;
}

TextureId Renderer::createTexture(const RgbaImage& image, const TextureOptions& options) {
    Impl& m = *impl_;
    if (!image.valid()) {
        render::log(render::LogLevel::Error, "texture refused: image " + std::to_string(image.width) + "x" +
                                                 std::to_string(image.height) + " with " +
                                                 std::to_string(image.pixels.size()) + " bytes is not RGBA8");
        return {};
    }
    if (image.width > m.maxTextureSize || image.height > m.maxTextureSize) {
        render::log(render::LogLevel::Error,
                    "texture refused: " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                        " exceeds the driver's limit of " + std::to_string(m.maxTextureSize));
        return {};
    }
    const uint32_t index = allocSlot(m.textures, m.freeTextures);
    TextureSlot& t = m.textures[index];
    t.size = {image.width, image.height};
    t.options = options;
    // One level for each halving down to 1: a 300 x 200 image has floor(log2 300) = 8, so 9
    // levels.
    t.levels = options.mipmaps
                   ? 1 + static_cast<int>(std::floor(std::log2(std::max(image.width, image.height))))
                   : 1;
    glGenTextures(1, &t.tex);
    glBindTexture(GL_TEXTURE_2D, t.tex);
    const bool nearest = options.filter == TextureFilter::Nearest;
    // Only the minifying filter may name mipmaps. Nearest still blends between two levels but
    // takes a single texel from each.
    const GLint minFilter = options.mipmaps ? (nearest ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR)
                                            : (nearest ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    const GLint wrap = options.wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // Tells GL where the chain ends; with a single level the texture is complete without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, t.levels - 1);
    uploadPixels(t, image);
    // A limit set earlier has to reach textures made after it too.
    m.applyBaseLevel(t);
    t.live = true;
    return {index, t.generation};
}

bool Renderer::updateTexture(TextureId id, const RgbaImage& image) {
    TextureSlot* t = lookupSlot(impl_->textures, id);
    // The size must match, because the slot's size and level count are not worked out again.
    if (!t || !image.valid() || image.width != t->size.x || image.height != t->size.y) return false;
    uploadPixels(*t, image);
    return true;
}

void Renderer::releaseTexture(TextureId id) {
    TextureSlot* t = lookupSlot(impl_->textures, id);
    if (!t) return;
    glDeleteTextures(1, &t->tex);
    t->tex = 0;
    retireSlot(*t, id.index, impl_->freeTextures);
}

bool Renderer::alive(TextureId id) const {
    return lookupSlot(impl_->textures, id) != nullptr;
}

std::optional<TextureInfo> Renderer::textureInfo(TextureId id) const {
    const TextureSlot* t = lookupSlot(impl_->textures, id);
    if (!t) return std::nullopt;
    // The same clamp as applyBaseLevel, so the size reported is the one being sampled. At limit 2,
    // 256 x 64 gives 64 x 16; a side that would shift to 0 is reported as 1.
    const int base = t->options.mipmaps ? std::min(impl_->textureLimit, t->levels - 1) : 0;
    return TextureInfo{t->size,
                       {std::max(t->size.x >> base, 1), std::max(t->size.y >> base, 1)},
                       t->levels,
                       t->options.srgb};
}

void Renderer::setTextureLimit(int limit) {
    // The clamp comes before the comparison, so asking for 5 while at 2 does no work.
    limit = std::clamp(limit, 0, 2);
    if (limit == impl_->textureLimit) return;
    impl_->textureLimit = limit;
    for (const TextureSlot& t : impl_->textures)
        if (t.live) impl_->applyBaseLevel(t);
}

int Renderer::textureLimit() const {
    return impl_->textureLimit;
}

// The raw GL name, or 0 for a dead id. It stays the renderer's, and is gone after releaseTexture.
unsigned Renderer::nativeTexture(TextureId id) const {
    return impl_->textureFor(id);
}

// ---------------------------------------------------------------------------------------
// Frame

FrameStats Renderer::render(const RenderList& list) {
    Impl& m = *impl_;
    FrameStats stats;
    const glm::ivec2 target = targetSize();
    // A window with no drawable area has nothing to draw into, and the stats come back untouched.
    if (target.x <= 0 || target.y <= 0) return stats;

    std::vector<size_t> cams(list.cameras.size());
    std::iota(cams.begin(), cams.end(), size_t{0});
    // Sorts indices and leaves the caller's list alone. Lower depths draw first, so later cameras
    // land on top, and equal depths keep their list order.
    std::stable_sort(cams.begin(), cams.end(),
                     [&](size_t a, size_t b) { return list.cameras[a].depth < list.cameras[b].depth; });

    const DirectionalLight& light = list.light;
    const bool wantShadows = list.lightEnabled && light.shadows && light.shadowDistance > 0.0f &&
                             light.shadowStrength > 0.0f && light.shadowResolution > 0;
    glm::vec3 toLight = -light.direction;
    // A light without direction shines straight down, the same choice shadowSphere makes.
    toLight = glm::length(toLight) > 1e-6f ? glm::normalize(toLight) : glm::vec3(0, 1, 0);
    // Black when the light is off, which leaves only the ambient terms in the shader.
    const glm::vec3 lightColor =
        list.lightEnabled ? toLinear(light.color) * std::max(light.intensity, 0.0f) : glm::vec3(0.0f);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // glClear obeys the depth and colour masks, so they must be open before any clear below.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_MULTISAMPLE);

    for (size_t ci : cams) {
        const CameraView& cam = list.cameras[ci];
        const glm::vec4 vp = glm::clamp(cam.viewport, glm::vec4(0.0f), glm::vec4(1.0f));
        // Rounds the edges, not the width, so neighbouring views meet without a gap. On 101 pixels
        // split at 0.5, both put the edge at 51.
        const int x0 = static_cast<int>(std::lround(vp.x * static_cast<float>(target.x)));
        const int y0 = static_cast<int>(std::lround(vp.y * static_cast<float>(target.y)));
        const int x1 =
            std::min(target.x, static_cast<int>(std::lround((vp.x + vp.z) * static_cast<float>(target.x))));
        const int y1 =
            std::min(target.y, static_cast<int>(std::lround((vp.y + vp.w) * static_cast<float>(target.y))));
        if (x1 <= x0 || y1 <= y0) continue;
        ++stats.cameras;
        const float aspect = static_cast<float>(x1 - x0) / static_cast<float>(y1 - y0);
        const glm::mat4 proj = projectionFor(cam, aspect, cam.farPlane);
        const glm::mat4 viewProj = proj * cam.view;
        const glm::mat4 cameraWorld = glm::inverse(cam.view);
        const glm::vec3 camPos(cameraWorld[3]);

        // Must come before the shadow pass, which fits its box to this list and draws from it.
        m.prepare(list, cam, cameraWorld, stats);

        // Shadow pass.
        bool shadowsOn = false;
        glm::mat4 lightViewProj(1.0f);
        float texelWorld = 0.0f;
        // A size of -1 records an earlier refusal, so the log gets the message once and not with
        // every frame.
        if (wantShadows && m.shadowSize >= 0 && m.ensureShadowMap(light.shadowResolution))
            shadowsOn = m.shadowPass(cam, aspect, light, lightViewProj, texelWorld, stats);

        // CameraView pass.
        glViewport(x0, y0, x1 - x0, y1 - y0);
        // The viewport does not limit glClear, the scissor does. Both are set here because the
        // shadow pass changes them.
        glScissor(x0, y0, x1 - x0, y1 - y0);
        glEnable(GL_SCISSOR_TEST);
        if (cam.clear == ClearMode::ColorAndDepth) {
            // Used as it is, not made linear, since the shader also writes sRGB-encoded values.
            glClearColor(cam.clearColor.r, cam.clearColor.g, cam.clearColor.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (cam.clear == ClearMode::DepthOnly) {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        // Turned on for each camera, as the shadow pass turns it off.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);

        const glm::vec3 ambient = toLinear(list.ambient);
        const float shadowFar = std::min(cam.farPlane, light.shadowDistance);
        // Takes clip space from -1..1 to 0..1 for texture and depth lookups: halve, then add 0.5,
        // so -1 becomes 0 and 1 stays 1.
        const glm::mat4 bias =
            glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
        const glm::mat4 shadowMatrix = bias * lightViewProj;
        const Fog& fog = list.fog;
        const int fogMode = !fog.enabled                       ? 0
                            : fog.mode == FogMode::Linear      ? 1
                            : fog.mode == FogMode::Exponential ? 2
                                                               : 3;
        const glm::vec3 fogColor = toLinear(fog.color);
        // Each program this camera draws with gets the camera's uniforms once.
        const uint64_t pass = ++m.cameraPasses;
        // Starts empty for each camera, because the shadow pass puts its own program in use.
        const SceneProgram* current = nullptr;
        auto use = [&](SceneProgram& prog) -> const SceneUniforms& {
            const SceneUniforms& u = prog.u;
            if (current != &prog) {
                glUseProgram(prog.program);
                current = &prog;
            }
            // The values live in the program, so coming back to it within the same camera needs no
            // second upload.
            if (prog.camera == pass) return u;
            prog.camera = pass;
            glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
            glUniform3fv(u.cameraPos, 1, glm::value_ptr(camPos));
            glUniform3fv(u.toLight, 1, glm::value_ptr(toLight));
            glUniform3fv(u.lightColor, 1, glm::value_ptr(lightColor));
            glUniform3fv(u.ambient, 1, glm::value_ptr(ambient));
            // Without shadows the old values may stay: the flags keep the shader from using them.
            if (shadowsOn) {
                glUniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix));
                // Shadows fade over the last 15 percent of their range: for 40 units, from 34 to
                // 40.
                glUniform4f(u.shadowParams, texelWorld, std::clamp(light.shadowStrength, 0.0f, 1.0f),
                            shadowFar * 0.85f, shadowFar);
            }
            glUniform1i(u.fogMode, fogMode);
            glUniform3f(u.fogParams, fog.start, fog.end, std::max(fog.density, 0.0f));
            glUniform3fv(u.fogColor, 1, glm::value_ptr(fogColor));
            return u;
        };

        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, m.shadowTexture);

        // Visible opaque things near to far (cheap early depth rejects), then transparent
        // ones far to near.
        const auto planes = frustumPlanes(viewProj);
        m.order.clear();
        size_t opaqueCount = 0;
        for (const Prepared& p : m.prepared) {
            if (!boxVisible(planes, p.bounds)) {
                ++stats.culled;
                continue;
            }
            // `prepared` must not grow from here on, since the order holds pointers into it.
            m.order.push_back(&p);
            if (!(p.material && p.material->transparent)) ++opaqueCount;
        }
        // Opaque items go to the front, so opaqueCount is the border between the two sorts.
        std::stable_partition(m.order.begin(), m.order.end(),
                              [](const Prepared* p) { return !(p->material && p->material->transparent); });
        std::stable_sort(m.order.begin(), m.order.begin() + static_cast<std::ptrdiff_t>(opaqueCount),
                         [](const Prepared* a, const Prepared* b) { return a->viewDepth < b->viewDepth; });
        // Blending mixes with what is already there, so the farthest has to be drawn first. Stable
        // sorting keeps ties from flickering.
        std::stable_sort(m.order.begin() + static_cast<std::ptrdiff_t>(opaqueCount), m.order.end(),
                         [](const Prepared* a, const Prepared* b) { return a->viewDepth > b->viewDepth; });

        // ~0 stands for nothing bound, so the first bind on each unit goes through. It is reset
        // per camera because other code, such as ensureShadowMap, binds textures without noting it
        // here.
        GLuint bound[3] = {~0u, ~0u, ~0u};
        auto bindUnit = [&](int unit, GLuint tex) {
            if (bound[unit] == tex) return;
            bound[unit] = tex;
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_2D, tex);
        };
        static const Material kDefault{};
        for (size_t i = 0; i < m.order.size(); ++i) {
            const Prepared& p = *m.order[i];
            // Reached once at most, at the first transparent item. Depth is still tested, so
            // opaque things hide these, but no longer written, so they do not hide one another.
            if (i == opaqueCount) {
                glEnable(GL_BLEND);
                // Alpha is accumulated apart from colour: 0.5 over an opaque 1 gives 0.5 + 1 · 0.5
                // = 1, so the target stays opaque.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
            }
            const Material& mat = p.material ? *p.material : kDefault;
            int flags = 0;
            if (mat.shading == Shading::Flat) flags |= kFlat;
            if (mat.unlit) flags |= kUnlit;
            if (p.item->receiveShadows) flags |= kReceive;
            if (shadowsOn) flags |= kShadows;
            const GLuint mainTex = m.textureFor(mat.mainTexture);
            bindUnit(0, mainTex ? mainTex : m.whiteTexture);
            // Lets the software shader leave out the lookup of the white texture.
            if (mainTex) flags |= kTextured;
            // An unset or released blend texture gives 0, so its layer is left out and the unit
            // keeps what it had.
            if (GLuint t = m.textureFor(mat.texture("_BlendTex1"))) {
                bindUnit(1, t);
                flags |= kBlend1;
            }
            if (GLuint t = m.textureFor(mat.texture("_BlendTex2"))) {
                bindUnit(2, t);
                flags |= kBlend2;
            }
            // Comes after the texture lookups, because the choice of program depends on the flags
            // they set.
            const SceneUniforms& u = use(m.programFor(flags, fogMode));
            // The inverse transpose keeps normals upright on stretched models: a scale of (2, 1,
            // 1) halves a normal's x where the plain matrix would double it.
            const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(p.model)));
            glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(p.model));
            glUniformMatrix3fv(u.normalMat, 1, GL_FALSE, glm::value_ptr(normalMat));
            const glm::vec4 color = toLinear(mat.color);
            glUniform4fv(u.color, 1, glm::value_ptr(color));
            glUniform1i(u.flags, flags);
            glBindVertexArray(p.mesh->vao);
            glDrawElements(GL_TRIANGLES, p.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
            ++stats.drawCalls;
            stats.triangles += p.mesh->indexCount / 3;
        }
        // The next camera's shadow map and clears need depth writes back on and the scissor off.
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glDisable(GL_SCISSOR_TEST);
    }
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
    return stats;
}

glm::ivec2 Renderer::targetSize() const {
    return impl_->window->drawableSize();
}

// Reads the back buffer, so call it after render() and before the buffers are swapped; a swap
// leaves the back buffer undefined.
RgbaImage Renderer::readPixels() const {
    const glm::ivec2 s = targetSize();
    RgbaImage img(s.x, s.y);
    // A window without area gives an image with nothing to fill.
    if (!img.valid()) return img;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, s.x, s.y, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    // GL returns the bottom row first, while images here start at the top, as in uploadPixels.
    img.flipVertically();
    for (size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;  // the window is opaque
    return img;
}

std::string Renderer::screenshot(const std::string& path) const {
    return writePng(readPixels(), path);
}

// Blocks until the GPU has carried out every command issued so far.
void Renderer::finish() const {
    glFinish();
}

}  // namespace hc
