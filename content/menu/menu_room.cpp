// {"expand": "menu_room"}: the warm living-room corner the menu cat lives in, the camera and
// its moves, and the care corner with five cat houses, the care cats, a food bowl and a bath.
#include <array>
#include <string>

#include "content/menu/menu_paths.hpp"
#include "content/menu/menu_scene.hpp"
#include "content/models/accessories.hpp"
#include "engine/scene/scene_loader.hpp"

namespace hc::content::menu {

namespace {

// Paths are made of object names, so a reference has to match the names given in expandMenuRoom
// letter for letter.
Json refTo(const std::string& path) {
    return Json{{"ref", path}};
}

Json mr(const std::string& mesh, const std::string& color, bool shadows = true, bool unlit = false) {
    Json m{{"type", "MeshRenderer"}, {"mesh", mesh}, {"material", {{"color", color}}}};
    if (unlit) m["material"]["unlit"] = true;
    if (!shadows) m["castShadows"] = false;
    return m;
}

// Builds a primitive shape in one flat colour. The position is the centre, so a box standing on
// the floor needs y at half its height: the cardboard box is 0.48 tall and sits at 0.24.
Json part(const std::string& name, std::array<float, 3> pos, std::array<float, 3> scale,
          const std::string& mesh, const std::string& color, std::array<float, 3> rot = {0, 0, 0}) {
    return Json{{"name", name},
                {"position", {pos[0], pos[1], pos[2]}},
                {"rotation", {rot[0], rot[1], rot[2]}},
                {"scale", {scale[0], scale[1], scale[2]}},
                {"components", Json::array({mr(mesh, color)})}};
}

// Unlike part(), this sets no scale or colour, and without a texture it writes no material key at
// all.
Json prop(const std::string& name, const std::string& mesh, std::array<float, 3> pos, float yaw = 0,
          const std::string& texture = "") {
    Json p{{"name", name},
           {"position", {pos[0], pos[1], pos[2]}},
           {"rotation", {0, yaw, 0}},
           {"components", Json::array({Json{{"type", "MeshRenderer"}, {"mesh", mesh}}})}};
    if (!texture.empty()) p["components"][0]["material"] = {{"mainTexture", texture}};
    return p;
}

// The children are moved in, and their positions count from the group's own place and yaw. The
// active key is written only to switch a group off.
Json group(const std::string& name, std::array<float, 3> pos, Json children, bool active = true,
           float yaw = 0) {
    Json g{{"name", name},
           {"position", {pos[0], pos[1], pos[2]}},
           {"rotation", {0, yaw, 0}},
           {"children", std::move(children)}};
    if (!active) g["active"] = false;
    return g;
}

// The five cat houses: a cardboard box, a wooden kennel, a knitted dome, a cat tree and a tent.
Json house(int i) {
    // Each house is built around its own origin at floor level with its door or pillow towards -z,
    // so that the five can take turns in one spot.
    Json c = Json::array();
    switch (i) {
        case 0:  // cardboard box with a round door and a flap
            c.push_back(part("Box", {0, 0.24f, 0}, {0.62f, 0.48f, 0.5f}, "box", "#c9995e"));
            c.push_back(part("Flap", {0, 0.5f, 0.18f}, {0.62f, 0.02f, 0.22f}, "box", "#b98a52", {-25, 0, 0}));
            // Turned 90 degrees about x, the flat cylinder becomes a disc facing along z. The
            // box's front is at -0.25, half its depth of 0.5, so a centre at -0.251 keeps the
            // disc's face in front of it.
            c.push_back(
                part("Door", {0, 0.2f, -0.251f}, {0.3f, 0.3f, 0.01f}, "cylinder", "#3b2a1e", {90, 0, 0}));
            c.push_back(part("Paw", {0.18f, 0.38f, -0.252f}, {0.08f, 0.08f, 0.01f}, "cylinder", "#e46a7e",
                             {90, 0, 0}));
            break;
        case 1:  // red wooden kennel with a pitched roof
            c.push_back(part("Walls", {0, 0.22f, 0}, {0.6f, 0.44f, 0.55f}, "box", "#c8553d"));
            // The two panels mirror each other in x and in tilt. Half a panel spans 0.2 * cos 38 =
            // 0.16 sideways, so from -0.17 and 0.17 their inner edges nearly meet at the ridge.
            c.push_back(
                part("RoofL", {-0.17f, 0.54f, 0}, {0.4f, 0.05f, 0.64f}, "box", "#5a3a2a", {0, 0, 38}));
            c.push_back(
                part("RoofR", {0.17f, 0.54f, 0}, {0.4f, 0.05f, 0.64f}, "box", "#5a3a2a", {0, 0, -38}));
            c.push_back(part("Door", {0, 0.17f, -0.276f}, {0.26f, 0.3f, 0.01f}, "box", "#2e1f16"));
            c.push_back(part("Sign", {0, 0.38f, -0.28f}, {0.22f, 0.07f, 0.01f}, "box", "#ffe39a"));
            break;
        case 2:  // knitted dome with a cushion in front
            // The centre is almost on the floor, so the sphere's lower half sinks below it and the
            // upper half forms the dome.
            c.push_back(part("Dome", {0, 0.02f, 0}, {0.66f, 0.62f, 0.66f}, "sphere", "#8fb6d9"));
            c.push_back(part("Stripe", {0, 0.18f, 0}, {0.68f, 0.06f, 0.68f}, "cylinder", "#f3d9b1"));
            c.push_back(
                part("Door", {0, 0.16f, -0.3f}, {0.26f, 0.26f, 0.02f}, "cylinder", "#2e3440", {90, 0, 0}));
            c.push_back(part("Cushion", {0, 0.03f, -0.42f}, {0.34f, 0.05f, 0.2f}, "box", "#e46a7e"));
            break;
        case 3:  // cat tree: posts, two platforms and a cubby
            c.push_back(part("Base", {0, 0.03f, 0}, {0.7f, 0.06f, 0.6f}, "box", "#a5806b"));
            // The placements treat a cylinder as two units tall: this post reaches 0.34 both ways
            // from 0.4, from the base's top at 0.06 to 0.74, just inside the platform. The second
            // post ends at 0.58, inside the cubby that starts at 0.57.
            c.push_back(part("Post1", {-0.2f, 0.4f, 0}, {0.09f, 0.34f, 0.09f}, "cylinder", "#e2cfa5"));
            c.push_back(part("Post2", {0.22f, 0.32f, 0.05f}, {0.09f, 0.26f, 0.09f}, "cylinder", "#e2cfa5"));
            c.push_back(part("Cubby", {0.2f, 0.72f, 0.02f}, {0.38f, 0.3f, 0.36f}, "box", "#7f5fb0"));
            c.push_back(part("CubbyDoor", {0.2f, 0.7f, -0.161f}, {0.18f, 0.18f, 0.01f}, "cylinder", "#2e1f16",
                             {90, 0, 0}));
            c.push_back(part("Top", {-0.2f, 0.78f, 0}, {0.36f, 0.05f, 0.36f}, "cylinder", "#a5806b"));
            c.push_back(part("Toy", {-0.05f, 0.5f, -0.2f}, {0.07f, 0.07f, 0.07f}, "sphere", "#ffd35c"));
            break;
        default:  // striped tent with a pillow
            c.push_back(part("Tent", {0, 0.34f, 0}, {0.66f, 0.34f, 0.66f}, "cone", "#f2f0e6"));
            c.push_back(part("Band", {0, 0.2f, 0}, {0.56f, 0.05f, 0.56f}, "cylinder", "#3aa6a0"));
            c.push_back(part("Flag", {0, 0.72f, 0}, {0.12f, 0.08f, 0.01f}, "box", "#e46a7e"));
            c.push_back(part("Pillow", {0, 0.04f, -0.36f}, {0.36f, 0.06f, 0.22f}, "box", "#ffd35c"));
            break;
    }
    // Only house 0 starts active, because the five share one place and would overlap.
    return group("House" + std::to_string(i), {0, 0, 0}, std::move(c), i == 0);
}

// A menu cat: the model of the type with the menu animator, turned to face the camera.
Json menuCat(int type, const std::string& name, bool active, float yaw) {
    // The path "." addresses the prefab's root, where the override sets the animator's controller.
    return Json{
        {"prefab", "cat_model_" + std::to_string(type)},
        {"name", name},
        {"tag", "Untagged"},
        {"active", active},
        {"rotation", {0, yaw, 0}},
        {"overrides",
         Json::array({Json{{"path", "."}, {"components", {{"Animator", {{"controller", "cat_menu"}}}}}}})}};
}

}  // namespace

// Builds the whole room as one array of root entries. The block has no options, so a key other
// than "expand" and "comment" sets the error and returns null, not an empty array. fillRoomFields
// reaches these objects by path, so renaming or regrouping one means changing both functions.
Json expandMenuRoom(const Json& entry, std::string& error) {
    for (auto& [k, v] : entry.items()) {
        (void)v;
        if (k != "expand" && k != "comment") {
            error = "unknown key \"" + k + "\"";
            return nullptr;
        }
    }
    Json out = Json::array();
    // The camera looks along +z and 13 degrees down. Over the 1.22 to the origin, where the menu
    // cats stand, the centre of the view drops by 0.28, from 0.55 to 0.27, so it meets them a
    // little above the floor.
    out.push_back(Json{
        {"name", kCameraPath},
        {"tag", "MainCamera"},
        {"position", {0.24, 0.55, -1.22}},
        {"rotation", {13, 0, 0}},
        {"components",
         Json::array(
             {Json{{"type", "Camera"},
                   {"fieldOfView", 55},
                   {"nearClip", 0.05},
                   {"farClip", 40},
                   {"backgroundColor", "#f2d8b8"}},
              Json{{"type", "Animation"},
                   {"clips", {"AniamceKameryVmenuObojek", "AniamceKameryVMenu", "AnimaceKameryVMenu2"}}}})}});
    out.push_back(Json{{"name", "Sun"},
                       {"position", {0, 4, 0}},
                       {"rotation", {50, -30, 0}},
                       {"components", Json::array({Json{{"type", "Light"},
                                                        {"color", "#ffe7c4"},
                                                        {"intensity", 1.05},
                                                        {"shadows", true},
                                                        {"shadowStrength", 0.6}}})}});
    // The fog has the camera's background colour, so far things fade into the backdrop without an
    // edge. From the camera's first position the far left corner is about 5.3 away, so the room
    // itself stays in front of the fog's start at 6.
    out.push_back(Json{{"name", "Look"},
                       {"components", Json::array({Json{{"type", "RenderSettings"},
                                                        {"fog", true},
                                                        {"fogColor", "#f2d8b8"},
                                                        {"fogMode", 0},
                                                        {"fogStart", 6},
                                                        {"fogEnd", 18},
                                                        {"ambient", "#8a7566"}}})}});

    // The room: floor, two walls with a window, furniture, warm lamps.
    Json room = Json::array();
    // Seven by five tiles, one unit apart. The names shift the coordinates to start at zero: the
    // tile at x -3, z -2 is "Floor0_0". Tiles centred on whole numbers end half a unit further
    // out, which is why the walls stand at z 2.5 and x -3.5.
    for (int x = -3; x <= 3; ++x)
        for (int z = -2; z <= 2; ++z)
            room.push_back(prop("Floor" + std::to_string(x + 3) + "_" + std::to_string(z + 2), "floor_tile",
                                {static_cast<float>(x), 0, static_cast<float>(z)}, 0, "floor_wood"));
    // The piece at x 1 has the opening; the window model and the sky panel below use the same x,
    // so the three have to move together.
    for (int x = -3; x <= 3; ++x)
        room.push_back(prop("Back" + std::to_string(x + 3), x == 1 ? "wall_window" : "wall",
                            {static_cast<float>(x), 0, 2.5f}, 180, "wallpaper_1"));
    for (int z = -2; z <= 2; ++z)
        room.push_back(prop("Left" + std::to_string(z + 2), "wall", {-3.5f, 0, static_cast<float>(z)}, 90,
                            "wallpaper_1"));
    room.push_back(prop("Window", "window", {1, 0.9f, 2.5f}, 180));
    // Stands 0.12 behind the wall, so that it shows through the window as the sky outside.
    room.push_back(part("Sky", {1, 1.55f, 2.62f}, {1.1f, 1.1f, 0.02f}, "box", "#bfe3f7"));
    room.push_back(prop("Rug", "carpet_round", {0.05f, 0.005f, 0.1f}, 0, "carpet_2"));
    room.push_back(prop("Couch", "couch", {-1.2f, 0, 1.9f}, 180));
    room.push_back(prop("Armchair", "armchair_1", {-2.7f, 0, 0.6f}, 120));
    room.push_back(prop("Bookcase", "bookcase", {0.3f, 0, 2.3f}, 180));
    room.push_back(prop("Plant", "plant", {-2.9f, 0, 2.0f}, 0));
    room.push_back(prop("Lamp", "lamp", {-2.1f, 0, 2.1f}, 0));
    // Shares the bookcase's x and z, and the height of 1.8 puts it on top.
    room.push_back(prop("TableLamp", "table_lamp", {0.3f, 1.8f, 2.3f}, 0));
    room.push_back(prop("CoffeeTable", "coffee_table", {-1.1f, 0, 0.9f}, 10));
    room.push_back(prop("Yarn", "yarn_ball", {0.45f, 0, -0.25f}, 0));
    room.push_back(prop("Duck", "squeaky_duck", {-0.55f, 0, -0.2f}, 40));
    room.push_back(prop("Mouse", "mouse_toy", {-0.3f, 0, 0.5f}, -30));
    out.push_back(group("Room", {0, 0, 0}, std::move(room)));

    // The menu cats, one per type; the start-up shows the committed one.
    Json cats = Json::array();
    // The five cats stand on the same spot, so no more than one should be active; type 1 is the
    // one shown at first.
    for (int t = 0; t < 5; ++t) cats.push_back(menuCat(t, "Cat" + std::to_string(t), t == 1, 200));
    out.push_back(group(kCatsPath, {0, 0, 0}, std::move(cats)));

    // The care corner: houses, the bowl, the care cats and the bath.
    Json houses = Json::array();
    for (int i = 0; i < 5; ++i) houses.push_back(house(i));
    Json care = Json::array();
    care.push_back(group("Houses", {0, 0, 0.35f}, std::move(houses), true, 200));
    care.push_back(prop("Bowl", "milk_bowl", {0.5f, 0, -0.15f}, 0));
    care.push_back(prop("Fish", "fish", {0.62f, 0, -0.05f}, 30));
    Json careCats = Json::array();
    // These start hidden, and their names carry the type number that fillRoomFields uses to find
    // them.
    for (int t = 0; t < 5; ++t) careCats.push_back(menuCat(t, "CareCat" + std::to_string(t), false, 180));
    care.push_back(group("Cats", {0, 0, 0}, std::move(careCats)));
    // The bath, far to the left of the corner.
    Json bath = Json::array();
    bath.push_back(part("Tub", {0, 0.22f, 0}, {0.9f, 0.22f, 0.55f}, "cylinder", "#f7f7fb"));
    bath.push_back(part("Inside", {0, 0.42f, 0}, {0.8f, 0.02f, 0.46f}, "cylinder", "#9fd3ee"));
    bath.push_back(part("Tap", {0.42f, 0.62f, 0}, {0.05f, 0.2f, 0.05f}, "cylinder", "#c0c6cf"));
    bath.push_back(part("Spout", {0.34f, 0.8f, 0}, {0.2f, 0.04f, 0.05f}, "box", "#c0c6cf"));
    Json water = Json::array();
    water.push_back(part("Stream", {0.26f, 0.58f, 0}, {0.05f, 0.22f, 0.05f}, "cylinder", "#7fc8f0"));
    // Spreads six bubbles without random numbers: x advances by 0.1, y alternates between two
    // heights and z cycles through three depths. Bubble 4 lands at x 0.15, y 0.47, z -0.03.
    for (int d = 0; d < 6; ++d)
        water.push_back(part("Bubble" + std::to_string(d),
                             {-0.25f + 0.1f * d, 0.47f + 0.03f * (d % 2), -0.08f + 0.05f * (d % 3)},
                             {0.08f, 0.08f, 0.08f}, "sphere", "#ffffff"));
    // The stream and bubbles share one inactive group, so a single reference, "voda", can switch
    // them together.
    bath.push_back(group("Water", {0, 0, 0}, std::move(water), false));
    bath.push_back(part("Mat", {0, 0.005f, -0.45f}, {0.7f, 0.01f, 0.3f}, "box", "#3aa6a0"));
    // Local to the care corner, which stands at x 1.9, z 0.2, so the bath ends up at x -1.7, z 0.8
    // in the world. VektorNaKoupani repeats this offset.
    care.push_back(group("Bath", {-3.6f, 0, 0.6f}, std::move(bath)));
    out.push_back(group(kCarePath, {1.9f, 0, 0.2f}, std::move(care)));
    return out;
}

// Writes the fields that point at the room's objects and textures into `m`, replacing the same
// keys if present and leaving others alone. The lists are indexed by type, house or item number,
// so their order matters as much as their contents.
void fillRoomFields(Json& m) {
    const std::string cats = kCatsPath;
    Json typy = Json::array(), kocka = Json::array(), anim = Json::array(), care = Json::array();
    for (int t = 0; t < 5; ++t) {
        const std::string cat = cats + "/Cat" + std::to_string(t);
        // Three of the lists refer to the same five objects, so hiding a cat through one hides it
        // for the others too.
        typy.push_back(refTo(cat));
        kocka.push_back(refTo(cat));
        anim.push_back(refTo(cat));
        care.push_back(refTo(std::string(kCarePath) + "/Cats/CareCat" + std::to_string(t)));
    }
    m["typyKocek"] = typy;
    m["kocka"] = kocka;
    m["kockaAnimator"] = anim;
    m["kockyNaHrani"] = care;
    m["kockyNaZrani"] = Json::array();
    m["kockyNaKoupani"] = Json::array();
    using accessory::Family;
    // Each row gives a field name, an accessory family and the place in the cat model where its
    // items hang. Hats and glasses sit under the head and so move with it; the others hang from
    // the body.
    const std::pair<const char*, std::pair<Family, const char*>> families[] = {
        {"klobouky", {Family::Hats, "body/head/"}}, {"brejle", {Family::Glasses, "body/head/"}},
        {"flags", {Family::Flags, "body/"}},        {"collars", {Family::Collars, "body/"}},
        {"pendants", {Family::Pendants, "body/"}},
    };
    for (const auto& [field, fam] : families)
        for (int t = 0; t < 5; ++t) {
            // One list per family and type, in item order. The references reach inside the cat
            // prefab, so each cat model needs every item at that path under the name itemName
            // gives.
            Json list = Json::array();
            for (int i = 0; i < accessory::count(fam.first); ++i)
                list.push_back(refTo(cats + "/Cat" + std::to_string(t) + "/" + fam.second +
                                     accessory::itemName(fam.first, i)));
            // Type 0 uses the plain field name and the others add their number: "klobouky", then
            // "klobouky1" to "klobouky4".
            m[std::string(field) + (t == 0 ? "" : std::to_string(t))] = list;
        }
    Json houses = Json::array();
    for (int i = 0; i < 5; ++i)
        houses.push_back(refTo(std::string(kCarePath) + "/Houses/House" + std::to_string(i)));
    m["kociciDomecky"] = houses;
    m["voda"] = refTo(std::string(kCarePath) + "/Bath/Water");
    m["AnimaceNaKamere"] = refTo(kCameraPath);
    Json skins0 = Json::array(), skins = Json::array();
    // Type 0 has nine furs while the other types have fifteen, so a fur index that fits one type
    // can be out of range for type 0.
    for (int i = 0; i < 9; ++i) skins0.push_back("skin0_" + std::to_string(i));
    m["textury"] = skins0;
    for (int i = 0; i < 15; ++i) skins.push_back("skin1_" + std::to_string(i));
    m["novyTextury"] = skins;
    // Each type has its fur painted for its own body: the menu uses the type's own set.
    Json byType = Json::array({skins0});
    // Starts at 1 because type 0's list is already the first element, which keeps the position in
    // the outer array equal to the type.
    for (int t = 1; t < 5; ++t) {
        Json list = Json::array();
        for (int i = 0; i < 15; ++i) list.push_back("skin" + std::to_string(t) + "_" + std::to_string(i));
        byType.push_back(list);
    }
    m["skinsByType"] = byType;
    m["TexturyOblecky"] = {"clothes_0", "clothes_1", "clothes_2", "clothes_3", "clothes_4"};
    m["TexturyPonozky"] = {"socks_0", "socks_1", "socks_2", "socks_3", "socks_4"};
    m["klipy"] = {"purchase", "wardrobe_leave", "not_enough_coins", "feed", "water_splash", "play"};
    // Placements in the care corner (local to its cats' group): beside the house, at the
    // bowl, in the bath.
    m["VektorNaHrani"] = {-0.5, 0, -0.3};
    // The bowl is at x 0.5, z -0.15, so the cat stands 0.2 from it on the -z side.
    m["VektorNaZrani"] = {0.45, 0, -0.35};
    // The x and z are the bath group's own offset; they fit because the cats' group has no offset
    // in the care corner. The height of 0.36 puts the cat below the tub's rim at 0.44. Moving the
    // bath means changing this too.
    m["VektorNaKoupani"] = {-3.6, 0.36, 0.6};
    m["VektorNaScale1"] = {1, 1, 1};
    m["VektorNaScale2"] = {1, 1, 1};
    m["VektorNaRot1"] = {0, 180, 0};
    m["VektorNaRot2"] = {0, 160, 0};
}

// Has to run before a scene with either block is loaded, since the loader finds the generators by
// these names.
void registerMenuContent() {
    ContentLibrary::addExpander("menu_room", expandMenuRoom);
    ContentLibrary::addExpander("menu_ui", expandMenuUi);
}

}  // namespace hc::content::menu
