#include "game/foundation/level_loader.hpp"

#include "engine/core/log.hpp"

namespace hc::game {

Task PlayLoading(std::string NameLevel, Ref<Slider> bar, bool inMenu) {
    if (Slider* s = bar.get()) s->gameObject()->setActive(true);
    if (inMenu) co_await WaitSeconds{kMenuLoadDelay};
    Engine* e = Engine::current();
    std::shared_ptr<AsyncOperation> op = e ? e->loadSceneAsync(NameLevel) : nullptr;
    if (!op) co_return;  // refused; the engine has said why
    while (!op->isDone()) {
        if (Slider* s = bar.get()) s->setValue(op->progress());
        co_await NextFrame{};
    }
    // A load that could not be prepared is done too, but nothing was loaded.
    if (op->failed()) co_return;
    if (Slider* s = bar.get()) s->setValue(op->progress());
    log::info("load done");
}

}  // namespace hc::game
