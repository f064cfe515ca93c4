// The render system drawing scene objects on SDL's offscreen driver: which objects reach the
// screen, where, facing which way, and what it keeps on the GPU.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/core/log.hpp"
#include "engine/render/render_components.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/ui_renderer.hpp"
#include "engine/ui/ui_system.hpp"
#include "tests/engine/render/render_fixture.hpp"

// GCC 12's leak checker follows the dynamic TLS blocks it saw handed out, and after the GL
// driver grows a thread's TLS table it may read a stale one and crash at exit, depending only
// on memory layout. Not following them costs nothing here: none of our objects live there.
extern "C" __attribute__((used)) const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}

namespace hc::test {
namespace {

// A unit cube whose faces show which way they point: -Z green, +Z red, +X blue, -X yellow,
// top and bottom white.
std::shared_ptr<const Mesh> signpostCube() {
    Mesh m = mesh::box();
    for (Vertex& v : m.vertices) {
        const glm::vec3 n = v.normal;
        v.color = n.z < -0.5f   ? glm::vec4(0, 1, 0, 1)
                  : n.z > 0.5f  ? glm::vec4(1, 0, 0, 1)
                  : n.x > 0.5f  ? glm::vec4(0, 0, 1, 1)
                  : n.x < -0.5f ? glm::vec4(1, 1, 0, 1)
                                : glm::vec4(1);
    }
    return std::make_shared<const Mesh>(std::move(m));
}

class RenderSystemTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        registerRenderTypes();
        ScreenCapture::reset();
        RenderSettings::current() = {};
        QualitySettings::setLevel(3);
        MeshLibrary::add("signpost", signpostCube());
        system = &engine.addSubsystem<RenderSystem>(engine, *renderer);
    }
    void TearDown() override {
        // The engine (and the render system in it) goes before the renderer.
        engineHolder.reset();
        RenderTest::TearDown();
    }

    // A camera at `pos` looking along +Z (turned by `euler` degrees), clearing to black.
    GameObject* camera(Vec3 pos, Vec3 euler = {0, 0, 0}) {
        GameObject* g = engine.createObject("Camera");
        g->setPosition(pos);
        g->setEulerAngles(euler);
        auto* c = g->addComponent<Camera>();
        c->backgroundColor = {0, 0, 0, 1};
        return g;
    }
    GameObject* thing(const std::string& name, const std::string& meshName, Vec3 pos,
                      Color color = {1, 1, 1, 1}, bool unlit = true) {
        GameObject* g = engine.createObject(name);
        g->setPosition(pos);
        auto* r = g->addComponent<MeshRenderer>();
        r->mesh = meshName;
        r->material.color = color;
        r->material.unlit = unlit;
        return g;
    }
    RgbaImage frame() {
        engine.frame(1.0f / 60.0f);  // the render system draws at the end of the frame
        return renderer->readPixels();
    }
    // Pixels of the half (left or right) of the frame that are mostly `channel` (0 r, 1 g, 2 b).
    static int countColour(const RgbaImage& img, glm::ivec4 box, int channel) {
        return count(img, box, [channel](glm::ivec4 c) {
            const int v = c[channel];
            const int others = (c.r + c.g + c.b - v) / 2;
            return v > 150 && others < 80;
        });
    }
    static glm::ivec4 whole() { return {0, 0, kWidth - 1, kHeight - 1}; }
    static glm::ivec4 leftHalf() { return {0, 0, kWidth / 2 - 1, kHeight - 1}; }
    static glm::ivec4 rightHalf() { return {kWidth / 2, 0, kWidth - 1, kHeight - 1}; }
    static glm::ivec4 centre() { return {kWidth / 2 - 8, kHeight / 2 - 8, kWidth / 2 + 8, kHeight / 2 + 8}; }

    std::unique_ptr<Engine> engineHolder = std::make_unique<Engine>();
    Engine& engine = *engineHolder;
    RenderSystem* system = nullptr;
};

TEST_F(RenderSystemTest, RightIsOnTheRightAndFacesAreNotInsideOut) {
    camera({0, 0, 0});
    thing("Right", "box", {2, 0, 6}, {1, 0, 0, 1});
    thing("Left", "box", {-2, 0, 6}, {0, 0, 1, 1});
    RgbaImage img = frame();
    EXPECT_GT(countColour(img, rightHalf(), 0), 100)
        << "an object at +X sits right of a camera looking along +Z";
    EXPECT_EQ(countColour(img, leftHalf(), 0), 0);
    EXPECT_GT(countColour(img, leftHalf(), 2), 100);
    EXPECT_EQ(countColour(img, rightHalf(), 2), 0);

    // Straight on, the camera sees the face turned towards it.
    engine.destroy(engine.find("Right"));
    engine.destroy(engine.find("Left"));
    GameObject* cube = thing("Cube", "signpost", {0, 0, 4});
    img = frame();
    EXPECT_GT(countColour(img, centre(), 1), 250) << "the -Z face (green) faces a camera behind it";
    EXPECT_EQ(countColour(img, centre(), 0), 0) << "the far face (red) must not show through";

    // A camera turned right (yaw +90) looks along +X: it sees the cube's -X face.
    cube->setPosition({4, 0, 0});
    engine.find("Camera")->setEulerAngles({0, 90, 0});
    img = frame();
    EXPECT_GT(count(img, centre(), [](glm::ivec4 c) { return c.r > 150 && c.g > 150 && c.b < 80; }), 250)
        << "yellow -X face";

    // A billboard faces the camera wherever it looks from: its quad is drawn, not culled.
    engine.destroy(cube);
    GameObject* sign = thing("Sign", "quad", {4, 0, 0}, {0, 1, 0, 1});
    sign->getComponent<MeshRenderer>()->billboard = 1;
    sign->setEulerAngles({0, 0, 0});  // its own turn is replaced by the camera's
    img = frame();
    EXPECT_GT(countColour(img, centre(), 1), 250);
}

TEST_F(RenderSystemTest, OnlyEnabledRenderersOnActiveObjectsAndEnabledCamerasCount) {
    GameObject* cam = camera({0, 0, 0});
    GameObject* parent = engine.createObject("Parent");
    thing("Shown", "box", {0, 0, 5});
    GameObject* hiddenChild = thing("Hidden child", "box", {1, 0, 5});
    hiddenChild->setParent(parent);
    parent->setActive(false);
    GameObject* off = thing("Renderer off", "box", {-1, 0, 5});
    off->getComponent<MeshRenderer>()->setEnabled(false);

    RenderList list = system->buildList();
    EXPECT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.cameras.size(), 1u);

    parent->setActive(true);
    off->getComponent<MeshRenderer>()->setEnabled(true);
    EXPECT_EQ(system->buildList().items.size(), 3u);

    GameObject* second = camera({0, 5, 0});
    second->getComponent<Camera>()->depth = 2;
    second->getComponent<Camera>()->clearFlags = 1;
    list = system->buildList();
    ASSERT_EQ(list.cameras.size(), 2u);
    EXPECT_EQ(list.cameras[1].clear, ClearMode::DepthOnly);
    EXPECT_EQ(list.cameras[1].depth, 2.0f);
    cam->getComponent<Camera>()->setEnabled(false);
    second->setActive(false);
    list = system->buildList();
    ASSERT_EQ(list.cameras.size(), 1u) << "with no camera, one clear-only view keeps the frame black";
    EXPECT_EQ(list.cameras[0].cullingMask, 0u);

    // And the pixels agree: a hidden object leaves its place on screen untouched.
    cam->getComponent<Camera>()->setEnabled(true);
    engine.destroy(off);
    engine.destroy(parent);
    GameObject* magenta = thing("Magenta", "sphere", {0, 0, 3}, {1, 0, 1, 1});
    auto isMagenta = [](glm::ivec4 c) { return c.r > 200 && c.b > 200 && c.g < 60; };
    magenta->setActive(false);
    EXPECT_EQ(count(frame(), whole(), isMagenta), 0);
    magenta->setActive(true);
    EXPECT_GT(count(frame(), whole(), isMagenta), 500);
}

// A subsystem that puts its own pieces into the frame, as the particles do.
struct TwoCubes : Subsystem, DrawSource {
    void collectDraws(std::vector<ExtraDraw>& out) const override {
        for (float x : {-1.5f, 1.5f}) {
            ExtraDraw d;
            d.mesh = "box";
            d.model = glm::translate(Mat4(1.0f), Vec3(x, 0, 5));
            d.color = {0, 0, 1, 1};
            d.unlit = true;
            out.push_back(d);
        }
    }
};

TEST_F(RenderSystemTest, SubsystemsThatAreDrawSourcesAddTheirPieces) {
    camera({0, 0, 0});
    EXPECT_EQ(countColour(frame(), whole(), 2), 0);
    engine.addSubsystem<TwoCubes>();
    EXPECT_EQ(system->buildList().items.size(), 2u);
    const RgbaImage img = frame();
    EXPECT_GT(countColour(img, leftHalf(), 2), 200);
    EXPECT_GT(countColour(img, rightHalf(), 2), 200);
}

TEST_F(RenderSystemTest, LightFogAndQualityComeFromTheScene) {
    camera({0, 1, -5});
    GameObject* sun = engine.createObject("Sun");
    sun->setEulerAngles({90, 0, 0});  // pointing straight down
    auto* light = sun->addComponent<Light>();
    light->intensity = 0.7f;
    light->shadowStrength = 0.5f;
    GameObject* moon = engine.createObject("Moon");
    moon->addComponent<Light>()->intensity = 0.1f;  // only the first light counts

    RenderSettings::current().fog = true;
    RenderSettings::current().fogMode = 2;
    RenderSettings::current().fogDensity = 0.05f;

    QualitySettings::setLevel(0);
    RenderList list = system->buildList();
    ASSERT_TRUE(list.lightEnabled);
    EXPECT_NEAR(list.light.direction.y, -1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(list.light.intensity, 0.7f);
    EXPECT_FLOAT_EQ(list.light.shadowStrength, 0.5f);
    EXPECT_FLOAT_EQ(list.light.shadowDistance, QualitySettings::shadowDistance());
    EXPECT_EQ(list.light.shadowResolution, QualitySettings::shadowResolution());
    EXPECT_TRUE(list.fog.enabled);
    EXPECT_EQ(list.fog.mode, FogMode::ExponentialSquared);
    EXPECT_EQ(renderer->textureLimit(), QualitySettings::masterTextureLimit());

    // A light pointing along +Z travels along the renderer's -Z (the mirrored frame).
    sun->setEulerAngles({0, 0, 0});
    EXPECT_NEAR(system->buildList().light.direction.z, -1.0f, 1e-4f);

    // Quality changes apply on the next frame, without reloading anything.
    QualitySettings::setLevel(5);
    list = system->buildList();
    EXPECT_EQ(list.light.shadowResolution, QualitySettings::shadowResolution());
    EXPECT_EQ(renderer->textureLimit(), 0);
    QualitySettings::setMasterTextureLimit(1);
    system->buildList();
    EXPECT_EQ(renderer->textureLimit(), 1);

    light->setEnabled(false);
    moon->setActive(false);
    EXPECT_FALSE(system->buildList().lightEnabled);
    QualitySettings::setLevel(3);
}

TEST_F(RenderSystemTest, MeshesAndTexturesUploadOnceAndFollowTheLibrary) {
    camera({0, 0, 0});
    auto checker = std::make_shared<RgbaImage>(4, 4, glm::u8vec4(255));
    TextureLibrary::add("test checker", checker);
    for (int i = 0; i < 10; ++i) {
        GameObject* g = thing("Box " + std::to_string(i), "box", {static_cast<float>(i) - 5, 0, 8});
        g->getComponent<MeshRenderer>()->material.mainTexture = "test checker";
    }
    frame();
    frame();
    EXPECT_EQ(system->cachedMeshes(), 1u);
    EXPECT_EQ(system->cachedTextures(), 1u);
    EXPECT_EQ(system->lastStats().drawCalls, 10);

    // A renamed library entry is picked up: the new mesh is drawn in place of the old.
    MeshLibrary::add("test shape", std::make_shared<const Mesh>(mesh::box({0.2f, 0.2f, 0.2f})));
    GameObject* shape = thing("Shape", "test shape", {0, 0, 2}, {0, 1, 0, 1});
    const int small = countColour(frame(), whole(), 1);
    MeshLibrary::add("test shape", std::make_shared<const Mesh>(mesh::box({1.0f, 1.0f, 1.0f})));
    const int big = countColour(frame(), whole(), 1);
    EXPECT_GT(big, small * 10);

    // Unknown names draw nothing and do not stop the rest.
    shape->getComponent<MeshRenderer>()->mesh = "no such mesh";
    shape->getComponent<MeshRenderer>()->material.mainTexture = "no such texture";
    frame();
    EXPECT_EQ(system->lastStats().drawCalls, 10);
    thing("Textured", "box", {0, 0, 3})->getComponent<MeshRenderer>()->material.mainTexture =
        "no such texture";
    frame();
    EXPECT_EQ(system->lastStats().drawCalls, 11);
}

TEST_F(RenderSystemTest, PartsDrawWithTheMaterialTheyBorrow) {
    camera({0, 0, 0});
    GameObject* body = thing("Body", "box", {-1.5f, 0, 6}, {0, 1, 0, 1});
    GameObject* ear = thing("Ear", "box", {1.5f, 0, 6}, {1, 0, 0, 1});
    ear->getComponent<MeshRenderer>()->materialFrom = body->getComponent<MeshRenderer>();
    RgbaImage img = frame();
    EXPECT_EQ(countColour(img, whole(), 0), 0);
    EXPECT_GT(countColour(img, rightHalf(), 1), 100);
    engine.destroy(body);
    img = frame();
    EXPECT_GT(countColour(img, rightHalf(), 0), 100) << "its own material once the other is gone";
}

TEST_F(RenderSystemTest, UiIsDrawnOverTheScene) {
    std::string error;
    auto uiRenderer = UiRenderer::create(*renderer, error);
    ASSERT_TRUE(uiRenderer) << error;
    system = nullptr;
    engineHolder.reset();
    engineHolder = std::make_unique<Engine>();  // a fresh one with a UI pass
    Engine& e = *engineHolder;
    UiSystem& ui = addUi(e);
    ui.setScreenSize({kWidth, kHeight});
    e.addSubsystem<RenderSystem>(e, *renderer, uiRenderer.get());

    GameObject* cam = e.createObject("Camera");
    cam->addComponent<Camera>()->backgroundColor = {0, 0, 1, 1};
    GameObject* canvas = e.createObject("Canvas");
    canvas->addComponent<Canvas>()->referenceResolution = {kWidth, kHeight};
    GameObject* panel = e.createObject("Panel", canvas);
    panel->addComponent<RectTransform>()->size = {100, 100};
    panel->addComponent<Image>()->color = {1, 1, 1, 1};
    panel->getComponent<Image>()->rounded = false;

    e.frame(1.0f / 60.0f);
    RgbaImage img = renderer->readPixels();
    EXPECT_GT(count(img, centre(), [](glm::ivec4 c) { return c.r > 240 && c.g > 240 && c.b > 240; }), 250);
    EXPECT_GT(countColour(img, {0, 0, 20, 20}, 2), 300) << "the scene's clear colour around it";

    panel->setActive(false);
    e.frame(1.0f / 60.0f);
    EXPECT_GT(countColour(renderer->readPixels(), centre(), 2), 250) << "a hidden panel is not drawn";
    engineHolder.reset();
    uiRenderer.reset();
}

TEST_F(RenderSystemTest, CapturesAreWrittenAfterTheFrameIsDrawn) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("hc_capture_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const char* old = std::getenv("XDG_PICTURES_DIR");
    const std::string saved = old ? old : "";
    setenv("XDG_PICTURES_DIR", dir.c_str(), 1);

    camera({0, 0, 0});
    thing("Box", "box", {0, 0, 4}, {0, 1, 0, 1});
    ScreenCapture::captureScreenshot("screen1.png");
    ScreenCapture::captureScreenshot((dir / "elsewhere" / "shot.png").string());
    EXPECT_EQ(ScreenCapture::pending(), 2u);
    frame();
    EXPECT_EQ(ScreenCapture::pending(), 0u);
    ASSERT_EQ(ScreenCapture::written().size(), 2u);
    EXPECT_EQ(ScreenCapture::written()[0], (dir / "housecat" / "screen1.png").string());
    EXPECT_TRUE(fs::file_size(dir / "housecat" / "screen1.png") > 100);
    EXPECT_TRUE(fs::exists(dir / "elsewhere" / "shot.png"));

    // Fresh names never overwrite an earlier screenshot.
    const std::string a = ScreenCapture::nextScreenshotPath();
    ScreenCapture::captureScreenshot(a);
    frame();
    const std::string b = ScreenCapture::nextScreenshotPath();
    EXPECT_NE(a, b);
    EXPECT_FALSE(fs::exists(b));

    // A file that cannot be written is reported, not claimed.
    fs::create_directories(dir / "blocked");
    fs::permissions(dir / "blocked", fs::perms::owner_read | fs::perms::owner_exec);
    const size_t before = ScreenCapture::written().size();
    ScreenCapture::captureScreenshot((dir / "blocked" / "x.png").string());
    frame();
    if (::geteuid() != 0) {
        EXPECT_EQ(ScreenCapture::written().size(), before);
    }
    fs::permissions(dir / "blocked", fs::perms::owner_all);

    if (old)
        setenv("XDG_PICTURES_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_PICTURES_DIR");
    fs::remove_all(dir);
}

// ---- no GL needed ----

TEST(ScreenCaptureTest, WithoutARenderSystemRequestsAreDropped) {
    ScreenCapture::reset();
    Engine e;
    ScreenCapture::captureScreenshot("/tmp/never.png");
    EXPECT_EQ(ScreenCapture::pending(), 0u);
}

TEST(ScreenCaptureTest, FolderFollowsTheDesktopConventions) {
    namespace fs = std::filesystem;
    struct Env {
        const char* name;
        std::string saved;
        bool had;
    };
    Env vars[] = {{"XDG_PICTURES_DIR", "", false}, {"XDG_DATA_HOME", "", false}, {"HOME", "", false}};
    for (Env& v : vars)
        if (const char* s = std::getenv(v.name)) v.saved = s, v.had = true;
    const fs::path home = fs::temp_directory_path() / ("hc_home_" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home);

    struct Case {
        const char* pictures;
        const char* data;
        bool picturesFolder;
        std::string expected;
    };
    const Case cases[] = {
        {"/srv/pics", "/srv/data", true, "/srv/pics/housecat"},
        {nullptr, "/srv/data", true, (home / "Pictures" / "housecat").string()},
        {nullptr, "/srv/data", false, "/srv/data/housecat/screenshots"},
        {nullptr, nullptr, false, (home / ".local/share/housecat/screenshots").string()},
    };
    setenv("HOME", home.c_str(), 1);
    for (const Case& c : cases) {
        if (c.pictures)
            setenv("XDG_PICTURES_DIR", c.pictures, 1);
        else
            unsetenv("XDG_PICTURES_DIR");
        if (c.data)
            setenv("XDG_DATA_HOME", c.data, 1);
        else
            unsetenv("XDG_DATA_HOME");
        if (c.picturesFolder)
            fs::create_directories(home / "Pictures");
        else
            fs::remove_all(home / "Pictures");
        EXPECT_EQ(ScreenCapture::screenshotDirectory(), c.expected);
    }
    for (Env& v : vars)
        if (v.had)
            setenv(v.name, v.saved.c_str(), 1);
        else
            unsetenv(v.name);
    fs::remove_all(home);
}

}  // namespace
}  // namespace hc::test
