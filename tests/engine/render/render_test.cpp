/*
 * Exercises the renderer directly, without an engine or scene objects. The tests upload meshes and
 * textures to get ids, fill a RenderList with cameras, light, fog and draw items, render it, and
 * then judge the result from the pixels read back and the counters in FrameStats. Draw items refer
 * to materials by pointer, so a material has to stay in place until the render call that uses it
 * is over. The renderer also carries state from one render to the next, such as the chosen path,
 * the kept shadow map and the texture limit, so the tests set these in a deliberate order before
 * measuring.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/string_cast.hpp>

#include "engine/render/render_log.hpp"
#include "tests/engine/render/render_fixture.hpp"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace hc::test {
namespace {

// A pure translation. Passing it to glm::rotate multiplies the turn on the right, so the object
// spins about its own centre and is moved into place afterwards.
glm::mat4 at3(float x, float y, float z) {
    return glm::translate(glm::mat4(1.0f), {x, y, z});
}

// Weighs the stored byte values as they are, without undoing their encoding, so the result runs
// from 0 to 255 and suits comparisons between two spots better than absolute light measurements.
// Pure green, for example, gives about 182.
float luminance(const glm::ivec4& c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// Unlit, so light direction and shadows cannot shift the colour and a test can compare pixels with
// the material's own value.
Material unlitColor(const glm::vec4& c) {
    Material m;
    m.color = c;
    m.unlit = true;
    return m;
}

// Orthographic camera on +z looking at the origin, one world unit tall.
CameraView orthoCamera(const glm::vec4& viewport = {0, 0, 1, 1}) {
    CameraView c;
    c.view = glm::lookAt(glm::vec3(0, 0, 5), glm::vec3(0), glm::vec3(0, 1, 0));
    c.projection = Projection::Orthographic;
    // This is half the visible height: 0.5 up and 0.5 down make the one unit. On a full viewport
    // 240 pixels tall, a quad 0.6 wide therefore covers 144 pixels.
    c.orthoSize = 0.5f;
    c.viewport = viewport;
    c.clearColor = {0, 0, 0, 1};
    return c;
}

// A grey floor and a box to cast on it, seen from above and lit from almost overhead.
struct ShadowStage {
    MeshId floor{}, box{};
    // Draw items point at this member, so the stage must outlive the lists built from it.
    Material ground;
    CameraView cam;
    // The way the light travels, not the way to the light. For each unit of height a shadow slides
    // 0.2 along x and 0.1 along z, so a caster centred at y 1.5 has its shadow centre at (0.3, 0,
    // 0.15).
    glm::vec3 lightDir{0.2f, -1.0f, 0.1f};
};

// Returned by value; callers take the address of the ground material from their own copy, never
// from the one being built here.
ShadowStage shadowStage(Renderer& renderer) {
    ShadowStage st;
    st.floor = renderer.uploadMesh(mesh::plane({20, 20}));
    st.box = renderer.uploadMesh(mesh::box({1.2f, 1.2f, 1.2f}));
    st.ground.color = {0.85f, 0.85f, 0.85f, 1};
    st.cam.view = glm::lookAt(glm::vec3(0, 8, 6), glm::vec3(0), glm::vec3(0, 1, 0));
    return st;
}

// Checks the objects by hue inside the screen box their bounds project to, then checks that an
// object left out of the list leaves its box at the clear colour. Submitting that object at the
// end proves the box was the right place to look.
TEST_F(RenderTest, SceneWithLightShadowsAndFogShowsItsObjectsAndNotTheHiddenOne) {
    const MeshId floor = renderer->uploadMesh(mesh::plane({16, 16}, 4, 4));
    const MeshId box = renderer->uploadMesh(mesh::box());
    const MeshId sphere = renderer->uploadMesh(mesh::icosphere(0.5f, 1));
    const MeshId capsule = renderer->uploadMesh(mesh::capsule(0.5f, 2.0f));
    Material grey, red, blue, green;
    grey.color = {0.8f, 0.8f, 0.8f, 1};
    red.color = {0.9f, 0.15f, 0.1f, 1};
    blue.color = {0.15f, 0.3f, 0.95f, 1};
    green.color = {0.2f, 0.85f, 0.2f, 1};
    green.shading = Shading::Smooth;

    RenderList list;
    CameraView cam;
    cam.view = glm::lookAt(glm::vec3(0, 2.5f, 9), glm::vec3(0, 1, 0), glm::vec3(0, 1, 0));
    cam.clearColor = {0.2f, 0.2f, 0.2f, 1};
    list.cameras.push_back(cam);
    list.light.shadows = true;
    // The fog has the clear colour and starts at 12, while the shapes stand about 9 units from the
    // camera, so their hues stay pure. A far floor corner, about 19 units away, is a quarter of
    // the way into the fog.
    list.fog = {true, FogMode::Linear, {0.2f, 0.2f, 0.2f}, 12.0f, 40.0f, 0.0f};
    list.items = {{floor, &grey, glm::mat4(1.0f)},
                  {box, &red, at3(-2.2f, 0.5f, 0)},
                  {sphere, &blue, at3(0, 0.5f, 1)},
                  {capsule, &green, at3(2.2f, 1, 0)}};
    // Up in the empty sky, so its region has nothing else behind it.
    const DrawItem hidden{box, &red, at3(2.5f, 4.0f, 0)};

    // One draw call for each of the four submitted items; the shadow pass is counted separately.
    const FrameStats stats = renderer->render(list);
    EXPECT_EQ(stats.drawCalls, 4);
    EXPECT_GT(stats.shadowDrawCalls, 0);
    const RgbaImage frame = renderer->readPixels();
    const glm::ivec4 clear = bytes(cam.clearColor);

    const glm::ivec4 whole{0, 0, kWidth - 1, kHeight - 1};
    const int drawn = count(frame, whole, [&](glm::ivec4 c) { return !near(c, clear, 2); });
    EXPECT_GT(drawn, area(whole) / 3) << "the frame is mostly blank";

    struct Expect {
        const char* name;
        Bounds bounds;
        // Compares channels with one another instead of with fixed values, so faces that are
        // dimmer through shading still count as the object's colour.
        bool (*hue)(glm::ivec4);
    } objects[] = {
        {"red box", mesh::box().bounds().transformed(list.items[1].model),
         [](glm::ivec4 c) { return c.r > c.g + 40 && c.r > c.b + 40; }},
        {"blue sphere", mesh::icosphere(0.5f, 1).bounds().transformed(list.items[2].model),
         [](glm::ivec4 c) { return c.b > c.r + 40 && c.b > c.g + 20; }},
        {"green capsule", mesh::capsule(0.5f, 2.0f).bounds().transformed(list.items[3].model),
         [](glm::ivec4 c) { return c.g > c.r + 40 && c.g > c.b + 40; }},
    };
    for (const Expect& o : objects) {
        // The box encloses the shape's bounds, so its corners may show background. A third of the
        // area is enough to prove presence.
        const glm::ivec4 region = screenBox(cam, o.bounds);
        EXPECT_GT(count(frame, region, o.hue), area(region) / 3) << o.name << " is not on screen";
    }

    const glm::ivec4 hiddenRegion = screenBox(cam, mesh::box().bounds().transformed(hidden.model));
    // Without this check an empty or tiny region would make the zero count below pass without
    // proving anything.
    ASSERT_GT(area(hiddenRegion), 100);
    EXPECT_EQ(count(frame, hiddenRegion, [&](glm::ivec4 c) { return !near(c, clear, 1); }), 0);

    // The same region does show the object once it is submitted.
    list.items.push_back(hidden);
    // Same camera, light and region as before; the extra item is the sole difference between the
    // two pictures.
    renderer->render(list);
    const RgbaImage withHidden = renderer->readPixels();
    EXPECT_GT(count(withHidden, hiddenRegion, [&](glm::ivec4 c) { return !near(c, clear, 1); }),
              area(hiddenRegion) / 3);
}

// Compares two spots on the same floor in one picture: one where the box's shadow should land and
// one in the open. A directional light falls equally on both, so any difference comes from the
// shadow, and the test needs no absolute brightness.
TEST_F(RenderTest, ShadowsDarkenTheGroundUnderACasterOnlyWhereItReceives) {
    const ShadowStage st = shadowStage(*renderer);
    const MeshId floor = st.floor, box = st.box;
    const Material& ground = st.ground;
    const CameraView& cam = st.cam;
    const glm::vec3 lightDir = st.lightDir;
    // The box floats at y 1.5; its shadow centre is where the light ray through it lands.
    const glm::vec3 shadowSpot = glm::vec3(0, 1.5f, 0) + lightDir * 1.5f;
    const glm::vec2 under = project(cam, shadowSpot);
    // Well clear of the shadow: the box spans y 0.9 to 2.1, so its shadow on the floor reaches
    // from x -0.42 to 1.02.
    const glm::vec2 open = project(cam, {3.0f, 0.0f, 2.0f});

    struct Case {
        const char* name;
        bool shadows;
        bool groundReceives;
        bool expectDark;
    } cases[] = {{"shadows on", true, true, true},
                 {"shadows off", false, true, false},
                 {"ground does not receive", true, false, false}};
    // Both shadow paths: four taps, and the software rasteriser's one tap and kept map.
    for (bool software : {false, true}) {
        std::string error;
        ASSERT_TRUE(renderer->setSoftwarePath(software, error)) << error;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (software ? ", software path" : ""));
            RenderList list;
            list.cameras.push_back(cam);
            list.light.direction = lightDir;
            list.light.shadows = c.shadows;
            // Full strength gives the widest gap between shadowed and lit ground, leaving room for
            // the 0.7 threshold below.
            list.light.shadowStrength = 1.0f;
            DrawItem g{floor, &ground, glm::mat4(1.0f)};
            // Receiving is a property of the draw item, not of the material, so the shared ground
            // material needs no change between cases.
            g.receiveShadows = c.groundReceives;
            // A null material is accepted for the box, which matters here just as a caster.
            list.items = {g, {box, nullptr, at3(0, 1.5f, 0)}};
            renderer->render(list);
            const RgbaImage img = renderer->readPixels();
            const float shade = luminance(at(img, static_cast<int>(under.x), static_cast<int>(under.y)));
            const float lit = luminance(at(img, static_cast<int>(open.x), static_cast<int>(open.y)));
            if (c.expectDark)
                EXPECT_LT(shade, lit * 0.7f);
            else
                EXPECT_NEAR(shade, lit, lit * 0.1f);
        }
    }
}

// The software path's own programs and cheaper arithmetic draw the same picture as the full
// shader, to within a colour step, for every kind of material and fog.
TEST_F(RenderTest, TheSoftwarePathDrawsWhatTheFullShaderDraws) {
    const MeshId box = renderer->uploadMesh(mesh::box({1, 1, 1}));
    const MeshId floor = renderer->uploadMesh(mesh::plane({12, 12}));
    RgbaImage checks(8, 8, {240, 230, 200, 255});
    // Starting x at 0 on even rows and 1 on odd rows, in steps of two, gives a checkerboard.
    for (int y = 0; y < 8; ++y)
        for (int x = (y % 2); x < 8; x += 2) checks.set(x, y, {40, 90, 160, 255});
    RgbaImage stripe(8, 8, {0, 0, 0, 0});
    // One row with alpha 200 on an otherwise transparent image, so the blended box shows bare main
    // texture as well as a partial mix.
    for (int x = 0; x < 8; ++x) stripe.set(x, 3, {250, 40, 40, 200});
    const TextureId checkTex = renderer->createTexture(checks);
    const TextureId stripeTex = renderer->createTexture(stripe);
    Material flat, smooth, textured, blended, unlit;
    flat.color = {0.9f, 0.5f, 0.2f, 1};
    smooth.color = {0.3f, 0.7f, 0.4f, 1};
    smooth.shading = Shading::Smooth;
    textured.mainTexture = checkTex;
    // Copies the textured material first, so the two differ in nothing but the extra blend slot.
    blended = textured;
    blended.setTexture("_BlendTex1", stripeTex);
    unlit = unlitColor({0.2f, 0.3f, 0.9f, 1});
    RenderList list;
    CameraView cam;
    cam.view = glm::lookAt(glm::vec3(0, 4, 7), glm::vec3(0, 0.5f, 0), glm::vec3(0, 1, 0));
    list.cameras.push_back(cam);
    // The two paths take different numbers of shadow map taps, so shadow edges need not agree to
    // within the tight tolerance used below.
    list.light.shadows = false;
    list.items = {{floor, &textured, glm::mat4(1.0f)},
                  {box, &flat, at3(-2.5f, 0.5f, 0)},
                  {box, &smooth, glm::rotate(at3(-1, 0.5f, 1), 0.6f, glm::vec3(0, 1, 0))},
                  {box, &blended, at3(0.5f, 0.5f, -1)},
                  {box, &unlit, at3(2.2f, 0.5f, 0.5f)}};
    // The fields run: enabled, mode, colour, start, end, density. The linear mode works from start
    // and end, the squared one from density, hence the zeros.
    const Fog fogs[] = {{false, FogMode::Linear, {0.7f, 0.8f, 0.9f}, 2, 10, 0},
                        {true, FogMode::Linear, {0.7f, 0.8f, 0.9f}, 4, 14, 0},
                        {true, FogMode::ExponentialSquared, {0.7f, 0.8f, 0.9f}, 0, 0, 0.08f}};
    for (const Fog& fog : fogs) {
        SCOPED_TRACE("fog mode " + std::to_string(fog.enabled ? static_cast<int>(fog.mode) + 1 : 0));
        list.fog = fog;
        RgbaImage pictures[2];
        for (bool software : {false, true}) {
            std::string error;
            ASSERT_TRUE(renderer->setSoftwarePath(software, error)) << error;
            renderer->render(list);
            // The bool serves as the index: 0 holds the full shader's picture, 1 the software
            // path's.
            pictures[software] = renderer->readPixels();
        }
        int worst = 0, differing = 0;
        // Walks single channel bytes, not whole pixels, so a pixel that is off in red and blue
        // counts twice.
        for (size_t i = 0; i < pictures[0].pixels.size(); ++i) {
            const int d = std::abs(pictures[0].pixels[i] - pictures[1].pixels[i]);
            worst = std::max(worst, d);
            differing += d > 0;
        }
        EXPECT_LE(worst, 2);
        // Fewer than one byte in twenty may differ at all, even by a single step. This catches a
        // faint overall shift that the limit of 2 would let through.
        EXPECT_LT(differing, static_cast<int>(pictures[0].pixels.size()) / 20);
    }
}

// The software path draws its shadow map once and keeps it while nothing it shows changes.
TEST_F(RenderTest, TheSoftwarePathKeepsItsShadowMapUntilSomethingInItChanges) {
    const ShadowStage st = shadowStage(*renderer);
    const MeshId floor = st.floor, box = st.box;
    const Material& ground = st.ground;
    const CameraView& cam = st.cam;
    const glm::vec3 lightDir = st.lightDir;
    // Builds a fresh list on each call, so a case can edit its copy without touching the baseline.
    // The cases rely on the item order: 1 is the near caster, 2 the far one.
    auto scene = [&] {
        RenderList list;
        list.cameras.push_back(cam);
        list.light.direction = lightDir;
        list.light.shadowStrength = 1.0f;
        list.items = {{floor, &ground, glm::mat4(1.0f)},
                      {box, nullptr, at3(0, 1.5f, 0)},
                      {box, nullptr, at3(400, 1.5f, 0)}};  // far outside the light's box
        return list;
    };
    std::string error;
    ASSERT_TRUE(renderer->setSoftwarePath(true, error)) << error;
    // The first render after choosing the path has no map to reuse and must draw one; the second,
    // with an equal scene, must draw none.
    FrameStats first = renderer->render(scene());
    EXPECT_GT(first.shadowDrawCalls, 0);
    EXPECT_EQ(first.shadowMapsKept, 0);
    const RgbaImage drawn = renderer->readPixels();
    const FrameStats again = renderer->render(scene());
    EXPECT_EQ(again.shadowDrawCalls, 0);
    EXPECT_EQ(again.shadowMapsKept, 1);
    EXPECT_EQ(renderer->readPixels().pixels, drawn.pixels) << "the kept map shows the same shadow";

    struct Case {
        const char* name;
        std::function<void(RenderList&)> change;
        // Whether the map from the unchanged scene must still be in use after the change.
        bool kept;
    };
    const Case cases[] = {
        {"nothing changes", [](RenderList&) {}, true},
        {"the caster trembles by a hair", [](RenderList& l) { l.items[1].model = at3(1e-5f, 1.5f, 0); },
         true},
        {"something far away moves", [](RenderList& l) { l.items[2].model = at3(420, 1.5f, 0); }, true},
        {"the camera shifts a little",
         [](RenderList& l) {
             // glm::translate multiplies on the right of the view, so the world shifts by +0.05
             // along x, which is the same as moving the camera by 0.05 the other way.
             l.cameras[0].view = glm::translate(l.cameras[0].view, {0.05f, 0, 0});
         },
         true},
        {"the caster moves", [](RenderList& l) { l.items[1].model = at3(0.5f, 1.5f, 0); }, false},
        {"the caster turns",
         [](RenderList& l) { l.items[1].model = glm::rotate(at3(0, 1.5f, 0), 0.4f, glm::vec3(0, 1, 0)); },
         false},
        {"the caster goes", [](RenderList& l) { l.items.erase(l.items.begin() + 1); }, false},
        {"the caster stops casting", [](RenderList& l) { l.items[1].castShadows = false; }, false},
        {"the light turns",
         [](RenderList& l) {
             // This slides the shadow centre from x 0.3 to x 0.45, so the old map no longer fits.
             l.light.direction = {0.3f, -1.0f, 0.1f};
         },
         false},
        {"the map's resolution changes", [](RenderList& l) { l.light.shadowResolution = 1024; }, false},
        {"the camera goes elsewhere",
         [](RenderList& l) {
             // The same kind of shift as the small one above, but 30 units long, so the kept map
             // no longer serves what the camera sees.
             l.cameras[0].view = glm::translate(l.cameras[0].view, {30, 0, 0});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(renderer->setSoftwarePath(true, error));  // forgets the kept map
        // Draws the baseline map that the changed scene is then measured against. Without it there
        // would be nothing to keep and the cases that expect a kept map would fail.
        renderer->render(scene());
        RenderList changed = scene();
        c.change(changed);
        const FrameStats s = renderer->render(changed);
        EXPECT_EQ(s.shadowMapsKept, c.kept ? 1 : 0);
        // Keeping and drawing exclude each other here: a kept map costs no shadow draws, and a map
        // that is not kept costs at least one.
        EXPECT_EQ(s.shadowDrawCalls > 0, !c.kept);
    }

    // A caster whose mesh is uploaded again has a new shape.
    ASSERT_TRUE(renderer->setSoftwarePath(true, error));
    // The list rendered before and after the update is the same, with the same mesh id and
    // transforms. The map can go stale through the mesh's contents alone, so comparing items would
    // not be enough.
    renderer->render(scene());
    ASSERT_TRUE(renderer->updateMesh(box, mesh::box({2, 0.2f, 2})));
    EXPECT_EQ(renderer->render(scene()).shadowMapsKept, 0);

    // The moved caster's shadow moved with it.
    const glm::vec2 oldSpot = project(cam, glm::vec3(0, 1.5f, 0) + lightDir * 1.5f);
    // The mesh is by now a slab 2 units wide. Moved to x 4, it has its shadow centre at x 4.3, far
    // enough away to leave the old spot at x 0.3 in full light.
    const glm::vec2 newSpot = project(cam, glm::vec3(4, 1.5f, 0) + lightDir * 1.5f);
    RenderList moved = scene();
    moved.items[1].model = at3(4, 1.5f, 0);
    renderer->render(moved);
    const RgbaImage img = renderer->readPixels();
    EXPECT_GT(luminance(at(img, static_cast<int>(oldSpot.x), static_cast<int>(oldSpot.y))),
              luminance(at(img, static_cast<int>(newSpot.x), static_cast<int>(newSpot.y))) * 1.4f);

    // The full path draws its map every frame.
    ASSERT_TRUE(renderer->setSoftwarePath(false, error));
    // Rendered twice, because a single render could not show whether the second frame would reuse
    // the map.
    renderer->render(scene());
    const FrameStats full = renderer->render(scene());
    EXPECT_GT(full.shadowDrawCalls, 0);
    EXPECT_EQ(full.shadowMapsKept, 0);
}

// When only some casters move, the software path redraws its kept map just where they were and
// are, and the picture is the one a whole new map gives.
TEST_F(RenderTest, TheSoftwarePathPatchesItsKeptMapWhereCastersMoved) {
    const ShadowStage st = shadowStage(*renderer);
    // Two casters close to each other and a floor. The cases below move item 1, or items 1 and 2,
    // and leave the rest alone so that the map qualifies for patching.
    auto scene = [&] {
        RenderList list;
        list.cameras.push_back(st.cam);
        list.light.direction = st.lightDir;
        list.light.shadowStrength = 1.0f;
        list.items = {{st.floor, &st.ground, glm::mat4(1.0f)},
                      {st.box, nullptr, at3(0, 1.5f, 0)},
                      {st.box, nullptr, at3(-2.5f, 0.6f, 1.5f)}};
        return list;
    };
    struct Case {
        const char* name;
        std::function<void(RenderList&)> change;
    };
    // The third case is the delicate one. The moved box casts around (-1.82, 1.49) on the floor
    // and the resting one around (-2.38, 1.56), so the shadows of these 1.2 wide boxes overlap and
    // the patch has to get both right.
    const Case cases[] = {
        {"a caster steps aside", [](RenderList& l) { l.items[1].model = at3(0.4f, 1.5f, 0); }},
        {"a caster turns",
         [](RenderList& l) { l.items[1].model = glm::rotate(at3(0, 1.5f, 0), 0.4f, glm::vec3(0, 1, 0)); }},
        {"a caster comes over the one that stays",
         [](RenderList& l) { l.items[1].model = at3(-2.2f, 1.9f, 1.3f); }},
        {"both casters move",
         [](RenderList& l) {
             l.items[1].model = at3(0.3f, 1.5f, -0.2f);
             l.items[2].model = at3(-2.0f, 0.6f, 2.0f);
         }},
    };
    std::string error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderList changed = scene();
        c.change(changed);
        // The whole map drawn for the changed scene.
        ASSERT_TRUE(renderer->setSoftwarePath(true, error)) << error;
        // Rendered straight after the reset, so this map is drawn whole. Its picture is the
        // reference for the patched one.
        const FrameStats whole = renderer->render(changed);
        ASSERT_EQ(whole.shadowMapsPatched, 0);
        const RgbaImage expected = renderer->readPixels();

        // Drops the reference map. Otherwise the patch would start from a map that had already
        // seen the changed scene.
        ASSERT_TRUE(renderer->setSoftwarePath(true, error));
        // Fills the map with the unchanged scene, so that the next render has something to patch.
        const FrameStats first = renderer->render(scene());
        const FrameStats patched = renderer->render(changed);
        EXPECT_EQ(patched.shadowMapsPatched, 1);
        EXPECT_EQ(patched.shadowMapsKept, 0);
        EXPECT_GT(patched.shadowDrawCalls, 0);
        // Patching must not cost more shadow draws than drawing the whole map did.
        EXPECT_LE(patched.shadowDrawCalls, first.shadowDrawCalls);
        // Compared byte for byte: leftovers of the old shadow or a seam around the patch would
        // show up here.
        EXPECT_EQ(renderer->readPixels().pixels, expected.pixels);
        // What the patch drew is now the map's: the next frame keeps it.
        EXPECT_EQ(renderer->render(changed).shadowMapsKept, 1);
    }
}

// Looks at one pixel in the middle of a box 20 units straight ahead, where the result should be
// either the box's own colour or the fog's, with nothing in between.
TEST_F(RenderTest, FogTurnsDistantObjectsIntoTheFogColour) {
    const MeshId box = renderer->uploadMesh(mesh::box({6, 6, 1}));
    const Material green = unlitColor({0.2f, 0.8f, 0.3f, 1});
    const glm::ivec4 objectColor = bytes(green.color);
    const glm::ivec4 fogColor{255, 0, 255, 255};
    struct Case {
        const char* name;
        // The box's front face is 19.5 units away. Linear fog from 2 to 10 is complete by then,
        // and from 30 to 60 it has not begun. With density 1 the exponential leaves e^-19.5 of the
        // object's colour, and the squared form at density 0.5 leaves about e^-95; both vanish in
        // 8 bits.
        Fog fog;
        bool fogged;
    } cases[] = {
        {"off", {false, FogMode::Linear, {1, 0, 1}, 2, 10, 0}, false},
        {"linear, ends before it", {true, FogMode::Linear, {1, 0, 1}, 2, 10, 0}, true},
        {"linear, starts behind it", {true, FogMode::Linear, {1, 0, 1}, 30, 60, 0}, false},
        {"exponential", {true, FogMode::Exponential, {1, 0, 1}, 0, 0, 1.0f}, true},
        {"exponential squared", {true, FogMode::ExponentialSquared, {1, 0, 1}, 0, 0, 0.5f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderList list;
        CameraView cam;
        cam.view = glm::lookAt(glm::vec3(0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
        list.cameras.push_back(cam);
        list.fog = c.fog;
        list.items = {{box, &green, at3(0, 0, -20)}};
        renderer->render(list);
        const glm::ivec4 center = at(renderer->readPixels(), kWidth / 2, kHeight / 2);
        EXPECT_TRUE(near(center, c.fogged ? fogColor : objectColor, 3)) << glm::to_string(center);
    }
}

TEST_F(RenderTest, BlendSlotsAreLaidOverTheMainTextureThroughTheirAlpha) {
    const MeshId quad = renderer->uploadMesh(mesh::quad());
    TextureOptions crisp;
    // No mipmaps and nearest filtering keep the four by four texels hard-edged, so a sampled pixel
    // holds one texel's colour and not a mix of neighbours.
    crisp.mipmaps = false;
    crisp.filter = TextureFilter::Nearest;
    const TextureId white = renderer->createTexture(RgbaImage(4, 4, {255, 255, 255, 255}), crisp);
    RgbaImage leftRed(4, 4, {0, 255, 0, 0});  // green but fully transparent: must not show
    RgbaImage topRightBlue(4, 4, {0, 0, 0, 0});
    // Alpha 128 is 0.502, which leaves 0.498 of white's green and blue in linear light. That
    // encodes to about 187, inside the tolerance of 3 around the expected pink.
    RgbaImage halfRed(4, 4, {255, 0, 0, 128});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x) leftRed.set(x, y, {255, 0, 0, 255});
    for (int y = 0; y < 2; ++y)  // image rows run top down
        for (int x = 2; x < 4; ++x) topRightBlue.set(x, y, {0, 0, 255, 255});
    const TextureId red = renderer->createTexture(leftRed, crisp);
    const TextureId blue = renderer->createTexture(topRightBlue, crisp);
    const TextureId half = renderer->createTexture(halfRed, crisp);
    const TextureId dead = renderer->createTexture(leftRed, crisp);
    // Released before any case uses it, so the material below carries an id that was once valid.
    renderer->releaseTexture(dead);

    const glm::ivec4 R{255, 0, 0, 255}, B{0, 0, 255, 255}, W{255, 255, 255, 255};
    // Half-transparent red over white, mixed in linear light and encoded back: 188.
    const glm::ivec4 Pink{255, 188, 188, 255};
    struct Case {
        const char* name;
        // An empty id stands for a slot with nothing in it.
        TextureId blend1, blend2;
        glm::ivec4 topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {"both slots", red, blue, R, B, R, W},
        {"second slot only", {}, blue, W, B, W, W},
        {"released texture in a slot is ignored", dead, {}, W, W, W, W},
        {"partial alpha", half, {}, Pink, Pink, Pink, Pink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Material m = unlitColor({1, 1, 1, 1});
        m.mainTexture = white;
        m.setTexture("_BlendTex1", c.blend1);
        m.setTexture("_BlendTex2", c.blend2);
        RenderList list;
        list.cameras.push_back(orthoCamera());
        list.items = {{quad, &m, glm::mat4(1.0f)}};
        renderer->render(list);
        const RgbaImage img = renderer->readPixels();
        // The quad covers the middle 240x240 pixels.
        const int cx = kWidth / 2, cy = kHeight / 2, q = 60;
        // Here y counts upwards, so cy + q is the top half, although set() above filled the rows
        // from the top down. A texel is 60 pixels wide, which puts these points on the border of
        // two texels, but each quadrant has a single colour and either texel gives the same
        // answer.
        EXPECT_TRUE(near(at(img, cx - q, cy + q), c.topLeft, 3)) << glm::to_string(at(img, cx - q, cy + q));
        EXPECT_TRUE(near(at(img, cx + q, cy + q), c.topRight, 3)) << glm::to_string(at(img, cx + q, cy + q));
        EXPECT_TRUE(near(at(img, cx - q, cy - q), c.bottomLeft, 3))
            << glm::to_string(at(img, cx - q, cy - q));
        EXPECT_TRUE(near(at(img, cx + q, cy - q), c.bottomRight, 3))
            << glm::to_string(at(img, cx + q, cy - q));
    }
    // Asking for a slot that was never set yields the empty id.
    EXPECT_EQ(Material{}.texture("_BlendTex1"), TextureId{});
}

// Uses a one-texel checkerboard because it is the pattern most easily lost: averaging any 2 by 2
// block gives an even grey, so a lower resolution shows as a collapse in contrast between
// neighbouring pixels.
TEST_F(RenderTest, MasterTextureLimitDropsResolutionLiveAndSparesUnmippedTextures) {
    RgbaImage checker(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            checker.set(x, y, ((x + y) & 1) ? glm::u8vec4(255) : glm::u8vec4(0, 0, 0, 255));
    const TextureId mipped = renderer->createTexture(checker);
    TextureOptions noMips;
    noMips.mipmaps = false;
    const TextureId flat = renderer->createTexture(checker, noMips);
    const MeshId quad = renderer->uploadMesh(mesh::quad());

    // Largest step between horizontal neighbours inside the quad drawn texel for pixel.
    auto contrast = [&](TextureId tex) {
        Material m = unlitColor({1, 1, 1, 1});
        m.mainTexture = tex;
        RenderList list;
        // The viewport is given in fractions of the frame, so 64 / kWidth by 64 / kHeight is 64 by
        // 64 pixels. The unit quad fills it, putting one texel on each pixel.
        list.cameras.push_back(orthoCamera({0, 0, 64.0f / kWidth, 64.0f / kHeight}));
        list.items = {{quad, &m, glm::mat4(1.0f)}};
        renderer->render(list);
        const RgbaImage img = renderer->readPixels();
        int most = 0;
        // Stays 8 pixels inside the quad, so the step from its edge to the background is never
        // taken for texture contrast. The x loop ends one earlier because it also reads x + 1.
        for (int y = 8; y < 56; ++y)
            for (int x = 8; x < 55; ++x)
                most = std::max(most, std::abs(at(img, x, y).g - at(img, x + 1, y).g));
        return most;
    };
    struct Step {
        int limit;
        int drawnSize;
        // Each limit step halves the drawn size: 64, 32, 16. The last entry goes back to 0, which
        // shows that full resolution returns on the same texture without uploading it again.
        bool sharp;
    } steps[] = {{0, 64, true}, {1, 32, false}, {2, 16, false}, {0, 64, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.limit);
        renderer->setTextureLimit(s.limit);
        EXPECT_EQ(renderer->textureLimit(), s.limit);
        EXPECT_EQ(renderer->textureInfo(mipped)->drawnSize, glm::ivec2(s.drawnSize));
        if (s.sharp)
            EXPECT_GT(contrast(mipped), 200);
        else
            EXPECT_LT(contrast(mipped), 40);
        // The texture without mipmaps stays sharp and full size at each of these limits.
        EXPECT_GT(contrast(flat), 200);
        EXPECT_EQ(renderer->textureInfo(flat)->drawnSize, glm::ivec2(64));
    }
    renderer->setTextureLimit(7);  // out of range clamps to quarter
    EXPECT_EQ(renderer->textureLimit(), 2);
}

TEST_F(RenderTest, CamerasDrawInDepthOrderInsideTheirViewports) {
    const MeshId quad = renderer->uploadMesh(mesh::quad({0.4f, 0.4f}));
    const Material green = unlitColor({0, 1, 0, 1});
    CameraView main = orthoCamera();
    main.clearColor = {1, 0, 0, 1};
    // Sees layer bit 1 alone, which the overlay block below depends on.
    main.cullingMask = 1;
    // The viewport is x, y, width, height from the bottom left, so this camera covers the top
    // right quarter.
    CameraView corner = orthoCamera({0.5f, 0.5f, 0.5f, 0.5f});
    corner.clearColor = {0, 0, 1, 1};
    corner.depth = 1;
    const glm::ivec4 R{255, 0, 0, 255}, B{0, 0, 255, 255}, G{0, 255, 0, 255};
    const glm::ivec2 bottomLeft{20, 20}, topRight{kWidth - 20, kHeight - 20}, center{kWidth / 2, kHeight / 2};

    auto draw = [&](std::vector<CameraView> cams, std::vector<DrawItem> items) {
        RenderList list;
        list.cameras = std::move(cams);
        list.items = std::move(items);
        renderer->render(list);
        return renderer->readPixels();
    };
    {
        SCOPED_TRACE("close-up camera over the main one, listed first");
        // No items are needed, since the clear colours alone tell which camera drew last. The
        // corner camera is listed first but has depth 1 against 0, so it draws second and its blue
        // stays on top.
        const RgbaImage img = draw({corner, main}, {});
        EXPECT_TRUE(near(at(img, bottomLeft.x, bottomLeft.y), R, 1));
        EXPECT_TRUE(near(at(img, topRight.x, topRight.y), B, 1));
    }
    {
        SCOPED_TRACE("main camera drawn last covers it");
        main.depth = 2;
        const RgbaImage img = draw({corner, main}, {});
        EXPECT_TRUE(near(at(img, topRight.x, topRight.y), R, 1));
        // Back to 0, because the overlay below has depth 1 and must draw after the main camera.
        main.depth = 0;
    }
    {
        SCOPED_TRACE("depth-only overlay with its own layer");
        CameraView overlay = orthoCamera();
        // Clears depth but leaves the colours, so the main camera's red remains wherever the
        // overlay draws nothing.
        overlay.clear = ClearMode::DepthOnly;
        overlay.depth = 1;
        overlay.cullingMask = 2;
        DrawItem onOverlay{quad, &green, glm::mat4(1.0f)};
        // The layer is matched with the mask as a bit, not as an index: 2 & 2 lets the item
        // through for the overlay, 1 & 2 keeps it from the main camera.
        onOverlay.layer = 2;
        const RgbaImage img = draw({main, overlay}, {onOverlay});
        EXPECT_TRUE(near(at(img, center.x, center.y), G, 1));
        EXPECT_TRUE(near(at(img, bottomLeft.x, bottomLeft.y), R, 1));
        // The main camera's mask leaves the overlay's layer out.
        const RgbaImage mainOnly = draw({main}, {onOverlay});
        EXPECT_TRUE(near(at(mainOnly, center.x, center.y), R, 1));
    }
}

TEST_F(RenderTest, TransparentThingsBlendOverOpaqueOnesWhateverTheListOrder) {
    // Each quad is 144 pixels wide. Blue spans 72 pixels either side of the centre; the glass,
    // moved 0.15 units or 36 pixels right, runs from -36 to +108. So the samples at +10, +100 and
    // -60 hit both quads, glass alone and blue alone.
    const MeshId quad = renderer->uploadMesh(mesh::quad({0.6f, 0.6f}));
    const Material blue = unlitColor({0, 0, 1, 1});
    Material glass = unlitColor({1, 0, 0, 0.5f});
    glass.transparent = true;
    RenderList list;
    list.cameras.push_back(orthoCamera());
    // The glass is nearer and listed first; it must still be drawn after the blue quad.
    list.items = {{quad, &glass, at3(0.15f, 0, 1)}, {quad, &blue, glm::mat4(1.0f)}};
    renderer->render(list);
    const RgbaImage img = renderer->readPixels();
    const glm::ivec4 overlap = at(img, kWidth / 2 + 10, kHeight / 2);
    // Half of 255 in the stored values gives 128. Transparent items thus mix the encoded colours,
    // unlike blend slots, which mix in linear light and reach 188 for the same half.
    EXPECT_TRUE(near(overlap, {128, 0, 128, 255}, 3)) << glm::to_string(overlap);
    const glm::ivec4 glassOnly = at(img, kWidth / 2 + 100, kHeight / 2);  // over the black clear
    EXPECT_TRUE(near(glassOnly, {128, 0, 0, 255}, 3)) << glm::to_string(glassOnly);
    const glm::ivec4 blueOnly = at(img, kWidth / 2 - 60, kHeight / 2);
    EXPECT_TRUE(near(blueOnly, {0, 0, 255, 255}, 1)) << glm::to_string(blueOnly);
}

TEST_F(RenderTest, FlatShadingShowsFacetsAndSmoothShadingHidesThem) {
    const MeshId ball = renderer->uploadMesh(mesh::icosphere(1.0f, 1));
    CameraView cam;
    cam.view = glm::lookAt(glm::vec3(0, 0, 4), glm::vec3(0), glm::vec3(0, 1, 0));
    cam.clearColor = {0, 0, 0, 1};
    // Steps between neighbouring pixels well inside the ball: facet edges in flat shading.
    auto edges = [&](Shading shading) {
        Material m;
        m.color = {0.6f, 0.6f, 0.6f, 1};  // stays below white, so no face is clipped flat
        m.shading = shading;
        RenderList list;
        list.cameras.push_back(cam);
        // The light comes from the side, so facets turned different ways get different brightness
        // and their borders become visible.
        list.light.direction = {-0.5f, -0.6f, -1.0f};
        list.items = {{ball, &m, glm::mat4(1.0f)}};
        renderer->render(list);
        const RgbaImage img = renderer->readPixels();
        // Counts steps of 6 levels or more between horizontal neighbours in a 60 by 60 patch.
        // Smooth shading also changes brightness across the ball, but too gradually per pixel to
        // reach that.
        int steps = 0;
        for (int y = kHeight / 2 - 30; y < kHeight / 2 + 30; ++y)
            for (int x = kWidth / 2 - 30; x < kWidth / 2 + 30; ++x)
                if (std::abs(luminance(at(img, x, y)) - luminance(at(img, x + 1, y))) >= 6.0f) ++steps;
        return steps;
    };
    const int flat = edges(Shading::Flat), smooth = edges(Shading::Smooth);
    EXPECT_GT(flat, 40);
    EXPECT_LT(smooth, 5);
}

// The quad lies in the xy plane, so an eye on the x axis sees it edge-on. That makes the plain
// quad the control: a billboard viewed from the same place can be visible just by having been
// turned.
TEST_F(RenderTest, BillboardsTurnToTheCamera) {
    const MeshId quad = renderer->uploadMesh(mesh::quad({2, 2}));
    const Material white = unlitColor({1, 1, 1, 1});
    struct Case {
        const char* name;
        glm::vec3 eye;
        Billboard mode;
        bool visible;
    } cases[] = {
        {"plain quad seen edge-on", {6, 0, 0}, Billboard::None, false},
        {"facing billboard", {6, 0, 0}, Billboard::Facing, true},
        {"upright billboard from above the side", {6, 3, 0}, Billboard::Upright, true},
        {"facing billboard from behind", {0, 1, -6}, Billboard::Facing, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderList list;
        CameraView cam;
        cam.view = glm::lookAt(c.eye, glm::vec3(0), glm::vec3(0, 1, 0));
        cam.clearColor = {0, 0, 0, 1};
        list.cameras.push_back(cam);
        DrawItem item{quad, &white, glm::mat4(1.0f)};
        item.billboard = c.mode;
        list.items = {item};
        renderer->render(list);
        // White on a black clear, so the number of bright pixels measures how much of the quad is
        // seen.
        const int lit = count(renderer->readPixels(), {0, 0, kWidth - 1, kHeight - 1},
                              [](glm::ivec4 px) { return px.r > 200; });
        if (c.visible)
            EXPECT_GT(lit, 1500);
        else
            EXPECT_LT(lit, 50);
    }
}

TEST_F(RenderTest, BadMeshesAndTexturesAreRefusedAndDeadIdsSkipped) {
    std::vector<std::string> log;
    // Collects the messages, so the test can see that each refused mesh is reported once and for
    // the right reason.
    render::setLogSink([&](render::LogLevel, std::string_view t) { log.emplace_back(t); });
    Mesh pastEnd = mesh::box();
    // The box has 24 vertices, so 23 is the last valid index and 24 is the first one past the end.
    pastEnd.indices[5] = 24;
    Mesh nan = mesh::box();
    nan.vertices[3].position.y = std::nanf("");
    Mesh ragged = mesh::box();
    // With one index gone the count is no longer a multiple of three and the last triangle is
    // incomplete.
    ragged.indices.pop_back();
    const Mesh empty;
    // The order matters: the check on log[0] below expects the mesh with the bad index to be the
    // first one refused.
    for (const Mesh* bad : std::initializer_list<const Mesh*>{&pastEnd, &nan, &ragged, &empty})
        EXPECT_FALSE(renderer->uploadMesh(*bad).valid());
    ASSERT_EQ(log.size(), 4u);
    EXPECT_NE(log[0].find("index 5 (24) is past its 24 vertices"), std::string::npos) << log[0];
    EXPECT_FALSE(renderer->createTexture(RgbaImage()).valid());
    RgbaImage shortBuffer(8, 8);
    // An 8 by 8 image at four bytes a pixel needs 256 bytes; this one claims that size but holds
    // 10.
    shortBuffer.pixels.resize(10);
    EXPECT_FALSE(renderer->createTexture(shortBuffer).valid());
    render::setLogSink(render::defaultLogSink());

    const MeshId first = renderer->uploadMesh(mesh::box());
    ASSERT_TRUE(renderer->alive(first));
    EXPECT_FALSE(renderer->updateMesh(first, pastEnd));
    renderer->releaseMesh(first);
    EXPECT_FALSE(renderer->alive(first));
    // The new mesh gets the old index, yet the old id stays dead. An id therefore carries more
    // than its slot, and a stale one cannot end up drawing the newcomer.
    const MeshId reused = renderer->uploadMesh(mesh::box());  // takes the freed slot
    EXPECT_EQ(reused.index, first.index);
    EXPECT_TRUE(renderer->alive(reused));
    EXPECT_FALSE(renderer->alive(first));

    RenderList list;
    list.cameras.push_back(orthoCamera());
    // A released id, an empty id and a live one. The first two are counted as skipped, and the
    // frame goes on to draw the third.
    list.items = {{first, nullptr, glm::mat4(1.0f)},
                  {MeshId{}, nullptr, glm::mat4(1.0f)},
                  {reused, nullptr, glm::mat4(1.0f)}};
    const FrameStats stats = renderer->render(list);
    EXPECT_EQ(stats.skipped, 2);
    EXPECT_EQ(stats.drawCalls, 1);
}

TEST_F(RenderTest, ScreenshotWritesThePngOfTheFrame) {
    RenderList list;
    CameraView cam = orthoCamera();
    cam.clearColor = {0.1f, 0.6f, 0.3f, 1};
    list.cameras.push_back(cam);
    const MeshId quad = renderer->uploadMesh(mesh::quad({0.5f, 0.5f}));
    const Material yellow = unlitColor({1, 0.9f, 0, 1});
    list.items = {{quad, &yellow, glm::mat4(1.0f)}};
    renderer->render(list);
    const RgbaImage frame = renderer->readPixels();
    const std::string path = std::string(HC_BINARY_DIR) + "/render_test_shot.png";
    // Removes what an earlier run may have left, so that the file read below must come from this
    // call.
    std::filesystem::remove(path);
    // An empty string means success; otherwise the string holds the error.
    ASSERT_EQ(renderer->screenshot(path), "");

    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels whatever the file stores, so the decoded bytes line
    // up with the frame's RGBA bytes. The buffer belongs to the caller and is freed below.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    EXPECT_TRUE(std::equal(frame.pixels.begin(), frame.pixels.end(), data));
    stbi_image_free(data);
    EXPECT_TRUE(near(at(frame, kWidth / 2, kHeight / 2), bytes(yellow.color), 1));  // first row is the top

    const std::string bad = std::string(HC_BINARY_DIR) + "/no/such/dir/shot.png";
    const std::string error = renderer->screenshot(bad);
    // The error has to name the path that failed, and no file may appear there.
    EXPECT_NE(error.find(bad), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(bad));
}

}  // namespace
}  // namespace hc::test
