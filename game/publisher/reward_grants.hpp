#pragma once
// Reward buttons: ask the host for a reward video whose grant pays coins in the menu or
// doubles the run's score in a level.
#include "engine/core/engine.hpp"

namespace hc::game {

// 250 coins while the menu is the active scene, else the cat's doubleSkore.
void grantCoinsOrDoubleScore();

class JL2SpeedUp : public Component {
  public:
    // Stores the grant in the bridge and asks for the video.
    void OnClick();
    // The grant: 250 coins in the menu, else the cat's doubleSkore.
    void addMoney();

    static void reflect(TypeBuilder<JL2SpeedUp>& t);
};

}  // namespace hc::game
