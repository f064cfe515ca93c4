/*
 * Holds the run-time side of reflection: the interned name table, the type registry, JSON readers
 * for float groups and colours, and the conversions that turn a Value into an operation's
 * argument. Registration adds a filled-in TypeInfo, which is then found by name or by C++ type.
 * The JSON readers report bad input through the FieldReader they are given, while the Value
 * conversions signal it with an empty result.
 */
#include "engine/core/reflect.hpp"

#include <charconv>
#include <cmath>
#include <deque>
#include <limits>
#include <mutex>

#include <fmt/format.h>

namespace hc {

namespace {
struct NameTable {
    std::mutex m;
    std::unordered_map<std::string, NameId> ids;
    // Slot 0 is taken from the start, so interned ids begin at 1. A deque doesn't move its
    // elements when it grows at the end, so references handed out by nameOf outlive the lock.
    std::deque<std::string> names{""};
};
NameTable& names() {
    static NameTable t;
    return t;
}
}  // namespace

NameId internName(std::string_view name) {
    auto& t = names();
    std::lock_guard lock(t.m);
    auto it = t.ids.find(std::string(name));
    if (it != t.ids.end()) return it->second;
    NameId id = static_cast<NameId>(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(std::string(name), id);
    return id;
}

const std::string& nameOf(NameId id) {
    auto& t = names();
    std::lock_guard lock(t.m);
    // An id that was never handed out falls back to slot 0.
    return id < t.names.size() ? t.names[id] : t.names[0];
}

const FieldInfo* TypeInfo::findField(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

bool TypeInfo::isA(const TypeInfo& other) const {
    // A type counts as its own kind. Addresses are compared, so both sides must be the registry's
    // TypeInfo objects.
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

TypeRegistry& TypeRegistry::instance() {
    static TypeRegistry r;
    return r;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::find(std::type_index t) const {
    auto it = byType_.find(t);
    return it == byType_.end() ? nullptr : it->second;
}

TypeInfo& TypeRegistry::add(std::unique_ptr<TypeInfo> t) {
    TypeInfo* raw = t.get();
    // Taken before the insertion below, so the first type gets 1 and the second 2.
    raw->index = static_cast<uint32_t>(byType_.size() + 1);
    byType_[raw->type] = raw;
    // byName_ owns the TypeInfo and byType_ only points at it; moving the unique_ptr leaves the
    // object where it is, so raw stays valid.
    byName_[raw->name] = std::move(t);
    return *raw;
}

// The result comes in hash-map order; TypeInfo::index holds the order of registration.
std::vector<const TypeInfo*> TypeRegistry::all() const {
    std::vector<const TypeInfo*> v;
    for (auto& [n, t] : byName_) v.push_back(t.get());
    return v;
}

// Stops at the first bad element, leaving earlier ones written: [1, "x", 3] sets out[0] and keeps
// the rest as the caller had them.
void readFloats(float* out, int n, const Json& j, FieldReader& r) {
    if (!j.is_array() || j.size() != static_cast<size_t>(n)) {
        r.fail("expected an array of " + std::to_string(n) + " numbers");
        return;
    }
    for (int i = 0; i < n; ++i) {
        if (!j[static_cast<size_t>(i)].is_number()) {
            r.fail("expected an array of " + std::to_string(n) + " numbers");
            return;
        }
        double d = j[static_cast<size_t>(i)].get<double>();
        // Checked while still a double, since narrowing a value beyond float's range is undefined.
        if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
            r.push(std::to_string(i));
            r.fail("number out of range");
            r.pop();
            return;
        }
        out[i] = static_cast<float>(d);
    }
}

void FieldCodec<Color>::read(Color& c, const Json& j, FieldReader& r) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (s.size() != 7 && s.size() != 9) return r.fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
        if (s[0] != '#') return r.fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
        // Alpha stays 1 when only three components are given. "#ff8000" runs the loop for i = 0 to
        // 2 and yields 1, about 0.502 and 0.
        float comp[4] = {1, 1, 1, 1};
        for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            unsigned v = 0;
            auto res = std::from_chars(s.data() + 1 + i * 2, s.data() + 3 + i * 2, v, 16);
            // from_chars stops quietly at the first non-hex character, so "1g" would pass as 1
            // without the pointer check.
            if (res.ec != std::errc() || res.ptr != s.data() + 3 + i * 2)
                return r.fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
            comp[i] = static_cast<float>(v) / 255.0f;
        }
        c = {comp[0], comp[1], comp[2], comp[3]};
        return;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float comp[4] = {1, 1, 1, 1};
        readFloats(comp, static_cast<int>(j.size()), j, r);
        c = {comp[0], comp[1], comp[2], comp[3]};
        return;
    }
    r.fail("expected a colour [r, g, b(, a)] or \"#rrggbb\"");
}

// ---- Value ----

std::optional<int> Value::asInt() const {
    if (auto* i = std::get_if<int>(&v)) return *i;
    if (auto* f = std::get_if<float>(&v)) {
        // Out of range (or NaN) has no int; converting would be undefined.
        if (!(*f >= -2147483648.0f && *f < 2147483648.0f)) return std::nullopt;
        // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<int>(*f);
    }
    if (auto* s = std::get_if<std::string>(&v)) {
        int out = 0;
        auto res = std::from_chars(s->data(), s->data() + s->size(), out);
        // The whole text must be a number that fits: "12abc" and "99999999999" both give no value.
        if (res.ec == std::errc() && res.ptr == s->data() + s->size()) return out;
    }
    return std::nullopt;
}

std::optional<float> Value::asFloat() const {
    if (auto* f = std::get_if<float>(&v)) return *f;
    if (auto* i = std::get_if<int>(&v)) return static_cast<float>(*i);
    if (auto* s = std::get_if<std::string>(&v)) {
        // stof throws on text that is no number or is out of range, which ends as no value. Unlike
        // from_chars in asInt, it skips leading spaces.
        try {
            size_t used = 0;
            float f = std::stof(*s, &used);
            if (used == s->size()) return f;
        } catch (...) {
        }
    }
    return std::nullopt;
}

std::string Value::asString() const {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* i = std::get_if<int>(&v)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&v)) return fmt::format("{}", *f);
    return {};
}

Ref<GameObject> Value::asObject() const {
    if (auto* o = std::get_if<Ref<GameObject>>(&v)) return *o;
    return {};
}

}  // namespace hc
