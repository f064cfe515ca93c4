/*
 * Holds the furniture, materials and styles of the houses as one JSON text and turns short level
 * descriptions into fuller JSON built from it. The text is parsed once, and both entry points read
 * the shared result through houseLibrary(). resolveHouse copies a house entry and swaps the names
 * of styles, materials and sets for their contents, with sets unfolded recursively into a flat
 * list of parts. expandLevelSkeleton builds the objects around a house: camera, light, fog, music,
 * HUD, cat, garden and respawn points. Neither changes its input; a failure leaves its reason in
 * the error string and gives a null value from the first, an empty array from the second.
 */
#include "content/levels/house_library.hpp"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/input_limits.hpp"

namespace hc::content {

namespace {

// The furniture of every house. A part's "name" starting with "~" is the first part's final
// name followed by the rest ("Table" and "~Vase" become "Table3" and "Table3Vase" on the third
// square); "~" alone inside a reference is that name too (a person's notice trigger). "role"
// names the quest a set counts for; its name must keep the prefix the cat's rules match.
constexpr const char* kLibrary = R"JSON({
"surfaces": {"floor": 0, "table": 0.76, "counter": 0.91, "coffee_table": 0.4, "chair": 0.48, "bed": 0.5,
             "tv_stand": 0.48, "shelf": 1.03, "high_shelf": 1.33, "bookcase": 1.8, "fridge": 1.8},
"materials": {
  "oak": {"mainTexture": "floor_wood"},
  "oak_pale": {"mainTexture": "floor_wood", "color": "#f4e6d4"},
  "walnut": {"mainTexture": "floor_wood", "color": "#b98d66"},
  "ash": {"mainTexture": "floor_wood", "color": "#e9ece8"},
  "cherry": {"mainTexture": "floor_wood", "color": "#e3a88c"},
  "kitchen": {"mainTexture": "floor_kitchen"},
  "mint_tiles": {"mainTexture": "floor_kitchen", "color": "#d6f0dc"},
  "terracotta": {"mainTexture": "floor_tiles"},
  "slate": {"mainTexture": "floor_tiles", "color": "#b8c0ca"},
  "sand_tiles": {"mainTexture": "floor_tiles", "color": "#f6e7c4"},
  "cream": {"color": "#f1e4cf"},
  "white": {"color": "#f5f2ec"},
  "sky": {"color": "#d3e3f1"},
  "sage": {"color": "#dbe7cf"},
  "rose": {"color": "#f3d8d2"},
  "butter": {"color": "#f5e6b3"},
  "lilac": {"color": "#e2d9ef"},
  "brick": {"color": "#c98a70"},
  "concrete": {"color": "#c9c6c0"},
  "glass": {"color": [0.72, 0.87, 0.97, 0.35], "transparent": true},
  "glass_green": {"color": [0.72, 0.95, 0.85, 0.35], "transparent": true},
  "glass_warm": {"color": [0.98, 0.9, 0.75, 0.35], "transparent": true}
},
"styles": {
  "cottage": {"walls": "cream", "windows": "glass", "floor": "oak", "lawn": "#8cc07a", "sky": "#cfe3f0"},
  "farmhouse": {"walls": "butter", "windows": "glass_warm", "floor": "walnut", "lawn": "#9bc46f", "sky": "#d8e6ee"},
  "flat": {"walls": "white", "windows": "glass", "floor": "ash", "lawn": "#a7b3a0", "sky": "#d9e2ea"},
  "family": {"walls": "sky", "windows": "glass", "floor": "oak_pale", "lawn": "#86bd76", "sky": "#cde2f2"},
  "villa": {"walls": "rose", "windows": "glass_green", "floor": "cherry", "lawn": "#7fb96d", "sky": "#d6e8f3"},
  "loft": {"walls": "brick", "windows": "glass", "floor": "slate", "lawn": "#9fa99a", "sky": "#dde3e8"},
  "garden_house": {"walls": "sage", "windows": "glass_green", "floor": "oak", "lawn": "#7fbf6a", "sky": "#cfe6ee"}
},
"sets": {
  "carpet": {"role": "carpet", "parts": [{"expand": "prop", "mesh": "carpet_rect", "name": "carpet", "collider": "none", "texture": "carpet_0",
      "components": [{"type": "BoxCollider", "isTrigger": true, "center": [0, 0.1, 0], "size": [2.0, 0.2, 1.4]}]}]},
  "carpet_round": {"role": "carpet", "parts": [{"expand": "prop", "mesh": "carpet_round", "name": "carpet", "collider": "none", "texture": "carpet_1",
      "components": [{"type": "BoxCollider", "isTrigger": true, "center": [0, 0.1, 0], "size": [1.6, 0.2, 1.6]}]}]},
  "armchair": {"role": "armchair", "parts": [{"expand": "prop", "mesh": "armchair", "name": "armchair"}]},
  "armchair_1": {"role": "armchair", "parts": [{"expand": "prop", "mesh": "armchair_1", "name": "armchair"}]},
  "couch": {"role": "armchair", "parts": [{"expand": "prop", "mesh": "couch", "name": "couch"}]},
  "couch_1": {"role": "armchair", "parts": [{"expand": "prop", "mesh": "couch_1", "name": "couch"}]},
  "mouse": {"role": "mouse", "parts": [{"expand": "prop", "mesh": "mouse_giant", "name": "GIANT_mouse", "components": [{"type": "MyskaUtek"}]}]},
  "vase": [{"expand": "prop", "mesh": "vase_0", "name": "Vase", "mass": 0.8, "components": [
      {"type": "Destructible", "fracturedPrefab": "vase_0_broken", "Vaza": true, "removeShards": 4, "breakSound": ["vase_break", "ceramic_break"]},
      {"type": "DropSound", "clip": "food_knock"}]}],
  "table": [{"expand": "prop", "mesh": "table", "name": "Table"}],
  "table_vase": [{"expand": "prop", "mesh": "table", "name": "Table"}, {"set": "vase", "name": "~Vase", "at": [0.4, 0.76, 0]}],
  "table_2vases": [{"expand": "prop", "mesh": "table", "name": "Table"},
      {"set": "vase", "name": "~VaseL", "at": [-0.42, 0.76, 0.05]}, {"set": "vase", "name": "~VaseR", "at": [0.42, 0.76, -0.05], "vase": 2}],
  "counter": [{"expand": "prop", "mesh": "kitchen_counter", "name": "Counter"}],
  "counter_vase": [{"expand": "prop", "mesh": "kitchen_counter", "name": "Counter"}, {"set": "vase", "name": "~Vase", "at": [0.3, 0.91, -0.05], "vase": 3}],
  "shelf": [{"expand": "prop", "mesh": "shelf", "name": "Shelf", "at": [0, 1.0, 0]}],
  "shelf_vase": [{"expand": "prop", "mesh": "shelf", "name": "Shelf", "at": [0, 1.0, 0]}, {"set": "vase", "name": "~Vase", "at": [0.25, 1.03, 0.16], "vase": 1}],
  "coffee_table": [{"expand": "prop", "mesh": "coffee_table", "name": "CoffeeTable"},
      {"expand": "prop", "mesh": "mug", "name": "~Mug", "mass": 0.3, "at": [-0.25, 0.41, 0.08], "components": [
        {"type": "Destructible", "fracturedPrefab": "mug_broken", "ukol": true, "removeShards": 4, "breakSound": ["ceramic_break"]}, {"type": "DropSound", "clip": "food_knock"}]},
      {"expand": "prop", "mesh": "plate", "name": "~Plate", "mass": 0.3, "at": [0.25, 0.41, -0.08], "components": [
        {"type": "Destructible", "fracturedPrefab": "plate_broken", "ukol": true, "removeShards": 4, "breakSound": ["ceramic_break"]}, {"type": "DropSound", "clip": "food_knock"}]}],
  "meal": [{"expand": "prop", "mesh": "milk_bowl", "name": "meal", "tag": "meal", "layer": 9, "mass": 0.25,
      "components": [{"type": "BoxCollider", "isTrigger": true, "center": [0, 0.12, 0], "size": [0.36, 0.24, 0.36]},
        {"type": "LooseMeal"}, {"type": "DropSound", "clip": "food_plop", "volume": 0.5}]}],
  "meal_milk": [{"set": "meal", "mesh": "milk_bowl", "name": "meal_milk"}],
  "meal_fish": [{"set": "meal", "mesh": "fish", "name": "meal_fish"}],
  "meal_sausage": [{"set": "meal", "mesh": "sausage", "name": "meal_sausage"}],
  "meal_chicken": [{"set": "meal", "mesh": "chicken_leg", "name": "meal_chicken"}],
  "meal_plate": [{"set": "meal", "mesh": "plate_food", "name": "meal_plate"}],
  "meal_cheese": [{"set": "meal", "mesh": "cheese", "name": "meal_cheese"}],
  "meal_donut": [{"set": "meal", "mesh": "donut", "name": "meal_donut"}],
  "meal_cupcake": [{"set": "meal", "mesh": "cupcake", "name": "meal_cupcake"}],
  "meal_cake": [{"set": "meal", "mesh": "cake", "name": "meal_cake"}],
  "box": [{"expand": "prop", "mesh": "cardboard_box", "name": "Box", "tag": "ObjectZem", "mass": 1.5, "components": [{"type": "AudioSource", "clip": "food_knock", "volume": 0.7}]}],
  "shoebox": [{"expand": "prop", "mesh": "cardboard_box", "name": "ShoeBox"}],
  "trash_can": [{"expand": "prop", "mesh": "trash_can", "name": "TrashCan", "tag": "ObjectZem", "mass": 2.0, "components": [{"type": "AudioSource", "clip": "food_knock", "volume": 0.7}]}],
  "ball": [{"expand": "prop", "mesh": "ball", "name": "Ball", "tag": "ObjectZem", "mass": 0.3, "components": [{"type": "AudioSource", "clip": "squeaky_toy", "volume": 0.7}]}],
  "yarn": [{"expand": "prop", "mesh": "yarn_ball", "name": "Yarn", "tag": "ObjectZem", "mass": 0.2, "components": [{"type": "AudioSource", "clip": "squeaky_toy", "volume": 0.7}]}],
  "mouse_toy": [{"expand": "prop", "mesh": "mouse_toy", "name": "ToyMouse", "tag": "ObjectZem", "mass": 0.1, "components": [{"type": "AudioSource", "clip": "squeaky_toy", "volume": 0.7}]}],
  "book": [{"expand": "prop", "mesh": "box", "name": "Book", "tag": "ObjectZem", "mass": 0.4, "scale": [0.05, 0.24, 0.17], "color": [0.72, 0.22, 0.2, 1],
      "at": [0, 0.12, 0], "components": [{"type": "AudioSource", "clip": "food_knock", "volume": 0.6}]}],
  "books": [{"set": "book", "name": "BookRed", "at": [-0.1, 0, 0.1], "yaw": 5},
      {"set": "book", "name": "BookBlue", "color": [0.2, 0.36, 0.7, 1], "at": [0.1, 0, 0.05], "yaw": -8},
      {"set": "book", "name": "BookGreen", "color": [0.25, 0.55, 0.3, 1], "at": [0, 0, -0.15], "yaw": 80}],
  "cushion": [{"expand": "prop", "mesh": "box", "name": "Cushion", "tag": "ObjectZem", "mass": 0.3, "scale": [0.36, 0.1, 0.3], "color": [0.95, 0.8, 0.3, 1],
      "at": [0, 0.05, 0], "components": [{"type": "AudioSource", "clip": "food_plop", "volume": 0.6}]}],
  "slipper": [{"set": "cushion", "name": "Slipper", "scale": [0.3, 0.08, 0.14], "color": [0.9, 0.55, 0.62, 1]}],
  "squeaky_duck": {"keepName": true, "parts": [{"expand": "prop", "mesh": "squeaky_duck", "name": "Pisk1", "collider": "trigger"}]},
  "squeaky_bone": {"keepName": true, "parts": [{"expand": "prop", "mesh": "squeaky_bone", "name": "Pisk2", "collider": "trigger"}]},
  "tv": [{"name": "TV", "at": [0, 0.48, 0], "components": [
        {"type": "Rigidbody", "mass": 6},
        {"type": "BoxCollider", "center": [0, 0.41, 0], "size": [1.05, 0.82, 0.2]},
        {"type": "AudioSource", "clip": "tv_break", "spatial": true},
        {"type": "Spadnutinazem", "tv": true},
        {"type": "rozbitaTV", "Objekty": [{"ref": "~/Intact"}, {"ref": "~/Broken"}]}],
       "children": [
        {"name": "Intact", "components": [{"type": "MeshRenderer", "mesh": "tv"}]},
        {"name": "Broken", "active": false, "components": [{"type": "MeshRenderer", "mesh": "tv_broken"}]}]},
      {"expand": "prop", "mesh": "tv_stand", "name": "~Stand"}],
  "person": {"role": "person", "parts": [{"expand": "person", "look": 0, "name": "M_person", "scale": 0.8, "components": [
      {"type": "AudioSource", "clip": "people_oh", "spatial": true},
      {"type": "BoxCollider", "center": [0.0, 0.916, 0.0], "size": [0.71, 1.816, 0.6]},
      {"type": "NpcStateMachine", "watchRadius": 3.5, "watchPart": "model/hips/torso/head", "states": [
        {"name": "Idle", "clip": "Idle1"}, {"name": "Cheer", "clip": "Cheer", "duration": 2.4, "next": "Idle"},
        {"name": "Duck", "clip": "Duck", "duration": 2.4, "next": "Idle"}]}],
     "children": [{"name": "Notice", "components": [
        {"type": "SphereCollider", "isTrigger": true, "center": [0, 0.6, 0], "radius": 1.3},
        {"type": "SwichStateAi", "fsm": {"ref": "~"}}]}]}]},
  "balloon": [{"prefab": "balloon_party", "name": "Balloon", "overrides": [
      {"path": "Skryt/Balonek", "components": {"MeshRenderer": {"mesh": "balloon_0"}}},
      {"path": "Skryt/Balonek", "position": [0, 1.4, 0]}, {"path": "Skryt/Provazek", "position": [0, 1.4, 0]}]}],
  "balloons": [{"set": "balloon", "name": "Balloon"},
      {"set": "balloon", "name": "~B", "at": [0.45, 0, -0.25], "overrides": [
        {"path": "Skryt/Balonek", "components": {"MeshRenderer": {"mesh": "balloon_1"}}},
        {"path": "Skryt/Balonek", "position": [0, 1.52, 0]}, {"path": "Skryt/Provazek", "position": [0, 1.52, 0]}]},
      {"set": "balloon", "name": "~C", "at": [-0.3, 0, -0.45], "overrides": [
        {"path": "Skryt/Balonek", "components": {"MeshRenderer": {"mesh": "balloon_2"}}},
        {"path": "Skryt/Balonek", "position": [0, 1.64, 0]}, {"path": "Skryt/Provazek", "position": [0, 1.64, 0]}]}],
  "plant": [{"expand": "prop", "mesh": "plant", "name": "Plant"}],
  "lamp": [{"expand": "prop", "mesh": "lamp", "name": "Lamp"}],
  "table_lamp": [{"expand": "prop", "mesh": "table_lamp", "name": "TableLamp"}],
  "bookcase": [{"expand": "prop", "mesh": "bookcase", "name": "Bookcase"}],
  "bed": [{"expand": "prop", "mesh": "bed", "name": "Bed"},
      {"set": "cushion", "name": "~CushionL", "color": [0.95, 0.7, 0.75, 1], "at": [-0.2, 0.55, 0.5], "yaw": 5},
      {"set": "cushion", "name": "~CushionR", "color": [0.7, 0.85, 0.95, 1], "at": [0.25, 0.55, 0.45], "yaw": -10}],
  "fridge": [{"expand": "prop", "mesh": "fridge", "name": "Fridge"}],
  "chair": [{"expand": "prop", "mesh": "chair", "name": "Chair"}],
  "kennel": [{"expand": "prop", "mesh": "kennel", "name": "Kennel"}],
  "tree": [{"expand": "prop", "mesh": "tree", "name": "Tree", "collider": "none"}],
  "bush": [{"expand": "prop", "mesh": "bush", "name": "Bush", "collider": "none"}]
}
})JSON";

// Depth 0 is the set a legend entry names, and the check is "greater than", so depths 0 to 6 pass:
// a set may hold six further levels of sets below it.
constexpr int kMaxSetDepth = 6;  // sets built of sets; deeper is a set naming itself

// Keys a legend entry may use on a set; the rest go onto the set's first part.
bool isPlacement(const std::string& k) {
    // A new key that place() handles itself has to be added here, or it would also be written onto
    // the first part. "name" is listed because place() checks and copies it on its own.
    return k == "set" || k == "at" || k == "yaw" || k == "on" || k == "vase" || k == "watchers" ||
           k == "voice" || k == "floor" || k == "name";
}

// Null means no single prefix applies: either the set has no role, or it is an armchair, which
// accepts several beginnings and is tested by armchairName().
const char* rolePrefix(const std::string& role) {
    if (role == "carpet") return "carpet";
    if (role == "mouse") return "GIANT";
    if (role == "person") return "M_";
    return nullptr;
}

// rfind(p, 0) can match at position 0 and nowhere else, so this is a starts-with test:
// "couch_left" passes, "old_couch" does not. Case counts too, so "Chair" fails.
bool armchairName(const std::string& n) {
    for (const char* p : {"arm", "couch", "chair"})
        if (n.rfind(p, 0) == 0) return true;
    return false;
}

// Does one resolveHouse call. run() walks the entry and hands each legend set to place(), which
// calls itself for sets made of sets. Helpers return false once they have recorded a reason, and
// each caller passes that straight up, so a half-filled list is dropped with the rest of the
// result.
class Resolver {
  public:
    // Keeps a reference to the caller's string, so the Resolver must not outlive it. The library
    // reference points to a static and stays valid until the program ends.
    explicit Resolver(std::string& error) : lib_(houseLibrary()), error_(error) {}

    // Keeps the first reason, which is the one nearest the cause. A string that arrives non-empty
    // is therefore left as it was, so callers should pass an empty one. The constant false lets a
    // bool helper fail in one statement.
    bool fail(const std::string& why) {
        if (error_.empty()) error_ = why;
        return false;
    }

    // A material by name from the library, or an object as it is.
    bool material(const Json& v, const std::string& where, Json& out) {
        // An object is taken as it stands, with none of its fields checked. Callers pass the same
        // element as v and out, so out may be written only after v has been read for the last
        // time.
        if (v.is_object()) {
            out = v;
            return true;
        }
        // The type test has to come first, because get<std::string>() throws on a value that is
        // not a string.
        if (v.is_string() && lib_["materials"].contains(v.get<std::string>())) {
            out = lib_["materials"][v.get<std::string>()];
            return true;
        }
        // A value that is not a string is shown as its JSON text, so the message can quote a
        // number or a list as well.
        return fail(where + ": \"" + excerpt(v.is_string() ? v.get<std::string>() : v.dump()) +
                    "\" is neither a material object nor a material name");
    }

    // Works on a copy and returns it with "style" gone, walls and floors holding material objects,
    // and each legend entry a flat list of parts. On failure the comma expressions record the
    // reason and then yield a null Json. Keys it doesn't know pass through unchanged.
    Json run(const Json& e) {
        Json out = e;
        // Stays an empty object when the entry names no style. The contains() checks below then
        // find nothing to fill in, and no separate case is needed.
        Json style = Json::object();
        if (e.contains("style")) {
            const Json& s = e["style"];
            if (s.is_string()) {
                if (!lib_["styles"].contains(s.get<std::string>()))
                    return fail("\"style\": no style \"" + excerpt(s.get<std::string>()) + "\""), Json();
                style = lib_["styles"][s.get<std::string>()];
            } else if (s.is_object()) {
                // A style written in place uses the same keys as a library one: "walls", "windows"
                // and "floor". Its material names are looked up below just like those of a named
                // style.
                style = s;
            } else {
                return fail("\"style\" must be a style name or an object"), Json();
            }
            // Everything this function takes from the style is written into the result below, so
            // the key itself has no further use there.
            out.erase("style");
        }
        // Walls and windows: the house's own, else the style's.
        Json walls = e.contains("walls") ? e["walls"] : Json::object();
        if (!walls.is_object()) return fail("\"walls\" must be an object"), Json();
        // Pairs the key in "walls" with the style key that supplies it. With style "villa" and no
        // walls given, "material" becomes "rose" and then {"color": "#f3d8d2"}, while
        // "windowMaterial" goes through "glass_green".
        for (auto [key, styleKey] :
             {std::pair{"material", "walls"}, std::pair{"windowMaterial", "windows"}}) {
            // The style fills gaps and never replaces the house's own choice. It must run before
            // the lookup on the next line, since the style supplies a material name and not yet
            // the material.
            if (!walls.contains(key) && style.contains(styleKey)) walls[key] = style[styleKey];
            if (walls.contains(key) && !material(walls[key], std::string("\"walls\".") + key, walls[key]))
                return Json();
        }
        // Without this test an entry with neither walls nor a style would gain an empty "walls"
        // object it never had.
        if (!walls.empty()) out["walls"] = walls;
        if (e.contains("floors") && e["floors"].is_object()) {
            for (auto& [k, v] : out["floors"].items()) {
                // Shorthand: "oak" becomes {"material": "oak"}, so the steps below have a single
                // form to deal with.
                if (v.is_string()) v = Json{{"material", v}};
                if (!v.is_object()) continue;  // the plan reader names it
                // A floor given as an object, for instance with just a "tile", still gets the
                // style's material. With no style either, it stays without one.
                if (!v.contains("material") && style.contains("floor")) v["material"] = style["floor"];
                if (v.contains("material")) {
                    if (!material(v["material"], "floor '" + k + "'", v["material"])) return Json();
                    // The default tile size is for textured floors. "oak" has a mainTexture and
                    // gets 1.2, "cream" is a plain colour and gets none, and a "tile" from the
                    // entry is kept. The material must already be an object here, so this follows
                    // the lookup.
                    if (!v.contains("tile") && v["material"].contains("mainTexture")) v["tile"] = 1.2;
                }
            }
        }
        if (e.contains("legend") && e["legend"].is_object()) {
            for (auto& [k, v] : out["legend"].items()) {
                // A single item and a list of items are treated alike. The list is a copy, so
                // rewriting its items in the loop does not disturb the entry being replaced.
                Json list = v.is_array() ? v : Json::array({v});
                Json flat = Json::array();
                for (auto& item : list) {
                    const std::string where = "legend '" + k + "'";
                    // Shorthand: "table" means {"set": "table"}. An object without "set" is a
                    // finished part and is appended untouched further down.
                    if (item.is_string()) item = Json{{"set", item}};
                    if (item.is_object() && item.contains("set")) {
                        // Remembers where this item's parts will start. The mark goes on one part
                        // for each legend item, even when the set contains other sets, because
                        // nested sets are appended within the same place() call.
                        const size_t first = flat.size();
                        if (!place(item, where, flat, 0)) return Json();
                        // The set's first part names the rest ("~Vase") once numbered.
                        if (flat.size() > first) flat[first]["$first"] = true;
                    } else {
                        flat.push_back(item);
                    }
                }
                // From here on the entry is a list, even if it was written as a single string or
                // object.
                v = std::move(flat);
            }
        }
        return out;
    }

  private:
    // Appends the parts of the set `use` names, moved, turned and overridden by it.
    bool place(const Json& use, const std::string& where, Json& out, int depth) {
        // Reads the set's definition, checks the placement keys in `use`, then writes each part
        // with its final offset and yaw. A part that is itself a set becomes the `use` of a deeper
        // call, so offsets, turns and overrides add up level by level. Callers make sure "set" is
        // present. After a failure `out` may hold some parts already.
        if (depth > kMaxSetDepth) return fail(where + ": sets nest too deeply (a set using itself?)");
        if (!use["set"].is_string()) return fail(where + ": \"set\" must be a set name");
        const std::string name = use["set"].get<std::string>();
        if (!lib_["sets"].contains(name)) return fail(where + ": no furniture set \"" + excerpt(name) + "\"");
        const Json& set = lib_["sets"][name];
        // A set is written either as a bare list of parts or, when it needs a role or "keepName",
        // as an object with the list under "parts".
        const Json& parts = set.is_array() ? set : set["parts"];
        const std::string role = set.is_object() ? set.value("role", "") : "";
        const bool keep = set.is_object() && set.value("keepName", false);
        // Used for messages alone. The recursive call gets `where` instead, so a message names the
        // legend entry and the innermost set, not the whole chain.
        const std::string at = where + " (set \"" + name + "\")";

        // The set's own offset on its square; it stays zero without "at" and "on".
        float off[3] = {0, 0, 0};
        if (use.contains("at")) {
            const Json& a = use["at"];
            if (!a.is_array() || a.size() != 3 || !a[0].is_number() || !a[1].is_number() || !a[2].is_number())
                return fail(at + ": \"at\" must be [dx, y, dz]");
            for (size_t i = 0; i < 3; ++i) off[i] = a[i].get<float>();
        }
        if (use.contains("on")) {
            const Json& on = use["on"];
            if (!on.is_string() || !lib_["surfaces"].contains(on.get<std::string>()))
                return fail(at + ": \"on\" must name a surface (table, counter, shelf, ...)");
            // Adds to the height instead of replacing it, so "at" and "on" combine: "at" [0, 0.1,
            // 0] on "table" gives 0.86. A part's own height is added later, so a book, whose
            // centre is at 0.12, ends at 1.15 on "shelf".
            off[1] += lib_["surfaces"][on.get<std::string>()].get<float>();
        }
        float yaw = 0;
        if (use.contains("yaw")) {
            if (!use["yaw"].is_number()) return fail(at + ": \"yaw\" must be a number of degrees");
            yaw = use["yaw"].get<float>();
        }
        // The range matches the names setVase() builds, "vase_0" to "vase_3". is_number_integer()
        // comes first so that 1.5 is refused and not cut down to 1.
        if (use.contains("vase") &&
            !(use["vase"].is_number_integer() && use["vase"].get<int>() >= 0 && use["vase"].get<int>() <= 3))
            return fail(at + ": \"vase\" must be 0..3");
        // The role checked is that of the set being placed, and library names of nested sets pass
        // through here as well. Refusing an empty name first is what makes n[0] usable below.
        if (use.contains("name")) {
            if (!use["name"].is_string() || use["name"].get<std::string>().empty())
                return fail(at + ": \"name\" must be a text");
            const std::string n = use["name"].get<std::string>();
            // A name starting with "~" is exempt, since its beginning comes from another part's
            // name and is not known yet. For a carpet, "carpet_big" passes and "rug" is refused.
            const char* prefix = rolePrefix(role);
            if (prefix && n.rfind(prefix, 0) != 0 && n[0] != '~')
                return fail(at + ": a " + role + "'s name must start with \"" + prefix + "\" (\"" +
                            excerpt(n) + "\" would not count)");
            if (role == "armchair" && !armchairName(n) && n[0] != '~')
                return fail(at + ": an armchair's name must start with \"arm\", \"couch\" or \"chair\"");
        }
        // `out` may already hold the parts of earlier items. Everything from this index on belongs
        // to this set, and both "watchers" and "voice" rely on that.
        const size_t start = out.size();
        const float c = std::cos(yaw * 3.14159265f / 180), s = std::sin(yaw * 3.14159265f / 180);

        for (size_t i = 0; i < parts.size(); ++i) {
            // A copy, because the library is shared by all houses and must not change.
            Json p = parts[i];
            // The placement of the part within the set, then the set's placement on the square.
            float px = 0, py = 0, pz = 0;
            if (p.contains("at")) {
                px = p["at"][0].get<float>();
                py = p["at"][1].get<float>();
                pz = p["at"][2].get<float>();
            }
            // Read before p["yaw"] is rewritten below, so the part's own turn is not lost.
            const float partYaw = p.value("yaw", 0.0f);
            // Turns the part's offset about the vertical axis, then moves it; the height is not
            // affected by the turn. With yaw 90, c is 0 and s is 1, so the vase at [0.4, 0.76, 0]
            // on a table lands at [0, 0.76, -0.4] from the set's origin, apart from rounding.
            p["at"] = {off[0] + px * c + pz * s, off[1] + py, off[2] - px * s + pz * c};
            // Angles add up: a cushion with yaw 5 on a bed turned by 90 gets 95. The key is left
            // out when neither the set nor the part has one.
            if (yaw != 0 || p.contains("yaw")) p["yaw"] = partYaw + yaw;
            // Overrides go to the first part alone and replace whole values. "meal_fish" is the
            // "meal" part with another mesh and name, but a "components" list given here would
            // replace the set's list, not extend it. If the first part is a set, the overrides
            // travel down with it.
            if (i == 0) {
                if (use.contains("name")) p["name"] = use["name"];
                for (auto& [k, v] : use.items())
                    if (!isPlacement(k)) p[k] = v;
            }
            // Runs for each part and before the recursion, so the outer choice beats the
            // library's: "counter_vase" has 3 by default, but an entry with "vase": 1 turns it
            // into 1.
            if (use.contains("vase")) setVase(p, use["vase"].get<int>());
            // Unlike the overrides above, the floor applies to the whole set, so that a vase ends
            // up on the same floor as its table.
            if (use.contains("floor")) p["floor"] = use["floor"];
            // On a nested set this mark counts as an ordinary override and so reaches just that
            // set's first part. The library's "keepName" sets each consist of one plain part.
            if (keep) p["$keep"] = true;
            // By now "at" and "yaw" in p include this set's placement, so the deeper call needs
            // nothing else to put its parts in the right spot. Parts come out depth first, which
            // keeps the set's first part at index `start`.
            if (p.contains("set")) {
                if (!place(p, where, out, depth + 1)) return false;
            } else {
                out.push_back(std::move(p));
            }
        }
        // Has to wait until the loop is done, because it searches the parts just appended.
        if (use.contains("watchers") && !watch(use["watchers"], at, out, start)) return false;
        // Changes the clip of each AudioSource on the first part, for example the "people_oh" of a
        // person. Sounds on the other parts stay as they are.
        if (use.contains("voice")) {
            if (!use["voice"].is_string()) return fail(at + ": \"voice\" must be a sound clip name");
            for (auto& comp : out[start]["components"])
                if (comp.value("type", "") == "AudioSource") comp["clip"] = use["voice"];
        }
        return true;
    }

    // Picks one of the vase looks for a part. Parts with another mesh are left alone, so place()
    // can call this on the table as well as on the vase standing on it.
    static void setVase(Json& p, int v) {
        // A nested set has no mesh to change yet. The number is stored as its "vase" key and
        // applied when place() unfolds it.
        if (p.contains("set")) {
            p["vase"] = v;
            return;
        }
        if (p.value("mesh", "").rfind("vase_", 0) != 0) return;
        // The mesh and the broken prefab must change together, or a vase would break into the
        // pieces of another. For 2 they become "vase_2" and "vase_2_broken".
        p["mesh"] = "vase_" + std::to_string(v);
        for (auto& comp : p["components"])
            if (comp.value("type", "") == "Destructible")
                comp["fracturedPrefab"] = "vase_" + std::to_string(v) + "_broken";
    }

    // The people a television's fall startles: a state switch on the set's TV for each.
    bool watch(const Json& w, const std::string& at, Json& out, size_t start) {
        // Finds the first part from `start` on with a "rozbitaTV" component and adds one
        // "SwichStateAi" for each name, its "fsm" a reference to that person. Starting at `start`
        // keeps the television of an earlier item out of it. A set without such a part is an
        // error, even if the list is empty.
        if (!w.is_array()) return fail(at + ": \"watchers\" must be a list of people's names");
        for (size_t i = start; i < out.size(); ++i) {
            Json& p = out[i];
            bool tv = false;
            // value() returns a copy with an empty list as the default, so looking at a part
            // without components does not add the key to it.
            for (auto& comp : p.value("components", Json::array()))
                tv = tv || comp.value("type", "") == "rozbitaTV";
            if (!tv) continue;
            for (auto& who : w) {
                if (!who.is_string()) return fail(at + ": \"watchers\" must be a list of people's names");
                p["components"].push_back({{"type", "SwichStateAi"}, {"fsm", {{"ref", who}}}});
            }
            return true;
        }
        return fail(at + ": \"watchers\" needs a set with a TV");
    }

    // Being const, it gains no keys by lookup, but operator[] then requires the key to exist. Each
    // name that comes from an entry is therefore checked with contains() first.
    const Json& lib_;
    std::string& error_;
};

}  // namespace

// The local static is parsed on the first call and lives until the program ends, so callers may
// keep the reference. Since C++11 its initialisation also runs just once when several threads
// arrive together. A syntax error in the text above would throw from that first call.
const Json& houseLibrary() {
    static const Json lib = Json::parse(kLibrary);
    return lib;
}

// Pass an empty `error`: the resolver does not overwrite text that is already there. A null result
// means failure.
Json resolveHouse(const Json& entry, std::string& error) {
    return Resolver(error).run(entry);
}

// ---- the level skeleton ----

namespace {

// Reads [x, z] or [x, y, z] and leaves the outputs untouched on failure. Two numbers put y at
// 0.02, so [3, -2] gives x 3, y 0.02, z -2. Coordinates beyond 10000 either way are refused.
bool vec2or3(const Json& v, float& x, float& y, float& z) {
    if (!v.is_array() || (v.size() != 2 && v.size() != 3)) return false;
    for (auto& n : v)
        if (!n.is_number() || std::abs(n.get<double>()) > 10000) return false;
    x = v[0].get<float>();
    y = v.size() == 3 ? v[1].get<float>() : 0.02f;
    // The last element is z in both forms, index 1 of two or index 2 of three.
    z = v[v.size() - 1].get<float>();
    return true;
}

}  // namespace

// Returns a list of level objects. Input is checked along the way, and any error discards what has
// been built so far, so the caller gets either the full list or an empty one. "cat" is the one key
// that must be given; the rest have defaults.
Json expandLevelSkeleton(const Json& e, std::string& error) {
    // Overwrites `error`, unlike Resolver::fail; each call is returned at once, so there is just
    // one reason to report.
    auto fail = [&](const std::string& why) {
        error = why;
        return Json::array();
    };
    // A key read further down must be listed here too, or the loop refuses it. "expand" and
    // "comment" are accepted but not read in this function. The strict check turns a misspelt key
    // into an error instead of a silently used default.
    static const char* kKeys[] = {"expand",  "cat",    "yaw", "spawns", "style",   "sky",   "lawn",   "fog",
                                  "ambient", "camera", "sun", "trees",  "fallOut", "board", "comment"};
    for (auto& [k, v] : e.items()) {
        bool known = false;
        for (auto* kk : kKeys) known = known || k == kk;
        if (!known) return fail("unknown key \"" + excerpt(k) + "\"");
        (void)v;
    }
    float cx, cy, cz;
    if (!e.contains("cat") || !vec2or3(e["cat"], cx, cy, cz))
        return fail("\"cat\" must be [x, z] or [x, y, z]");
    float yaw = 0;
    if (e.contains("yaw")) {
        if (!e["yaw"].is_number()) return fail("\"yaw\" must be a number of degrees");
        yaw = e["yaw"].get<float>();
    }
    Json style = Json::object();
    if (e.contains("style")) {
        // Here a style must be a library name; the in-place object that resolveHouse accepts is
        // refused.
        if (!e["style"].is_string() || !houseLibrary()["styles"].contains(e["style"].get<std::string>()))
            return fail("\"style\" must name a house style");
        style = houseLibrary()["styles"][e["style"].get<std::string>()];
    }
    // Looks in the entry, then in the style, then takes the fallback. nullopt stands for a value
    // of the wrong type, which is not the same as a missing one. Library styles have a "sky" but
    // no "ambient", so without its own value a level gets the ambient fallback.
    auto text = [&](const char* key, const char* fallback) -> std::optional<std::string> {
        if (e.contains(key)) {
            if (!e[key].is_string()) return std::nullopt;
            return e[key].get<std::string>();
        }
        if (style.contains(key)) return style[key].get<std::string>();
        return std::string(fallback);
    };
    auto sky = text("sky", "#cfe3f0"), ambient = text("ambient", "#8c8896");
    if (!sky || !ambient) return fail("\"sky\" and \"ambient\" must be colours");
    float fogStart = 14, fogEnd = 45;
    if (e.contains("fog")) {
        const Json& f = e["fog"];
        if (!f.is_array() || f.size() != 2 || !f[0].is_number() || !f[1].is_number())
            return fail("\"fog\" must be [start, end] in metres");
        fogStart = f[0].get<float>();
        fogEnd = f[1].get<float>();
    }
    // Side length of the square trigger under the level, centred on the origin: 120 reaches 60
    // metres each way.
    float fallOut = 120;
    if (e.contains("fallOut")) {
        if (!e["fallOut"].is_number() || e["fallOut"].get<double>() < 1 || e["fallOut"].get<double>() > 2000)
            return fail("\"fallOut\" must be a size in metres from 1 to 2000");
        fallOut = e["fallOut"].get<float>();
    }
    Json cam = {{"type", "ThirdPersonCamera2"},
                {"distanceAway", 1.45},
                {"distanceUp", 0.62},
                {"smooth", 5},
                {"lookHeight", 0.22}};
    if (e.contains("camera")) {
        if (!e["camera"].is_object()) return fail("\"camera\" must be an object of camera fields");
        // Given fields replace defaults of the same name and others are added, so {"smooth": 8}
        // leaves "distanceAway" at 1.45. Field names are not checked here, and "type" can be
        // replaced as well.
        for (auto& [k, v] : e["camera"].items()) cam[k] = v;
    }
    Json sunRot = {55, 35, 0};
    if (e.contains("sun")) {
        const Json& s = e["sun"];
        if (!s.is_array() || s.size() != 2 || !s[0].is_number() || !s[1].is_number())
            return fail("\"sun\" must be [pitch, yaw] in degrees");
        // The third angle is fixed at 0; the entry controls pitch and yaw.
        sunRot = {s[0], s[1], 0};
    }
    // Degrees to radians for the camera's start, 2.2 behind the cat along its heading. Yaw 0 puts
    // it at [cx, 1.8, cz - 2.2], yaw 90 at [cx - 2.2, 1.8, cz]. The height is fixed and does not
    // follow the cat's y.
    const float r = yaw * 3.14159265f / 180;
    Json out = Json::array();
    out.push_back({{"name", "Main Camera"},
                   {"tag", "MainCamera"},
                   {"position", {cx - std::sin(r) * 2.2f, 1.8f, cz - std::cos(r) * 2.2f}},
                   {"components", Json::array({{{"type", "Camera"},
                                                {"fieldOfView", 62},
                                                {"nearClip", 0.05},
                                                {"farClip", 80},
                                                {"backgroundColor", *sky}},
                                               cam})}});
    out.push_back({{"name", "Sun"},
                   {"position", {0, 10, 0}},
                   {"rotation", sunRot},
                   {"components", Json::array({{{"type", "Light"},
                                                {"color", "#fff1dc"},
                                                {"intensity", 1.05},
                                                {"shadows", true},
                                                {"shadowStrength", 0.75}}})}});
    // The fog takes the same colour as the camera's background, so distant things fade into the
    // sky without a visible edge.
    out.push_back({{"name", "Look"},
                   {"components", Json::array({{{"type", "RenderSettings"},
                                                {"fog", true},
                                                {"fogColor", *sky},
                                                {"fogMode", 0},
                                                {"fogStart", fogStart},
                                                {"fogEnd", fogEnd},
                                                {"ambient", *ambient}}})}});
    // "audio" refers to this very object, which carries the AudioSource next to the player.
    // Renaming the object means changing the reference too.
    out.push_back({{"name", "Music"},
                   {"tag", "MusicPlayer"},
                   {"components", Json::array({{{"type", "AudioSource"}, {"volume", 0.55}},
                                               {{"type", "MusicPlayer"},
                                                {"klipy",
                                                 {"music/menu", "music/house", "music/garden",
                                                  "music/fairground", "music/market", "music/christmas"}},
                                                {"audio", {{"ref", "Music"}}}}})}});
    out.push_back({{"name", "People"}, {"components", Json::array({{{"type", "CachePlayerTagsOnAwake"}}})}});
    // Must come before value("board", true) below, which throws when the key holds something that
    // can't be read as a bool.
    if (e.contains("board") && !e["board"].is_boolean()) return fail("\"board\" must be true or false");
    Json hud = {{"prefab", "level_hud"}};
    // The HUD prefab is always added; "board": false merely switches off its "Board" child through
    // an override.
    if (!e.value("board", true)) hud["overrides"] = Json::array({{{"path", "Board"}, {"active", false}}});
    out.push_back(hud);
    out.push_back({{"prefab", "level_cat"}, {"position", {cx, cy, cz}}, {"rotation", {0, yaw, 0}}});

    Json outside = Json::array();
    // The entry's lawn wins over the style's, and a fixed green is the last resort. The value may
    // be a string or false, so it stays a Json here; with false no lawn object is made.
    const Json lawn = e.contains("lawn") ? e["lawn"] : style.value("lawn", Json("#8cc07a"));
    if (!lawn.is_boolean() && !lawn.is_string()) return fail("\"lawn\" must be a colour or false");
    if (lawn.is_string())
        outside.push_back(
            {{"name", "Lawn"},
             {"position", {0, -0.25, 0}},
             {"scale", {90, 0.2, 90}},
             {"components",
              Json::array({{{"type", "MeshRenderer"}, {"mesh", "box"}, {"material", {{"color", lawn}}}}})}});
    if (e.contains("trees")) {
        const Json& t = e["trees"];
        if (!t.is_array()) return fail("\"trees\" must be a list of [mesh, x, z, yaw]");
        for (size_t i = 0; i < t.size(); ++i) {
            const Json& tr = t[i];
            if (!tr.is_array() || tr.size() != 4 || !tr[0].is_string() || !tr[1].is_number() ||
                !tr[2].is_number() || !tr[3].is_number())
                return fail(fmt::format("\"trees\" entry {} must be [mesh, x, z, yaw]", i + 1));
            // ["bush", 6, -3, 40] as the first entry becomes "Garden1" at [6, 0, -3], turned by
            // 40. Names and messages count from 1, the loop from 0.
            outside.push_back({{"expand", "prop"},
                               {"mesh", tr[0]},
                               {"name", fmt::format("Garden{}", i + 1)},
                               {"collider", "none"},
                               {"position", {tr[1], 0, tr[2]}},
                               {"rotation", {0, tr[3], 0}}});
        }
    }
    // With no lawn and no trees the group would have no children, so it is left out.
    if (!outside.empty()) out.push_back({{"name", "Outside"}, {"children", outside}});

    Json spots = Json::array(), refs = Json::array();
    // Without "spawns" the cat's starting place is the one respawn point. An empty list is
    // refused, as the trigger below would have no position to refer to.
    const Json spawns = e.contains("spawns") ? e["spawns"] : Json::array({Json::array({cx, cz})});
    if (!spawns.is_array() || spawns.empty()) return fail("\"spawns\" must be a list of [x, z]");
    for (size_t i = 0; i < spawns.size(); ++i) {
        float x, y, z;
        if (!vec2or3(spawns[i], x, y, z))
            return fail(fmt::format("\"spawns\" entry {} must be [x, z]", i + 1));
        const std::string n = fmt::format("Spawn{}", i + 1);
        // Two-number points get a height of 0.1 here in place of the 0.02 from vec2or3; a height
        // that was given is kept.
        spots.push_back({{"name", n}, {"position", {x, spawns[i].size() == 3 ? y : 0.1f, z}}});
        // The path is made of the group's name below and the child's name above, so
        // "Spawns/Spawn1" breaks if either is renamed on its own.
        refs.push_back({{"ref", "Spawns/" + n}});
    }
    // A trigger 2 high, centred at y -4 beneath the level. Its "padani" component receives the
    // references to the spawn points in the order the entry lists them.
    out.push_back(
        {{"name", "FallOut"},
         {"position", {0, -4, 0}},
         {"components",
          Json::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {fallOut, 2, fallOut}}},
                       {{"type", "padani"}, {"pozice", refs}}})}});
    out.push_back({{"name", "Spawns"}, {"children", spots}});
    return out;
}

}  // namespace hc::content
