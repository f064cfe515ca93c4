#pragma once
// Reads a JSON object into a plain struct by field name: extra fields are ignored, missing ones keep the
// struct's defaults, and a field of the wrong type keeps its default too (and is reported).
//
//   struct Geo { std::string country; int code = 0; };
//   Geo geo;
//   auto r = hc::json::readRecord(reply, geo, hc::json::field("country", &Geo::country),
//                                 hc::json::field("code", &Geo::code));
//   if (!r) log(r.error);
//
// A struct may instead list its fields once in `static constexpr auto jsonFields()` returning a tuple of
// fields; such structs can also be members (nested objects) and vector elements of other records.
#include <cmath>
#include <concepts>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/input_limits.hpp"

namespace hc::json {

template <class T, class M>
struct Field {
    std::string_view name;
    M T::*member;
};

template <class T, class M>
constexpr Field<T, M> field(std::string_view name, M T::*member) {
    return {name, member};
}

struct ReadResult {
    std::string error;                    // empty when the text was a JSON object
    std::vector<std::string> mismatched;  // fields present with the wrong type (defaults kept)
    explicit operator bool() const { return error.empty(); }
};

namespace detail {

template <class T>
concept HasFields = requires {
    T::jsonFields();
};

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};

template <class T, class F>
void readFields(const nlohmann::json& obj, T& record, const F& f, const std::string& path,
                std::vector<std::string>& mismatched);

// Converts `j` into `out`; false (and `out` untouched) when the JSON type does not fit.
template <class M>
bool assign(const nlohmann::json& j, M& out, const std::string& path, std::vector<std::string>& mismatched) {
    if constexpr (std::is_same_v<M, bool>) {
        if (!j.is_boolean()) return false;
        out = j.get<bool>();
        return true;
    } else if constexpr (std::is_integral_v<M>) {
        if (j.is_number_unsigned()) {
            const auto v = j.get<std::uint64_t>();
            if (!std::in_range<M>(v)) return false;
            out = static_cast<M>(v);
            return true;
        }
        if (j.is_number_integer()) {
            const auto v = j.get<std::int64_t>();
            if (!std::in_range<M>(v)) return false;
            out = static_cast<M>(v);
            return true;
        }
        return false;
    } else if constexpr (std::is_floating_point_v<M>) {
        if (!j.is_number()) return false;
        const double v = j.get<double>();
        if (std::isfinite(v) && std::fabs(v) > static_cast<double>(std::numeric_limits<M>::max()))
            return false;
        out = static_cast<M>(v);
        return true;
    } else if constexpr (std::is_same_v<M, std::string>) {
        if (!j.is_string()) return false;
        out = j.get<std::string>();
        return true;
    } else if constexpr (IsVector<M>::value) {
        if (!j.is_array()) return false;
        M items;
        items.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            typename M::value_type item{};
            if (!assign(j[i], item, path + "[" + std::to_string(i) + "]", mismatched)) return false;
            items.push_back(std::move(item));
        }
        out = std::move(items);
        return true;
    } else if constexpr (HasFields<M>) {
        if (!j.is_object()) return false;
        std::apply([&](const auto&... f) { (readFields(j, out, f, path + ".", mismatched), ...); },
                   M::jsonFields());
        return true;
    } else {
        static_assert(sizeof(M) == 0, "json record fields are bool, numbers, strings, vectors or records");
    }
}

template <class T, class F>
void readFields(const nlohmann::json& obj, T& record, const F& f, const std::string& prefix,
                std::vector<std::string>& mismatched) {
    const auto it = obj.find(f.name);
    if (it == obj.end()) return;
    const std::string path = prefix + std::string(f.name);
    if (!assign(*it, record.*(f.member), path, mismatched)) mismatched.push_back(path);
}

inline const char* kindName(const nlohmann::json& j) {
    return j.type_name();
}

}  // namespace detail

template <class T, class... F>
ReadResult readRecord(std::string_view text, T& record, const F&... fields) {
    ReadResult result;
    std::string why;
    const nlohmann::json doc = parseJson(text, why);
    if (doc.is_discarded()) {
        result.error = "text is not JSON: " + why;
        return result;
    }
    if (!doc.is_object()) {
        result.error = std::string("expected a JSON object, found ") + detail::kindName(doc);
        return result;
    }
    (detail::readFields(doc, record, fields, std::string(), result.mismatched), ...);
    return result;
}

// For structs that list their fields in jsonFields().
template <detail::HasFields T>
ReadResult readRecord(std::string_view text, T& record) {
    return std::apply([&](const auto&... f) { return readRecord(text, record, f...); }, T::jsonFields());
}

}  // namespace hc::json
