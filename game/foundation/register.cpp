#include "game/foundation/register.hpp"

#include "game/foundation/get_memory.hpp"

namespace hc::game {

void registerFoundationTypes() {
    registerType<GetMemory>("GetMemory");
}

}  // namespace hc::game
