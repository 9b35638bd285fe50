/*
 * Holds process-wide application settings and passes requests on to the platform. Version,
 * variant, language override and URL launcher live in one AppState, while screen values go to
 * Screen, and quit and focus to Engine. The language comes from the override first, then from the
 * environment, with English as the fallback. OpenURL checks a link against a list of schemes
 * before the launcher or xdg-open sees it.
 */
#include "engine/Application.h"

#include "engine/Camera.h"

#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "engine/Debug.h"

namespace engine {

namespace {

// The initial values are the defaults that ResetForTest brings back.
struct AppState {
    PlatformVariant variant = PlatformVariant::Android;
    std::string version = "1.0.0";
    int versionCode = 1;
    std::optional<SystemLanguage> language;
    bool keepScreenOn = false;
    Application::UrlLauncher launcher;
};

// Built on first use, so callers need not care about the order in which static objects are set up.
AppState& State() {
    static AppState state;
    return state;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values, which a plain char above 0x7f can be; hence the
    // cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// For the log: control characters shown, not written.
std::string Printable(std::string_view s) {
    std::string out;
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable.
        if (u < 0x20 || u == 0x7f) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            // High half first: a newline, 0x0a, gives digits 0 and a, written as \x0a.
            out += kHex[u >> 4];
            out += kHex[u & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}

// xdg-open with the URL as its one argument; the child is reaped off the main thread.
bool SpawnXdgOpen(const std::string& url) {
    std::string program = "xdg-open";
    std::string argument = url;
    // The argument list takes writable char pointers and must end with null, so both strings are
    // local copies. No shell is involved, so nothing in the URL is expanded.
    std::array<char*, 3> argv{program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp searches PATH and returns the error number itself, which is why rc and not
    // errno goes to strerror.
    const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        Debug::LogError(std::string("OpenURL: couldn't start xdg-open: ") + std::strerror(rc));
        return false;
    }
    // A finished child stays a zombie until someone waits for it. The thread waits, retrying when
    // a signal interrupts, and ignores the exit status: true from this function means started, not
    // opened.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

// Written in lower case, because IsOpenableUrl lowers the scheme before comparing.
constexpr std::array<std::string_view, 5> kOpenableSchemes{"https", "http", "market", "itms-apps", "amzn"};

} // namespace

// ---- build ----

PlatformVariant Application::platformVariant() { return State().variant; }
void Application::SetPlatformVariant(PlatformVariant variant) { State().variant = variant; }

// Case does not matter, so "iOS" is accepted; an unknown name gives nullopt and the choice of a
// default stays with the caller.
std::optional<PlatformVariant> Application::ParsePlatformVariant(std::string_view name) {
    const std::string n = Lower(name);
    if (n == "android") return PlatformVariant::Android;
    if (n == "ios") return PlatformVariant::IOS;
    if (n == "amazon") return PlatformVariant::Amazon;
    return std::nullopt;
}

// A reference to the stored text, so a later SetVersion shows through it; copy it to keep the old
// value.
const std::string& Application::version() { return State().version; }
int Application::versionCode() { return State().versionCode; }
void Application::SetVersion(std::string text, int code) {
    State().version = std::move(text);
    State().versionCode = code;
}

// ---- language ----

SystemLanguage Application::systemLanguage() {
    if (State().language) return *State().language;
    // In POSIX order of precedence. The first variable that is not empty decides, even if its
    // language is unknown: LC_ALL=C with LANG=ko_KR gives English.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        if (value && *value) return LanguageFromLocale(value);
    }
    return SystemLanguage::English;
}

// Passing nullopt removes the override, and the environment decides again.
void Application::SetSystemLanguage(std::optional<SystemLanguage> language) { State().language = language; }

SystemLanguage Application::LanguageFromLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    const std::string_view base = locale.substr(0, locale.find_first_of(".@"));
    // Both separators are accepted: "pt_BR.UTF-8" is cut to "pt_BR", then split at 2 into "pt" and
    // "br".
    const auto sep = base.find_first_of("_-");
    const std::string lang = Lower(base.substr(0, sep));
    // Without a separator, npos + 1 would wrap to 0 and the whole text would become the region.
    const std::string region = sep == std::string_view::npos ? std::string() : Lower(base.substr(sep + 1));

    // The only language where the region matters; "zh" alone counts as Simplified.
    if (lang == "zh") {
        const bool traditional = region == "tw" || region == "hk" || region == "mo" || region == "hant";
        return traditional ? SystemLanguage::ChineseTraditional : SystemLanguage::ChineseSimplified;
    }
    // Indonesian is listed twice, as "in" is the older code for "id".
    static constexpr std::pair<std::string_view, SystemLanguage> kLanguages[] = {
        {"en", SystemLanguage::English},    {"ko", SystemLanguage::Korean},     {"ja", SystemLanguage::Japanese},
        {"de", SystemLanguage::German},     {"fr", SystemLanguage::French},     {"es", SystemLanguage::Spanish},
        {"it", SystemLanguage::Italian},    {"pt", SystemLanguage::Portuguese}, {"ru", SystemLanguage::Russian},
        {"th", SystemLanguage::Thai},       {"vi", SystemLanguage::Vietnamese}, {"id", SystemLanguage::Indonesian},
        {"in", SystemLanguage::Indonesian}, {"tr", SystemLanguage::Turkish},    {"ar", SystemLanguage::Arabic},
        {"nl", SystemLanguage::Dutch},      {"pl", SystemLanguage::Polish},
    };
    for (const auto& [code, language] : kLanguages)
        if (lang == code) return language;
    return SystemLanguage::English; // "C", "POSIX" and the ones the game has no text for
}

// The codes can be read back by LanguageFromLocale: "zh-TW" splits into "zh" and "tw" and gives
// Traditional again.
std::string_view Application::LanguageCode(SystemLanguage language) {
    switch (language) {
    case SystemLanguage::English: return "en";
    case SystemLanguage::Korean: return "ko";
    case SystemLanguage::Japanese: return "ja";
    case SystemLanguage::ChineseSimplified: return "zh-CN";
    case SystemLanguage::ChineseTraditional: return "zh-TW";
    case SystemLanguage::German: return "de";
    case SystemLanguage::French: return "fr";
    case SystemLanguage::Spanish: return "es";
    case SystemLanguage::Italian: return "it";
    case SystemLanguage::Portuguese: return "pt";
    case SystemLanguage::Russian: return "ru";
    case SystemLanguage::Thai: return "th";
    case SystemLanguage::Vietnamese: return "vi";
    case SystemLanguage::Indonesian: return "id";
    case SystemLanguage::Turkish: return "tr";
    case SystemLanguage::Arabic: return "ar";
    case SystemLanguage::Dutch: return "nl";
    case SystemLanguage::Polish: return "pl";
    }
    // Reached only by a value outside the enumerators.
    return "en";
}

// ---- machine ----

std::string Application::operatingSystem() {
    utsname u{};
    if (uname(&u) != 0) return "Linux";
    return std::string(u.sysname) + " " + u.release + " (" + u.machine + ")";
}

// The screen itself is kept by engine::Screen, which layout and input read.
int Application::screenWidth() { return Screen::width(); }
int Application::screenHeight() { return Screen::height(); }
float Application::screenDpi() { return Screen::dpi(); }

void Application::SetScreen(int width, int height, float dpi) {
    // Written as !(dpi > 0) so that NaN is refused too. Everything is checked before anything is
    // set, so a bad call leaves the screen as it was.
    if (width <= 0 || height <= 0 || !(dpi > 0.f)) {
        Debug::LogWarning("Screen size " + std::to_string(width) + "x" + std::to_string(height) + " at " +
                          std::to_string(dpi) + " dpi ignored");
        return;
    }
    Screen::SetResolution(width, height);
    Screen::SetDpi(dpi);
}

// ---- links ----

bool Application::IsOpenableUrl(std::string_view url) {
    const auto colon = url.find("://");
    if (colon == std::string_view::npos || colon + 3 == url.size()) return false;
    const std::string scheme = Lower(url.substr(0, colon));
    // The whole scheme must match an entry; a longer word that merely starts with one is refused.
    if (std::find(kOpenableSchemes.begin(), kOpenableSchemes.end(), scheme) == kOpenableSchemes.end()) return false;
    // No spaces or control characters: whatever opens it gets exactly one clean argument.
    return std::none_of(url.begin(), url.end(), [](char c) {
        // As a signed char, a byte from 0x80 up would be negative and fall under the 0x20 test.
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

bool Application::OpenURL(std::string_view url) {
    // Checked before the launcher is chosen, so a custom launcher gets only URLs that passed. The
    // refused text is logged through Printable, as it may hold control characters.
    if (!IsOpenableUrl(url)) {
        Debug::LogError("OpenURL refused '" + Printable(url) + "': only web and store links are opened");
        return false;
    }
    const std::string text(url);
    const auto& launcher = State().launcher;
    return launcher ? launcher(text) : SpawnXdgOpen(text);
}

// An empty function restores xdg-open.
void Application::SetUrlLauncher(UrlLauncher launcher) { State().launcher = std::move(launcher); }

// ---- lifetime ----

void Application::Quit() {
    if (Engine::HasCurrent()) Engine::Current().RequestQuit();
}

bool Application::keepScreenOn() { return State().keepScreenOn; }
void Application::SetKeepScreenOn(bool on) { State().keepScreenOn = on; }

// Without an engine the application counts as focused.
bool Application::isFocused() { return !Engine::HasCurrent() || Engine::Current().focused(); }

// Needs a current engine; unlike Quit and isFocused, it does not test for one.
PhaseHook Application::AddFocusHook(std::function<void(bool)> fn) { return Engine::Current().AddFocusHook(std::move(fn)); }

// Replaces the whole state, launcher and language override included; the screen values are kept
// elsewhere and stay.
void Application::ResetForTest() { State() = AppState{}; }

} // namespace engine
