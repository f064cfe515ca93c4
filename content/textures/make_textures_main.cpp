// Writes every texture the game makes by code as PNG files, for looking at them outside the game.
//   hc_make_textures <folder> [name-prefix]
#include <cstdio>
#include <filesystem>
#include <string>

#include "content/textures/register_textures.hpp"
#include "engine/render/image.hpp"
#include "engine/render/render_components.hpp"

// Exit status is 2 for a missing argument, 1 when the folder or a picture could not be made, and 0
// otherwise.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [name-prefix]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const std::string prefix = argc > 2 ? argv[2] : "";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    // Must run before the loop, since TextureLibrary::get needs the makers added here.
    hc::content::registerTextures();
    int failed = 0;
    for (const std::string& name : hc::content::textureNames()) {
        // rfind with start 0 can only match at the front, so this is a starts-with test; an empty
        // prefix keeps all names.
        if (name.rfind(prefix, 0) != 0) continue;
        auto img = hc::TextureLibrary::get(name);
        const std::string err = img ? hc::writePng(*img, (dir / (name + ".png")).string()) : "not made";
        if (!err.empty()) {
            // One failure is reported and counted, and the remaining textures are still written.
            std::fprintf(stderr, "%s: %s\n", name.c_str(), err.c_str());
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
