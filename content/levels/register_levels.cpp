/*
 * Makes two component types and four block generators available under the names that scene data
 * uses, so its single function has to run before a scene naming one of them is loaded.
 */
#include "content/levels/register_levels.hpp"

#include "content/levels/house_library.hpp"
#include "content/levels/house_plan.hpp"
#include "content/levels/language_labels.hpp"
#include "content/levels/level_controls.hpp"
#include "content/levels/stairs.hpp"
#include "engine/scene/scene_loader.hpp"

namespace hc::content {

void registerLevelContent() {
    registerType<HoldRepeat>("HoldRepeat");
    registerType<SceneStep>("SceneStep");
    ContentLibrary::addExpander("house", expandHousePlan);
    ContentLibrary::addExpander("level", expandLevelSkeleton);
    ContentLibrary::addExpander("languages", expandLanguageLabels);
    ContentLibrary::addExpander("stairs", expandStairs);
}

}  // namespace hc::content
