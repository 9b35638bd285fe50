#pragma once
// Every text the player sees, looked up by key in the table of the current language.
//
// Ten languages, each with a table built into the game (assets "Locale/<code>"). The game
// server reports a version per language; a newer table than the one on the device is
// downloaded from the language store (ServiceSettings::LanguageStore) and cached in the data
// folder as "<code>.txt", its version kept under "locale_version_<code>". The manager also
// picks a font per language and tells subscribers each time a load finishes.
//
// Lookups try the current table, then the built-in English one, then give the key itself.
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/GameConstant.h"
#include "core/Singleton.h"
#include "core/locale/LanguageTable.h"
#include "engine/Event.h"
#include "engine/Json.h"
#include "engine/Routine.h"

namespace engine {
class Text;
}

class LocaleManager : public Singleton<LocaleManager> {
public:
    // The enumerator's name is what the device stores, the cache file's name and the
    // download's file name.
    enum class LOCALE_CODE : std::int32_t {
        UNKNOWN = -1,
        en = 0,
        de = 1,
        it = 2,
        fr = 3,
        pt = 4,
        ru = 5,
        es = 6,
        ja = 7,
        ko = 8,
        zh = 9,
    };

    // The "lang" record of the server's version check. There is no Dutch table: its
    // version is read and ignored.
    struct LocaleVersions {
        std::int32_t lang_en_ver = 0;
        std::int32_t lang_de_ver = 0;
        std::int32_t lang_it_ver = 0;
        std::int32_t lang_fr_ver = 0;
        std::int32_t lang_pt_ver = 0;
        std::int32_t lang_ru_ver = 0;
        std::int32_t lang_es_ver = 0;
        std::int32_t lang_ja_ver = 0;
        std::int32_t lang_nl_ver = 0;
        std::int32_t lang_ko_ver = 0;
        std::int32_t lang_zh_ver = 0;
        DORVANE_RECORD(LocaleVersions, (lang_en_ver, engine::JsonNumericString),
                       (lang_de_ver, engine::JsonNumericString), (lang_it_ver, engine::JsonNumericString),
                       (lang_fr_ver, engine::JsonNumericString), (lang_pt_ver, engine::JsonNumericString),
                       (lang_ru_ver, engine::JsonNumericString), (lang_es_ver, engine::JsonNumericString),
                       (lang_ja_ver, engine::JsonNumericString), (lang_nl_ver, engine::JsonNumericString),
                       (lang_ko_ver, engine::JsonNumericString), (lang_zh_ver, engine::JsonNumericString))
    };

    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };
    using StringMap = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;

    // ---- set up with the scene ----

    // Engine font ids; index 0 serves the Latin-script languages, 1 Russian, Japanese,
    // Korean and Chinese. Empty: labels keep their font.
    std::vector<int> fonts{0, 1};
    // Resource names of the built-in tables.
    std::string embededLocale_EN = "Locale/en";
    std::string embededLocale_DE = "Locale/de";
    std::string embededLocale_IT = "Locale/it";
    std::string embededLocale_FR = "Locale/fr";
    std::string embededLocale_PT = "Locale/pt";
    std::string embededLocale_RU = "Locale/ru";
    std::string embededLocale_ES = "Locale/es";
    std::string embededLocale_JA = "Locale/ja";
    std::string embededLocale_KR = "Locale/ko";
    std::string embededLocale_ZH = "Locale/zh";
    // Game time one download attempt may take.
    float downloadTimeout = GameConstant::LOCALE_DOWNLOAD_TIMEOUT;

    // ---- names and per-language choices ----

    // "en" ... "zh", "UNKNOWN"; a value outside the enumeration gives its number.
    static std::string LocaleCodeName(LOCALE_CODE code);
    // Enumerator names only (case as declared); none for anything else.
    static std::optional<LOCALE_CODE> ParseLocaleCode(std::string_view name);
    static int FontIndexOf(LOCALE_CODE code);
    // Korean, Japanese and Russian take the wider line spacing (Chinese does not).
    static bool UsesWideLineSpacing(LOCALE_CODE code);

    // The manager when one is live, without making one (labels going away ask this).
    static LocaleManager* Existing();

    // ---- lookup and labels ----

    // Current table, then built-in English, then the key; "\\n" in a found text becomes a line feed.
    std::string GetStr(std::string_view key) const;
    // The same lookups without the line-feed step; none when neither table has a non-empty text.
    std::optional<std::string> GetStringLocalPush(std::string_view key) const;
    // Whether the current language's table holds the key (the English fallback does not count).
    bool HasKey(std::string_view key) const;
    // Puts the current language's font on the label.
    void UpdateFont(engine::Text* label) const;
    void SetString(engine::Text* label, std::string_view key) const;

    // Callbacks run in subscription order each time a load finishes. Removal takes out the
    // entry of the same owner and method; callbacks of destroyed owners never run.
    template <class O, class C>
    void SubscribeLocaleChange(O* owner, void (C::*method)()) {
        OnChangeSubscribes.Add(owner, method);
    }
    template <class O, class C>
    void UnsubscribeLocaleChange(O* owner, void (C::*method)()) {
        OnChangeSubscribes.Remove(owner, method);
    }
    engine::EventHandlerId SubscribeLocaleChange(const engine::Object* owner, std::function<void()> callback);
    void UnsubscribeLocaleChange(engine::EventHandlerId id);

    // ---- language choice and state ----

    LOCALE_CODE LocaleCode() const { return localeCode; }
    // Sets the language, its font, and stores the choice; loads nothing.
    void SetLocaleCode(LOCALE_CODE code);
    int FontIndex() const { return fontIndex; }
    void SetFontIndex();
    void SaveLocaleCode() const;
    // The stored choice; UNKNOWN when none or not a language name.
    LOCALE_CODE LoadLocaleCode() const;
    static LOCALE_CODE GetSystemLanguageCode();
    bool InProgress() const { return inProgress; }
    bool Loaded() const { return loaded; }
    // Switches language and loads its table, with the versions already known or, with
    // checkServer, after asking the server for them.
    void ChangeLocale(LOCALE_CODE newCode, bool checkServer);

    // ---- loading ----

    // A full load with the version check's record (none: the versions known so far).
    // Dropped while another load runs.
    void Initialize_v2(const LocaleVersions* versions);
    // A full load with the versions as a JSON object of numeric strings (none: as known).
    void Initialize(const engine::Json* json);
    // Chooses the table's source: built-in, device cache or download.
    void setupLocale();
    void ParsingServerVersion(const engine::Json& json);
    void ParsingServerVersion(const LocaleVersions& versions);
    int GetServerLanguageVersion(LOCALE_CODE code) const;
    int GetDeviceLocaleVersion(LOCALE_CODE code) const;
    void SaveDeviceLocaleVersion(LOCALE_CODE code, int version) const;
    // Asks the server for the versions; does nothing while a load runs.
    void GetAllLangVersionFromServer(std::function<void()> onSuccess, std::function<void()> onFail);
    // The server's answer to that request: the "lang" member's JSON text, or a failure.
    void OnServerLanguageVersions(std::string_view text, const std::function<void()>& onSuccess);
    void OnServerLanguageVersionsFailed(const std::function<void()>& onFail);

    // One attempt. A language's download always writes that language's cache and version,
    // whichever language is current when it arrives.
    void DownloadLocaleFromServer(LOCALE_CODE code);
    engine::Routine download(std::string url, LOCALE_CODE code, float timeout,
                             std::function<void(const std::string&)> onSuccess,
                             std::function<void(const std::string&)> onFailed, std::function<void()> onTimeout);
    void OnDownloadSuccess(LOCALE_CODE code, int version, const std::string& text);
    void OnDownloadFailed(LOCALE_CODE code, const std::string& error);
    void OnDownloadTimeOut(LOCALE_CODE code);
    void retryDownload(LOCALE_CODE code);
    // Installs the built-in table of the current language; the stored version stays.
    void OnTotalFailure();

    // Installs a table text (the built-in one when the text is not a table), counts the
    // mascot's mood lines and finishes the load.
    void ParsingLocaleJson(std::string_view text);
    void OnFinished();

    void LoadDefaultLocale();
    void LoadEmbededLocale(StringMap& map, LOCALE_CODE code) const;
    // The resource name of the built-in table; English for any value outside de..zh.
    const std::string& GetEmbededTextAsset(LOCALE_CODE code) const;

    // ---- device files ----

    // "<data folder>/<code>.txt"; none (logged) if the name is not a safe file name.
    static std::optional<std::filesystem::path> GetDeviceLangFilePath(LOCALE_CODE code);
    static bool IsExistLangFileInDevice(LOCALE_CODE code);
    static bool ReadLangFileFromDevice(const std::filesystem::path& path, std::string& text);
    // Writes the text atomically, then stores `version` as that language's device version.
    bool WriteLocaleFileToDevice(LOCALE_CODE code, std::string_view text, int version) const;

    const StringMap& CurrentTable() const { return dicLocale; }
    const StringMap& EnglishTable() const { return dicEmbededLocale; }
    int DownRetryCount() const { return downRetryCount; }
    bool IsDownloading() const { return downloadRoutine.IsRunning(); }

protected:
    void Awake() override;

private:
    bool BeginFullLoad();
    // Reads the device cache of `code` into the current table; false when there is none.
    bool InstallCachedTable(LOCALE_CODE code);
    void InstallTable(const std::vector<LanguageRow>& rows);
    void StopDownload();
    std::optional<std::string> EmbeddedText(LOCALE_CODE code) const;
    const std::string* Lookup(std::string_view key) const;

    int fontIndex = 0;
    StringMap dicLocale;
    StringMap dicEmbededLocale;
    std::map<LOCALE_CODE, std::int32_t> dicServerVersion;
    LOCALE_CODE localeCode = LOCALE_CODE::en;
    int downRetryCount = 0;
    int serverVersion = GameConstant::LOCALE_NOT_EXIST;
    bool inProgress = false;
    bool loaded = false;
    engine::Action<> OnChangeSubscribes;
    engine::RoutineHandle downloadRoutine;
};
