#include "engine/services/profile_cli.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/services/profile_store.hpp"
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

}  // namespace
}  // namespace hc
