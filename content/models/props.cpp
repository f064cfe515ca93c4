/*
 * Builds the meshes of rooms, furniture, food, toys, people, balloons and garden things from
 * coloured primitives, and hands them out by name. A call to make looks the name up in the table
 * in makers and runs the function found there, which fills a local Sculpt through helpers such as
 * box, block, cyl and ball and returns the built Mesh. names and known read the same table, so a
 * prop exists for callers once it has an entry there. Sizes are in metres with y up, and what has
 * a front mostly faces +z. The only state kept between calls is the table and the list of names,
 * each filled on first use and constant afterwards.
 */
#include "content/models/props.hpp"

#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>

#include "content/models/breakable.hpp"
#include "content/models/shape.hpp"

namespace hc::content::props {

namespace {

using namespace shape;
// Used for angles in radians, which std::sin and std::cos take. The rotation helpers Rx, Ry and Rz
// are given degrees, so an angle that serves both must be converted, as plant does with
// glm::degrees.
constexpr float kPi = 3.14159265358979f;

// ---- small helpers ----

// A box given by its centre and size.
void box(Sculpt& s, const vec3& centre, const vec3& size, const vec4& colour,
         const mat4& frame = mat4(1.0f)) {
    // The frame is applied after the move to the centre, so the centre is given in the frame's own
    // space and the box turns about the frame's origin, not about its own middle.
    s.add(mesh::box(size), frame * T(centre), colour);
}
// A box standing on y = bottom.
void block(Sculpt& s, float x, float bottom, float z, const vec3& size, const vec4& colour) {
    // Half the height is added because box wants a centre: bottom 0.38 with height 0.5 gives a
    // centre at 0.63 and a top at 0.88.
    box(s, {x, bottom + size.y * 0.5f, z}, size, colour);
}
// The base is the middle of the lower face, unlike the centre that ball takes. It only makes
// upright cylinders; leaning ones are added to the Sculpt directly with their own matrix.
void cyl(Sculpt& s, const vec3& base, float r, float h, const vec4& colour, int seg = 10) {
    s.add(mesh::cylinder(r, h, seg), T(base + vec3(0, h * 0.5f, 0)), colour);
}
// The squash is applied before the move, so it stretches the ball about its own centre. Half sizes
// are radius times squash: 0.1 with {4, 1, 0.8} reaches 0.4, 0.1 and 0.08 from the centre.
void ball(Sculpt& s, const vec3& c, float r, const vec4& colour, const vec3& squash = vec3(1.0f),
          int sub = 1) {
    s.add(mesh::icosphere(r, sub), T(c) * S(squash), colour);
}

// Texture coordinates in metres, projected along each face's dominant axis: tiling
// textures (floors, wallpapers) keep their scale on any size of surface.
Mesh metricUv(Mesh m, float metresPerTile = 1.0f) {
    // Works on built positions and normals, so the parts must already be in place. A front corner
    // of a wall at (0.5, 2.5, 0.06) gets (0.5, 2.5), so the texture repeats two and a half times
    // up the wall. On a tie the y axis wins, then x. The tile size is a divisor and must not be
    // zero.
    for (Vertex& v : m.vertices) {
        const vec3 n = glm::abs(v.normal), p = v.position / metresPerTile;
        if (n.y >= n.x && n.y >= n.z)
            v.uv = {p.x, -p.z};
        else if (n.x >= n.z)
            v.uv = {p.z, p.y};
        else
            v.uv = {p.x, p.y};
    }
    return m;
}
// Texture coordinates 0..1 across the top of a rug `w` by `d`.
Mesh rugUv(Mesh m, float w, float d) {
    // Projects straight down, ignoring y, so the thin sides repeat the texels of the rug's border.
    // With w = 2, x = -1 gives 0 and x = 1 gives 1. The sizes must be those of the mesh, or the
    // picture is cropped or runs past its edge.
    for (Vertex& v : m.vertices) v.uv = {v.position.x / w + 0.5f, 0.5f - v.position.z / d};
    return m;
}

// Palette shared by many props, so a change here reaches far: kDark alone colours the television's
// foot, the shelf's brackets, the eyes of animals and people and the kennel's doorway.
const vec4 kWood = rgb(0xB98350), kWoodDark = rgb(0x8A5A34), kWhite = rgb(0xF7F5EF), kMetal = rgb(0xB8BEC8),
           kDark = rgb(0x2E2D33), kSkin0 = rgb(0xF2C9A6);

// ---- rooms ----

Mesh floorTile() {
    // Centred 0.025 below zero with a thickness of 0.05, so the walking surface lies exactly at y
    // = 0, where the other props stand.
    Sculpt s;
    box(s, {0, -0.025f, 0}, {1.0f, 0.05f, 1.0f}, vec4(1.0f));
    return metricUv(s.build());
}

// Stands on y = 0, centred in x and z. The height of 2.5 and thickness of 0.12 are repeated in
// wallWindow and wallDoor; change them together or the pieces no longer line up.
Mesh wall() {
    Sculpt s;
    box(s, {0, 1.25f, 0}, {1.0f, 2.5f, 0.12f}, vec4(1.0f));
    return metricUv(s.build());
}

// The centre and size describe the pane. The bars of the frame are centred on its edges and so
// cover the seam with the wall by 3 cm. At 0.16 deep they stand 2 cm out of a 0.12 wall on both
// sides, and the lower one, at 0.2, stands out 4 cm as a sill.
void windowInto(Sculpt& s, float cx, float cy, float w, float h, float z) {
    const vec4 frame = kWhite, glass = rgb(0xA9D6F0);
    box(s, {cx, cy, z}, {w, h, 0.02f}, glass);
    box(s, {cx, cy + h * 0.5f, z}, {w + 0.08f, 0.06f, 0.16f}, frame);
    box(s, {cx, cy - h * 0.5f, z}, {w + 0.08f, 0.06f, 0.2f}, frame);
    box(s, {cx - w * 0.5f, cy, z}, {0.06f, h, 0.16f}, frame);
    box(s, {cx + w * 0.5f, cy, z}, {0.06f, h, 0.16f}, frame);
    box(s, {cx, cy, z}, {0.04f, h, 0.05f}, frame);
    box(s, {cx, cy, z}, {w, 0.04f, 0.05f}, frame);
}

Mesh wallWindow() {
    // A one metre wall piece with a 0.7 by 0.9 window whose sill is 0.9 m up.
    Sculpt s;
    // The wall is four boxes around the hole: 0 to 0.9 below, 1.8 to 2.5 above, and two side
    // strips of (1 - 0.7) / 2 = 0.15 centred at x = -0.425 and 0.425.
    const float w = 0.7f, bottom = 0.9f, top = 1.8f;
    box(s, {0, bottom * 0.5f, 0}, {1.0f, bottom, 0.12f}, vec4(1.0f));
    box(s, {0, (top + 2.5f) * 0.5f, 0}, {1.0f, 2.5f - top, 0.12f}, vec4(1.0f));
    const float side = (1.0f - w) * 0.5f;
    box(s, {-0.5f + side * 0.5f, (bottom + top) * 0.5f, 0}, {side, top - bottom, 0.12f}, vec4(1.0f));
    box(s, {0.5f - side * 0.5f, (bottom + top) * 0.5f, 0}, {side, top - bottom, 0.12f}, vec4(1.0f));
    // The wall is mapped before the window joins it, since metricUv rewrites the coordinates of
    // every vertex in the mesh it is given.
    Mesh wallPart = metricUv(s.build());
    Sculpt win;
    windowInto(win, 0, (bottom + top) * 0.5f, w, top - bottom, 0);
    // Window parts use the white corner of any texture poorly: keep them off the wallpaper by
    // mapping them to one texel column (they are vertex coloured anyway).
    Mesh w2 = win.build();
    for (Vertex& v : w2.vertices) v.uv = {0.001f, 0.001f};
    MeshBuilder b;
    b.append(wallPart).append(w2);
    return std::move(b).build();
}

Mesh wallDoor() {
    // A 1.2 m wall piece with a 0.9 by 2.1 m doorway.
    Sculpt s;
    // The sides are (1.2 - 0.9) / 2 = 0.15 wide and the piece above the doorway runs from 2.1 to
    // 2.5. doorFrame repeats this width and height, and door is cut to fit them, so the three must
    // change together.
    const float w = 0.9f, h = 2.1f, side = (1.2f - w) * 0.5f;
    box(s, {-0.6f + side * 0.5f, 1.25f, 0}, {side, 2.5f, 0.12f}, vec4(1.0f));
    box(s, {0.6f - side * 0.5f, 1.25f, 0}, {side, 2.5f, 0.12f}, vec4(1.0f));
    box(s, {0, (h + 2.5f) * 0.5f, 0}, {w, 2.5f - h, 0.12f}, vec4(1.0f));
    return metricUv(s.build());
}

// The posts stand outside the opening, from 0.45 to 0.53 on each side, which keeps the full 0.9 m
// clear and still fits on the 0.15 strips of wallDoor.
Mesh doorFrame() {
    Sculpt s;
    const float w = 0.9f, h = 2.1f;
    box(s, {-w * 0.5f - 0.04f, h * 0.5f, 0}, {0.08f, h, 0.16f}, kWhite);
    box(s, {w * 0.5f + 0.04f, h * 0.5f, 0}, {0.08f, h, 0.16f}, kWhite);
    box(s, {0, h + 0.04f, 0}, {w + 0.16f, 0.08f, 0.16f}, kWhite);
    return s.build();
}

// The hinge is at x = 0: the leaf reaches from 0.01 to 0.89, so turning the object about y swings
// the door. To hang it in doorFrame the origin goes to x = -0.45. Panels and knob are on the +z
// face only.
Mesh door() {
    Sculpt s;
    box(s, {0.45f, 1.04f, 0}, {0.88f, 2.08f, 0.05f}, rgb(0xC98F5A));
    for (float y : {0.55f, 1.5f}) box(s, {0.45f, y, 0.028f}, {0.64f, 0.7f, 0.01f}, rgb(0xB57C4A));
    ball(s, {0.8f, 1.0f, 0.05f}, 0.03f, rgb(0xE2B84B));
    return s.build();
}

Mesh windowProp() {
    Sculpt s;
    windowInto(s, 0, 0.45f, 0.7f, 0.9f, 0.0f);
    return s.build();
}

// The underside is at y = 0 and the top 12 mm above it, which keeps the rug clear of a floor at
// zero. The width and depth given to rugUv repeat those of the box and must follow them.
Mesh carpetRect() {
    Sculpt s;
    box(s, {0, 0.006f, 0}, {2.0f, 0.012f, 1.4f}, vec4(1.0f));
    return rugUv(s.build(), 2.0f, 1.4f);
}

// Mapped as a 1.6 m square, twice the radius, so the disc touches the middle of each texture edge
// and the corners of the picture are not seen.
Mesh carpetRound() {
    Sculpt s;
    s.add(mesh::cylinder(0.8f, 0.012f, 28), T({0, 0.006f, 0}), vec4(1.0f));
    return rugUv(s.build(), 1.6f, 1.6f);
}

// ---- furniture ----

void legs4(Sculpt& s, float w, float d, float h, float r, const vec4& c) {
    // Width and depth are measured between the centres of the legs, not over the whole piece. The
    // table passes 1.04 for a top 1.2 wide, which sets the legs 8 cm in from the edge.
    for (float x : {-w * 0.5f, w * 0.5f})
        for (float z : {-d * 0.5f, d * 0.5f}) cyl(s, {x, 0, z}, r, h, c, 6);
}

// Built upwards in layers that must meet: legs to 0.1, base to 0.38, then cushion, back and arms
// all starting at 0.38. A new leg height means moving everything above it. The back is at -z.
Mesh armchair(uint32_t fabric, uint32_t trim) {
    Sculpt s;
    const vec4 f = rgb(fabric), t = rgb(trim);
    legs4(s, 0.62f, 0.62f, 0.1f, 0.025f, kWoodDark);
    block(s, 0, 0.1f, 0, {0.8f, 0.28f, 0.8f}, f);              // base
    block(s, 0, 0.38f, 0.06f, {0.56f, 0.1f, 0.62f}, t);        // seat cushion
    block(s, 0, 0.38f, -0.33f, {0.8f, 0.5f, 0.16f}, f);        // back
    ball(s, {0, 0.78f, -0.33f}, 0.1f, f, {4.0f, 1.0f, 0.8f});  // rounded top of the back
    for (float x : {-0.34f, 0.34f}) {
        block(s, x, 0.38f, 0.02f, {0.14f, 0.2f, 0.72f}, f);  // arms
        // Rounds off the top of the arm: the squash makes it 0.364 long each way from the centre,
        // just over half of the arm's 0.72, and only 4.2 cm high.
        ball(s, {x, 0.58f, 0.02f}, 0.07f, f, {1.0f, 0.6f, 5.2f});
    }
    return s.build();
}

Mesh couch(uint32_t fabric, uint32_t cushion) {
    Sculpt s;
    const vec4 f = rgb(fabric), c = rgb(cushion);
    legs4(s, 1.7f, 0.66f, 0.1f, 0.025f, kWoodDark);
    block(s, 0, 0.1f, 0, {1.9f, 0.28f, 0.86f}, f);
    for (int i = 0; i < 3; ++i) {
        // Cushions are centred at -0.56, 0 and 0.56 and are 0.54 wide, which leaves a 2 cm gap
        // between neighbours so that they read as three.
        const float x = -0.56f + 0.56f * static_cast<float>(i);
        block(s, x, 0.38f, 0.07f, {0.54f, 0.11f, 0.62f}, c);
        block(s, x, 0.4f, -0.3f, {0.54f, 0.42f, 0.16f}, c);
    }
    block(s, 0, 0.38f, -0.38f, {1.9f, 0.5f, 0.12f}, f);
    for (float x : {-0.87f, 0.87f}) {
        block(s, x, 0.38f, 0, {0.16f, 0.22f, 0.86f}, f);
        ball(s, {x, 0.6f, 0}, 0.08f, f, {1.0f, 0.6f, 5.4f});
    }
    ball(s, {-0.6f, 0.58f, -0.12f}, 0.12f, rgb(0xF2C94C), {1.0f, 1.0f, 0.45f});  // a throw pillow
    return s.build();
}

// The leg height equals the underside of the top, 0.72, and the board adds 0.04, so things set on
// the table belong at y = 0.76.
Mesh table() {
    Sculpt s;
    legs4(s, 1.04f, 0.64f, 0.72f, 0.03f, kWood);
    block(s, 0, 0.72f, 0, {1.2f, 0.04f, 0.8f}, kWood);
    return s.build();
}

// The upper surface is at y = 0.4. The lower board is slightly larger than the spacing of the
// legs, so they pass through it near its corners.
Mesh coffeeTable() {
    Sculpt s;
    legs4(s, 0.76f, 0.36f, 0.36f, 0.025f, kWoodDark);
    block(s, 0, 0.36f, 0, {0.9f, 0.04f, 0.5f}, kWood);
    block(s, 0, 0.12f, 0, {0.8f, 0.02f, 0.4f}, kWoodDark);
    return s.build();
}

Mesh chair() {
    Sculpt s;
    legs4(s, 0.38f, 0.38f, 0.44f, 0.02f, kWood);
    block(s, 0, 0.44f, 0, {0.46f, 0.04f, 0.46f}, kWood);
    // Starts 1 cm below the top of the seat at 0.48, so the pad's underside is hidden in the wood
    // and no two faces share a plane.
    block(s, 0, 0.47f, 0.01f, {0.4f, 0.03f, 0.4f}, rgb(0xD9574A));  // seat pad
    for (float x : {-0.19f, 0.19f}) block(s, x, 0.48f, -0.21f, {0.04f, 0.46f, 0.04f}, kWood);
    block(s, 0, 0.74f, -0.21f, {0.42f, 0.18f, 0.03f}, kWood);
    return s.build();
}

// The headboard is at -z and the sleeper's feet point to +z. The blanket begins at 0.46, below the
// mattress top at 0.5, and is 2 cm wider on each side, so it appears to wrap over the edges.
Mesh bed() {
    Sculpt s;
    block(s, 0, 0.0f, 0, {1.5f, 0.3f, 2.1f}, kWood);
    block(s, 0, 0.3f, 0.02f, {1.4f, 0.2f, 2.0f}, kWhite);
    block(s, 0, 0.46f, 0.3f, {1.44f, 0.08f, 1.5f}, rgb(0x5E8FD0));  // blanket
    block(s, 0, 0.0f, -1.03f, {1.5f, 1.0f, 0.08f}, kWoodDark);      // headboard
    for (float x : {-0.35f, 0.35f}) ball(s, {x, 0.56f, -0.8f}, 0.16f, kWhite, {1.6f, 0.5f, 1.0f});
    return s.build();
}

Mesh shelf() {
    // A wall shelf: the back edge at z = 0, the board 1.2 m up is added by the scene's position.
    Sculpt s;
    // The origin is on the wall at the underside of the board, which reaches out to z = 0.28. The
    // brackets hang 12 cm below the origin.
    block(s, 0, 0, 0.14f, {1.0f, 0.03f, 0.28f}, kWood);
    for (float x : {-0.38f, 0.38f}) block(s, x, -0.12f, 0.02f, {0.03f, 0.12f, 0.04f}, kDark);
    return s.build();
}

Mesh bookcase() {
    Sculpt s;
    const float w = 0.9f, d = 0.32f, h = 1.8f;
    block(s, -w * 0.5f + 0.02f, 0, 0, {0.04f, h, d}, kWood);
    block(s, w * 0.5f - 0.02f, 0, 0, {0.04f, h, d}, kWood);
    block(s, 0, 0, -d * 0.5f + 0.01f, {w, h, 0.02f}, kWoodDark);
    const uint32_t bookCols[6] = {0xD8453F, 0x3C6FD1, 0x5CC46A, 0xF2C94C, 0x7A4FB0, 0xF2A541};
    for (int shelfI = 0; shelfI < 5; ++shelfI) {
        // Boards lie at 0, 0.44, 0.88, 1.32 and 1.76. The last is just under the top of the case,
        // so the loop stops there before placing any books.
        const float y = static_cast<float>(shelfI) * 0.44f;
        block(s, 0, y, 0, {w, 0.03f, d}, kWood);
        if (shelfI == 4) break;
        float x = -w * 0.5f + 0.06f;
        // Books are laid from the left until less than 0.12 remains to the outer edge. The last
        // can start just short of 0.33 and the widest is 0.065, so it ends before 0.395, clear of
        // the side panel at 0.41.
        for (int b = 0; x < w * 0.5f - 0.12f; ++b) {
            // Sizes come from the indices, not from random numbers, so every build gives the same
            // bookcase. On the lowest shelf the widths run 0.035, 0.05, 0.065 and repeat. Heights
            // reach 0.36 at most, which fits below the next board.
            const float bw = 0.035f + 0.015f * static_cast<float>((b * 7 + shelfI) % 3);
            const float bh = 0.24f + 0.04f * static_cast<float>((b * 5 + shelfI) % 4);
            block(s, x + bw * 0.5f, y + 0.03f, 0.02f, {bw, bh, 0.22f}, rgb(bookCols[(b + shelfI * 2) % 6]));
            x += bw + 0.004f;
        }
    }
    block(s, 0, h - 0.03f, 0, {w, 0.03f, d}, kWood);
    return s.build();
}

Mesh kitchenCounter() {
    Sculpt s;
    block(s, 0, 0, 0, {1.2f, 0.86f, 0.6f}, rgb(0x8FC1B5));
    block(s, 0, 0.86f, 0.01f, {1.24f, 0.05f, 0.64f}, rgb(0xF0EBE0));
    for (float x : {-0.3f, 0.3f}) {
        block(s, x, 0.08f, 0.3f, {0.56f, 0.7f, 0.02f}, rgb(0xA5D0C5));
        // Moves each handle towards the middle: the door at -0.3 gets its handle at -0.1 and the
        // one at 0.3 at 0.1, so the doors appear to open outwards from the centre.
        block(s, x + (x < 0 ? 0.2f : -0.2f), 0.62f, 0.32f, {0.02f, 0.14f, 0.03f}, kMetal);
    }
    return s.build();
}

Mesh fridge() {
    Sculpt s;
    block(s, 0, 0, 0, {0.7f, 1.8f, 0.68f}, rgb(0xEEF1F4));
    // The strip marks the split between two doors on what is a single box. The handles lie on
    // either side of it, at 0.5 to 0.8 and 1.35 to 1.65.
    block(s, 0, 1.14f, 0.345f, {0.66f, 0.02f, 0.01f}, rgb(0xB8BEC8));
    for (float y : {0.5f, 1.35f}) block(s, -0.26f, y, 0.36f, {0.03f, 0.3f, 0.04f}, kMetal);
    // A couple of fridge magnets.
    ball(s, {0.12f, 1.5f, 0.345f}, 0.025f, rgb(0xE84B4B), {1.0f, 1.0f, 0.4f});
    ball(s, {0.2f, 1.36f, 0.345f}, 0.02f, rgb(0x5CC46A), {1.0f, 1.0f, 0.4f});
    return s.build();
}

Mesh plant() {
    Sculpt s;
    s.add(lathe({{0.16f, 0.3f}, {0.14f, 0.05f}, {0.11f, 0.0f}}, 12), mat4(1.0f), rgb(0xC8643C));
    cyl(s, {0, 0.26f, 0}, 0.15f, 0.03f, rgb(0x5A3A22), 12);
    for (int i = 0; i < 9; ++i) {
        // Read the matrix from the right: the cone is flattened, raised by half its height so that
        // its foot is at the origin, tilted, turned around the pot and set at soil height. Tilt
        // and length both repeat every three leaves, as 18 degrees with 0.45, 32 with 0.69 and 46
        // with 0.57.
        const float a = static_cast<float>(i) / 9.0f * 2.0f * kPi;
        const float tilt = 18.0f + 14.0f * static_cast<float>(i % 3);
        const float h = 0.45f + 0.12f * static_cast<float>((i * 5) % 3);
        s.add(mesh::cone(0.05f, h, 4),
              T({0, 0.3f, 0}) * Ry(glm::degrees(a)) * Rx(tilt) * T({0, h * 0.5f, 0}) * S({1.0f, 1.0f, 0.3f}),
              i % 2 ? rgb(0x4E9A4A) : rgb(0x66B25A));
    }
    return s.build();
}

Mesh lamp() {
    Sculpt s;
    cyl(s, {0, 0, 0}, 0.16f, 0.03f, kDark, 12);
    cyl(s, {0, 0.03f, 0}, 0.015f, 1.35f, kMetal, 6);
    // The shade is an open shell, made twice from the same two points. Listed from the top down it
    // faces outwards; the second pass reverses the order to face inwards, in a warmer colour for
    // the lit inside.
    s.add(lathe({{0.12f, 1.62f}, {0.22f, 1.36f}}, 12, false, false), mat4(1.0f), rgb(0xF6E2B3));
    s.add(lathe({{0.22f, 1.36f}, {0.12f, 1.62f}}, 12, false, false), mat4(1.0f), rgb(0xF6D58A));
    ball(s, {0, 1.42f, 0}, 0.05f, rgb(0xFFF4C8));
    return s.build();
}

// Uses the same doubled shade as lamp. The stem ends at 0.28, inside the shade that begins at
// 0.25, so its tip does not show from the side.
Mesh tableLamp() {
    Sculpt s;
    ball(s, {0, 0.08f, 0}, 0.08f, rgb(0x5FB3A1), {1.0f, 1.1f, 1.0f});
    cyl(s, {0, 0.16f, 0}, 0.01f, 0.12f, kMetal, 6);
    s.add(lathe({{0.07f, 0.4f}, {0.13f, 0.25f}}, 10, false, false), mat4(1.0f), rgb(0xF6E2B3));
    s.add(lathe({{0.13f, 0.25f}, {0.07f, 0.4f}}, 10, false, false), mat4(1.0f), rgb(0xF6D58A));
    return s.build();
}

// A television standing on its foot; `broken` cracks the screen and knocks it askew.
Mesh television(bool broken) {
    Sculpt s;
    // Only the panel and what is drawn on it take this frame; the foot and neck stay upright. The
    // turn is about the foot, not the screen's centre, so 7 degrees also shifts the middle of the
    // screen sideways by about 6 cm.
    const mat4 f = broken ? T({0, 0.02f, 0}) * Rz(-7.0f) * Rx(-4.0f) : mat4(1.0f);
    box(s, {0, 0.015f, 0}, {0.36f, 0.03f, 0.2f}, kDark);
    box(s, {0, 0.09f, -0.02f}, {0.06f, 0.14f, 0.04f}, kDark);
    box(s, {0, 0.5f, 0}, {1.04f, 0.64f, 0.06f}, rgb(0x26252B), f);
    if (!broken) {
        // A cheerful cartoon on the screen: sky, sun, hills.
        box(s, {0, 0.53f, 0.031f}, {0.96f, 0.5f, 0.004f}, rgb(0x8FD3F5), f);
        // Each layer of the picture lies a millimetre or more in front of the one behind,
        // beginning just ahead of the casing's face at 0.03. Equal depths would make the layers
        // flicker through each other.
        box(s, {0, 0.33f, 0.032f}, {0.96f, 0.1f, 0.004f}, rgb(0x6DBB52), f);
        ball(s, {-0.18f, 0.36f, 0.031f}, 0.22f, rgb(0x7BC35A), {1.6f, 0.45f, 0.02f}, 1);
        ball(s, {0.3f, 0.66f, 0.034f}, 0.07f, rgb(0xFFD84A), {1.0f, 1.0f, 0.05f}, 1);
        ball(s, {-0.2f, 0.66f, 0.034f}, 0.05f, kWhite, {2.2f, 0.8f, 0.05f}, 1);
    } else {
        box(s, {0, 0.5f, 0.031f}, {0.96f, 0.56f, 0.004f}, rgb(0x3A3D45), f);
        // Cracks spreading from the point of impact.
        const vec3 hit{0.12f, 0.56f, 0.035f};
        for (int i = 0; i < 7; ++i) {
            // Cracks start at 10 degrees and follow every 51, so seven nearly close the circle,
            // with lengths of 0.14, 0.2 and 0.26 in turn. Shifting each by half its length before
            // turning puts its end, not its middle, on the point of impact.
            const float a = static_cast<float>(i) * 51.0f + 10.0f;
            const float len = 0.14f + 0.06f * static_cast<float>(i % 3);
            box(s, {0, 0, 0}, {len, 0.006f, 0.004f}, rgb(0xDDE3EA),
                f * T(hit) * Rz(a) * T({len * 0.5f, 0, 0}));
        }
    }
    return s.build();
}

// The top surface is at y = 0.48, the height at which a television, whose origin is under its
// foot, has to be placed.
Mesh tvStand() {
    Sculpt s;
    block(s, 0, 0, 0, {1.3f, 0.06f, 0.42f}, kWoodDark);
    block(s, 0, 0.44f, 0, {1.3f, 0.04f, 0.42f}, kWood);
    for (float x : {-0.63f, 0.63f}) block(s, x, 0.06f, 0, {0.04f, 0.38f, 0.42f}, kWood);
    block(s, 0, 0.06f, 0, {0.04f, 0.38f, 0.4f}, kWood);
    box(s, {-0.3f, 0.2f, 0.05f}, {0.34f, 0.06f, 0.24f}, rgb(0x3A3D45));  // a games box
    return s.build();
}

Mesh trashCan() {
    Sculpt s;
    s.add(lathe({{0.15f, 0.42f}, {0.13f, 0.0f}}, 12, false, true), mat4(1.0f), rgb(0x7FA8D1));
    // The lid's rim is 5 mm wider than the can and comes down to 0.41, below the can's edge at
    // 0.42, so no gap shows between them.
    s.add(lathe({{0.0f, 0.47f}, {0.1f, 0.46f}, {0.155f, 0.43f}, {0.155f, 0.41f}}, 12, false, true),
          mat4(1.0f), rgb(0x5F88B1));
    block(s, 0, 0.0f, 0.14f, {0.1f, 0.03f, 0.05f}, kMetal);
    return s.build();
}

Mesh cardboardBox() {
    Sculpt s;
    const vec4 card = rgb(0xC99A62), inside = rgb(0xA87C48);
    // The box is solid. The darker slab on the next line rises 1 cm above its top and stands in
    // for an opening, so nothing can be put inside the mesh.
    block(s, 0, 0, 0, {0.44f, 0.3f, 0.34f}, card);
    block(s, 0, 0.28f, 0, {0.4f, 0.03f, 0.3f}, inside);  // the dark inside seen from above
    for (float side : {-1.0f, 1.0f}) {
        // Each flap is pushed out by half its width so that its edge is at the origin, turned
        // there, and then moved to the rim, which makes the rim act as the hinge. Multiplying the
        // angle by the side makes both flaps droop outwards.
        box(s, {0, 0, 0}, {0.2f, 0.005f, 0.34f}, card,
            T({side * 0.22f, 0.3f, 0}) * Rz(side * -35.0f) * T({side * 0.1f, 0, 0}));
        box(s, {0, 0, 0}, {0.44f, 0.005f, 0.16f}, card,
            T({0, 0.3f, side * 0.17f}) * Rx(side * 30.0f) * T({0, 0, side * 0.08f}));
    }
    box(s, {0, 0.2f, 0.171f}, {0.18f, 0.05f, 0.002f}, rgb(0xF4EEE6));  // label
    return s.build();
}

// ---- food ----

Mesh fish(float len, uint32_t colour) {
    // All measures are fractions of len, so the fish scales as a whole. The head is at +z. The
    // body is 0.16 len high from its centre, and the centre at 0.165 keeps it just above y = 0.
    Sculpt s;
    const vec4 c = rgb(colour);
    const float y = len * 0.165f;  // resting on its belly
    ball(s, {0, y, 0}, len * 0.32f, c, {0.45f, 0.5f, 1.0f});
    // The triangle is drawn with its tip at the origin and widens along x. The turn by 90 degrees
    // points x to -z, so the fin opens backwards, from 0.3 to 0.5 len behind the middle.
    s.add(extrude({{0, 0}, {len * 0.2f, len * 0.16f}, {len * 0.2f, -len * 0.16f}}, len * 0.03f),
          T({0, y, -len * 0.3f}) * Ry(90.0f), c * 0.85f);
    for (float side : {-1.0f, 1.0f})
        ball(s, {side * len * 0.1f, y + len * 0.05f, len * 0.2f}, len * 0.035f, kDark);
    return s.build();
}

Mesh plateFood() {
    Sculpt s;
    // Added without a colour, so the plate keeps the colours it was made with. Taking it from
    // breakable keeps the served plate the same shape as the one that can break.
    s.add(breakable::makeWhole("plate"));
    ball(s, {0, 0.04f, 0}, 0.07f, rgb(0xF2D27A), {1.2f, 0.45f, 1.0f});  // mash
    s.add(fish(0.16f, 0xE89A6A), T({0.02f, 0.03f, 0.0f}) * Ry(60.0f));
    for (vec3 p : {vec3(-0.06f, 0.03f, 0.05f), vec3(-0.07f, 0.03f, -0.03f), vec3(0.07f, 0.03f, -0.05f)})
        ball(s, p, 0.018f, rgb(0x5CC46A));  // peas
    return s.build();
}

Mesh sausage() {
    Sculpt s;
    // The capsule is made upright, so it is laid along z. Its centre is one radius, 0.02, above
    // the ground, which makes it rest on y = 0.
    s.add(mesh::capsule(0.02f, 0.16f, 8, 2), T({0, 0.02f, 0}) * Rx(90.0f), rgb(0xB8583C));
    for (float z : {-0.08f, 0.08f}) ball(s, {0, 0.02f, z}, 0.006f, rgb(0xE0C27A));
    return s.build();
}

// Stacked from the ground: stand to 0.02, sponge to 0.1, icing to 0.12, candle to 0.17 and the
// flame on its tip. The icing is 2 mm wider than the sponge so that its edge covers the seam.
Mesh cake() {
    Sculpt s;
    cyl(s, {0, 0, 0}, 0.12f, 0.02f, rgb(0xF4F0F4), 16);  // stand
    cyl(s, {0, 0.02f, 0}, 0.1f, 0.08f, rgb(0xF6B8C8), 14);
    cyl(s, {0, 0.1f, 0}, 0.102f, 0.02f, kWhite, 14);
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) / 6.0f * 2.0f * kPi;
        ball(s, {std::sin(a) * 0.07f, 0.13f, std::cos(a) * 0.07f}, 0.014f, rgb(0xD8253B));
    }
    cyl(s, {0, 0.12f, 0}, 0.006f, 0.05f, rgb(0x8FD3F5), 6);  // candle
    s.add(mesh::cone(0.007f, 0.02f, 5), T({0, 0.18f, 0}), rgb(0xFFC83A));
    return s.build();
}

Mesh milkBowl() {
    Sculpt s;
    s.add(breakable::makeWhole("bowl"));
    // The milk is a disc whose surface is at 0.045. Its radius is chosen for the bowl from
    // breakable, so a change to that bowl's shape needs a new radius here.
    cyl(s, {0, 0.02f, 0}, 0.074f, 0.025f, rgb(0xFBFAF4), 14);
    return s.build();
}

Mesh chickenLeg() {
    Sculpt s;
    ball(s, {0, 0.04f, 0.02f}, 0.045f, rgb(0xC8843C), {1.0f, 0.9f, 1.4f});
    s.add(mesh::cylinder(0.01f, 0.06f, 6), T({0, 0.025f, -0.07f}) * Rx(80.0f), rgb(0xF4EEE6));
    for (float x : {-0.01f, 0.01f}) ball(s, {x, 0.02f, -0.1f}, 0.012f, rgb(0xF4EEE6));
    return s.build();
}

Mesh cheese() {
    Sculpt s;
    s.add(extrude({{0, 0}, {0.14f, 0}, {0.0f, 0.07f}}, 0.1f), T({-0.05f, 0, 0}), rgb(0xF6CC4A));
    for (vec3 p : {vec3(0.01f, 0.02f, 0.05f), vec3(0.04f, 0.015f, -0.051f)})
        ball(s, p, 0.012f, rgb(0xD9A530), {1, 1, 0.3f});
    return s.build();
}

Mesh donut() {
    Sculpt s;
    s.add(mesh::torus(0.05f, 0.025f, 12, 8), T({0, 0.025f, 0}), rgb(0xD9A060));
    s.add(mesh::torus(0.05f, 0.022f, 12, 6), T({0, 0.034f, 0}) * S({1.0f, 0.6f, 1.0f}), rgb(0xF29CB8));
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * 0.8f;
        box(s, {std::sin(a) * 0.05f, 0.048f, std::cos(a) * 0.05f}, {0.012f, 0.004f, 0.004f},
            rgb(i % 2 ? 0x8FD3F5 : 0xF2E66B));
    }
    return s.build();
}

Mesh cupcake() {
    Sculpt s;
    s.add(lathe({{0.045f, 0.05f}, {0.035f, 0.0f}}, 10, false, true), mat4(1.0f), rgb(0x7FA8D1));
    // The cake reaches from 0.03 to 0.1, so its lower part is sunk into the paper cup, which ends
    // at 0.05, and the cherry sits halfway into its top.
    ball(s, {0, 0.065f, 0}, 0.05f, rgb(0xF6E2B3), {1.0f, 0.7f, 1.0f});
    ball(s, {0, 0.1f, 0}, 0.012f, rgb(0xD8253B));
    return s.build();
}

// ---- toys ----

Mesh toyMouse(float len, uint32_t fur, bool plush) {
    // All parts scale with len, but len is not the overall length: the nose reaches 0.53 len
    // forward and the tail 0.81 len back, so 0.1 gives a toy about 13 cm long.
    Sculpt s;
    const vec4 f = rgb(fur), pink = rgb(0xF5A3B5);
    ball(s, {0, len * 0.22f, 0}, len * 0.3f, f, {0.75f, 0.7f, 1.25f});
    ball(s, {0, len * 0.2f, len * 0.3f}, len * 0.16f, f, {0.9f, 0.85f, 1.3f});
    for (float side : {-1.0f, 1.0f}) {
        ball(s, {side * len * 0.11f, len * 0.36f, len * 0.24f}, len * 0.09f, f, {1.0f, 1.0f, 0.35f});
        ball(s, {side * len * 0.11f, len * 0.36f, len * 0.245f}, len * 0.065f, pink, {1.0f, 1.0f, 0.3f});
        ball(s, {side * len * 0.06f, len * 0.25f, len * 0.47f}, len * 0.025f, kDark);
    }
    ball(s, {0, len * 0.2f, len * 0.5f}, len * 0.03f, pink);
    // The tail: a drooping string.
    const vec3 base{0, len * 0.15f, -len * 0.36f};
    vec3 prev = base;
    for (int i = 1; i <= 4; ++i) {
        const float t = static_cast<float>(i) / 4.0f;
        const vec3 p = base + vec3(std::sin(t * 3.0f) * len * 0.12f, -t * len * 0.13f, -t * len * 0.45f);
        const vec3 d = p - prev;
        // A cylinder stands along y, so it is first laid along z, then aimed along the segment and
        // centred between its ends. The extra tenth of length makes neighbours overlap and closes
        // the gaps at the bends.
        s.add(mesh::cylinder(len * (plush ? 0.03f : 0.015f), glm::length(d) * 1.1f, 5),
              T((p + prev) * 0.5f) * aim(d) * Rx(90.0f), pink);
        prev = p;
    }
    if (plush) {  // a stitched tummy patch and a bow
        ball(s, {0, len * 0.12f, len * 0.05f}, len * 0.18f, rgb(0xF4EEE6), {1.0f, 0.5f, 1.2f});
        ball(s, {0, len * 0.33f, len * 0.14f}, len * 0.05f, rgb(0xE0457B), {2.0f, 1.0f, 0.6f});
    }
    return s.build();
}

Mesh squeakyDuck() {
    Sculpt s;
    const vec4 y = rgb(0xF6D33B);
    ball(s, {0, 0.045f, 0}, 0.06f, y, {1.0f, 0.75f, 1.25f});
    ball(s, {0, 0.1f, 0.04f}, 0.038f, y);
    // The scale acts before the turn, while the beak still points up. The squeezed z axis becomes
    // the vertical one after the 90 degrees, so the beak ends up flat and wide, pointing to +z.
    s.add(mesh::cone(0.018f, 0.03f, 6), T({0, 0.095f, 0.085f}) * Rx(90.0f) * S({1.0f, 1.0f, 0.5f}),
          rgb(0xF29B38));
    for (float side : {-1.0f, 1.0f}) ball(s, {side * 0.018f, 0.112f, 0.07f}, 0.006f, kDark);
    s.add(mesh::cone(0.02f, 0.03f, 4), T({0, 0.07f, -0.07f}) * Rx(-60.0f), y);
    return s.build();
}

Mesh squeakyBone() {
    Sculpt s;
    const vec4 c = rgb(0xF29CB8);
    // The shaft is laid along x. The four end balls are centred at their own radius, so the bone
    // rests on them while the shaft stays 4 mm off the ground.
    s.add(mesh::capsule(0.018f, 0.12f, 8, 2), T({0, 0.022f, 0}) * Rz(90.0f), c);
    for (float x : {-0.065f, 0.065f})
        for (float z : {-0.018f, 0.018f}) ball(s, {x, 0.024f, z}, 0.024f, c);
    return s.build();
}

Mesh yarnBall() {
    Sculpt s;
    ball(s, {0, 0.05f, 0}, 0.05f, rgb(0xE0457B));
    // The strands have the ball's own radius, so half of their thickness stands out of the
    // surface. They share a tilt and differ only by turns of 60 degrees.
    for (int i = 0; i < 3; ++i)
        s.add(mesh::torus(0.05f, 0.004f, 14, 4),
              T({0, 0.05f, 0}) * Ry(static_cast<float>(i) * 60.0f) * Rx(70.0f), rgb(0xC8306A));
    return s.build();
}

// ---- people ----

struct Look {
    // The table fills these by position, so the order matters: two swapped colours still compile.
    // Colours are 0xRRGGBB. The skirt has no colour of its own and takes that of the trousers.
    uint32_t shirt, trousers, hair, skin, shoes;
    bool skirt, longHair;
};

// A standing figure in one rigid mesh, without joints to pose. The feet are at the origin, the
// face looks to +z and the hair ends at about 1.82 m.
Mesh person(const Look& l) {
    Sculpt s;
    const vec4 shirt = rgb(l.shirt), trousers = rgb(l.trousers), hair = rgb(l.hair), skin = rgb(l.skin),
               shoes = rgb(l.shoes);
    for (float x : {-0.1f, 0.1f}) {
        s.add(mesh::capsule(0.075f, 0.86f, 8, 2), T({x, 0.45f, 0}), trousers);
        ball(s, {x, 0.05f, 0.04f}, 0.07f, shoes, {1.0f, 0.6f, 1.5f});
    }
    if (l.skirt) s.add(lathe({{0.16f, 0.95f}, {0.3f, 0.5f}}, 12, true, true), mat4(1.0f), trousers);
    s.add(mesh::capsule(0.2f, 0.66f, 10, 3), T({0, 1.16f, 0}) * S({1.0f, 1.0f, 0.7f}), shirt);
    for (float side : {-1.0f, 1.0f}) {
        // Turning by the side's own sign leans the shoulders in and the wrists out. The lower end
        // lands near x = 0.3, y = 0.83, which is where the hand on the next line is placed; change
        // the angle and the hand must move too.
        s.add(mesh::capsule(0.055f, 0.6f, 8, 2), T({side * 0.25f, 1.13f, 0}) * Rz(side * 10.0f), shirt);
        ball(s, {side * 0.3f, 0.82f, 0}, 0.055f, skin);
    }
    cyl(s, {0, 1.42f, 0}, 0.06f, 0.1f, skin, 8);
    ball(s, {0, 1.62f, 0}, 0.15f, skin, {1.0f, 1.08f, 1.0f});
    // Slightly wider than the head but flattened, raised by 0.08 and set back, so it covers the
    // crown and leaves the eyes and face in front of it.
    ball(s, {0, 1.7f, -0.015f}, 0.155f, hair, {1.04f, 0.8f, 1.04f});
    if (l.longHair)
        s.add(mesh::capsule(0.12f, 0.4f, 8, 2), T({0, 1.5f, -0.09f}) * S({1.2f, 1.0f, 0.6f}), hair);
    for (float side : {-1.0f, 1.0f}) ball(s, {side * 0.05f, 1.64f, 0.135f}, 0.018f, kDark);
    ball(s, {0, 1.6f, 0.15f}, 0.02f, skin * 0.95f);
    box(s, {0, 1.55f, 0.14f}, {0.06f, 0.012f, 0.01f}, rgb(0xB0413E));  // smile
    ball(s, {-0.08f, 1.57f, 0.12f}, 0.02f, rgb(0xF5A3A3), {1.0f, 0.7f, 0.4f});
    ball(s, {0.08f, 1.57f, 0.12f}, 0.02f, rgb(0xF5A3A3), {1.0f, 0.7f, 0.4f});
    return s.build();
}

// ---- balloons ----

Mesh balloon(uint32_t colour) {
    // The origin is at the knot, below the body, so a balloon turns about the point where its
    // string is tied.
    Sculpt s;
    const vec4 c = rgb(colour);
    ball(s, {0, 0.19f, 0}, 0.15f, c, {1.0f, 1.2f, 1.0f}, 2);
    s.add(mesh::cone(0.02f, 0.03f, 6), T({0, 0.015f, 0}) * Rx(180.0f), c * 0.85f);
    ball(s, {-0.05f, 0.26f, 0.11f}, 0.025f, vec4(1.0f), {1.0f, 1.5f, 0.5f});  // shine
    return s.build();
}

Mesh balloonString() {
    Sculpt s;
    vec3 prev{0, 0, 0};
    // Eight pieces run from the origin down to y = -1. The sideways sway is zero at the start, so
    // the top stays at the origin and joins the knot of a balloon placed at the same point. Each
    // piece is 5 percent too long to close the bends.
    for (int i = 1; i <= 8; ++i) {
        const float t = static_cast<float>(i) / 8.0f;
        const vec3 p{0.04f * std::sin(t * 9.0f), -t * 1.0f, 0.03f * std::sin(t * 5.0f)};
        const vec3 d = p - prev;
        s.add(mesh::cylinder(0.003f, glm::length(d) * 1.05f, 4), T((p + prev) * 0.5f) * aim(d) * Rx(90.0f),
              kWhite);
        prev = p;
    }
    return s.build();
}

// ---- garden ----

Mesh tree() {
    Sculpt s;
    s.add(lathe({{0.1f, 1.6f}, {0.14f, 0.3f}, {0.2f, 0.0f}}, 8, true, true), mat4(1.0f), rgb(0x8A5A34));
    // Blob radii shrink from 0.6 to 0.4 in the order listed, so reordering the entries changes the
    // crown's shape as well as its colours. The first reaches down to 1.5 and hides the end of the
    // trunk at 1.6.
    const vec3 blobs[5] = {
        {0, 2.1f, 0}, {0.5f, 1.8f, 0.2f}, {-0.45f, 1.85f, -0.1f}, {0.1f, 2.5f, -0.2f}, {-0.1f, 1.75f, 0.45f}};
    for (int i = 0; i < 5; ++i)
        ball(s, blobs[i], 0.6f - 0.05f * static_cast<float>(i), i % 2 ? rgb(0x5FA84A) : rgb(0x4E9A42),
             vec3(1.0f), 1);
    for (vec3 p : {vec3(0.4f, 2.0f, 0.55f), vec3(-0.5f, 2.2f, 0.3f), vec3(0.2f, 1.6f, 0.6f)})
        ball(s, p, 0.05f, rgb(0xE84B4B));
    return s.build();
}

Mesh bush() {
    Sculpt s;
    // All four balls have radius 0.32, and three centres are lower than that, so the bush dips up
    // to 4 cm below y = 0 and shows no gap on the ground.
    const vec3 blobs[4] = {{0, 0.35f, 0}, {0.3f, 0.28f, 0.1f}, {-0.28f, 0.3f, -0.05f}, {0.05f, 0.28f, 0.3f}};
    for (int i = 0; i < 4; ++i)
        ball(s, blobs[i], 0.32f, i % 2 ? rgb(0x5FA84A) : rgb(0x6DB556), vec3(1.0f), 1);
    for (vec3 p : {vec3(0.2f, 0.55f, 0.2f), vec3(-0.25f, 0.5f, 0.2f), vec3(0.35f, 0.35f, 0.35f)})
        ball(s, p, 0.04f, rgb(0xF6A8C0));
    return s.build();
}

Mesh fence() {
    // Two metres of picket fence along x.
    Sculpt s;
    for (int i = 0; i < 10; ++i) {
        // Pickets go from -0.9 to 0.9 in steps of 0.2 while the rails reach 1 m each way. A second
        // section placed 2 m along therefore starts at 1.1 and keeps the same spacing.
        const float x = -0.9f + 0.2f * static_cast<float>(i);
        block(s, x, 0, 0, {0.1f, 0.85f, 0.03f}, kWhite);
        s.add(mesh::cone(0.07f, 0.1f, 4), T({x, 0.9f, 0}) * Ry(45.0f) * S({1.0f, 1.0f, 0.3f}), kWhite);
    }
    for (float y : {0.25f, 0.65f}) box(s, {0, y, -0.03f}, {2.0f, 0.06f, 0.03f}, rgb(0xE8E4DA));
    return s.build();
}

Mesh slide(uint32_t chuteColour = 0xF6C33B) {
    // Ladder at the back (z < 0), the chute down to the front.
    Sculpt s;
    const vec4 frame = rgb(0x4B8DE8), chute = rgb(chuteColour), steps = rgb(0xE84B4B);
    for (float x : {-0.25f, 0.25f}) box(s, {x, 0.8f, -0.9f}, {0.06f, 1.6f, 0.06f}, frame);
    for (int i = 0; i < 5; ++i)
        box(s, {0, 0.3f + 0.3f * static_cast<float>(i), -0.9f}, {0.5f, 0.04f, 0.08f}, steps);
    box(s, {0, 1.5f, -0.75f}, {0.56f, 0.06f, 0.36f}, frame);
    for (float x : {-0.27f, 0.27f}) box(s, {x, 1.75f, -0.75f}, {0.04f, 0.45f, 0.04f}, frame);
    for (float x : {-0.27f, 0.27f}) box(s, {x, 1.95f, -0.75f}, {0.04f, 0.04f, 0.36f}, frame);
    // The chute is the long side of a triangle 1.5 high and 1.9 deep: about 2.42 m at 38.3
    // degrees. Centred at (0.78, 0.37), it falls from y = 1.53 at z = -0.58, the front of the
    // platform, to 0.03 at z = 1.32. These numbers repeat in the centre and must change with it.
    const float len = std::sqrt(1.5f * 1.5f + 1.9f * 1.9f);
    const float angle = glm::degrees(std::atan2(1.5f, 1.9f));
    const mat4 ramp = T({0, 0.78f, 0.37f}) * Rx(angle);
    box(s, {0, 0, 0}, {0.5f, 0.04f, len}, chute, ramp);
    // The sides take the ramp's frame, so their 0.06 is measured from the slanted chute, not
    // straight up.
    for (float x : {-0.26f, 0.26f}) box(s, {x, 0.06f, 0}, {0.04f, 0.12f, len}, chute * 0.9f, ramp);
    for (float x : {-0.25f, 0.25f}) box(s, {x, 0.35f, 0.9f}, {0.06f, 0.7f, 0.06f}, frame);
    return s.build();
}

Mesh trampolineGround() {
    // Sunk into the lawn: a padded rim a hand above the grass around a black bed.
    Sculpt s;
    cyl(s, {0, 0, 0}, 0.78f, 0.03f, rgb(0x3E7A3A), 24);  // the cut edge of the turf
    s.add(mesh::torus(0.72f, 0.06f, 24, 6), T({0, 0.08f, 0}), rgb(0x4B8DE8));
    // The bed is wider than the inner edge of the rim, 0.7 against 0.66, so its border is hidden
    // inside the padding.
    s.add(mesh::cylinder(0.7f, 0.02f, 24), T({0, 0.09f, 0}), rgb(0x2E2D33));
    for (int i = 0; i < 12; ++i) {
        const float a = static_cast<float>(i) / 12.0f * 2.0f * kPi;
        box(s, {std::sin(a) * 0.72f, 0.1f, std::cos(a) * 0.72f}, {0.08f, 0.04f, 0.08f},
            i % 2 ? rgb(0xF6D33B) : rgb(0xE84B4B));
    }
    return s.build();
}

// The pole is 2.6 high, like the poles of the horses. Everything is centred on the y axis, so the
// base can turn without wobbling.
Mesh carouselBase() {
    Sculpt s;
    s.add(mesh::cylinder(2.2f, 0.08f, 28), T({0, 0.04f, 0}), rgb(0xE9D9B8));
    s.add(mesh::torus(2.2f, 0.05f, 28, 6), T({0, 0.06f, 0}), rgb(0xE84B4B));
    cyl(s, {0, 0, 0}, 0.12f, 2.6f, rgb(0xF6D33B), 12);
    return s.build();
}

// Shares its origin with carouselBase: both placed at the same point put the roof over the pole,
// with no offset to add.
Mesh carouselRoof() {
    Sculpt s;
    for (int i = 0; i < 12; ++i) {
        const float a = (static_cast<float>(i) + 0.5f) / 12.0f * 360.0f;
        s.add(mesh::cone(1.2f, 0.9f, 3), T({0, 2.6f, 0}) * Ry(a) * T({0, 0, 1.1f}) * S({0.55f, 1.0f, 1.0f}),
              i % 2 ? rgb(0xF7F5EF) : rgb(0xE84B4B));
    }
    s.add(mesh::cone(2.5f, 0.9f, 12), T({0, 2.6f, 0}), rgb(0xE84B4B));
    ball(s, {0, 3.6f, 0}, 0.15f, rgb(0xF6D33B));
    for (int i = 0; i < 12; ++i) {
        // The lamps sit at multiples of 30 degrees, while the panels above are turned by half a
        // step, so each lamp falls between two panels.
        const float a = static_cast<float>(i) / 12.0f * 2.0f * kPi;
        ball(s, {std::sin(a) * 2.45f, 2.55f, std::cos(a) * 2.45f}, 0.06f, rgb(0xFFF2A8));
    }
    return s.build();
}

Mesh carouselHorse(uint32_t colour) {
    // A horse on its pole, facing along the turn.
    Sculpt s;
    const vec4 c = rgb(colour), mane = rgb(0xF7F5EF), gold = rgb(0xF6D33B);
    // The pole goes through the origin and the horse hangs on it: the legs end at 0.27, well above
    // the platform's surface at 0.08. Raising the object lifts the pole as well.
    cyl(s, {0, 0, 0}, 0.03f, 2.6f, gold, 8);
    ball(s, {0, 0.75f, 0}, 0.22f, c, {0.8f, 0.8f, 1.6f});
    ball(s, {0, 1.0f, 0.32f}, 0.12f, c, {0.8f, 1.0f, 1.3f});
    box(s, {0, 0.93f, 0.22f}, {0.08f, 0.2f, 0.12f}, mane);
    for (float x : {-0.1f, 0.1f})
        for (float z : {-0.2f, 0.2f}) box(s, {x, 0.45f, z}, {0.06f, 0.36f, 0.06f}, c * 0.85f);
    box(s, {0, 0.96f, -0.05f}, {0.3f, 0.04f, 0.3f}, rgb(0xE84B4B));  // saddle
    return s.build();
}

Mesh kennel() {
    Sculpt s;
    const vec4 wood = rgb(0xC0643C), roof = rgb(0x7A4A2A);
    block(s, 0, 0, 0, {0.9f, 0.6f, 1.0f}, wood);
    // The doorway is a dark panel on the front wall, not a hole. Its centre is 1 mm ahead of the
    // wall's face at z = 0.5, which keeps it visible.
    box(s, {0, 0.25f, 0.501f}, {0.36f, 0.42f, 0.01f}, kDark);
    // The slabs tilt down and outwards by 38 degrees. Their inner ends pass the middle by about 1
    // cm at y = 0.97, which closes the ridge, and the outer ends reach 0.47, beyond the walls at
    // 0.45.
    for (float side : {-1.0f, 1.0f})
        s.add(mesh::box({0.62f, 0.05f, 1.1f}), T({side * 0.23f, 0.78f, 0}) * Rz(side * -38.0f), roof);
    box(s, {0, 0.7f, 0.52f}, {0.3f, 0.08f, 0.02f}, rgb(0xF6D33B));
    return s.build();
}

Mesh gardenTable() {
    Sculpt s;
    cyl(s, {0, 0.7f, 0}, 0.55f, 0.04f, kWhite, 20);
    cyl(s, {0, 0, 0}, 0.04f, 0.7f, kMetal, 8);
    cyl(s, {0, 0, 0}, 0.3f, 0.03f, kMetal, 12);
    return s.build();
}

Mesh gardenChair() {
    Sculpt s;
    block(s, 0, 0.42f, 0, {0.42f, 0.04f, 0.42f}, kWhite);
    box(s, {0, 0.68f, -0.2f}, {0.42f, 0.5f, 0.04f}, kWhite);
    for (float x : {-0.18f, 0.18f})
        for (float z : {-0.18f, 0.18f}) block(s, x, 0, z, {0.04f, 0.42f, 0.04f}, kWhite);
    return s.build();
}

Mesh parasol() {
    Sculpt s;
    cyl(s, {0, 0, 0}, 0.025f, 2.2f, kWhite, 6);
    // Panels are 45 degrees apart. The two colours alternate by index, so the number of panels
    // must stay even or two of the same colour would meet.
    for (int i = 0; i < 8; ++i)
        s.add(mesh::cone(1.3f, 0.35f, 3),
              T({0, 2.05f, 0}) * Ry(static_cast<float>(i) * 45.0f + 22.5f) * T({0, 0, 0.2f}) *
                  S({0.45f, 1.0f, 1.0f}),
              i % 2 ? rgb(0xF7F5EF) : rgb(0x5CC46A));
    return s.build();
}

Mesh trampoline() {
    Sculpt s;
    s.add(mesh::torus(0.75f, 0.05f, 24, 6), T({0, 0.5f, 0}), rgb(0x4B8DE8));
    s.add(mesh::cylinder(0.72f, 0.02f, 24), T({0, 0.48f, 0}), rgb(0x2E2D33));
    // The legs stand at 0.72, under the rim's tube, and are as high as its centre, 0.5, so their
    // upper ends disappear inside it.
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) / 6.0f * 2.0f * kPi;
        cyl(s, {std::sin(a) * 0.72f, 0, std::cos(a) * 0.72f}, 0.03f, 0.5f, kMetal, 6);
    }
    return s.build();
}

Mesh beachBall() {
    Sculpt s;
    const uint32_t cols[6] = {0xE84B4B, 0xF7F5EF, 0x4B8DE8, 0xF7F5EF, 0xF6D33B, 0xF7F5EF};
    Mesh sph = mesh::sphere(0.15f, 12, 8);
    // Colour the segments around y.
    for (Vertex& v : sph.vertices) {
        // The angle becomes 0 to a full turn and is cut into six sectors: a point on +x gives 1.5
        // pi, then 4.5, and so colour 4. Exactly one full turn would give 6, one past the end of
        // the array; the remainder brings it back to 0.
        const float a = std::atan2(v.position.x, v.position.z) + kPi;
        v.color = rgb(cols[static_cast<int>(a / (2.0f * kPi) * 6.0f) % 6]);
    }
    // Added without a colour so that the colours just written to the vertices are kept. The lift
    // by one radius sets the ball on the ground.
    s.add(mesh::flatShaded(sph), T({0, 0.15f, 0}));
    return s.build();
}

using Maker = std::function<Mesh()>;

// Filled on the first call and not changed afterwards. A maker that takes arguments needs a lambda
// to fix them, and slide needs one even for its default, because a default argument is not part of
// the function's type. Keys must be unique: a repeated one compiles and one of the two entries is
// silently dropped.
const std::map<std::string, Maker>& makers() {
    static const std::map<std::string, Maker> m = {
        {"floor_tile", floorTile},
        {"wall", wall},
        {"wall_window", wallWindow},
        {"wall_door", wallDoor},
        {"door_frame", doorFrame},
        {"door", door},
        {"window", windowProp},
        {"carpet_rect", carpetRect},
        {"carpet_round", carpetRound},
        {"armchair", [] { return armchair(0x3FA39A, 0x5FC0B5); }},
        {"armchair_1", [] { return armchair(0xE2A33A, 0xF2C45E); }},
        {"couch", [] { return couch(0xE0706A, 0xF0948C); }},
        {"couch_1", [] { return couch(0x5E8FD0, 0x7FA8E0); }},
        {"table", table},
        {"coffee_table", coffeeTable},
        {"chair", chair},
        {"bed", bed},
        {"shelf", shelf},
        {"bookcase", bookcase},
        {"kitchen_counter", kitchenCounter},
        {"fridge", fridge},
        {"plant", plant},
        {"lamp", lamp},
        {"table_lamp", tableLamp},
        {"tv", [] { return television(false); }},
        {"tv_broken", [] { return television(true); }},
        {"tv_stand", tvStand},
        {"trash_can", trashCan},
        {"cardboard_box", cardboardBox},
        {"plate_food", plateFood},
        {"fish", [] { return fish(0.26f, 0x8FB6D9); }},
        {"sausage", sausage},
        {"cake", cake},
        {"milk_bowl", milkBowl},
        {"chicken_leg", chickenLeg},
        {"cheese", cheese},
        {"donut", donut},
        {"cupcake", cupcake},
        {"mouse_toy", [] { return toyMouse(0.1f, 0x9A9AA2, false); }},
        {"mouse_giant", [] { return toyMouse(0.36f, 0xA88F78, true); }},
        {"squeaky_duck", squeakyDuck},
        {"squeaky_bone", squeakyBone},
        {"yarn_ball", yarnBall},
        {"person_0",
         [] {
             return person({0x4B8DE8, 0x3A3D55, 0x5A3A22, 0xF2C9A6, 0x2E2D33, false, false});
         }},
        {"person_1",
         [] {
             return person({0xE84B4B, 0x2E4A6E, 0xE0B04A, 0xE8B48A, 0x6B3F2A, false, true});
         }},
        {"person_2",
         [] {
             return person({0x5CC46A, 0x6B4A33, 0x2E2A28, 0xB07850, 0x2E2D33, false, false});
         }},
        {"person_3",
         [] {
             // The only entry with a skirt, so its second colour shows on the skirt as well as on
             // the legs.
             return person({0xF29CB8, 0x7A4FB0, 0xC8643C, 0xF6D2B5, 0xE84B4B, true, true});
         }},
        {"balloon_0", [] { return balloon(0xE84B4B); }},
        {"balloon_1", [] { return balloon(0x4B8DE8); }},
        {"balloon_2", [] { return balloon(0xF6D33B); }},
        {"balloon_3", [] { return balloon(0x5CC46A); }},
        {"balloon_string", balloonString},
        {"tree", tree},
        {"bush", bush},
        {"fence", fence},
        {"slide", [] { return slide(); }},
        {"slide_yellow", [] { return slide(0xF6C33B); }},
        {"slide_orange", [] { return slide(0xF08A3C); }},
        {"slide_blue", [] { return slide(0x4B8DE8); }},
        {"slide_green", [] { return slide(0x5CC46A); }},
        {"trampoline_ground", trampolineGround},
        {"carousel_base", carouselBase},
        {"carousel_roof", carouselRoof},
        {"carousel_horse_0", [] { return carouselHorse(0xF7F5EF); }},
        {"carousel_horse_1", [] { return carouselHorse(0x8A5A34); }},
        {"carousel_horse_2", [] { return carouselHorse(0x2E2D33); }},
        {"carousel_horse_3", [] { return carouselHorse(0xC9A26B); }},
        {"kennel", kennel},
        {"garden_table", gardenTable},
        {"garden_chair", gardenChair},
        {"parasol", parasol},
        {"trampoline", trampoline},
        {"ball", beachBall},
    };
    return m;
}

}  // namespace

const std::vector<std::string>& names() {
    // Copied from the table once, in the map's alphabetical order. The reference stays valid for
    // the rest of the program, so callers may keep it.
    static const std::vector<std::string> n = [] {
        std::vector<std::string> out;
        for (auto& [k, v] : makers()) out.push_back(k);
        return out;
    }();
    return n;
}

// Tells whether make would find the name, without building the mesh or raising an exception.
bool known(const std::string& name) {
    return makers().count(name) > 0;
}

// Runs the maker on each call and keeps no copy, so the caller owns a fresh Mesh it may change
// freely, and repeated calls pay for the whole build again. An unknown name throws
// std::out_of_range with the name in the message.
Mesh make(const std::string& name) {
    auto it = makers().find(name);
    if (it == makers().end()) throw std::out_of_range("no prop \"" + name + "\"");
    return it->second();
}

}  // namespace hc::content::props
