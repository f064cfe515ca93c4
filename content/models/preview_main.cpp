// Renders a scene file with the game's meshes, textures and clips into a PNG, for looking at
// the look made by code without the game around it.
//   hc_model_preview <scene.json> <out.png> [seconds] [width] [height] [animator state]
// The scene names objects, prefabs and generators as the game's scenes do; it is played for
// `seconds` (default 1) at 60 frames a second before the capture, with every animator in the
// given state when one is named. Without a display it renders through SDL's offscreen driver.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "content/models/register_models.hpp"
#include "content/textures/register_textures.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/joystick.hpp"
#include "engine/physics/physics_components.hpp"
#include "engine/render/render_components.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/window.hpp"
#include "engine/scene/scene_loader.hpp"

#ifndef HC_CONTENT_DIR
#define HC_CONTENT_DIR "content"
#endif

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <scene.json> <out.png> [seconds] [width] [height] [state]\n",
                     argv[0]);
        return 2;
    }
    const std::string scenePath = argv[1], out = argv[2];
    const double seconds = argc > 3 ? std::atof(argv[3]) : 1.0;
    const int width = argc > 4 ? std::atoi(argv[4]) : 960, height = argc > 5 ? std::atoi(argv[5]) : 640;
    const std::string state = argc > 6 ? argv[6] : "";
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);

    std::ifstream in(scenePath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot open %s\n", scenePath.c_str());
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();

    hc::registerCoreTypes();
    hc::registerPhysicsTypes();
    hc::registerRenderTypes();
    hc::registerAnimTypes();
    hc::registerAudioTypes();
    hc::content::registerModels();
    hc::content::registerTextures();

    hc::WindowConfig wc;
    wc.size = {width, height};
    wc.hidden = true;
    wc.vsync = false;
    std::string error;
    auto window = hc::Window::create(wc, error);
    if (!window) {
        std::fprintf(stderr, "no window: %s\n", error.c_str());
        return 1;
    }
    auto renderer = hc::Renderer::create(*window, error);
    if (!renderer) {
        std::fprintf(stderr, "no renderer: %s\n", error.c_str());
        return 1;
    }
    int status = 0;
    {
        hc::Engine engine;
        hc::ContentLibrary content(HC_CONTENT_DIR);
        hc::ContentLibrary::setCurrent(&content);
        hc::addPhysics(engine);  // loose pieces settle, props with bodies fall
        auto& rs = engine.addSubsystem<hc::RenderSystem>(engine, *renderer);
        rs.setPresent([&window] { window->swap(); });
        auto tree = content.prepareText(text.str(), scenePath, false, error);
        if (!tree) {
            std::fprintf(stderr, "%s\n", error.c_str());
            status = 1;
        } else {
            content.build(engine, *tree, &engine.activeScene(), nullptr, true);
            if (!state.empty())
                for (hc::Animator* a : engine.findObjectsOfType<hc::Animator>()) a->play(state);
            const int frames = std::max(1, static_cast<int>(seconds * 60.0));
            for (int f = 0; f < frames; ++f) engine.frame(1.0f / 60.0f);
            hc::ScreenCapture::captureScreenshot(std::filesystem::absolute(out).string());
            engine.frame(1.0f / 60.0f);
            if (hc::ScreenCapture::written().empty()) {
                std::fprintf(stderr, "the screenshot was not written\n");
                status = 1;
            }
        }
        hc::ContentLibrary::setCurrent(nullptr);
    }
    renderer.reset();
    window.reset();
    return status;
}
