#pragma once
// The stars on a level button: the button's object name is the level's number, and its best
// star count ("level" + name in the profile) lights that many of its three stars.
#include <vector>

#include "engine/core/engine.hpp"

namespace hc::game {

class skriptnahvezdy : public Component {
  public:
    std::vector<Ref<GameObject>> hvezdy;

    void awake() override;
    static void reflect(TypeBuilder<skriptnahvezdy>& t);
};

}  // namespace hc::game
