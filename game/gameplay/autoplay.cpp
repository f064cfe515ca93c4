#include "game/gameplay/autoplay.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "engine/core/input.hpp"
#include "engine/core/log.hpp"
#include "engine/nav/nav_physics.hpp"
#include "engine/physics/physics_components.hpp"
#include "engine/spline/spline_components.hpp"
#include "game/foundation/level_catalogue.hpp"
#include "game/gameplay/contact_rules.hpp"
#include "game/gameplay/kockaskript.hpp"
#include "game/gameplay/level_tables.hpp"

namespace hc::game {

using Kind = Autoplay::Kind;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kWalk = 0.6f;  // stick for a steady walk: no run builds up, mice do not notice
constexpr float kRun = 1.0f;
constexpr float kActionSeconds = 5.4f;  // a scratch or an open, and the view coming back
constexpr float kTaskSeconds = 40.0f;   // longest try at one target before leaving it for later
constexpr int kRounds = 3;              // passes over targets left for later
// What pays beside the board: a shorter try at each, and none once the run is this old, so
// that the level still gets finished well within the run's limit.
constexpr float kScoreTaskSeconds = 25.0f;
constexpr float kScoreUntil = 420.0f;
constexpr float kCandleReach = 1.2f;  // how far a candle is nudged to a decoration
constexpr float kRestingJump = 6.0f;  // the take-off speed of an uncharged jump

bool startsWith(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}

float horizontal(glm::vec3 a, glm::vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

glm::vec3 flat(glm::vec3 v) {
    v.y = 0;
    const float l = glm::length(v);
    return l > 1e-5f ? v / l : glm::vec3(0, 0, 1);
}

float wrap(float deg) {
    while (deg > 180) deg -= 360;
    while (deg < -180) deg += 360;
    return deg;
}

float yawOf(glm::vec3 dir) {
    return std::atan2(dir.x, dir.z) * 180.0f / kPi;
}

bool boolField(const Component& c, const char* name) {
    const FieldInfo* f = c.type() ? c.type()->findField(name) : nullptr;
    if (!f) return false;
    const Json v = f->write(c);
    return v.is_boolean() && v.get<bool>();
}

bool hasSolidCollider(const GameObject& g) {
    for (Collider* c : g.getComponents<Collider>())
        if (!c->isTrigger && c->enabled()) return true;
    return false;
}

bool isArmchairName(std::string_view n) {
    return startsWith(n, "arm") || startsWith(n, "couch") || startsWith(n, "chair") ||
           startsWith(n, "PREF_chair_03");
}

bool isSlideName(std::string_view n) {
    return slideSpec(n) != nullptr;
}

// A level that ends on the clock has no quest board: there the bot goes for the score.
constexpr Quest kForScore = Quest::Count;

// A decoration a candle can still set alight (within reach of `from`), else null.
GameObject* unlitDecorationNear(const GameObject& from, float reach) {
    GameObject* best = nullptr;
    float bestD = reach;
    from.engine().forEachObject(
        [&](GameObject* w) {
            const Component* f = w->getComponent("horeni");
            if (!f || boolField(*f, "hori")) return;
            const float d = horizontal(w->position(), from.position());
            if (d < bestD) {
                bestD = d;
                best = w;
            }
        },
        false);
    return best;
}

// What marks a scene object as a target of a quest, and how it is done.
struct TargetRule {
    Quest quest;  // kForScore: a target that pays but is on no quest
    Kind kind;
    bool (*match)(const GameObject&);
    const char* tally = nullptr;  // where the report books what it paid
    bool once = false;            // pays on every touch: taken once, not farmed
};

const Component* fallingPart(const GameObject& g) {
    const Component* f = g.getComponent("Spadnutinazem");
    return f && f->enabled() ? f : nullptr;
}

const Component* breakablePart(const GameObject& g) {
    const Component* d = g.getComponent("Destructible");
    return d && d->enabled() && !boolField(*d, "frac") ? d : nullptr;
}

const TargetRule kRules[] = {
    {Quest::Koberce, Kind::Scratch, [](const GameObject& g) { return startsWith(g.name(), "carpet"); }},
    {Quest::Armchair, Kind::ScratchBeside,
     [](const GameObject& g) { return isArmchairName(g.name()) && hasSolidCollider(g); }},
    {Quest::Mysi, Kind::Chase, [](const GameObject& g) { return startsWith(g.name(), "GIANT"); }},
    {Quest::Vases, Kind::KnockOff,
     [](const GameObject& g) {
         const Component* d = g.getComponent("Destructible");
         return d && d->enabled() && boolField(*d, "Vaza");
     }},
    {Quest::Food, Kind::Walk, [](const GameObject& g) { return g.tag() == "meal"; }},
    // A breakable that is not counted as food yet (`ukol` marks one that was, or never is).
    {Quest::Food, Kind::KnockOff,
     [](const GameObject& g) {
         const Component* d = breakablePart(g);
         return d && !boolField(*d, "ukol") && !boolField(*d, "Vaza");
     }},
    {Quest::BallSlide, Kind::Slide,
     [](const GameObject& g) { return g.tag() == "Skluzavka" && isSlideName(g.name()); }},
    {Quest::Pop, Kind::Walk,
     [](const GameObject& g) { return g.tag() == "Balonek" && g.name() == "Balonek"; }},
    {Quest::Ride, Kind::Carousel, [](const GameObject& g) { return g.tag() == "Kolotoc"; }},
    {Quest::Trampoline, Kind::Walk, [](const GameObject& g) { return g.name() == "Arch27_066_21"; }},
    {Quest::BallPool, Kind::PushInto,
     [](const GameObject& g) { return g.tag() == "Ball" && g.getComponent("Kickable") != nullptr; }},
    {Quest::Cooler, Kind::Open, [](const GameObject& g) { return g.name() == "mesh_cooler_01"; }},
    {Quest::Kopirka, Kind::ScratchBeside,
     [](const GameObject& g) { return startsWith(g.name(), "PREF_office_printer_02"); }},
    {Quest::Pavouci, Kind::Ambush, [](const GameObject& g) { return g.name() == "araneae_tenebrae"; }},
    {Quest::Monitor, Kind::KnockOff,
     [](const GameObject& g) {
         const Component* f = g.getComponent("Spadnutinazem");
         return f && !boolField(*f, "tv") && !boolField(*f, "done");
     }},
    {Quest::Sklad, Kind::Walk,
     [](const GameObject& g) {
         const Component* f = g.getComponent("horeni2");
         return f && !boolField(*f, "done");
     }},
    // The market: a till opens through the open button from the volume in front of it; poles,
    // bins and signs count when bumped (a sign once it has fallen into its landing zone, which
    // takes its tag); the hidden chicken is walked over.
    {Quest::Pokladny, Kind::Open, [](const GameObject& g) { return g.tag() == "Pokladna"; }},
    {Quest::Tyce, Kind::Walk, [](const GameObject& g) { return g.tag() == "tyce"; }},
    {Quest::Kose, Kind::Walk, [](const GameObject& g) { return g.tag() == "trashCan"; }},
    {Quest::Cedule, Kind::Walk, [](const GameObject& g) { return g.tag() == "cedule"; }},
    {Quest::SecretFood, Kind::Walk, [](const GameObject& g) { return g.tag() == "chicken"; }},
    // The Christmas house, on the clock: baubles broken and presents unwrapped by walking into
    // them (each turns its collider off when it pays), candles nudged into the paper
    // decorations beside them, which catch fire and pay once each.
    {kForScore, Kind::Walk, [](const GameObject& g) { return g.tag() == "Vanoce" && hasSolidCollider(g); },
     "baubles broken"},
    {kForScore, Kind::Walk, [](const GameObject& g) { return g.tag() == "Vanoce2" && hasSolidCollider(g); },
     "presents unwrapped"},
    {kForScore, Kind::Nudge,
     [](const GameObject& g) { return g.tag() == "svicka" && unlitDecorationNear(g, kCandleReach); },
     "decorations set alight"},
    // Every level: what pays beyond the board (a quest's rule above wins while that quest is
    // open). The bot takes all of it before the step that would finish the board.
    {kForScore, Kind::Walk, [](const GameObject& g) { return g.tag() == "ObjectZem"; }, "knock-over props"},
    {kForScore, Kind::Walk, [](const GameObject& g) { return g.name() == "Pisk1" || g.name() == "Pisk2"; },
     "squeaky toys", true},
    {kForScore, Kind::KnockOff,
     [](const GameObject& g) {
         const Component* f = fallingPart(g);
         return f && boolField(*f, "tv");
     },
     "TVs knocked over"},
    {kForScore, Kind::KnockOff,
     [](const GameObject& g) {
         const Component* f = fallingPart(g);
         return f && !boolField(*f, "tv");
     },
     "things knocked down"},
    {kForScore, Kind::KnockOff,
     [](const GameObject& g) {
         const Component* d = breakablePart(g);
         return d && boolField(*d, "Vaza");
     },
     "vases beyond the board"},
    {kForScore, Kind::Walk,
     [](const GameObject& g) {
         const Component* d = breakablePart(g);
         return d && boolField(*d, "trpaslik");
     },
     "gnomes broken"},
    {kForScore, Kind::KnockOff, [](const GameObject& g) { return breakablePart(g) != nullptr; },
     "breakables"},
    // Balloons beyond the board where popping them is a quest (the garden's hang low enough to
    // walk into); a house's hang at a jump's height, and walking under one only sets it free.
    {kForScore, Kind::Walk,
     [](const GameObject& g) {
         return g.tag() == "Balonek" && g.name() == "Balonek" &&
                sceneIs(g.engine().activeScene().name, SceneKind::Garden);
     },
     "balloons beyond the board"},
};

const char* kindName(Kind k) {
    switch (k) {
        case Kind::Walk:
            return "walk to";
        case Kind::Scratch:
            return "scratch";
        case Kind::ScratchBeside:
            return "scratch";
        case Kind::Open:
            return "open";
        case Kind::Ambush:
            return "wait for";
        case Kind::Chase:
            return "catch";
        case Kind::KnockOff:
            return "knock off";
        case Kind::Slide:
            return "ride";
        case Kind::PushInto:
            return "push in";
        case Kind::Carousel:
            return "ride";
        case Kind::Nudge:
            return "nudge";
    }
    return "?";
}

}  // namespace

// ---- the hands ----

void BotHands::flush() {
    if (pending_ > 0) lines_.push_back(fmt::format("frames {}", pending_));
    pending_ = 0;
}

void BotHands::axis(const std::string& name, float value) {
    float& last = name == "Horizontal" ? horizontal_ : vertical_;
    if (value == last) return;
    last = value;
    Input::setAxis(name, value);
    flush();
    // Nine significant digits bring the same float back when the replay reads it.
    lines_.push_back(fmt::format("axis {} {:.9g}", name, value));
}

void BotHands::press(GameObject& button) {
    button.sendMessage("pointerDown");
    flush();
    lines_.push_back("press " + button.path());
}

void BotHands::release(GameObject& button) {
    button.sendMessage("pointerUp");
    flush();
    lines_.push_back("release " + button.path());
}

void BotHands::click(GameObject& button) {
    button.sendMessage("pointerClick");
    flush();
    lines_.push_back("click " + button.path());
}

void BotHands::say(const std::string& comment) {
    flush();
    lines_.push_back("# " + comment);
}

std::string BotHands::script() const {
    std::string out;
    for (const std::string& l : lines_) out += l + "\n";
    if (pending_ > 0) out += fmt::format("frames {}\n", pending_);
    return out;
}

// ---- the task ----

struct Autoplay::Task {
    Ref<GameObject> object;
    Quest quest{};
    Kind kind{};
    std::string label;
    glm::vec3 goal{0.0f};     // where to stand
    glm::vec3 dir{0, 0, 1};   // which way to face there
    float surface = 0;        // height of the shelf a knock-off target stands on
    glm::vec3 planned{0.0f};  // where the target was when the approach was planned
    int startCount = 0;       // the quest's counter (or the score) when the task began
    int startScore = 0;
    int lastScore = 0;  // the score the frame before (a target that pays on every touch)
    int again = 0;      // paid meanwhile by a squeaky toy taken before
    float closeTime = 0;
    Ref<GameObject> dest;  // where a nudged thing goes
    const char* tally = nullptr;
    bool once = false;
    enum class Phase { Go, Face, Act, Busy, Back } phase = Phase::Go;
    float phaseTime = 0;
    float time = 0;
    bool boarded = false;
};

Autoplay::Autoplay(Engine& engine, const AutoplayOptions& options)
    : engine_(engine), options_(options), rng_(options.seed) {}

Autoplay::~Autoplay() = default;

bool Autoplay::findCat() {
    if (catRef_) return true;
    cat_ = nullptr;
    for (GameObject* g : engine_.findGameObjectsWithTag("Player"))
        if (auto* k = g->getComponent<kockaskript>()) {
            cat_ = k;
            catRef_ = g;
            break;
        }
    if (!cat_) return false;
    scene_ = engine_.activeScene().name;
    kind_ = sceneKindOf(scene_);
    jumpButton_ = engine_.find("HUD/Controls/Jump/JumpButton");
    return true;
}

void Autoplay::buildGrid() {
    nav::SceneProbe probe;
    const nav::Bounds b = nav::sceneBounds(engine_);
    nav::Settings s;
    if (CharacterController* cc = cat_->controller.get()) {
        s.agentRadius = cc->radius;
        s.agentHeight = std::max(cc->height, 0.3f);
        s.stepHeight = std::max(cc->stepOffset, 0.05f) + 0.02f;
        // Steep ramps (a slide's chute) are for riding, not for walking up.
        s.maxSlope = std::clamp(cc->slopeLimit - 5.0f, 25.0f, 40.0f);
    }
    // As high as a full charge lifts the feet, less what it takes to come down onto the top
    // rather than against its edge (a fridge is a charged jump from the floor).
    const KindConstants& jc = kindOfScene(scene_);
    const float g = std::max(cat_->gravity * 1.2f, 1.0f);
    const float v = kRestingJump + jc.jumpBase + jc.jumpGain;
    s.jumpUp = std::clamp(v * v / (2.0f * g) - 0.6f, 1.0f, 2.0f);
    grid_.build(probe, b, s);
    gridBuilt_ = true;
    log::info("autoplay: {}: navigation {}", scene_, grid_.summary());
}

glm::vec3 Autoplay::feet() const {
    CharacterController* cc = cat_->controller.get();
    GameObject* body = cc ? cc->gameObject() : catRef_.get();
    return body->position();
}

float Autoplay::yaw() const {
    return yawOf(catRef_->forward());
}

int Autoplay::questCounter(Quest q) const {
    return q == kForScore ? cat_->skore : cat_->*(questSpec(q).counter);
}

bool Autoplay::questDone(Quest q) const {
    return q != kForScore && cat_->*(questSpec(q).done);
}

bool Autoplay::finished() const {
    return cat_ && catRef_ && cat_->konec;
}

std::optional<Quest> Autoplay::finishingQuest() const {
    std::optional<Quest> last;
    for (Quest q : boardQuests(kind_)) {
        if (questDone(q)) continue;
        if (last) return std::nullopt;
        last = q;
    }
    if (last && questCounter(*last) + 1 < cat_->*(questSpec(*last).maximum)) return std::nullopt;
    return last;
}

std::vector<Autoplay::Candidate> Autoplay::candidates() const {
    std::vector<Candidate> out;
    std::vector<Quest> open;
    if (boardQuests(kind_).empty() || clock_ < kScoreUntil) open.push_back(kForScore);
    for (Quest q : boardQuests(kind_))
        if (!questDone(q)) open.push_back(q);
    engine_.forEachObject(
        [&](GameObject* g) {
            for (const TargetRule& r : kRules) {
                if (std::find(open.begin(), open.end(), r.quest) == open.end()) continue;
                if (!r.match(*g)) continue;
                const auto id = reinterpret_cast<std::uintptr_t>(g);
                if (std::find(skipped_.begin(), skipped_.end(), id) != skipped_.end()) continue;
                if (std::count(used_.begin(), used_.end(), id) >= 2) continue;
                // Knocking off is for things still standing on furniture (not on the floor,
                // and not wedged somewhere it cannot be pushed from).
                if (r.kind == Kind::KnockOff && !onShelf(*g)) continue;
                out.push_back({g, r.quest, r.kind});
                break;
            }
        },
        false);
    // The step that would finish the board ends the level: whatever else pays comes first.
    if (const std::optional<Quest> last = finishingQuest();
        last && std::any_of(out.begin(), out.end(), [](const Candidate& c) { return c.quest == kForScore; }))
        std::erase_if(out, [&](const Candidate& c) { return c.quest == *last; });
    return out;
}

std::vector<Autoplay::Left> Autoplay::scoreLeft() const {
    std::vector<Left> out;
    if (!cat_ || !catRef_) return out;
    engine_.forEachObject(
        [&](GameObject* g) {
            for (const TargetRule& r : kRules) {
                if (r.quest != kForScore || !r.tally || !r.match(*g)) continue;
                const auto id = reinterpret_cast<std::uintptr_t>(g);
                if (r.once && std::count(used_.begin(), used_.end(), id) >= 2) break;
                // Fallen to the floor without paying: nothing more to knock it off.
                if (r.kind == Kind::KnockOff && gridBuilt_ && !onShelf(*g)) break;
                out.push_back({r.tally, g->path(), g->position()});
                break;
            }
        },
        false);
    return out;
}

bool Autoplay::onShelf(const GameObject& g) const {
    const glm::vec3 p = g.position();
    if (p.y < 0.3f) return false;
    for (float h : grid_.heightsAt(p.x, p.z))
        if (h > 0.2f && h <= p.y + 0.1f && p.y - h < 0.15f) return true;
    const std::uint32_t n = grid_.nearest(p, 0.4f);
    return n != nav::kNoNode && grid_.node(n).position.y > 0.2f &&
           std::abs(grid_.node(n).position.y - p.y) < 0.15f;
}

bool Autoplay::knockedAside(const Task& t) const {
    const GameObject* g = t.object.get();
    return t.kind == Kind::KnockOff && g && horizontal(g->position(), t.planned) > 0.1f;
}

bool Autoplay::stillOpen(const Task& t) const {
    GameObject* g = t.object.get();
    if (!g || !g->activeInHierarchy() || questDone(t.quest)) return false;
    for (const TargetRule& r : kRules)
        if (r.quest == t.quest && r.kind == t.kind && r.match(*g)) return true;
    return false;
}

bool Autoplay::planApproach(Task& t) {
    GameObject* g = t.object.get();
    const glm::vec3 p = g->position();
    const glm::vec3 at = feet();
    switch (t.kind) {
        case Kind::Walk:
        case Kind::Scratch:
        case Kind::Chase: {
            const std::uint32_t n = grid_.nearest(p, 0.9f);
            if (n == nav::kNoNode) return false;
            t.goal = grid_.node(n).position;
            return true;
        }
        case Kind::Ambush: {
            // Where it crawls round: the middle of its path, else where it is.
            glm::vec3 spot = p;
            if (auto* f = g->getComponent<SplineFollower>(); f && f->pathObject()) {
                glm::vec3 sum(0.0f);
                int n = 0;
                for (GameObject* c : f->pathObject()->children()) {
                    sum += c->position();
                    ++n;
                }
                if (n > 0) spot = sum / static_cast<float>(n);
            }
            const std::uint32_t n = grid_.nearest(spot, 0.9f);
            if (n == nav::kNoNode) return false;
            t.goal = grid_.node(n).position;
            t.dir = flat(p - t.goal);
            return true;
        }
        case Kind::Open:
        case Kind::ScratchBeside: {
            // The side of the chair nearest the cat.
            const std::uint32_t n = grid_.nearest(p + flat(at - p) * 0.3f, 1.2f);
            if (n == nav::kNoNode) return false;
            t.goal = grid_.node(n).position;
            t.dir = flat(p - t.goal);
            return true;
        }
        case Kind::KnockOff: {
            // The shelf under it, and the nearest edge to push it over.
            float surface = -1e9f;
            for (float h : grid_.heightsAt(p.x, p.z))
                if (h <= p.y + 0.1f && h > surface) surface = h;
            if (surface < 0.2f) {
                // Its own column may be unmarked (the thing itself was no obstacle): look round it.
                const std::uint32_t n = grid_.nearest(p, 0.4f);
                if (n == nav::kNoNode || grid_.node(n).position.y < 0.2f) return false;
                surface = grid_.node(n).position.y;
            }
            t.surface = surface;
            t.planned = p;
            float best = std::numeric_limits<float>::infinity();
            for (int i = 0; i < 16; ++i) {
                const float a = i * kPi / 8;
                const glm::vec3 d{std::sin(a), 0, std::cos(a)};
                float edge = 0;
                const float step = grid_.cell() * 0.5f;
                while (edge < 2.0f) {
                    bool on = false;
                    for (float h : grid_.heightsAt(p.x + d.x * edge, p.z + d.z * edge))
                        on = on || std::abs(h - surface) < 0.06f;
                    if (!on) break;
                    edge += step;
                }
                // Over the edge there must be something well below to fall onto (a floor, if only
                // a narrow gap between the furniture and a wall), not a wall or nothing.
                bool drop = false;
                for (float beyond : {0.25f, 0.4f}) {
                    const glm::vec3 q = p + d * (edge + beyond);
                    float under = -std::numeric_limits<float>::infinity();  // the first top below
                    for (float h : grid_.heightsAt(q.x, q.z))
                        if (h < surface + 0.1f) under = std::max(under, h);
                    drop = drop || (std::isfinite(under) && under < surface - 0.3f);
                }
                if (!drop) continue;
                // Straight behind it, else a little to the side (it stands by a wall): the cat's
                // shoulder still catches it.
                const glm::vec3 side{d.z, 0, -d.x};
                for (float lateral : {0.0f, 0.1f, -0.1f, 0.15f, -0.15f})
                    for (float back : {0.42f, 0.34f, 0.5f, 0.26f, 0.2f}) {
                        const std::uint32_t n =
                            grid_.at(p - d * back + side * lateral + glm::vec3(0, surface - p.y, 0), 0.06f);
                        if (n == nav::kNoNode) continue;
                        const float score = edge + 0.2f * back + 0.5f * std::abs(lateral);
                        if (score < best) {
                            best = score;
                            t.goal = grid_.node(n).position;
                            t.dir = d;
                        }
                        break;
                    }
            }
            return std::isfinite(best);
        }
        case Kind::Slide: {
            const glm::vec3 f = flat(g->forward());
            const std::uint32_t n = grid_.nearest(p - f * 1.0f, 0.5f);
            if (n == nav::kNoNode) return false;
            t.goal = grid_.node(n).position;
            t.dir = f;
            return true;
        }
        case Kind::PushInto: {
            // Towards the nearest water that counts.
            float bestD = std::numeric_limits<float>::infinity();
            glm::vec3 water{0.0f};
            engine_.forEachObject(
                [&](GameObject* w) {
                    if (!w->getComponent("voda")) return;
                    const float d = horizontal(w->position(), p);
                    if (d < bestD) {
                        bestD = d;
                        water = w->position();
                    }
                },
                false);
            if (!std::isfinite(bestD)) return false;
            // Straight at the water's nearest side: along the axis where the ball is beside it.
            glm::vec3 toward = water - p;
            toward.y = 0;
            if (std::abs(toward.x) > std::abs(toward.z) * 3.0f)
                toward.z = 0;
            else
                toward.x = 0;
            t.dir = flat(toward);
            const std::uint32_t n = grid_.nearest(p - t.dir * 0.6f, 0.35f);
            if (n == nav::kNoNode) return false;
            t.goal = grid_.node(n).position;
            return true;
        }
        case Kind::Nudge: {
            // From behind it, straight at the place it should go.
            GameObject* dest = unlitDecorationNear(*g, kCandleReach);
            if (!dest) return false;
            t.dest = dest;
            t.dir = flat(dest->position() - p);
            const std::uint32_t n = grid_.nearest(p - t.dir * 0.6f, 0.35f);
            if (n == nav::kNoNode) return false;
            t.goal = grid_.node(n).position;
            return true;
        }
        case Kind::Carousel: {
            GameObject* seat = g->parent();
            GameObject* hub = seat && seat->parent() ? seat->parent() : seat;
            if (!hub) return false;
            const glm::vec3 c = hub->position();
            const float r = horizontal(p, c);
            const std::uint32_t n = grid_.nearest(c + flat(at - c) * r, 0.5f);
            if (n == nav::kNoNode) return false;
            t.goal = grid_.node(n).position;
            t.dir = flat(c - t.goal);
            return true;
        }
    }
    return false;
}

void Autoplay::chooseTask() {
    std::vector<Candidate> cs = candidates();
    // Only the finishing step left: first another go at what was left for later, if any.
    const std::optional<Quest> last = finishingQuest();
    const bool onlyTheEnd =
        last && std::all_of(cs.begin(), cs.end(), [&](const Candidate& c) { return c.quest == *last; });
    if (cs.empty() || onlyTheEnd) {
        // Passes taken before the last step do not use up those the quests may still need.
        const bool beforeTheEnd = last && endPasses_ + 1 < kRounds;
        if (!skipped_.empty() && (beforeTheEnd || round_ + 1 < kRounds)) {
            ++(beforeTheEnd ? endPasses_ : round_);
            skipped_.clear();
            hands_.say(
                fmt::format("another pass over the targets left for later ({})", round_ + endPasses_ + 1));
            cs = candidates();
        }
        if (cs.empty()) {
            if (boardQuests(kind_).empty()) {
                // On the clock: more comes (presents drop); look again in a moment.
                if (!waiting_) hands_.say("nothing to go for yet: waiting");
                waiting_ = true;
                lookAgain_ = 1.0f;
                return;
            }
            noMoreTargets_ = true;
            return;
        }
    }
    const std::uint32_t from = grid_.nearest(feet(), 1.5f);
    const std::vector<float> cost = from == nav::kNoNode ? std::vector<float>() : grid_.costsFrom(from);
    std::unique_ptr<Task> best;
    float bestCost = std::numeric_limits<float>::infinity();
    std::vector<std::string> unreachable;
    for (const Candidate& c : cs) {
        auto t = std::make_unique<Task>();
        t->object = c.object;
        t->quest = c.quest;
        t->kind = c.kind;
        if (!planApproach(*t)) {
            skipped_.push_back(reinterpret_cast<std::uintptr_t>(c.object));
            skips_.push_back(
                {clock_, c.object->position(),
                 fmt::format("{} {}: no place to stand for it", kindName(c.kind), c.object->path())});
            continue;
        }
        const std::uint32_t n = grid_.nearest(t->goal, 0.3f);
        float k = n != nav::kNoNode && n < cost.size() ? cost[n] : std::numeric_limits<float>::infinity();
        if (!std::isfinite(k)) {
            skipped_.push_back(reinterpret_cast<std::uintptr_t>(c.object));
            unreachable.push_back(fmt::format("{} {}", kindName(c.kind), c.object->path()));
            continue;
        }
        // Walk-over food last when there is more of it than needed: things to knock off count too.
        if (c.kind == Kind::KnockOff && c.quest == Quest::Food) k += 6.0f;
        if (k < bestCost) {
            bestCost = k;
            best = std::move(t);
        }
    }
    // One note for the targets out of reach from where the cat stands (all of them: stranded).
    if (!unreachable.empty()) {
        std::string names;
        for (const std::string& u : unreachable) names += (names.empty() ? "" : ", ") + u;
        const glm::vec3 at = feet();
        skips_.push_back(
            {clock_, at,
             best ? fmt::format("no way from ({:.1f}, {:.1f}, {:.1f}) to {}", at.x, at.y, at.z, names)
                  : fmt::format("stranded at ({:.1f}, {:.1f}, {:.1f}): no way on to any of {} targets", at.x,
                                at.y, at.z, unreachable.size())});
    }
    if (!best) {
        // Nothing reachable from here (a perch the grid sees no way down from): walk off it
        // in some direction and look again.
        if (++lost_ <= 6) {
            hands_.say("no way on from here: off in some direction");
            skipped_.clear();
            recoverTime_ = 1.0f;
            recoverTurn_ = std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng_);
            recoverForward_ = true;
        }
        return;
    }
    best->label = fmt::format("{} {}", kindName(best->kind), best->object->path());
    best->startCount = questCounter(best->quest);
    best->startScore = best->lastScore = cat_->skore;
    for (const TargetRule& r : kRules)
        if (r.quest == best->quest && r.kind == best->kind && r.match(*best->object)) {
            best->tally = r.tally;
            best->once = r.once;
            break;
        }
    log::info(
        "autoplay: {} from ({:.2f}, {:.2f}, {:.2f}): stand at ({:.2f}, {:.2f}, {:.2f}), target at ({:.2f}, "
        "{:.2f}, "
        "{:.2f}), shelf {:.2f}",
        best->label, feet().x, feet().y, feet().z, best->goal.x, best->goal.y, best->goal.z,
        best->object->position().x, best->object->position().y, best->object->position().z, best->surface);
    if (best->quest == kForScore)
        hands_.say(fmt::format("{} (score {})", best->label, cat_->skore));
    else
        hands_.say(fmt::format("{} (quest {}, {}/{})", best->label, questSpec(best->quest).id,
                               questCounter(best->quest), cat_->*(questSpec(best->quest).maximum)));
    task_ = std::move(best);
    waiting_ = false;
    follow_.clear();
    replanTime_ = 0;
    stuckCount_ = 0;
    watchTime_ = 0;
    watchFrom_ = feet();
}

void Autoplay::finishTask(bool done, const std::string& why) {
    if (!task_) return;
    if (done) {
        done_.push_back(task_->label);
        // Booked under what the bot went for: all the score rose while it did.
        const std::string what = task_->tally                ? std::string(task_->tally)
                                 : task_->quest == kForScore ? std::string("score")
                                                             : std::string(questSpec(task_->quest).id);
        auto it = std::find_if(tally_.begin(), tally_.end(), [&](const Source& e) { return e.what == what; });
        if (it == tally_.end()) it = tally_.insert(tally_.end(), {what, 0, 0});
        ++it->count;
        it->points += std::max(cat_->skore - task_->startScore - task_->again, 0);
        if (task_->once) {
            used_.insert(used_.end(), 2, reinterpret_cast<std::uintptr_t>(task_->object.get()));
            takenOnce_.emplace_back(task_->object.get());
        }
    } else {
        // Beside a board, a target that pays but failed twice is given up for good.
        if (task_->quest == kForScore && !boardQuests(kind_).empty())
            used_.push_back(reinterpret_cast<std::uintptr_t>(task_->object.get()));
        skipped_.push_back(reinterpret_cast<std::uintptr_t>(task_->object.get()));
        skips_.push_back({clock_, feet(), task_->label + ": " + why});
        hands_.say("left for later: " + why);
    }
    task_.reset();
    follow_.clear();
    stop();
}

// ---- the controls ----

void Autoplay::stop() {
    hands_.axis("Horizontal", 0);
    hands_.axis("Vertical", 0);
}

void Autoplay::steer(glm::vec3 aim, float speed, float dt) {
    const glm::vec3 at = feet();
    const float want = yawOf(aim - at);
    const float diff = wrap(want - yaw());
    const float run = std::clamp((cat_->speedCoefficient - 1.0f) / 1.7f, 0.0f, 1.0f);
    const float rate = std::max(cat_->turnSpeed * (1.0f - 0.25f * run), 1.0f);
    float h = dt > 0 ? diff / (rate * dt) : 0;
    h = std::clamp(h, -1.0f, 1.0f);
    if (std::abs(h) < 0.02f) h = 0;
    float v = speed;
    const float a = std::abs(diff);
    if (a > 55)
        v = 0;
    else if (a > 20)
        v = std::min(speed, 0.35f);
    hands_.axis("Horizontal", std::round(h * 1000) / 1000);
    hands_.axis("Vertical", v);
}

bool Autoplay::face(glm::vec3 dir, float dt, float tolerance) {
    const float diff = wrap(yawOf(dir) - yaw());
    if (std::abs(diff) <= tolerance) {
        hands_.axis("Horizontal", 0);
        return true;
    }
    const float rate = std::max(cat_->turnSpeed, 1.0f);
    float h = dt > 0 ? std::clamp(diff / (rate * dt), -1.0f, 1.0f) : 0;
    hands_.axis("Horizontal", std::round(h * 1000) / 1000);
    hands_.axis("Vertical", 0);
    return false;
}

void Autoplay::jump(int holdFrames) {
    if (!jumpButton_) return;
    hands_.axis("Vertical", 0);
    hands_.axis("Horizontal", 0);
    hands_.press(*jumpButton_);
    holdFrames_ = std::max(holdFrames, 1);
    airborne_ = false;
    airTime_ = 0;
}

bool Autoplay::goTo(glm::vec3 goal, float dt, float speed) {
    const glm::vec3 at = feet();
    if (horizontal(at, goal) < 0.16f && std::abs(at.y - goal.y) < 0.3f) {
        follow_.clear();
        return true;
    }
    replanTime_ -= dt;
    const bool offPath = follow_.active() && horizontal(follow_.update(at).aim, at) > 1.6f;
    if (!follow_.active() || replanTime_ <= 0 || offPath) {
        nav::Path p = grid_.findPath(at, goal, 1.5f);
        if (!p.found()) {
            // Straight at it: the grid may be wrong about a small gap.
            steer(goal, kWalk, dt);
            replanTime_ = 1.0f;
            return false;
        }
        follow_.setPath(std::move(p));
        replanTime_ = task_ && task_->kind == Kind::Chase ? 0.4f : 4.0f;
    }
    const nav::Steer s = follow_.update(at);
    if (s.arrived) {
        // The grid place is reached; close in on the goal itself.
        steer(goal, kWalk * 0.7f, dt);
        return horizontal(at, goal) < 0.25f;
    }
    if (s.kind == nav::LinkKind::Jump) {
        const glm::vec3 d = s.aim - at;
        if (!face(d, dt, 8.0f)) return false;
        const float rise = std::max(s.aim.y - at.y, 0.0f);
        const float g = std::max(cat_->gravity * 1.2f, 1.0f);
        const KindConstants& jc = kindOfScene(scene_);
        const float across = horizontal(s.aim, at);
        // High enough to clear the edge, long enough to get across.
        float need = std::sqrt(2.0f * g * (rise + 0.3f));
        need = std::max(need, across * g / (2.0f * 1.2f) + 0.5f);
        // A jump missed here before gets more charge each time.
        int misses = 0;
        for (const glm::vec3& m : missedJumps_) misses += glm::length(m - s.aim) < 0.3f;
        const float charge =
            std::clamp((need - kRestingJump - jc.jumpBase) / jc.jumpGain + 0.3f * misses, 0.0f, 1.0f);
        jumpAim_ = s.aim;
        jumpIsPathStep_ = true;
        jump(static_cast<int>(std::ceil(charge / (1.2f * std::max(dt, 1e-3f)))));
        return false;
    }
    float v = speed;
    if (s.kind == nav::LinkKind::Drop) v = kWalk;
    // Slow down on furniture, near the goal and where the path bends.
    if (at.y > 0.25f || horizontal(at, goal) < 1.2f) v = std::min(v, kWalk);
    steer(s.aim, v, dt);
    if (s.kind == nav::LinkKind::Drop && std::abs(at.y - s.aim.y) < 0.12f) follow_.passJump();
    return false;
}

void Autoplay::checkStuck(float dt) {
    if (!task_ || task_->phase == Task::Phase::Busy) {
        watchTime_ = 0;
        watchFrom_ = feet();
        return;
    }
    watchTime_ += dt;
    if (watchTime_ < 1.5f) return;
    const glm::vec3 at = feet();
    const bool moving = cat_->kolotoc || cat_->skluzavka;
    if (horizontal(at, watchFrom_) < 0.08f && !moving && task_->phase != Task::Phase::Busy &&
        !(task_->kind == Kind::Carousel && task_->phase == Task::Phase::Act)) {
        ++stuckCount_;
        stuck_.push_back({clock_, at, task_->label});
        hands_.say(fmt::format("stuck at ({:.2f}, {:.2f}, {:.2f})", at.x, at.y, at.z));
        if (stuckCount_ >= 4) {
            finishTask(false, fmt::format("stuck at ({:.1f}, {:.1f}, {:.1f})", at.x, at.y, at.z));
        } else {
            // Back off and turn aside, then try again by a new path.
            recoverTime_ = 0.6f;
            recoverTurn_ = std::uniform_int_distribution<int>(0, 1)(rng_) ? 1.0f : -1.0f;
            follow_.clear();
        }
    }
    watchTime_ = 0;
    watchFrom_ = at;
}

void Autoplay::handBack() {
    if (handedBack()) return;
    handedBackAt_ = clock_;
    if (holdFrames_ >= 0 && jumpButton_) hands_.release(*jumpButton_);
    holdFrames_ = -1;
    airborne_ = false;
    recoverTime_ = 0;
    if (cat_ && catRef_) stop();
    task_.reset();
    hands_.say("the player takes over");
}

void Autoplay::beforeFrame() {
    if (handedBack()) return;
    const float dt = static_cast<float>(engine_.time().deltaTime > 0 ? engine_.time().deltaTime : 1.0 / 60.0);
    if (!findCat()) return;
    if (!catRef_ || finished()) {
        if (catRef_) stop();
        return;
    }
    if (!gridBuilt_) buildGrid();
    clock_ += dt;
    // Fallen out of the level: nothing more to do here, and the report says where.
    if (!fellOut_ && feet().y < grid_.lowest() - 3.0f) {
        fellOut_ = true;
        const glm::vec3 at = feet();
        skips_.push_back({clock_, at,
                          fmt::format("fell out of the level at ({:.2f}, {:.2f}){}", at.x, at.z,
                                      task_ ? " going to " + task_->label : std::string())});
        hands_.say(skips_.back().what);
        task_.reset();
        noMoreTargets_ = true;
    }
    if (fellOut_) {
        stop();
        return;
    }
    // A squeaky toy pays on every entry: what it pays after the bot took it is booked apart
    // (the cat jostled by it on a later way), so the report shows what came of that.
    if (cat_->skore > lastSkore_) {
        const glm::vec3 at = feet();
        for (const Ref<GameObject>& o : takenOnce_)
            if (o && horizontal(o->position(), at) < 0.7f && !(task_ && task_->object.get() == o.get())) {
                const int paid = cat_->skore - lastSkore_;
                again_ += paid;
                ++againCount_;
                if (task_) task_->again += paid;
                break;
            }
    }
    lastSkore_ = cat_->skore;
    // A try at a target is timed in play, jumps and recoveries included.
    if (task_) task_->time += dt;

    // A jump on its way: hold the charge, then steer through the air until landed.
    if (holdFrames_ >= 0) {
        if (holdFrames_ > 0) {
            --holdFrames_;
            if (holdFrames_ == 0 || cat_->skokkk) {
                if (jumpButton_) hands_.release(*jumpButton_);
                holdFrames_ = -1;
                airborne_ = true;
                airTime_ = 0;
                hands_.axis("Vertical", kRun);
            }
        }
        return;
    }
    if (airborne_) {
        airTime_ += dt;
        const glm::vec3 at = feet();
        const glm::vec3 d = jumpAim_ - at;
        if (horizontal(jumpAim_, at) > 0.1f) {
            const float diff = wrap(yawOf(d) - yaw());
            hands_.axis("Horizontal", std::round(std::clamp(diff / 180.0f * 3, -1.0f, 1.0f) * 1000) / 1000);
            hands_.axis("Vertical", horizontal(jumpAim_, at) > 0.2f ? kRun : 0.3f);
        } else {
            hands_.axis("Vertical", 0);
        }
        if ((!cat_->skokk && airTime_ > 0.25f) || airTime_ > 3.0f) {
            airborne_ = false;
            if (jumpIsPathStep_) {
                if (std::abs(at.y - jumpAim_.y) < 0.15f)
                    follow_.passJump();
                else {
                    missedJumps_.push_back(jumpAim_);
                    follow_.clear();  // missed: a new way from where it landed
                }
            }
            jumpIsPathStep_ = false;
            stop();
        }
        return;
    }
    if (recoverTime_ > 0) {
        recoverTime_ -= dt;
        hands_.axis("Vertical", recoverForward_ ? kWalk : -kWalk);
        hands_.axis("Horizontal", std::round(recoverTurn_ * 1000) / 1000);
        if (recoverTime_ <= 0) {
            recoverForward_ = false;
            stop();
            if (stuckCount_ >= 2) {
                // A hop gets over a lip the grid did not see.
                jumpAim_ = feet() + catRef_->forward() * 0.5f;
                jumpIsPathStep_ = false;
                jump(6);
            }
        }
        return;
    }

    if (task_ && !stillOpen(*task_) && task_->phase != Task::Phase::Busy &&
        task_->phase != Task::Phase::Back) {
        const bool counted = questCounter(task_->quest) != task_->startCount || questDone(task_->quest);
        if (task_->kind == Kind::Carousel && cat_->kolotoc) {
            // Counted while riding: get off first.
            task_->phase = Task::Phase::Act;
        } else {
            finishTask(counted || !task_->object, "gone without counting");
        }
    }
    if (!task_) {
        if (noMoreTargets_) {
            stop();
            return;
        }
        if (lookAgain_ > 0) {
            lookAgain_ -= dt;
            stop();
            return;
        }
        chooseTask();
        if (!task_) {
            stop();
            return;
        }
    }
    task_->phaseTime += dt;
    const float limit =
        task_->quest == kForScore && !boardQuests(kind_).empty() ? kScoreTaskSeconds : kTaskSeconds;
    if (task_->time > limit && task_->phase != Task::Phase::Busy) {
        finishTask(false, fmt::format("no luck in {:.0f} s", limit));
        return;
    }
    act(dt);
    checkStuck(dt);
}

void Autoplay::act(float dt) {
    Task& t = *task_;
    GameObject* g = t.object.get();
    const glm::vec3 at = feet();
    auto setPhase = [&](Task::Phase p) {
        t.phase = p;
        t.phaseTime = 0;
    };
    // A prop that pays on a bump but lies too low or too flat for the cat's body to hit (it
    // stands on it or pushes it along): given up for good after a few seconds of touching.
    if (t.kind == Kind::Walk && t.quest == kForScore && !t.once && g && !boardQuests(kind_).empty()) {
        if (horizontal(g->position(), at) < 0.3f) t.closeTime += dt;
        if (t.closeTime > 3.0f) {
            used_.insert(used_.end(), 2, reinterpret_cast<std::uintptr_t>(g));
            finishTask(false, "touched for 3 s and not counted (too low to be bumped?)");
            return;
        }
    }
    switch (t.phase) {
        case Task::Phase::Go: {
            if (t.kind == Kind::Chase && g) {
                // Close in on a mouse at a walk; it flees a running cat.
                const glm::vec3 p = g->position();
                if (horizontal(p, at) < 0.9f && std::abs(p.y - at.y) < 0.3f) {
                    steer(p, kWalk, dt);
                    return;
                }
                if (horizontal(p, t.goal) > 0.3f) {
                    const std::uint32_t n = grid_.nearest(p, 0.9f);
                    if (n != nav::kNoNode) t.goal = grid_.node(n).position;
                }
                goTo(t.goal, dt, horizontal(p, at) < 3.5f ? kWalk : kRun);
                return;
            }
            if (knockedAside(t)) {
                // Knocked aside on the way (a landing beside it): push from where it is now.
                follow_.clear();
                if (!planApproach(t)) finishTask(false, "moved where it cannot be pushed off");
                return;
            }
            if (goTo(t.goal, dt, kRun)) {
                stop();
                setPhase(Task::Phase::Face);
            }
            return;
        }
        case Task::Phase::Face: {
            if (knockedAside(t)) {
                setPhase(Task::Phase::Go);
                return;
            }
            glm::vec3 dir = t.dir;
            if (t.kind == Kind::Walk || t.kind == Kind::Scratch) dir = g ? flat(g->position() - at) : t.dir;
            if (t.kind == Kind::Carousel) {
                setPhase(Task::Phase::Act);
                return;
            }
            if (face(dir, dt, t.kind == Kind::Slide ? 3.0f : 8.0f) || t.phaseTime > 3.0f)
                setPhase(Task::Phase::Act);
            return;
        }
        case Task::Phase::Act: {
            switch (t.kind) {
                case Kind::Walk:
                case Kind::Chase:
                    if (!g) return;
                    if (t.once) {
                        // Its sound and its award came as the cat walked in.
                        if (cat_->skore > t.lastScore && horizontal(g->position(), at) < 1.2f) {
                            finishTask(true, "");
                            return;
                        }
                        t.lastScore = cat_->skore;
                    }
                    steer(g->position(), kWalk * 0.8f, dt);
                    if (t.phaseTime > 2.5f) setPhase(Task::Phase::Go);
                    return;
                case Kind::Ambush:
                    // Stand in its round and let it come by: every touch hurts it.
                    stop();
                    if (t.phaseTime > 25.0f) finishTask(false, "it did not come by");
                    return;
                case Kind::Scratch:
                case Kind::ScratchBeside:
                case Kind::Open: {
                    const std::size_t slot = t.kind == Kind::Open ? 3 : 0;
                    GameObject* button = cat_->ovladani.size() > slot ? cat_->ovladani[slot].get() : nullptr;
                    const bool flag = t.kind == Kind::Open
                                          ? cat_->CoolerTrigger || cat_->pokladna
                                          : cat_->koberec || cat_->kreslo || cat_->kopirkaTrigger;
                    const bool armed =
                        flag && button && button->activeInHierarchy() && cat_->kolidujiciObjekt.get() == g;
                    if (armed) {
                        stop();
                        hands_.click(*button);
                        // A cooler or a till opens once; its name stays what it was.
                        if (t.kind == Kind::Open)
                            used_.insert(used_.end(), 2, reinterpret_cast<std::uintptr_t>(g));
                        setPhase(Task::Phase::Busy);
                        return;
                    }
                    if (g) steer(g->position(), 0.4f, dt);
                    if (t.phaseTime > 2.5f) {
                        // Step back out and come in again: the volume arms on entering.
                        hands_.axis("Vertical", -kWalk);
                        if (t.phaseTime > 3.2f) setPhase(Task::Phase::Go);
                    }
                    return;
                }
                case Kind::KnockOff: {
                    if (!g) return;
                    const glm::vec3 p = g->position();
                    if (p.y < t.surface - 0.25f) {
                        stop();
                        setPhase(Task::Phase::Back);
                        return;
                    }
                    // Push through it along the chosen line; steer at a point beyond it. The cat
                    // itself stays on the top: past the edge may be a gap it would wedge in.
                    const glm::vec3 ahead = at + flat(catRef_->forward()) * 0.1f;
                    const bool edge = grid_.at({ahead.x, t.surface, ahead.z}, 0.08f) == nav::kNoNode;
                    if (edge || t.phaseTime > 3.5f || at.y < t.surface - 0.2f) {
                        // Missed it: again from where it is now.
                        stop();
                        planApproach(t);
                        setPhase(Task::Phase::Go);
                        return;
                    }
                    steer(p + t.dir * 1.5f, kWalk, dt);
                    return;
                }
                case Kind::Slide:
                    if (cat_->skluzavka) {
                        stop();
                        setPhase(Task::Phase::Busy);
                        t.boarded = true;
                        return;
                    }
                    hands_.axis("Horizontal", 0);
                    hands_.axis("Vertical", kWalk);
                    if (t.phaseTime > 3.0f) {
                        planApproach(t);
                        setPhase(Task::Phase::Go);
                    }
                    return;
                case Kind::PushInto: {
                    if (!g) return;
                    steer(g->position() + t.dir * 1.0f, kWalk, dt);
                    if (questCounter(t.quest) != t.startCount || g->position().y < -0.1f ||
                        t.phaseTime > 3.0f) {
                        stop();
                        setPhase(Task::Phase::Back);
                    }
                    return;
                }
                case Kind::Nudge: {
                    // Walk it along the floor until it sits in the place.
                    GameObject* dest = t.dest.get();
                    if (!g || !dest) return;
                    steer(g->position() + t.dir * 1.0f, kWalk, dt);
                    if (horizontal(g->position(), dest->position()) < 0.3f || t.phaseTime > 3.0f) {
                        stop();
                        setPhase(Task::Phase::Back);
                    }
                    return;
                }
                case Kind::Carousel: {
                    if (cat_->kolotoc && !t.boarded) {
                        t.boarded = true;
                        t.phaseTime = 0;
                    }
                    if (!cat_->kolotoc) {
                        // Wait on the deck for a seat to come round; keep on the spot.
                        if (horizontal(at, t.goal) > 0.35f && !t.boarded) {
                            setPhase(Task::Phase::Go);
                            return;
                        }
                        stop();
                        if (t.boarded)
                            finishTask(questCounter(t.quest) != t.startCount, "no ride counted");
                        else if (t.phaseTime > 20.0f)
                            finishTask(false, "no seat came by");
                        return;
                    }
                    stop();
                    if (t.phaseTime > 1.0f && !airborne_) {
                        jumpAim_ = at + catRef_->forward() * 0.6f;
                        jumpIsPathStep_ = false;
                        jump(1);
                        setPhase(Task::Phase::Back);
                    }
                    return;
                }
            }
            return;
        }
        case Task::Phase::Busy: {
            stop();
            const bool riding = cat_->skluzavka;
            if (t.kind == Kind::Slide ? (!riding && t.phaseTime > 0.3f) : t.phaseTime > kActionSeconds) {
                const bool counted = questCounter(t.quest) != t.startCount;
                if (t.kind == Kind::Slide) {
                    // A slide stays a slide: once it has carried a ball up (or twice failed to),
                    // it is done with.
                    const auto id = reinterpret_cast<std::uintptr_t>(t.object.get());
                    const int tries = static_cast<int>(std::count(used_.begin(), used_.end(), id)) + 1;
                    used_.push_back(id);
                    if (counted && tries < 2) used_.push_back(id);
                    if (!counted) hands_.say("the ride carried no ball up");
                    finishTask(true, "");
                } else {
                    finishTask(counted || !stillOpen(t), "the action counted nothing");
                }
            }
            return;
        }
        case Task::Phase::Back: {
            if (t.kind == Kind::Nudge) {
                // Clear of the flames; the place takes a moment to catch.
                hands_.axis("Horizontal", 0);
                hands_.axis("Vertical", t.phaseTime < 0.6f ? -kWalk : 0.0f);
                const Component* f = t.dest ? t.dest->getComponent("horeni") : nullptr;
                if (f && boolField(*f, "hori")) {
                    finishTask(true, "");
                } else if (t.phaseTime > 2.0f) {
                    if (planApproach(t))
                        setPhase(Task::Phase::Go);
                    else
                        finishTask(false, "nowhere left to nudge it to");
                }
                return;
            }
            // Off the edge of the pool or down after the carousel: a few steps back.
            if (t.kind == Kind::PushInto) {
                hands_.axis("Horizontal", 0);
                hands_.axis("Vertical", t.phaseTime < 0.8f ? -kWalk : 0.0f);
            } else {
                stop();
            }
            if (t.phaseTime > 1.0f) {
                GameObject* obj = t.object.get();
                const bool counted =
                    questCounter(t.quest) != t.startCount || !obj || !obj->activeInHierarchy();
                if (t.kind == Kind::Carousel) {
                    finishTask(counted, "no ride counted");
                } else if (counted || t.kind == Kind::KnockOff) {
                    finishTask(counted, "it fell but did not count");
                } else if (t.phaseTime > 1.0f) {
                    planApproach(t);
                    setPhase(Task::Phase::Go);
                }
            }
            return;
        }
    }
}

// ---- the report ----

Json Autoplay::report(double wallSeconds) const {
    Json r;
    r["scene"] = scene_;
    r["finished"] = finished();
    if (handedBack()) r["handedBackAt"] = handedBackAt_;
    r["seed"] = options_.seed;
    r["simulatedSeconds"] = engine_.time().unscaledTime;
    r["wallSeconds"] = wallSeconds;
    r["score"] = cat_ && catRef_ ? cat_->skore : 0;
    Json quests = Json::array();
    if (cat_ && catRef_)
        for (Quest q : boardQuests(kind_)) {
            const QuestSpec& s = questSpec(q);
            quests.push_back({{"quest", std::string(s.id)},
                              {"count", cat_->*(s.counter)},
                              {"of", cat_->*(s.maximum)},
                              {"done", cat_->*(s.done)}});
        }
    r["quests"] = quests;
    auto notes = [](const std::vector<Note>& ns) {
        Json a = Json::array();
        for (const Note& n : ns)
            a.push_back({{"time", std::round(n.time * 100) / 100},
                         {"at", {n.at.x, n.at.y, n.at.z}},
                         {"what", n.what}});
        return a;
    };
    r["stuck"] = notes(stuck_);
    r["leftForLater"] = notes(skips_);
    r["done"] = done_;
    // Where the score came from: what the bot went for, and what broke or fell on the way.
    Json scored = Json::object();
    int booked = 0;
    for (const Source& s : tally_) {
        scored[s.what] = {{"count", s.count}, {"points", s.points}};
        booked += s.points;
    }
    if (againCount_ > 0) {
        scored["squeaky toys again"] = {{"count", againCount_}, {"points", again_}};
        booked += again_;
    }
    r["scored"] = scored;
    r["scoredInPassing"] = r["score"].get<int>() - booked;
    Json left = Json::array();
    for (const Left& l : scoreLeft())
        left.push_back({{"what", l.what}, {"object", l.path}, {"at", {l.at.x, l.at.y, l.at.z}}});
    r["scoreLeft"] = left;
    r["navigation"] = gridBuilt_ ? grid_.summary() : "";
    return r;
}

std::string Autoplay::reportText(double wallSeconds) const {
    const Json r = report(wallSeconds);
    const int score = r["score"].get<int>();
    std::string out = fmt::format("autoplay {}: {} after {:.1f} s of play ({:.1f} s wall), score {}", scene_,
                                  finished() ? "FINISHED" : "NOT FINISHED",
                                  r["simulatedSeconds"].get<double>(), wallSeconds, score);
    if (finished()) out += fmt::format(" ({} of 3 stars)", starsForScore(score));
    out += "\n";
    for (const Json& q : r["quests"])
        out +=
            fmt::format("  {:<12} {:>3} / {:<3} {}\n", q["quest"].get<std::string>(), q["count"].get<int>(),
                        q["of"].get<int>(), q["done"].get<bool>() ? "done" : "OPEN");
    std::string parts;
    for (const Source& s : tally_)
        if (s.points > 0)
            parts += fmt::format("{}{} {} (+{})", parts.empty() ? "" : ", ", s.what, s.count, s.points);
    if (againCount_ > 0)
        parts += fmt::format("{}squeaky toys again {} (+{})", parts.empty() ? "" : ", ", againCount_, again_);
    if (const int passing = r["scoredInPassing"].get<int>(); passing != 0)
        parts += fmt::format("{}in passing +{}", parts.empty() ? "" : ", ", passing);
    if (!parts.empty()) out += "  the score came from: " + parts + "\n";
    if (const Json& left = r["scoreLeft"]; !left.empty()) {
        std::string names;
        for (const Json& l : left) {
            const Json& p = l["at"];
            names += fmt::format("{}{} ({:.1f}, {:.1f}, {:.1f})", names.empty() ? "" : ", ",
                                 l["object"].get<std::string>(), p[0].get<float>(), p[1].get<float>(),
                                 p[2].get<float>());
        }
        out += fmt::format("  left what pays: {}\n", names);
    }
    // The same note again and again (each pass over the targets) is one line with its count.
    struct Group {
        std::string what;
        int n = 0;
        float first = 0;
        std::vector<glm::vec3> at;
    };
    auto grouped = [](const std::vector<Note>& ns) {
        std::vector<Group> gs;
        for (const Note& n : ns) {
            auto it = std::find_if(gs.begin(), gs.end(), [&](const Group& g) { return g.what == n.what; });
            if (it == gs.end()) it = gs.insert(gs.end(), {n.what, 0, n.time, {}});
            ++it->n;
            if (it->at.size() < 3) it->at.push_back(n.at);
        }
        return gs;
    };
    auto places = [](const Group& g) {
        std::string s;
        for (const glm::vec3& p : g.at)
            s += fmt::format("{}({:.1f}, {:.1f}, {:.1f})", s.empty() ? "" : ", ", p.x, p.y, p.z);
        return g.n > static_cast<int>(g.at.size()) ? s + ", ..." : s;
    };
    auto times = [](const Group& g) {
        return g.n > 1 ? fmt::format("{} times from {:.1f} s", g.n, g.first)
                       : fmt::format("at {:.1f} s", g.first);
    };
    if (!finished()) {
        // Why: what was left and why, and where the cat got stuck.
        out += "  why it is not finished:\n";
        for (const Group& g : grouped(skips_)) out += fmt::format("    {} ({})\n", g.what, times(g));
        for (const Group& g : grouped(stuck_))
            out += fmt::format("    stuck going to {} ({}) at {}\n", g.what, times(g), places(g));
        if (handedBack())
            out += fmt::format("    the player took over at {:.1f} s\n", handedBackAt_);
        else if (fellOut_)
            out += "    the cat fell out of the level\n";
        else if (noMoreTargets_)
            out += "    nothing left to try for the open quests\n";
        else
            out += "    the run stopped first (its time limit, or the window closed)\n";
    } else if (!stuck_.empty()) {
        out += fmt::format("  got stuck {} times on the way (see the dump)\n", stuck_.size());
    }
    return out;
}

}  // namespace hc::game
