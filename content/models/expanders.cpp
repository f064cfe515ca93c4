/*
 * Turns short JSON entries into the full object trees that scenes and prefabs need. Each expander
 * here refuses unknown keys before it looks at values; the first problem fills `error` and comes
 * back as a null Json, so a caller never gets half a result. The cat expanders share
 * accessoryItems() and take their offsets from cat::layout(), while the prop expander looks its
 * mesh up in MeshLibrary and so needs the mesh registered before it runs. registerExpanders() ties
 * the functions to the names used in files.
 */
#include "content/models/expanders.hpp"

#include <initializer_list>

#include "content/models/accessories.hpp"
#include "content/models/breakable.hpp"
#include "content/models/cat.hpp"
#include "content/models/people.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_components.hpp"
#include "engine/scene/scene_loader.hpp"

namespace hc::content {

namespace {

using accessory::Family;

Json vec(const glm::vec3& v) {
    return Json::array({v.x, v.y, v.z});
}

// Every key of `entry` must be one of `allowed` (a typo is an error, not a silent default).
bool onlyKeys(const Json& entry, std::initializer_list<const char*> allowed, std::string& error) {
    for (auto& [k, v] : entry.items()) {
        // The entry still holds the "expand" key that chose the generator, so it passes here and
        // callers leave it out of their lists.
        bool ok = k == "expand";
        for (const char* a : allowed) ok = ok || k == a;
        if (!ok) {
            error = "unknown key \"" + k + "\"";
            return false;
        }
        (void)v;
    }
    return true;
}

// The range is tested on the 64-bit value before it is narrowed: 4294967296 would become 0 as an
// int and pass for a valid type. `type` is written only on success.
bool readType(const Json& entry, int& type, std::string& error) {
    if (!entry.contains("type") || !entry["type"].is_number_integer() || entry["type"].get<int64_t>() < 0 ||
        entry["type"].get<int64_t>() >= cat::kTypeCount) {
        error = "expected \"type\": a cat type 0.." + std::to_string(cat::kTypeCount - 1);
        return false;
    }
    type = static_cast<int>(entry["type"].get<int64_t>());
    return true;
}

Json renderer(const std::string& mesh, const std::string& materialFrom = {}) {
    Json r = {{"type", "MeshRenderer"}, {"mesh", mesh}};
    if (!materialFrom.empty()) r["materialFrom"] = {{"ref", materialFrom}};
    return r;
}

Json part(const std::string& name, const std::string& mesh, const std::string& body, const glm::vec3& at) {
    return {{"name", name}, {"position", vec(at)}, {"components", Json::array({renderer(mesh, body)})}};
}

// Makes a family's items in index order, each inactive and already at its anchor for this cat
// type. Hats and glasses scale with the head, the rest with the neck, so one mesh fits cats of
// different proportions.
Json accessoryItems(Family f, int type) {
    const cat::Layout l = cat::layout(type);
    Json items = Json::array();
    for (int i = 0; i < accessory::count(f); ++i) {
        Json item = {{"name", accessory::itemName(f, i)}, {"active", false}};
        switch (f) {
            case Family::Hats:
                item["position"] = vec(l.hat);
                item["scale"] = l.headSize;
                break;
            case Family::Glasses:
                item["position"] = vec(l.glasses);
                item["scale"] = l.headSize;
                break;
            case Family::Collars:
                item["position"] = vec(l.collar);
                item["rotation"] = Json::array({l.collarPitch, 0.0f, 0.0f});
                item["scale"] = l.neckSize;
                break;
            case Family::Pendants:
                item["position"] = vec(l.pendant);
                item["scale"] = l.neckSize;
                break;
            case Family::Flags:
                item["position"] = vec(l.flag);
                item["scale"] = l.neckSize;
                break;
        }
        // Item 0 stays in the list as a bare object with no renderer, which keeps an item's place
        // in the array equal to its number. forEachModelMesh() likewise makes accessory meshes
        // from 1 up.
        if (i > 0) {
            item["components"] = Json::array({renderer(accessory::meshName(f, i))});
            // A flag's cloth is a child with a renderer of its own, so it can carry its own
            // texture. Item 3 shows texture "flag_3" on the cloth shape that flagClothShape(3)
            // picks; forEachModelMesh() makes only shapes 0 to 2.
            if (f == Family::Flags) {
                Json cloth = renderer("flag_cloth_" + std::to_string(accessory::flagClothShape(i)));
                cloth["material"] = {{"mainTexture", "flag_" + std::to_string(i)}};
                item["children"] = Json::array({{{"name", "cloth"}, {"components", Json::array({cloth})}}});
            }
        }
        items.push_back(std::move(item));
    }
    return items;
}

void append(Json& to, const Json& items) {
    for (const Json& i : items) to.push_back(i);
}
void append(Json& to, Json&& items) {
    for (Json& i : items) to.push_back(std::move(i));
}

// A missing key counts as success and leaves `out` alone, so the caller must set the default
// first: 0 for a prop's mass, 0.05 for a shard's.
bool readNumber(const Json& entry, const char* key, float& out, std::string& error) {
    if (!entry.contains(key)) return true;
    if (!entry[key].is_number()) {
        error = std::string("expected \"") + key + "\" to be a number";
        return false;
    }
    out = entry[key].get<float>();
    return true;
}

}  // namespace

// Builds the tree from the leaves up, since each child is moved into its parent once it is
// complete. The result holds one object, the "body" pivot, with the head, four legs and tail below
// it.
Json expandCatParts(const Json& entry, std::string& error) {
    int type = 0;
    if (!onlyKeys(entry, {"type", "body", "accessories"}, error) || !readType(entry, type, error))
        return nullptr;
    std::string body = ".";
    if (entry.contains("body")) {
        if (!entry["body"].is_string() || entry["body"].get<std::string>().empty()) {
            error = "expected \"body\": the reference path of the renderer whose material the parts share";
            return nullptr;
        }
        body = entry["body"].get<std::string>();
    }
    bool withAccessories = true;
    if (entry.contains("accessories")) {
        if (!entry["accessories"].is_boolean()) {
            error = "expected \"accessories\": true or false";
            return nullptr;
        }
        withAccessories = entry["accessories"].get<bool>();
    }
    const cat::Layout l = cat::layout(type);
    auto mesh = [type](cat::Part p) { return cat::meshName(type, p); };

    Json head = part("head", mesh(cat::Part::Head), body, l.head);
    head["children"] = Json::array({part("ear_l", mesh(cat::Part::EarL), body, l.earL),
                                    part("ear_r", mesh(cat::Part::EarR), body, l.earR)});
    // The tail is a chain, so turning tail_1 carries tail_2 and tail_3 along. The tip has to be
    // made first: a segment changed after its std::move would not reach the tree.
    Json tail3 = part("tail_3", mesh(cat::Part::Tail3), body, l.tail3);
    Json tail2 = part("tail_2", mesh(cat::Part::Tail2), body, l.tail2);
    tail2["children"] = Json::array({std::move(tail3)});
    Json tail1 = part("tail_1", mesh(cat::Part::Tail1), body, l.tail1);
    tail1["children"] = Json::array({std::move(tail2)});
    // The head must stay the first element, as the accessories below reach it as children[0].
    Json children = Json::array({std::move(head), part("leg_fl", mesh(cat::Part::LegFront), body, l.legFL),
                                 part("leg_fr", mesh(cat::Part::LegFront), body, l.legFR),
                                 part("leg_bl", mesh(cat::Part::LegBack), body, l.legBL),
                                 part("leg_br", mesh(cat::Part::LegBack), body, l.legBR), std::move(tail1)});
    if (withAccessories) {
        // Hats and glasses hang from the head and follow its turns; the other families hang from
        // the pivot. Their positions count from these parents, so moving a family to another
        // parent shifts it.
        append(children[0]["children"], accessoryItems(Family::Hats, type));
        append(children[0]["children"], accessoryItems(Family::Glasses, type));
        append(children, accessoryItems(Family::Collars, type));
        append(children, accessoryItems(Family::Pendants, type));
        append(children, accessoryItems(Family::Flags, type));
    }
    Json pivot = part("body", mesh(cat::Part::Body), body, glm::vec3(0.0f));
    pivot.erase("position");
    pivot["children"] = std::move(children);
    return Json::array({pivot});
}

Json expandCatAccessories(const Json& entry, std::string& error) {
    int type = 0;
    if (!onlyKeys(entry, {"type", "family"}, error) || !readType(entry, type, error)) return nullptr;
    Family f;
    // The tests run left to right, so the name is read only when it is a string. `f` has no value
    // until familyFromName() fills it, and the early return keeps it from being used before that.
    if (!entry.contains("family") || !entry["family"].is_string() ||
        !accessory::familyFromName(entry["family"].get<std::string>(), f)) {
        error = "expected \"family\": \"hats\", \"glasses\", \"flags\", \"collars\" or \"pendants\"";
        return nullptr;
    }
    return accessoryItems(f, type);
}

Json expandProp(const Json& entry, std::string& error) {
    // Keys copied to the object as they stand. A new plain key belongs here and in the allowed
    // list below: in that list alone it would be accepted and then dropped, here alone it would be
    // refused.
    static const char* kPassed[] = {"name",     "tag",   "layer",    "active", "position",
                                    "rotation", "scale", "children", "comment"};
    if (!onlyKeys(entry,
                  {"name", "tag", "layer", "active", "position", "rotation", "scale", "children", "comment",
                   "mesh", "collider", "mass", "texture", "color", "components"},
                  error))
        return nullptr;
    if (!entry.contains("mesh") || !entry["mesh"].is_string() ||
        !MeshLibrary::has(entry["mesh"].get<std::string>())) {
        error = "expected \"mesh\": the name of a registered mesh";
        return nullptr;
    }
    const std::string meshName = entry["mesh"].get<std::string>();
    std::string collider = "box";
    if (entry.contains("collider")) {
        collider = entry["collider"].is_string() ? entry["collider"].get<std::string>() : "";
        if (collider != "box" && collider != "trigger" && collider != "none") {
            error = "expected \"collider\": \"box\", \"trigger\" or \"none\"";
            return nullptr;
        }
    }
    float mass = 0;
    if (!readNumber(entry, "mass", mass, error)) return nullptr;
    if (mass < 0) {
        error = "expected \"mass\" of 0 or more kilograms";
        return nullptr;
    }
    Json obj = Json::object();
    for (const char* k : kPassed)
        if (entry.contains(k)) obj[k] = entry[k];
    if (!obj.contains("name")) obj["name"] = meshName;
    Json r = renderer(meshName);
    if (entry.contains("texture") || entry.contains("color")) {
        Json mat = Json::object();
        if (entry.contains("texture")) mat["mainTexture"] = entry["texture"];
        if (entry.contains("color")) mat["color"] = entry["color"];
        r["material"] = mat;
    }
    Json comps = Json::array({r});
    // Only a collider needs the mesh's box, so with "none" a mesh without valid bounds is not an
    // error.
    if (collider != "none") {
        const Bounds b = MeshLibrary::bounds(meshName);
        if (!b.valid()) {
            error = "mesh \"" + meshName + "\" is empty";
            return nullptr;
        }
        // Thin rugs and boards still need some height to be touched.
        const glm::vec3 size = glm::max(b.size(), glm::vec3(0.02f));
        // A rug 0.004 high centred at y 0.002 gets a box 0.02 high around that same centre, from
        // -0.008 to 0.012: the added height goes equally up and down.
        comps.push_back({{"type", "BoxCollider"},
                         {"center", vec(b.center())},
                         {"size", vec(size)},
                         {"isTrigger", collider == "trigger"}});
    }
    // Mass 0, the default, means no Rigidbody at all rather than a weightless one.
    if (mass > 0) comps.push_back({{"type", "Rigidbody"}, {"mass", mass}});
    if (entry.contains("components")) {
        if (!entry["components"].is_array()) {
            error = "expected \"components\" to be an array";
            return nullptr;
        }
        append(comps, entry["components"]);
    }
    obj["components"] = std::move(comps);
    return Json::array({obj});
}

// Gives one object per shard, named "shard_0" upwards. Every shard gets the full `mass`: six
// pieces at 0.05 weigh 0.3 together.
Json expandShards(const Json& entry, std::string& error) {
    if (!onlyKeys(entry, {"of", "mass"}, error)) return nullptr;
    if (!entry.contains("of") || !entry["of"].is_string() ||
        !breakable::known(entry["of"].get<std::string>())) {
        std::string list;
        for (const std::string& n : breakable::names()) list += (list.empty() ? "\"" : ", \"") + n + "\"";
        error = "expected \"of\": one of " + list;
        return nullptr;
    }
    float mass = 0.05f;
    if (!readNumber(entry, "mass", mass, error)) return nullptr;
    // The negated test turns away NaN as well as zero and negative values.
    if (!(mass > 0)) {
        error = "expected \"mass\" above 0";
        return nullptr;
    }
    const std::string of = entry["of"].get<std::string>();
    Json out = Json::array();
    for (int k = 0; k < breakable::shardCount(of); ++k) {
        Json points = Json::array();
        // The convex collider is given the hull's points directly, so its shape comes from
        // shardHull() and not from the drawn mesh.
        for (const glm::vec3& p : breakable::shardHull(of, k)) points.push_back(vec(p));
        out.push_back({{"name", "shard_" + std::to_string(k)},
                       {"position", vec(breakable::shardCentre(of, k))},
                       {"components",
                        Json::array({renderer(breakable::shardMeshName(of, k)),
                                     {{"type", "Rigidbody"}, {"mass", mass}},
                                     {{"type", "MeshCollider"}, {"points", points}, {"convex", true}}})}});
    }
    return out;
}

// The names are what files write after "expand", so a changed name breaks the files that use it.
// People and spiders have their generators in the people namespace.
void registerExpanders() {
    ContentLibrary::addExpander("cat_parts", expandCatParts);
    ContentLibrary::addExpander("cat_accessories", expandCatAccessories);
    ContentLibrary::addExpander("prop", expandProp);
    ContentLibrary::addExpander("shards", expandShards);
    ContentLibrary::addExpander("person", people::expandPerson);
    ContentLibrary::addExpander("spider", people::expandSpider);
}

}  // namespace hc::content
