// Writes the C++ table of every model mesh's box (content/models/mesh_catalogue.hpp), as exact
// hexadecimal floats, so that the game sizes a prop's collider without making its mesh.
//   hc_bake_mesh_bounds <out.cpp>
#include <cstdio>
#include <string>

#include "content/models/mesh_catalogue.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <out.cpp>\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1], temp = out + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "w");
    if (!f) {
        std::perror(temp.c_str());
        return 1;
    }
    std::fprintf(f,
                 "// Made by hc_bake_mesh_bounds while building: do not edit.\n"
                 "#include \"content/models/mesh_catalogue.hpp\"\n\n"
                 "namespace hc::content {\n\nconst BakedBounds kBakedMeshBounds[] = {\n");
    std::size_t count = 0;
    bool failed = false;
    hc::content::forEachModelMesh([&](const std::string& name, const std::function<hc::Mesh()>& make) {
        if (name.find_first_of("\"\\") != std::string::npos) {
            std::fprintf(stderr, "mesh name %s cannot be written as a C++ string\n", name.c_str());
            failed = true;
            return;
        }
        const hc::Bounds b = make().bounds();
        std::fprintf(f, "    {\"%s\", {%af, %af, %af}, {%af, %af, %af}},\n", name.c_str(), b.min.x, b.min.y,
                     b.min.z, b.max.x, b.max.y, b.max.z);
        ++count;
    });
    std::fprintf(f, "};\nconst std::size_t kBakedMeshBoundsCount = %zu;\n\n}  // namespace hc::content\n",
                 count);
    const bool written = std::fclose(f) == 0;
    if (failed || !written || std::rename(temp.c_str(), out.c_str()) != 0) {
        if (!failed) std::perror(out.c_str());
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}
