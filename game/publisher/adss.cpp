/*
 * Passes requests to the publisher's host by name and runs the stored grant when the host answers.
 * The request methods end in ShowAD, which hands the name to HostBridge. For a reward video the
 * caller sets rewardCallback first, then asks; the result arrives later through RVCallBack.
 */
#include "game/publisher/adss.hpp"

#include "engine/host/host.hpp"
#include "game/publisher/my_helper.hpp"

namespace hc::game {

ADSS* ADSS::Ins() {
    return MyHelper::Create<ADSS>();
}

void ADSS::ShowAD(const std::string& name) {
    HostBridge::call(name);
}

void ADSS::ShowCustomAd() {
    ShowAD("ShowAD_YS");
}
void ADSS::ShowAD_JL() {
    ShowAD("ShowAD_JL");
}
// Makes the same host call as ShowAD_JL, under a second name.
void ADSS::ShowRewardVideoAd() {
    ShowAD_JL();
}
void ADSS::StartGame() {
    ShowAD("StartGame");
}
void ADSS::GameExit() {
    ShowAD("GameExit");
}
void ADSS::CleanPackageData() {
    ShowAD("CleanPackageData");
}
void ADSS::ShowAD_Panel() {
    ShowAD("ShowAD_Panel");
}
void ADSS::ShowAD_Test() {
    ShowAD("ShowAD_Test");
}

void ADSS::RVCallBack(std::string /*arg*/) {
    // A message that arrives before a grant was set does nothing.
    if (!rewardCallback) return;
    // A copy: the grant may ask for the next video and so replace the callback while it runs.
    auto grant = rewardCallback;
    grant();
}

void ADSS::reflect(TypeBuilder<ADSS>& t) {
    t.op("ShowCustomAd", &ADSS::ShowCustomAd)
        .op("ShowAD_JL", &ADSS::ShowAD_JL)
        .op("ShowRewardVideoAd", &ADSS::ShowRewardVideoAd)
        .op("StartGame", &ADSS::StartGame)
        .op("GameExit", &ADSS::GameExit)
        .op("CleanPackageData", &ADSS::CleanPackageData)
        .op("ShowAD_Panel", &ADSS::ShowAD_Panel)
        .op("ShowAD_Test", &ADSS::ShowAD_Test)
        .op("RVCallBack", &ADSS::RVCallBack);
}

}  // namespace hc::game
