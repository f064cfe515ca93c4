/*
 * Turns scene and prefab JSON into checked node trees, then builds live game objects from them.
 * Parsing needs no Engine: SceneParser tries each field on a throwaway component and leaves a tree
 * of plain values, and ContentLibrary::build later reads the same values into real components.
 * Prefab trees are cached by name and cloned wherever they are placed. References are checked once
 * a whole file is parsed and bound once the objects exist, so a field may name something that
 * comes later in the file. Every tree hangs from a nameless holder whose children are the roots.
 */
#include "engine/scene/scene_loader.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/core/input_limits.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/bound_ops.hpp"

namespace hc {

// A field's value and where it was read are shared by every instance cloned from one prefab: a
// placed prefab copies its whole tree, and these never change once read.
struct FieldSpec {
    const FieldInfo* field = nullptr;
    std::shared_ptr<const Json> value;
    const SceneNode* scope = nullptr;       // null: the scene
    std::shared_ptr<const std::string> at;  // "file: json/path" of the component (or override) holding it

    // "file: json/path" of the field itself, for errors: its key is the field's name.
    std::string where() const { return *at + "/" + excerpt(field->name); }
};

// A component as the file describes it, not yet created. Its type can be created, because
// parseComponent turns away types that cannot, and `fields` holds at most one entry per field,
// since readFields replaces an entry rather than adding a second.
struct ComponentSpec {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    std::vector<FieldSpec> fields;
    std::shared_ptr<const std::string> where;
};

// One object of a parsed tree. A node owns its children, while `parent` and `scope` are plain
// pointers into the same tree, so they hold only as long as the tree does. A node's address is its
// identity: clone and build maps use it as key. The children sit behind unique_ptr so that a
// growing vector does not move them.
struct SceneNode {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1.0f};
    std::vector<ComponentSpec> components;
    std::vector<std::unique_ptr<SceneNode>> children;
    SceneNode* parent = nullptr;
    const SceneNode* scope = nullptr;  // the prefab root this node was authored in, or null
    bool isPrefabRoot = false;
    // Only for the top level holder: the roots.
};

namespace {

constexpr std::size_t kQuotedKey = 40;  // how much of a key error paths quote (excerpt's default)

// Guards expanders(), as g_boundMutex guards boundOpsByType(). Lookups copy the function out and
// call it after unlocking, so a slow callback blocks nobody and one that registers another entry
// does not deadlock.
std::mutex g_expMutex;
std::mutex g_boundMutex;
// The map is a local static, made on first use, so code may register from its own static
// initialisers whatever order the source files are initialised in. expanders() does the same.
std::map<std::string, BoundOpsFn>& boundOpsByType() {
    static std::map<std::string, BoundOpsFn> m;
    return m;
}
std::map<std::string, ContentLibrary::Expander>& expanders() {
    static std::map<std::string, ContentLibrary::Expander> m;
    return m;
}
// Not owned. The library that is current clears this in its destructor, so current() gives null
// afterwards rather than a dangling pointer.
ContentLibrary* g_library = nullptr;

// Returns the whole file as bytes. `error` is set on failure but not cleared on success, and an
// empty file also gives an empty string, so callers test `error` and must hand it in empty.
std::string readFile(const std::filesystem::path& p, std::string& error) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        error = p.string() + ": cannot open file";
        return {};
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Copies a subtree and notes each old node's copy in `map`. Field values are shared, not copied.
// The scopes still point into the source tree when this returns, so remapScopes has to run on the
// copy once the whole map is filled.
std::unique_ptr<SceneNode> cloneNode(const SceneNode& src, SceneNode* parent,
                                     std::map<const SceneNode*, const SceneNode*>& map) {
    auto n = std::make_unique<SceneNode>();
    n->name = src.name;
    n->tag = src.tag;
    n->layer = src.layer;
    n->active = src.active;
    n->position = src.position;
    n->rotation = src.rotation;
    n->scale = src.scale;
    n->components = src.components;
    n->parent = parent;
    n->scope = src.scope;
    n->isPrefabRoot = src.isPrefabRoot;
    map[&src] = n.get();
    for (auto& c : src.children) n->children.push_back(cloneNode(*c, n.get(), map));
    return n;
}

// Moves the scopes of a fresh clone from the source tree to the clone. Without it a relative
// reference would resolve to a node of the cached prefab, which has no game object in the build
// map, and would come out null. A null scope, or one outside the map, stays as it is.
void remapScopes(SceneNode& n, const std::map<const SceneNode*, const SceneNode*>& map) {
    auto fix = [&](const SceneNode*& s) {
        if (!s) return;
        auto it = map.find(s);
        if (it != map.end()) s = it->second;
    };
    fix(n.scope);
    for (auto& c : n.components)
        for (auto& f : c.fields) fix(f.scope);
    for (auto& c : n.children) remapScopes(*c, map);
}

// Walks a path one part at a time from `from`: "../Door" goes to the parent and then to its child
// Door. Empty parts and "." are skipped, so an empty path gives `from` itself. Among children of
// the same name the first wins. A missing child, or ".." above the top node, gives null.
SceneNode* findChild(const SceneNode* from, std::string_view path) {
    const SceneNode* cur = from;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            cur = cur->parent;
            continue;
        }
        const SceneNode* next = nullptr;
        for (auto& c : cur->children)
            if (c->name == part) {
                next = c.get();
                break;
            }
        cur = next;
    }
    return const_cast<SceneNode*>(cur);
}

}  // namespace

// Reads JSON into a node tree, checking every field against the reflection tables.
class SceneParser : public FieldReader {
  public:
    // `file` is used only as the label at the front of error messages; the text is already parsed
    // when it gets here.
    SceneParser(ContentLibrary& lib, std::string file) : lib_(lib), file_(std::move(file)) {}

    std::string error;
    // How many parseObject calls are open, one for each level of objects inside objects.
    int depth = 0;

    bool ok() const { return error.empty(); }

    void fail(const std::string& reason) override {
        if (!error.empty()) return;  // the first error is the one worth reading
        error = where() + ": " + reason;
    }
    // The callback is dropped, since a parser has no game objects to hand it. Only the path is
    // kept, for checkRefsWithScopes; BuildReader gets the same call again at build time and binds
    // it for real.
    void resolveLater(const std::string& path, std::function<void(GameObject*)>) override {
        refs_.push_back({path, scope_, where()});
    }
    // Kept until the tree is complete, because the target may come later in the file and overrides
    // may still add the component that has the operation.
    void bindsOp(const std::string& path, const std::string& component, const std::string& op) override {
        bindings_.push_back({path, scope_, component, op, where()});
    }
    // Error paths quote keys shortly: a damaged file may hold a key of megabytes. The joined path
    // is kept as it grows and shrinks: every node, component and field records where it came from.
    void push(const std::string& key) override {
        // Remembering the old length makes pop() a plain cut, even when the key was shortened.
        // Pushing "objects" and then "0" gives "/objects/0" with ends 0 and 8, and the next pop
        // cuts back to the 8 characters of "/objects". Every push needs its pop on paths that go
        // on without an error.
        pathEnds_.push_back(path_.size());
        path_ += '/';
        // Most keys are short and plain: they stand as they are, with no excerpt made.
        if (key.size() <= kQuotedKey && std::none_of(key.begin(), key.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
            }))
            path_ += key;
        else
            path_ += excerpt(key, kQuotedKey);
    }
    void pop() override {
        path_.resize(pathEnds_.back());
        pathEnds_.pop_back();
    }

    // `holder` receives the roots as children.
    void parseObjects(const Json& arr, SceneNode& holder, const SceneNode* scope) {
        if (!arr.is_array()) return fail("expected an array of objects");
        for (size_t i = 0; i < arr.size() && ok(); ++i) {
            push(std::to_string(i));
            const Json& e = arr[i];
            if (e.is_object() && e.contains("expand")) {
                expand(e, holder, scope);
            } else if (auto n = parseObject(e, &holder, scope)) {
                holder.children.push_back(std::move(n));
            }
            pop();
        }
    }

    // Reads one object entry with its components, children and overrides. Returns null only with
    // `error` set, so callers can skip a null and let their ok() test end the loop. The node is
    // not yet in `parent`'s children while this runs; the caller adds it, but its parent pointer
    // is already set so that error texts can name its full path.
    std::unique_ptr<SceneNode> parseObject(const Json& j, SceneNode* parent, const SceneNode* scope) {
        if (!j.is_object()) {
            fail("expected an object entry");
            return nullptr;
        }
        // Level 64 is still accepted and level 65 fails, which bounds the recursion. Each prefab
        // file is read by a parser of its own and starts again at 0; nesting of prefabs is bounded
        // separately in instancePrefab.
        if (++depth > 64) {
            fail("objects nested too deeply");
            return nullptr;
        }
        // One pass over the entry's keys; each is then read in a fixed order.
        enum Key {
            kName,
            kTag,
            kLayer,
            kActive,
            kPosition,
            kRotation,
            kScale,
            kPrefab,
            kComponents,
            kChildren,
            kOverrides,
            kComment,
            kKeyCount
        };
        static constexpr std::string_view kKeys[kKeyCount] = {
            "name",  "tag",    "layer",      "active",   "position",  "rotation",
            "scale", "prefab", "components", "children", "overrides", "comment"};
        // Pointers into `j`, null for a key that is absent. "comment" is listed so that it does
        // not count as unknown, and its value is not read.
        const Json* at[kKeyCount] = {};
        std::optional<std::string> unknown;
        for (auto& [k, v] : j.items()) {
            std::size_t i = 0;
            while (i < kKeyCount && k != kKeys[i]) ++i;
            if (i < kKeyCount)
                at[i] = &v;
            else if (!unknown)
                unknown = k;
        }
        std::unique_ptr<SceneNode> n;
        const SceneNode* innerScope = scope;
        // The prefab comes first, whatever the key order in the file: the instance brings its own
        // name, tag and transform, and the keys read below then write over just those that the
        // entry gives.
        if (at[kPrefab]) {
            push("prefab");
            if (!at[kPrefab]->is_string()) fail("expected a prefab name");
            pop();
            if (!ok()) return nullptr;
            n = instancePrefab(at[kPrefab]->get<std::string>(), parent);
            if (!n) return nullptr;
        } else {
            n = std::make_unique<SceneNode>();
            n->parent = parent;
            n->scope = scope;
        }
        if (unknown) {
            push(*unknown);
            fail("unknown key \"" + excerpt(*unknown) + "\"");
            pop();
            return nullptr;
        }
        readScalar(at[kName], "name", n->name);
        readScalar(at[kTag], "tag", n->tag);
        if (at[kLayer]) {
            push("layer");
            FieldCodec<int>::read(n->layer, *at[kLayer], *this);
            pop();
        }
        if (at[kActive]) {
            push("active");
            FieldCodec<bool>::read(n->active, *at[kActive], *this);
            pop();
        }
        if (at[kPosition]) {
            push("position");
            FieldCodec<Vec3>::read(n->position, *at[kPosition], *this);
            pop();
        }
        if (at[kRotation]) {
            push("rotation");
            FieldCodec<Quat>::read(n->rotation, *at[kRotation], *this);
            pop();
        }
        if (at[kScale]) {
            push("scale");
            // A single number scales all axes alike: 2 becomes (2, 2, 2).
            if (at[kScale]->is_number()) {
                float uniform = 1.0f;
                FieldCodec<float>::read(uniform, *at[kScale], *this);
                n->scale = Vec3(uniform);
            } else {
                FieldCodec<Vec3>::read(n->scale, *at[kScale], *this);
            }
            pop();
        }
        if (!ok()) return nullptr;
        // An instance may leave the name out, as it keeps the one of its prefab's root.
        if (n->name.empty() && !at[kPrefab]) {
            fail("an object needs a \"name\"");
            return nullptr;
        }
        SceneNode* self = n.get();
        // Fields read below record scope_, so it must be this entry's scope while they are read.
        // The old value is put back at the end for the enclosing object, which may still have
        // overrides to read.
        const SceneNode* prevScope = scope_;
        scope_ = scope;
        // On a prefab instance these are added to the components the prefab brings; changing one
        // it already has goes through "overrides".
        if (at[kComponents]) {
            push("components");
            const Json& cs = *at[kComponents];
            if (!cs.is_array()) fail("expected an array of components");
            for (size_t i = 0; ok() && cs.is_array() && i < cs.size(); ++i) {
                push(std::to_string(i));
                parseComponent(cs[i], *self);
                pop();
            }
            pop();
        }
        if (ok() && at[kChildren]) {
            push("children");
            const Json& ch = *at[kChildren];
            if (!ch.is_array()) fail("expected an array of objects");
            for (size_t i = 0; ok() && ch.is_array() && i < ch.size(); ++i) {
                push(std::to_string(i));
                if (ch[i].is_object() && ch[i].contains("expand")) {
                    expand(ch[i], *self, innerScope);
                } else if (auto c = parseObject(ch[i], self, innerScope)) {
                    self->children.push_back(std::move(c));
                }
                pop();
            }
            pop();
        }
        // Overrides run last, so their paths can also reach children this entry has just added to
        // the instance.
        if (ok() && at[kOverrides]) {
            push("overrides");
            if (!at[kPrefab])
                fail("\"overrides\" needs a \"prefab\"");
            else
                applyOverrides(*at[kOverrides], *self);
            pop();
        }
        scope_ = prevScope;
        --depth;
        return ok() ? std::move(n) : nullptr;
    }

    // Checks one component entry and adds it to `node`. The entry is pushed only when every field
    // was accepted, so a node never holds a half-read component.
    void parseComponent(const Json& j, SceneNode& node) {
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
            return fail("expected a component {\"type\": \"Name\", ...}");
        std::string tn = j["type"].get<std::string>();
        const TypeInfo* t = TypeRegistry::instance().find(tn);
        if (!t) {
            push("type");
            fail("unknown component \"" + excerpt(tn) + "\"");
            pop();
            return;
        }
        if (!t->create) return fail("component \"" + excerpt(tn) + "\" cannot be created");
        // A second entry of the same type adds a second component.
        ComponentSpec spec;
        spec.type = t;
        // One string shared by all fields of the component, so a field costs a pointer and builds
        // its own path only when an error needs it.
        spec.where = std::make_shared<const std::string>(where());
        if (j.contains("enabled")) {
            push("enabled");
            FieldCodec<bool>::read(spec.enabled, j["enabled"], *this);
            pop();
        }
        readFields(j, t, spec, node, spec.where, {"type", "enabled"});
        if (ok()) node.components.push_back(std::move(spec));
    }

    // `at` is where the fields' object was read: a field's own place is `at` and its key.
    void readFields(const Json& j, const TypeInfo* t, ComponentSpec& spec, const SceneNode& node,
                    const std::shared_ptr<const std::string>& at, std::initializer_list<const char*> skip) {
        // A throwaway instance checks every value's type now rather than at build.
        auto probe = t->create();
        spec.fields.reserve(spec.fields.size() + j.size());
        for (auto& [k, v] : j.items()) {
            bool skipped = false;
            for (auto* s : skip) skipped = skipped || k == s;
            if (skipped) continue;
            push(k);
            const FieldInfo* f = t->findField(k);
            if (!f) {
                fail("component " + t->name + " on \"" + excerpt(nodePath(node), 80) + "\" has no field \"" +
                     excerpt(k) + "\"");
            } else {
                // Beyond checking the type, this read is what makes reference and binding fields
                // call resolveLater and bindsOp, which fill the lists that checkRefsWithScopes
                // goes through.
                f->read(*probe, v, *this);
                // The value takes the scope of whoever wrote it. A relative path in a scene's
                // override therefore starts at the scene's roots, not at the root of the prefab
                // being changed.
                FieldSpec fs{f, std::make_shared<const Json>(v), scope_, at};
                // An override takes the place of the earlier entry: with speed 3 in the prefab and
                // 5 in the override, the list keeps one speed entry, now 5, and errors about it
                // point at the override.
                bool replaced = false;
                for (auto& e : spec.fields)
                    if (e.field == f) {
                        e = fs;
                        replaced = true;
                    }
                if (!replaced) spec.fields.push_back(std::move(fs));
            }
            pop();
            if (!ok()) return;
        }
    }

    // Changes nodes of an instance, which is a clone, so the cached prefab and its other instances
    // are untouched. Entries apply in order and paths use current names: once one entry renames
    // "Lid" to "Top", a later one has to say "Top".
    void applyOverrides(const Json& arr, SceneNode& inst) {
        if (!arr.is_array()) return fail("expected an array of overrides");
        for (size_t i = 0; i < arr.size() && ok(); ++i) {
            push(std::to_string(i));
            const Json& o = arr[i];
            if (!o.is_object()) {
                fail("expected an override object");
                pop();
                return;
            }
            if (o.contains("path") && !o["path"].is_string()) {
                push("path");
                fail("expected a path inside the prefab");
                pop();
                pop();
                return;
            }
            // With no "path" the override is for the instance's root.
            std::string p = o.value("path", std::string("."));
            SceneNode* target = findChild(&inst, p);
            // ".." may not climb out of the instance into the scene around it.
            auto inside = [&inst](const SceneNode* n) {
                for (; n; n = n->parent)
                    if (n == &inst) return true;
                return false;
            };
            if (!target || !inside(target)) {
                push("path");
                fail("no object \"" + p + "\" in the prefab");
                pop();
                pop();
                return;
            }
            for (auto& [k, v] : o.items()) {
                if (k == "path") continue;
                push(k);
                if (k == "active")
                    FieldCodec<bool>::read(target->active, v, *this);
                else if (k == "name")
                    FieldCodec<std::string>::read(target->name, v, *this);
                else if (k == "tag")
                    FieldCodec<std::string>::read(target->tag, v, *this);
                else if (k == "position")
                    FieldCodec<Vec3>::read(target->position, v, *this);
                else if (k == "rotation")
                    FieldCodec<Quat>::read(target->rotation, v, *this);
                else if (k == "scale")
                    FieldCodec<Vec3>::read(target->scale, v, *this);
                else if (k == "components")
                    overrideComponents(v, *target);
                else if (k == "add") {
                    if (!v.is_array()) fail("expected an array of components");
                    for (size_t c = 0; ok() && v.is_array() && c < v.size(); ++c) {
                        push(std::to_string(c));
                        parseComponent(v[c], *target);
                        pop();
                    }
                } else
                    fail("unknown override key \"" + k + "\"");
                pop();
                if (!ok()) break;
            }
            pop();
        }
    }

    // Finds the component by its exact type name, not by a base type, and changes the first match;
    // further components of that type on the node keep their values. A missing component is an
    // error here, as new ones come in through "add".
    void overrideComponents(const Json& obj, SceneNode& target) {
        if (!obj.is_object()) return fail("expected {\"Type\": {fields}}");
        for (auto& [tn, fields] : obj.items()) {
            push(tn);
            ComponentSpec* spec = nullptr;
            for (auto& c : target.components)
                if (c.type->name == tn) {
                    spec = &c;
                    break;
                }
            if (!spec)
                fail("\"" + nodePath(target) + "\" has no component " + tn + " to override");
            else if (!fields.is_object())
                fail("expected an object of fields");
            else {
                if (fields.contains("enabled")) {
                    push("enabled");
                    FieldCodec<bool>::read(spec->enabled, fields["enabled"], *this);
                    pop();
                }
                readFields(fields, spec->type, *spec, target, std::make_shared<const std::string>(where()),
                           {"enabled"});
            }
            pop();
            if (!ok()) return;
        }
    }

    // Replaces an {"expand": name} entry by the objects its generator returns, added to `holder`
    // in order as if they had been written there.
    void expand(const Json& e, SceneNode& holder, const SceneNode* scope) {
        push("expand");
        if (!e["expand"].is_string()) {
            fail("expected a generator name");
            pop();
            return;
        }
        std::string name = e["expand"].get<std::string>();
        ContentLibrary::Expander fn;
        {
            std::lock_guard lock(g_expMutex);
            auto it = expanders().find(name);
            if (it != expanders().end()) fn = it->second;
        }
        pop();
        if (!fn) return fail("unknown generator \"" + excerpt(name) + "\"");
        std::string err;
        Json objs;
        try {
            // The generator gets the whole entry, so its parameters stand beside "expand". It may
            // report failure through `err` or by throwing; both end as a normal parse error at the
            // entry's path.
            objs = fn(e, err);
        } catch (const std::exception& ex) {
            err = ex.what();
        }
        if (!err.empty()) return fail("generator \"" + name + "\": " + excerpt(err, 300));
        // Marks error paths inside generated objects, whose positions do not exist in the file:
        // "/objects/2/(expanded)/0" is the first object made by entry 2.
        push("(expanded)");
        for (size_t i = 0; objs.is_array() && i < objs.size() && ok(); ++i) {
            push(std::to_string(i));
            // A generator may hand out generated blocks of its own (a floor plan's props).
            if (objs[i].is_object() && objs[i].contains("expand")) {
                // Counts generators that directly return generators: eight levels pass and the
                // ninth fails. One reached through the children of a generated object is not
                // counted here, but each such round goes one object deeper and so meets the limit
                // of 64 in parseObject.
                if (++expandDepth_ > 8)
                    fail("generators nest too deeply (one producing itself?)");
                else
                    expand(objs[i], holder, scope);
                --expandDepth_;
            } else if (auto n = parseObject(objs[i], &holder, scope)) {
                holder.children.push_back(std::move(n));
            }
            pop();
        }
        pop();
    }

    // Loads a prefab, or takes it from the cache, and returns a private copy of its root under
    // `parent`.
    std::unique_ptr<SceneNode> instancePrefab(const std::string& name, SceneNode* parent) {
        // A prefab enters the cache only after it is fully parsed, so one that contains itself is
        // read again at each level. The depth is handed on to every nested parser, which lets the
        // count grow across files until the 17th level fails.
        if (++prefabDepth_ > 16) {
            fail("prefab \"" + excerpt(name) + "\" nests too deeply (a prefab containing itself?)");
            return nullptr;
        }
        std::string err;
        auto tree = lib_.preparePrefabNested(name, err, prefabDepth_);
        --prefabDepth_;
        if (!tree) {
            fail("prefab \"" + excerpt(name) + "\": " + err);
            return nullptr;
        }
        std::map<const SceneNode*, const SceneNode*> map;
        // A prepared prefab has exactly one root, since prepareTextImpl either fails or adds one.
        // Only that root is cloned; the holder stays with the cached tree.
        auto n = cloneNode(*tree->children.front(), parent, map);
        remapScopes(*n, map);
        return n;
    }

    // Checks every reference against the tree; in a prefab, references start at its root.
    void checkRefsWithScopes(const SceneNode& holder, bool isPrefab) {
        const SceneNode* prefabRoot =
            isPrefab && !holder.children.empty() ? holder.children.front().get() : nullptr;
        // These are the references read by this parser. Those inside a placed prefab were checked
        // when the prefab's own file was prepared.
        for (auto& r : refs_) {
            if (!error.empty()) return;
            const SceneNode* n = resolveNode(holder, r.path, r.scope ? r.scope : prefabRoot, isPrefab);
            // The holder is not an object: a path that climbs to it ("..", "A/..") names nothing,
            // except a prefab's scene path, which is resolved when the prefab is placed.
            bool scenePath = isPrefab && r.path[0] == '/';
            if (!n || (n == &holder && !scenePath))
                error = r.where + ": reference \"" + excerpt(r.path, 80) + "\" names no object";
        }
        // A binding needs more than an existing target: the target must also have the operation. A
        // path that finds no object has already failed above if it was recorded as a reference
        // too; here it is passed over.
        for (auto& b : bindings_) {
            if (!error.empty()) return;
            const SceneNode* n = resolveNode(holder, b.path, b.scope ? b.scope : prefabRoot, isPrefab);
            // Scene paths from a prefab name objects of the scene it is placed in.
            if (!n || n == &holder) continue;
            if (std::string why = missingOp(*n, b.component, b.op); !why.empty())
                error = b.where + ": " + why;
        }
        for (auto& c : holder.children)
            if (error.empty()) checkBoundOps(*c);
    }

    // Events a component fires at its own object (an animation's) need an operation there.
    void checkBoundOps(const SceneNode& n) {
        for (const ComponentSpec& c : n.components) {
            if (!error.empty()) return;
            BoundOpsFn fn;
            {
                std::lock_guard lock(g_boundMutex);
                auto it = boundOpsByType().find(c.type->name);
                if (it != boundOpsByType().end()) fn = it->second;
            }
            if (!fn) continue;
            // Built from the final field list, so overrides count: a clip replaced by a scene is
            // checked with its new events, although the prefab passed with the old ones.
            Json fields = Json::object();
            for (const FieldSpec& f : c.fields) fields[f.field->name] = *f.value;
            for (const BoundOp& b : fn(fields)) {
                bool found = false;
                for (const ComponentSpec& o : n.components) found = found || o.type->hasOp(b.op);
                if (!found) {
                    error = *c.where + ": " + b.source + " calls \"" + excerpt(b.op) +
                            "\", which no component of \"" + excerpt(nodePath(n), 80) + "\" has";
                    return;
                }
            }
        }
        for (auto& ch : n.children) checkBoundOps(*ch);
    }

    // Why a binding to `op` of node `n` would do nothing when it fires, or empty when it works.
    static std::string missingOp(const SceneNode& n, const std::string& component, const std::string& op) {
        const std::string target = "\"" + excerpt(nodePath(n), 80) + "\"";
        if (!component.empty()) {
            // With a component named, the first one of that type, or of a type derived from it,
            // decides alone. With none named, any component on the node that has the operation
            // will do.
            const TypeInfo* want = TypeRegistry::instance().find(component);
            if (!want) return "binding to unknown component \"" + excerpt(component) + "\"";
            for (const ComponentSpec& c : n.components)
                if (c.type->isA(*want))
                    return c.type->hasOp(op) ? std::string()
                                             : want->name + " has no operation \"" + excerpt(op) +
                                                   "\" (bound on " + target + ")";
            return "binding to " + target + ", which has no " + want->name;
        }
        for (const ComponentSpec& c : n.components)
            if (c.type->hasOp(op)) return {};
        return "binding to operation \"" + excerpt(op) + "\", which no component of " + target + " has";
    }

    // Gives null when the path names nothing. The holder as a result means "no object of this
    // tree", and callers must test for it: it comes from a path that climbs to the top or, in a
    // prefab, from any path that starts with '/'.
    static const SceneNode* resolveNode(const SceneNode& holder, const std::string& path,
                                        const SceneNode* scope, bool isPrefab) {
        if (path.empty()) return nullptr;
        if (path[0] == '/') {
            // Scene paths from a prefab resolve against the live scene when it is placed.
            if (isPrefab) return &holder;
            return findChild(&holder, std::string_view(path).substr(1));
        }
        if (scope) return findChild(scope, path);
        return findChild(&holder, path);
    }

    void readScalar(const Json* value, const char* key, std::string& out) {
        if (!value) return;
        push(key);
        FieldCodec<std::string>::read(out, *value, *this);
        pop();
    }

    // Names from the root down, such as "Room/Cat". The loop stops before the node without a
    // parent, which leaves out the nameless holder.
    static std::string nodePath(const SceneNode& n) {
        std::string p = n.name;
        for (const SceneNode* g = n.parent; g && g->parent; g = g->parent) p = g->name + "/" + p;
        return p;
    }

    // "file: /json/path", for errors found later.
    std::string where() const {
        std::string w;
        w.reserve(file_.size() + 2 + std::max<std::size_t>(path_.size(), 1));
        w += file_;
        w += ": ";
        w += path_.empty() ? std::string_view("/") : std::string_view(path_);
        return w;
    }

  private:
    struct PendingRef {
        std::string path;
        const SceneNode* scope;
        std::string where;
    };
    struct PendingBinding {
        std::string path;
        const SceneNode* scope;
        std::string component, op, where;
    };
    std::vector<PendingBinding> bindings_;
    ContentLibrary& lib_;
    std::string file_;
    std::string path_;                   // "/a/b/c" of the keys pushed
    std::vector<std::size_t> pathEnds_;  // path_'s length before each push
    std::vector<PendingRef> refs_;
    // The scope given to fields and references read at this moment. Null stands for the scene, or,
    // in a prefab, for its root, which is filled in after parsing.
    const SceneNode* scope_ = nullptr;
    // Starts at the depth of the parser that asked for this prefab, not at 0, so that the limit
    // holds over the whole chain of files.
    int prefabDepth_ = 0;
    int expandDepth_ = 0;

  public:
    void setPrefabDepth(int d) { prefabDepth_ = d; }
};

// ---------------- ContentLibrary ----------------

ContentLibrary::ContentLibrary(std::filesystem::path root) : root_(std::move(root)) {}
ContentLibrary::~ContentLibrary() {
    if (g_library == this) g_library = nullptr;
}

ContentLibrary* ContentLibrary::current() {
    return g_library;
}
void ContentLibrary::setCurrent(ContentLibrary* lib) {
    g_library = lib;
}

// Registering a type name again replaces the earlier function. Trees prepared before that are not
// checked again.
void addBoundOps(const std::string& typeName, BoundOpsFn fn) {
    std::lock_guard lock(g_boundMutex);
    boundOpsByType()[typeName] = std::move(fn);
}

void ContentLibrary::addExpander(const std::string& name, Expander fn) {
    std::lock_guard lock(g_expMutex);
    expanders()[name] = std::move(fn);
}

// Returns the scene names in file order. One entry that is not a string empties the whole result.
// The names are not looked up or checked for odd characters here; prepareScene does that when a
// scene is loaded.
std::vector<std::string> ContentLibrary::readBuildList(std::string& error) const {
    auto path = root_ / "build.json";
    std::string text = readFile(path, error);
    if (!error.empty()) return {};
    std::string why;
    Json j = parseJson(text, why);
    if (j.is_discarded() || !j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        error = path.string() + ": expected {\"scenes\": [names]}";
        return {};
    }
    std::vector<std::string> out;
    for (auto& s : j["scenes"]) {
        if (!s.is_string()) {
            error = path.string() + ": /scenes: expected scene names";
            return {};
        }
        out.push_back(s.get<std::string>());
    }
    return out;
}

// Letters of any script (well-formed UTF-8 past ASCII), digits, '_', '-', ' ', '.' and '/'
// between folders; nothing that climbs out of the scene folder.
static bool safeName(const std::string& n) {
    if (n.empty() || n.size() > 200) return false;
    for (size_t i = 0; i < n.size(); ++i) {
        const auto c = static_cast<unsigned char>(n[i]);
        // The lead byte tells how many continuation bytes (10xxxxxx) must follow. For 0xC3 0xA9 it
        // is one: 0xA9 & 0xC0 is 0x80, so the character passes and i skips past it. A name cut off
        // in the middle of a character fails the length test.
        if (c >= 0x80) {
            const size_t more = c >= 0xC2 && c <= 0xDF   ? 1
                                : c >= 0xE0 && c <= 0xEF ? 2
                                : c >= 0xF0 && c <= 0xF4 ? 3
                                                         : 0;
            if (more == 0) return false;
            for (size_t k = 1; k <= more; ++k)
                if (i + k >= n.size() || (static_cast<unsigned char>(n[i + k]) & 0xC0) != 0x80) return false;
            i += more;
            continue;
        }
        if (!(std::isalnum(c) || c == '_' || c == '-' || c == ' ' || c == '/' || c == '.')) return false;
    }
    // Single dots and inner slashes pass, as in "levels/v1.2". Two dots in a row are refused
    // anywhere, even in "a..b", and a leading slash is refused because joining an absolute path
    // would drop the root folder.
    return n.find("..") == std::string::npos && n.front() != '/';
}

// Reads the file anew on each call; unlike prefabs, scenes are not cached here. As with readFile,
// `error` must come in empty.
std::shared_ptr<const SceneNode> ContentLibrary::prepareScene(const std::string& name, std::string& error) {
    if (!safeName(name)) {
        error = "bad scene name \"" + excerpt(name) + "\"";
        return nullptr;
    }
    auto path = root_ / "scenes" / (name + ".json");
    std::string text = readFile(path, error);
    if (!error.empty()) return nullptr;
    return prepareText(text, path.string(), false, error);
}

std::shared_ptr<const SceneNode> ContentLibrary::preparePrefab(const std::string& name, std::string& error) {
    return preparePrefabNested(name, error, 0);
}

// Returns the shared, read-only tree of a prefab, parsing its file on a cache miss. Failures are
// not cached, so a repaired file loads on the next try. `error` must come in empty.
std::shared_ptr<const SceneNode> ContentLibrary::preparePrefabNested(const std::string& name,
                                                                     std::string& error, int depth) {
    {
        // The lock covers only the lookup, and again the store below. It cannot be held while
        // parsing, because nested prefabs come back into this method. Two threads may thus parse
        // the same file at once; both trees are valid, and the one stored last stays in the cache.
        std::lock_guard lock(prefabMutex_);
        auto it = prefabCache_.find(name);
        if (it != prefabCache_.end()) return it->second;
    }
    if (!safeName(name)) {
        error = "bad prefab name \"" + excerpt(name) + "\"";
        return nullptr;
    }
    auto path = root_ / "prefabs" / (name + ".json");
    std::string text = readFile(path, error);
    if (!error.empty()) return nullptr;
    auto tree = prepareTextImpl(text, path.string(), true, error, depth);
    if (tree) {
        std::lock_guard lock(prefabMutex_);
        prefabCache_[name] = tree;
    }
    return tree;
}

std::shared_ptr<const SceneNode> ContentLibrary::prepareText(const std::string& text,
                                                             const std::string& fileLabel, bool isPrefab,
                                                             std::string& error) {
    return prepareTextImpl(text, fileLabel, isPrefab, error, 0);
}

// Runs the stages in order: parse the JSON, read it into a tree, fill in the prefab scopes, then
// check the references. The result is either a complete tree or null with `error` set, never a
// partial tree.
std::shared_ptr<const SceneNode> ContentLibrary::prepareTextImpl(const std::string& text,
                                                                 const std::string& label, bool isPrefab,
                                                                 std::string& error, int depth) {
    std::string why;
    Json j = parseJson(text, why);
    if (j.is_discarded()) {
        error = label + ": not valid JSON: " + why;
        return nullptr;
    }
    SceneParser p(*this, label);
    p.setPrefabDepth(depth);
    // The nodes keep a raw pointer to the holder as their parent, so it is allocated first and
    // returned as the owner of the tree.
    auto holder = std::make_shared<SceneNode>();
    holder->name = "";
    // The checks above every lookup should make this unreachable; a bad file must still end in an
    // error naming where it went wrong, never in an escaped exception.
    try {
        if (isPrefab) {
            if (!j.is_object())
                p.fail("expected a prefab object entry");
            else if (auto n = p.parseObject(j, holder.get(), nullptr)) {
                n->isPrefabRoot = true;
                // Relative references in a prefab start at its root.
                SceneNode* root = n.get();
                // Runs after parsing, when the root exists. Only null scopes are filled: nodes and
                // fields that came from a nested prefab already point to that prefab's own root
                // and must keep it. In a scene this step does not run, and null goes on meaning
                // the scene.
                std::function<void(SceneNode&)> setScope = [&](SceneNode& s) {
                    if (!s.scope) s.scope = root;
                    for (auto& c : s.components)
                        for (auto& f : c.fields)
                            if (!f.scope) f.scope = root;
                    for (auto& c : s.children) setScope(*c);
                };
                setScope(*n);
                holder->children.push_back(std::move(n));
            }
        } else {
            if (!j.is_object() || !j.contains("objects"))
                p.fail("expected {\"objects\": [...]}");
            else {
                p.push("objects");
                p.parseObjects(j["objects"], *holder, nullptr);
                p.pop();
            }
        }
    } catch (const std::exception& e) {
        if (p.ok()) p.fail(std::string("unexpected data: ") + e.what());
    }
    // Comes after the scopes are set and the root is in the holder, since paths are looked up from
    // there.
    if (p.ok()) p.checkRefsWithScopes(*holder, isPrefab);
    if (!p.ok()) {
        error = p.error;
        return nullptr;
    }
    return holder;
}

// ---------------- building objects ----------------

namespace {

// The reader for the second stage, which writes into live components. The values were already
// checked by SceneParser, so a failure here is logged and the build goes on. It needs no push and
// pop, because each FieldSpec knows its own place in the file.
class BuildReader : public FieldReader {
  public:
    BuildReader(Engine& e, const SceneNode& holder, std::map<const SceneNode*, GameObject*>& map)
        : engine_(e), holder_(holder), map_(map) {}
    void fail(const std::string& reason) override { log::error("{}: {}", where(), reason); }
    void resolveLater(const std::string& path, std::function<void(GameObject*)> done) override {
        // The place is stored as text now, because by the time resolveAll runs, field_ has moved
        // on to other fields.
        later_.push_back({path, scope_, std::move(done), where()});
    }
    void push(const std::string&) override {}
    void pop() override {}
    // The field stays alive through the build: it belongs to the tree being built.
    void setContext(const FieldSpec& f) {
        scope_ = f.scope;
        field_ = &f;
        where_ = nullptr;
    }
    // Binds the references gathered while the components were read. It must run after
    // buildComponents has gone through every root. Each callback is called exactly once, with null
    // when nothing was found. A callback must not call resolveLater itself, as that would grow the
    // list being walked.
    void resolveAll() {
        for (auto& l : later_) {
            GameObject* g = nullptr;
            if (!l.path.empty()) {
                const SceneNode* n = nullptr;
                if (l.path[0] == '/')
                    n = findChild(&holder_, std::string_view(l.path).substr(1));
                else if (l.scope)
                    n = findChild(l.scope, l.path);
                else
                    n = findChild(&holder_, l.path);
                // The tree being built is searched before the live scene, so a "/Cat" inside it
                // wins over an object of that path already in the engine. The holder is not in the
                // map and therefore counts as not found.
                auto it = n ? map_.find(n) : map_.end();
                if (it != map_.end()) g = it->second;
                // Scene paths from a prefab placed at run time name live objects.
                else if (l.path[0] == '/')
                    g = engine_.find(l.path);
            }
            if (!g) log::warn("{}: reference \"{}\" names no object", l.where, l.path);
            // where() prefers field_, so it is cleared to let errors raised inside the callback
            // show the place of this reference instead of the last field read.
            field_ = nullptr;
            where_ = &l.where;
            l.done(g);
        }
    }

  private:
    struct Later {
        std::string path;
        const SceneNode* scope;
        std::function<void(GameObject*)> done;
        std::string where;
    };
    Engine& engine_;
    const SceneNode& holder_;
    std::map<const SceneNode*, GameObject*>& map_;
    std::vector<Later> later_;
    const SceneNode* scope_ = nullptr;
    const FieldSpec* field_ = nullptr;
    const std::string* where_ = nullptr;
    std::string where() const { return field_ ? field_->where() : where_ ? *where_ : std::string(); }
};

// First pass: creates the objects without components, parents before children, and records each in
// `map`. Having all of them first means that a component never meets a half-built hierarchy.
GameObject* buildNode(Engine& e, const SceneNode& n, GameObject* parent, Scene* scene,
                      std::map<const SceneNode*, GameObject*>& map) {
    GameObject* g = e.createObjectDeferred(n.name, parent, scene);
    g->setTag(n.tag);
    g->setLayer(n.layer);
    g->setActive(n.active);
    g->setLocalPosition(n.position);
    g->setLocalRotation(n.rotation);
    g->setLocalScale(n.scale);
    map[&n] = g;
    for (auto& c : n.children) buildNode(e, *c, g, scene, map);
    return g;
}

// Second pass, over the same nodes, so every lookup in `map` finds the object buildNode made.
// Components are added in file order, and those of a node before those of its children.
void buildComponents(const SceneNode& n, std::map<const SceneNode*, GameObject*>& map, BuildReader& r) {
    GameObject* g = map[&n];
    for (auto& spec : n.components) {
        Component* c = g->addComponent(*spec.type);
        // When the engine gives no component, its fields are skipped and the rest of the object is
        // still built.
        if (!c) continue;
        c->setEnabled(spec.enabled);
        for (auto& f : spec.fields) {
            r.setContext(f);
            f.field->read(*c, *f.value, r);
        }
    }
    for (auto& ch : n.children) buildComponents(*ch, map, r);
}

}  // namespace

// `tree` is a holder as returned by the prepare methods: its children become the roots, and it
// makes no object itself. It is only read, so one tree can be built many times, but it must stay
// alive during the call because the reader points into it. Pass runLifecycle as false to change
// the objects before activateLoaded runs; the caller then has to see to that step.
std::vector<GameObject*> ContentLibrary::build(Engine& engine, const SceneNode& tree, Scene* scene,
                                               GameObject* parent, bool runLifecycle) {
    std::map<const SceneNode*, GameObject*> map;
    std::vector<GameObject*> roots;
    for (auto& c : tree.children) roots.push_back(buildNode(engine, *c, parent, scene, map));
    BuildReader reader(engine, tree, map);
    for (auto& c : tree.children) buildComponents(*c, map, reader);
    reader.resolveAll();
    if (runLifecycle) engine.activateLoaded(roots);
    return roots;
}

// Places a prefab in the active scene while the game runs. A prefab that cannot be loaded is
// logged and gives null, so callers must check the result.
GameObject* ContentLibrary::instantiate(Engine& engine, const std::string& prefab, const Vec3& pos,
                                        const Quat& rot, GameObject* parent) {
    std::string err;
    auto tree = preparePrefab(prefab, err);
    if (!tree) {
        log::error("cannot instantiate prefab \"{}\": {}", prefab, err);
        return nullptr;
    }
    auto roots = build(engine, *tree, &engine.activeScene(), parent, false);
    GameObject* root = roots.front();
    // The new name and the place are set before activateLoaded, so that what it starts sees the
    // final values and not those of the prefab. "Cat" becomes "Cat(Clone)".
    root->setName(root->name() + "(Clone)");
    root->setPositionAndRotation(pos, rot);
    engine.activateLoaded(roots);
    return root;
}

namespace {
// Splits scene loading in two: prepare() does the reading and checking without an Engine, and the
// object it returns creates the game objects later. Both keep a reference to the library, which
// has to outlive them.
class LibrarySource : public SceneSource {
  public:
    explicit LibrarySource(ContentLibrary& lib) : lib_(lib) {}
    std::unique_ptr<PreparedScene> prepare(const std::string& name, std::string& error) override {
        auto tree = lib_.prepareScene(name, error);
        if (!tree) return nullptr;
        // Shares ownership of the tree, so it stays valid between prepare() and build() however
        // long that takes. build() leaves the lifecycle off; activating the objects is up to
        // whoever calls it.
        struct Prepared : PreparedScene {
            ContentLibrary& lib;
            std::shared_ptr<const SceneNode> tree;
            Prepared(ContentLibrary& l, std::shared_ptr<const SceneNode> t) : lib(l), tree(std::move(t)) {}
            void build(Engine& engine, Scene& scene) override {
                lib.build(engine, *tree, &scene, nullptr, false);
            }
        };
        return std::make_unique<Prepared>(lib_, std::move(tree));
    }

  private:
    ContentLibrary& lib_;
};
}  // namespace

std::unique_ptr<SceneSource> ContentLibrary::makeSource() {
    return std::make_unique<LibrarySource>(*this);
}

}  // namespace hc
