// Bad scene and prefab files: every error names the file, the JSON path and the reason, and none
// crashes.
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "tests/engine/scene/scene_test_util.hpp"

namespace hc::test {
namespace {

// One row of the table below: a text the loader must refuse, and the pieces its message must
// contain. A scene and a prefab are checked by different rules, so isPrefab has to match the shape
// of the text.
struct BadCase {
    const char* name;
    const char* text;  // parsed as "inline.json"
    bool isPrefab;
    std::vector<std::string> parts;  // each must appear in the error, in this order
};

// Paths count array elements from 0: /objects/0/components/0/onHit/0 is the first binding in
// onHit, on the first component of the first object. A prefab file is itself the root object, so
// its paths start at /components. Line and column in parser errors count from 1: in the malformed
// text, column 26 is the comma after "A" and column 27 the brace that may not follow it.
const BadCase kBad[] = {
    // Bindings by name to operations nothing on the target has would do nothing when fired.
    {"binding to a missing operation",
     R"({"objects": [{"name": "A", "components": [{"type": "Linker", "onHit": [{"target": {"ref": "B"}, "op": "jump"}]}]},
                     {"name": "B", "components": [{"type": "Linker"}]}]})",
     false,
     {"inline.json: ", "/objects/0/components/0/onHit/0: ",
      "binding to operation \"jump\", which no component of \"B\" has"}},
    {"binding to an object without components",
     R"({"objects": [{"name": "A", "components": [{"type": "Linker", "onHit": [{"target": {"ref": "A/C"}, "op": "hit"}]}],
                      "children": [{"name": "C"}]}]})",
     false,
     {"inline.json: ", "/objects/0/components/0/onHit/0: ", "no component of \"A/C\" has"}},
    {"binding to a component the target lacks",
     R"({"objects": [{"name": "A", "components": [{"type": "Linker", "onHit": [{"target": {"ref": "B"}, "component": "Linker", "op": "hit"}]}]},
                     {"name": "B"}]})",
     false,
     {"inline.json: ", "/objects/0/components/0/onHit/0: ", "binding to \"B\", which has no Linker"}},
    {"binding to an unknown component",
     R"({"objects": [{"name": "A", "components": [{"type": "Linker", "onHit": [{"target": {"ref": "A"}, "component": "Lnker", "op": "hit"}]}]}]})",
     false,
     {"inline.json: ", "/objects/0/components/0/onHit/0: ", "binding to unknown component \"Lnker\""}},
    {"binding in a prefab to its own root",
     R"({"name": "P", "components": [{"type": "Linker", "onHit": [{"target": {"ref": "."}, "op": "hitt"}]}]})",
     true,
     {"inline.json: ", "/components/0/onHit/0: ",
      "binding to operation \"hitt\", which no component of \"P\" has"}},
    {"malformed JSON",
     R"({"objects": [{"name": "A",}]})",
     false,
     {"inline.json: ", "not valid JSON", "line 1, column 27"}},
    {"truncated", R"({"objects": [{"name": "A")", false, {"inline.json: ", "not valid JSON"}},
    {"not a scene", R"([1, 2])", false, {"inline.json: ", "/: ", "expected {\"objects\": [...]}"}},
    {"objects not an array",
     R"({"objects": {"name": "A"}})",
     false,
     {"inline.json: ", "/objects: ", "expected an array of objects"}},
    {"object without a name",
     R"({"objects": [{"tag": "x"}]})",
     false,
     {"inline.json: ", "/objects/0: ", "needs a \"name\""}},
    {"unknown object key",
     R"({"objects": [{"name": "A", "colour": 1}]})",
     false,
     {"inline.json: ", "/objects/0/colour: ", "unknown key \"colour\""}},
    {"unknown component",
     R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
     false,
     {"inline.json: ", "/objects/0/components/0/type: ", "unknown component \"Nope\""}},
    {"component without a type",
     R"({"objects": [{"name": "A", "components": [{"count": 1}]}]})",
     false,
     {"inline.json: ", "/objects/0/components/0: ", "expected a component"}},
    {"unknown field",
     R"({"objects": [{"name": "A", "children": [{"name": "B",
          "components": [{"type": "Linker", "colour": 1}]}]}]})",
     false,
     {"inline.json: ", "/objects/0/children/0/components/0/colour: ",
      "component Linker on \"A/B\" has no field \"colour\""}},
    {"wrong type: text for a number",
     R"({"objects": [{"name": "A", "components": [{"type": "Linker", "count": "three"}]}]})",
     false,
     {"inline.json: ", "/objects/0/components/0/count: ", "expected a number"}},
    {"wrong type: fraction for a whole number",
     R"({"objects": [{"name": "A", "components": [{"type": "Linker", "count": 2.5}]}]})",
     false,
     {"inline.json: ", "/objects/0/components/0/count: ", "expected a whole number"}},
    {"wrong type: short vector",
     R"({"objects": [{"name": "A", "position": [1, 2]}]})",
     false,
     {"inline.json: ", "/objects/0/position: ", "expected an array of 3 numbers"}},
    {"wrong type: bad colour",
     R"({"objects": [{"name": "A", "components": [{"type": "Linker", "tint": "#12345z"}]}]})",
     false,
     {"inline.json: ", "/objects/0/components/0/tint: ", "expected a colour"}},
    {"wrong type: array element",
     R"({"objects": [{"name": "A", "components": [{"type": "Linker", "sizes": [1, "x"]}]}]})",
     false,
     {"inline.json: ", "/objects/0/components/0/sizes/1: ", "expected a number"}},
    {"wrong type: reference",
     R"({"objects": [{"name": "A", "components": [{"type": "Linker", "items": [{"ref": "A"}, 5]}]}]})",
     false,
     {"inline.json: ", "/objects/0/components/0/items/1: ", "expected a reference"}},
    {"wrong type: binding",
     R"({"objects": [{"name": "A", "components": [{"type": "Linker", "onHit": [{"target": null}]}]}]})",
     false,
     {"inline.json: ", "/objects/0/components/0/onHit/0: ", "\"op\""}},
    {"dangling reference",
     R"({"objects": [{"name": "A", "components": [{"type": "Linker", "target": {"ref": "A/Nowhere"}}]}]})",
     false,
     {"inline.json: ", "/objects/0/components/0/target: ", "reference \"A/Nowhere\" names no object"}},
    {"dangling reference in a prefab",
     R"({"name": "P", "components": [{"type": "Linker", "target": {"ref": "Lid"}}]})",
     true,
     {"inline.json: ", "/components/0/target: ", "reference \"Lid\" names no object"}},
    {"reference above the scene",
     R"({"objects": [{"name": "A", "components": [{"type": "Linker", "target": {"ref": "A/.."}}]}]})",
     false,
     {"inline.json: ", "/objects/0/components/0/target: ", "reference \"A/..\" names no object"}},
    {"reference above the prefab root",
     R"({"name": "P", "components": [{"type": "Linker", "target": {"ref": ".."}}]})",
     true,
     {"inline.json: ", "/components/0/target: ", "reference \"..\" names no object"}},
    {"missing prefab",
     R"({"objects": [{"prefab": "nosuch"}]})",
     false,
     {"inline.json: ", "/objects/0: ", "prefab \"nosuch\": ", "prefabs/nosuch.json: cannot open file"}},
    {"prefab name that leaves the folder",
     R"({"objects": [{"prefab": "../scenes/start"}]})",
     false,
     {"inline.json: ", "/objects/0: ", "bad prefab name"}},
    {"prefab recursion",
     R"({"objects": [{"prefab": "loopA"}]})",
     false,
     {"inline.json: ", "/objects/0: ", "prefab \"loopA\": ", "nests too deeply"}},
    {"bad override path",
     R"({"objects": [{"prefab": "crate", "overrides": [{"path": "Handle", "active": false}]}]})",
     false,
     {"inline.json: ", "/objects/0/overrides/0/path: ", "no object \"Handle\" in the prefab"}},
    {"override path that leaves the prefab",
     R"({"objects": [{"name": "Floor"}, {"prefab": "crate", "overrides": [{"path": "../Floor", "active": false}]}]})",
     false,
     {"inline.json: ", "/objects/1/overrides/0/path: ", "no object \"../Floor\" in the prefab"}},
    {"override path not text",
     R"({"objects": [{"prefab": "crate", "overrides": [{"path": 5, "active": false}]}]})",
     false,
     {"inline.json: ", "/objects/0/overrides/0/path: ", "expected"}},
    {"override of a missing component",
     R"({"objects": [{"prefab": "crate", "overrides": [{"path": "Lid", "components": {"Probe": {}}}]}]})",
     false,
     {"inline.json: ", "/objects/0/overrides/0/components/Probe: ", "has no component Probe"}},
    {"override of an unknown field",
     R"({"objects": [{"prefab": "crate", "overrides": [{"components": {"Linker": {"cnt": 2}}}]}]})",
     false,
     {"inline.json: ", "/objects/0/overrides/0/components/Linker/cnt: ", "has no field \"cnt\""}},
    {"overrides without a prefab",
     R"({"objects": [{"name": "A", "overrides": []}]})",
     false,
     {"inline.json: ", "/objects/0/overrides: ", "needs a \"prefab\""}},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadCase. Without it a failing row would be printed as the raw bytes of the struct instead of its
// name.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

// Each row becomes a test of its own, so a failing row does not hide the ones after it.
class BadSceneText : public ::testing::TestWithParam<BadCase> {};

// A row passes when prepareText returns no tree and the message holds all the parts in order.
// Nothing is built here, so these are errors found from the text and the fixture files alone,
// before a game object exists.
TEST_P(BadSceneText, NamesFilePathAndReason) {
    registerSceneTestTypes();
    const BadCase& c = GetParam();
    ContentLibrary lib(fixtureDir());
    std::string err;
    auto tree = lib.prepareText(c.text, "inline.json", c.isPrefab, err);
    EXPECT_EQ(tree, nullptr) << c.name;
    size_t at = 0;
    for (const std::string& part : c.parts) {
        // The search starts where the last match ended, which enforces the order and stops two
        // parts from sharing characters. Example: "inline.json: " matches at 0 and is 13
        // characters long, so the path is looked for from 13 on.
        size_t found = err.find(part, at);
        EXPECT_NE(found, std::string::npos) << c.name << ": \"" << part << "\" missing in: " << err;
        // A missing part leaves the position as it was, so the parts after it are still checked
        // and one run reports each that is absent.
        if (found != std::string::npos) at = found + part.size();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BadSceneText, ::testing::ValuesIn(kBad),
                         [](const ::testing::TestParamInfo<BadCase>& i) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, and the row names have spaces and colons. The number is the
                             // row's place in the table, so a row added in the middle renames
                             // those after it.
                             return "B" + std::to_string(i.index);
                         });

// Two kinds of refusal are told apart: a well-formed name without a file gives "cannot open file"
// with the path, a malformed one gives "bad scene name". Two dots are refused even where they
// climb nowhere, as in "x..y". The literal "a\x80" "b" is in two pieces because a hex escape
// swallows all hex digits that follow, and b is one.
TEST(BadSceneFiles, MissingOrUnsafeFileNames) {
    ContentLibrary lib(fixtureDir());
    std::string err;
    EXPECT_EQ(lib.prepareScene("nosuch", err), nullptr);
    EXPECT_NE(err.find("scenes/nosuch.json: cannot open file"), std::string::npos) << err;
    // Cut or stray UTF-8 bytes too: a lead byte without its continuation, a lone continuation,
    // an overlong form.
    for (const char* name :
         {"../build", "/etc/passwd", "", "a\\b", "x..y", "\xe5\x9c", "a\x80" "b", "\xc0\xafx", "\xe5\x9c/x"}) {
        // Cleared so that the message for the name before cannot satisfy the check for this one.
        err.clear();
        EXPECT_EQ(lib.prepareScene(name, err), nullptr) << name;
        EXPECT_NE(err.find("bad scene name"), std::string::npos) << name << ": " << err;
    }
    // Names in other scripts are names like any other: the file is looked for.
    err.clear();
    EXPECT_EQ(lib.prepareScene("场景_沙盒", err), nullptr);
    EXPECT_NE(err.find("scenes/场景_沙盒.json: cannot open file"), std::string::npos) << err;
}

// Covers two failures: the file of "broken" is read and refused for its component, the one of
// "absent" cannot be opened. After both, the scene loaded first must still be active with its
// objects in place, so the old scene may not be torn down until the new one has been accepted.
TEST(BadSceneFiles, ABadFileInTheBuildKeepsTheCurrentScene) {
    registerSceneTestTypes();
    // The recent lines outlive a single test, so old ones could otherwise satisfy the search at
    // the end.
    log::clearRecent();
    FixtureEngine f;
    ASSERT_TRUE(f.e.loadSceneNow("start"));
    for (const char* bad : {"broken", "absent"}) {
        EXPECT_FALSE(f.e.loadSceneNow(bad)) << bad;
        EXPECT_EQ(f.e.activeScene().name, "start");
        EXPECT_NE(f.e.find("Menu"), nullptr);
    }
    // The last error names the file and what is wrong; the log has both.
    EXPECT_NE(f.e.lastLoadError().find("scenes/absent.json: cannot open file"), std::string::npos);
    // lastLoadError holds only the latest failure, by now the one for "absent", so the message for
    // "broken" has to be looked for in the log.
    bool sawBroken = false;
    for (auto& l : log::recent())
        sawBroken = sawBroken || (l.find("scenes/broken.json: /objects/0/components/0/type: unknown "
                                         "component \"NoSuchComponent\"") != std::string::npos);
    EXPECT_TRUE(sawBroken);
}

// A reference to an object that lacks the referenced component is reported when the scene is built,
// naming the component type as scene files do.
TEST(BadSceneFiles, ReferenceToAMissingComponentNamesTheType) {
    registerSceneTestTypes();
    log::clearRecent();
    ContentLibrary lib(fixtureDir());
    Engine e;
    std::string err;
    // This text passes the check, since "B" names an object that exists. That B has no Linker
    // comes out only in build, which logs it and carries on, unlike the dangling references in the
    // table, which are refused here.
    auto tree = lib.prepareText(
        R"({"objects": [{"name": "A", "components": [{"type": "Linker", "peer": {"ref": "B"}}]}, {"name": "B"}]})",
        "inline.json", false, err);
    ASSERT_NE(tree, nullptr) << err;
    auto roots = lib.build(e, *tree, &e.activeScene(), nullptr, true);
    ASSERT_EQ(roots.size(), 2u);
    // Both objects are built all the same; the field that could not be filled is left empty.
    EXPECT_FALSE(roots[0]->getComponent<Linker>()->peer);
    bool seen = false;
    for (auto& l : log::recent())
        seen = seen ||
               (l.find("inline.json: /objects/0/components/0/peer: the referenced object has no Linker") !=
                std::string::npos);
    EXPECT_TRUE(seen);
}

// Values outside the field's range are refused rather than wrapped or left undefined.
TEST(BadSceneFiles, NumbersOutOfRange) {
    registerSceneTestTypes();
    ContentLibrary lib(fixtureDir());
    // Each row holds a JSON member and the end of the path its error must name. The count values
    // do not fit a 32-bit int, and 1e39 is above the largest float, about 3.4e38. A double can
    // hold all of them, so the JSON itself is valid and the refusal has to come from the range of
    // the field. Inside an array the path goes down to the element: offset/1 is the second number.
    const char* cases[][2] = {
        {R"("count": 3000000000)", "count"},
        {R"("count": -3000000000)", "count"},
        {R"("count": 1e300)", "count"},
        {R"("speed": 1e300)", "speed"},
        {R"("offset": [0, 1e39, 0])", "offset/1"},
        {R"("mode": 99999999999)", "mode"},
        {R"("sizes": [1, -1e200])", "sizes/1"},
    };
    for (auto& c : cases) {
        // The member is spliced in behind the type: the first row gives {"type": "Linker",
        // "count": 3000000000}.
        std::string text =
            std::string(R"({"objects": [{"name": "A", "components": [{"type": "Linker", )") + c[0] + "}]}]}";
        std::string err;
        EXPECT_EQ(lib.prepareText(text, "inline.json", false, err), nullptr) << c[0];
        EXPECT_NE(err.find(std::string("/objects/0/components/0/") + c[1] + ": "), std::string::npos) << err;
        EXPECT_NE(err.find("out of range"), std::string::npos) << c[0] << ": " << err;
    }
    std::string err;
    // The object's own keys are checked for range as well as component fields. The scale is a
    // single number here, so the path ends at /scale without an index.
    EXPECT_EQ(lib.prepareText(R"({"objects": [{"name": "A", "scale": 1e300}]})", "inline.json", false, err),
              nullptr);
    EXPECT_NE(err.find("/objects/0/scale: "), std::string::npos) << err;
    // The edges of the range still load.
    err.clear();
    // -2147483648 is the smallest 32-bit int and 3e38 lies just under the largest float, so a
    // range check that is too strict by one or by a rounding step fails here.
    EXPECT_NE(
        lib.prepareText(
            R"({"objects": [{"name": "A", "components": [{"type": "Linker", "count": -2147483648, "speed": 3e38}]}]})",
            "inline.json", false, err),
        nullptr)
        << err;
}

}  // namespace
}  // namespace hc::test

namespace hc::test {
namespace {

// Input no scene of ours comes near: nesting that would overflow the stack when a value is
// copied or printed, and words of megabytes that would otherwise fill the error message.
TEST(OversizedInput, IsRefusedWithAShortErrorNamingTheFile) {
    registerSceneTestTypes();
    // Arrays nested 100000 deep and closed again, so the text is balanced and only its depth can
    // be the ground for refusing it.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // 5 << 20 is 5242880, so this word is 5 MiB of the letter k.
    const std::string huge(5 << 20, 'k');
    struct Case {
        const char* what;
        std::string text;
        bool isPrefab;
        const char* reason;
    };
    // The limit on depth holds wherever the nesting sits: in a component field, under a prefab's
    // "comment" key, or in place of the objects. The 300 levels of "deep objects" go only a little
    // past the limit of 256, where the others go far beyond it. For the huge words the reason asks
    // for the first four letters, so a shortened message still has to show how the word begins.
    const Case cases[] = {
        {"deep field",
         R"({"objects": [{"name": "A", "components": [{"type": "Linker", "count": )" + deep + "}]}]}", false,
         "nested more than 256 levels deep"},
        {"deep prefab", R"({"name": "P", "comment": )" + deep + "}", true,
         "nested more than 256 levels deep"},
        {"deep objects", R"({"objects": )" + std::string(300, '[') + std::string(300, ']') + "}", false,
         "nested more than 256 levels deep"},
        {"huge key", R"({"objects": [{"name": "A", ")" + huge + R"(": 1}]})", false, "unknown key \"kkkk"},
        {"huge component", R"({"objects": [{"name": "A", "components": [{"type": ")" + huge + R"("}]}]})",
         false, "unknown component \"kkkk"},
        {"huge field",
         R"({"objects": [{"name": "A", "components": [{"type": "Linker", ")" + huge + R"(": 1}]}]})", false,
         "has no field \"kkkk"},
        {"huge reference",
         R"({"objects": [{"name": "A", "components": [{"type": "Linker", "peer": {"ref": ")" + huge +
             R"("}}]}]})",
         false, "reference \"kkkk"},
        {"huge prefab name", R"({"objects": [{"prefab": ")" + huge + R"("}]})", false, "prefab \"kkkk"},
    };
    ContentLibrary lib(fixtureDir());
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(lib.prepareText(c.text, "inline.json", c.isPrefab, err), nullptr) << c.what;
        // rfind with position 0 can match only at the very start, so this asks whether the message
        // begins with the file name.
        EXPECT_EQ(err.rfind("inline.json: ", 0), 0u) << c.what << ": " << err.substr(0, 300);
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.what << ": " << err.substr(0, 300);
        // The limit leaves room for file, path, reason and the start of the word, but not for the
        // word itself. The failure texts print only 300 characters, so a message that was not
        // shortened does not flood the test output either.
        EXPECT_LT(err.size(), 400u) << c.what << ": " << err.substr(0, 300);
    }
}

}  // namespace
}  // namespace hc::test
