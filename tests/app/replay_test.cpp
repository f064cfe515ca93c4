// Replay scripts: what a line may say, and the clear error for one that may not.
#include <gtest/gtest.h>

#include "app/runner.hpp"

namespace hc::app {
namespace {

TEST(Replay, GoodLinesParseWithTheirNumbers) {
    std::vector<ReplayCommand> out;
    std::string error;
    ASSERT_TRUE(
        parseReplay("# a comment\n@1.5 key down W\nwait 2\nframes 3\naxis Horizontal -0.5\n"
                    "message ADSS RVCallBack some text\nset Cat kockaskript gravity 25\n",
                    "r.txt", out, error))
        << error;
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[0].line, 2);
    EXPECT_DOUBLE_EQ(*out[0].at, 1.5);
    EXPECT_DOUBLE_EQ(out[1].number, 2.0);
    EXPECT_DOUBLE_EQ(out[2].number, 3.0);
    EXPECT_DOUBLE_EQ(out[3].number, -0.5);
    EXPECT_EQ(out[4].rest, "some text");
    EXPECT_EQ(out[5].rest, "25");
}

TEST(Replay, BadLinesNameFileLineAndReason) {
    struct Case {
        const char* line;
        const char* reason;
    };
    // Numbers a run could not honour (a wait of 1e300 would never end) are refused up front.
    const Case cases[] = {
        {"bogus", "unknown command \"bogus\""},
        {"key press W", "\"key\" takes down, up or tap"},
        {"key down Banana", "unknown key \"Banana\""},
        {"wait -1", "\"wait\" needs seconds"},
        {"wait 1e300", "\"wait\" needs seconds"},
        {"frames 2.5", "\"frames\" needs a whole number"},
        {"frames 99999999999999999999", "\"frames\" needs a whole number"},
        {"axis Horizontal 1e300", "\"axis\" needs a number from -1 to 1"},
        {"axis Horizontal nan", "\"axis\" needs a number from -1 to 1"},
        {"@1e300 wait 1", "bad time"},
        {"@2", "a time needs a command"},
        {"click", "\"click\" takes 1 arguments"},
    };
    for (const Case& c : cases) {
        std::vector<ReplayCommand> out;
        std::string error;
        EXPECT_FALSE(parseReplay(std::string("wait 1\n") + c.line + "\n", "r.txt", out, error)) << c.line;
        EXPECT_NE(error.find("r.txt:2: "), std::string::npos) << c.line << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.line << ": " << error;
    }
}

}  // namespace
}  // namespace hc::app
