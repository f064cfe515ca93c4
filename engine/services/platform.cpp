/*
 * Answers questions about the desktop and opens addresses, all around one mutex-guarded Settings
 * object that the setters fill and the getters copy from. Language and memory return an override
 * when one is set and otherwise ask the environment or the system on each call. An address goes
 * from openUrl through resolveUrl, which turns market links into web links and checks the scheme,
 * to the configured launcher or to xdg-open. The lock is held just while values are copied, so
 * neither the recursion in resolveUrl nor a launcher runs under it.
 */
#include "engine/services/platform.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/services/log_sink.hpp"

// Declared at global scope because it names the C library's variable; inside the namespace it
// would be a different one that nothing defines.
extern char** environ;

namespace hc::platform {
namespace {

// An empty optional means no override, and an empty launcher means xdg-open. Scheme entries are
// kept in lower case, since resolveUrl compares them exactly with the lower-cased scheme of the
// address. The mutex is not recursive, so code holding it must not call the setters and getters
// below.
struct Settings {
    std::mutex mutex;
    std::optional<std::string> language;
    std::optional<int> memory;
    int sleepTimeout = kSleepSystemSetting;
    std::vector<std::string> schemes{"https", "http", "mailto"};
    std::string storeWebPrefix;
    std::string storeSearchPrefix;
    UrlLauncher launcher;
};

Settings& settings() {
    static Settings s;
    return s;
}

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

struct LanguageCode {
    const char* code;
    const char* name;
};

// Codes must be lower case to match the lower-cased input of languageFromLocale. Several codes may
// share a name: "he" and "iw" both give "Hebrew".
constexpr LanguageCode kLanguages[] = {
    {"af", "Afrikaans"},  {"ar", "Arabic"},     {"eu", "Basque"},     {"be", "Belarusian"},
    {"bg", "Bulgarian"},  {"ca", "Catalan"},    {"zh", "Chinese"},    {"cs", "Czech"},
    {"da", "Danish"},     {"nl", "Dutch"},      {"en", "English"},    {"et", "Estonian"},
    {"fo", "Faroese"},    {"fi", "Finnish"},    {"fr", "French"},     {"de", "German"},
    {"el", "Greek"},      {"he", "Hebrew"},     {"iw", "Hebrew"},     {"hi", "Hindi"},
    {"hu", "Hungarian"},  {"is", "Icelandic"},  {"id", "Indonesian"}, {"in", "Indonesian"},
    {"it", "Italian"},    {"ja", "Japanese"},   {"ko", "Korean"},     {"lv", "Latvian"},
    {"lt", "Lithuanian"}, {"nb", "Norwegian"},  {"nn", "Norwegian"},  {"no", "Norwegian"},
    {"pl", "Polish"},     {"pt", "Portuguese"}, {"ro", "Romanian"},   {"ru", "Russian"},
    {"sr", "Serbian"},    {"sk", "Slovak"},     {"sl", "Slovenian"},  {"es", "Spanish"},
    {"sv", "Swedish"},    {"th", "Thai"},       {"tr", "Turkish"},    {"uk", "Ukrainian"},
    {"vi", "Vietnamese"},
};

bool isUnreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// Keeps what is already URL-safe (including percent escapes) and escapes the rest.
std::string escapeQueryValue(std::string_view v) {
    std::string out;
    for (unsigned char c : v) {
        // '%' stays as it is so that "a%20b" does not become "a%2520b", while '/' turns into
        // "%2F".
        if (isUnreserved(c) || c == '%' || c == ':' || c == '+') {
            out += static_cast<char>(c);
        } else {
            out += fmt::format("%{:02X}", c);
        }
    }
    return out;
}

// The value of `name` in a query string "a=1&b=2" (up to any fragment).
std::optional<std::string_view> queryValue(std::string_view query, std::string_view name) {
    // Without a '#', find gives npos and substr keeps the whole string. For "a=1&id=x#top" and the
    // name "id" the loop drops "a=1&" and returns "x". The first match wins, a pair without '=' is
    // skipped, and the result points into the caller's text, so it lives no longer than that.
    query = query.substr(0, query.find('#'));
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        const std::size_t eq = pair.find('=');
        if (eq != std::string_view::npos && pair.substr(0, eq) == name) return pair.substr(eq + 1);
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return std::nullopt;
}

// RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
std::optional<std::string> schemeOf(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return std::nullopt;
    for (char c : url.substr(0, colon)) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    return lower(url.substr(0, colon));
}

std::optional<std::string> refuse(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return std::nullopt;
}

// For log lines: control characters shown as escapes so an address cannot forge lines.
std::string printable(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f) {
            out += fmt::format("\\x{:02x}", c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool spawnXdgOpen(const std::string& url) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::string program = "xdg-open";
    std::string arg = url;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself instead of setting errno, hence strerror(rc).
    // Success means that xdg-open was started, not that it could open the address.
    const int rc = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        services::logLine(services::kLogError, fmt::format("cannot start xdg-open: {}", std::strerror(rc)));
        return false;
    }
    // xdg-open hands over to the desktop and ends; reap it off the main thread.
    std::thread([pid] {
        int status = 0;
        // Waits again when a signal interrupts the call; without the wait the ended child would
        // remain a zombie while the game runs. The exit status is thrown away.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace

std::string languageFromLocale(std::string_view locale) {
    // "pt_BR.UTF-8" is cut to "pt_BR", then to "pt", which gives "Portuguese". "C" becomes "c",
    // matches no entry and gives "Unknown".
    std::string_view base = locale.substr(0, locale.find_first_of(".@"));
    base = base.substr(0, base.find_first_of("_-"));
    const std::string code = lower(base);
    for (const auto& l : kLanguages) {
        if (code == l.code) return l.name;
    }
    return "Unknown";
}

std::string systemLanguage() {
    {
        std::lock_guard lock(settings().mutex);
        if (settings().language) return *settings().language;
    }
    for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        if (!value || !*value) continue;
        std::string_view v(value);
        if (std::string_view(var) == "LANGUAGE") {
            // A preference list "de:en"; the first entry counts.
            v = v.substr(0, v.find(':'));
            if (v.empty()) continue;
        }
        // The first usable variable decides even if its language is not in the table: LC_ALL=C
        // with LANG=de_DE gives "Unknown", not "German".
        return languageFromLocale(v);
    }
    return "Unknown";
}

void setSystemLanguageOverride(std::optional<std::string> language) {
    std::lock_guard lock(settings().mutex);
    settings().language = std::move(language);
}

int systemMemoryMB() {
    {
        std::lock_guard lock(settings().mutex);
        if (settings().memory) return *settings().memory;
    }
    std::ifstream meminfo("/proc/meminfo");
    std::string label;
    long long kb = 0;
    std::string unit;
    // Reads a label, a number and a unit at a time and stops at the first entry that does not fit
    // or at the end of the file. The value is in kB, so 16777216 gives 16384 MB.
    while (meminfo >> label >> kb >> unit) {
        if (label == "MemTotal:" && kb > 0) return static_cast<int>(std::min<long long>(kb / 1024, INT_MAX));
    }
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    // Widened before multiplying so that the byte count does not overflow where long has 32 bits;
    // the result is capped at INT_MAX for the int return.
    const long long mb = static_cast<long long>(pages) * pageSize / (1024 * 1024);
    return static_cast<int>(std::min<long long>(mb, INT_MAX));
}

void setSystemMemoryOverride(std::optional<int> megabytes) {
    std::lock_guard lock(settings().mutex);
    settings().memory = megabytes;
}

void setScreenSleepTimeout(int timeout) {
    std::lock_guard lock(settings().mutex);
    settings().sleepTimeout = timeout;
}

int screenSleepTimeout() {
    std::lock_guard lock(settings().mutex);
    return settings().sleepTimeout;
}

void setAllowedUrlSchemes(std::vector<std::string> schemes) {
    for (auto& s : schemes) s = lower(s);
    std::lock_guard lock(settings().mutex);
    settings().schemes = std::move(schemes);
}

std::vector<std::string> allowedUrlSchemes() {
    std::lock_guard lock(settings().mutex);
    return settings().schemes;
}

void setStoreWebPrefix(std::string prefix) {
    std::lock_guard lock(settings().mutex);
    settings().storeWebPrefix = std::move(prefix);
}

void setStoreSearchWebPrefix(std::string prefix) {
    std::lock_guard lock(settings().mutex);
    settings().storeSearchPrefix = std::move(prefix);
}

void setUrlLauncher(UrlLauncher launcher) {
    std::lock_guard lock(settings().mutex);
    settings().launcher = std::move(launcher);
}

std::optional<std::string> resolveUrl(std::string_view url, std::string* why) {
    // Runs on the whole address first, so a resolved target contains no spaces or line breaks and
    // openUrl can log it as it is. Bytes above 0x7f pass.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) return refuse(why, "the address contains spaces or control characters");
    }
    const auto scheme = schemeOf(url);
    if (!scheme) return refuse(why, "the address has no scheme");
    std::string target(url);
    if (*scheme == "market") {
        std::string_view rest = url.substr(url.find(':') + 1);
        const bool details = rest.rfind("//details?", 0) == 0;
        const bool search = rest.rfind("//search?", 0) == 0;
        if (!details && !search) return refuse(why, "unknown kind of market link");
        const auto value = queryValue(rest.substr(rest.find('?') + 1), details ? "id" : "q");
        if (!value || value->empty()) return refuse(why, "market link without its item");
        std::string prefix;
        {
            std::lock_guard lock(settings().mutex);
            prefix = details ? settings().storeWebPrefix : settings().storeSearchPrefix;
        }
        if (prefix.empty()) return refuse(why, "no store web address is set for market links");
        target = prefix + escapeQueryValue(*value);
        // A prefix that is itself a market address would recurse without end, so it is refused
        // here. Otherwise the one recursive call runs the character and scheme checks on the built
        // address, which means that the web scheme must be in the allowed list, not "market".
        const auto webScheme = schemeOf(target);
        if (!webScheme || *webScheme == "market")
            return refuse(why, "the store web address has no web scheme");
        return resolveUrl(target, why);
    }
    const auto allowed = allowedUrlSchemes();
    if (std::find(allowed.begin(), allowed.end(), *scheme) == allowed.end()) {
        return refuse(why, "scheme \"" + *scheme + "\" is not allowed");
    }
    return target;
}

bool openUrl(std::string_view url) {
    std::string why;
    const auto target = resolveUrl(url, &why);
    if (!target) {
        services::logLine(services::kLogWarning, fmt::format("not opening {}: {}", printable(url), why));
        return false;
    }
    services::logLine(services::kLogInfo, fmt::format("opening {}", *target));
    UrlLauncher launcher;
    {
        std::lock_guard lock(settings().mutex);
        launcher = settings().launcher;
    }
    return launcher ? launcher(*target) : spawnXdgOpen(*target);
}

}  // namespace hc::platform
