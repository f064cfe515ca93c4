/*
 * Builds the meshes of the cat's parts from a table of proportions and works out where those parts
 * and the accessories sit. specOf() picks a row, Frame turns it into pivots, directions and
 * texture mappings, and the part functions sweep rings and place simple solids around each part's
 * own pivot. layout() reads the same Frame, so a mesh and its offset fit together only while both
 * follow the same numbers. restBounds() joins the two by shifting each part's box to its place.
 * Nothing is cached: every call starts again from the table, and an unknown type throws before any
 * geometry is made.
 */
#include "content/models/cat.hpp"

#include <array>
#include <cmath>
#include <stdexcept>

#include "content/models/shape.hpp"
#include "content/textures/skin_layout.hpp"

namespace hc::content::cat {

namespace {

using namespace shape;
constexpr float kPi = 3.14159265358979f;

// Proportions of one cat type. bodyY is the height of the torso's centre line and also the length
// of the legs, because the leg pivots sit at that height; raising it lifts the torso and stretches
// the legs together.
struct Spec {
    // torso
    float bodyLen, bodyR, bodyH, bodyY;
    // hips and chest multiply the ring sizes at the rear and front of the torso, so 1 leaves the
    // basic outline unchanged.
    float hips, chest, belly;  // ring scales and downward belly sag (fraction of bodyH)
    float fluff;               // shaggy outline amount
    bool ruff;                 // a mane of fur around the neck
    // legs
    float legR, pawR, legSpread, thigh;
    // head
    float headR;
    vec3 headScale;
    float snout;  // how far the muzzle reaches forward, in head radii
    float neckUp, neckFwd;
    bool cheekRuff;
    // ears
    float earH, earW, earTilt, earSpread, earRound, tuft;
    // tail
    float tailR, tailTip;
    // Angles are in degrees, measured upward from straight back. Each is absolute rather than
    // relative to the piece before, so 25, 55, 82 curls the tail steadily towards upright.
    std::array<float, 3> tailLen, tailAngle;
    float tailFluff;
};

// 0 classic short hair, 1 fluffy long hair, 2 slim oriental with big ears,
// 3 chubby and round with a stub of a tail, 4 lynx-like with ear tufts and a bobtail.
// clang-format off
const Spec kSpecs[kTypeCount] = {
    // bodyLen bodyR   bodyH   bodyY   hips   chest  belly  fluff  ruff
    //   legR  pawR  spread thigh  headR  headScale             snout neckUp neckFwd cheekRuff
    //   earH  earW  tilt  spread round tuft  tailR tailTip tailLen               tailAngle          tailFluff
    {0.30f, 0.072f, 0.078f, 0.170f, 0.96f, 1.00f, 0.00f, 0.00f, false,
     0.020f, 0.026f, 0.046f, 0.010f, 0.080f, {1.05f, 0.95f, 1.00f}, 0.30f, 0.030f, 0.012f, false,
     0.052f, 0.036f, 12.0f, 0.50f, 0.0f, 0.000f, 0.018f, 0.010f, {0.11f, 0.10f, 0.09f}, {25.0f, 55.0f, 82.0f}, 0.0f},
    {0.30f, 0.092f, 0.098f, 0.160f, 1.00f, 1.06f, 0.05f, 0.14f, true,
     0.025f, 0.032f, 0.052f, 0.012f, 0.090f, {1.12f, 0.96f, 0.92f}, 0.12f, 0.022f, 0.008f, false,
     0.036f, 0.034f, 24.0f, 0.56f, 0.5f, 0.000f, 0.034f, 0.024f, {0.09f, 0.09f, 0.08f}, {32.0f, 55.0f, 75.0f}, 0.22f},
    {0.34f, 0.056f, 0.062f, 0.195f, 0.92f, 0.96f, 0.00f, 0.00f, false,
     0.015f, 0.020f, 0.038f, 0.008f, 0.068f, {0.86f, 0.90f, 1.22f}, 0.55f, 0.040f, 0.018f, false,
     0.078f, 0.052f, 20.0f, 0.52f, 0.0f, 0.000f, 0.012f, 0.005f, {0.13f, 0.12f, 0.11f}, {14.0f, 32.0f, 58.0f}, 0.0f},
    {0.26f, 0.104f, 0.104f, 0.150f, 1.04f, 0.98f, 0.16f, 0.00f, false,
     0.024f, 0.028f, 0.054f, 0.014f, 0.092f, {1.12f, 1.00f, 0.95f}, 0.18f, 0.012f, 0.004f, false,
     0.034f, 0.036f, 18.0f, 0.54f, 0.7f, 0.000f, 0.026f, 0.020f, {0.05f, 0.04f, 0.035f}, {30.0f, 48.0f, 66.0f}, 0.0f},
    {0.31f, 0.078f, 0.084f, 0.205f, 1.00f, 1.04f, 0.02f, 0.05f, false,
     0.023f, 0.034f, 0.050f, 0.012f, 0.082f, {1.10f, 0.94f, 1.00f}, 0.28f, 0.030f, 0.012f, true,
     0.062f, 0.038f, 8.0f, 0.50f, 0.0f, 0.032f, 0.022f, 0.019f, {0.045f, 0.035f, 0.030f}, {35.0f, 45.0f, 55.0f}, 0.0f},
};
// clang-format on

const Spec& specOf(int type) {
    // The type is a plain row index into kSpecs, so the order of the rows is part of the
    // interface. With five rows, both -1 and 5 throw here.
    if (type < 0 || type >= kTypeCount) throw std::out_of_range("no cat type " + std::to_string(type));
    return kSpecs[type];
}

// Gives a whole solid one spot of the atlas by ignoring the position it is asked about. The
// coordinate is captured by value, so the returned function does not depend on this call's locals.
Sculpt::UvFn flat(skin::Cell c) {
    const vec2 uv = skin::cellUv(c);
    return [uv](const vec3&) { return uv; };
}

// ---- derived geometry ----

struct Frame {
    // Held as a copy, so a Frame does not depend on the lifetime of the Spec passed in. The
    // members below are filled in order: the neck needs zf, and the ears and the head's texture
    // range need headC.
    Spec s;
    float zr, zf;               // rump and chest ends of the torso
    vec3 neck;                  // head pivot in model space
    vec3 headC;                 // head centre in head space
    float headBottom, headTop;  // head-space y range the head texture spans (ears included)
    vec3 earPos[2];
    vec3 tailDir[3];
    vec3 tailPivot;
    float tailTotal;

    explicit Frame(const Spec& spec) : s(spec) {
        zr = -s.bodyLen * 0.5f;
        zf = s.bodyLen * 0.5f;
        // The head sits over the front of the chest, the neck pivot just inside the body.
        neck = {0.0f, s.bodyY + s.bodyH * 0.6f, zf - s.bodyLen * 0.04f};
        const float R = s.headR;
        // Relative to the neck pivot, not the model origin. For type 0 this gives y = 0.08 * 0.55
        // + 0.030 = 0.074 and z = 0.04 + 0.012 = 0.052, so the head turns about a point below and
        // behind its centre.
        headC = {0.0f, R * 0.55f + s.neckUp, R * 0.5f + s.neckFwd};
        headBottom = headC.y - R * s.headScale.y;
        // The ears start at 0.7 of the head's half height, the same height used for earPos below,
        // and the range ends one ear height above that. For type 0 it runs from -0.002 to 0.179.
        // Changing the ear base in one place only would shift the fur pattern on the ears.
        headTop = headC.y + R * s.headScale.y * 0.7f + s.earH;
        for (int i = 0; i < 2; ++i) {
            const float side = i == 0 ? -1.0f : 1.0f;
            earPos[i] =
                headC + vec3(side * R * s.earSpread * s.headScale.x, R * s.headScale.y * 0.7f, -R * 0.12f);
        }
        tailPivot = {0.0f, s.bodyY + s.bodyH * 0.35f, zr + 0.012f};
        tailTotal = 0;
        for (int k = 0; k < 3; ++k) {
            const float a = glm::radians(s.tailAngle[static_cast<size_t>(k)]);
            // An angle of 0 points straight back along -z and 90 points straight up. The result
            // has unit length, so multiplying it by a piece's length gives the offset to the next
            // joint.
            tailDir[k] = {0.0f, std::sin(a), -std::cos(a)};
            tailTotal += s.tailLen[static_cast<size_t>(k)];
        }
    }

    // ---- texture mapping per region ----
    vec2 bodyUv(const vec3& p) const {
        // The angle is measured from straight up, so the spine lands at 0.5 and the two sides run
        // out to 0 and 1, meeting in a seam under the belly.
        const float a = std::atan2(p.x, p.y - s.bodyY);
        const float sAround = 0.5f + a / (2.0f * kPi);
        // The extra 0.01 and 0.05 widen the range to reach from 0.01 behind the rump to 0.04
        // beyond the chest, leaving room for the rounded ends and the neck. For type 0 that is z
        // from -0.16 to 0.19; points outside are clamped.
        const float t = glm::clamp((p.z - zr + 0.01f) / (zf - zr + 0.05f), 0.0f, 1.0f);
        return skin::kBody.uv(sAround, t);
    }
    vec2 headUv(const vec3& headSpace) const {
        // A flat projection along z, so front and back of the head share the same texture columns.
        // The factor 2.1 is slightly more than the head's full width of 2 radii, which keeps the
        // sides of the skull just inside the edges.
        const float w = s.headR * s.headScale.x * 2.1f;
        const float sx = glm::clamp(0.5f + (headSpace.x - headC.x) / w, 0.0f, 1.0f);
        const float t = glm::clamp((headSpace.y - headBottom) / (headTop - headBottom), 0.0f, 1.0f);
        return skin::kHead.uv(sx, t);
    }
    vec2 legUv(const vec3& p, float height) const {
        // The absolute value folds left onto right: 0 faces forward, 1 faces back. Both sides of a
        // leg look the same, so one mesh can serve the left and the right leg without a seam.
        const float sx = std::abs(std::atan2(p.x, p.z)) / kPi;
        // Points are relative to the leg pivot, so y is 0 at the top and -height at the ground,
        // which maps to 1 and 0. Anything above the pivot is clamped to 1.
        return skin::kLegs.uv(sx, glm::clamp(1.0f + p.y / height, 0.0f, 1.0f));
    }
    vec2 tailUv(const vec3& p, int k, float before) const {
        const vec3 d = tailDir[k];
        // For a piece lying straight back, d is (0, 0, -1) and this vector comes out as (0, -1,
        // 0). The around coordinate therefore runs from 0 on the underside to 1 along the top,
        // mirrored left and right.
        const vec3 up = glm::normalize(glm::cross(d, vec3(1, 0, 0)));
        const float sx = std::abs(std::atan2(p.x, glm::dot(p, up))) / kPi;
        // before is the length of the pieces nearer the body, so the pattern runs on across the
        // joints instead of restarting in each mesh. The root's overlap lies at a negative
        // distance and is clamped to 0 on the first piece.
        const float t = glm::clamp((before + glm::dot(p, d)) / tailTotal, 0.0f, 1.0f);
        return skin::kTail.uv(sx, t);
    }
};

Mesh body(const Frame& f) {
    const Spec& s = f.s;
    Sculpt sc;
    auto uv = [&f](const vec3& p) { return f.bodyUv(p); };
    struct Station {
        float at, scale, lift;
    };
    // Each row is a position along the body as a fraction of bodyLen, a ring size, and a height
    // offset as a fraction of bodyH. The first and last rows have size 0, which closes the torso
    // to a point at each end. Rows must stay in order from rump to chest.
    const Station stations[] = {{-0.54f, 0.0f, 0.08f},
                                {-0.52f, 0.5f, 0.05f},
                                {-0.46f, 0.82f, 0.02f},
                                {-0.34f, 0.97f * s.hips, 0.0f},
                                {-0.1f, 0.9f, -s.belly},
                                {0.14f, 1.0f * s.chest, -s.belly * 0.5f},
                                {0.34f, 0.96f * s.chest, 0.04f},
                                {0.46f, 0.8f, 0.1f},
                                {0.52f, 0.5f, 0.14f},
                                {0.54f, 0.0f, 0.16f}};
    std::vector<Ring> rings;
    // Type 3 shows the sag at the -0.1 station: the centre drops by 0.16 bodyH and the half height
    // grows from 0.9 to 0.9 * 1.16 = 1.044. The top is then at 0.884, close to the unsagged 0.9,
    // while the bottom moves from -0.9 to -1.204.
    for (const Station& st : stations) {
        // A sagging belly lowers the ring's centre but keeps the back line.
        rings.push_back({{0.0f, s.bodyY + st.lift * s.bodyH, st.at * s.bodyLen},
                         s.bodyR * st.scale,
                         s.bodyH * st.scale * (1.0f + std::max(0.0f, -st.lift))});
    }
    sc.add(loft(rings, 10, s.fluff, 11u), mat4(1.0f), uv, true);
    // Neck: from the top of the chest up into the head.
    const vec3 base{0.0f, s.bodyY + s.bodyH * 0.3f, f.zf - s.bodyLen * 0.12f};
    std::vector<Ring> neck = {{base, s.bodyR * 0.62f, s.bodyH * 0.62f},
                              {glm::mix(base, f.neck, 0.6f), s.bodyR * 0.52f, s.bodyH * 0.5f},
                              {f.neck + vec3(0, 0.004f, 0.006f), s.headR * 0.5f, s.headR * 0.5f}};
    const vec3 dir = f.neck - base;
    const float len = glm::length(dir);
    // The rings were written with centres in model space, but the sweep is built along +z and
    // turned afterwards. Each centre is therefore replaced by its distance along the neck axis, so
    // base becomes 0. Without this, the transform below would apply the neck's position twice.
    for (Ring& r : neck) r.centre = vec3(0.0f, 0.0f, glm::dot(r.centre - base, dir) / len);
    sc.add(loft(neck, 8, s.fluff, 17u), T(base) * aim(dir), uv, true);
    if (s.ruff) {
        // A mane of tufts around the neck, swept back.
        for (int i = 0; i < 12; ++i) {
            // Angle 0 is the top of the neck and the tufts follow at 30 degree steps. The negative
            // z in out leans each one towards the tail.
            const float a = static_cast<float>(i) / 12.0f * 2.0f * kPi;
            const vec3 out{std::sin(a), std::cos(a) * 0.9f, -0.5f};
            const vec3 at = glm::mix(base, f.neck, 0.35f) +
                            vec3(std::sin(a) * s.bodyR * 0.55f, std::cos(a) * s.bodyH * 0.5f, 0);
            // Read the transforms from right to left: the cone is pushed out along its own axis,
            // laid from +y onto +z, turned to the tuft's direction and only then moved to the
            // neck.
            sc.add(mesh::cone(0.02f, 0.05f, 4), T(at) * aim(out) * Rx(90.0f) * T({0, 0.02f, 0}), uv, true);
        }
    }
    return sc.build();
}

Mesh head(const Frame& f) {
    const Spec& s = f.s;
    const float R = s.headR;
    const vec3 C = f.headC;
    const vec3 hs = s.headScale;
    Sculpt sc;
    auto fur = [&f](const vec3& p) { return f.headUv(p); };
    sc.add(mesh::icosphere(R, 1), T(C) * S(hs), fur);
    // Muzzle: two cheek pads and a chin, pushed forward by the snout length.
    const float front = R * hs.z * 0.78f + s.snout * R * 0.6f;
    for (float side : {-1.0f, 1.0f})
        sc.add(mesh::icosphere(R * 0.36f, 1),
               T(C + vec3(side * R * 0.27f, -R * 0.36f, front)) * S({1.0f, 0.78f, 0.85f + s.snout}), fur);
    sc.add(mesh::icosphere(R * 0.26f, 1),
           T(C + vec3(0, -R * 0.55f, front - R * 0.08f)) * S({1.1f, 0.7f, 0.9f}), fur);
    // In the present table only type 2, with a snout of 0.55, passes this test. The extra solid
    // fills the step between the forehead and the far muzzle.
    if (s.snout > 0.4f)  // a long wedge face
        sc.add(mesh::icosphere(R * 0.42f, 1),
               T(C + vec3(0, -R * 0.18f, front - R * 0.25f)) * S({0.9f, 0.7f, 1.4f}), fur);
    // Nose: a small downward triangle at the front of the muzzle.
    sc.add(mesh::cone(R * 0.13f, R * 0.12f, 3),
           T(C + vec3(0, -R * 0.16f, front + R * 0.3f)) * Rx(180.0f) * Ry(60.0f) * S({1, 1, 0.6f}),
           flat(skin::Cell::Nose));
    // Eyes: iris, slit pupil, and a gleam.
    for (float side : {-1.0f, 1.0f}) {
        const vec3 eye = C + vec3(side * R * 0.4f * hs.x, R * 0.14f, R * hs.z * 0.8f);
        // Turns each eye 18 degrees outward. The iris, pupil and gleam all share this matrix, so
        // they stay stacked along the same line of sight.
        const mat4 face = T(eye) * Ry(side * 18.0f);
        const float r = R * 0.21f;
        sc.add(mesh::icosphere(r, 1), face * S({1.0f, 1.05f, 0.5f}), flat(skin::Cell::Iris));
        // The layers are spaced to stay visible: the iris reaches 0.5 r forward, while the pupil
        // is centred at 0.35 r with a half depth of 0.2 r and so ends at 0.55 r. Flattening the
        // pupil or moving it back by more than 0.05 r would hide it in the iris.
        sc.add(mesh::icosphere(r * 0.5f, 1), face * T({0, 0, r * 0.35f}) * S({0.42f, 0.95f, 0.4f}),
               flat(skin::Cell::Pupil));
        // The sideways offset is not multiplied by side, so both eyes catch the light on the same
        // side rather than as mirror images.
        sc.add(mesh::icosphere(r * 0.2f, 0), face * T({-r * 0.3f, r * 0.35f, r * 0.5f}),
               flat(skin::Cell::EyeWhite));
    }
    // Whiskers.
    for (float side : {-1.0f, 1.0f})
        for (int i = 0; i < 3; ++i) {
            const float tilt = (static_cast<float>(i) - 1.0f) * 12.0f;
            const vec3 at = C + vec3(side * R * 0.45f, -R * 0.35f, front + R * 0.05f);
            // The box is shifted by half its length before the rotations, so the whisker turns
            // about its root at the muzzle. Multiplying the angles by side mirrors the fan, and
            // the 12 degrees about y bring the tips forward on both sides.
            sc.add(mesh::box({R * 1.1f, 0.0025f, 0.0025f}),
                   T(at) * Rz(side * tilt) * Ry(side * -12.0f) * T({side * R * 0.55f, 0, 0}),
                   flat(skin::Cell::Whisker));
        }
    if (s.cheekRuff) {
        // Lynx cheek ruffs: tufts sweeping out and down.
        for (float side : {-1.0f, 1.0f})
            for (int i = 0; i < 3; ++i) {
                // The three tufts point steeper downward one after another, with y at -0.5, -0.85
                // and -1.2 before normalizing, while their roots step down the cheek by 0.18 R.
                const vec3 dir = glm::normalize(vec3(side, -0.5f - 0.35f * static_cast<float>(i), 0.1f));
                const vec3 at = C + vec3(side * R * 0.78f * hs.x,
                                         -R * (0.15f + 0.18f * static_cast<float>(i)), R * 0.15f);
                sc.add(mesh::cone(R * 0.2f, R * 0.55f, 4), T(at) * aim(dir) * Rx(90.0f) * T({0, R * 0.2f, 0}),
                       fur);
            }
    }
    return sc.build();
}

Mesh ear(const Frame& f, int side) {
    const Spec& s = f.s;
    const float sign = side == 0 ? -1.0f : 1.0f;
    const vec3 pivot = f.earPos[side];
    // The ear mesh is built around its own pivot, but the head texture is laid out in head space.
    // Adding the pivot back makes the fur pattern continue from the skull onto the ear.
    auto fur = [&f, pivot](const vec3& p) { return f.headUv(p + pivot); };
    // The sign makes both ears lean outward by earTilt, and the turn about x leans them 8 degrees
    // back. It stands leftmost in the products below, so the ear swings about its base and not its
    // middle.
    const mat4 tilt = Rz(-sign * s.earTilt) * Rx(-8.0f);
    Sculpt sc;
    // A rounded ear is a cone with more sides; a pointed one a flattened pyramid.
    const int sides = s.earRound > 0.3f ? 7 : 4;
    const mat4 shape = tilt * T({0, s.earH * 0.5f, 0}) * S({1.0f, 1.0f, 0.5f}) * Ry(45.0f);
    sc.add(mesh::cone(s.earW, s.earH, sides), shape, fur);
    sc.add(mesh::cone(s.earW * 0.62f, s.earH * 0.72f, sides),
           tilt * T({0, s.earH * 0.4f, s.earW * 0.24f}) * S({1.0f, 1.0f, 0.35f}) * Ry(45.0f),
           flat(skin::Cell::InnerEar));
    if (s.tuft > 0)
        sc.add(mesh::cone(0.005f, s.tuft, 4), tilt * T({0, s.earH + s.tuft * 0.45f, 0}),
               flat(skin::Cell::Tuft));
    return sc.build();
}

Mesh leg(const Frame& f, bool front) {
    const Spec& s = f.s;
    const float height = s.bodyY;  // pivot height above the ground
    // The paw is a ball squashed to 0.6 of its height, so a centre 0.6 pawR above the ground makes
    // it just touch. For type 0 the centre is at -0.170 + 0.0156 = -0.1544 and the underside at
    // -0.170. The 0.6 here and in the paw's scale below must change together.
    const float pawY = -height + s.pawR * 0.6f;
    const float L = -pawY;
    const float top = front ? s.legR * 1.35f : s.legR + s.thigh * 1.6f;
    // The rings run along +z and the quarter turn below points them down. The first one starts
    // half a leg radius above the pivot, inside the torso, and the last ends at the paw's centre
    // height, where the wider paw covers it. A ring's y offset becomes forward or back, which
    // bends the hind leg.
    std::vector<Ring> rings = {
        {{0, 0, -s.legR * 0.5f}, top * 0.8f, top * 0.8f},
        {{0, front ? 0.0f : -0.01f, L * 0.15f}, top, top},
        {{0, 0.0f, L * 0.5f}, s.legR * (front ? 1.05f : 1.15f), s.legR * (front ? 1.05f : 1.15f)},
        {{0, front ? 0.0f : 0.006f, L * 0.82f}, s.legR * 0.9f, s.legR * 0.9f},
        {{0, 0, L}, s.legR * 0.95f, s.legR * 0.95f}};
    Sculpt sc;
    auto uv = [&f, height](const vec3& p) { return f.legUv(p, height); };
    sc.add(loft(rings, 6, s.fluff * 0.6f, front ? 23u : 29u), Rx(90.0f), uv);
    sc.add(mesh::icosphere(s.pawR, 1), T({0, pawY, s.pawR * 0.3f}) * S({1.0f, 0.6f, 1.25f}), uv);
    return sc.build();
}

Mesh tail(const Frame& f, int k) {
    const Spec& s = f.s;
    float before = 0;
    for (int i = 0; i < k; ++i) before += s.tailLen[static_cast<size_t>(i)];
    const float len = s.tailLen[static_cast<size_t>(k)];
    // The radius depends on the distance along the entire tail, not along one piece, so two
    // neighbours get the same thickness at their joint. The sine is 0 at both ends and 1 halfway:
    // type 1 has 0.029 * 1.22, about 0.035, in the middle.
    auto radiusAt = [&](float along) {
        const float x = glm::clamp(along / f.tailTotal, 0.0f, 1.0f);
        return glm::mix(s.tailR, s.tailTip, x) * (1.0f + s.tailFluff * std::sin(x * kPi));
    };
    std::vector<Ring> rings;
    const float overlap = radiusAt(before) * 0.6f;
    // An extra, slightly thinner ring behind the pivot sinks the piece into the one before it, so
    // that a bending joint does not open a gap.
    rings.push_back({{0, 0, -overlap}, radiusAt(before) * 0.85f, radiusAt(before) * 0.85f});
    for (int i = 0; i <= 2; ++i) {
        const float z = len * static_cast<float>(i) / 2.0f;
        const float r = radiusAt(before + z);
        rings.push_back({{0, 0, z}, r, r});
    }
    // Only the last piece needs a closed tip; the far ends of the others are covered by the next
    // piece's overlap.
    if (k == 2) rings.push_back({{0, 0, len + radiusAt(f.tailTotal) * 0.9f}, 0.0f, 0.0f});
    Sculpt sc;
    auto uv = [&f, k, before](const vec3& p) { return f.tailUv(p, k, before); };
    sc.add(loft(rings, 6, s.tailFluff, 37u + static_cast<uint32_t>(k)), aim(f.tailDir[k]), uv);
    return sc.build();
}

}  // namespace

std::string meshName(int type, Part part) {
    // Indexed by the enum value, so the order must match Part exactly. Neither argument is checked
    // here, unlike in makePart().
    static const char* names[kPartCount] = {"body",     "head",   "ear_l",  "ear_r", "leg_front",
                                            "leg_back", "tail_1", "tail_2", "tail_3"};
    return "cat" + std::to_string(type) + "_" + names[static_cast<int>(part)];
}

Mesh makePart(int type, Part part) {
    const Frame f(specOf(type));
    switch (part) {
        case Part::Body:
            return body(f);
        case Part::Head:
            return head(f);
        case Part::EarL:
            return ear(f, 0);
        case Part::EarR:
            return ear(f, 1);
        case Part::LegFront:
            return leg(f, true);
        case Part::LegBack:
            return leg(f, false);
        case Part::Tail1:
            return tail(f, 0);
        case Part::Tail2:
            return tail(f, 1);
        case Part::Tail3:
            return tail(f, 2);
    }
    // Reached only when part holds a value outside the enumerators, for instance after a cast from
    // an integer.
    throw std::out_of_range("no cat part");
}

Layout layout(int type) {
    const Frame f(specOf(type));
    const Spec& s = f.s;
    Layout l{};
    l.head = f.neck;
    l.earL = f.earPos[0];
    l.earR = f.earPos[1];
    const float frontZ = f.zf - s.bodyLen * 0.2f, backZ = f.zr + s.bodyLen * 0.2f;
    l.legFL = {-s.legSpread, s.bodyY, frontZ};
    l.legFR = {s.legSpread, s.bodyY, frontZ};
    l.legBL = {-s.legSpread, s.bodyY, backZ};
    l.legBR = {s.legSpread, s.bodyY, backZ};
    l.tail1 = f.tailPivot;
    // Offset from the first piece's pivot to its far end, in that piece's own space. The direction
    // is already built into the mesh, so the joint meets the mesh while the rest rotation is the
    // identity.
    l.tail2 = f.tailDir[0] * s.tailLen[0];
    l.tail3 = f.tailDir[1] * s.tailLen[1];
    l.hat = f.headC + vec3(0, s.headR * s.headScale.y * 0.82f, -s.headR * 0.08f);
    // Uses the same 0.14 head radii above the centre as the eyes in head(), so moving the eyes
    // means moving this anchor too.
    l.glasses = f.headC + vec3(0, s.headR * 0.14f, s.headR * s.headScale.z * 0.98f);
    l.headSize = s.headR * s.headScale.x / 0.0735f;
    // The same point as base in body(). If the two drift apart, the collar leaves the neck.
    const vec3 neckBase{0.0f, s.bodyY + s.bodyH * 0.3f, f.zf - s.bodyLen * 0.12f};
    l.collar = glm::mix(neckBase, f.neck, 0.62f);
    const vec3 neckDir = glm::normalize(f.neck - neckBase);
    // 0 would be an upright neck. For type 0 the neck rises 0.0234 and reaches 0.024 forward,
    // which gives about 46 degrees.
    l.collarPitch = glm::degrees(std::atan2(neckDir.z, neckDir.y));
    l.neckSize = s.bodyR / 0.072f;
    // The pendant hangs from the front of the collar.
    l.pendant = l.collar + vec3(0, -s.bodyR * 0.42f, s.bodyR * 0.5f);
    l.flag = {0.0f, s.bodyY + s.bodyH * 0.92f, -s.bodyLen * 0.12f};
    return l;
}

Bounds restBounds(int type) {
    const Frame f(specOf(type));
    const Layout l = layout(type);
    Bounds b;
    // Moving the two corners is enough because parts are only shifted at rest; a rest rotation
    // would need all eight corners.
    auto addPart = [&b](const Mesh& m, const vec3& at) {
        const Bounds pb = m.bounds();
        b.add(pb.min + at);
        b.add(pb.max + at);
    };
    addPart(body(f), vec3(0));
    addPart(head(f), l.head);
    // Ear positions are in head space and tail positions in the space of the previous piece, so
    // the parents' offsets have to be summed to reach model space.
    addPart(ear(f, 0), l.head + l.earL);
    addPart(ear(f, 1), l.head + l.earR);
    addPart(leg(f, true), l.legFL);
    addPart(leg(f, true), l.legFR);
    addPart(leg(f, false), l.legBL);
    addPart(leg(f, false), l.legBR);
    addPart(tail(f, 0), l.tail1);
    addPart(tail(f, 1), l.tail1 + l.tail2);
    addPart(tail(f, 2), l.tail1 + l.tail2 + l.tail3);
    return b;
}

}  // namespace hc::content::cat
