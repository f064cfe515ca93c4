/*
 * Makes office meshes by piling coloured boxes, cylinders, balls and other simple shapes into a
 * Sculpt and building one Mesh from it. Each maker stands alone; makers() joins them to their
 * names, and names() and make() both read that table, so a new mesh needs a function and one table
 * row. Nothing is cached: each make() call builds the mesh again.
 */
#include "content/models/office.hpp"

#include <functional>
#include <map>
#include <stdexcept>

#include "content/models/shape.hpp"

namespace hc::content::office {

namespace {

using namespace shape;

// `size` is the full extent, not half: the desk top at y 0.72 and 0.04 high reaches from 0.70 to
// 0.74.
void box(Sculpt& s, const vec3& centre, const vec3& size, const vec4& colour) {
    s.add(mesh::box(size), T(centre), colour);
}
// `base` is the centre of the bottom, so the cylinder, which is made around its own middle, is
// lifted by half its height: the chair's column from 0.05 with height 0.38 ends at 0.43.
void cyl(Sculpt& s, const vec3& base, float r, float h, const vec4& colour, int seg = 10) {
    s.add(mesh::cylinder(r, h, seg), T(base + vec3(0, h * 0.5f, 0)), colour);
}
// The squash is applied before the move, so it flattens the ball about its own centre and leaves
// `c` where it is.
void ball(Sculpt& s, const vec3& c, float r, const vec4& colour, const vec3& squash = vec3(1.0f)) {
    s.add(mesh::icosphere(r, 1), T(c) * S(squash), colour);
}

const vec4 kDeskTop = rgb(0xE9DCC6), kDeskFrame = rgb(0x6E737C), kPlastic = rgb(0xE7E9EC),
           kDark = rgb(0x2E2D33), kScreen = rgb(0x3F6FA8), kMetal = rgb(0xB8BEC8), kCardboard = rgb(0xC89B62);

Mesh desk() {
    Sculpt s;
    box(s, {0, 0.72f, 0}, {1.4f, 0.04f, 0.75f}, kDeskTop);
    for (float x : {-0.66f, 0.66f}) box(s, {x, 0.35f, 0}, {0.05f, 0.7f, 0.68f}, kDeskFrame);
    // The drawer block tops out at 0.69, just under the desk top, and its front is at z 0.33; the
    // handles at 0.34 stand clear of it.
    box(s, {0.42f, 0.38f, 0.02f}, {0.42f, 0.62f, 0.62f}, kDeskFrame * 1.1f);
    for (float y : {0.22f, 0.42f, 0.6f}) box(s, {0.42f, y, 0.34f}, {0.3f, 0.02f, 0.01f}, kMetal);
    box(s, {0, 0.45f, -0.32f}, {1.3f, 0.5f, 0.02f}, kDeskFrame);  // modesty panel
    return s.build();
}

Mesh chair() {
    Sculpt s;
    const vec4 fabric = rgb(0x2F5D8C);
    for (int i = 0; i < 5; ++i) {
        const float a = static_cast<float>(i) * 72.0f;
        // The foot is moved out along z and then turned, so the five spread from the centre, 72
        // degrees apart. The caster's centre gets the same turn to stay at the foot's end, and
        // with radius 0.03 at height 0.03 it touches the floor.
        s.add(mesh::box({0.05f, 0.04f, 0.3f}), Ry(a) * T({0, 0.05f, 0.15f}), kDark);
        ball(s, vec3(Ry(a) * glm::vec4(0, 0.03f, 0.29f, 1)), 0.03f, kDark);
    }
    cyl(s, {0, 0.05f, 0}, 0.03f, 0.38f, kMetal, 8);
    box(s, {0, 0.46f, 0}, {0.5f, 0.08f, 0.48f}, fabric);
    box(s, {0, 0.78f, -0.23f}, {0.46f, 0.5f, 0.07f}, fabric);
    for (float x : {-0.24f, 0.24f}) box(s, {x, 0.6f, 0}, {0.04f, 0.04f, 0.32f}, kDark);
    return s.build();
}

Mesh monitor() {
    Sculpt s;
    box(s, {0, 0.01f, 0}, {0.22f, 0.02f, 0.16f}, kDark);
    box(s, {0, 0.12f, -0.02f}, {0.04f, 0.2f, 0.03f}, kDark);
    box(s, {0, 0.29f, 0}, {0.5f, 0.32f, 0.04f}, kDark);
    // Layers step forward so that no two front faces share a plane and flicker: the case ends at z
    // 0.02, the screen at 0.0235 and the windows on it at 0.0255.
    box(s, {0, 0.295f, 0.021f}, {0.46f, 0.28f, 0.005f}, kScreen);
    box(s, {-0.1f, 0.33f, 0.024f}, {0.18f, 0.03f, 0.003f}, rgb(0xF2F2F2));  // a window on the screen
    box(s, {0.08f, 0.26f, 0.024f}, {0.16f, 0.1f, 0.003f}, rgb(0xF2C94C));
    return s.build();
}

Mesh keyboard() {
    Sculpt s;
    box(s, {0, 0.012f, 0}, {0.42f, 0.024f, 0.14f}, kPlastic);
    for (int r = 0; r < 3; ++r)
        box(s, {0, 0.026f, -0.04f + 0.04f * static_cast<float>(r)}, {0.38f, 0.006f, 0.03f}, kDark * 1.6f);
    return s.build();
}

Mesh mug() {
    Sculpt s;
    cyl(s, {0, 0, 0}, 0.04f, 0.1f, rgb(0xE84B4B), 10);
    s.add(mesh::torus(0.03f, 0.008f, 10, 4), T({0.045f, 0.05f, 0}) * Rx(90.0f), rgb(0xE84B4B));
    return s.build();
}

Mesh printer() {
    Sculpt s;
    box(s, {0, 0.3f, 0}, {0.7f, 0.6f, 0.6f}, kPlastic * 0.92f);
    for (float y : {0.15f, 0.42f}) box(s, {0, y, 0.301f}, {0.6f, 0.2f, 0.01f}, kPlastic);
    box(s, {0, 0.8f, 0}, {0.7f, 0.4f, 0.6f}, kPlastic);
    box(s, {0, 1.01f, -0.02f}, {0.66f, 0.03f, 0.5f}, kDark);             // the lid
    box(s, {0.22f, 0.96f, 0.27f}, {0.18f, 0.06f, 0.08f}, kDark * 1.5f);  // control panel
    box(s, {0.2f, 0.97f, 0.31f}, {0.04f, 0.02f, 0.01f}, rgb(0x5CC46A));
    box(s, {-0.1f, 0.68f, 0.33f}, {0.36f, 0.02f, 0.12f}, rgb(0xF7F5EF));  // paper out
    return s.build();
}

Mesh waterCooler() {
    Sculpt s;
    box(s, {0, 0.45f, 0}, {0.32f, 0.9f, 0.32f}, kPlastic);
    box(s, {0, 0.6f, 0.162f}, {0.2f, 0.12f, 0.01f}, kDark * 1.4f);
    for (float x : {-0.05f, 0.05f})
        box(s, {x, 0.62f, 0.18f}, {0.03f, 0.04f, 0.04f}, x < 0 ? rgb(0x4B8DE8) : rgb(0xE84B4B));
    box(s, {0, 0.92f, 0}, {0.3f, 0.04f, 0.3f}, kPlastic * 0.9f);
    return s.build();
}

Mesh waterBottle() {
    Sculpt s;
    // The profile is pairs of radius and height, listed from top to bottom; the bottle is widest,
    // 0.14, between heights 0.3 and 0.06.
    s.add(lathe({{0.05f, 0.4f}, {0.06f, 0.38f}, {0.14f, 0.3f}, {0.14f, 0.06f}, {0.06f, 0.02f}, {0.04f, 0.0f}},
                14),
          mat4(1.0f), rgb(0x9FD3F2));
    return s.build();
}

Mesh filingCabinet() {
    Sculpt s;
    box(s, {0, 0.55f, 0}, {0.5f, 1.1f, 0.6f}, kMetal * 0.9f);
    for (int i = 0; i < 4; ++i) {
        // Drawer centres come out at 0.16, 0.42, 0.68 and 0.94; fronts 0.24 tall at a step of 0.26
        // leave gaps of 0.02.
        const float y = 0.16f + 0.26f * static_cast<float>(i);
        box(s, {0, y, 0.301f}, {0.46f, 0.24f, 0.01f}, kMetal);
        box(s, {0, y + 0.05f, 0.31f}, {0.12f, 0.02f, 0.02f}, kDark);
    }
    return s.build();
}

Mesh storageRack() {
    Sculpt s;
    const vec4 frame = rgb(0x3C6E8F), board = rgb(0xD9A441);
    for (float x : {-0.97f, 0.97f})
        for (float z : {-0.27f, 0.27f}) box(s, {x, 1.0f, z}, {0.06f, 2.0f, 0.06f}, frame);
    // The boards are 0.04 thick, so goods rest at 0.10, 0.80 and 1.50. The stored boxes are 0.3
    // high and have their centres 0.15 above those levels.
    for (float y : {0.08f, 0.78f, 1.48f}) box(s, {0, y, 0}, {2.0f, 0.04f, 0.6f}, board);
    // A few boxes already stored.
    box(s, {-0.6f, 0.95f, 0}, {0.5f, 0.3f, 0.4f}, kCardboard);
    box(s, {0.5f, 1.65f, 0.02f}, {0.6f, 0.3f, 0.45f}, kCardboard * 0.9f);
    box(s, {0.2f, 0.25f, 0}, {0.7f, 0.3f, 0.45f}, kCardboard);
    return s.build();
}

Mesh whiteboard() {
    Sculpt s;
    box(s, {0, 1.25f, 0}, {1.6f, 0.9f, 0.04f}, rgb(0xF7F7F7));
    box(s, {0, 1.25f, -0.025f}, {1.66f, 0.96f, 0.02f}, kMetal);
    for (float x : {-0.75f, 0.75f}) {
        box(s, {x, 0.4f, -0.05f}, {0.04f, 0.8f, 0.04f}, kMetal);
        box(s, {x, 0.02f, -0.05f}, {0.06f, 0.04f, 0.5f}, kMetal);
    }
    // A chart on the board.
    const vec4 bars[] = {rgb(0x4B8DE8), rgb(0x5CC46A), rgb(0xE84B4B), rgb(0xF2C94C)};
    for (int i = 0; i < 4; ++i) {
        // (i * 7) % 4 gives 0, 3, 2, 1, so the bars are 0.15, 0.51, 0.39 and 0.27 high, and adding
        // half of h to 0.9 keeps their feet on one line.
        const float h = 0.15f + 0.12f * static_cast<float>((i * 7) % 4);
        box(s, {-0.45f + 0.22f * static_cast<float>(i), 0.9f + h * 0.5f, 0.025f}, {0.14f, h, 0.01f}, bars[i]);
    }
    box(s, {0.45f, 1.5f, 0.025f}, {0.5f, 0.03f, 0.01f}, kDark);
    box(s, {0.45f, 1.4f, 0.025f}, {0.4f, 0.03f, 0.01f}, kDark);
    return s.build();
}

Mesh deskFan() {
    Sculpt s;
    cyl(s, {0, 0, 0}, 0.09f, 0.03f, kPlastic, 12);
    cyl(s, {0, 0.03f, 0}, 0.015f, 0.2f, kPlastic, 6);
    s.add(mesh::torus(0.11f, 0.008f, 16, 4), T({0, 0.26f, 0.05f}) * Rx(90.0f), kMetal);
    ball(s, {0, 0.26f, 0.0f}, 0.04f, kPlastic);
    return s.build();
}

// The origin is the hub, so turning the object about z spins the blades in place. Each blade
// reaches 0.095 from the centre and clears the fan's ring, whose inner edge is at 0.102.
Mesh fanBlades() {
    Sculpt s;
    for (int i = 0; i < 3; ++i)
        s.add(mesh::box({0.04f, 0.09f, 0.005f}), Rz(static_cast<float>(i) * 120.0f) * T({0, 0.05f, 0}),
              rgb(0x4B8DE8));
    ball(s, {0, 0, 0}, 0.02f, kPlastic);
    return s.build();
}

Mesh globe() {
    Sculpt s;
    ball(s, {0, 0, 0}, 0.12f, rgb(0x4B8DE8));
    ball(s, {0.05f, 0.04f, 0.08f}, 0.06f, rgb(0x5CC46A), {1.2f, 0.8f, 0.6f});
    ball(s, {-0.07f, -0.03f, -0.06f}, 0.06f, rgb(0x5CC46A), {0.9f, 1.1f, 0.6f});
    return s.build();
}

Mesh globeStand() {
    Sculpt s;
    cyl(s, {0, 0, 0}, 0.08f, 0.03f, rgb(0x8A5A34), 12);
    cyl(s, {0, 0.03f, 0}, 0.012f, 0.06f, rgb(0xD9A441), 6);
    // The ring's inner edge at 0.127 leaves 0.007 around the globe's 0.12 radius, provided the
    // globe's centre is put at y 0.21 as well.
    s.add(mesh::torus(0.135f, 0.008f, 16, 4), T({0, 0.21f, 0}) * Rz(90.0f), rgb(0xD9A441));
    return s.build();
}

Mesh wallPicture() {
    Sculpt s;
    // The frame starts at z 0, so the origin lies on its back and the picture sits flush on a
    // wall.
    box(s, {0, 0, 0.01f}, {0.6f, 0.45f, 0.02f}, rgb(0x8A5A34));
    box(s, {0, 0, 0.021f}, {0.52f, 0.37f, 0.005f}, rgb(0xCFE3F0));
    ball(s, {0.12f, 0.08f, 0.025f}, 0.05f, rgb(0xF2C94C), {1, 1, 0.1f});
    s.add(mesh::cone(0.18f, 0.22f, 3), T({-0.08f, -0.18f, 0.025f}) * S({1, 1, 0.05f}), rgb(0x5CC46A));
    return s.build();
}

Mesh posterBoard() {
    Sculpt s;
    box(s, {0, 1.0f, 0}, {0.9f, 1.2f, 0.03f}, rgb(0xF2C94C));
    box(s, {0, 1.3f, 0.016f}, {0.7f, 0.22f, 0.005f}, rgb(0xE84B4B));
    ball(s, {0, 0.9f, 0.02f}, 0.22f, rgb(0xF7F5EF), {1, 1, 0.05f});
    ball(s, {-0.07f, 0.95f, 0.03f}, 0.03f, kDark, {1, 1, 0.2f});
    ball(s, {0.07f, 0.95f, 0.03f}, 0.03f, kDark, {1, 1, 0.2f});
    box(s, {0, 0.82f, 0.03f}, {0.16f, 0.03f, 0.005f}, kDark);
    box(s, {0, 0.2f, 0}, {0.05f, 0.4f, 0.05f}, kMetal);
    box(s, {0, 0.02f, 0}, {0.5f, 0.04f, 0.35f}, kMetal);
    return s.build();
}

Mesh flame() {
    Sculpt s;
    s.add(mesh::cone(0.16f, 0.4f, 7), T({0, 0.2f, 0}), rgb(0xF28A1C));
    s.add(mesh::cone(0.1f, 0.28f, 6), T({0.02f, 0.16f, 0.02f}), rgb(0xF2C94C));
    return s.build();
}

const std::map<std::string, std::function<Mesh()>>& makers() {
    static const std::map<std::string, std::function<Mesh()>> m = {
        {"office_desk", desk},
        {"office_chair", chair},
        {"office_monitor", monitor},
        {"office_keyboard", keyboard},
        {"office_mug", mug},
        {"office_printer", printer},
        {"water_cooler", waterCooler},
        {"water_bottle", waterBottle},
        {"filing_cabinet", filingCabinet},
        {"storage_rack", storageRack},
        {"whiteboard", whiteboard},
        {"desk_fan", deskFan},
        {"fan_blades", fanBlades},
        {"globe", globe},
        {"globe_stand", globeStand},
        {"wall_picture", wallPicture},
        {"poster_board", posterBoard},
        {"fire_flame", flame},
    };
    return m;
}

}  // namespace

const std::vector<std::string>& names() {
    static const std::vector<std::string> n = [] {
        std::vector<std::string> out;
        // A std::map iterates in key order, so the list is alphabetical whatever the order of the
        // rows in makers().
        for (auto& [k, v] : makers()) out.push_back(k);
        return out;
    }();
    return n;
}

Mesh make(const std::string& name) {
    auto it = makers().find(name);
    if (it == makers().end()) throw std::out_of_range("no office mesh \"" + name + "\"");
    return it->second();
}

}  // namespace hc::content::office
