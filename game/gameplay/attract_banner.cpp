/*
 * Builds and removes a one-line strip made of UI objects created in code: a root canvas, a card
 * under it and a label inside the card. The name kAttractBanner is the only link between showing
 * and hiding, since both look the object up through the engine and no pointer is kept here.
 */
#include "game/gameplay/attract_banner.hpp"

#include <array>

#include "engine/ui/widgets.hpp"

namespace hc::game {

namespace {

// By language index, as the level's static labels go (0 is the English set).
constexpr std::array<std::string_view, 11> kTexts = {
    "Demo · press any key to play",
    "Демо · нажмите любую клавишу, чтобы играть",
    "Demonstração · pressione qualquer tecla para jogar",
    "Demostración · pulsa cualquier tecla para jugar",
    "Demo · oynamak için herhangi bir tuşa basın",
    "Demo · naciśnij dowolny klawisz, aby grać",
    "Demo · premi un tasto qualsiasi per giocare",
    "Demo · drücke eine beliebige Taste zum Spielen",
    "Demo · tekan tombol apa saja untuk bermain",
    "Démo · appuyez sur une touche pour jouer",
    "Demo · press any key to play",
};

}  // namespace

std::string_view attractBannerText(int language) {
    // The range is checked while the index is still signed, because -1 cast to size_t would be
    // huge. Index 1 gives the Russian text; -1 and 11 both fall back to entry 0.
    return language >= 0 && language < static_cast<int>(kTexts.size()) ? kTexts[static_cast<size_t>(language)]
                                                                       : kTexts[0];
}

GameObject* showAttractBanner(Engine& e, int language) {
    // A banner already up is returned unchanged, so a call with another language does not alter
    // its text.
    if (GameObject* up = e.find(std::string(kAttractBanner))) return up;
    GameObject* root = e.createObject(std::string(kAttractBanner));
    auto* canvas = root->addComponent<Canvas>();
    canvas->referenceResolution = {1280, 720};
    canvas->sortOrder = 500;  // over the HUD, under the end panel's reveal and any notice
    // A soft dark strip at the foot of the screen, clear of the jump button.
    GameObject* card = e.createObject("Card", root);
    auto* rt = card->addComponent<RectTransform>();
    rt->anchor = {0.5f, 0.0f};
    // Anchor and pivot both sit at the bottom centre, so the 28 below is the gap under the card,
    // which then reaches up to 78 of the 720 reference units.
    rt->pivot = {0.5f, 0.0f};
    rt->size = {640, 50};
    card->setLocalPosition({0, 28, 0});
    auto* bg = card->addComponent<Image>();
    bg->color = {0.12f, 0.09f, 0.07f, 0.55f};
    bg->raycastTarget = false;
    GameObject* text = e.createObject("Text", card);
    auto* trt = text->addComponent<RectTransform>();
    trt->stretch = true;
    trt->size = {16, 4};
    auto* l = text->addComponent<Label>();
    l->text = std::string(attractBannerText(language));
    l->fontSize = 26;
    l->minFontSize = 18;
    l->color = {1.0f, 0.95f, 0.85f, 1.0f};
    l->bold = true;
    l->outline = false;
    return root;
}

void hideAttractBanner(Engine& e) {
    if (GameObject* up = e.find(std::string(kAttractBanner))) e.destroy(up);
}

}  // namespace hc::game
