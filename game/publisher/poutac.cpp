/*
 * Runs a loop of promotion panels whose position is held in Index and mirrored in the profile key
 * "index". start hides the panels, then either gives way to rewardUI or launches run, which a
 * second later restores the position, empties the slots of retired panels and, in the menu, hands
 * over to ShowAd. ShowAd arms a timer for NextReklama, which advances and calls ShowAd again until
 * invisible ends the loop. PocetPoutacu has to be set from poutac before countRetired, Kontrola or
 * ShowAd use it.
 */
#include "game/publisher/poutac.hpp"

#include <algorithm>

#include "engine/core/input.hpp"
#include "engine/core/log.hpp"
#include "engine/services/platform.hpp"
#include "engine/services/prefs.hpp"

namespace hc::game {

namespace {
// The key carries the panel's position, so panel 2 uses "vypnout2". Reordering the panels would
// pass an old retirement on to a different one.
std::string retiredKey(int i) {
    return "vypnout" + std::to_string(i);
}
bool retired(int i) {
    return Prefs::getInt(retiredKey(i)) == 1;
}
}  // namespace

std::string Poutac::storeLink(const std::string& id) {
    if (id.empty() || id.size() > 200) return {};
    // The cast is needed because isalnum is undefined for negative char values. Rejecting
    // characters such as & and ? also keeps an id from adding parameters to the link.
    for (char c : id)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_')) return {};
    return "market://details?id=" + id;
}

bool Poutac::inMenu() const {
    return gameObject()->engine().activeScene().name == "menu";
}

void Poutac::start() {
    // Without a store page to open there is nothing to promote.
    bool any = false;
    for (const std::string& id : ID_hry)
        if (const std::string link = storeLink(id); !link.empty() && platform::resolveUrl(link)) any = true;
    if (!any) {
        log::info("Poutac: no promoted address is set; the banner stays hidden");
        for (auto& p : poutac)
            if (GameObject* g = p.get()) g->setActive(false);
        if (GameObject* r = rewardUI.get()) r->setActive(true);
        gameObject()->setActive(false);
        return;
    }
    for (auto& p : poutac)
        if (GameObject* g = p.get()) g->setActive(false);
    startCoroutine(run());
}

Task Poutac::run() {
    co_await WaitSeconds{1.0f};
    PocetPoutacu = static_cast<int>(poutac.size());
    if (Prefs::getInt("Updates") == 0) {
        reset = true;
        Prefs::transaction([&] {
            Prefs::setInt("Updates", 1);
            Prefs::deleteKey("Updatee");
            for (int i = 0; i < PocetPoutacu; ++i) Prefs::setInt(retiredKey(i), 0);
            Prefs::setInt("poutac", 0);
            Prefs::setInt("index", 0);
            Prefs::setInt("indexNahoda", 0);
        });
    } else {
        reset = false;
    }
    if (countRetired()) co_return;
    invoke("markShown", 1.0f);
    // markShown writes this key a second from now, so the value read here is still the stored one:
    // 0 starts at the first panel, 1 moves on from the saved one. With 3 panels a saved index of 2
    // becomes 3 and wraps to 0.
    PoutacIndex = Prefs::getInt("poutac");
    if (PoutacIndex == 1) {
        int n = Prefs::getInt("indexNahoda") + 1;
        if (n >= 3) n = 0;
        Prefs::setInt("indexNahoda", n);
        Index = Prefs::getInt("index") + 1;
        if (Index >= PocetPoutacu) Index = 0;
        Prefs::setInt("index", Index);
    } else if (PoutacIndex == 0) {
        Index = 0;
        Prefs::setInt("index", 0);
    }
    clearRetired();
    Kontrola();
    if (inMenu()) ShowAd();
}

void Poutac::markShown() {
    Prefs::setInt("poutac", 1);
}

// cislo is a running total that is not reset here, so NextReklama zeroes it before calling. On
// true, invisible has already run and the caller only has to leave.
bool Poutac::countRetired() {
    for (int i = 0; i < PocetPoutacu; ++i)
        if (retired(i) && ++cislo == PocetPoutacu) {
            invisible();
            log::info("vypnuto");
            return true;
        }
    return false;
}

// Empties the reference and leaves the object as it is, so a panel must be hidden before this
// runs; afterwards it can't be reached through poutac.
void Poutac::clearRetired() {
    for (int i = 0; i < static_cast<int>(poutac.size()); ++i)
        if (retired(i)) poutac[static_cast<size_t>(i)] = Ref<GameObject>();
}

// One forward pass skips a run of empty slots: with 4 panels, 1 and 2 empty and Index 1, it goes
// to 2, then 3, and stays. Wrapping to 0 does not test slot 0 again; ShowAd does that and calls
// back here.
void Poutac::Kontrola() {
    for (int i = 0; i < PocetPoutacu; ++i)
        if (!poutac[static_cast<size_t>(i)].get() && i == Index) Index = i + 1;
    if (Index == PocetPoutacu) Index = 0;
    Prefs::setInt("index", Index);
}

void Poutac::ShowAd() {
    // Bounded: every panel cleared is caught before we get here, but a damaged profile must not
    // spin the frame.
    for (int tries = 0; tries <= PocetPoutacu; ++tries) {
        if (GameObject* r = rewardUI.get()) r->setActive(false);
        // One pending rotation at a time, restarted with each panel.
        cancelInvoke("NextReklama");
        invoke("NextReklama", kRotateSeconds);
        if (Index < 0 || Index >= static_cast<int>(poutac.size())) Index = 0;
        if (!poutac[static_cast<size_t>(Index)].get()) {
            Kontrola();
            continue;
        }
        poutac[static_cast<size_t>(Index)].get()->setActive(true);
        return;
    }
}

void Poutac::NextReklama() {
    cancelInvoke("NextReklama");
    cislo = 0;
    PocetPoutacu = static_cast<int>(poutac.size());
    // Hide the current panel while its slot still holds it, since clearRetired may empty that slot
    // below.
    if (Index >= 0 && Index < PocetPoutacu)
        if (GameObject* g = poutac[static_cast<size_t>(Index)].get()) g->setActive(false);
    if (countRetired()) return;
    Index = Prefs::getInt("index") + 1;
    if (Index >= PocetPoutacu) Index = 0;
    Prefs::setInt("index", Index);
    clearRetired();
    Kontrola();
    if (inMenu()) ShowAd();
}

void Poutac::update() {
    if (Input::getKeyDown(Key::Escape)) NextReklama();
}

void Poutac::Odkliknuto() {
    invoke("invisible", 1.0f);
    const std::string id =
        Index >= 0 && Index < static_cast<int>(ID_hry.size()) ? ID_hry[static_cast<size_t>(Index)] : "";
    if (const std::string link = storeLink(id); !link.empty())
        platform::openUrl(link);
    else
        log::warn("Poutac: panel {} has no valid store id; nothing opened", Index);
    Prefs::setInt(retiredKey(Index), 1);
}

void Poutac::invisible() {
    if (GameObject* r = rewardUI.get()) r->setActive(true);
    log::info("invisible");
    // Without this a pending rotation could still bring up another panel during the second before
    // the object is destroyed.
    cancelInvoke("NextReklama");
    gameObject()->setActive(false);
    gameObject()->engine().destroy(gameObject(), 1.0f);
}

void Poutac::reflect(TypeBuilder<Poutac>& t) {
    t.field("poutac", &Poutac::poutac)
        .field("ID_hry", &Poutac::ID_hry)
        .field("Index", &Poutac::Index)
        .field("PocetPoutacu", &Poutac::PocetPoutacu)
        .field("PoutacIndex", &Poutac::PoutacIndex)
        .field("reset", &Poutac::reset)
        .field("cislo", &Poutac::cislo)
        .field("rewardUI", &Poutac::rewardUI)
        .op("Odkliknuto", &Poutac::Odkliknuto)
        .op("NextReklama", &Poutac::NextReklama)
        .op("invisible", &Poutac::invisible)
        .op("markShown", &Poutac::markShown);
}

}  // namespace hc::game
