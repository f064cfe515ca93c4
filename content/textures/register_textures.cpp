/*
 * Ties texture names to the functions that paint them. A single enumeration feeds both
 * registration and the name list, so the two cannot drift apart. Painting is wrapped in closures
 * that run only when a maker is called.
 */
#include "content/textures/register_textures.hpp"

#include <functional>
#include <memory>

#include "content/textures/skins.hpp"
#include "content/textures/sprites.hpp"
#include "content/textures/surfaces.hpp"
#include "engine/render/render_components.hpp"

namespace hc::content {

namespace {

void forEachTexture(const std::function<void(const std::string&, std::function<RgbaImage()>)>& f) {
    for (int type = 0; type < kCatTypeCount; ++type)
        for (int i = 0; i < skinCount(type); ++i)
            f(skinName(type, i), [type, i] { return makeSkin(type, i); });
    for (int i = 0; i < kClothesCount; ++i) {
        f(clothesName(i), [i] { return makeClothes(i); });
        f(socksName(i), [i] { return makeSocks(i); });
    }
    // Flag 0 is skipped and gets no name here.
    for (int i = 1; i < kFlagCount; ++i) f(flagTextureName(i), [i] { return makeFlagTexture(i); });
    // The closure copies n, because the list it refers to is gone when the maker runs later.
    for (const std::string& n : surfaceTextureNames()) f(n, [n] { return makeSurfaceTexture(n); });
    for (const std::string& n : uiSpriteNames()) f(n, [n] { return makeUiSprite(n); });
}

}  // namespace

void registerTextures() {
    forEachTexture([](const std::string& name, std::function<RgbaImage()> make) {
        TextureLibrary::addMaker(
            name, [make = std::move(make)] { return std::make_shared<const RgbaImage>(make()); });
    });
}

std::vector<std::string> textureNames() {
    std::vector<std::string> out;
    // The painting closures are ignored, so listing names costs no painting.
    forEachTexture(
        [&out](const std::string& name, const std::function<RgbaImage()>&) { out.push_back(name); });
    return out;
}

}  // namespace hc::content
