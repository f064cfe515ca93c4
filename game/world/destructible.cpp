/*
 * Breaks an object into pieces and plays knocks for loose ones. A collision leads to Fracture when
 * it is hard enough, or to touchBreak when the cat merely touches a gnome; both set frac first so
 * that the object breaks once, then go through spawnBroken and scatter. scatter ends by destroying
 * the intact object, so it has to come last. Neither route works until lookUp has filled rb, half
 * a second after awake.
 */
#include "game/world/destructible.hpp"

#include <algorithm>

#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/render/render_components.hpp"
#include "engine/scene/scene_loader.hpp"
#include "game/foundation/level_catalogue.hpp"
#include "game/world/meal.hpp"
#include "game/world/people.hpp"

namespace hc::game {

void Destructible::awake() {
    Physics::ignoreLayerCollision(kCatControllerLayer, kPieceLayer);
    startCoroutine(lookUp());
}

Task Destructible::lookUp() {
    co_await WaitSeconds{kLookUpDelay};
    rb = getComponent<Rigidbody>();
    // A cat already linked by the scene data is kept; the search only fills an empty link.
    if (singlePlayer() && !kocka) kocka.cat = findCat(gameObject()->engine());
}

void Destructible::onCollisionEnter(const Collision& c) {
    GameObject* other = c.gameObject.get();
    const bool byCat = other && other->compareTag(kPlayerTag);
    // In a room every cat is a player of its own: the one that hits it gets the reward.
    if (byCat && !singlePlayer())
        if (Component* k = catOn(other)) kocka.cat = k;
    // Strictly greater: an impact at exactly 3.0 does not break. dir is stored first because
    // scatter takes the burst's direction and strength from it.
    if (glm::length(c.relativeVelocity) > kBreakSpeed) {
        dir = c.relativeVelocity;
        Fracture();
    }
    // frac is tested again here because Fracture may just have broken the object. If it declined,
    // a gnome can still break by touch.
    if (byCat && !frac && trpaslik) touchBreak();
}

void Destructible::Fracture() {
    // Until the body has been looked up there is nothing to break from.
    if (frac || !kocka || !rb) return;
    frac = true;
    Engine& e = gameObject()->engine();
    if (singlePlayer()) {
        // An ordinary object outside the market reports "Food" and "odmena", unless ukol says it
        // was counted before. A vase reports "odmena" and "pridatVazy".
        if (!ukol && !Vaza && !sceneIs(e.activeScene().name, SceneKind::Market)) kocka.call("Food");
        kocka.call("odmena");
        if (Vaza) kocka.call("pridatVazy");
    } else {
        log::info("Fracture");
    }

    GameObject* body = rb->gameObject();
    const Vec3 pos = body->position();
    const Quat rot = body->rotation();
    // The intact object vanishes at once: no more knocks, contacts or drawing.
    if (auto* drop = body->getComponent<DropSound>()) drop->setEnabled(false);
    // Switched off before the pieces appear in the same spot, so they don't start out overlapping
    // the intact object's colliders.
    for (Collider* col : body->getComponents<Collider>()) col->setEnabled(false);
    if (auto* mesh = body->getComponent<MeshRenderer>()) e.destroy(mesh);

    GameObject* pieces = spawnBroken(pos, rot);
    // The check also guards the index: with no clips the range would run from 0 to -1.
    if (!breakSound.empty()) {
        const int i = Random::range(0, static_cast<int>(breakSound.size()) - 1);
        AudioSource::playClipAtPoint(breakSound[static_cast<size_t>(i)], pos);
    }
    startlePeopleNear(e, pos);
    scatter(pieces);
}

// This route doesn't set dir. While dir is still zero, scatter gives the pieces no push and no
// spin, and they simply come apart where they are.
void Destructible::touchBreak() {
    if (!rb) return;
    frac = true;
    GameObject* body = rb->gameObject();
    GameObject* pieces = spawnBroken(body->position(), body->rotation());
    if (singlePlayer() && kocka) kocka.call("odmena");
    startlePeopleNear(gameObject()->engine(), body->position());
    scatter(pieces);
}

GameObject* Destructible::spawnBroken(const Vec3& pos, const Quat& rot) {
    ContentLibrary* lib = ContentLibrary::current();
    if (fracturedPrefab.empty() || !lib) {
        log::error("Destructible on \"{}\": no broken version to spawn ({})", gameObject()->path(),
                   fracturedPrefab.empty() ? "fracturedPrefab is empty" : "no content library");
        return nullptr;
    }
    GameObject* group = lib->instantiate(gameObject()->engine(), fracturedPrefab, pos, rot);
    // Before the pieces' bodies are made, which take their object's layer.
    if (group)
        for (Rigidbody* piece : group->getComponentsInChildren<Rigidbody>())
            piece->gameObject()->setLayer(kPieceLayer);
    return group;
}

void Destructible::scatter(GameObject* group) {
    Engine& e = gameObject()->engine();
    if (group) {
        const Vec3 centre = group->position();
        const float speed = glm::length(dir);
        // At an impact of 4 the spread is 1.0 and the rebound 1.2. At 10 the spread would be 2.5
        // and is held to 1.5, with a rebound of 3.0; a piece lying straight back along the impact
        // would then leave at 4.5 and is scaled down to 4.0.
        const float spread = std::min(kPieceSpread * speed, kMaxPieceSpread);
        for (Rigidbody* piece : group->getComponentsInChildren<Rigidbody>()) {
            GameObject* g = piece->gameObject();
            const Vec3 off = g->position() - centre;
            const float offLength = glm::length(off);
            // A piece at the very centre has no outward direction, and dividing by its near-zero
            // distance would give unusable numbers. It gets the rebound alone.
            const Vec3 out = offLength > 1e-4f ? off / offLength : Vec3(0.0f);
            Vec3 v = -dir * kPieceRebound + out * spread;
            if (const float s = glm::length(v); s > kMaxPieceSpeed) v *= kMaxPieceSpeed / s;
            piece->addForce(v, ForceMode::VelocityChange);
            // Tumbling head over heels as it leaves.
            const Vec3 axis = glm::cross(kUp, out);
            // A piece straight above or below the centre gives a zero cross product, which can't
            // be normalized, so it leaves without spin.
            if (spread > 0 && glm::length(axis) > 1e-4f)
                piece->addTorque(glm::normalize(axis) * (kPieceSpin * spread / kMaxPieceSpread),
                                 ForceMode::VelocityChange);
            // Only the body and colliders go at this point. The piece stays visible, fixed where
            // it came to rest, until the whole group is removed after removeShards seconds.
            e.destroy(piece, kPieceSettle);
            for (Collider* col : g->getComponents<Collider>()) e.destroy(col, kPieceSettle);
        }
        e.destroy(group, removeShards);
    }
    e.destroy(gameObject());
}

void Destructible::reflect(TypeBuilder<Destructible>& t) {
    t.field("fracturedPrefab", &Destructible::fracturedPrefab)
        .field("kocka", &Destructible::kocka)
        .field("removeShards", &Destructible::removeShards)
        .field("breakSound", &Destructible::breakSound)
        .field("frac", &Destructible::frac)
        .field("Vaza", &Destructible::Vaza)
        .field("ukol", &Destructible::ukol)
        .field("rb", &Destructible::rb)
        .field("dir", &Destructible::dir)
        .field("trpaslik", &Destructible::trpaslik)
        .op("Fracture", &Destructible::Fracture);
}

void DropSound::onCollisionEnter(const Collision& c) {
    if (glm::length(c.relativeVelocity) <= minSpeed) return;
    const double now = Time::time();
    // The gap is measured from the last knock played, not the last contact: after one at 1.00 s, a
    // hit at 1.10 is dropped and one at 1.16 sounds. The very low starting value of lastKnock_
    // lets the first one through.
    if (now - lastKnock_ < minInterval) return;
    lastKnock_ = now;
    AudioSource::playClipAtPoint(clip, gameObject()->position(), volume);
}

void DropSound::reflect(TypeBuilder<DropSound>& t) {
    t.field("clip", &DropSound::clip)
        .field("minSpeed", &DropSound::minSpeed)
        .field("volume", &DropSound::volume)
        .field("minInterval", &DropSound::minInterval);
}

}  // namespace hc::game
