/*
 * Waits in a coroutine before asking for the scene, then follows the returned handle once per
 * frame. The nacitani flag gates update, so async is not looked at until run has made the request.
 */
#include "game/foundation/loading.hpp"

#include "engine/core/log.hpp"

namespace hc::game {

void Loading::start() {
    startCoroutine(run());
}

Task Loading::run() {
    co_await WaitSeconds{kDelay};
    nacitani = true;
    async = gameObject()->engine().loadSceneAsync(kNextScene);
}

void Loading::update() {
    if (!nacitani) return;
    if (!async) {
        // Refused (the engine has logged why): nothing to follow.
        nacitani = false;
        return;
    }
    if (Image* bar = loadingUI.get()) bar->fillAmount = async->progress();
    if (async->isDone()) {
        // Cleared on failure as well, so the outcome is handled once.
        nacitani = false;
        if (!async->failed()) log::info("Loading complete");
    }
}

void Loading::reflect(TypeBuilder<Loading>& t) {
    t.field("nacitani", &Loading::nacitani).field("loadingUI", &Loading::loadingUI);
}

}  // namespace hc::game
