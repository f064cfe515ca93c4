// Replay scripts: what a line may say, and the clear error for one that may not.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/runner.hpp"

namespace hc::app {
namespace {

// Feeds script text to parseReplay and checks what comes back: the list of ReplayCommand values
// when the text is accepted, or the error string when it is refused. No command is run here. The
// text is passed in directly, and the file name given beside it is what the errors quote, as in
// "r.txt:2: ". The tests share no state, and the table-driven ones use a fresh list and error for
// each case so that no result carries over to the next.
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
    // `rest` is what follows the words that name the target: two of them for "message", three for
    // "set", which leaves "25" below.
    EXPECT_EQ(out[4].rest, "some text");
    EXPECT_EQ(out[5].rest, "25");
}

TEST(Replay, BadLinesNameFileLineAndReason) {
    struct Case {
        // A std::string and not a char pointer, because one case has a NUL inside. Its literal is
        // given a length of 9 and split after the \0, so that the 5 is not read as part of the
        // octal escape.
        std::string line;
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
        {std::string("wait 0.\0"
                     "5",
                     9),
         "a NUL byte in the line"},
        {"pointer abc 1 down", "\"pointer\" takes x y"},
        {"pointer 10 20 sideways", "\"pointer\" takes x y"},
        {"pointer 1e300 20 down", "\"pointer\" takes x y"},
        {"expect A B c " + std::string(100000, '[') + std::string(100000, ']'), "nests more than 256 levels"},
    };
    for (const Case& c : cases) {
        std::vector<ReplayCommand> out;
        std::string error;
        // The nesting case is over 200000 characters long, so failure messages show only its first
        // 60.
        const std::string shown = c.line.substr(0, 60);
        // The bad line comes second, after a good one, so the "r.txt:2: " below proves that lines
        // are counted and not just reported as 1.
        EXPECT_FALSE(parseReplay("wait 1\n" + c.line + "\n", "r.txt", out, error)) << shown;
        EXPECT_NE(error.find("r.txt:2: "), std::string::npos) << shown << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << shown << ": " << error;
    }
}

TEST(Replay, CommentsEndAnyLineButNotAQuotedString) {
    struct Case {
        const char* line;
        const char* verb;
        std::vector<std::string> args;
        const char* rest;
    };
    const Case cases[] = {
        {"key down W   # key down|up|tap NAME", "key", {"down", "W"}, ""},
        {"message ADSS RVCallBack ok     # a host message", "message", {"ADSS", "RVCallBack", "ok"}, "ok"},
        {"set HUD/Title Label text \"5 # 6\"  # the quoted one stays", "set", {}, "\"5 # 6\""},
        {"expect HUD/Title Label text \"say \\\"#1\\\"\"#", "expect", {}, "\"say \\\"#1\\\"\""},
        {"log hello world", "log", {"hello", "world"}, "hello world"},
        {"log  two  spaces kept # not this", "log", {}, "two  spaces kept"},
        {"wait 1#no space needed\r", "wait", {"1"}, ""},
    };
    for (const Case& c : cases) {
        std::vector<ReplayCommand> out;
        std::string error;
        ASSERT_TRUE(parseReplay(c.line, "r.txt", out, error)) << c.line << ": " << error;
        ASSERT_EQ(out.size(), 1u) << c.line;
        EXPECT_EQ(out[0].verb, c.verb) << c.line;
        // An empty `args` in the table means "not checked", not "no arguments expected".
        if (!c.args.empty()) {
            EXPECT_EQ(out[0].args, c.args) << c.line;
        }
        // Spaces before the text and before the '#' are dropped but inner ones stay: "log  two
        // spaces kept # not this" leaves "two  spaces kept".
        EXPECT_EQ(out[0].rest, c.rest) << c.line;
    }
}

TEST(Replay, TheReadmeExampleParses) {
    std::ifstream in(HC_SOURCE_DIR "/README.md");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string readme = ss.str();
    // The block that follows "A replay is plain text".
    const size_t intro = readme.find("A replay is plain text");
    ASSERT_NE(intro, std::string::npos);
    // The 4 skips the opening fence and its newline, so the example starts at its first script
    // line and ends just before the closing fence.
    const size_t open = readme.find("```\n", intro) + 4, close = readme.find("```", open);
    const std::string example = readme.substr(open, close - open);
    std::vector<ReplayCommand> out;
    std::string error;
    ASSERT_TRUE(parseReplay(example, "README.md", out, error)) << error;
    // An empty or badly cut block could also parse without error; the minimum count rules that
    // out.
    ASSERT_GE(out.size(), 10u);
    EXPECT_EQ(out[0].verb, "key");
    EXPECT_EQ(out[0].args, (std::vector<std::string>{"down", "W"}));
    for (const ReplayCommand& c : out)
        if (c.verb == "message") {
            EXPECT_EQ(c.rest, "ok");
        }
}

TEST(Replay, ErrorsQuoteAShortExcerptOfAHugeWord) {
    // 5 << 20 is 5242880 characters. The huge word is tried as a command, as a key name and as a
    // time, since each is quoted by its own error.
    const std::string huge(5 << 20, 'x');
    for (const std::string& line : {huge, "key down " + huge, "@" + huge + " wait 1"}) {
        std::vector<ReplayCommand> out;
        std::string error;
        EXPECT_FALSE(parseReplay(line, "r.txt", out, error));
        EXPECT_LT(error.size(), 200u) << error.substr(0, 200);
    }
}

}  // namespace
}  // namespace hc::app
