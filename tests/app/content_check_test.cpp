// Every scene and prefab of the game's content passes the loader's checks, bindings by name
// and animation events included: a content error should never reach a player.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/setup.hpp"
#include "engine/scene/scene_loader.hpp"

namespace hc::app {
namespace {

namespace fs = std::filesystem;

TEST(Content, EverySceneAndPrefabLoads) {
    registerAllTypes();
    const fs::path root = HC_SOURCE_DIR "/content";
    ContentLibrary lib(root);
    ContentLibrary::setCurrent(&lib);  // clips and controllers come from here too
    int files = 0;
    for (const char* folder : {"scenes", "prefabs"})
        for (const auto& entry : fs::directory_iterator(root / folder)) {
            if (entry.path().extension() != ".json") continue;
            const std::string name = entry.path().stem().string();
            std::string err;
            const bool ok = std::string(folder) == "scenes" ? lib.prepareScene(name, err) != nullptr
                                                            : lib.preparePrefab(name, err) != nullptr;
            EXPECT_TRUE(ok) << err;
            ++files;
        }
    ContentLibrary::setCurrent(nullptr);
    EXPECT_GT(files, 10);
}

}  // namespace
}  // namespace hc::app
