/*
 * Ties the menu's component classes to the names they are registered under, each spelled like its
 * class.
 */
#include "game/menu/register.hpp"

#include "game/menu/mainmenu.hpp"
#include "game/menu/menu_page.hpp"
#include "game/menu/skriptnahvezdy.hpp"

namespace hc::game {

void registerMenuTypes() {
    registerType<mainmenu>("mainmenu");
    registerType<skriptnahvezdy>("skriptnahvezdy");
    registerType<MenuPage>("MenuPage");
}

}  // namespace hc::game
