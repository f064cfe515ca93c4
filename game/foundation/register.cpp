/*
 * Enters the foundation's component classes in the reflection tables, each under a string that
 * matches its class name exactly.
 */
#include "game/foundation/register.hpp"

#include "game/foundation/get_memory.hpp"
#include "game/foundation/load_failure.hpp"
#include "game/foundation/loading.hpp"
#include "game/foundation/music_player.hpp"

namespace hc::game {

void registerFoundationTypes() {
    registerType<GetMemory>("GetMemory");
    registerType<Loading>("Loading");
    registerType<LoadNotice>("LoadNotice");
    registerType<MusicPlayer>("MusicPlayer");
}

}  // namespace hc::game
