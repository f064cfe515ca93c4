/*
 * Makes people and spiders: their meshes, their animation clips and the JSON object trees that use
 * both. The three are joined by strings. personMesh() forms the mesh names for meshNames(), make()
 * and expandPerson(), and the clip paths must match the object names and nesting that
 * expandPerson() and expandSpider() write. registerClips() puts the clips in the AnimationLibrary,
 * and the trees' Animation components refer to them by name. Lengths such as kHip are shared
 * between meshes, clips and trees, so that joints and feet meet.
 */
#include "content/models/people.hpp"

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

#include "content/models/shape.hpp"
#include "engine/anim/animator.hpp"

namespace hc::content::people {

namespace {

using namespace shape;
using P = AnimationClip::Property;
constexpr float kTau = 6.2831853f;

// ---- people ----

constexpr float kHip = 0.9f;        // hip height above the feet
constexpr float kShoulder = 0.52f;  // above the hips
constexpr float kNeck = 0.58f;      // above the hips

// Colours are 0xRRGGBB. `shirt` also colours the sleeves; with `skirt` set, `trousers` colours the
// skirt and the legs show `skin`.
struct Look {
    int build;  // 0 slim, 1 average, 2 stout
    uint32_t shirt, trousers, hair, skin, shoes;
    bool skirt, longHair, tie;
};

// A row's index is the look number in mesh names and in an entry's "look", so reordering rows
// changes people in existing scenes. Missing rows would be filled with zeros without a compile
// error.
constexpr std::array<Look, kLookCount> kLooks = {{
    {0, 0x4B8DE8, 0x3A3D55, 0x5A3A22, 0xF2C9A6, 0x2E2D33, false, false, false},
    {1, 0xE84B4B, 0x2E4A6E, 0xE0B04A, 0xE8B48A, 0x6B3F2A, false, true, false},
    {2, 0x5CC46A, 0x6B4A33, 0x2E2A28, 0xB07850, 0x2E2D33, false, false, false},
    {0, 0xF29CB8, 0x7A4FB0, 0xC8643C, 0xF6D2B5, 0xE84B4B, true, true, false},
    {1, 0xF4F4F0, 0x33384A, 0x3B2A20, 0xD9A27A, 0x1E1E22, false, false, true},
    {2, 0x8C929C, 0x6E737C, 0x9A9A9A, 0xF0C8A8, 0x2E2D33, false, false, true},
    {0, 0xF2C94C, 0x3C6E8F, 0x1E1A18, 0x8D5A3B, 0xF4F4F0, false, true, false},
    {1, 0x9B6BD0, 0x9B6BD0, 0xB8452E, 0xF2C9A6, 0x5A2E6E, true, false, false},
}};

// The torso's radius. The arms' thickness (0.3 of it) and the shoulders' distance from the middle
// (0.05 more) follow from it, so a new value keeps the arms attached.
float girth(int build) {
    return build == 0 ? 0.17f : build == 1 ? 0.2f : 0.25f;
}

void ball(Sculpt& s, const vec3& c, float r, const vec4& colour, const vec3& squash = vec3(1.0f)) {
    s.add(mesh::icosphere(r, 1), T(c) * S(squash), colour);
}

Mesh torso(const Look& l) {
    Sculpt s;
    const float g = girth(l.build);
    const vec4 shirt = rgb(l.shirt);
    s.add(mesh::capsule(g, 0.62f, 10, 3), T({0, 0.3f, 0}) * S({1.0f, 1.0f, 0.72f}), shirt);
    if (l.build == 2) ball(s, {0, 0.2f, 0.06f}, g * 0.85f, shirt, {1.0f, 0.9f, 0.8f});  // a belly
    s.add(mesh::capsule(g * 0.9f, 0.3f, 10, 2), T({0, 0.02f, 0}) * S({1.0f, 1.0f, 0.8f}),
          l.skirt ? rgb(l.trousers) : rgb(l.trousers));
    if (l.skirt)
        s.add(lathe({{g * 0.95f, 0.12f}, {g + 0.14f, -0.42f}}, 12, true, true), mat4(1.0f), rgb(l.trousers));
    if (l.tie) {
        // The chest is squashed to 0.72 of its radius in depth, so its front is at g * 0.72; 0.005
        // more puts the tie on the surface for each build, at 0.149 for the average one.
        s.add(mesh::box({0.05f, 0.3f, 0.015f}), T({0, 0.36f, g * 0.72f + 0.005f}), rgb(0xC0392B));
        s.add(mesh::box({0.16f, 0.05f, 0.03f}), T({0, 0.52f, g * 0.6f}), rgb(l.shirt) * 0.92f);  // collar
    }
    s.add(mesh::cylinder(0.06f, 0.08f, 8), T({0, kNeck - 0.02f, 0}), rgb(l.skin));
    return s.build();
}

// The origin is the neck joint, with the skull just above it, so the head nods and turns on the
// neck.
Mesh head(const Look& l) {
    Sculpt s;
    const vec4 skin = rgb(l.skin), hair = rgb(l.hair);
    ball(s, {0, 0.17f, 0}, 0.15f, skin, {1.0f, 1.08f, 1.0f});
    ball(s, {0, 0.25f, -0.015f}, 0.155f, hair, {1.04f, 0.8f, 1.04f});
    if (l.longHair)
        s.add(mesh::capsule(0.12f, 0.4f, 8, 2), T({0, 0.05f, -0.09f}) * S({1.2f, 1.0f, 0.6f}), hair);
    for (float side : {-1.0f, 1.0f}) {
        ball(s, {side * 0.05f, 0.19f, 0.135f}, 0.018f, rgb(0x2E2D33));
        ball(s, {side * 0.08f, 0.12f, 0.12f}, 0.02f, rgb(0xF5A3A3), {1.0f, 0.7f, 0.4f});
        ball(s, {side * 0.15f, 0.17f, 0}, 0.03f, skin, {0.5f, 1.0f, 0.8f});  // ears
    }
    ball(s, {0, 0.15f, 0.15f}, 0.02f, skin * 0.95f);
    s.add(mesh::box({0.06f, 0.012f, 0.01f}), T({0, 0.1f, 0.14f}), rgb(0xB0413E));
    return s.build();
}

// Hangs down from an origin at the shoulder, which the clips turn it about. It is the same on both
// sides of x = 0, as expandPerson() uses one mesh for both arms.
Mesh arm(const Look& l) {
    Sculpt s;
    const float g = girth(l.build) * 0.3f;
    s.add(mesh::capsule(g, 0.6f, 8, 2), T({0, -0.27f, 0}), rgb(l.shirt));
    ball(s, {0, -0.6f, 0}, 0.05f, rgb(l.skin));
    return s.build();
}

Mesh leg(const Look& l) {
    Sculpt s;
    const float g = l.build == 2 ? 0.09f : 0.075f;
    s.add(mesh::capsule(g, kHip - 0.04f, 8, 2), T({0, -kHip * 0.5f, 0}),
          l.skirt ? rgb(l.skin) : rgb(l.trousers));
    // The shoe's lowest point is 0.892 below the hip, so with the hips at kHip it stays just above
    // the floor.
    ball(s, {0, -kHip + 0.05f, 0.04f}, 0.07f, rgb(l.shoes), {1.0f, 0.6f, 1.5f});
    return s.build();
}

constexpr std::array<const char*, 4> kPersonParts = {"torso", "head", "arm", "leg"};

std::string personMesh(int look, const char* part) {
    return "npc_" + std::to_string(look) + "_" + part;
}

// ---- spiders ----

Mesh spiderBody() {
    Sculpt s;
    const vec4 fur = rgb(0x2B2530), belly = rgb(0x463A4E);
    ball(s, {0, 0.02f, -0.07f}, 0.085f, fur, {1.0f, 0.85f, 1.2f});          // abdomen
    ball(s, {0, 0.0f, 0.04f}, 0.06f, belly, {1.0f, 0.8f, 1.0f});            // head and chest
    ball(s, {0, 0.06f, -0.09f}, 0.03f, rgb(0xD9423A), {1.2f, 0.4f, 1.0f});  // a red mark
    for (float side : {-1.0f, 1.0f}) {
        ball(s, {side * 0.025f, 0.03f, 0.09f}, 0.02f, vec4(1.0f));
        ball(s, {side * 0.027f, 0.032f, 0.106f}, 0.009f, rgb(0x111111));
        s.add(mesh::cone(0.008f, 0.03f, 5), T({side * 0.015f, -0.02f, 0.095f}) * Rx(160.0f),
              rgb(0xE8E2D0));  // fangs
    }
    return s.build();
}

// Leg pointing along +x from its root on the body: up to a knee, then down to the floor.
Mesh spiderLeg() {
    Sculpt s;
    const vec4 c = rgb(0x3A3140);
    // The foot is 0.09 below the root, the height at which expandSpider() and the MOVE clip hold
    // the body, so the feet reach the floor. Changing one needs the others changed.
    const vec3 root{0, 0, 0}, knee{0.1f, 0.05f, 0}, foot{0.17f, -0.09f, 0};
    for (auto [a, b] : {std::pair{root, knee}, std::pair{knee, foot}}) {
        const vec3 d = b - a;
        // A cylinder is made along y: Rx(90) lays it along z, aim(d) turns z towards the segment's
        // direction, and the move puts it at the midpoint.
        s.add(mesh::cylinder(0.009f, glm::length(d), 5), T((a + b) * 0.5f) * aim(d) * Rx(90.0f), c);
    }
    ball(s, knee, 0.012f, c);
    return s.build();
}

// ---- clips ----

struct Clip {
    std::shared_ptr<AnimationClip> c = std::make_shared<AnimationClip>();
    Clip(const char* name, float length, bool loop) {
        c->name = name;
        c->length = length;
        c->loop = loop;
    }
    // Appends one curve per call and returns the builder for chaining. A second call for the same
    // path and property adds a second curve instead of replacing the first; key times are seconds,
    // written in rising order.
    Clip& keys(const std::string& path, P prop, std::initializer_list<std::pair<float, Vec3>> ks) {
        AnimationClip::Curve cv;
        cv.path = path;
        cv.property = prop;
        for (auto& [t, v] : ks) cv.keys.push_back({t, v});
        c->curves.push_back(std::move(cv));
        return *this;
    }
    Clip& hold(const std::string& path, P prop, Vec3 v) { return keys(path, prop, {{0, v}, {c->length, v}}); }
    // base + amp * sin(2 pi (cycles t / length + phase)), sampled; whole cycles loop cleanly.
    Clip& wave(const std::string& path, P prop, Vec3 base, Vec3 amp, float cycles, float phase = 0,
               int samples = 12) {
        AnimationClip::Curve cv;
        cv.path = path;
        cv.property = prop;
        // Both ends are sampled, so 12 samples give 13 keys. At 3 cycles and phase 0 that is 4
        // steps a cycle, at sine 0, 1, 0, -1; at 6 cycles each sample would fall on a zero and the
        // motion would vanish, so faster waves need more samples.
        for (int i = 0; i <= samples; ++i) {
            const float t = c->length * static_cast<float>(i) / static_cast<float>(samples);
            cv.keys.push_back({t, base + amp * std::sin(kTau * (cycles * t / c->length + phase))});
        }
        c->curves.push_back(std::move(cv));
        return *this;
    }
};

// Paths run from the object that carries the Animation component, "model" in expandPerson(), and
// must repeat the names used there.
const std::string kHips = "hips", kTorso = "hips/torso", kHead = "hips/torso/head",
                  kArmL = "hips/torso/arm_l", kArmR = "hips/torso/arm_r", kLegL = "hips/leg_l",
                  kLegR = "hips/leg_r";
const Vec3 kStand{0, kHip, 0};

// Every person clip sets every part, so a cross-fade between any two never leaves a limb
// where the other clip put it.
Clip personClip(const char* name, float length, bool loop) {
    return Clip(name, length, loop);
}

// Sets just the hips and legs; the caller must still set the torso, head and arms so that the clip
// covers every part.
void seated(Clip& k) {
    k.hold(kHips, P::Position, {0, 0.55f, -0.05f})
        .hold(kLegL, P::Rotation, {-88, 0, 2})
        .hold(kLegR, P::Rotation, {-88, 0, -2});
}

// The clip names given here are the ones the Animation components in expandPerson() and
// expandSpider() list, so a renamed clip must be renamed there too.
std::vector<std::shared_ptr<AnimationClip>> makeClips() {
    std::vector<std::shared_ptr<AnimationClip>> out;
    {
        Clip k = personClip("Idle1", 3.0f, true);
        // Two small breaths per loop lift the hips by 6 mm, while the quarter phase starts the
        // head at the end of its 8 degree turn, out of step with the torso.
        k.wave(kHips, P::Position, kStand, {0, 0.006f, 0}, 2)
            .wave(kTorso, P::Rotation, {0, 0, 0}, {1.5f, 0, 1}, 1)
            .wave(kHead, P::Rotation, {0, 0, 0}, {2, 8, 0}, 1, 0.25f)
            .wave(kArmL, P::Rotation, {0, 0, -6}, {3, 0, 1}, 1)
            .wave(kArmR, P::Rotation, {0, 0, 6}, {3, 0, -1}, 1)
            .hold(kLegL, P::Rotation, {0, 0, 2})
            .hold(kLegR, P::Rotation, {0, 0, -2});
        out.push_back(k.c);
    }
    {
        Clip k = personClip("Lookaround", 4.0f, true);
        k.hold(kHips, P::Position, kStand)
            .wave(kTorso, P::Rotation, {0, 0, 0}, {0, 10, 0}, 1)
            .wave(kHead, P::Rotation, {0, 0, 0}, {-6, 45, 0}, 1)
            .hold(kArmL, P::Rotation, {0, 0, -8})
            .hold(kArmR, P::Rotation, {0, 0, 8})
            .hold(kLegL, P::Rotation, {0, 0, 2})
            .hold(kLegR, P::Rotation, {0, 0, -2});
        out.push_back(k.c);
    }
    {
        Clip k = personClip("Walk", 0.9f, true);
        // The hips bob twice per stride, once for each step. The quarter phase puts them highest
        // at t = 0, when the legs pass each other, and lowest at 0.225 s, when the legs are swung
        // 30 degrees either way. Each arm swings against the leg on its side.
        k.wave(kHips, P::Position, kStand, {0, 0.025f, 0}, 2, 0.25f)
            .wave(kTorso, P::Rotation, {4, 0, 0}, {0, 6, 0}, 1)
            .hold(kHead, P::Rotation, {-4, 0, 0})
            .wave(kArmL, P::Rotation, {0, 0, -6}, {26, 0, 0}, 1)
            .wave(kArmR, P::Rotation, {0, 0, 6}, {-26, 0, 0}, 1)
            .wave(kLegL, P::Rotation, {0, 0, 0}, {-30, 0, 0}, 1)
            .wave(kLegR, P::Rotation, {0, 0, 0}, {30, 0, 0}, 1);
        out.push_back(k.c);
    }
    {
        Clip k = personClip("Sitidle", 3.0f, true);
        seated(k);
        k.wave(kTorso, P::Rotation, {-4, 0, 0}, {1.5f, 0, 0}, 1)
            .wave(kHead, P::Rotation, {0, 0, 0}, {4, 25, 0}, 1)
            .hold(kArmL, P::Rotation, {-40, 0, -10})
            .hold(kArmR, P::Rotation, {-40, 0, 10});
        out.push_back(k.c);
    }
    {
        Clip k = personClip("Work_computer", 1.2f, true);
        seated(k);
        k.hold(kTorso, P::Rotation, {8, 0, 0})
            .wave(kHead, P::Rotation, {10, 0, 0}, {2, 3, 0}, 1)
            .wave(kArmL, P::Rotation, {-72, 8, 0}, {4, 0, 0}, 3)
            .wave(kArmR, P::Rotation, {-72, -8, 0}, {4, 0, 0}, 3, 0.5f);
        out.push_back(k.c);
    }
    {
        Clip k = personClip("Cheer", 0.8f, true);
        // The last hips key equals the first, so the loop has no jump. The hops peak at 0.2 and
        // 0.6 s, and the arm waves also run twice per loop.
        k.keys(kHips, P::Position,
               {{0, kStand},
                {0.2f, kStand + Vec3(0, 0.12f, 0)},
                {0.4f, kStand},
                {0.6f, kStand + Vec3(0, 0.12f, 0)},
                {0.8f, kStand}})
            .hold(kTorso, P::Rotation, {-6, 0, 0})
            .hold(kHead, P::Rotation, {-15, 0, 0})
            .wave(kArmL, P::Rotation, {-170, 0, -25}, {0, 0, -12}, 2)
            .wave(kArmR, P::Rotation, {-170, 0, 25}, {0, 0, 12}, 2)
            .wave(kLegL, P::Rotation, {0, 0, 4}, {-8, 0, 0}, 2)
            .wave(kLegR, P::Rotation, {0, 0, -4}, {-8, 0, 0}, 2);
        out.push_back(k.c);
    }
    {
        Clip k = personClip("Duck", 0.6f, true);
        k.wave(kHips, P::Position, {0, 0.62f, -0.1f}, {0.008f, 0, 0}, 3)
            .hold(kTorso, P::Rotation, {40, 0, 0})
            .hold(kHead, P::Rotation, {20, 0, 0})
            .hold(kArmL, P::Rotation, {-160, 0, 35})
            .hold(kArmR, P::Rotation, {-160, 0, -35})
            .hold(kLegL, P::Rotation, {-55, 0, 8})
            .hold(kLegR, P::Rotation, {-55, 0, -8});
        out.push_back(k.c);
    }
    // Spiders: the root's player moves flinch/body and the legs, the flinch player only
    // flinch itself, so a bite plays over the crawl.
    const std::string body = "flinch/body";
    auto legPath = [&](int i) { return body + "/leg_" + std::to_string(i); };
    // Legs 0 to 3 are on the +x side and 4 to 7 on the other. The yaws are 60, 25, -10, -45 and
    // 120, 155, 190, 225: legs i and i + 4 add up to 180, which makes them mirror images.
    auto legYaw = [](int i) {
        const int side = i < 4 ? 1 : -1;
        const int k = i % 4;
        return side > 0 ? 60.0f - 35.0f * static_cast<float>(k) : 120.0f + 35.0f * static_cast<float>(k);
    };
    {
        Clip k("MOVE", 0.5f, true);
        k.wave(body, P::Position, {0, 0.09f, 0}, {0, 0.008f, 0}, 2);
        for (int i = 0; i < 8; ++i) {
            // Legs 0, 2, 5 and 7 get phase 0, legs 1, 3, 4 and 6 half a cycle, so neighbours on a
            // side and legs opposite each other move against one another.
            const float phase = (i % 2 == (i < 4 ? 0 : 1)) ? 0.0f : 0.5f;  // alternating tetrapods
            k.wave(legPath(i), P::Rotation, {0, legYaw(i), 0}, {0, 14, 12}, 1, phase);
        }
        out.push_back(k.c);
    }
    {
        Clip k("deathNormal", 0.8f, false);
        // Starts from the pose that MOVE swings around, hops to 0.2 as it rolls over, and comes to
        // rest upside down at 0.1, slightly higher than it walked.
        k.keys(body, P::Position, {{0, {0, 0.09f, 0}}, {0.3f, {0, 0.2f, 0}}, {0.8f, {0, 0.1f, 0}}})
            .keys(body, P::Rotation, {{0, {0, 0, 0}}, {0.5f, {0, 0, 180}}, {0.8f, {0, 0, 180}}});
        for (int i = 0; i < 8; ++i)
            k.keys(legPath(i), P::Rotation, {{0, {0, legYaw(i), 0}}, {0.8f, {0, legYaw(i), 55}}});
        out.push_back(k.c);
    }
    {
        Clip k("bite", 0.35f, false);
        // Moves nothing but the scale, which is back at 1 on the last key so that the spider is
        // not left deformed.
        k.keys("", P::Scale,
               {{0, Vec3(1)}, {0.08f, {1.3f, 0.65f, 1.3f}}, {0.2f, {0.9f, 1.15f, 0.9f}}, {0.35f, Vec3(1)}});
        out.push_back(k.c);
    }
    return out;
}

// ---- generators ----

Json vec(const Vec3& v) {
    return Json::array({v.x, v.y, v.z});
}

Json part(const std::string& name, const std::string& mesh, Vec3 at, Json children = Json::array()) {
    Json o{{"name", name},
           {"position", vec(at)},
           {"components", Json::array({{{"type", "MeshRenderer"}, {"mesh", mesh}}})}};
    if (!children.empty()) o["children"] = std::move(children);
    return o;
}

// Used both to accept keys and to copy them in rootOf(), so one new entry here does both.
constexpr const char* kObjectKeys[] = {"name",     "tag",      "layer", "active",
                                       "position", "rotation", "scale", "comment"};

// Must run before rootOf() and the expanders' own use of "components" and "children": its array
// checks are what lets them append and insert without testing again.
bool objectKeysOnly(const Json& entry, std::initializer_list<const char*> extra, std::string& error) {
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        const std::string& k = it.key();
        bool ok = k == "expand" || k == "components" || k == "children";
        for (const char* o : kObjectKeys) ok = ok || k == o;
        for (const char* o : extra) ok = ok || k == o;
        if (!ok) {
            error = "unknown key \"" + k + "\"";
            return false;
        }
    }
    if (entry.contains("components") && !entry["components"].is_array()) {
        error = "expected \"components\" to be an array";
        return false;
    }
    if (entry.contains("children") && !entry["children"].is_array()) {
        error = "expected \"children\" to be an array";
        return false;
    }
    return true;
}

// The result always has a name and the two arrays, empty if the entry gave none, so the expanders
// can insert at the front of "children" straight away.
Json rootOf(const Json& entry, const char* defaultName) {
    Json root = Json::object();
    for (const char* k : kObjectKeys)
        if (entry.contains(k)) root[k] = entry[k];
    if (!root.contains("name")) root["name"] = defaultName;
    root["components"] = entry.contains("components") ? entry["components"] : Json::array();
    root["children"] = entry.contains("children") ? entry["children"] : Json::array();
    return root;
}

}  // namespace

std::vector<std::string> meshNames() {
    std::vector<std::string> out;
    for (int l = 0; l < kLookCount; ++l)
        for (const char* p : kPersonParts) out.push_back(personMesh(l, p));
    out.push_back("spider_body");
    out.push_back("spider_leg");
    return out;
}

Mesh make(const std::string& name) {
    if (name == "spider_body") return spiderBody();
    if (name == "spider_leg") return spiderLeg();
    // Names are compared with rebuilt ones rather than parsed, so a look out of range or an
    // unknown part falls through to the exception.
    for (int l = 0; l < kLookCount; ++l) {
        const Look& look = kLooks[static_cast<size_t>(l)];
        if (name == personMesh(l, "torso")) return torso(look);
        if (name == personMesh(l, "head")) return head(look);
        if (name == personMesh(l, "arm")) return arm(look);
        if (name == personMesh(l, "leg")) return leg(look);
    }
    throw std::out_of_range("no person or spider mesh \"" + name + "\"");
}

void registerClips() {
    for (auto& c : makeClips()) AnimationLibrary::add(c);
}

// Nests the entry's object, a "model" child with the Animation, a "hips" pivot without a mesh, and
// the parts. The clips move only what is below "model", so a scene can place the outer object
// freely.
Json expandPerson(const Json& entry, std::string& error) {
    if (!objectKeysOnly(entry, {"look", "clip", "modelComponents"}, error)) return nullptr;
    if (entry.contains("modelComponents") && !entry["modelComponents"].is_array()) {
        error = "expected \"modelComponents\" to be an array";
        return nullptr;
    }
    std::string clip = "Idle1";
    if (entry.contains("clip")) {
        if (!entry["clip"].is_string()) {
            error = "expected \"clip\": the name of the clip to start with";
            return nullptr;
        }
        clip = entry["clip"].get<std::string>();
    }
    int look = 0;
    if (entry.contains("look")) {
        if (!entry["look"].is_number_integer() || entry["look"].get<int>() < 0 ||
            entry["look"].get<int>() >= kLookCount) {
            error = "expected \"look\": a whole number 0.." + std::to_string(kLookCount - 1);
            return nullptr;
        }
        look = entry["look"].get<int>();
    }
    // The shoulder lies 0.05 outside the torso's radius: at 0.25 for the average build, whose arm
    // has a radius of 0.06 and so still overlaps the torso.
    const float shoulderX = girth(kLooks[static_cast<size_t>(look)].build) + 0.05f;
    Json torso = part("torso", personMesh(look, "torso"), {0, 0, 0},
                      Json::array({part("head", personMesh(look, "head"), {0, kNeck, 0}),
                                   part("arm_l", personMesh(look, "arm"), {-shoulderX, kShoulder, 0}),
                                   part("arm_r", personMesh(look, "arm"), {shoulderX, kShoulder, 0})}));
    Json hips{{"name", "hips"},
              {"position", vec({0, kHip, 0})},
              {"children", Json::array({torso, part("leg_l", personMesh(look, "leg"), {-0.1f, 0, 0}),
                                        part("leg_r", personMesh(look, "leg"), {0.1f, 0, 0})})}};
    Json model{{"name", "model"},
               {"components", Json::array({{{"type", "Animation"},
                                            {"clips", Json::array({"Idle1", "Lookaround", "Walk", "Sitidle",
                                                                   "Work_computer", "Cheer", "Duck"})},
                                            {"defaultClip", clip},
                                            {"playAutomatically", true}}})},
               {"children", Json::array({hips})}};
    // These go on "model", beside the Animation, while the entry's "components" go on the outer
    // object.
    if (entry.contains("modelComponents"))
        for (auto& c : entry["modelComponents"]) model["components"].push_back(c);
    Json root = rootOf(entry, "person");
    root["children"].insert(root["children"].begin(), model);
    return Json::array({root});
}

Json expandSpider(const Json& entry, std::string& error) {
    if (!objectKeysOnly(entry, {}, error)) return nullptr;
    Json legs = Json::array();
    for (int i = 0; i < 8; ++i) {
        const int side = i < 4 ? 1 : -1;
        // Roots run from z 0.04 back to -0.044 on each side. The legs get no turn here; MOVE,
        // which plays automatically, fans them out.
        const float z = 0.04f - 0.028f * static_cast<float>(i % 4);
        legs.push_back(part("leg_" + std::to_string(i), "spider_leg", {side * 0.035f, 0, z}));
    }
    Json body = part("body", "spider_body", {0, 0.09f, 0}, legs);
    Json flinch{{"name", "flinch"},
                {"components", Json::array({{{"type", "Animation"}, {"clips", Json::array({"bite"})}}})},
                {"children", Json::array({body})}};
    Json root = rootOf(entry, "araneae_tenebrae");
    Json comps = Json::array({{{"type", "Animation"},
                               {"clips", Json::array({"MOVE", "deathNormal"})},
                               {"defaultClip", "MOVE"},
                               {"playAutomatically", true}}});
    // The Animation goes first and the entry's components after it; the new array replaces the old
    // one only once those have been copied.
    for (auto& c : root["components"]) comps.push_back(c);
    root["components"] = std::move(comps);
    root["children"].insert(root["children"].begin(), flinch);
    return Json::array({root});
}

}  // namespace hc::content::people
