#include "engine/services/profile_cli.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/services/profile_store.hpp"
#include "process_util.hpp"
#include "service_test_util.hpp"

namespace hc {
namespace {

using ::hc::testing::ScratchDir;
using ::testing::HasSubstr;

struct CommandResult {
    int code;
    std::string out;
    std::string err;
};

CommandResult run(std::vector<std::string> args, const std::string& input = {}) {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int code = runProfileCommand(args, in, out, err);
    return {code, out.str(), err.str()};
}

class ProfileCommand : public ::testing::Test {
  protected:
    std::vector<std::string> with(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--profile", file_.string()});
        return args;
    }
    ScratchDir dir_;
    std::filesystem::path file_ = dir_ / "profile.db";
};

TEST_F(ProfileCommand, SetGetAndDumpShowTypesAndValues) {
    EXPECT_EQ(run(with({"set", "coins", "int", "100"})).code, 0);
    EXPECT_EQ(run(with({"set", "SetMusic", "float", "0.8"})).code, 0);
    EXPECT_EQ(run(with({"set", "catName", "string", "Mourek the cat"})).code, 0);
    EXPECT_EQ(run(with({"set", "debt", "int", "-5"})).code, 0);
    EXPECT_EQ(run(with({"set", "x'); DROP TABLE prefs; --", "string", "'"})).code, 0);
    EXPECT_EQ(run(with({"set", "level3", "int", "2"})).code, 0);
    EXPECT_EQ(run(with({"set", "level3", "string", "replaced"})).code, 0);

    const CommandResult get = run(with({"get", "SetMusic"}));
    EXPECT_EQ(get.code, 0);
    EXPECT_EQ(get.out, "float 0.8\n");
    EXPECT_EQ(run(with({"get", "debt"})).out, "int -5\n");

    const CommandResult dump = run(with({"dump"}));
    ASSERT_EQ(dump.code, 0) << dump.err;
    const auto doc = nlohmann::json::parse(dump.out);
    const auto want = nlohmann::json::parse(R"({
        "coins": {"type": "int", "value": 100},
        "SetMusic": {"type": "float", "value": 0.8},
        "catName": {"type": "string", "value": "Mourek the cat"},
        "debt": {"type": "int", "value": -5},
        "x'); DROP TABLE prefs; --": {"type": "string", "value": "'"},
        "level3": {"type": "string", "value": "replaced"}
    })");
    EXPECT_EQ(doc, want) << dump.out;

    ProfileStore store(file_);
    EXPECT_EQ(store.getInt("coins"), 100);
    EXPECT_EQ(store.getFloat("SetMusic"), 0.8f);
}

TEST_F(ProfileCommand, BadArgumentsExitWithTwoAndChangeNothing) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frob"},
        {"get"},
        {"get", "a", "b"},
        {"dump", "extra"},
        {"set", "k", "int"},
        {"set", "k", "int", "abc"},
        {"set", "k", "int", "2147483648"},
        {"set", "k", "int", "1.5"},
        {"set", "k", "float", "1.5x"},
        {"set", "k", "float", ""},
        {"set", "k", "bool", "1"},
        {"--bogus", "dump"},
        {"get", "k", "--yes"},
        {"dump", "--profile"},
        {"--profile=", "dump"},
    };
    for (const auto& args : cases) {
        std::vector<std::string> full = args;
        if (args.empty() || args[0] != "--profile=") full = with(args);
        const CommandResult r = run(full);
        EXPECT_EQ(r.code, 2) << ::testing::PrintToString(args);
        EXPECT_THAT(r.err, HasSubstr("usage:")) << ::testing::PrintToString(args);
    }
    EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(ProfileCommand, MissingKeysAndProfilesAreReportedNotCreated) {
    const CommandResult dump = run(with({"dump"}));
    EXPECT_EQ(dump.code, 1);
    EXPECT_THAT(dump.err, HasSubstr("no profile at"));
    EXPECT_FALSE(std::filesystem::exists(file_));

    ASSERT_EQ(run(with({"set", "coins", "int", "1"})).code, 0);
    const CommandResult get = run(with({"get", "stars"}));
    EXPECT_EQ(get.code, 1);
    EXPECT_THAT(get.err, HasSubstr("stars is not set"));
}

TEST_F(ProfileCommand, ResetAsksUnlessToldYes) {
    struct Case {
        std::vector<std::string> args;
        std::string answer;
        bool wiped;
        bool prompted;
    };
    const Case cases[] = {
        {{"reset"}, "n\n", false, true},        {{"reset"}, "", false, true},  // no answer at all
        {{"reset"}, "whatever\n", false, true}, {{"reset"}, "Y\n", true, true},
        {{"reset"}, " yes \n", true, true},     {{"reset", "--yes"}, "", true, false},
        {{"-y", "reset"}, "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args) + " answer " + c.answer);
        ASSERT_EQ(run(with({"set", "coins", "int", "100"})).code, 0);
        const CommandResult r = run(with(c.args), c.answer);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out.find("[y/N]") != std::string::npos, c.prompted) << r.out;
        ProfileStore store(file_);
        EXPECT_EQ(store.hasKey("coins"), !c.wiped);
    }
}

// What the tool finds at the path is said plainly, with a non-zero exit; looking never changes it.
TEST_F(ProfileCommand, DamagedFilesAndThingsThatAreNoFileAreReportedAndLeftAlone) {
    enum class Thing { Garbage, OneByte, Folder, Fifo };
    struct Case {
        const char* name;
        Thing thing;
        std::vector<std::string> command;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {"dump of a damaged file", Thing::Garbage, {"dump"}, 1, "is damaged"},
        {"get from a one-byte file", Thing::OneByte, {"get", "coins"}, 1, "is damaged"},
        {"dump of a folder", Thing::Folder, {"dump"}, 1, "is not a profile: it is a folder"},
        {"dump of a FIFO", Thing::Fifo, {"dump"}, 1, "is not a profile: it is a FIFO"},
        {"set on a FIFO", Thing::Fifo, {"set", "coins", "int", "5"}, 1, "is not a profile: it is a FIFO"},
        {"set on a folder", Thing::Folder, {"set", "coins", "int", "5"}, 1, "it is a folder"},
        {"reset of a FIFO", Thing::Fifo, {"reset", "--yes"}, 1, "it is a FIFO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::filesystem::path file = dir / "profile.db";
        const std::string bytes = c.thing == Thing::OneByte ? "x" : "not a profile, just some text";
        switch (c.thing) {
            case Thing::Garbage:
            case Thing::OneByte:
                ::hc::testing::writeBytes(file, bytes);
                break;
            case Thing::Folder:
                std::filesystem::create_directory(file);
                break;
            case Thing::Fifo:
                ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
                break;
        }
        std::vector<std::string> args = {"--profile", file.string()};
        args.insert(args.end(), c.command.begin(), c.command.end());
        // In a child with a watchdog: a FIFO must not block the tool.
        ::hc::testing::Child child(
            [&] {
                const CommandResult r = run(args);
                if (r.code != c.code) return ::hc::testing::childFails("exit code", r.err);
                if (r.err.find(c.says) == std::string::npos || r.err.find(file.string()) == std::string::npos)
                    return ::hc::testing::childFails("message", r.err);
                if (r.err.find("goes on") != std::string::npos || !r.out.empty())
                    return ::hc::testing::childFails("not a tool's message", r.err + r.out);
                return 0;
            },
            20);
        EXPECT_EQ(child.wait(), 0) << "(142 means it blocked until the watchdog)";
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
        EXPECT_EQ(entries, 1u) << "nothing moved aside or created next to it";
        if (c.thing == Thing::Garbage || c.thing == Thing::OneByte) {
            EXPECT_EQ(::hc::testing::readBytes(file), bytes);
        }
    }
}

TEST_F(ProfileCommand, SetOnADamagedFileMovesItAsideSaysWhereAndSaves) {
    ::hc::testing::writeBytes(file_, "x");
    const CommandResult r = run(with({"set", "coins", "int", "100"}));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("was damaged"));
    EXPECT_THAT(r.err, HasSubstr(file_.string() + ".damaged-"));
    EXPECT_EQ(run(with({"get", "coins"})).out, "int 100\n");
}

}  // namespace
}  // namespace hc
