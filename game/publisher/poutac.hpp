#pragma once
// The menu's cross-promotion banner: one promotion panel at a time, rotating every six seconds
// and on the back key. Tapping a panel opens the promoted game's store page, retires that panel
// for good and closes the banner a second later. The rotation position and the retired panels
// live in the profile, so the rotation goes on across launches. With no store address to open
// (no store prefix set in the build) the banner stays hidden.
#include <string>
#include <vector>

#include "engine/core/engine.hpp"

namespace hc::game {

class Poutac : public Component {
  public:
    std::vector<Ref<GameObject>> poutac;  // the panels, in rotation order; cleared once retired
    std::vector<std::string> ID_hry;      // store id of each panel's game
    int Index = 0;
    int PocetPoutacu = 0;
    int PoutacIndex = 0;
    bool reset = false;
    int cislo = 0;
    Ref<GameObject> rewardUI;

    static constexpr float kRotateSeconds = 6.0f;

    void start() override;
    void update() override;
    void Odkliknuto();
    void NextReklama();
    void invisible();
    void markShown();  // the delayed write of key `poutac`
    static void reflect(TypeBuilder<Poutac>& t);

    // "market://details?id=ID" for a store id made of letters, digits, dots and underscores;
    // empty for anything else.
    static std::string storeLink(const std::string& id);

  private:
    Task run();
    bool countRetired();  // true when every panel is retired (and the banner is gone)
    void clearRetired();
    void Kontrola();
    void ShowAd();
    bool inMenu() const;
};

}  // namespace hc::game
