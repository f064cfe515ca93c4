/*
 * Fills in the profile blocks still absent at launch, then measures system memory and overwrites
 * the stored figure on every start, not just the first.
 */
#include "game/foundation/get_memory.hpp"

#include "engine/services/platform.hpp"
#include "engine/services/prefs.hpp"
#include "game/foundation/first_run.hpp"
#include "game/foundation/profile_keys.hpp"

namespace hc::game {

void GetMemory::start() {
    runFirstRun(FirstRunSequence::GetMemory);
    memory = platform::systemMemoryMB();
    Prefs::setInt(keys::kRam, memory);
}

void GetMemory::reflect(TypeBuilder<GetMemory>& t) {
    t.field("memory", &GetMemory::memory);
}

}  // namespace hc::game
