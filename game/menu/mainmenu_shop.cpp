// The shop: the eight purchases at the prices of the table, the not-enough-coins message and
// the coin label.
#include "engine/core/log.hpp"
#include "engine/services/prefs.hpp"
#include "game/foundation/profile_keys.hpp"
#include "game/menu/mainmenu.hpp"
#include "game/menu/wardrobe_table.hpp"

namespace hc::game {

namespace {

// The ownership key of what the buy button of `item` offers now.
std::string ownershipKey(const mainmenu& m, Purchase item) {
    switch (item) {
        case Purchase::Skin:
            return keys::skinKey(m.index);
        case Purchase::Hat:
            return keys::itemKey(keys::kCepice, m.index2);
        case Purchase::Glasses:
            return keys::itemKey(keys::kBrejle, m.index4);
        case Purchase::Flag:
            return keys::itemKey(keys::kFlags, m.index5);
        case Purchase::Collar:
            return keys::itemKey(keys::kCollar, m.index6);
        case Purchase::Pendant:
            return keys::itemKey(keys::kPendant, m.index7);
        case Purchase::Clothes:
            return keys::itemKey(keys::kClothes, m.indexOblecek);
        case Purchase::House:
            return keys::itemKey(keys::kDomecek, m.index3);
    }
    return {};
}

constexpr float kSparkleSeconds = 1.5f;

}  // namespace

void mainmenu::purchase(int item) {
    const PriceRow& row = priceTable()[item];
    const std::string key = ownershipKey(*this, row.item);
    // An item already owned is never paid for again (a double click, or the clothes tab's buy
    // button, which shows whatever the clothes index): it is simply selectable.
    if (Prefs::getInt(key) == 1) {
        setBuy(row.selectSlot, true);
        setBuy(row.buySlot, false);
        return;
    }
    // The item and its price are one change of the profile, and the balance is checked under the
    // lock: another game on the same profile may have spent the coins since this frame began.
    bool paid = false;
    Prefs::transaction([&] {
        if (coins() < row.price) return;
        Prefs::setInt(key, 1);
        Prefs::addInt(keys::kCoins, -row.price);
        paid = true;
    });
    if (!paid) {
        playClip(2);
        log::info("金币不足");
        ShowCoinInsufficientMessage();
        return;
    }
    nastavCoiny();
    setBuy(row.selectSlot, true);
    setBuy(row.buySlot, false);
    playClip(0);
    if (GameObject* s = sparkle.get()) {
        s->setActive(true);
        cancelInvoke("hideSparkle");
        invoke("hideSparkle", kSparkleSeconds);
    }
}

void mainmenu::hideSparkle() {
    setObject(sparkle, false);
}

void mainmenu::buy() {
    purchase(static_cast<int>(Purchase::Skin));
}
void mainmenu::buyHat() {
    purchase(static_cast<int>(Purchase::Hat));
}
void mainmenu::buyBrejle() {
    purchase(static_cast<int>(Purchase::Glasses));
}
void mainmenu::buyFlags() {
    purchase(static_cast<int>(Purchase::Flag));
}
void mainmenu::buyCollar() {
    purchase(static_cast<int>(Purchase::Collar));
}
void mainmenu::buyPendant() {
    purchase(static_cast<int>(Purchase::Pendant));
}
void mainmenu::buyClothes() {
    purchase(static_cast<int>(Purchase::Clothes));
}
void mainmenu::buyHouse() {
    purchase(static_cast<int>(Purchase::House));
}

void mainmenu::ShowCoinInsufficientMessage() {
    if (isMessageShowing || !coinInsufficientText.get()) return;
    isMessageShowing = true;
    setObject(coinInsufficientText, true);
    startCoroutine(HideMessageAfterSeconds(2.0f));
}

Task mainmenu::HideMessageAfterSeconds(float seconds) {
    co_await WaitSeconds{seconds};
    setObject(coinInsufficientText, false);
    isMessageShowing = false;
}

}  // namespace hc::game
