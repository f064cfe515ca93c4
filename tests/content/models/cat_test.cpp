// The five cat types, their texture mapping, and the accessory and prop generators.
#include <gtest/gtest.h>

#include <set>

#include "content/models/accessories.hpp"
#include "content/models/cat.hpp"
#include "content/models/expanders.hpp"
#include "content/models/register_models.hpp"
#include "content/textures/register_textures.hpp"
#include "content/textures/skin_layout.hpp"
#include "engine/render/render_components.hpp"

namespace hc::content {
namespace {

using cat::Part;

float height(const Mesh& m) {
    return m.bounds().size().y;
}
float longest(const Mesh& m) {
    const glm::vec3 s = m.bounds().size();
    return std::max({s.x, s.y, s.z});
}
// Adds the offsets of the second and third joints to the longest side of the tip's box, so each
// offset stands for the length of the section before it. The tip is measured by its box and not
// along a curve, which is near enough because the results are compared only between types.
float tailLength(int type) {
    const cat::Layout l = cat::layout(type);
    return glm::length(l.tail2) + glm::length(l.tail3) + longest(cat::makePart(type, Part::Tail3));
}

// Compares bounding boxes, not vertices, so two types that differ in surface detail but fill the
// same box count as alike here.
TEST(CatTypes, LookClearlyDifferent) {
    // Whole-cat boxes differ between every pair of types, and so do most of their parts.
    for (int a = 0; a < cat::kTypeCount; ++a)
        for (int b = a + 1; b < cat::kTypeCount; ++b) {
            const glm::vec3 sa = cat::restBounds(a).size(), sb = cat::restBounds(b).size();
            // Dividing by the larger size makes the result the same whichever type comes first.
            // Widths of 0.40 and 0.50 give 0.10 / 0.50 = 0.2. The largest of the three axes
            // decides, so a difference in one direction is enough.
            const glm::vec3 rel = glm::abs(sa - sb) / glm::max(sa, sb);
            EXPECT_GT(std::max({rel.x, rel.y, rel.z}), 0.05f) << a << " vs " << b;
            int differing = 0;
            for (Part p : {Part::Body, Part::Head, Part::EarL, Part::LegFront, Part::LegBack, Part::Tail1}) {
                const glm::vec3 pa = cat::makePart(a, p).bounds().size(),
                                pb = cat::makePart(b, p).bounds().size();
                const glm::vec3 r = glm::abs(pa - pb) / glm::max(pa, pb);
                // The comparison adds 1 or 0, so this counts the parts that differ by more than 8%
                // along some axis. Four of the six must, which lets a pair of types share up to
                // two similar parts.
                differing += std::max({r.x, r.y, r.z}) > 0.08f;
            }
            EXPECT_GE(differing, 4) << a << " vs " << b;
        }
    // The character of each type.
    const float ear0 = height(cat::makePart(0, Part::EarL)), ear2 = height(cat::makePart(2, Part::EarL)),
                ear3 = height(cat::makePart(3, Part::EarL)), ear4 = height(cat::makePart(4, Part::EarL));
    // Type 0 is the yardstick for the ear, width and tail checks that follow. Reshaping it moves
    // all these limits at once, even when the other types stay as they are.
    EXPECT_GT(ear2, ear0 * 1.3f) << "the oriental has big ears";
    EXPECT_LT(ear3, ear0) << "the chubby cat has small ones";
    EXPECT_GT(ear4, ear0) << "lynx ears end in tufts";
    const float width0 = cat::makePart(0, Part::Body).bounds().size().x;
    EXPECT_GT(cat::makePart(3, Part::Body).bounds().size().x, width0 * 1.3f) << "chubby is round";
    EXPECT_GT(cat::makePart(1, Part::Body).bounds().size().x, width0 * 1.15f) << "fluffy is big with fur";
    EXPECT_LT(cat::makePart(2, Part::Body).bounds().size().x, width0 * 0.85f) << "oriental is slim";
    EXPECT_LT(tailLength(3), tailLength(0) * 0.65f) << "chubby has a short tail";
    EXPECT_LT(tailLength(4), tailLength(0) * 0.65f) << "the lynx a bobtail";
    EXPECT_GT(tailLength(2), tailLength(0)) << "the oriental a long whip of a tail";
    EXPECT_GT(cat::makePart(1, Part::Tail2).bounds().size().x,
              cat::makePart(0, Part::Tail2).bounds().size().x * 1.8f)
        << "the fluffy cat's tail is bushy";
    // A cat is about 0.45 m long from rump to nose, and stands on the ground.
    for (int t = 0; t < cat::kTypeCount; ++t) {
        const Bounds b = cat::restBounds(t);
        EXPECT_NEAR(b.min.y, 0.0f, 0.005f) << t;
        const cat::Layout l = cat::layout(t);
        // The head mesh is measured around its own origin, so its place in the layout is added to
        // reach the nose. The body's box is used without an offset. Forward is +z, so the nose is
        // the largest z and the rump the smallest.
        const float nose = l.head.z + cat::makePart(t, Part::Head).bounds().max.z;
        const float rump = cat::makePart(t, Part::Body).bounds().min.z;
        EXPECT_GT(nose - rump, 0.36f) << t;
        EXPECT_LT(nose - rump, 0.56f) << t;
    }
    // Type numbers run from 0 to 4, so 5 is the first one past the end and -1 the first below. A
    // sixth type would make this expectation fail.
    EXPECT_THROW(cat::makePart(5, Part::Body), std::out_of_range);
    EXPECT_THROW(cat::layout(-1), std::out_of_range);
}

TEST(CatTypes, PartsMapIntoTheirRegionOfTheSkin) {
    struct Case {
        Part part;
        const skin::Region* region;
        // Fractions of the region's width and height, not texture units. A minimum of 0.0, as for
        // the ear's u, asks for no particular spread.
        float minSpanU, minSpanV;  // how much of the region the fur covers
    };
    const Case cases[] = {
        {Part::Body, &skin::kBody, 0.9f, 0.8f},     {Part::Head, &skin::kHead, 0.25f, 0.6f},
        {Part::EarL, &skin::kHead, 0.0f, 0.05f},    {Part::LegFront, &skin::kLegs, 0.15f, 0.8f},
        {Part::LegBack, &skin::kLegs, 0.15f, 0.8f}, {Part::Tail1, &skin::kTail, 0.1f, 0.05f},
        {Part::Tail3, &skin::kTail, 0.1f, 0.05f},
    };
    for (int t = 0; t < cat::kTypeCount; ++t)
        for (const Case& c : cases) {
            SCOPED_TRACE(cat::meshName(t, c.part));
            const Mesh m = cat::makePart(t, c.part);
            // The box starts inside out, so the first fur vertex sets both corners. If a part had
            // no fur vertices, the spans would stay hugely negative and fail even a minimum of
            // 0.0.
            glm::vec2 lo(1e9f), hi(-1e9f);
            int outside = 0;
            for (const Vertex& v : m.vertices) {
                glm::vec2 uv = v.uv;
                // A seam vertex at u = 1.03 is tested as 0.03. One step back is all that is
                // undone, so a u above 2 would still lie outside the region.
                if (uv.x > 1.0f) uv.x -= 1.0f;  // the body's seam wraps
                // This test comes before the region test so that palette vertices are neither
                // counted as outside nor allowed to stretch the measured fur area.
                if (skin::kPalette.contains(uv)) continue;
                if (!c.region->contains(uv)) ++outside;
                lo = glm::min(lo, uv);
                hi = glm::max(hi, uv);
            }
            EXPECT_EQ(outside, 0);
            const float w = c.region->u1 - c.region->u0, h = c.region->v1 - c.region->v0;
            EXPECT_GE((hi.x - lo.x) / w, c.minSpanU);
            EXPECT_GE((hi.y - lo.y) / h, c.minSpanV);
        }
    // The face details use the palette: eyes, nose, inner ears.
    const Mesh head = cat::makePart(0, Part::Head);
    std::set<int> cells;
    // Palette cells are equal slices of u, so u times the cell count, cut to a whole number, is
    // the cell's index. With four cells, u = 0.6 would give 2.4 and so cell 2.
    for (const Vertex& v : head.vertices)
        if (skin::kPalette.contains(v.uv)) cells.insert(static_cast<int>(v.uv.x * skin::kCellCount));
    EXPECT_TRUE(cells.count(static_cast<int>(skin::Cell::Iris)) &&
                cells.count(static_cast<int>(skin::Cell::Pupil)) &&
                cells.count(static_cast<int>(skin::Cell::Nose)));
}

TEST(CatTypes, AccessoriesSitAtTheirAnchors) {
    for (int t = 0; t < cat::kTypeCount; ++t) {
        SCOPED_TRACE(t);
        const cat::Layout l = cat::layout(t);
        // The hat and glasses anchors are compared with this box directly, without adding the
        // head's position, so they are held in the head's own space. The collar, pendant and flag
        // are compared with other layout points instead.
        const Bounds head = cat::makePart(t, Part::Head).bounds();
        EXPECT_GT(l.hat.y, head.center().y) << "hats on top of the head";
        EXPECT_LT(l.hat.y, head.max.y + 0.01f);
        EXPECT_GT(l.glasses.z, head.center().z) << "glasses in front of the eyes";
        EXPECT_LT(l.pendant.y, l.collar.y) << "the pendant hangs below the collar";
        EXPECT_GT(l.flag.y, l.legFL.y) << "the flag stands on the back";
    }
}

// Picks the generator by the entry's "expand" value; a kind that matches none of the three names
// goes to the shards generator. The error is cleared first, so a caller may reuse one string
// without seeing an earlier message.
Json expand(const Json& e, std::string& error) {
    error.clear();
    const std::string kind = e["expand"];
    if (kind == "cat_parts") return expandCatParts(e, error);
    if (kind == "cat_accessories") return expandCatAccessories(e, error);
    if (kind == "prop") return expandProp(e, error);
    return expandShards(e, error);
}

TEST(CatExpanders, AccessoryFamiliesHaveTheirItemsHidden) {
    registerModels();
    registerTextures();
    // The counts include item 0, the empty choice, so 18 hats means 17 designs.
    const std::pair<const char*, int> families[] = {
        {"hats", 18}, {"glasses", 34}, {"flags", 28}, {"collars", 26}, {"pendants", 17}};
    for (auto& [family, count] : families) {
        SCOPED_TRACE(family);
        std::string error;
        const Json items = expand({{"expand", "cat_accessories"}, {"family", family}, {"type", 3}}, error);
        ASSERT_EQ(error, "");
        ASSERT_EQ(static_cast<int>(items.size()), count);
        std::set<std::string> names, meshes;
        for (int i = 0; i < count; ++i) {
            const Json& it = items[static_cast<size_t>(i)];
            names.insert(it["name"].get<std::string>());
            EXPECT_FALSE(it["active"].get<bool>());
            EXPECT_EQ(it.contains("components"), i > 0) << "item 0 is nothing";
            if (i == 0) continue;
            const std::string mesh = it["components"][0]["mesh"];
            EXPECT_TRUE(MeshLibrary::has(mesh)) << mesh;
            // A flag's design is the texture on its first child, so that is what must be unique.
            // Its own mesh only has to be registered, and flags may share one.
            if (std::string(family) == "flags") {
                const std::string tex = it["children"][0]["components"][0]["material"]["mainTexture"];
                EXPECT_TRUE(TextureLibrary::has(tex)) << tex;
                meshes.insert(tex);
            } else {
                meshes.insert(mesh);
            }
        }
        EXPECT_EQ(static_cast<int>(names.size()), count);
        EXPECT_EQ(static_cast<int>(meshes.size()), count - 1) << "every item its own design";
        // The name lookup is for hats alone; for the other families the second half of the
        // condition makes it pass.
        EXPECT_TRUE(names.count(accessory::itemName(accessory::Family::Hats, 3)) ||
                    std::string(family) != "hats");
    }
    // Items of one family look different, not just recoloured copies of one shape: their sizes vary.
    std::set<std::tuple<long, long, long>> hatSizes;
    for (int i = 1; i < 18; ++i) {
        const glm::vec3 s = accessory::makeHat(i).bounds().size();
        // Sizes are rounded to steps of 5 mm, so tiny differences do not count: 0.123 and 0.126
        // both become 25.
        hatSizes.insert({std::lround(s.x * 200), std::lround(s.y * 200), std::lround(s.z * 200)});
    }
    // Out of 17 hats, at most three may repeat a size already seen.
    EXPECT_GE(hatSizes.size(), 14u);
}

TEST(CatExpanders, BadEntriesAreRefusedWithTheReason) {
    // The couch entries need their mesh registered, so that the collider, mass or components value
    // is what gets refused.
    registerModels();
    struct Case {
        Json entry;
        const char* mention;
    };
    const Case cases[] = {
        {{{"expand", "cat_parts"}, {"type", 5}}, "type"},
        {{{"expand", "cat_parts"}, {"type", "two"}}, "type"},
        {{{"expand", "cat_parts"}}, "type"},
        {{{"expand", "cat_parts"}, {"type", 1}, {"acessories", true}}, "acessories"},
        {{{"expand", "cat_parts"}, {"type", 1}, {"body", ""}}, "body"},
        {{{"expand", "cat_accessories"}, {"type", 0}, {"family", "scarves"}}, "family"},
        {{{"expand", "cat_accessories"}, {"type", -1}, {"family", "hats"}}, "type"},
        {{{"expand", "prop"}, {"mesh", "no_such_mesh"}}, "mesh"},
        {{{"expand", "prop"}, {"mesh", "couch"}, {"collider", "sphere"}}, "collider"},
        {{{"expand", "prop"}, {"mesh", "couch"}, {"mass", -2}}, "mass"},
        {{{"expand", "prop"}, {"mesh", "couch"}, {"components", "MeshRenderer"}}, "components"},
        {{{"expand", "shards"}, {"of", "teapot"}}, "of"},
        {{{"expand", "shards"}, {"of", "vase_0"}, {"mass", 0}}, "mass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.dump());
        std::string error;
        const Json out = expand(c.entry, error);
        // A refusal is a null value, not an empty array; an empty array would fail here.
        EXPECT_TRUE(out.is_null());
        EXPECT_NE(error.find(c.mention), std::string::npos) << error;
    }
}

TEST(CatExpanders, APropGetsABoxFittedToItsMesh) {
    registerModels();
    std::string error;
    const Json out = expand({{"expand", "prop"},
                             {"mesh", "couch"},
                             {"name", "couch1"},
                             {"tag", "ObjectZem"},
                             {"position", {1, 0, 2}},
                             {"mass", 3.5}},
                            error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(out.size(), 1u);
    const Json& o = out[0];
    EXPECT_EQ(o["name"], "couch1");
    EXPECT_EQ(o["tag"], "ObjectZem");
    // The expected box is read from the registered mesh, so the couch can be reshaped without
    // changing numbers here.
    const Bounds b = MeshLibrary::get("couch")->bounds();
    // Components are found by position: the renderer is 0, the collider 1 and, when a mass is
    // given, the body 2. Reordering the generator's output breaks these lookups.
    const Json& box = o["components"][1];
    EXPECT_EQ(box["type"], "BoxCollider");
    EXPECT_NEAR(box["size"][0].get<float>(), b.size().x, 1e-5f);
    EXPECT_NEAR(box["center"][1].get<float>(), b.center().y, 1e-5f);
    EXPECT_EQ(o["components"][2]["type"], "Rigidbody");
    const Json trigger = expand(
        {{"expand", "prop"}, {"mesh", "carpet_rect"}, {"collider", "trigger"}, {"texture", "carpet_1"}},
        error);
    EXPECT_TRUE(trigger[0]["components"][1]["isTrigger"].get<bool>());
    // The collider's height has a floor of 2 cm, since a box fitted exactly to a flat mesh could
    // be almost without thickness.
    EXPECT_GE(trigger[0]["components"][1]["size"][1].get<float>(), 0.02f)
        << "a rug still has some height to touch";
    EXPECT_EQ(trigger[0]["components"][0]["material"]["mainTexture"], "carpet_1");
}

}  // namespace
}  // namespace hc::content
