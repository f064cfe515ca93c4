/*
 * Checks the platform services: system language, memory size, the screen sleep setting and opening
 * web addresses. Most of this rests on process-wide state such as environment variables, overrides
 * and the URL launcher, so tests put back what they change, through EnvScope, the UrlOpener
 * fixture or a closing call. The address tests mostly swap in a launcher that records what it
 * gets; the last two run the real xdg-open path against a PATH they control.
 */
#include "engine/services/platform.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <thread>

#include "service_test_util.hpp"

namespace hc::platform {
namespace {

using ::hc::testing::LogRecorder;
using ::hc::testing::readBytes;
using ::hc::testing::ScratchDir;
using ::hc::testing::writeBytes;
using ::testing::HasSubstr;

// Sets environment variables for one scope and restores them after.
class EnvScope {
  public:
    void set(const char* name, const char* value) {
        // Only the first change of a name saves its value, so setting LANGUAGE three times still
        // restores what the test began with. The text is copied, because setenv() may invalidate
        // the pointer from getenv().
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvScope() {
        // An empty optional means the variable did not exist, so it is removed rather than set to
        // an empty text, which programs can tell apart.
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(Platform, LanguageNamesFromLocales) {
    // Only the language part decides: region, encoding and @ modifier are ignored, as is letter
    // case, and a hyphen separates as well as an underscore. Both id and the older code in mean
    // Indonesian. C and POSIX name no language, so they give Unknown like codes that are not in
    // the table.
    const std::pair<const char*, const char*> cases[] = {
        {"zh_CN.UTF-8", "Chinese"},
        {"zh_TW", "Chinese"},
        {"ru_RU.UTF-8", "Russian"},
        {"pt_BR.UTF-8", "Portuguese"},
        {"pt-PT", "Portuguese"},
        {"es_MX", "Spanish"},
        {"tr_TR.UTF-8", "Turkish"},
        {"pl_PL", "Polish"},
        {"it_IT@euro", "Italian"},
        {"de_AT.ISO-8859-1", "German"},
        {"id_ID", "Indonesian"},
        {"in_ID", "Indonesian"},
        {"fr", "French"},
        {"FR_ca", "French"},
        {"en_GB.UTF-8", "English"},
        {"C", "Unknown"},
        {"C.UTF-8", "Unknown"},
        {"POSIX", "Unknown"},
        {"", "Unknown"},
        {"xx_YY", "Unknown"},
        {"tlh", "Unknown"},
    };
    for (const auto& [locale, name] : cases) EXPECT_EQ(languageFromLocale(locale), name) << locale;
}

// The variables are set from weakest to strongest without clearing the earlier ones, so each step
// shows the new one winning: LANG, LC_MESSAGES, LC_ALL, then LANGUAGE. All four are removed first
// so that the machine's own settings cannot decide the result.
TEST(Platform, SystemLanguageFollowsLocaleVariablesInOrderAndCanBeOverridden) {
    EnvScope env;
    env.set("LANGUAGE", nullptr);
    env.set("LC_ALL", nullptr);
    env.set("LC_MESSAGES", nullptr);
    env.set("LANG", "de_DE.UTF-8");
    EXPECT_EQ(systemLanguage(), "German");
    env.set("LC_MESSAGES", "pl_PL.UTF-8");
    EXPECT_EQ(systemLanguage(), "Polish");
    env.set("LC_ALL", "tr_TR.UTF-8");
    EXPECT_EQ(systemLanguage(), "Turkish");
    // LANGUAGE is a list separated by colons, and its first entry is used.
    env.set("LANGUAGE", "fr:en");
    EXPECT_EQ(systemLanguage(), "French");
    env.set("LANGUAGE", ":ru");  // an empty first entry is no choice
    EXPECT_EQ(systemLanguage(), "Turkish");

    // The override beats all the variables, and removing it brings the environment's answer back.
    setSystemLanguageOverride("Russian");
    EXPECT_EQ(systemLanguage(), "Russian");
    setSystemLanguageOverride(std::nullopt);
    EXPECT_EQ(systemLanguage(), "Turkish");
}

TEST(Platform, MemoryComesFromTheSystemUnlessOverridden) {
    const int mb = systemMemoryMB();
    EXPECT_GT(mb, 64);
    // Widened before multiplying, since pages times page size can exceed 32 bits: 4194304 pages of
    // 4096 bytes are 16 GiB. The tolerance of 2 MB below leaves room for rounding.
    const long long bytes = static_cast<long long>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
    EXPECT_NEAR(mb, bytes / (1024 * 1024), 2);
    setSystemMemoryOverride(1024);
    EXPECT_EQ(systemMemoryMB(), 1024);
    setSystemMemoryOverride(std::nullopt);
    EXPECT_EQ(systemMemoryMB(), mb);
}

TEST(Platform, ScreenSleepIsStoredState) {
    EXPECT_EQ(screenSleepTimeout(), kSleepSystemSetting);
    setScreenSleepTimeout(kSleepNever);
    EXPECT_EQ(screenSleepTimeout(), kSleepNever);
    // The value lasts for the whole process, so it is put back for the first check to hold when
    // the test is repeated.
    setScreenSleepTimeout(kSleepSystemSetting);
}

class UrlOpener : public ::testing::Test {
  protected:
    // Records each address and reports success, so no browser starts. The lambda holds this, so it
    // must be replaced before the fixture is destroyed, which TearDown does.
    void SetUp() override {
        setUrlLauncher([this](const std::string& url) {
            opened_.push_back(url);
            return true;
        });
    }
    // Schemes and prefixes are process-wide as well, and a test that changed them would otherwise
    // affect the next.
    void TearDown() override {
        setUrlLauncher({});
        setAllowedUrlSchemes({"https", "http", "mailto"});
        setStoreWebPrefix("");
        setStoreSearchWebPrefix("");
    }
    std::vector<std::string> opened_;
};

TEST_F(UrlOpener, OpensOnlyAllowedSchemesAndTurnsMarketLinksIntoWebPages) {
    setStoreWebPrefix("https://store.example/details?id=");
    setStoreSearchWebPrefix("https://store.example/search?q=");
    struct Case {
        const char* url;
        const char* opens;  // nullptr: refused
        const char* reason;
    };
    // Schemes match in either letter case, yet the address is passed on as written. From a market
    // details link only the id is kept, so x=1 and y=2 are dropped, and characters such as a quote
    // or < are escaped as %22 and %3C. An escape already present stays as it is: %20 does not
    // become %2520. Text without a scheme is refused, which also covers -e/bin/sh, which a
    // launcher could take for an option.
    const Case cases[] = {
        {"https://example.org/privacy", "https://example.org/privacy", ""},
        {"HTTP://example.org/", "HTTP://example.org/", ""},
        {"mailto:care@example.org", "mailto:care@example.org", ""},
        {"market://details?id=com.example.cat", "https://store.example/details?id=com.example.cat", ""},
        {"market://details?x=1&id=com.example.cat&y=2", "https://store.example/details?id=com.example.cat",
         ""},
        {"market://details?id=a\"b<c", "https://store.example/details?id=a%22b%3Cc", ""},
        {"market://search?q=pub:Example%20Games", "https://store.example/search?q=pub:Example%20Games", ""},
        {"market://details?id=", nullptr, "without its item"},
        {"market://launch?id=x", nullptr, "unknown kind"},
        {"file:///etc/passwd", nullptr, "\"file\" is not allowed"},
        {"javascript:alert(1)", nullptr, "not allowed"},
        {"-e/bin/sh", nullptr, "no scheme"},
        {"//example.org/x", nullptr, "no scheme"},
        {"", nullptr, "no scheme"},
        {"https://example.org/a b", nullptr, "spaces"},
        {"https://example.org/\nforged", nullptr, "control"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        opened_.clear();
        LogRecorder log;
        const bool ok = openUrl(c.url);
        EXPECT_EQ(ok, c.opens != nullptr);
        if (c.opens) {
            EXPECT_THAT(opened_, ::testing::ElementsAre(c.opens));
            // For market links the log names the rewritten address, the one that is really opened.
            EXPECT_THAT(log.all(), HasSubstr(std::string("opening ") + c.opens));
        } else {
            EXPECT_TRUE(opened_.empty());
            EXPECT_THAT(log.all(), HasSubstr(c.reason));
            // The first line break must be the last character. A refused address containing a line
            // break would fail this if it were logged raw.
            EXPECT_EQ(log.all().find('\n'), log.all().size() - 1) << "one log line, no forged ones";
        }
    }
}

TEST_F(UrlOpener, MarketLinksAreRefusedWithoutAStorePrefixAndSchemesAreASetting) {
    LogRecorder log;
    EXPECT_FALSE(openUrl("market://details?id=com.example.cat"));
    EXPECT_THAT(log.all(), HasSubstr("no store web address"));
    // The new list replaces the old one, so http and mailto are now refused, and the entry matches
    // https despite its capitals.
    setAllowedUrlSchemes({"HTTPS"});
    EXPECT_FALSE(openUrl("http://example.org/"));
    EXPECT_FALSE(openUrl("mailto:care@example.org"));
    EXPECT_TRUE(openUrl("https://example.org/"));
    setStoreWebPrefix("http://store.example/?id=");  // the web page must be allowed too
    EXPECT_FALSE(openUrl("market://details?id=x"));
    EXPECT_EQ(opened_, std::vector<std::string>{"https://example.org/"});
}

TEST_F(UrlOpener, XdgOpenGetsTheAddressAsOneArgumentWithoutAShell) {
    ScratchDir dir;
    const auto record = dir / "args.txt";
    const auto script = dir / "xdg-open";
    writeBytes(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record.string() + ".tmp'\nmv '" +
                           record.string() + ".tmp' '" + record.string() + "'\n");
    chmod(script.c_str(), 0755);
    EnvScope env;
    const char* path = std::getenv("PATH");
    // The script's folder goes first so that it is found before an installed xdg-open. The rest of
    // PATH stays because the script needs mv.
    env.set("PATH", (dir.path().string() + ":" + (path ? path : "")).c_str());
    // Drops the fixture's recorder so that openUrl really starts xdg-open.
    setUrlLauncher({});

    // A shell would run the touch and id commands and split the text at ;, | and &. ${IFS} stands
    // in for the space, which openUrl would refuse.
    const std::string url = "https://example.org/$(touch${IFS}pwned);`id`|x&y=1'\"";
    ASSERT_TRUE(openUrl(url));
    // The script is a separate process and may still be running when openUrl returns, so the test
    // polls for its record for up to ten seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The leading 1 is the argument count: the whole address arrived as one argument, unchanged.
    EXPECT_EQ(readBytes(record), "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
}

TEST_F(UrlOpener, MissingXdgOpenIsReportedNotThrown) {
    ScratchDir empty;
    EnvScope env;
    // PATH holds nothing but an empty folder, so xdg-open cannot be found even where it is
    // installed.
    env.set("PATH", empty.path().c_str());
    setUrlLauncher({});
    LogRecorder log;
    EXPECT_FALSE(openUrl("https://example.org/"));
    EXPECT_THAT(log.all(), HasSubstr("cannot start xdg-open"));
}

}  // namespace
}  // namespace hc::platform
