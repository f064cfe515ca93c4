#include "game/world/register.hpp"

#include "game/world/balloon.hpp"
#include "game/world/destructible.hpp"
#include "game/world/falling.hpp"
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
}

}  // namespace hc::game
