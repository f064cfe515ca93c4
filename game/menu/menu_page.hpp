#pragma once
// A page of the menu that its own buttons open and close (the free-play page over the level
// window): no screen change of the menu's controller, no camera move.
#include "engine/core/engine.hpp"

namespace hc::game {

class MenuPage : public Component {
  public:
    void Open();
    void Close();
    static void reflect(TypeBuilder<MenuPage>& t);
};

}  // namespace hc::game
