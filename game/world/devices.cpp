/*
 * Runs small level devices, mostly each on its own object. Collider contacts drive the ball
 * counter, the respawner and the kickable ball, a repeating timer moves the hidden skateboard, and
 * a height check each frame brings back what fell. The hidden boards share one stop flag that
 * lives outside this class. In the difficulty switch, buttons and the slider all end in `select`,
 * which sets the three toggles together.
 */
#include "game/world/devices.hpp"

#include <algorithm>

#include "engine/core/random.hpp"
#include "engine/services/prefs.hpp"
#include "engine/ui/widgets.hpp"
#include "game/foundation/secret_skate.hpp"

namespace hc::game {

// ---- micTrigger ----

void micTrigger::start() {
    skript.cat = findCat(gameObject()->engine());
}

// The tag is the ball's memory: it is removed before the cat is told, so the same ball entering
// again fails the tag test. In a room of several players the ball keeps its tag.
void micTrigger::onTriggerEnter(Collider& other) {
    GameObject* ball = other.gameObject();
    if (!ball->compareTag("Ball") || !singlePlayer()) return;
    ball->setTag("Untagged");
    skript.call("BallSlide");
}

void micTrigger::reflect(TypeBuilder<micTrigger>& t) {
    t.field("skript", &micTrigger::skript);
}

// ---- Spawn_tajnySkate ----

bool& Spawn_tajnySkate::vypnuto() {
    return secretSkateStopped();
}

void Spawn_tajnySkate::awake() {
    invokeRepeating("ZmenaPozice", kPeriod, kPeriod);
}

void Spawn_tajnySkate::ZmenaPozice() {
    if (vypnuto()) return;
    if (body.empty()) return;
    // Whole-number ranges include both ends, so `last` is the highest usable index: six points
    // give 3 and the last two are not used, two points give 1. The empty list has returned above,
    // so `last` is at least 0.
    const int last = std::min<int>(3, static_cast<int>(body.size()) - 1);
    GameObject* spot = body[static_cast<size_t>(Random::range(0, last))].get();
    GameObject* board = skate ? skate.get() : gameObject();
    if (spot) board->setLocalPosition(spot->position());
    // The draw is 0, 1 or 2 and only 1 hides the board. The move comes first, so a board that
    // shows itself does so at its new place.
    board->setActive(Random::range(0, 2) != 1);
}

void Spawn_tajnySkate::reflect(TypeBuilder<Spawn_tajnySkate>& t) {
    t.field("body", &Spawn_tajnySkate::body)
        .field("skate", &Spawn_tajnySkate::skate)
        .op("ZmenaPozice", &Spawn_tajnySkate::ZmenaPozice);
}

// ---- Spawner ----

void Spawner::start() {
    gameObject()->setPosition(startPosition);
}

void Spawner::update() {
    if (gameObject()->position().y < underY) gameObject()->setPosition(startPosition);
}

void Spawner::reflect(TypeBuilder<Spawner>& t) {
    t.field("startPosition", &Spawner::startPosition).field("underY", &Spawner::underY);
}

// ---- RespawnController ----

void RespawnController::start() {
    Spawn();
}

// `StartingRange` holds x, z, width and depth, so its `y` is a z coordinate. With the defaults, x
// and z each fall between -5 and 5 and the height between 20 and 40. Sorting each pair of ends
// lets a negative width or swapped heights still give an ordered range.
void RespawnController::Spawn() {
    const float x0 = StartingRange.x, z0 = StartingRange.y;
    const float x = Random::range(std::min(x0, x0 + StartingRange.z), std::max(x0, x0 + StartingRange.z));
    const float h = Random::range(std::min(StartingMinHeight, StartingMaxHeight),
                                  std::max(StartingMinHeight, StartingMaxHeight));
    const float z = Random::range(std::min(z0, z0 + StartingRange.w), std::max(z0, z0 + StartingRange.w));
    gameObject()->setPosition({x, h, z});
    // Dropped from rest: a fall that kept its speed would drop faster each time until it
    // passed through what should catch it.
    if (auto* body = getComponent<Rigidbody>(); body && !body->isKinematic) {
        body->setVelocity(Vec3(0.0f));
        body->setAngularVelocity(Vec3(0.0f));
    }
}

void RespawnController::onCollisionEnter(const Collision& c) {
    // The null test matters when `RespawnCollider` is unset: two null pointers would compare equal
    // and respawn the object on such a contact.
    if (c.collider && c.collider == RespawnCollider.get()) Spawn();
}

void RespawnController::onTriggerEnter(Collider& other) {
    // A respawn floor is often a trigger under the level: touching it counts as well.
    if (&other == RespawnCollider.get()) Spawn();
}

void RespawnController::reflect(TypeBuilder<RespawnController>& t) {
    t.field("StartingMinHeight", &RespawnController::StartingMinHeight)
        .field("StartingMaxHeight", &RespawnController::StartingMaxHeight)
        .field("StartingRange", &RespawnController::StartingRange)
        .field("RespawnCollider", &RespawnController::RespawnCollider)
        .op("Spawn", &RespawnController::Spawn);
}

// ---- Kickable ----

void Kickable::onCollisionEnter(const Collision& c) {
    GameObject* other = c.gameObject.get();
    if (!other || !other->compareTag(kPlayerTag)) return;
    auto* body = getComponent<Rigidbody>();
    if (!body || body->isKinematic) return;
    Vec3 away = gameObject()->position() - other->position();
    away.y = 0;
    // When the cat is straight above or below, the flat direction is almost zero and normalizing
    // it would give no usable numbers.
    if (glm::length(away) < 1e-4f) return;
    away = glm::normalize(away);
    const Vec3 v = body->velocity();
    // Only the speed along `away` is compared. At the default 1.6, a ball leaving at 2 keeps its
    // speed, while one rolling at 2 towards the cat gives -2 and is turned round. The vertical
    // speed is kept so that a falling ball goes on falling.
    if (glm::dot(Vec3(v.x, 0, v.z), away) >= speed) return;
    body->setVelocity({away.x * speed, v.y, away.z * speed});
}

void Kickable::reflect(TypeBuilder<Kickable>& t) {
    t.field("speed", &Kickable::speed);
}

// ---- NotRat, PokudMp ----

void NotRat::start() {
    if (singlePlayer()) gameObject()->setActive(false);
}

void PokudMp::start() {
    // Reads the stored setting directly: 0 hides the object, any other number leaves it as it is.
    if (Prefs::getInt("single") == 0) gameObject()->setActive(false);
}

// ---- SelectDifficulty ----

void SelectDifficulty::select(int which, GameObject* first, GameObject* second, GameObject* third) {
    GameObject* all[3] = {first, second, third};
    // Quietly: a toggle whose change handler picks itself would otherwise win back at once.
    for (int i = 0; i < 3; ++i)
        if (all[i])
            if (auto* t = all[i]->getComponent<Toggle>()) t->setIsOnWithoutNotify(i == which);
}

// Each third starts at its lower bound: 0.2 gives `Easy`, exactly one third gives `Med`, and two
// thirds or more gives `Hard`. Values outside 0 to 1 fall into the nearest end.
void SelectDifficulty::Nearest(float value) {
    if (!(value < 1.0f / 3.0f))
        value < 2.0f / 3.0f ? Med() : Hard();
    else
        Easy();
}

void SelectDifficulty::start() {
    // Without a slider the toggles keep the state the scene gave them.
    if (Slider* s = follow.get()) Nearest(s->normalizedValue());
}

void SelectDifficulty::reflect(TypeBuilder<SelectDifficulty>& t) {
    t.field("easy", &SelectDifficulty::easy)
        .field("med", &SelectDifficulty::med)
        .field("hard", &SelectDifficulty::hard)
        .field("follow", &SelectDifficulty::follow)
        .op("Easy", &SelectDifficulty::Easy)
        .op("Med", &SelectDifficulty::Med)
        .op("Hard", &SelectDifficulty::Hard)
        .op("Nearest", &SelectDifficulty::Nearest);
}

void SelectDifficulty::SelectEasy(GameObject* first, GameObject* second, GameObject* third) {
    select(0, first, second, third);
}
void SelectDifficulty::SelectMed(GameObject* first, GameObject* second, GameObject* third) {
    select(1, first, second, third);
}
void SelectDifficulty::SelectHard(GameObject* first, GameObject* second, GameObject* third) {
    select(2, first, second, third);
}

}  // namespace hc::game
