/*
 * Collects the registration of the level's components in one call, so the program's setup need not
 * know the separate headers. The engine's character and path types go first, then the gameplay
 * components, and last the presentation group, which keeps its own list.
 */
#include "game/world/register.hpp"

#include "engine/npc/npc_components.hpp"
#include "engine/spline/spline_components.hpp"

#include "game/world/balloon.hpp"
#include "game/world/destructible.hpp"
#include "game/world/devices.hpp"
#include "game/world/falling.hpp"
#include "game/world/fire_water.hpp"
#include "game/world/meal.hpp"
#include "game/world/people.hpp"
#include "game/world/presentation.hpp"
#include "game/world/spider.hpp"
#include "game/world/zones.hpp"

namespace hc::game {

void registerWorldTypes() {
    // People and spiders stand on the engine's state machines and paths.
    registerNpcTypes();
    registerSplineTypes();
    // The name is passed separately from the type: renaming a class leaves its registered name as
    // it was until the string is edited too. Here each string equals its class name, odd spellings
    // included.
    registerType<Destructible>("Destructible");
    registerType<DropSound>("DropSound");
    registerType<LooseMeal>("LooseMeal");
    registerType<Spadnutinazem>("Spadnutinazem");
    registerType<ScoreObject>("ScoreObject");
    registerType<rozbitaTV>("rozbitaTV");
    registerType<balonekBum>("balonekBum");
    registerType<padajiciCedule>("padajiciCedule");
    registerType<padani>("padani");
    registerType<pohyblivyObjekty>("pohyblivyObjekty");
    registerType<horeni>("horeni");
    registerType<BurnEffect>("BurnEffect");
    registerType<horeni2>("horeni2");
    registerType<voda>("voda");
    registerType<vodaNadrz>("vodaNadrz");
    registerType<micTrigger>("micTrigger");
    registerType<Spawn_tajnySkate>("Spawn_tajnySkate");
    registerType<Spawner>("Spawner");
    registerType<RespawnController>("RespawnController");
    registerType<Kickable>("Kickable");
    registerType<NotRat>("NotRat");
    registerType<PokudMp>("PokudMp");
    registerType<SelectDifficulty>("SelectDifficulty");
    registerType<SwichStateAi>("SwichStateAi");
    registerType<ChangeAnimation>("ChangeAnimation");
    registerType<CurrentPosition>("CurrentPosition");
    registerType<CurrentPTrigger>("CurrentPTrigger");
    registerType<SetPatrolPoints>("SetPatrolPoints");
    registerType<CachePlayerTagsOnAwake>("CachePlayerTagsOnAwake");
    registerType<animationON_Off>("animationON_Off");
    registerType<PavoukLife>("PavoukLife");
    // These types are listed next to their code; adding one of them above as well would register
    // it twice.
    registerPresentationTypes();
}

}  // namespace hc::game
