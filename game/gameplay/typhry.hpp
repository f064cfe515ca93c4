#pragma once
// The level's game-type set-up: shows the player's committed cat type (its model, skins and
// accessories) and, in the Christmas level, fits the effects to the quality setting and drops
// gifts now and then.
#include <string>
#include <vector>

#include "engine/core/engine.hpp"

namespace hc::game {

class typhry : public Component {
  public:
    std::vector<Ref<GameObject>> obj;      // [0] shown in an online room only
    std::vector<Ref<GameObject>> kockySP;  // single-player cat models by type, when the level has five
    std::vector<Ref<GameObject>> darek;    // gift templates: 0..9 small, 11..15 big
    std::vector<Ref<GameObject>> body;     // gift spawn points (runtime)
    Ref<GameObject> GrandChild;
    std::vector<Ref<GameObject>> FX;
    // A level with one cat model: the model the committed type is built into. The model
    // carries kockaskript; its posable parts are replaced by those of the type.
    Ref<GameObject> kocka;

    void awake() override;
    void start() override;
    void darecek();
    void darecek2();
    static void reflect(TypeBuilder<typhry>& t);

  private:
    void rebuildCat(int type);
    void spawnGift(int first, int last);
};

}  // namespace hc::game
