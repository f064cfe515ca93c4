#pragma once
// Scenes, prefabs and the build list as JSON files under the content folder.
//
// Object entry: {"name", "tag", "layer", "active", "position", "rotation" (Euler degrees),
//   "scale" (number or [x,y,z]), "components": [{"type": "Name", "enabled": true, <fields>}],
//   "children": [...]}, or a prefab instance {"prefab": "name", <same keys override the
//   prefab root>, "overrides": [{"path": "Child/Path", "active": b, "components": {"Type":
//   {<fields>}}}]}, or a generated block {"expand": "generator", ...} (see addExpander).
// References: {"ref": "path"}. In a scene file a path starts at a root object; in a prefab it
// is relative to the prefab's root ("." is the root itself); a leading "/" always means the
// scene.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"

namespace hc {

struct SceneNode;

// The content folder: build list, scene and prefab files, parsed and checked.
class ContentLibrary {
  public:
    explicit ContentLibrary(std::filesystem::path root);
    ~ContentLibrary();

    const std::filesystem::path& root() const { return root_; }
    // Reads build.json: {"scenes": ["launch", "menu", ...]}. Empty list and an error on failure.
    std::vector<std::string> readBuildList(std::string& error) const;

    // Parses and checks a scene (or prefab) file into a tree ready to build; null + error.
    std::shared_ptr<const SceneNode> prepareScene(const std::string& name, std::string& error);
    std::shared_ptr<const SceneNode> preparePrefab(const std::string& name, std::string& error);
    // Parses text directly (tests, fuzzing); `fileLabel` names it in errors.
    std::shared_ptr<const SceneNode> prepareText(const std::string& text, const std::string& fileLabel,
                                                 bool isPrefab, std::string& error);

    // Creates the objects of a prepared tree into the engine's active scene under `parent`
    // and runs their lifecycle. Returns the created roots.
    std::vector<GameObject*> build(Engine& engine, const SceneNode& tree, Scene* scene, GameObject* parent,
                                   bool runLifecycle);

    // Instantiates a prefab at run time; null when it cannot be loaded (error logged).
    GameObject* instantiate(Engine& engine, const std::string& prefab, const Vec3& pos, const Quat& rot,
                            GameObject* parent = nullptr);

    // A generator expands {"expand": name, ...} into a list of object entries.
    using Expander = std::function<Json(const Json& entry, std::string& error)>;
    static void addExpander(const std::string& name, Expander fn);

    // The SceneSource the engine loads scenes through.
    std::unique_ptr<SceneSource> makeSource();

    static ContentLibrary* current();
    static void setCurrent(ContentLibrary* lib);

  private:
    std::filesystem::path root_;
    std::mutex prefabMutex_;
    std::map<std::string, std::shared_ptr<const SceneNode>> prefabCache_;
    std::shared_ptr<const SceneNode> preparePrefabNested(const std::string& name, std::string& error,
                                                         int depth);
    std::shared_ptr<const SceneNode> prepareTextImpl(const std::string& text, const std::string& label,
                                                     bool isPrefab, std::string& error, int depth);
    friend class SceneParser;
};

}  // namespace hc
