/*
 * Defines the cat's animation clips in code and hands them to the animation library. makeClips()
 * builds each one through the small Clip helper, which turns hand-written keys or sampled
 * functions into curves on object paths such as "body/head/ear_l". A path's nesting matters,
 * because a child moves with its parents and its own angles come on top. Position and scale are
 * keyed only on "body"; the other parts just rotate, so the clips need none of the offsets that
 * differ between cat types. catClipNames() and registerCatClips() both go through makeClips(),
 * which keeps the list of names and the registered clips in step.
 */
#include "content/models/cat_clips.hpp"

#include <cmath>
#include <functional>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/animator.hpp"

namespace hc::content {

namespace {

constexpr float kTau = 6.2831853f;

using P = AnimationClip::Property;

// Builder around one clip; each call appends a curve and does not look for an earlier one on the
// same path and property. The clip is held by shared pointer, so it lives on in the result list
// after the builder is gone. Rotations are in degrees. About x, a positive angle lowers the nose
// and lifts the tail, and a negative one swings a leg forward.
struct Clip {
    std::shared_ptr<AnimationClip> c = std::make_shared<AnimationClip>();

    Clip(const char* name, float length, bool loop) {
        c->name = name;
        c->length = length;
        c->loop = loop;
    }
    // Keys are stored just as given, in the order given, with no closing key added. A looping clip
    // written this way must repeat its first value at its full length, or it jumps when it wraps.
    Clip& keys(const char* path, P prop, std::initializer_list<std::pair<float, Vec3>> ks) {
        AnimationClip::Curve cv;
        cv.path = path;
        cv.property = prop;
        for (auto& [t, v] : ks) cv.keys.push_back({t, v});
        c->curves.push_back(std::move(cv));
        return *this;
    }
    Clip& rot(const char* path, std::initializer_list<std::pair<float, Vec3>> ks) {
        return keys(path, P::Rotation, ks);
    }
    Clip& pos(const char* path, std::initializer_list<std::pair<float, Vec3>> ks) {
        return keys(path, P::Position, ks);
    }
    // Sampled from a function of clip time; loops get a closing key equal to the first.
    Clip& fn(const char* path, P prop, const std::function<Vec3(float)>& f, int samples = 12) {
        AnimationClip::Curve cv;
        cv.path = path;
        cv.property = prop;
        // Gives samples + 1 keys, both ends included. For a loop, the last key takes f(0) instead
        // of f(length), so rounding in the sine cannot leave a small step at the wrap.
        for (int i = 0; i <= samples; ++i) {
            const float t = c->length * static_cast<float>(i) / static_cast<float>(samples);
            cv.keys.push_back({t, f(i == samples && c->loop ? 0.0f : t)});
        }
        c->curves.push_back(std::move(cv));
        return *this;
    }
    // base + amp * sin(2 pi (cycles * t / length + phase)): whole cycles keep a loop seamless.
    Clip& wave(const char* path, P prop, Vec3 base, Vec3 amp, float cycles, float phase = 0,
               int samples = 12) {
        const float len = c->length;
        return fn(
            path, prop, [=](float t) { return base + amp * std::sin(kTau * (cycles * t / len + phase)); },
            samples);
    }
};

// Pose of the body pivot pitched by `pitch` degrees about a point on the ground (the hind
// paws, for sitting and rearing): the offset that keeps that point where it was.
Vec3 pitchAbout(float pitch, float pivotZ) {
    const glm::mat4 r = glm::rotate(glm::mat4(1.0f), glm::radians(pitch), Vec3(1, 0, 0));
    const Vec3 p{0, 0, pivotZ};
    return p - Vec3(r * glm::vec4(p, 1.0f));
}

// layout() in cat.cpp puts the hind legs at -0.3 of the body length, which ranges from -0.078 for
// type 3 to -0.102 for type 2 and is exactly -0.09 for types 0 and 1.
constexpr float kHindZ = -0.09f;  // where the hind paws stand, near enough for every type

std::vector<std::shared_ptr<AnimationClip>> makeClips() {
    std::vector<std::shared_ptr<AnimationClip>> out;
    const Vec3 zero(0.0f);

    {  // breathing, a look around, ear flicks and a lazy tail
        Clip k("cat_idle", 3.0f, true);
        // Two breaths per clip, 1.5 seconds each. The scale below uses the same cycles and phase,
        // so the body swells as it rises.
        k.wave("body", P::Position, zero, {0, 0.003f, 0}, 2.0f);
        k.wave("body", P::Scale, Vec3(1.0f), {0.012f, 0.02f, 0.0f}, 2.0f);
        k.rot("body/head",
              {{0.0f, zero}, {0.8f, {-4, 10, 3}}, {1.6f, zero}, {2.2f, {3, -9, -2}}, {3.0f, zero}});
        // The zero key just before each flick holds the ear still until then; without it the ear
        // would drift towards the flick from the start of the clip. The z angles have opposite
        // signs so that both ears turn outward.
        k.rot("body/head/ear_l",
              {{0.0f, zero}, {1.05f, zero}, {1.15f, {-22, 0, 14}}, {1.3f, zero}, {3.0f, zero}});
        k.rot("body/head/ear_r",
              {{0.0f, zero}, {2.35f, zero}, {2.45f, {-22, 0, -14}}, {2.6f, zero}, {3.0f, zero}});
        k.wave("body/tail_1", P::Rotation, zero, {0, 8, 0}, 1.0f);
        // A negative phase makes a piece follow the one before it. Here 0.1 of a 3 second cycle
        // delays each piece by 0.3 seconds, which sends the swing down the tail like a whip.
        k.wave("body/tail_1/tail_2", P::Rotation, zero, {0, 14, 0}, 1.0f, -0.1f);
        k.wave("body/tail_1/tail_2/tail_3", P::Rotation, {10, 0, 0}, {4, 20, 0}, 1.0f, -0.2f);
        out.push_back(k.c);
    }
    {  // a bouncy trot: diagonal legs together, the body bobbing twice a stride
        Clip k("cat_run", 0.5f, true);
        const float len = 0.5f;
        // The absolute value turns one sine cycle into two equal hops, one for each diagonal pair
        // of legs. With 16 samples, keys fall exactly on the low points and the peaks.
        k.fn(
            "body", P::Position,
            [len](float t) { return Vec3(0, 0.018f * std::abs(std::sin(kTau * t / len)), 0); }, 16);
        // A phase of 0.25 starts the pitch at its maximum, so the nose is lowest when the body is,
        // at the bottom of each hop.
        k.wave("body", P::Rotation, zero, {3, 0, 0}, 2.0f, 0.25f);
        k.wave("body/leg_fl", P::Rotation, zero, {32, 0, 0}, 1.0f);
        k.wave("body/leg_br", P::Rotation, zero, {32, 0, 0}, 1.0f);
        // Half a cycle apart from the other diagonal pair, so one pair swings forward while the
        // other swings back.
        k.wave("body/leg_fr", P::Rotation, zero, {32, 0, 0}, 1.0f, 0.5f);
        k.wave("body/leg_bl", P::Rotation, zero, {32, 0, 0}, 1.0f, 0.5f);
        k.wave("body/head", P::Rotation, {-6, 0, 0}, {4, 0, 0}, 2.0f, 0.5f);
        k.rot("body/head/ear_l", {{0.0f, {-12, 0, 6}}, {0.5f, {-12, 0, 6}}});
        k.rot("body/head/ear_r", {{0.0f, {-12, 0, -6}}, {0.5f, {-12, 0, -6}}});
        // Negative angles pull the curled tail down behind the running cat. On type 0 the first
        // piece rests at 25 degrees, so -28 brings it to about -3, nearly level.
        k.wave("body/tail_1", P::Rotation, {-28, 0, 0}, {6, 0, 0}, 1.0f);
        k.wave("body/tail_1/tail_2", P::Rotation, {-12, 0, 0}, {8, 6, 0}, 1.0f, -0.15f);
        k.wave("body/tail_1/tail_2/tail_3", P::Rotation, {-5, 0, 0}, {6, 14, 0}, 1.0f, -0.3f);
        out.push_back(k.c);
    }
    {  // crouch, then spring
        // Does not loop: it ends in the stretched pose, with the hind legs at the same 45 degrees
        // where cat_jump_air begins, so the change between the two clips stays small.
        Clip k("cat_jump_start", 0.3f, false);
        k.pos("body", {{0.0f, zero}, {0.15f, {0, -0.03f, 0}}, {0.3f, {0, 0.012f, 0}}});
        k.rot("body", {{0.0f, zero}, {0.15f, {6, 0, 0}}, {0.3f, {-14, 0, 0}}});
        for (const char* leg : {"body/leg_fl", "body/leg_fr"})
            k.rot(leg, {{0.0f, zero}, {0.15f, {22, 0, 0}}, {0.3f, {-45, 0, 0}}});
        for (const char* leg : {"body/leg_bl", "body/leg_br"})
            k.rot(leg, {{0.0f, zero}, {0.15f, {-25, 0, 0}}, {0.3f, {45, 0, 0}}});
        k.rot("body/head", {{0.0f, zero}, {0.15f, {10, 0, 0}}, {0.3f, {-10, 0, 0}}});
        k.rot("body/tail_1", {{0.0f, zero}, {0.15f, {12, 0, 0}}, {0.3f, {-22, 0, 0}}});
        out.push_back(k.c);
    }
    {  // in the air: stretched out, tail streaming
        // Loops with small swings around a fixed pose, so it can last as long as the cat is in the
        // air.
        Clip k("cat_jump_air", 0.8f, true);
        k.wave("body", P::Rotation, {-6, 0, 0}, {2, 0, 0}, 1.0f);
        for (const char* leg : {"body/leg_fl", "body/leg_fr"})
            k.wave(leg, P::Rotation, {-50, 0, 0}, {5, 0, 0}, 1.0f);
        for (const char* leg : {"body/leg_bl", "body/leg_br"})
            k.wave(leg, P::Rotation, {45, 0, 0}, {5, 0, 0}, 1.0f, 0.5f);
        k.rot("body/head", {{0.0f, {-8, 0, 0}}, {0.8f, {-8, 0, 0}}});
        k.rot("body/head/ear_l", {{0.0f, {-18, 0, 8}}, {0.8f, {-18, 0, 8}}});
        k.rot("body/head/ear_r", {{0.0f, {-18, 0, -8}}, {0.8f, {-18, 0, -8}}});
        k.wave("body/tail_1", P::Rotation, {-22, 0, 0}, {5, 0, 0}, 1.0f);
        k.wave("body/tail_1/tail_2", P::Rotation, {-14, 0, 0}, {6, 0, 0}, 1.0f, -0.15f);
        k.wave("body/tail_1/tail_2/tail_3", P::Rotation, {-6, 0, 0}, {8, 8, 0}, 1.0f, -0.3f);
        out.push_back(k.c);
    }
    {  // touch-down: legs take the weight
        Clip k("cat_land", 0.25f, false);
        k.pos("body", {{0.0f, zero}, {0.1f, {0, -0.025f, 0}}, {0.25f, zero}});
        // Starts at the -6 degrees that cat_jump_air swings around, dips forward on impact and
        // ends at rest. The legs likewise begin close to their airborne angles.
        k.rot("body", {{0.0f, {-6, 0, 0}}, {0.1f, {5, 0, 0}}, {0.25f, zero}});
        for (const char* leg : {"body/leg_fl", "body/leg_fr"})
            k.rot(leg, {{0.0f, {-40, 0, 0}}, {0.1f, {10, 0, 0}}, {0.25f, zero}});
        for (const char* leg : {"body/leg_bl", "body/leg_br"})
            k.rot(leg, {{0.0f, {35, 0, 0}}, {0.1f, {-15, 0, 0}}, {0.25f, zero}});
        k.rot("body/tail_1", {{0.0f, {-20, 0, 0}}, {0.25f, zero}});
        out.push_back(k.c);
    }
    {  // scratching: reared up on the hind legs, front paws raking in turn
        Clip k("cat_scratch", 0.9f, true);
        const float pitch = -32.0f;
        // The offset has to follow the pitch at every moment to hold the hind paws in place. Its
        // period of 0.45 seconds is half the clip, matching the two cycles of the rotation below;
        // changing the length, amplitude or cycles of one without the other makes the paws slide.
        k.fn(
            "body", P::Position,
            [pitch](float t) { return pitchAbout(pitch + 2.0f * std::sin(kTau * t / 0.45f), kHindZ); }, 12);
        k.wave("body", P::Rotation, {pitch, 0, 0}, {2, 0, 0}, 2.0f);
        k.wave("body/leg_fl", P::Rotation, {-55, 0, 0}, {20, 0, 0}, 1.0f);
        k.wave("body/leg_fr", P::Rotation, {-55, 0, 0}, {20, 0, 0}, 1.0f, 0.5f);
        // Minus pitch cancels the body's mean lean, so the hind legs stay about upright under the
        // reared body.
        for (const char* leg : {"body/leg_bl", "body/leg_br"})
            k.wave(leg, P::Rotation, {-pitch, 0, 0}, {2, 0, 0}, 2.0f);
        k.wave("body/head", P::Rotation, {18, 0, 0}, {3, 4, 0}, 1.0f);
        k.wave("body/tail_1", P::Rotation, {-10, 0, 0}, {0, 12, 0}, 1.0f);
        k.wave("body/tail_1/tail_2", P::Rotation, zero, {0, 16, 0}, 1.0f, -0.15f);
        out.push_back(k.c);
    }
    {  // play: a wiggling crouch, a pounce and a few bats with the paws
        Clip k("cat_play", 1.2f, true);
        // The crouch is held until 0.5 and the leap peaks at 0.65 with a small move forward. The
        // last key returns to the first for the loop.
        k.pos("body", {{0.0f, {0, -0.02f, 0}},
                       {0.5f, {0, -0.02f, 0}},
                       {0.65f, {0, 0.025f, 0.03f}},
                       {0.8f, {0, 0.0f, 0.02f}},
                       {1.2f, {0, -0.02f, 0}}});
        // Turns of 6 degrees left and right every 0.15 seconds make the wiggle; the pitch then
        // flips from 6 to -16 for the pounce.
        k.rot("body", {{0.0f, {6, -6, 0}},
                       {0.15f, {6, 6, 0}},
                       {0.3f, {6, -6, 0}},
                       {0.45f, {6, 6, 0}},
                       {0.6f, {-16, 0, 0}},
                       {0.8f, zero},
                       {1.2f, {6, -6, 0}}});
        // The right paw strikes twice, at 0.7 and 1.0, and the left only once, so the two do not
        // move as a pair.
        k.rot("body/leg_fr", {{0.0f, {10, 0, 0}},
                              {0.55f, {10, 0, 0}},
                              {0.7f, {-72, 0, 0}},
                              {0.85f, {-28, 0, 0}},
                              {1.0f, {-66, 0, 0}},
                              {1.2f, {10, 0, 0}}});
        k.rot("body/leg_fl", {{0.0f, {10, 0, 0}},
                              {0.55f, {10, 0, 0}},
                              {0.7f, {-60, 0, 0}},
                              {0.9f, {-10, 0, 0}},
                              {1.2f, {10, 0, 0}}});
        for (const char* leg : {"body/leg_bl", "body/leg_br"})
            k.rot(leg, {{0.0f, {-18, 0, 0}},
                        {0.5f, {-18, 0, 0}},
                        {0.65f, {40, 0, 0}},
                        {0.85f, zero},
                        {1.2f, {-18, 0, 0}}});
        k.rot("body/head", {{0.0f, {8, 0, 6}},
                            {0.3f, {8, 0, -6}},
                            {0.6f, {-10, 0, 0}},
                            {0.9f, {4, 0, 10}},
                            {1.2f, {8, 0, 6}}});
        k.wave("body/tail_1/tail_2/tail_3", P::Rotation, {12, 0, 0}, {0, 28, 0}, 4.0f);
        k.wave("body/tail_1", P::Rotation, {8, 0, 0}, {0, 6, 0}, 1.0f);
        out.push_back(k.c);
    }
    {  // celebrate: sitting up and waving a front paw
        Clip k("cat_celebrate", 1.2f, true);
        const float pitch = -38.0f;
        // The pitch is constant here, so one offset is enough and the keys only add a slight bob
        // of 0.006 to it.
        const Vec3 sit = pitchAbout(pitch, kHindZ);
        k.pos("body", {{0.0f, sit}, {0.6f, sit + Vec3(0, 0.006f, 0)}, {1.2f, sit}});
        k.rot("body", {{0.0f, {pitch, 0, 0}}, {1.2f, {pitch, 0, 0}}});
        // Together with the body's -38 this comes to -88 degrees, which lays the hind legs forward
        // almost flat, as on a sitting cat.
        for (const char* leg : {"body/leg_bl", "body/leg_br"})
            k.rot(leg, {{0.0f, {-50, 0, 0}}, {1.2f, {-50, 0, 0}}});
        // Cancels the body's pitch, so the left front leg stands straight down as a support while
        // the right one waves.
        k.rot("body/leg_fl", {{0.0f, {-pitch, 0, 0}}, {1.2f, {-pitch, 0, 0}}});
        k.wave("body/leg_fr", P::Rotation, {-115, 0, 0}, {6, 0, 26}, 2.0f);
        k.wave("body/head", P::Rotation, {24, 0, 0}, {0, 6, 12}, 1.0f);
        k.wave("body/tail_1", P::Rotation, {-30, 0, 0}, {0, 25, 0}, 1.0f);
        k.wave("body/tail_1/tail_2", P::Rotation, zero, {0, 20, 0}, 1.0f, -0.15f);
        out.push_back(k.c);
    }
    {  // eating from a bowl: head down, nibbling
        Clip k("cat_eat", 1.0f, true);
        // Two equal keys hold a fixed pose for the length of the clip. The head's angles add to
        // this one, so the nose points about 40 degrees down, give or take 5.
        k.rot("body", {{0.0f, {5, 0, 0}}, {1.0f, {5, 0, 0}}});
        k.wave("body/head", P::Rotation, {35, 0, 0}, {5, 0, 0}, 2.0f);
        k.wave("body/tail_1", P::Rotation, zero, {0, 10, 0}, 1.0f);
        k.wave("body/tail_1/tail_2/tail_3", P::Rotation, {8, 0, 0}, {0, 15, 0}, 1.0f, -0.2f);
        out.push_back(k.c);
    }
    {  // menu: a happy wriggle
        Clip k("cat_wriggle", 1.0f, true);
        k.wave("body", P::Rotation, zero, {0, 5, 10}, 1.0f);
        // The head rolls against the body, slightly ahead of it, which leaves it nearly level
        // while the body rocks by 10 degrees.
        k.wave("body/head", P::Rotation, zero, {0, 0, -12}, 1.0f, 0.1f);
        for (const char* leg : {"body/leg_fl", "body/leg_br"})
            k.wave(leg, P::Rotation, zero, {12, 0, 0}, 2.0f);
        for (const char* leg : {"body/leg_fr", "body/leg_bl"})
            k.wave(leg, P::Rotation, zero, {12, 0, 0}, 2.0f, 0.5f);
        k.wave("body/tail_1", P::Rotation, zero, {0, 18, 0}, 2.0f);
        out.push_back(k.c);
    }
    {  // menu: a look to the side
        Clip k("cat_look_side", 2.0f, true);
        k.wave("body/head", P::Rotation, {0, 26, 6}, {2, 3, 0}, 1.0f);
        k.wave("body/tail_1/tail_2/tail_3", P::Rotation, {14, 0, 0}, {0, 12, 0}, 1.0f);
        out.push_back(k.c);
    }
    {  // menu: looking up at the player
        Clip k("cat_look_up", 2.0f, true);
        k.wave("body/head", P::Rotation, {-22, 0, 0}, {2, 4, 4}, 1.0f);
        // A positive angle tips the ears forward, the opposite of the laid-back ears in the run
        // and jump clips.
        k.rot("body/head/ear_l", {{0.0f, {8, 0, 0}}, {2.0f, {8, 0, 0}}});
        k.rot("body/head/ear_r", {{0.0f, {8, 0, 0}}, {2.0f, {8, 0, 0}}});
        k.wave("body/tail_1", P::Rotation, zero, {0, 8, 0}, 1.0f);
        out.push_back(k.c);
    }
    {  // menu: grooming a raised paw
        Clip k("cat_groom", 1.2f, true);
        k.rot("body/leg_fr", {{0.0f, {-78, 0, -12}}, {1.2f, {-78, 0, -12}}});
        // Three cycles in 1.2 seconds make one lick every 0.4 seconds, while the raised paw stays
        // still.
        k.wave("body/head", P::Rotation, {28, -18, 0}, {6, 0, 0}, 3.0f);
        k.wave("body/tail_1", P::Rotation, zero, {0, 10, 0}, 1.0f);
        out.push_back(k.c);
    }
    {  // menu: kneading, paw after paw
        Clip k("cat_knead", 0.8f, true);
        k.wave("body/leg_fl", P::Rotation, {-6, 0, 0}, {10, 0, 0}, 1.0f);
        k.wave("body/leg_fr", P::Rotation, {-6, 0, 0}, {10, 0, 0}, 1.0f, 0.5f);
        // Twice the rate of the paws, so the body rises and falls once for each paw's turn.
        k.wave("body", P::Position, zero, {0, 0.004f, 0}, 2.0f);
        k.wave("body/head", P::Rotation, {-6, 0, 0}, {0, 0, 4}, 1.0f);
        k.wave("body/tail_1", P::Rotation, zero, {0, 6, 0}, 1.0f);
        out.push_back(k.c);
    }
    return out;
}

}  // namespace

const std::vector<std::string>& catClipNames() {
    // Built on the first call and kept, in the order of makeClips(). The clips made here serve
    // only to read their names and are dropped again.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (auto& c : makeClips()) n.push_back(c->name);
        return n;
    }();
    return names;
}

void registerCatClips() {
    // Builds a new set of clips on every call and adds each one to the library.
    for (auto& c : makeClips()) AnimationLibrary::add(c);
}

}  // namespace hc::content
