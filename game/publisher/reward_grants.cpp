#include "game/publisher/reward_grants.hpp"

#include "engine/core/log.hpp"
#include "engine/services/prefs.hpp"
#include "game/publisher/adss.hpp"

namespace hc::game {

// The grant keeps nothing of the button: the host may answer after its screen has gone,
// and the reward is still owed.
void grantCoinsOrDoubleScore() {
    Engine* e = Engine::current();
    if (!e) return;
    if (e->activeScene().name == "menu") {
        Prefs::addInt("coins", 250);
    } else {
        for (GameObject* g : e->findGameObjectsWithTag("Player"))
            if (Component* cat = g->getComponent("kockaskript")) {
                cat->call("doubleSkore");
                break;
            }
    }
}

void JL2SpeedUp::OnClick() {
    ADSS* bridge = ADSS::Ins();
    if (!bridge) return;
    bridge->rewardCallback = [] {
        grantCoinsOrDoubleScore();
        log::info("增加硬币");
    };
    bridge->ShowRewardVideoAd();
}

void JL2SpeedUp::addMoney() {
    grantCoinsOrDoubleScore();
    log::info("增加硬币");
}

void JL2SpeedUp::reflect(TypeBuilder<JL2SpeedUp>& t) {
    t.op("OnClick", &JL2SpeedUp::OnClick).op("addMoney", &JL2SpeedUp::addMoney);
}

}  // namespace hc::game
