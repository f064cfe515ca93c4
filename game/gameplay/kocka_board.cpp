// Level start: the cat's look from the profile, the scene kind, the quest board in ten
// languages, the static label sets, and the quest step every counter advances through.
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/render/render_components.hpp"
#include "engine/services/prefs.hpp"
#include "game/foundation/profile_keys.hpp"
#include "game/gameplay/kockaskript.hpp"

namespace hc::game {

namespace {

using K = kockaskript;

// Entry `index` of a scene array, or null with a log line naming the array when the
// profile holds an index the scene does not have.
template <class T>
T* entry(const std::vector<Ref<T>>& list, int index, std::string_view what) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
        log::warn("level start: {} has no entry {} (it has {})", what, index, list.size());
        return nullptr;
    }
    // Null can also mean an entry whose reference is empty, and that case is not logged.
    return list[static_cast<size_t>(index)].get();
}

// The pointer leads into the list itself, so it holds only as long as the list is not changed.
const std::string* textureEntry(const std::vector<std::string>& list, int index, std::string_view what) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
        log::warn("level start: {} has no entry {} (it has {})", what, index, list.size());
        return nullptr;
    }
    return &list[static_cast<size_t>(index)];
}

void activate(GameObject* g, bool on) {
    if (g) g->setActive(on);
}

}  // namespace

// Goes by the flags and not by the scene's name, and the first one set wins. start sets the market
// and office flags only when typhry is 1, so with no flag set such a scene reads as House here,
// unlike the local kind in start.
SceneKind K::sceneKind() const {
    if (zahrada) return SceneKind::Garden;
    if (VanoceBool) return SceneKind::Christmas;
    if (market) return SceneKind::Market;
    if (kancly) return SceneKind::Office;
    return SceneKind::House;
}

// The order of the steps matters: typhry and lang must be read before the scene flags and the
// board use them, and the flags must stand before buildBoard asks sceneKind().
void K::start() {
    const std::string& scene = gameObject()->engine().activeScene().name;
    const SceneKind kind = sceneKindOf(scene);

    // 1. animator and the second charge bar
    animation = getComponent<Animator>();
    if (Slider* s = SliderSkok.get()) s->setValue(silaSkoku);

    // 2. clothes (then 11. skin), from the committed look
    const int typKocky = Prefs::getInt(keys::kTypKocky);
    dressCat(typKocky);

    // 3. the market's quality tweak, whatever the play mode
    if (kind == SceneKind::Market) {
        qualityLevel = QualitySettings::level();
        // Level 5 and up draws shadows to 20 and sets the detail bias; any lower level gets a
        // shadow distance of 0 and keeps its bias.
        if (qualityLevel >= 5) {
            QualitySettings::setShadowDistance(20.0f);
            QualitySettings::setLodBias(1.2f);
        } else {
            QualitySettings::setShadowDistance(0.0f);
        }
    }

    // 4.
    if (kind == SceneKind::Christmas) VanoceBool = true;

    // 5. flag
    activate(entry(Vlajky, Prefs::getInt(keys::kFlags), "Vlajky"), true);

    // 6.
    if (VirtualJoystick* j = joystick.get()) j->setAxisSpeed("Vertical", 1.2f);

    // 7.
    typhry = Prefs::getInt(keys::kSingle);
    lang = Prefs::getInt(keys::kLanguage);

    // 8. scene kind flags
    switch (kind) {
        case SceneKind::Garden:
            zahrada = true;
            if (typhry == 0) {
                // Slot 1 must exist before it is written. Growing the list keeps what slot 0 holds
                // and fills new slots with empty references.
                if (skateObjekty.size() < 2) skateObjekty.resize(2);
                skateObjekty[1] = gameObject()->engine().findWithTag("skate1");
            }
            break;
        case SceneKind::Market:
            if (typhry == 1) {
                // The other flags are cleared as well because sceneKind() tests zahrada first;
                // left set, it would turn the market into a garden.
                zahrada = false;
                market = true;
                kancly = false;
            }
            break;
        case SceneKind::Office:
            if (typhry == 1) {
                zahrada = false;
                market = false;
                kancly = true;
            }
            break;
        default:
            // House and Christmas scenes both land here.
            if (typhry == 0) zahrada = false;
            break;
    }

    // 9. a level never starts paused
    gameObject()->engine().setTimeScale(1.0f);

    // 10. hat
    activate(entry(Cepice, Prefs::getInt(keys::kCepice), "Cepice"), true);

    // 11. skin
    if (MeshRenderer* r = getComponent<MeshRenderer>()) {
        const int skin = Prefs::getInt(keys::kSkin);
        // The same skin number points into a different list for each cat type. A number the list
        // lacks is logged and leaves the material's texture as it is.
        const std::string* tex = typKocky != 0 ? textureEntry(noveTextury, skin, "noveTextury")
                                               : textureEntry(textury, skin, "textury");
        if (tex) r->mat().setTexture("_MainTex", *tex);
    }

    // 12. quest board; free play has none
    if (typhry == 1 && !freePlayDef(scene)) buildBoard();

    // 13.
    if (GameObject* ui = UIRoot.get()) ui->setParent(nullptr);
}

void K::dressCat(int typKocky) {
    if (typKocky == 0) return;  // type 0 keeps what its material has
    MeshRenderer* r = getComponent<MeshRenderer>();
    if (!r) {
        log::warn("{}: the cat has no mesh renderer to dress", gameObject()->path());
        return;
    }
    // Entry 0 of the clothes lists is never used, since 0 takes the branch below. For other
    // numbers the two textures are looked up separately, so one missing entry does not hold back
    // the other.
    const int clothes = Prefs::getInt(keys::kClothes);
    if (clothes == 0) {
        r->mat().setTexture("_BlendTex1", "");
        r->mat().setTexture("_BlendTex2", "");
        return;
    }
    if (auto* t = textureEntry(TexturyOblecky, clothes, "TexturyOblecky"))
        r->mat().setTexture("_BlendTex1", *t);
    if (auto* t = textureEntry(TexturyPonozky, clothes, "TexturyPonozky"))
        r->mat().setTexture("_BlendTex2", *t);
}

// Picks one of three ways to fill the board: a single money label for Christmas, separate labels
// for Russian, and text plus counter for the other languages. A language levelSpeaks rejects gets
// no quest rows, but the static labels are still set at the end.
void K::buildBoard() {
    const SceneKind kind = sceneKind();
    // Must come before the rows are written, because they print each quest's maximum.
    if (kind == SceneKind::Garden || kind == SceneKind::Market) foodMax = 19;
    const bool known = levelSpeaks(lang);
    if (known && kind == SceneKind::Christmas) {
        setActive(questy, 0, true);
        if (Label* l = questLabel(0)) l->text = "MAKE MONEY";
    } else if (known && lang == kRussian) {
        writeRussianBoard(kind);
    } else if (known) {
        // The position of a quest in this list is its slot: the same index picks the object in
        // questy, the text and the counter.
        const auto quests = boardQuests(kind);
        std::vector<std::string> texts;
        for (size_t i = 0; i < quests.size(); ++i) {
            setActive(questy, i, true);
            texts.emplace_back(questText(questSpec(quests[i]), lang));
        }
        // The calls index texts directly, so boardQuests has to give at least six quests for the
        // garden, market and office and five for the house.
        switch (kind) {
            case SceneKind::Garden:
                vzahrade(texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]);
                break;
            case SceneKind::Market:
                vmarketu(texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]);
                break;
            case SceneKind::Office:
                vKancelari(texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]);
                break;
            case SceneKind::House:
                mimozahradu(texts[0], texts[1], texts[2], texts[3], texts[4]);
                break;
            // Christmas was dealt with in the first branch; the case only completes the switch.
            case SceneKind::Christmas:
                break;
        }
    }
    nastavitJazyky();
}

// Russian labels have indices of their own: counters[slot] names the label in questyRU that shows
// the count of that slot's quest. Only counts are written here, so the wording stays as the labels
// have it. A negative or too large index gives null from ruLabel and is skipped.
void K::writeRussianBoard(SceneKind kind) {
    const RussianBoard* ru = russianBoard(kind);
    if (!ru) return;
    auto ruLabel = [this](int i) -> Label* {
        return i >= 0 && static_cast<size_t>(i) < questyRU.size() ? questyRU[static_cast<size_t>(i)].get()
                                                                  : nullptr;
    };
    for (int i : ru->activate)
        if (Label* l = ruLabel(i)) l->gameObject()->setActive(true);
    const auto quests = boardQuests(kind);
    for (size_t slot = 0; slot < quests.size() && slot < ru->counters.size(); ++slot)
        if (Label* l = ruLabel(ru->counters[slot]))
            l->text = counterText(counterOf(quests[slot]), maximumOf(quests[slot]));
    // The remaining steps change font sizes and positions for the office alone.
    if (kind != SceneKind::Office) return;
    const RussianOfficeLayout& layout = russianOfficeLayout();
    for (int i : layout.smallFont)
        if (Label* l = ruLabel(i)) l->fontSize = 20;
    for (auto& p : layout.places)
        if (Label* l = ruLabel(p.label)) l->gameObject()->setLocalPosition({p.x, p.y, 0.0f});
    if (Label* l = ruLabel(layout.bigFontLabel)) l->fontSize = 28;
}

void K::writeBoard(SceneKind kind, const std::vector<std::string>& texts) {
    const auto quests = boardQuests(kind);
    // Stops at the shorter of the two lists, and a slot without a label is passed over.
    for (size_t slot = 0; slot < quests.size() && slot < texts.size(); ++slot)
        if (Label* l = questLabel(slot))
            l->text = texts[slot] + counterText(counterOf(quests[slot]), maximumOf(quests[slot]));
}

// This and the next three functions differ only in the scene kind they pass on; their arguments
// must come in slot order.
void K::vzahrade(const std::string& a0, const std::string& a1, const std::string& a2, const std::string& a3,
                 const std::string& a4, const std::string& a5) {
    writeBoard(SceneKind::Garden, {a0, a1, a2, a3, a4, a5});
}

void K::vmarketu(const std::string& a0, const std::string& a1, const std::string& a2, const std::string& a3,
                 const std::string& a4, const std::string& a5) {
    writeBoard(SceneKind::Market, {a0, a1, a2, a3, a4, a5});
}

void K::vKancelari(const std::string& a0, const std::string& a1, const std::string& a2, const std::string& a3,
                   const std::string& a4, const std::string& a5) {
    writeBoard(SceneKind::Office, {a0, a1, a2, a3, a4, a5});
}

void K::mimozahradu(const std::string& a0, const std::string& a1, const std::string& a2,
                    const std::string& a3, const std::string& a4) {
    writeBoard(SceneKind::House, {a0, a1, a2, a3, a4});
}

std::vector<Ref<Label>>* K::labelSet(int language) {
    switch (language) {
        case 0:
        // Language 0 shares the English set. An index without a case gives null, which callers
        // have to expect.
        case kEnglishLanguage:
            return &labelyENG;
        case 1:
            return &labelyRU;
        case 2:
            return &labelyBRA;
        case 3:
            return &labelyESP;
        case 4:
            return &labelyTUR;
        case 5:
            return &labelyPOL;
        case 6:
            return &labelyITA;
        case 7:
            return &labelyGER;
        case 8:
            return &labelyIND;
        case 9:
            return &labelyFRA;
        default:
            return nullptr;
    }
}

// Switches all sets off before turning the chosen one on. The order matters because two languages
// share the English set: hiding later could switch off labels just shown. The length of labelyENG
// decides how many entries of each set are hidden.
void K::nastavitJazyky() {
    for (size_t i = 0; i < labelyENG.size(); ++i)
        for (int set = 0; set < kLanguageCount; ++set) {
            // Dereferenced without a test, so each index below kLanguageCount needs a case in
            // labelSet.
            auto& labels = *labelSet(set);
            // A set shorter than the English one is a scene fault; skip what it lacks.
            if (i < labels.size())
                if (Label* l = labels[i].get()) l->gameObject()->setActive(false);
        }
    // An unknown language has no set, and then the labels hidden above stay hidden.
    if (auto* chosen = labelSet(lang))
        for (auto& r : *chosen)
            if (Label* l = r.get()) l->gameObject()->setActive(true);
}

// ---- quest step ----

void K::questStep(Quest q, void (K::*beforeBanner)()) {
    // The spec holds pointers to members, so this one routine can advance any quest: s.counter,
    // s.maximum and s.done select the fields of this object.
    const QuestSpec& s = questSpec(q);
    bool& done = this->*s.done;
    // Such a quest ignores further events once done: no count, no pulse, no new text.
    if (s.onlyWhileOpen && done) return;
    // advanceQuest works on a copy, and the counter and done flag are written back before the hook
    // and the banner run, so both see the new state.
    QuestProgress p{this->*s.counter, this->*s.maximum, done};
    const bool completed = advanceQuest(s, p);
    this->*s.counter = p.counter;
    done = p.done;
    // Runs on every counted step, not just the completing one; skrabani2 uses it to make the
    // printer react before the banner.
    if (beforeBanner) (this->*beforeBanner)();
    if (completed) showBanner();
    pulse(static_cast<size_t>(s.slot) < questy.size() ? questy[static_cast<size_t>(s.slot)].get() : nullptr);
    // Quests marked refreshOnlySingle keep their old text unless typhry is 1, though they have
    // pulsed already.
    if (!s.refreshOnlySingle || typhry == 1) refreshQuestLabel(s);
}

void K::refreshQuestLabel(const QuestSpec& s) {
    const int counter = this->*s.counter;
    const int maximum = this->*s.maximum;
    if (lang == kRussian) {
        // A negative index becomes huge in the cast and fails the bound, so it stands for no
        // label.
        for (int i : s.ruPulse)
            if (static_cast<size_t>(i) < questyRU.size())
                if (Label* l = questyRU[static_cast<size_t>(i)].get()) pulse(l->gameObject());
        // Only the first ruPulse entry carries the count; the others just pulse.
        if (static_cast<size_t>(s.ruPulse[0]) < questyRU.size())
            if (Label* l = questyRU[static_cast<size_t>(s.ruPulse[0])].get())
                l->text = counterText(counter, maximum);
    } else if (levelSpeaks(lang)) {
        if (Label* l = questLabel(static_cast<size_t>(s.slot)))
            l->text = questLabelText(s, lang, counter, maximum);
    }
}

void K::showBanner() {
    setActive(middleGUI, 0, true);
    // The method is called by its name, so this string has to change along with vypniMiddleTest.
    // The end screen may hide the banner before the three seconds are up.
    invoke("vypniMiddleTest", 3.0f);
}

void K::vypniMiddleTest() {
    setActive(middleGUI, 0, false);
}

// ---- small helpers ----

void K::pulse(GameObject* g) {
    // questStep passes null when the quest's slot is not in questy.
    if (!g) return;
    if (auto* a = g->getComponent<Animation>()) a->play();
}

void K::playClip(size_t index) {
    // A missing or empty clip is skipped silently, so callers can use fixed clip numbers in any
    // scene.
    if (index >= klipy.size() || klipy[index].empty()) return;
    if (auto* a = getComponent<AudioSource>()) a->playOneShot(klipy[index]);
}

void K::setActive(const std::vector<Ref<GameObject>>& list, size_t i, bool on) {
    // An index past the end or an empty reference does nothing, which lets callers name fixed
    // slots that a scene may not fill.
    if (i < list.size())
        if (GameObject* g = list[i].get()) g->setActive(on);
}

Label* K::questLabel(size_t slot) const {
    if (slot >= questy.size()) return nullptr;
    GameObject* g = questy[slot].get();
    if (!g) return nullptr;
    // A label on the slot's own object wins over one on a child.
    if (Label* l = g->getComponent<Label>()) return l;
    return g->getComponentInChildren<Label>(true);
}

}  // namespace hc::game
