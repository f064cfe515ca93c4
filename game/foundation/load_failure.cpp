/*
 * Recovers from a scene change that failed: tells the player with a card in their language and
 * sends them to a scene that can still load. handleFailedSceneChanges installs the engine's
 * handler, which shows the notice first and then asks fallbackScene where to go. The notice closes
 * through its button or its own timer, independently of that load. One string shared by the
 * handler's calls remembers the last fallback, so failures cannot chase each other.
 */
#include "game/foundation/load_failure.hpp"

#include <array>

#include "engine/core/log.hpp"
#include "engine/services/prefs.hpp"
#include "game/foundation/profile_keys.hpp"

namespace hc::game {

namespace {

constexpr std::string_view kMenu = "menu";

// By language index (0 the build's default, English in the menus).
constexpr std::array<const char*, 10> kMessages = {
    "Sorry, this part of the game could not be loaded.",
    "Извините, эту часть игры не удалось загрузить.",
    "Desculpe, não foi possível carregar esta parte do jogo.",
    "Lo sentimos, no se pudo cargar esta parte del juego.",
    "Üzgünüz, oyunun bu bölümü yüklenemedi.",
    "Przepraszamy, nie udało się wczytać tej części gry.",
    "Spiacenti, non è stato possibile caricare questa parte del gioco.",
    "Leider konnte dieser Teil des Spiels nicht geladen werden.",
    "Maaf, bagian permainan ini tidak dapat dimuat.",
    "Désolé, cette partie du jeu n'a pas pu être chargée.",
};

// Anchor and pivot keep their centred defaults, so pos runs from the parent's centre to the
// element's. The OK button, 52 high at y -72, spans -98 to -46, inside the card's lower edge at
// -115.
GameObject* element(Engine& e, const std::string& name, GameObject* parent, Vec2 size, Vec2 pos) {
    GameObject* g = e.createObject(name, parent);
    auto* rt = g->addComponent<RectTransform>();
    rt->size = size;
    g->setLocalPosition({pos.x, pos.y, 0});
    return g;
}

// Long translations wrap at the given size; minFontSize stays 0, so the text is not shrunk to fit.
Label* label(GameObject* g, const std::string& text, int size, Color c, bool bold) {
    auto* l = g->addComponent<Label>();
    l->text = text;
    l->fontSize = size;
    l->color = c;
    l->bold = bold;
    l->wrap = true;
    l->outline = false;
    return l;
}

LoadNotice* showNotice(Engine& e, const std::string& message) {
    // One notice at a time: a second failure while it is up says the same thing again.
    if (GameObject* g = e.find(kNoticeObject))
        if (auto* n = g->getComponent<LoadNotice>()) {
            // Only the timer restarts; the card keeps the text it was built with.
            n->elapsed = 0;
            return n;
        }
    GameObject* root = e.createObject(kNoticeObject);
    // The card has to outlive the scene change, since the fallback loads while it is up.
    e.dontDestroyOnLoad(root);
    auto* canvas = root->addComponent<Canvas>();
    canvas->referenceResolution = {1280, 720};
    canvas->sortOrder = 9000;  // over the game's screens, under the host's overlays
    auto* notice = root->addComponent<LoadNotice>();
    notice->message = message;

    // A soft shade keeps the screen below from taking the pointer while the card is up.
    GameObject* shade = e.createObject("Shade", root);
    auto* shadeRect = shade->addComponent<RectTransform>();
    // With stretch on, size is the inset from each side, so {0, 0} covers the whole canvas.
    shadeRect->stretch = true;
    shadeRect->size = {0, 0};
    auto* shadeImg = shade->addComponent<Image>();
    shadeImg->color = {0.1f, 0.07f, 0.05f, 0.45f};
    shadeImg->rounded = false;
    shadeImg->raycastTarget = true;
    GameObject* card = element(e, "Card", root, {640, 230}, {0, 0});
    auto* bg = card->addComponent<Image>();
    bg->color = {1.0f, 0.97f, 0.9f, 1.0f};
    GameObject* paw = element(e, "Paw", card, {54, 54}, {0, 70});
    auto* pawImg = paw->addComponent<Image>();
    pawImg->sprite = "Circle";
    pawImg->color = {0.96f, 0.62f, 0.42f, 1};
    GameObject* text = element(e, "Text", card, {580, 80}, {0, 4});
    notice->text = label(text, message, 28, {0.29f, 0.2f, 0.16f, 1}, true);
    GameObject* ok = element(e, "OK", card, {150, 52}, {0, -72});
    auto* okImg = ok->addComponent<Image>();
    okImg->color = {0.42f, 0.72f, 0.45f, 1};
    auto* btn = ok->addComponent<Button>();
    // Bound by name: this works only while LoadNotice is registered under that type name and
    // reflect offers an op called "close".
    btn->onClick.add(root, "close", "LoadNotice");
    btn->key = "Return";
    GameObject* okText = element(e, "Text", ok, {150, 52}, {0, 0});
    label(okText, "OK", 26, {1, 1, 1, 1}, true);
    return notice;
}

}  // namespace

void LoadNotice::update() {
    // Unscaled time lets the notice run out even when game time is slowed or stopped.
    elapsed += gameObject()->engine().time().unscaledDeltaTime;
    if (elapsed >= duration) close();
}

void LoadNotice::close() {
    // The button and the timer can both ask to close, so a second request does nothing.
    if (!gameObject() || gameObject()->isDestroying()) return;
    gameObject()->engine().destroy(gameObject());
}

void LoadNotice::reflect(TypeBuilder<LoadNotice>& t) {
    t.field("message", &LoadNotice::message)
        .field("elapsed", &LoadNotice::elapsed)
        .field("duration", &LoadNotice::duration)
        .op("close", &LoadNotice::close);
}

// An index outside 0 to 9, such as -1 or 10, gets the default message. The range is checked before
// the cast, which would turn a negative into a huge index.
std::string loadFailureMessage(int language) {
    if (language < 0 || language >= static_cast<int>(kMessages.size())) language = 0;
    return kMessages[static_cast<size_t>(language)];
}

// Prefers the menu; if the menu itself failed or is not in the build, tries the scene the player
// came from. An empty result means stay put. If "dum3" fails from "dum2" the answer is the menu;
// if the menu fails from "dum2" it is "dum2".
std::string fallbackScene(const Engine& e, const LoadFailure& f) {
    std::string to;
    if (f.scene != kMenu && e.buildIndexOf(kMenu) >= 0)
        to = std::string(kMenu);
    else if (!f.from.empty() && f.from != f.scene && e.buildIndexOf(f.from) >= 0)
        to = f.from;
    // The launch screen moves on by itself: going back to it would only fail again.
    if (!to.empty() && to != std::string(kMenu) && e.buildIndexOf(to) == 0) to.clear();
    return to;
}

void handleFailedSceneChanges(Engine& e) {
    registerType<LoadNotice>("LoadNotice");
    // Held by shared pointer so that the string outlives this function and copies of the handler
    // see the same one.
    auto fallbackAsked = std::make_shared<std::string>();
    e.setLoadFailureHandler([fallbackAsked](Engine& engine, const LoadFailure& f) {
        log::error("scene change from \"{}\" to \"{}\" failed: {}", f.from, f.scene, f.reason);
        showNotice(engine, loadFailureMessage(Prefs::getInt(keys::kLanguage)));
        // A fallback that fails in turn ends the chain: the player stays where they are.
        if (!fallbackAsked->empty() && *fallbackAsked == f.scene) {
            // Forgetting the name lets a later failure start a new chain.
            fallbackAsked->clear();
            log::error("no scene to go back to; staying in \"{}\"", engine.activeScene().name);
            return;
        }
        std::string to = fallbackScene(engine, f);
        if (to.empty()) {
            log::error("no scene to go back to; staying in \"{}\"", engine.activeScene().name);
            return;
        }
        log::info("going back to \"{}\"", to);
        *fallbackAsked = to;
        // The name is stored before this call, so a failure reported from inside it is already
        // recognised as the fallback's own.
        engine.loadSceneAsync(to);
    });
}

}  // namespace hc::game
