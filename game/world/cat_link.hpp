#pragma once
// The props reach the cat behaviour only by its type name and its operations' names, so they
// work in any scene (menu previews included) whether the cat is there or not.
#include <string_view>

#include "engine/core/engine.hpp"

namespace hc::game {

inline constexpr std::string_view kCatType = "kockaskript";
inline constexpr std::string_view kPlayerTag = "Player";

// A reference to the cat behaviour. In scene data it names the cat's object: {"ref": "path"}.
struct CatLink {
    Ref<Component> cat;

    Component* get() const { return cat.get(); }
    explicit operator bool() const { return cat.get() != nullptr; }
    // Calls one of the cat's operations; false when there is no cat (or no such operation).
    bool call(std::string_view op) const;
};

// The cat behaviour on `g`, or null.
Component* catOn(const GameObject* g);
// The cat behaviour of the first active object tagged "Player" that carries one, or null.
Component* findCat(const Engine& e);
// Whether the profile says this is ordinary single-player play.
bool singlePlayer();

}  // namespace hc::game

namespace hc {

template <>
struct FieldCodec<game::CatLink> {
    static void read(game::CatLink& v, const Json& j, FieldReader& r);
    static Json write(const game::CatLink& v);
    static void remap(game::CatLink& v, const RemapFn& f);
};

}  // namespace hc
