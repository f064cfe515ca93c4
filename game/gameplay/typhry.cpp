/*
 * Prepares a level for the committed cat type when the scene comes up, then runs the Christmas
 * extras. awake() reads the mode and the type from the preferences and either switches on a ready
 * cat or has rebuildCat() swap the body parts of the single model. start() does nothing outside
 * the Christmas scene; there it trims the effects, collects the spawn points in `body` and sets
 * two timers whose calls both end in spawnGift().
 */
#include "game/gameplay/typhry.hpp"

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/render/render_components.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/services/prefs.hpp"
#include "game/foundation/level_catalogue.hpp"
#include "game/foundation/profile_keys.hpp"
#include "game/gameplay/kockaskript.hpp"

namespace hc::game {

namespace {

constexpr int kTypes = 5;

void setActive(const std::vector<Ref<GameObject>>& list, size_t i, bool on) {
    if (i < list.size())
        if (GameObject* g = list[i].get()) g->setActive(on);
}

// The objects named `prefix` + 0, 1, ... under `root`, in index order.
std::vector<Ref<GameObject>> numbered(GameObject* root, const std::string& prefix, size_t count) {
    std::vector<Ref<GameObject>> out;
    for (size_t i = 0; i < count; ++i) {
        GameObject* found = nullptr;
        std::vector<GameObject*> stack{root};
        while (!stack.empty() && !found) {
            GameObject* g = stack.back();
            stack.pop_back();
            if (g->name() == prefix + std::to_string(i)) found = g;
            for (GameObject* c : g->children()) stack.push_back(c);
        }
        // A name that is not found adds a null entry, so the object numbered i always stands at
        // position i and the list always has `count` entries.
        out.emplace_back(found);
    }
    return out;
}

}  // namespace

void typhry::awake() {
    const int single = Prefs::getInt(keys::kSingle);
    const int type = Prefs::getInt(keys::kTypKocky);
    // A stored type outside 0..4 neither switches nor builds a cat; the online object is still
    // handled below.
    const bool known = type >= 0 && type < kTypes;
    const bool christmas = sceneIs(gameObject()->engine().activeScene().name, SceneKind::Christmas);
    if (single != 0) {
        if (known) {
            // A level that lists a cat for this type just shows it. A level with a shorter list
            // and a `kocka` model gets that model rebuilt instead.
            if (static_cast<size_t>(type) < kockySP.size())
                setActive(kockySP, static_cast<size_t>(type), true);
            else if (kocka.get())
                rebuildCat(type);
        }
        // The Christmas level keeps obj[0] in whatever state the scene gave it.
        if (!christmas) setActive(obj, 0, false);
    } else {
        if (known) setActive(kockySP, static_cast<size_t>(type), false);
        setActive(obj, 0, true);
    }
}

// Builds the prefab of the wanted type as a donor, moves its "body" under the level's model and
// throws the rest away. Every early return before the old body is renamed leaves the level's cat
// as it was.
void typhry::rebuildCat(int type) {
    GameObject* model = kocka.get();
    ContentLibrary* lib = ContentLibrary::current();
    if (!model || !lib) return;
    auto* cat = model->getComponent<kockaskript>();
    GameObject* oldBody = model->find("body");
    // The model comes built for one type; a committed type of another build gets its parts.
    const std::string ownMesh = "cat" + std::to_string(type) + "_body";
    MeshRenderer* skin = model->getComponent<MeshRenderer>();
    // The skin's mesh name tells which type the model has now: for type 2 it is "cat2_body", and a
    // match means there is nothing to replace.
    if (!skin || !oldBody || skin->mesh == ownMesh) return;
    std::string err;
    auto tree = lib->preparePrefab("cat_model_" + std::to_string(type), err);
    if (!tree) {
        log::error("{}: cannot build cat type {}: {}", gameObject()->path(), type, err);
        return;
    }
    Engine& e = gameObject()->engine();
    auto roots = lib->build(e, *tree, &e.activeScene(), nullptr, false);
    if (roots.empty()) return;
    GameObject* donor = roots.front();
    GameObject* parts = donor->find("body");
    if (!parts) {
        e.destroy(donor);
        return;
    }
    const bool bodyWasActive = oldBody->activeSelf();
    // The rename frees the name "body" for the new parts, even while the old object still waits to
    // be destroyed.
    oldBody->setName("body (replaced)");
    oldBody->setActive(false);
    e.destroy(oldBody);
    // The parts must leave the donor before it is destroyed below, or they would go with it.
    parts->setParent(model, false);
    // Every part draws with the level model's material again.
    for (MeshRenderer* r : parts->getComponentsInChildren<MeshRenderer>(true)) r->materialFrom = skin;
    skin->mesh = ownMesh;
    e.destroy(donor);
    e.activateLoaded({parts});
    parts->setActive(bodyWasActive);
    if (cat) {
        // The old references point into the destroyed body, so both lists are looked up again
        // among the new parts. Their lengths stay the same, so an index into them keeps its
        // meaning.
        cat->Cepice = numbered(parts, "hat_", cat->Cepice.size());
        cat->Vlajky = numbered(parts, "flag_", cat->Vlajky.size());
        if (type != 0)
            for (size_t i = 0; i < cat->noveTextury.size(); ++i)
                cat->noveTextury[i] = "skin" + std::to_string(type) + "_" + std::to_string(i);
    }
}

void typhry::start() {
    if (!sceneIs(gameObject()->engine().activeScene().name, SceneKind::Christmas)) return;
    const float q = Prefs::getFloat(keys::kSetQualityLevel);
    // The steps 0, 0.25 and 0.5 are exact in binary, so comparing with == works for them. Lower
    // quality switches off more effects: all three at 0, the last two at 0.25, the last one at
    // 0.5. Any other value keeps them and turns fog on.
    if (q == 0.0f) {
        for (size_t i = 0; i < 3; ++i) setActive(FX, i, false);
    } else if (q == 0.25f) {
        setActive(FX, 1, false);
        setActive(FX, 2, false);
    } else if (q == 0.5f) {
        setActive(FX, 2, false);
    } else {
        RenderSettings::current().fog = true;
    }
    body.clear();
    if (GameObject* g = GrandChild.get())
        for (GameObject* c : g->children()) body.emplace_back(c);
    // Each period is drawn once per start, so gifts of one kind come at an even pace through the
    // level. The two timer names must match the operations registered in reflect().
    const int p1 = Random::range(10, 14), p2 = Random::range(20, 34);
    invokeRepeating("darecek", 1.0f, static_cast<float>(p1));
    invokeRepeating("darecek2", 1.0f, static_cast<float>(p2));
}

void typhry::spawnGift(int first, int last) {
    if (body.empty()) return;
    const int t = Random::range(first, last);
    const int p = Random::range(0, static_cast<int>(body.size()) - 1);
    // A number past the end of `darek` gives no template, and then no gift falls this time.
    GameObject* tmpl = t < static_cast<int>(darek.size()) ? darek[t].get() : nullptr;
    GameObject* at = body[p].get();
    if (!tmpl || !at) return;
    gameObject()->engine().instantiate(tmpl, at->position(), Quat{1, 0, 0, 0});
}

void typhry::darecek() {
    spawnGift(0, 9);
}

void typhry::darecek2() {
    spawnGift(11, 15);
}

void typhry::reflect(TypeBuilder<typhry>& t) {
    t.field("obj", &typhry::obj)
        .field("kockySP", &typhry::kockySP)
        .field("darek", &typhry::darek)
        .field("body", &typhry::body)
        .field("GrandChild", &typhry::GrandChild)
        .field("FX", &typhry::FX)
        .field("kocka", &typhry::kocka)
        .op("darecek", &typhry::darecek)
        .op("darecek2", &typhry::darecek2);
}

}  // namespace hc::game
