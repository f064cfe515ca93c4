#pragma once
// What the game asks of the desktop it runs on: language, memory, screen sleep and opening addresses.
// Settings here are process-wide; the host sets them from the command line and the build settings.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hc::platform {

// --- System language --------------------------------------------------------------------------------

// The language of the user's locale as an English name ("German", "Chinese", ...), "Unknown" when the
// locale names none we know. Reads LANGUAGE, LC_ALL, LC_MESSAGES, LANG, first non-empty wins.
std::string systemLanguage();
// A name such as "Russian" replaces the locale's answer; nullopt returns to the locale.
void setSystemLanguageOverride(std::optional<std::string> language);
// "pt_BR.UTF-8", "de-AT", "zh_CN@pinyin", "fr" -> language name. "C" and "POSIX" name no language.
std::string languageFromLocale(std::string_view locale);

// --- System memory ----------------------------------------------------------------------------------

// Physical memory in megabytes (from /proc/meminfo, else sysconf); 0 when unknown.
int systemMemoryMB();
void setSystemMemoryOverride(std::optional<int> megabytes);

// --- Screen sleep -----------------------------------------------------------------------------------

inline constexpr int kSleepNever = -1;
inline constexpr int kSleepSystemSetting = -2;
// Stored state; the window backend applies it (kSleepNever keeps the screen awake).
void setScreenSleepTimeout(int timeout);
int screenSleepTimeout();

// --- Opening addresses ------------------------------------------------------------------------------

// Schemes openUrl accepts, compared without case. Default: https, http, mailto.
void setAllowedUrlSchemes(std::vector<std::string> schemes);
std::vector<std::string> allowedUrlSchemes();
// "market://details?id=X" opens prefix + X (the web page of the store listing); empty refuses such links.
void setStoreWebPrefix(std::string prefix);
// "market://search?q=X" opens prefix + X; empty refuses such links.
void setStoreSearchWebPrefix(std::string prefix);

// Where openUrl would go, or nullopt with the reason in `why`.
std::optional<std::string> resolveUrl(std::string_view url, std::string* why = nullptr);

// Replaces the launcher (tests record instead of spawning); an empty function restores xdg-open.
using UrlLauncher = std::function<bool(const std::string& url)>;
void setUrlLauncher(UrlLauncher launcher);

// Opens an allowed address with the launcher (xdg-open, started with an argument vector, never a
// shell) and logs it. Refused or failed addresses are logged and give false.
bool openUrl(std::string_view url);

}  // namespace hc::platform
