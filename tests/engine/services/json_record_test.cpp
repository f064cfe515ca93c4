/*
 * Checks how readRecord fills a struct from a JSON object through field lists that pair a JSON
 * name with a member. Two outcomes are kept apart: text that is refused gives a false result with
 * an error, while a value of the wrong type leaves the result true, keeps the member's default and
 * lists the field in mismatched. Reply supplies members of many kinds, with Point nested both
 * directly and in a list.
 */
#include "engine/services/json_record.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace hc::json {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

struct Point {
    int x = -1;
    int y = -1;
    static constexpr auto jsonFields() { return std::tuple{field("x", &Point::x), field("y", &Point::y)}; }
};

// Defaults such as "XX", -1 and 7 differ from zero and empty, so a test can tell a member that was
// left alone from one that was reset. The names in jsonFields() are also the ones reported in
// mismatched.
struct Reply {
    std::string country = "XX";
    int code = -1;
    std::uint8_t small = 7;
    double lat = 0.5;
    float scale = 1.5f;
    bool eu = false;
    std::int64_t big = 0;
    std::vector<std::string> tags{"default"};
    Point where;
    std::vector<Point> path;
    static constexpr auto jsonFields() {
        return std::tuple{field("country", &Reply::country), field("code", &Reply::code),
                          field("small", &Reply::small),     field("lat", &Reply::lat),
                          field("scale", &Reply::scale),     field("eu", &Reply::eu),
                          field("big", &Reply::big),         field("tags", &Reply::tags),
                          field("where", &Reply::where),     field("path", &Reply::path)};
    }
};

TEST(JsonRecord, ReadsFieldsByNameAndIgnoresExtras) {
    Reply r;
    // Unknown names are skipped whatever they hold, including nested objects and null, and also
    // inside a nested record, as with z in where.
    const auto result = readRecord(R"({"extra": {"deep": [1, 2]}, "country": "CN", "code": 86, "small": 255,
        "lat": 39.9, "scale": 2, "eu": true, "big": 9007199254740993, "tags": ["a", "b"],
        "where": {"x": 3, "y": 4, "z": 5}, "path": [{"x": 1}, {"y": 2}], "unused": null})",
                                   r);
    ASSERT_TRUE(result) << result.error;
    EXPECT_THAT(result.mismatched, IsEmpty());
    EXPECT_EQ(r.country, "CN");
    EXPECT_EQ(r.code, 86);
    EXPECT_EQ(r.small, 255);
    EXPECT_DOUBLE_EQ(r.lat, 39.9);
    EXPECT_EQ(r.scale, 2.0f);  // an integer is a fine float
    EXPECT_TRUE(r.eu);
    // This is 2^53 + 1, which a double cannot hold: a detour through double would give
    // 9007199254740992.
    EXPECT_EQ(r.big, 9007199254740993);
    EXPECT_THAT(r.tags, ElementsAre("a", "b"));
    EXPECT_EQ(r.where.x, 3);
    EXPECT_EQ(r.where.y, 4);
    ASSERT_EQ(r.path.size(), 2u);
    EXPECT_EQ(r.path[0].x, 1);
    EXPECT_EQ(r.path[0].y, -1);  // missing inside an element: default
    EXPECT_EQ(r.path[1].y, 2);
}

// A missing field is no mismatch and no error, so even an empty object is a valid record.
TEST(JsonRecord, MissingFieldsKeepDefaults) {
    Reply r;
    const auto result = readRecord(R"({"code": 7})", r);
    ASSERT_TRUE(result);
    EXPECT_EQ(r.code, 7);
    EXPECT_EQ(r.country, "XX");
    EXPECT_EQ(r.small, 7);
    EXPECT_THAT(r.tags, ElementsAre("default"));
    EXPECT_EQ(r.where.x, -1);
    Reply empty;
    EXPECT_TRUE(readRecord("{}", empty));
    EXPECT_EQ(empty.country, "XX");
}

TEST(JsonRecord, WrongTypesKeepDefaultsAndAreReported) {
    struct Case {
        const char* json;
        const char* field;
    };
    // Numbers must fit the member exactly: 4294967296 is 2^32 and would be cut to 0 in a 32-bit
    // int, 256 would wrap to 0 and -1 to 255 in the uint8_t, and 1e300 fits a double but not a
    // float. A null for a known field counts as a wrong type, not as missing. One bad element
    // rejects the whole list, and a bad member of a nested record is reported by its dotted path.
    const Case cases[] = {
        {R"({"code": "86"})", "code"},
        {R"({"code": 1.5})", "code"},
        {R"({"code": 4294967296})", "code"},
        {R"({"code": true})", "code"},
        {R"({"small": 256})", "small"},
        {R"({"small": -1})", "small"},
        {R"({"country": 5})", "country"},
        {R"({"country": null})", "country"},
        {R"({"eu": 1})", "eu"},
        {R"({"lat": "39.9"})", "lat"},
        {R"({"scale": 1e300})", "scale"},
        {R"({"tags": ["a", 1]})", "tags"},
        {R"({"tags": "a"})", "tags"},
        {R"({"where": [1, 2]})", "where"},
        {R"({"where": {"x": "3"}})", "where.x"},
        {R"({"path": [{"x": 1}, 5]})", "path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Reply r;
        const auto result = readRecord(c.json, r);
        ASSERT_TRUE(result) << result.error;
        EXPECT_THAT(result.mismatched, ElementsAre(c.field));
        // A fresh record gives the expected defaults, so the checks stay right when Reply's
        // defaults change.
        const Reply d;
        EXPECT_EQ(r.code, d.code);
        EXPECT_EQ(r.small, d.small);
        EXPECT_EQ(r.country, d.country);
        EXPECT_EQ(r.eu, d.eu);
        EXPECT_EQ(r.lat, d.lat);
        EXPECT_EQ(r.scale, d.scale);
        EXPECT_EQ(r.tags, d.tags);
        EXPECT_EQ(r.where.x, d.where.x);
        EXPECT_TRUE(r.path.empty());
    }
}

TEST(JsonRecord, TextThatIsNotAJsonObjectIsAClearError) {
    // The first six are refused as text: cut short, not JSON at all, followed by more text,
    // holding bytes that are not UTF-8, or opening 200000 arrays without closing them. The last
    // four are valid JSON of another kind, and the message names the kind found.
    const std::pair<std::string, const char*> cases[] = {
        {"", "not JSON"},
        {"{", "not JSON"},
        {"<html><body>502 Bad Gateway</body></html>", "not JSON"},
        {R"({"code": 1} trailing)", "not JSON"},
        {"{\"country\": \"\xff\xfe\"}", "not JSON"},
        {std::string(200000, '['), "not JSON"},
        {"[1, 2]", "expected a JSON object, found array"},
        {"42", "expected a JSON object, found number"},
        {"\"text\"", "expected a JSON object, found string"},
        {"null", "expected a JSON object, found null"},
    };
    for (const auto& [text, message] : cases) {
        // Cut to 40 characters so that a failure does not print all 200000 brackets.
        SCOPED_TRACE(text.substr(0, 40));
        Reply r;
        const auto result = readRecord(text, r);
        EXPECT_FALSE(result);
        EXPECT_THAT(result.error, HasSubstr(message));
        // Refused text leaves the record as it was.
        EXPECT_EQ(r.code, -1);
        EXPECT_EQ(r.country, "XX");
    }
}

TEST(JsonRecord, NestedExtrasAreIgnoredUpToTheDepthLimitAndRefusedBeyond) {
    // Builds n arrays inside each other, so nested(2) is [[]].
    auto nested = [](int n) {
        return std::string(static_cast<size_t>(n), '[') + std::string(static_cast<size_t>(n), ']');
    };
    Reply r;
    // 200 arrays inside the outer object make 201 levels, under the limit of 256, so code after
    // them is still read.
    auto result = readRecord("{\"junk\": " + nested(200) + ", \"code\": 3}", r);
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(r.code, 3);
    // A reply nested far deeper than any real one could not be copied or printed safely.
    Reply deep;
    // Valid JSON, but past the limit the whole text is refused, so the good code field is not
    // taken either.
    result = readRecord("{\"junk\": " + nested(100000) + ", \"code\": 3}", deep);
    EXPECT_FALSE(result);
    EXPECT_THAT(result.error, HasSubstr("nested more than 256 levels deep"));
    EXPECT_EQ(deep.code, -1);
}

// Plain has no jsonFields(), so the fields are passed as arguments. The same rules hold: ip is
// read, while the wrong type for port keeps 80 and is reported.
TEST(JsonRecord, ExplicitFieldListsWorkForAnyStruct) {
    struct Plain {
        std::string ip;
        int port = 80;
    } p;
    const auto result = readRecord(R"({"ip": "127.0.0.1", "port": "x"})", p, field("ip", &Plain::ip),
                                   field("port", &Plain::port));
    ASSERT_TRUE(result);
    EXPECT_EQ(p.ip, "127.0.0.1");
    EXPECT_EQ(p.port, 80);
    EXPECT_THAT(result.mismatched, ElementsAre("port"));
}

}  // namespace
}  // namespace hc::json
