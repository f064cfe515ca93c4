/*
 * Collects a frame's 2D triangles in memory and draws them with OpenGL in one go. Between begin
 * and end, the drawing calls append to one vertex array and a list of batches, starting a new
 * batch when the source, clip or encoding changes. end uploads the atlas pages that changed, then
 * the vertices, and draws the batches in the order queued, so later calls cover earlier ones.
 * Glyph pages belong to the FontLibrary and sprite pages to Impl. Coordinates are pixels with y up
 * from the bottom left, and a GL context must be current from create to destruction.
 */
#include "engine/render/ui_renderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/gl_util.hpp"
#include "engine/render/render_log.hpp"

namespace hc {

namespace {

// aPos is in pixels and is mapped to -1..1: x = 400 on a screen 800 wide lands at 0. vShape is
// flat because it does not vary across a quad.
const char* kUiVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec3 aShape;  // half width, half height, corner radius
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
flat out vec3 vShape;
void main() {
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vShape = aShape;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Made in three forms: plain colour (no texture to read; the only quads with rounded corners),
// textured, and textured with an sRGB texture's linear values encoded back. A rasteriser on the
// processor runs both sides of a branch, so each draw runs only what its batch needs.
const char* kUiFs = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
flat in vec3 vShape;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
#ifdef TEXTURED
    vec4 t = texture(uTex, vUv);
#ifdef ENCODE
    vec3 e = clamp(t.rgb, 0.0, 1.0);
    t.rgb = mix(e * 12.92, 1.055 * pow(e, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), e));
#endif
    vec4 c = vColor * t;
#else
    vec4 c = vColor;
    // Only plain rects have rounded corners.
    if (vShape.z > 0.0) {
        // Signed distance to the rounded rect, antialiased over about a pixel.
        vec2 q = abs(vLocal) - (vShape.xy - vShape.z);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
        float aa = max(fwidth(d), 1e-3);
        c.a *= clamp(0.5 - d / aa, 0.0, 1.0);
    }
#endif
    if (c.a <= 0.0) discard;
    fragColor = c;
}
)";

// local is the position relative to the rect's centre; shape is its half size and corner radius,
// from which the plain shader rounds corners. The fields match attribute locations 0 to 4 in
// order.
struct UiVertex {
    float pos[2];
    float uv[2];
    uint8_t color[4];
    float local[2];
    float shape[3];
};
// 8 + 8 + 4 + 8 + 12 bytes without padding. A change here must be matched in the attribute set-up
// in create.
static_assert(sizeof(UiVertex) == 40);

enum class Source { White, Glyph, Sprite, Texture };

// A run of consecutive vertices, [first, first + count), drawn with one texture, shader and clip.
// ref is 0 for plain rects.
struct Batch {
    Source source;
    uint32_t ref;  // page index, or GL name for Source::Texture
    bool encode;
    glm::ivec4 clip;  // x, y, w, h; w < 0 means none
    size_t first;
    size_t count;
};

// pos is the image's own top-left texel, inside its border. size is that of the current image and
// may be smaller than room.
struct SpriteEntry {
    std::string name;
    int page = 0;
    glm::ivec2 pos{0}, size{0};
    glm::ivec2 room{0};  // the space reserved for it, reused when it is replaced
};

// One atlas page in memory and its GL copy. tex stays 0 until the first upload, and nextY is the
// first row not yet given to a shelf.
struct SpritePage {
    RgbaImage pixels;
    GLuint tex = 0;
    bool dirty = true;
    int nextY = 0;
    struct Shelf {
        int y, h, x;
    };
    std::vector<Shelf> shelves;
};

// Clamping first keeps the result within a byte; 0.5 becomes 127.5 and rounds to 128.
uint8_t toByte(float f) {
    return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f));
}
// With a buffer bound, glVertexAttribPointer takes its pointer argument as a byte offset into that
// buffer.
const void* bufferOffset(size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

constexpr int kSpritePageSize = 2048;
constexpr float kPi = 3.14159265358979323846f;

}  // namespace

struct UiRenderer::Impl {
    Renderer* renderer = nullptr;
    std::unique_ptr<FontLibrary> fonts;
    // By what a batch reads: plain colour, a texture, an sRGB texture encoded back.
    enum Program { kPlain, kTextured, kEncoded, kPrograms };
    GLuint programs[kPrograms] = {};
    GLint screenLocs[kPrograms] = {-1, -1, -1};
    GLuint vao = 0, vbo = 0, white = 0;
    std::vector<GLuint> glyphTextures;
    std::vector<SpritePage> spritePages;
    std::vector<SpriteEntry> sprites;  // index + 1 is the id
    std::unordered_map<std::string, uint32_t> spriteByName;
    std::vector<UiVertex> vertices;
    std::vector<Batch> batches;
    std::vector<glm::ivec4> clips;
    glm::ivec2 screen{0};
    bool inFrame = false;

    // GL ignores the name 0 in these calls, so an Impl whose set-up stopped half-way can be
    // destroyed the same way.
    ~Impl() {
        for (GLuint p : programs) glDeleteProgram(p);
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteTextures(1, &white);
        if (!glyphTextures.empty())
            glDeleteTextures(static_cast<GLsizei>(glyphTextures.size()), glyphTextures.data());
        for (SpritePage& p : spritePages) glDeleteTextures(1, &p.tex);
    }

    // A negative width means no clipping, which differs from a zero width: that hides what is
    // drawn under it.
    glm::ivec4 currentClip() const { return clips.empty() ? glm::ivec4(0, 0, -1, -1) : clips.back(); }

    // Must run before vertex, which adds to the last batch. Only the last batch is compared,
    // because joining an earlier one would change the drawing order: sprite, text, sprite makes
    // three batches.
    void useBatch(Source source, uint32_t ref, bool encode) {
        const glm::ivec4 clip = currentClip();
        if (!batches.empty()) {
            Batch& b = batches.back();
            if (b.source == source && b.ref == ref && b.encode == encode && b.clip == clip) return;
        }
        batches.push_back({source, ref, encode, clip, vertices.size(), 0});
    }

    void vertex(glm::vec2 p, glm::vec2 uv, const glm::u8vec4& c, glm::vec2 local = glm::vec2(0.0f),
                glm::vec3 shape = glm::vec3(0.0f)) {
        vertices.push_back({{p.x, p.y},
                            {uv.x, uv.y},
                            {c.r, c.g, c.b, c.a},
                            {local.x, local.y},
                            {shape.x, shape.y, shape.z}});
        ++batches.back().count;
    }

    // Two triangles; uvTopLeft / uvBottomRight in the source's own orientation.
    void quad(const Rect& r, glm::vec2 uvTL, glm::vec2 uvBR, const glm::u8vec4& c, float radius = 0.0f) {
        // local runs from -half to +half, so the shader can tell how far a pixel lies from the
        // centre: a rect of 100 by 40 gives -50..50 and -20..20.
        const glm::vec2 half{r.width * 0.5f, r.height * 0.5f};
        const glm::vec3 shape{half, radius};
        const glm::vec2 bl{r.x, r.y}, br{r.right(), r.y}, tl{r.x, r.top()}, tr{r.right(), r.top()};
        const glm::vec2 uvBL{uvTL.x, uvBR.y}, uvTR{uvBR.x, uvTL.y};
        vertex(bl, uvBL, c, -half, shape);
        vertex(br, uvBR, c, {half.x, -half.y}, shape);
        vertex(tr, uvTR, c, half, shape);
        vertex(bl, uvBL, c, -half, shape);
        vertex(tr, uvTR, c, half, shape);
        vertex(tl, uvTL, c, {-half.x, half.y}, shape);
    }

    // Finds a shelf or free rows on the existing pages, in order, before adding a page. pos skips
    // the border: a sprite of 64 by 32 reserves 66 by 34, and on an empty page its image starts at
    // (1, 1).
    bool placeSprite(int w, int h, int& page, glm::ivec2& pos) {
        const int pw = w + 2, ph = h + 2;  // a texel of extruded border against bleeding
        if (pw > kSpritePageSize || ph > kSpritePageSize) return false;
        // Runs one step past the last page so that the final round can create one, which has room
        // because the size was checked above.
        for (size_t pi = 0; pi <= spritePages.size(); ++pi) {
            if (pi == spritePages.size()) {
                SpritePage np;
                np.pixels = RgbaImage(kSpritePageSize, kSpritePageSize);
                spritePages.push_back(std::move(np));
            }
            // Taken after the push_back above, which may move the pages in memory.
            SpritePage& p = spritePages[pi];
            for (auto& s : p.shelves) {
                if (ph <= s.h && s.x + pw <= kSpritePageSize) {
                    page = static_cast<int>(pi);
                    pos = {s.x + 1, s.y + 1};
                    s.x += pw;
                    return true;
                }
            }
            if (p.nextY + ph <= kSpritePageSize) {
                p.shelves.push_back({p.nextY, ph, pw});
                page = static_cast<int>(pi);
                pos = {1, p.nextY + 1};
                p.nextY += ph;
                return true;
            }
        }
        return false;
    }

    // Brings the GL textures in line with the pages in memory. Glyph textures are matched by index
    // and kept when the FontLibrary empties its atlas; its new pages start fully dirty, so the old
    // contents are overwritten.
    void uploadPages() {
        const auto& pages = fonts->pages();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (size_t i = 0; i < pages.size(); ++i) {
            const auto& pg = pages[i];
            if (i >= glyphTextures.size()) {
                GLuint t = 0;
                glGenTextures(1, &t);
                glBindTexture(GL_TEXTURE_2D, t);
                // No mipmaps are made here, and GL's default minifying filter would need them.
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
                // Coverage in red reads as white with that alpha, so text uses the same shader.
                const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
                glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontLibrary::kPageSize, FontLibrary::kPageSize, 0,
                             GL_RED, GL_UNSIGNED_BYTE, pg.pixels.data());
                glyphTextures.push_back(t);
                // The whole page has just been sent, so its dirty rows need no second upload.
                fonts->markClean(static_cast<int>(i));
            } else if (pg.dirtyBottom > pg.dirtyTop) {
                glBindTexture(GL_TEXTURE_2D, glyphTextures[i]);
                // Sends the changed rows at full page width: for rows 10 to 30, the data starts at
                // byte 10 * 1024 = 10240 and covers 20 rows.
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, pg.dirtyTop, FontLibrary::kPageSize,
                                pg.dirtyBottom - pg.dirtyTop, GL_RED, GL_UNSIGNED_BYTE,
                                pg.pixels.data() + static_cast<size_t>(pg.dirtyTop) * FontLibrary::kPageSize);
                fonts->markClean(static_cast<int>(i));
            }
        }
        // Puts back GL's default alignment.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        for (SpritePage& p : spritePages) {
            if (!p.dirty) continue;
            if (!p.tex) {
                glGenTextures(1, &p.tex);
                glBindTexture(GL_TEXTURE_2D, p.tex);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            }
            glBindTexture(GL_TEXTURE_2D, p.tex);
            // A changed sprite page is sent whole, 2048 * 2048 * 4 bytes or 16 MiB, so replacing
            // sprites each frame is costly.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSpritePageSize, kSpritePageSize, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, p.pixels.pixels.data());
            p.dirty = false;
        }
    }
};

UiRenderer::UiRenderer() : impl_(std::make_unique<Impl>()) {}
UiRenderer::~UiRenderer() = default;

// Returns null if a shader fails to build or the set-up leaves a GL error; the half-built object
// then cleans up after itself. The renderer is kept as a plain pointer and must outlive the
// result. Null fonts means the default chains.
std::unique_ptr<UiRenderer> UiRenderer::create(Renderer& renderer, std::string& error,
                                               std::unique_ptr<FontLibrary> fonts) {
    std::unique_ptr<UiRenderer> ui(new UiRenderer());
    Impl& m = *ui->impl_;
    m.renderer = &renderer;
    m.fonts = fonts ? std::move(fonts) : std::make_unique<FontLibrary>();
    // Listed in the order of the Program enum, which indexes programs and screenLocs.
    const char* defines[Impl::kPrograms] = {"", "#define TEXTURED 1\n",
                                            "#define TEXTURED 1\n#define ENCODE 1\n"};
    for (int i = 0; i < Impl::kPrograms; ++i) {
        // GLSL wants #version ahead of other code, so the defines go between it and the shared
        // body.
        const std::string fs = std::string("#version 330 core\n") + defines[i] + kUiFs;
        const GLuint p = gl::buildProgram("ui", kUiVs, fs.c_str(), error);
        if (!p) return nullptr;
        m.programs[i] = p;
        m.screenLocs[i] = glGetUniformLocation(p, "uScreen");
        glUseProgram(p);
        // The plain form never reads uTex, so its location is -1, which glUniform1i ignores.
        glUniform1i(glGetUniformLocation(p, "uTex"), 0);
    }

    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    const GLsizei stride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, bufferOffset(offsetof(UiVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, bufferOffset(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    // GL_TRUE scales the bytes from 0..255 to 0..1 for the shader.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, bufferOffset(offsetof(UiVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, bufferOffset(offsetof(UiVertex, local)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, stride, bufferOffset(offsetof(UiVertex, shape)));
    glBindVertexArray(0);

    // Bound for plain rects, whose shader does not sample it, and as the fallback when an atlas
    // index has no texture.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m.white);
    glBindTexture(GL_TEXTURE_2D, m.white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (const std::string e = gl::takeError(); !e.empty()) {
        error = "UI renderer set-up failed: " + e;
        return nullptr;
    }
    return ui;
}

FontLibrary& UiRenderer::fonts() {
    return *impl_->fonts;
}

// Adding a known name replaces the image and keeps the id, so ids already handed out go on
// working. The pixels reach GL in end, so a quad queued earlier in the frame from the same spot
// shows the new image. A refusal is logged and returns an empty id.
SpriteId UiRenderer::addSprite(std::string_view name, const RgbaImage& img) {
    Impl& m = *impl_;
    if (!img.valid()) {
        render::log(render::LogLevel::Error,
                    "sprite '" + std::string(name) + "' refused: the image is empty or malformed");
        return {};
    }
    const std::string key(name);
    auto it = m.spriteByName.find(key);
    SpriteEntry* existing = it != m.spriteByName.end() ? &m.sprites[it->second - 1] : nullptr;
    int page = 0;
    glm::ivec2 pos{0}, room{img.width, img.height};
    // Compared with room and not with the current size: a 64 by 64 sprite replaced by a 32 by 32
    // one can go back to 64 by 64 in place. A larger image gets a new place under the same id.
    if (existing && img.width <= existing->room.x && img.height <= existing->room.y) {
        // Same room: images replaced every so often do not eat the atlas.
        page = existing->page;
        pos = existing->pos;
        room = existing->room;
    } else if (!m.placeSprite(img.width, img.height, page, pos)) {
        render::log(render::LogLevel::Error, "sprite '" + key + "' refused: " + std::to_string(img.width) +
                                                 "x" + std::to_string(img.height) +
                                                 " does not fit an atlas page of " +
                                                 std::to_string(kSpritePageSize));
        return {};
    }
    SpritePage& p = m.spritePages[static_cast<size_t>(page)];
    // Copy with a one-texel border repeating the edge, so filtering never picks up a neighbour.
    for (int y = -1; y <= img.height; ++y)
        for (int x = -1; x <= img.width; ++x)
            p.pixels.set(pos.x + x, pos.y + y,
                         img.at(std::clamp(x, 0, img.width - 1), std::clamp(y, 0, img.height - 1)));
    p.dirty = true;
    const SpriteEntry e{key, page, pos, {img.width, img.height}, room};
    if (existing) {
        *existing = e;
        return {it->second};
    }
    m.sprites.push_back(e);
    const uint32_t id = static_cast<uint32_t>(m.sprites.size());
    m.spriteByName.emplace(key, id);
    return {id};
}

SpriteId UiRenderer::findSprite(std::string_view name) const {
    auto it = impl_->spriteByName.find(std::string(name));
    return it == impl_->spriteByName.end() ? SpriteId{} : SpriteId{it->second};
}

// Gives the size of the current image, or (0, 0) for an id that names no sprite.
glm::ivec2 UiRenderer::spriteSize(SpriteId id) const {
    if (!id.valid() || id.index > impl_->sprites.size()) return {0, 0};
    return impl_->sprites[id.index - 1].size;
}

void UiRenderer::begin(glm::ivec2 screenSize) {
    Impl& m = *impl_;
    // At least 1 by 1, because the vertex shader divides by the screen size.
    m.screen = glm::max(screenSize, glm::ivec2(1));
    // Done before the frame lays out any text, since trimming discards the atlas pages that queued
    // glyph quads point at.
    m.fonts->trimIfFull();
    m.vertices.clear();
    m.batches.clear();
    m.clips.clear();
    m.inFrame = true;
}

void UiRenderer::rect(const Rect& r, const glm::vec4& color, float cornerRadius) {
    if (r.width <= 0.0f || r.height <= 0.0f) return;
    Impl& m = *impl_;
    m.useBatch(Source::White, 0, false);
    // A radius above half the shorter side would make opposite corners overlap: a rect of 100 by
    // 40 with radius 30 is held to 20, which gives round ends.
    const float radius = std::clamp(cornerRadius, 0.0f, std::min(r.width, r.height) * 0.5f);
    const glm::u8vec4 c{toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a)};
    m.quad(r, {0.5f, 0.5f}, {0.5f, 0.5f}, c, radius);
}

// uv holds left, bottom, right and top, so the top-left corner reads (uv.x, uv.w).
void UiRenderer::image(const Rect& r, TextureId texture, const glm::vec4& color, const glm::vec4& uv) {
    if (r.width <= 0.0f || r.height <= 0.0f) return;
    Impl& m = *impl_;
    const GLuint tex = m.renderer->nativeTexture(texture);
    if (!tex) return;
    const auto info = m.renderer->textureInfo(texture);
    // Sampling an sRGB texture yields linear values; encode picks the shader that turns them back,
    // in keeping with the other UI colours, which are written as given.
    m.useBatch(Source::Texture, tex, info && info->srgb);
    const glm::u8vec4 c{toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a)};
    // Scene textures have v = 0 at the bottom.
    m.quad(r, {uv.x, uv.w}, {uv.z, uv.y}, c);
}

// A partial fill cuts the rect and the texture coordinates by the same fraction, so the sprite is
// cropped and not squeezed. With a fill method, an amount of 0 draws nothing; a full amount, or no
// method, draws one quad.
void UiRenderer::sprite(const Rect& r, SpriteId id, const glm::vec4& color, const Fill& fill) {
    Impl& m = *impl_;
    if (!id.valid() || id.index > m.sprites.size() || r.width <= 0.0f || r.height <= 0.0f) return;
    const SpriteEntry& s = m.sprites[id.index - 1];
    const float inv = 1.0f / static_cast<float>(kSpritePageSize);
    // Atlas rows run top to bottom, so the sprite's top edge has the smaller v.
    const glm::vec2 uvTL = glm::vec2(s.pos) * inv;
    const glm::vec2 uvBR = glm::vec2(s.pos + s.size) * inv;
    const glm::u8vec4 c{toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a)};
    const float amount = std::clamp(fill.amount, 0.0f, 1.0f);
    if (fill.method != FillMethod::None && amount <= 0.0f) return;
    m.useBatch(Source::Sprite, static_cast<uint32_t>(s.page), false);

    if (fill.method == FillMethod::None || amount >= 1.0f) {
        m.quad(r, uvTL, uvBR, c);
        return;
    }
    // At 0.25, a rect 200 wide draws 50 pixels with a quarter of the sprite. Right keeps the right
    // edge in place; any other origin fills from the left.
    if (fill.method == FillMethod::Horizontal) {
        Rect part = r;
        part.width = r.width * amount;
        glm::vec2 tl = uvTL, br = uvBR;
        if (fill.origin == FillOrigin::Right) {
            part.x = r.right() - part.width;
            tl.x = uvBR.x - (uvBR.x - uvTL.x) * amount;
        } else {
            br.x = uvTL.x + (uvBR.x - uvTL.x) * amount;
        }
        m.quad(part, tl, br, c);
        return;
    }
    // Top fills downwards; any other origin fills from the bottom. As v runs down the atlas while
    // y runs up the screen, a bottom fill of 0.25 keeps the lower v and starts three quarters of
    // the way down the sprite.
    if (fill.method == FillMethod::Vertical) {
        Rect part = r;
        part.height = r.height * amount;
        glm::vec2 tl = uvTL, br = uvBR;
        if (fill.origin == FillOrigin::Top) {
            part.y = r.top() - part.height;
            br.y = uvTL.y + (uvBR.y - uvTL.y) * amount;
        } else {
            tl.y = uvBR.y - (uvBR.y - uvTL.y) * amount;
        }
        m.quad(part, tl, br, c);
        return;
    }
    // Radial: a fan from the centre along the rect's edge, through the corners passed.
    float start = 90.0f;
    // Angles are in degrees, counted anticlockwise from the right because y points up; the default
    // of 90 is the top.
    if (fill.origin == FillOrigin::Right) start = 0.0f;
    if (fill.origin == FillOrigin::Bottom) start = 270.0f;
    if (fill.origin == FillOrigin::Left) start = 180.0f;
    const float dir = fill.clockwise ? -1.0f : 1.0f;
    const float sweep = amount * 360.0f;
    std::vector<float> offsets;  // corners strictly inside the sweep, measured from the start
    // The angles are those of a square, which edge stretches onto the rect, so they hold for any
    // proportions. 720 keeps the value given to fmod positive. From the top, clockwise, at amount
    // 0.5, the offsets come to 45, 315, 225 and 135; with a sweep of 180, the corners at 45 and
    // 135 are kept.
    for (float corner : {45.0f, 135.0f, 225.0f, 315.0f}) {
        const float off = std::fmod((fill.clockwise ? start - corner : corner - start) + 720.0f, 360.0f);
        if (off > 0.0f && off < sweep) offsets.push_back(off);
    }
    std::sort(offsets.begin(), offsets.end());
    // The same example gives 90, 45, -45 and -90: three triangles covering the right half. Without
    // the corner angles a triangle would cut straight across a corner of the rect.
    std::vector<float> angles{start};
    for (float off : offsets) angles.push_back(start + dir * off);
    angles.push_back(start + dir * sweep);
    const glm::vec2 center = r.center();
    const glm::vec2 half{r.width * 0.5f, r.height * 0.5f};
    auto edge = [&](float deg, glm::vec2& pos, glm::vec2& uv) {
        const float a = deg * kPi / 180.0f;
        glm::vec2 d{std::cos(a), std::sin(a)};
        // The larger component becomes 1: 60 degrees gives (0.5, 0.866), then (0.577, 1) on the
        // top edge. The larger component of a unit vector is at least 0.7, so this does not divide
        // by zero.
        d /= std::max(std::abs(d.x), std::abs(d.y));  // onto the square's edge
        pos = center + d * half;
        const glm::vec2 t = d * 0.5f + 0.5f;  // 0..1 across the sprite, y up
        // t.y = 1 is the top of the sprite and maps to uvTL.y, the smaller v.
        uv = {uvTL.x + (uvBR.x - uvTL.x) * t.x, uvBR.y + (uvTL.y - uvBR.y) * t.y};
    };
    const glm::vec2 uvCenter = (uvTL + uvBR) * 0.5f;
    for (size_t i = 0; i + 1 < angles.size(); ++i) {
        glm::vec2 p0, uv0, p1, uv1;
        edge(angles[i], p0, uv0);
        edge(angles[i + 1], p1, uv1);
        m.vertex(center, uvCenter, c);
        m.vertex(p0, uv0, c);
        m.vertex(p1, uv1, c);
    }
}

// Laying out may rasterise new glyphs, but the quads carry just page numbers and texture
// coordinates, so the textures need not exist until end.
void UiRenderer::text(const Rect& r, std::string_view utf8, const TextStyle& style) {
    Impl& m = *impl_;
    const TextLayout layout = m.fonts->layout(utf8, style, r);
    if (layout.glyphs.empty()) return;
    auto emit = [&](bool outlinePass, glm::vec2 offset, const glm::vec4& color) {
        const glm::u8vec4 c{toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a)};
        for (const GlyphQuad& q : layout.glyphs) {
            if (q.outline != outlinePass) continue;
            // Asked for each glyph, as neighbouring glyphs may lie on different atlas pages.
            m.useBatch(Source::Glyph, static_cast<uint32_t>(q.page), false);
            Rect rr = q.rect;
            rr.x += offset.x;
            rr.y += offset.y;
            m.quad(rr, q.uvMin, q.uvMax, c);
        }
    };
    const bool hasOutline =
        std::any_of(layout.glyphs.begin(), layout.glyphs.end(), [](const GlyphQuad& q) { return q.outline; });
    // The shadow is queued first so that the outline and the fill cover it. When there is an
    // outline, the shadow takes its wider shapes, to match the full silhouette. A positive y
    // offset moves it up.
    if ((style.shadowOffset.x != 0.0f || style.shadowOffset.y != 0.0f) && style.shadowColor.a > 0.0f)
        emit(hasOutline, style.shadowOffset, style.shadowColor);
    if (hasOutline) emit(true, glm::vec2(0.0f), style.outlineColor);
    emit(false, glm::vec2(0.0f), style.color);
}

TextMetrics UiRenderer::measureText(std::string_view utf8, const TextStyle& style, float maxWidth) {
    return impl_->fonts->measure(utf8, style, maxWidth);
}

// Applies to what is queued afterwards, because useBatch copies the current clip into the batch.
void UiRenderer::pushClip(const Rect& r) {
    Impl& m = *impl_;
    // Rounds outwards so that partly covered pixels are kept: 10.4 to 50.2 becomes 10 to 51, a
    // width of 41.
    glm::ivec4 c{static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)),
                 static_cast<int>(std::ceil(r.right())),
                 static_cast<int>(std::ceil(r.top()))};  // as x0 y0 x1 y1
    // A nested clip can only shrink. The parent is stored as position and size, so its far edges
    // are sums.
    if (!m.clips.empty()) {
        const glm::ivec4 p = m.clips.back();
        c.x = std::max(c.x, p.x);
        c.y = std::max(c.y, p.y);
        c.z = std::min(c.z, p.x + p.z);
        c.w = std::min(c.w, p.y + p.w);
    }
    // Clips that do not overlap end up with zero size; a negative width would read as no clipping.
    m.clips.push_back({c.x, c.y, std::max(c.z - c.x, 0), std::max(c.w - c.y, 0)});
}

void UiRenderer::popClip() {
    // A pop without a matching push is ignored.
    if (!impl_->clips.empty()) impl_->clips.pop_back();
}

UiStats UiRenderer::end() {
    Impl& m = *impl_;
    UiStats stats;
    // Draws once per begin; a further call returns stats with nothing added.
    if (!m.inFrame) return stats;
    m.inFrame = false;
    // Comes before the check for vertices, so new sprites and glyphs rasterised by measuring are
    // uploaded even when nothing is drawn.
    m.uploadPages();
    if (m.vertices.empty()) return stats;

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, m.screen.x, m.screen.y);
    // The quads share one depth and rely on their order, so depth must neither reject them nor be
    // written.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // A clockwise radial fill winds its triangles the opposite way to quad, so culling could drop
    // one of the two kinds.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Colours carry straight alpha. The separate factors for alpha add up coverage: 0.5 over 0.5
    // gives 0.5 + 0.5 * 0.5 = 0.75, where the colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // A uniform belongs to its program, so the screen size is set in each of them.
    for (int i = 0; i < Impl::kPrograms; ++i) {
        glUseProgram(m.programs[i]);
        glUniform2f(m.screenLocs[i], static_cast<float>(m.screen.x), static_cast<float>(m.screen.y));
    }
    GLuint current = 0;
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(UiVertex)),
                 m.vertices.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    for (const Batch& b : m.batches) {
        if (b.count == 0) continue;
        GLuint tex = m.white;
        if (b.source == Source::Glyph && b.ref < m.glyphTextures.size()) tex = m.glyphTextures[b.ref];
        if (b.source == Source::Sprite && b.ref < m.spritePages.size()) tex = m.spritePages[b.ref].tex;
        if (b.source == Source::Texture) tex = b.ref;
        if (b.clip.z < 0) {
            glDisable(GL_SCISSOR_TEST);
        } else {
            // A zero-sized clip hides the batch, so it is neither drawn nor counted.
            if (b.clip.z == 0 || b.clip.w == 0) continue;
            glEnable(GL_SCISSOR_TEST);
            // glScissor counts from the bottom left, as the UI does, so y needs no flip.
            glScissor(b.clip.x, b.clip.y, b.clip.z, b.clip.w);
        }
        const GLuint program = b.source == Source::White ? m.programs[Impl::kPlain]
                               : b.encode                ? m.programs[Impl::kEncoded]
                                                         : m.programs[Impl::kTextured];
        if (program != current) {
            glUseProgram(program);
            current = program;
        }
        glBindTexture(GL_TEXTURE_2D, tex);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
        ++stats.batches;
        stats.triangles += static_cast<int>(b.count / 3);
    }
    // Leaves scissoring and blending off and depth testing and writing on; these are fixed values,
    // not the ones found on entry.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    return stats;
}

}  // namespace hc
