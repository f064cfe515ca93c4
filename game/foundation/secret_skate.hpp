#pragma once
// The one flag the cat and the hidden skateboard share: once the cat has mounted a board in
// the Christmas level, hidden boards stop moving for the rest of the program (not the scene).
namespace hc::game {

inline bool& secretSkateStopped() {
    static bool stopped = false;
    return stopped;
}

}  // namespace hc::game
