#pragma once
// Facts about the build and the machine the game asks for, and the few requests
// it makes of the platform (open a web or store page, quit).
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Engine.h"

namespace engine {

// Which store build this is; the game branches on it for store links and features.
enum class PlatformVariant { Android, IOS, Amazon };

enum class SystemLanguage {
    English,
    Korean,
    Japanese,
    ChineseSimplified,
    ChineseTraditional,
    German,
    French,
    Spanish,
    Italian,
    Portuguese,
    Russian,
    Thai,
    Vietnamese,
    Indonesian,
    Turkish,
    Arabic,
    Dutch,
    Polish,
};

class Application {
public:
    // Takes the URL and starts whatever shows it; false when it could not.
    using UrlLauncher = std::function<bool(const std::string& url)>;

    static PlatformVariant platformVariant();
    static void SetPlatformVariant(PlatformVariant variant);
    // "android", "ios" or "amazon" (any case), as settings spell it.
    static std::optional<PlatformVariant> ParsePlatformVariant(std::string_view name);

    static const std::string& version();        // "1.0.0"
    static int versionCode();                   // the store's build number
    static void SetVersion(std::string text, int code);

    // From LC_ALL, LC_MESSAGES or LANG, in that order, unless set; English when unknown.
    static SystemLanguage systemLanguage();
    static void SetSystemLanguage(std::optional<SystemLanguage> language); // nullopt: back to the locale
    static SystemLanguage LanguageFromLocale(std::string_view locale);     // "ko_KR.UTF-8" -> Korean
    static std::string_view LanguageCode(SystemLanguage language);        // Korean -> "ko"

    static std::string operatingSystem(); // "Linux 6.1.0-18-amd64 (x86_64)"

    static int screenWidth();
    static int screenHeight();
    static float screenDpi();
    static void SetScreen(int width, int height, float dpi); // the backend's report

    // Only web and store links (http, https, market, itms-apps, amzn); anything else is
    // refused with a log line. The default launcher runs xdg-open, without a shell.
    static bool OpenURL(std::string_view url);
    static bool IsOpenableUrl(std::string_view url);
    static void SetUrlLauncher(UrlLauncher launcher); // null: back to xdg-open

    // Asks the engine to stop after this frame.
    static void Quit();

    static bool keepScreenOn();
    static void SetKeepScreenOn(bool on);

    // As the platform last reported it through Engine::NotifyFocus.
    static bool isFocused();
    // Told after the components on every focus change.
    static PhaseHook AddFocusHook(std::function<void(bool)> fn);

    static void ResetForTest();
};

} // namespace engine
