/*
 * Shows and hides a page through its own object's active flag, both operations reflected by name.
 */
#include "game/menu/menu_page.hpp"

namespace hc::game {

void MenuPage::Open() {
    gameObject()->setActive(true);
}

void MenuPage::Close() {
    gameObject()->setActive(false);
}

void MenuPage::reflect(TypeBuilder<MenuPage>& t) {
    t.op("Open", &MenuPage::Open).op("Close", &MenuPage::Close);
}

}  // namespace hc::game
