/*
 * Lights a level button's stars once, on waking, from the count stored in the profile.
 */
#include "game/menu/skriptnahvezdy.hpp"

#include <algorithm>

#include "engine/services/prefs.hpp"
#include "game/foundation/profile_keys.hpp"

namespace hc::game {

void skriptnahvezdy::awake() {
    const int stars = Prefs::getInt(keys::levelKey(gameObject()->name()));
    if (stars < 1) return;
    // A stored 4 with three entries gives min(4, 3, 3) = 3, so the loop cannot run past the list.
    const int k = std::min({stars, 3, static_cast<int>(hvezdy.size())});
    for (int i = 0; i < k; ++i)
        if (GameObject* g = hvezdy[i].get()) g->setActive(true);
}

void skriptnahvezdy::reflect(TypeBuilder<skriptnahvezdy>& t) {
    t.field("hvezdy", &skriptnahvezdy::hvezdy);
}

}  // namespace hc::game
