#pragma once
// A window on SDL's offscreen driver (EGL + Mesa llvmpipe, no display needed) with a
// renderer. Skips, with the reason, where no GL context can be had.
#include <gtest/gtest.h>

#include "tests/engine/render/gl_required.hpp"


#include <cstdlib>
#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/renderer.hpp"
#include "engine/render/window.hpp"

namespace hc::test {

class RenderTest : public ::testing::Test {
  protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowConfig config;
        config.size = {kWidth, kHeight};
        config.msaaSamples = 0;  // exact pixels for the checks
        config.vsync = false;
        config.hidden = true;
        std::string error;
        window = Window::create(config, error);
        if (!window) HC_NO_GL("no GL context on the offscreen video driver: " + std::string(error));
        renderer = Renderer::create(*window, error);
        ASSERT_TRUE(renderer) << error;
    }
    void TearDown() override {
        renderer.reset();
        window.reset();
    }

    // Pixel at (x, y) with y counted from the bottom, like the viewport.
    static glm::ivec4 at(const RgbaImage& img, int x, int y) {
        return glm::ivec4(img.at(x, img.height - 1 - y));
    }

    static glm::ivec4 bytes(const glm::vec4& c) {
        return glm::ivec4(glm::round(glm::clamp(c, 0.0f, 1.0f) * 255.0f));
    }

    static bool near(const glm::ivec4& a, const glm::ivec4& b, int tolerance) {
        const glm::ivec4 d = glm::abs(a - b);
        return d.r <= tolerance && d.g <= tolerance && d.b <= tolerance;
    }

    // Screen position (pixels, origin bottom-left) of a world point through `cam`.
    glm::vec2 project(const CameraView& cam, const glm::vec3& p) const {
        const float aspect = static_cast<float>(kWidth) / static_cast<float>(kHeight);
        const glm::mat4 proj = glm::perspective(glm::radians(cam.fovY), aspect, cam.nearPlane, cam.farPlane);
        const glm::vec4 clip = proj * cam.view * glm::vec4(p, 1.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return {(ndc.x * 0.5f + 0.5f) * kWidth, (ndc.y * 0.5f + 0.5f) * kHeight};
    }

    // Screen box (x0, y0, x1, y1) around a world box, clamped to the frame.
    glm::ivec4 screenBox(const CameraView& cam, const Bounds& b) const {
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 c{(i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
                              (i & 4) ? b.max.z : b.min.z};
            const glm::vec2 s = project(cam, c);
            lo = glm::min(lo, s);
            hi = glm::max(hi, s);
        }
        return {std::max(0, static_cast<int>(lo.x)), std::max(0, static_cast<int>(lo.y)),
                std::min(kWidth - 1, static_cast<int>(hi.x)), std::min(kHeight - 1, static_cast<int>(hi.y))};
    }

    template <class Pred>
    static int count(const RgbaImage& img, const glm::ivec4& box, Pred pred) {
        int n = 0;
        for (int y = box.y; y <= box.w; ++y)
            for (int x = box.x; x <= box.z; ++x)
                if (pred(at(img, x, y))) ++n;
        return n;
    }

    static int area(const glm::ivec4& box) { return (box.z - box.x + 1) * (box.w - box.y + 1); }

    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
};

}  // namespace hc::test
