#pragma once
// Reflection: one registration per component type, serving the scene loader, calls by name,
// UI bindings, animation events and host messages.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/value.hpp"

namespace hc {

using Json = nlohmann::json;

// Interned operation names: resolved to ids once, compared as integers afterwards.
using NameId = uint32_t;
NameId internName(std::string_view name);
const std::string& nameOf(NameId id);

enum class ArgKind { None, Int, Float, String, Object };

struct OpInfo {
    std::string name;
    NameId id = 0;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const Value&)> call;
};

// Context for reading fields: reports errors, defers references until every object exists.
class FieldReader {
  public:
    virtual ~FieldReader() = default;
    // Record a load error at the current JSON path (appending `sub` if given).
    virtual void fail(const std::string& reason) = 0;
    // Resolve an object path later; the callback gets null when it does not resolve
    // (after the reader has reported the dangling reference).
    virtual void resolveLater(const std::string& path, std::function<void(GameObject*)> done) = 0;
    // Push/pop the JSON path for error messages.
    virtual void push(const std::string& key) = 0;
    virtual void pop() = 0;
    // A binding by name (a button's handler, an event) to operation `op` of the object at
    // `targetPath`, on its component `component` or, when empty, on any of its components.
    // Loaders check it once every object is known; other readers ignore it.
    virtual void bindsOp(const std::string& /*targetPath*/, const std::string& /*component*/,
                         const std::string& /*op*/) {}
};

// Maps an object of the original hierarchy onto its copy (identity for objects outside it).
using RemapFn = std::function<Object*(Object*)>;

struct FieldInfo {
    std::string name;
    std::string typeName;
    std::function<void(Component&, const Json&, FieldReader&)> read;
    std::function<Json(const Component&)> write;
    std::function<void(Component& dst, const Component& src, const RemapFn&)> copy;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    std::unordered_map<NameId, size_t> opIndex;
    const TypeInfo* base = nullptr;
    uint32_t index = 0;  // from 1, in registration order
    // Which hooks the type overrides, so the frame loop visits only those.
    bool hasStart = false, hasFixedUpdate = false, hasUpdate = false, hasLateUpdate = false;
    // Contacts that go on are reported every step: only to the types that listen.
    bool hasTriggerStay = false, hasCollisionStay = false;

    const OpInfo* findOp(NameId id) const {
        auto it = opIndex.find(id);
        return it == opIndex.end() ? nullptr : &ops[it->second];
    }
    const OpInfo* findOp(std::string_view opName) const { return findOp(internName(opName)); }
    // The same without adding the name to the table (for names from files).
    bool hasOp(std::string_view opName) const {
        for (auto& o : ops)
            if (o.name == opName) return true;
        return false;
    }
    const FieldInfo* findField(std::string_view fieldName) const;
    bool isA(const TypeInfo& other) const;
};

class TypeRegistry {
  public:
    static TypeRegistry& instance();
    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index t) const;
    TypeInfo& add(std::unique_ptr<TypeInfo> t);
    std::vector<const TypeInfo*> all() const;

  private:
    std::unordered_map<std::string, std::unique_ptr<TypeInfo>> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
};

// ---- field codecs: how a field type reads from and writes to scene data ----

template <class V, class = void>
struct FieldCodec;  // specialised below and in modules for their own types

template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_arithmetic_v<V> && !std::is_same_v<V, bool>>> {
    // Values the field cannot hold are refused: converting them would wrap or be undefined.
    static void read(V& v, const Json& j, FieldReader& r) {
        if (!j.is_number()) return r.fail("expected a number");
        if constexpr (std::is_integral_v<V>) {
            if (j.is_number_unsigned()) {
                auto u = j.get<std::uint64_t>();
                if (!std::in_range<V>(u)) return r.fail("number out of range");
                v = static_cast<V>(u);
            } else if (j.is_number_integer()) {
                auto i = j.get<std::int64_t>();
                if (!std::in_range<V>(i)) return r.fail("number out of range");
                v = static_cast<V>(i);
            } else {
                double d = j.get<double>();
                if (std::trunc(d) != d) return r.fail("expected a whole number");
                // max() + 1 is a power of two, so exact in a double even where max() is not.
                constexpr double lo = static_cast<double>(std::numeric_limits<V>::min());
                constexpr double hiPlus1 = static_cast<double>(std::numeric_limits<V>::max()) + 1.0;
                if (d < lo || d >= hiPlus1) return r.fail("number out of range");
                v = static_cast<V>(d);
            }
        } else {
            double d = j.get<double>();
            if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<V>::max()))
                return r.fail("number out of range");
            v = static_cast<V>(d);
        }
    }
    static Json write(const V& v) { return v; }
    static void remap(V&, const RemapFn&) {}
};

template <>
struct FieldCodec<bool> {
    static void read(bool& v, const Json& j, FieldReader& r) {
        if (j.is_boolean())
            v = j.get<bool>();
        else if (j.is_number_integer())
            v = j.get<int>() != 0;
        else
            r.fail("expected true or false");
    }
    static Json write(const bool& v) { return v; }
    static void remap(bool&, const RemapFn&) {}
};

template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_enum_v<V>>> {
    static void read(V& v, const Json& j, FieldReader& r) {
        if (!j.is_number_integer()) return r.fail("expected a whole number");
        int i = 0;
        FieldCodec<int>::read(i, j, r);
        v = static_cast<V>(i);
    }
    static Json write(const V& v) { return static_cast<int>(v); }
    static void remap(V&, const RemapFn&) {}
};

template <>
struct FieldCodec<std::string> {
    static void read(std::string& v, const Json& j, FieldReader& r) {
        if (!j.is_string()) return r.fail("expected a string");
        v = j.get<std::string>();
    }
    static Json write(const std::string& v) { return v; }
    static void remap(std::string&, const RemapFn&) {}
};

void readFloats(float* out, int n, const Json& j, FieldReader& r);

template <>
struct FieldCodec<Vec2> {
    static void read(Vec2& v, const Json& j, FieldReader& r) { readFloats(&v.x, 2, j, r); }
    static Json write(const Vec2& v) { return Json::array({v.x, v.y}); }
    static void remap(Vec2&, const RemapFn&) {}
};
template <>
struct FieldCodec<Vec3> {
    static void read(Vec3& v, const Json& j, FieldReader& r) { readFloats(&v.x, 3, j, r); }
    static Json write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
    static void remap(Vec3&, const RemapFn&) {}
};
template <>
struct FieldCodec<Vec4> {
    static void read(Vec4& v, const Json& j, FieldReader& r) { readFloats(&v.x, 4, j, r); }
    static Json write(const Vec4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
    static void remap(Vec4&, const RemapFn&) {}
};
// Rotations are written as Euler degrees.
template <>
struct FieldCodec<Quat> {
    static void read(Quat& q, const Json& j, FieldReader& r) {
        Vec3 e{0.0f};
        readFloats(&e.x, 3, j, r);
        q = quatFromEuler(e);
    }
    static Json write(const Quat& q) { return FieldCodec<Vec3>::write(eulerFromQuat(q)); }
    static void remap(Quat&, const RemapFn&) {}
};
// Colours: [r,g,b], [r,g,b,a] (0..1) or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
    static void read(Color& c, const Json& j, FieldReader& r);
    static Json write(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }
    static void remap(Color&, const RemapFn&) {}
};

// References: {"ref": "path"} or null. Component references name the object that carries it.
template <class T>
struct FieldCodec<Ref<T>> {
    static void read(Ref<T>& v, const Json& j, FieldReader& r) {
        if (j.is_null()) {
            v = nullptr;
            return;
        }
        if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string())
            return r.fail("expected a reference {\"ref\": \"path\"} or null");
        Ref<T>* slot = &v;
        r.resolveLater(j["ref"].get<std::string>(), [slot, &r](GameObject* go) {
            if (!go) return;
            if constexpr (std::is_same_v<T, GameObject>) {
                (void)r;  // only component references report through it
                *slot = go;
            } else {
                T* c = go->getComponent<T>();
                if (!c) {
                    const TypeInfo* t = TypeRegistry::instance().find(std::type_index(typeid(T)));
                    r.fail("the referenced object has no " + (t ? t->name : std::string(typeid(T).name())));
                }
                *slot = c;
            }
        });
    }
    static Json write(const Ref<T>& v) {
        T* p = v.get();
        if (!p) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>)
            return Json{{"ref", p->path()}};
        else
            return Json{{"ref", p->gameObject()->path()}};
    }
    static void remap(Ref<T>& v, const RemapFn& f) {
        if (T* p = v.get()) v = static_cast<T*>(f(p));
    }
};

template <class E>
struct FieldCodec<std::vector<E>> {
    static void read(std::vector<E>& v, const Json& j, FieldReader& r) {
        if (!j.is_array()) return r.fail("expected an array");
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            r.push(std::to_string(i));
            FieldCodec<E>::read(v[i], j[i], r);
            r.pop();
        }
    }
    static Json write(const std::vector<E>& v) {
        Json a = Json::array();
        if constexpr (std::is_same_v<E, bool>) {
            for (bool b : v) a.push_back(b);
        } else {
            for (auto& e : v) a.push_back(FieldCodec<E>::write(e));
        }
        return a;
    }
    static void remap(std::vector<E>& v, const RemapFn& f) {
        if constexpr (!std::is_same_v<E, bool>)
            for (auto& e : v) FieldCodec<E>::remap(e, f);
    }
};

// ---- the registration builder ----

template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& t) : t_(t) {}

    template <class V>
    TypeBuilder& field(std::string name, V T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = typeid(V).name();
        f.read = [member](Component& c, const Json& j, FieldReader& r) {
            FieldCodec<V>::read(static_cast<T&>(c).*member, j, r);
        };
        f.write = [member](const Component& c) {
            return FieldCodec<V>::write(static_cast<const T&>(c).*member);
        };
        f.copy = [member](Component& dst, const Component& src, const RemapFn& remap) {
            auto& d = static_cast<T&>(dst).*member;
            d = static_cast<const T&>(src).*member;
            FieldCodec<V>::remap(d, remap);
        };
        replaceOrAdd(t_.fields, std::move(f));
        return *this;
    }

    TypeBuilder& op(std::string name, void (T::*fn)()) {
        return addOp(std::move(name), ArgKind::None,
                     [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); });
    }
    TypeBuilder& op(std::string name, void (T::*fn)(int)) {
        return addOp(std::move(name), ArgKind::Int, [fn](Component& c, const Value& v) {
            if (auto i = v.asInt()) (static_cast<T&>(c).*fn)(*i);
        });
    }
    TypeBuilder& op(std::string name, void (T::*fn)(float)) {
        return addOp(std::move(name), ArgKind::Float, [fn](Component& c, const Value& v) {
            if (auto f = v.asFloat()) (static_cast<T&>(c).*fn)(*f);
        });
    }
    TypeBuilder& op(std::string name, void (T::*fn)(std::string)) {
        return addOp(std::move(name), ArgKind::String,
                     [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(v.asString()); });
    }
    TypeBuilder& op(std::string name, void (T::*fn)(const std::string&)) {
        return addOp(std::move(name), ArgKind::String,
                     [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(v.asString()); });
    }
    TypeBuilder& op(std::string name, void (T::*fn)(GameObject*)) {
        return addOp(std::move(name), ArgKind::Object,
                     [fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(v.asObject().get()); });
    }

    // An operation made by code, for several names one member serves with a fixed argument.
    TypeBuilder& opCall(std::string name, std::function<void(T&)> fn) {
        return addOp(std::move(name), ArgKind::None,
                     [fn = std::move(fn)](Component& c, const Value&) { fn(static_cast<T&>(c)); });
    }

  private:
    TypeBuilder& addOp(std::string name, ArgKind kind, std::function<void(Component&, const Value&)> fn) {
        OpInfo o;
        o.id = internName(name);
        o.name = std::move(name);
        o.arg = kind;
        o.call = std::move(fn);
        if (auto it = t_.opIndex.find(o.id); it != t_.opIndex.end()) {
            t_.ops[it->second] = std::move(o);
        } else {
            t_.opIndex[o.id] = t_.ops.size();
            t_.ops.push_back(std::move(o));
        }
        return *this;
    }
    static void replaceOrAdd(std::vector<FieldInfo>& v, FieldInfo f) {
        for (auto& e : v)
            if (e.name == f.name) {
                e = std::move(f);
                return;
            }
        v.push_back(std::move(f));
    }
    TypeInfo& t_;
};

// Registers T under `name`. T may define `static void reflect(TypeBuilder<T>&)`; `Base` (a
// registered type) contributes its fields and operations first.
template <class T, class Base = void>
const TypeInfo& registerType(std::string name) {
    auto& reg = TypeRegistry::instance();
    if (auto* existing = reg.find(std::type_index(typeid(T)))) return *existing;
    auto t = std::make_unique<TypeInfo>();
    t->name = std::move(name);
    t->type = typeid(T);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        t->create = [] { return std::unique_ptr<Component>(new T()); };
    if constexpr (!std::is_void_v<Base>) {
        const TypeInfo* b = reg.find(std::type_index(typeid(Base)));
        if (b) {
            t->base = b;
            t->fields = b->fields;
            t->ops = b->ops;
            t->opIndex = b->opIndex;
        }
    }
    t->hasStart = !std::is_same_v<decltype(&T::start), void (Component::*)()>;
    t->hasFixedUpdate = !std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>;
    t->hasUpdate = !std::is_same_v<decltype(&T::update), void (Component::*)()>;
    t->hasLateUpdate = !std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>;
    t->hasTriggerStay = !std::is_same_v<decltype(&T::onTriggerStay), void (Component::*)(Collider&)>;
    t->hasCollisionStay =
        !std::is_same_v<decltype(&T::onCollisionStay), void (Component::*)(const Collision&)>;
    TypeBuilder<T> b(*t);
    if constexpr (requires { T::reflect(b); }) T::reflect(b);
    return reg.add(std::move(t));
}

template <class T>
const TypeInfo* typeOf() {
    return TypeRegistry::instance().find(std::type_index(typeid(T)));
}

// ---- GameObject::addComponent<T> needs the registry ----
template <class T>
T* GameObject::addComponent() {
    const TypeInfo* t = typeOf<T>();
    if (!t) t = &registerType<T>(typeid(T).name());
    auto c = std::make_unique<T>();
    T* raw = c.get();
    addComponentImpl(std::move(c), t);
    return raw;
}

}  // namespace hc
