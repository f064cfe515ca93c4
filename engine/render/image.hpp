#pragma once
// RGBA8 images in memory and PNG output. Rows run top to bottom, as in image files.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace hc {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4 bytes, RGBA

    RgbaImage() = default;
    RgbaImage(int w, int h, const glm::u8vec4& fill = {0, 0, 0, 0});

    // True when the size is positive and the pixel buffer matches it.
    bool valid() const;
    glm::u8vec4 at(int x, int y) const;
    void set(int x, int y, const glm::u8vec4& c);
    void flipVertically();
};

// Writes `image` as a PNG. Returns an empty string on success, otherwise a message
// naming the file and what went wrong.
std::string writePng(const RgbaImage& image, const std::string& path);

}  // namespace hc
