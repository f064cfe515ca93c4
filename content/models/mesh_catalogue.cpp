/*
 * Walks the models' names and hands the callback each one together with a function that makes its
 * mesh; no maker is called here, so a caller decides what gets built and when. The order is fixed
 * by the loops and the names() lists, and the baked bounds table follows it.
 */
#include "content/models/mesh_catalogue.hpp"

#include "content/models/accessories.hpp"
#include "content/models/breakable.hpp"
#include "content/models/cat.hpp"
#include "content/models/office.hpp"
#include "content/models/people.hpp"
#include "content/models/props.hpp"

namespace hc::content {

void forEachModelMesh(const std::function<void(const std::string&, std::function<Mesh()>)>& f) {
    for (int t = 0; t < cat::kTypeCount; ++t)
        for (int p = 0; p < cat::kPartCount; ++p) {
            const auto part = static_cast<cat::Part>(p);
            f(cat::meshName(t, part), [t, part] { return cat::makePart(t, part); });
        }
    using accessory::Family;
    // Accessory loops start at 1 because item 0 has no renderer in the cat's accessory lists.
    for (int i = 1; i < accessory::count(Family::Hats); ++i)
        f(accessory::meshName(Family::Hats, i), [i] { return accessory::makeHat(i); });
    for (int i = 1; i < accessory::count(Family::Glasses); ++i)
        f(accessory::meshName(Family::Glasses, i), [i] { return accessory::makeGlasses(i); });
    for (int i = 1; i < accessory::count(Family::Collars); ++i)
        f(accessory::meshName(Family::Collars, i), [i] { return accessory::makeCollar(i); });
    for (int i = 1; i < accessory::count(Family::Pendants); ++i)
        f(accessory::meshName(Family::Pendants, i), [i] { return accessory::makePendant(i); });
    f("flag_pole", [] { return accessory::makeFlagPole(); });
    for (int s = 0; s < 3; ++s)
        f("flag_cloth_" + std::to_string(s), [s] { return accessory::makeFlagCloth(s); });
    for (const std::string& n : breakable::names()) {
        // Makers capture the name and shard number by value, since a callback may keep them after
        // the loop variables are gone.
        f(n, [n] { return breakable::makeWhole(n); });
        for (int k = 0; k < breakable::shardCount(n); ++k)
            f(breakable::shardMeshName(n, k), [n, k] { return breakable::makeShard(n, k); });
    }
    for (const std::string& n : props::names()) f(n, [n] { return props::make(n); });
    for (const std::string& n : people::meshNames()) f(n, [n] { return people::make(n); });
    for (const std::string& n : office::names()) f(n, [n] { return office::make(n); });
}

}  // namespace hc::content
