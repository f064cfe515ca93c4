#include "game/world/register.hpp"

#include "game/world/balloon.hpp"
#include "game/world/destructible.hpp"
#include "game/world/devices.hpp"
#include "game/world/falling.hpp"
#include "game/world/fire_water.hpp"
#include "game/world/zones.hpp"

namespace hc::game {

void registerWorldTypes() {
    registerType<Destructible>("Destructible");
    registerType<DropSound>("DropSound");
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
    registerType<NotRat>("NotRat");
    registerType<PokudMp>("PokudMp");
    registerType<SelectDifficulty>("SelectDifficulty");
}

}  // namespace hc::game
