#pragma once
// First-run initialisation of the player profile: a fixed sequence of guarded blocks. A block runs only
// while its guard key is absent and then writes its keys in order, so each block runs once per store and
// a store from an older version receives exactly the blocks it lacks.
#include <vector>

namespace hc::game {

enum class FirstRunSequence {
    GetMemory,  // the launch-time component: writes "Eula" first in block 1, skips blocks 3 and 11
    Menu,       // the main menu's start-up: every block
};

// Runs the sequence on the Prefs facade and returns the numbers of the blocks that ran. Each block
// commits as one transaction, so a crash mid-block cannot leave its guard written without the rest.
std::vector<int> runFirstRun(FirstRunSequence sequence);

}  // namespace hc::game
