/*
 * Stores RGBA8 pixels in one tightly packed row-major buffer and saves them as PNG. Pixel access,
 * flipping and writing all check valid() first, because the size and buffer are public and can
 * drift apart. writePng collects the encoder's output in memory through appendBytes, then writes
 * it to disk in one go.
 */
#include "engine/render/image.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#include <cstdio>

namespace hc {

// Negative sizes become 0, which gives an empty image that valid() rejects. A 2x3 image gets 2 * 3
// * 4 = 24 bytes.
RgbaImage::RgbaImage(int w, int h, const glm::u8vec4& fill) : width(std::max(w, 0)), height(std::max(h, 0)) {
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = fill.r;
        pixels[i + 1] = fill.g;
        pixels[i + 2] = fill.b;
        pixels[i + 3] = fill.a;
    }
}

bool RgbaImage::valid() const {
    return width > 0 && height > 0 &&
           pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

glm::u8vec4 RgbaImage::at(int x, int y) const {
    // Reads outside the image give transparent black, so callers may sample past the edges.
    if (x < 0 || y < 0 || x >= width || y >= height || !valid()) return {0, 0, 0, 0};
    // With width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

void RgbaImage::set(int x, int y, const glm::u8vec4& c) {
    if (x < 0 || y < 0 || x >= width || y >= height || !valid()) return;
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    pixels[i] = c.r;
    pixels[i + 1] = c.g;
    pixels[i + 2] = c.b;
    pixels[i + 3] = c.a;
}

void RgbaImage::flipVertically() {
    if (!valid()) return;
    const size_t row = static_cast<size_t>(width) * 4;
    // Stopping at half the height keeps rows from being swapped back. With 5 rows, 0 trades with 4
    // and 1 with 3, and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = pixels.data() + static_cast<size_t>(y) * row;
        uint8_t* b = pixels.data() + static_cast<size_t>(height - 1 - y) * row;
        std::swap_ranges(a, a + row, b);
    }
}

namespace {
// The encoder passes back the context pointer given to it, here the output vector; appending copes
// with data arriving in several pieces.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

std::string writePng(const RgbaImage& image, const std::string& path) {
    if (!image.valid())
        return "cannot write PNG '" + path + "': image is empty or its pixel buffer does not match " +
               std::to_string(image.width) + "x" + std::to_string(image.height);
    // Encode to memory first so a failed encode never leaves a truncated file behind.
    std::vector<uint8_t> png;
    if (!stbi_write_png_to_func(appendBytes, &png, image.width, image.height, 4, image.pixels.data(),
                                image.width * 4))
        return "cannot write PNG '" + path + "': encoding failed";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return "cannot write PNG '" + path + "': " + std::strerror(errno);
    const size_t written = std::fwrite(png.data(), 1, png.size(), f);
    // Closing flushes buffered bytes, so a full disk may only show up here. The file is also
    // closed before the removal below.
    const bool closed = std::fclose(f) == 0;
    if (written != png.size() || !closed) {
        std::remove(path.c_str());
        return "cannot write PNG '" + path + "': write failed";
    }
    return {};
}

}  // namespace hc
