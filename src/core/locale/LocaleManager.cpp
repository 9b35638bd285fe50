/*
 * Chooses the game's language, loads its key-to-text table and answers lookups, falling back to
 * embedded English and then to the key itself. A full load starts at Initialize or Initialize_v2,
 * which settle the language and the server's versions; setupLocale then picks the embedded table,
 * the file on the device or a download. These paths meet in InstallTable, which replaces dicLocale
 * and, through OnFinished, tells the subscribers. inProgress keeps a second full load or version
 * query from starting while one runs, and localeCode is compared when a download ends because the
 * language may have changed meanwhile.
 */
#include "core/locale/LocaleManager.h"

#include <array>
#include <limits>
#include <utility>

#include "core/GameGlobalData.h"
#include "core/GameHooks.h"
#include "core/NumberText.h"
#include "core/ServiceSettings.h"
#include "core/Version_PL.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/FileSystem.h"
#include "engine/HttpClient.h"
#include "engine/KeyValueStore.h"
#include "engine/FontIds.h"
#include "engine/Renderers.h"
#include "engine/Resources.h"
#include "engine/StringFormat.h"
#include "engine/Time.h"

using engine::Debug;
using engine::Format;
using LOCALE_CODE = LocaleManager::LOCALE_CODE;

namespace {

// Each position is the numeric value of its LOCALE_CODE: LocaleCodeName indexes by it and
// ParseLocaleCode casts the index back, so "ko" at 8 must be the enum's 8. The names also go into
// file names, preferences and download addresses, so renaming one orphans what was saved under it.
constexpr std::array<std::string_view, 10> kCodeNames{"en", "de", "it", "fr", "pt", "ru", "es", "ja", "ko", "zh"};

constexpr std::string_view kLineBreakMark = "\\\\n"; // backslash, backslash, n: as the tables hold it

// Copies the stretches between marks and puts one line feed for each mark: a, backslash,
// backslash, n, b (five characters) becomes a, line feed, b (three).
std::string WithLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0;;) {
        const std::size_t mark = text.find(kLineBreakMark, at);
        if (mark == std::string_view::npos) {
            out.append(text.substr(at));
            return out;
        }
        out.append(text.substr(at, mark - at));
        out.push_back('\n');
        at = mark + kLineBreakMark.size();
    }
}

std::optional<int> ParseInt(std::string_view digits) { return NumberText::ParseInt(digits, NumberText::kDigitsOnly); }

// A version is a whole number, sent as a decimal string (or, leniently, as a JSON integer).
std::optional<int> VersionValue(const engine::Json& value) {
    if (value.is_string()) return ParseInt(value.get_ref<const std::string&>());
    if (value.is_number_integer()) {
        // Read as 64 bits so the range can be tested before narrowing: 3000000000 gives no version
        // instead of a changed number.
        const auto number = value.get<std::int64_t>();
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
            return static_cast<int>(number);
    }
    return std::nullopt;
}

// The mood keys are a prefix followed by a decimal number; the largest number per mood is
// how many lines that mood has.
void CountMirelMent(std::string_view key) {
    auto& counts = GameGlobalData::mirelFeelingDescCount;
    for (std::size_t mood = 0; mood < GameConstant::MIREL_MENTS.size(); ++mood) {
        const std::string_view prefix = GameConstant::MIREL_MENTS[mood];
        // The first mood whose prefix occurs anywhere in the key decides; later moods are not
        // tried, and a key with the prefix further in counts for none.
        if (key.find(prefix) == std::string_view::npos) continue;
        if (!key.starts_with(prefix)) return;
        const std::string_view number = key.substr(prefix.size());
        if (number.find_first_not_of("0123456789") != std::string_view::npos) return;
        // Counts only rise, so the order of the rows does not matter: numbers 3, 1 and 7 leave 7.
        if (const auto n = ParseInt(number); n && *n > counts[mood]) counts[mood] = *n;
        return;
    }
}

// Only a store someone has configured is asked; the built-in default reaches nothing.
bool LanguageStoreSet() { return ServiceSettings::LanguageStore() != ServiceSettings::kDefaultLanguageStore; }

std::string VersionKey(LOCALE_CODE code) {
    return Format(GameConstant::LOCALE_VERSION_FORMAT, LocaleManager::LocaleCodeName(code));
}

} // namespace

// ---- names and per-language choices ----

std::string LocaleManager::LocaleCodeName(LOCALE_CODE code) {
    // A value with no name comes back as its decimal number, which ParseLocaleCode does not
    // accept.
    const auto value = static_cast<std::int32_t>(code);
    if (code == LOCALE_CODE::UNKNOWN) return "UNKNOWN";
    if (value >= 0 && value < static_cast<std::int32_t>(kCodeNames.size()))
        return std::string(kCodeNames[static_cast<std::size_t>(value)]);
    return std::to_string(value);
}

// The match is exact, case included. "UNKNOWN" parses successfully, so callers must handle that
// value apart from a failed parse.
std::optional<LOCALE_CODE> LocaleManager::ParseLocaleCode(std::string_view name) {
    if (name == "UNKNOWN") return LOCALE_CODE::UNKNOWN;
    for (std::size_t i = 0; i < kCodeNames.size(); ++i)
        if (kCodeNames[i] == name) return static_cast<LOCALE_CODE>(i);
    return std::nullopt;
}

namespace {

// Cyrillic is in the Latin face; Japanese, Korean and Chinese each take their own.
int ScriptFontOf(LocaleManager::LOCALE_CODE code) {
    using Code = LocaleManager::LOCALE_CODE;
    if (code == Code::ja) return engine::FontIds::kJapanese;
    if (code == Code::ko) return engine::FontIds::kKorean;
    if (code == Code::zh) return engine::FontIds::kChinese;
    return engine::FontIds::kSans;
}

} // namespace

// The result is a position in fonts, not a font id. Russian takes 1 like the Asian languages, but
// UpdateFont passes a non-sans entry through ScriptFontOf, which gives Russian the sans face.
int LocaleManager::FontIndexOf(LOCALE_CODE code) {
    switch (code) {
    case LOCALE_CODE::ru:
    case LOCALE_CODE::ja:
    case LOCALE_CODE::ko:
    case LOCALE_CODE::zh:
        return 1;
    default:
        return 0;
    }
}

bool LocaleManager::UsesWideLineSpacing(LOCALE_CODE code) {
    return code == LOCALE_CODE::ko || code == LOCALE_CODE::ja || code == LOCALE_CODE::ru;
}

LocaleManager* LocaleManager::Existing() { return applicationIsQuitting ? nullptr : _instance.get(); }

// ---- lookup and labels ----

const std::string* LocaleManager::Lookup(std::string_view key) const {
    // The current language comes first, then embedded English. An empty text counts as missing, so
    // an untranslated row shows the English one. The pointer returned leads into the table and is
    // good only until that table is next refilled.
    for (const StringMap* table : {&dicLocale, &dicEmbededLocale}) {
        const auto found = table->find(key);
        if (found != table->end() && !found->second.empty()) return &found->second;
    }
    return nullptr;
}

// A key found in neither table is returned as its own text, so a missing entry shows up on the
// label.
std::string LocaleManager::GetStr(std::string_view key) const {
    const std::string* text = Lookup(key);
    return text ? WithLineBreaks(*text) : std::string(key);
}

// Unlike GetStr, this tells a missing key apart and leaves the line-break marks in the text as
// they are.
std::optional<std::string> LocaleManager::GetStringLocalPush(std::string_view key) const {
    const std::string* text = Lookup(key);
    if (!text) return std::nullopt;
    return *text;
}

// Looks only at the current language's table and accepts an empty text, so its answer can differ
// from whether a lookup finds something.
bool LocaleManager::HasKey(std::string_view key) const { return dicLocale.find(key) != dicLocale.end(); }

void LocaleManager::UpdateFont(engine::Text* label) const {
    if (!label || fonts.empty()) return;
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one.
    if (fontIndex < 0 || static_cast<std::size_t>(fontIndex) >= fonts.size()) return;
    int font = fonts[static_cast<std::size_t>(fontIndex)];
    // The script font draws each of its languages with that language's own face.
    if (font != engine::FontIds::kSans) font = ScriptFontOf(localeCode);
    if (label->fontIndex != font) label->fontIndex = font;
}

void LocaleManager::SetString(engine::Text* label, std::string_view key) const {
    UpdateFont(label);
    if (label) label->text = GetStr(key);
}

engine::EventHandlerId LocaleManager::SubscribeLocaleChange(const engine::Object* owner,
                                                            std::function<void()> callback) {
    return OnChangeSubscribes.Add(owner, std::move(callback));
}

void LocaleManager::UnsubscribeLocaleChange(engine::EventHandlerId id) { OnChangeSubscribes.Remove(id); }

// ---- language choice and state ----

void LocaleManager::SetLocaleCode(LOCALE_CODE code) {
    localeCode = code;
    SetFontIndex();
    SaveLocaleCode();
}

void LocaleManager::SetFontIndex() { fontIndex = FontIndexOf(localeCode); }

void LocaleManager::SaveLocaleCode() const {
    engine::Prefs::SetString(GameConstant::LOCALE_CODE, LocaleCodeName(localeCode));
}

// A missing or unrecognised entry gives UNKNOWN, which BeginFullLoad and LoadDefaultLocale replace
// with the system's language.
LOCALE_CODE LocaleManager::LoadLocaleCode() const {
    const std::string stored = engine::Prefs::GetString(GameConstant::LOCALE_CODE, "UNKNOWN");
    return ParseLocaleCode(stored).value_or(LOCALE_CODE::UNKNOWN);
}

LOCALE_CODE LocaleManager::GetSystemLanguageCode() {
    using engine::SystemLanguage;
    switch (engine::Application::systemLanguage()) {
    case SystemLanguage::ChineseSimplified:
    case SystemLanguage::ChineseTraditional:
        return LOCALE_CODE::zh;
    case SystemLanguage::French:
        return LOCALE_CODE::fr;
    case SystemLanguage::German:
        return LOCALE_CODE::de;
    case SystemLanguage::Italian:
        return LOCALE_CODE::it;
    case SystemLanguage::Japanese:
        return LOCALE_CODE::ja;
    case SystemLanguage::Korean:
        return LOCALE_CODE::ko;
    case SystemLanguage::Portuguese:
        return LOCALE_CODE::pt;
    case SystemLanguage::Russian:
        return LOCALE_CODE::ru;
    case SystemLanguage::Spanish:
        return LOCALE_CODE::es;
    default:
        return LOCALE_CODE::en;
    }
}

void LocaleManager::ChangeLocale(LOCALE_CODE newCode, bool checkServer) {
    SetLocaleCode(newCode);
    if (!checkServer) {
        setupLocale();
        return;
    }
    // A reference and not a bare this: the reply may come after the manager is gone, and the
    // callback then does nothing.
    auto setup = [self = engine::Ref<LocaleManager>(this)] {
        if (self) self->setupLocale();
    };
    // The same step follows success and failure; after a failure it works with the versions
    // already known.
    GetAllLangVersionFromServer(setup, setup);
}

// ---- loading ----

void LocaleManager::Awake() {
    engine::DontDestroyOnLoad(gameObject());
    // Gives lookups the embedded texts before any full load has run.
    LoadDefaultLocale();
}

// On true the caller must go on to setupLocale, whose paths end in OnFinished, where inProgress is
// cleared; stopping in between would block later loads.
bool LocaleManager::BeginFullLoad() {
    if (inProgress) return false;
    inProgress = true;
    loaded = false;
    SetLocaleCode(LoadLocaleCode());
    // The system's language is saved as the choice too, so later starts read it from the
    // preferences and no longer follow the device.
    if (localeCode == LOCALE_CODE::UNKNOWN) SetLocaleCode(GetSystemLanguageCode());
    return true;
}

void LocaleManager::Initialize_v2(const LocaleVersions* versions) {
    if (!BeginFullLoad()) return;
    // Without versions the ones already known stay in force.
    if (versions) {
        dicServerVersion.clear();
        ParsingServerVersion(*versions);
    }
    setupLocale();
}

void LocaleManager::Initialize(const engine::Json* json) {
    if (!BeginFullLoad()) return;
    if (json && json->is_object()) {
        dicServerVersion.clear();
        ParsingServerVersion(*json);
    }
    setupLocale();
}

void LocaleManager::ParsingServerVersion(const engine::Json& json) {
    if (!json.is_object()) return;
    for (const auto& [name, value] : json.items()) {
        const std::string shown = engine::FileSystem::PrintableName(name);
        // The code is what stands between the first and second underscore: "lang_en_ver" gives
        // "en_ver" and then "en". With no second underscore the rest of the name is taken.
        const std::size_t first = name.find('_');
        const std::string_view part =
            first == std::string::npos ? std::string_view() : std::string_view(name).substr(first + 1);
        const std::string_view codeName = part.substr(0, part.find('_'));
        const std::optional<LOCALE_CODE> code = ParseLocaleCode(codeName);
        if (!code) {
            const std::string error =
                first == std::string::npos
                    ? std::string("no language code in the name")
                    : "'" + engine::FileSystem::PrintableName(codeName) + "' is not a language code";
            Debug::LogWarning(Format("[PL_LOCALE] Error occured when {0} to enum : {1}", shown, error));
            continue;
        }
        // "UNKNOWN" is a valid name but has no table, so it is passed over without a warning.
        if (*code == LOCALE_CODE::UNKNOWN) continue;
        const std::optional<int> version = VersionValue(value);
        if (!version) {
            Debug::LogWarning(Format("[PL_LOCALE] Error occured when {0} to version : {1}", shown,
                                     engine::FileSystem::PrintableName(engine::DumpJson(value))));
            continue;
        }
        dicServerVersion[*code] = *version;
    }
}

void LocaleManager::ParsingServerVersion(const LocaleVersions& versions) {
    dicServerVersion[LOCALE_CODE::en] = versions.lang_en_ver;
    dicServerVersion[LOCALE_CODE::de] = versions.lang_de_ver;
    dicServerVersion[LOCALE_CODE::it] = versions.lang_it_ver;
    dicServerVersion[LOCALE_CODE::fr] = versions.lang_fr_ver;
    dicServerVersion[LOCALE_CODE::pt] = versions.lang_pt_ver;
    dicServerVersion[LOCALE_CODE::ru] = versions.lang_ru_ver;
    dicServerVersion[LOCALE_CODE::es] = versions.lang_es_ver;
    dicServerVersion[LOCALE_CODE::ja] = versions.lang_ja_ver;
    dicServerVersion[LOCALE_CODE::ko] = versions.lang_ko_ver;
    dicServerVersion[LOCALE_CODE::zh] = versions.lang_zh_ver;
}

int LocaleManager::GetServerLanguageVersion(LOCALE_CODE code) const {
    const auto found = dicServerVersion.find(code);
    return found == dicServerVersion.end() ? GameConstant::LOCALE_NOT_EXIST : found->second;
}

int LocaleManager::GetDeviceLocaleVersion(LOCALE_CODE code) const {
    return engine::Prefs::GetInt(VersionKey(code), GameConstant::LOCALE_NOT_EXIST);
}

void LocaleManager::SaveDeviceLocaleVersion(LOCALE_CODE code, int version) const {
    engine::Prefs::SetInt(VersionKey(code), version);
}

void LocaleManager::GetAllLangVersionFromServer(std::function<void()> onSuccess, std::function<void()> onFail) {
    // Neither callback is called in this case. A download already running still notices a changed
    // language, because its end compares its own code with localeCode.
    if (inProgress) return;
    inProgress = true;
    // A hook that is unset or returns false counts as a failure at once, so onFail runs before
    // this function returns.
    const bool asked = GameHooks::fetchLanguageVersions &&
                       GameHooks::fetchLanguageVersions(
                           [this, onSuccess](std::string text) { OnServerLanguageVersions(text, onSuccess); },
                           [this, onFail] { OnServerLanguageVersionsFailed(onFail); });
    if (!asked) OnServerLanguageVersionsFailed(onFail);
}

void LocaleManager::OnServerLanguageVersions(std::string_view text, const std::function<void()>& onSuccess) {
    // Cleared before the callback, so that the callback may itself start a load or another query.
    inProgress = false;
    // One version per language: a few hundred bytes.
    constexpr engine::JsonBudget kBudget = engine::JsonBudget::ForBytes(std::size_t{64} << 10);
    // Known versions are not cleared first, so a reply naming only some languages updates just
    // those. An unusable reply changes nothing, yet onSuccess still runs and loading goes on.
    const engine::JsonResult<engine::Json> json = engine::ParseJson(text, kBudget);
    if (json.ok() && json.value().is_object())
        ParsingServerVersion(json.value());
    else
        Debug::LogWarning("[PL_LOCALE] Language versions are not a JSON object");
    if (onSuccess) onSuccess();
}

void LocaleManager::OnServerLanguageVersionsFailed(const std::function<void()>& onFail) {
    inProgress = false;
    if (onFail) onFail();
}

void LocaleManager::setupLocale() {
    StopDownload(); // the latest request wins: a chain for another language must not land after it
    const int device = GetDeviceLocaleVersion(localeCode);
    const int server = GetServerLanguageVersion(localeCode);
    serverVersion = server;

    // With device 3 and server 5 the table is downloaded; with both at 5, or with no server
    // version known, the device's copy is preferred.
    const bool serverNewer = server != GameConstant::LOCALE_NOT_EXIST && device < server;
    if (!serverNewer) {
        // Neither side knows a version, so the embedded table is installed without asking the
        // server.
        if (server == GameConstant::LOCALE_NOT_EXIST && device == GameConstant::LOCALE_NOT_EXIST) {
            ParsingLocaleJson(EmbeddedText(localeCode).value_or(std::string()));
            return;
        }
        // A version can be recorded while its file is gone; this then returns false and the
        // download below replaces the file.
        if (InstallCachedTable(localeCode)) return;
    }
    // Reset only here, where a new chain begins; retries enter DownloadLocaleFromServer directly
    // and keep their count.
    downRetryCount = 0;
    DownloadLocaleFromServer(localeCode);
}

// False means only that there is no file. A file that cannot be read still returns true, because
// the embedded table has then been installed and the caller has nothing left to do.
bool LocaleManager::InstallCachedTable(LOCALE_CODE code) {
    if (!IsExistLangFileInDevice(code)) return false;
    std::string text;
    const std::optional<std::filesystem::path> path = GetDeviceLangFilePath(code);
    if (path && ReadLangFileFromDevice(*path, text))
        ParsingLocaleJson(text);
    else
        OnTotalFailure();
    return true;
}

void LocaleManager::StopDownload() {
    if (downloadRoutine.IsRunning()) StopCoroutine(downloadRoutine);
    downloadRoutine = {};
}

void LocaleManager::DownloadLocaleFromServer(LOCALE_CODE code) {
    // Reached even when the server's version is newer: an older table on the device is then used
    // before the embedded one.
    if (!LanguageStoreSet()) {
        Debug::Log("[PL_LOCALE] No language store set; using the tables on the device");
        if (!InstallCachedTable(code)) OnTotalFailure();
        return;
    }
    const Version_PL* build = Version_PL::Instance();
    const bool dev = build && build->isDevVersion;
    const std::string url = Format(dev ? GameConstant::LOCALE_LANGUAGE_PACK_PATH_DEV_FORAMT()
                                       : GameConstant::LOCALE_LANGUAGE_PACK_PATH_REAL_FORAMT(),
                                   LocaleCodeName(code));
    // Taken when the request starts and carried along, so the version saved later is the one this
    // download was made for, even if the known versions change meanwhile.
    const int version = GetServerLanguageVersion(code);
    downloadRoutine = StartCoroutine(download(
        url, code, downloadTimeout,
        [this, code, version](const std::string& text) { OnDownloadSuccess(code, version, text); },
        [this, code](const std::string& error) { OnDownloadFailed(code, error); },
        [this, code] { OnDownloadTimeOut(code); }));
}

engine::Routine LocaleManager::download(std::string url, LOCALE_CODE /*code*/, float timeout,
                                        std::function<void(const std::string&)> onSuccess,
                                        std::function<void(const std::string&)> onFailed,
                                        std::function<void()> onTimeout) {
    engine::HttpOptions options;
    options.owner = lifeToken();
    const engine::HttpRequestPtr request = engine::Engine::Current().http().Get(std::move(url), options);
    // However the routine ends (stopped, timed out, owner gone), the request goes with it.
    struct Release {
        // Declared after the request, so it is destroyed before it and the reference still holds
        // in the destructor.
        const engine::HttpRequestPtr& request;
        ~Release() {
            if (request && !request->IsDone()) request->Cancel();
        }
    } release{request};

    float elapsed = 0.f;
    while (!request->IsDone() && elapsed < timeout) {
        co_await engine::NextFrame();
        elapsed += engine::Time::deltaTime();
    }
    // Tested first, so a reply that arrives in the same frame in which elapsed reaches the timeout
    // still counts as timed out.
    if (elapsed >= timeout) {
        co_await engine::NextFrame();
        onTimeout();
    } else if (!request->Succeeded()) {
        // A status is reported when the server answered at all; otherwise the request's own error
        // is used, or the name of its state if that error is empty.
        const std::string error =
            request->HasResponse() ? "HTTP " + std::to_string(request->Status()) : request->Error();
        // The wait puts a retry in a later frame than the failure that led to it, even when a
        // request fails at once.
        co_await engine::NextFrame();
        onFailed(error.empty() ? std::string(engine::ToString(request->State())) : error);
    } else {
        onSuccess(request->Text());
    }
}

void LocaleManager::OnDownloadSuccess(LOCALE_CODE code, int version, const std::string& text) {
    // Checked before anything is written: a broken download must not become the cache.
    const std::optional<std::vector<LanguageRow>> rows = LanguageTable::Parse(text);
    // The file belongs to the downloaded language and is kept even if another has been chosen
    // since. Text that is no table is never written.
    const bool stored = rows && WriteLocaleFileToDevice(code, text, version);
    if (!rows) Debug::LogWarning("[PL_LOCALE] Downloaded locale is not a language table - " + LocaleCodeName(code));

    if (code != localeCode) {
        setupLocale(); // the language changed meanwhile: load the current one
    } else if (stored) {
        InstallTable(*rows);
    } else {
        // Also reached when the table was good but could not be written; the embedded table is
        // installed, and the recorded device version stays as it was.
        OnTotalFailure();
    }
}

void LocaleManager::OnDownloadFailed(LOCALE_CODE code, const std::string& error) {
    Debug::LogError("[PL_LOCALE] Locale download failed - " + error);
    retryDownload(code);
}

void LocaleManager::OnDownloadTimeOut(LOCALE_CODE code) {
    Debug::LogError("[PL_LOCALE] Locale download timeout");
    retryDownload(code);
}

// With a retry count of 3, say, the first request and three retries make four requests before the
// embedded table is taken. A changed language drops the chain and starts afresh through
// setupLocale.
void LocaleManager::retryDownload(LOCALE_CODE code) {
    if (code != localeCode) {
        setupLocale();
    } else if (downRetryCount >= GameConstant::LOCALE_DOWNLOAD_RETRY_COUNT) {
        OnTotalFailure();
    } else {
        ++downRetryCount;
        DownloadLocaleFromServer(localeCode);
    }
}

void LocaleManager::OnTotalFailure() { ParsingLocaleJson(EmbeddedText(localeCode).value_or(std::string())); }

void LocaleManager::ParsingLocaleJson(std::string_view text) {
    std::optional<std::vector<LanguageRow>> rows = LanguageTable::Parse(text);
    // The embedded table of the current language stands in for text that cannot be parsed.
    if (!rows) rows = LanguageTable::Parse(EmbeddedText(localeCode).value_or(std::string()));
    if (!rows) {
        Debug::LogError("[PL_LOCALE] !! SERIOUS FAIL!! Embeded localed currupted!!! ");
        // An empty table is installed all the same, so that OnFinished runs and the load does not
        // hang; lookups then fall to embedded English or the key.
        rows.emplace();
    }
    InstallTable(*rows);
}

void LocaleManager::InstallTable(const std::vector<LanguageRow>& rows) {
    dicLocale.clear();
    dicLocale.reserve(rows.size());
    for (const LanguageRow& row : rows) {
        // The first row of a key wins, and a repeated one is left out of the mood counts as well.
        if (dicLocale.contains(row.key)) {
            // Strings in their JSON form: the rows hold them undecoded, so quotes restore it.
            Debug::LogError(Format("[PL_LOCALE] Duplicated key found - id:{0} key:{1} value:{2}", row.id,
                                   '"' + row.key + '"', '"' + row.text + '"'));
            continue;
        }
        CountMirelMent(row.key);
        dicLocale.emplace(row.key, row.text);
    }
    // Called only once the table is full, since subscribers look their texts up during the call.
    OnFinished();
}

void LocaleManager::OnFinished() {
    // Both flags are set before the subscribers run, so one of them may begin a new load.
    inProgress = false;
    loaded = true;
    OnChangeSubscribes.Invoke();
}

// Fills the two tables only: localeCode, the font index and the saved choice are untouched, and no
// subscriber is told.
void LocaleManager::LoadDefaultLocale() {
    LOCALE_CODE code = LoadLocaleCode();
    if (code == LOCALE_CODE::UNKNOWN) code = GetSystemLanguageCode();
    LoadEmbededLocale(dicEmbededLocale, LOCALE_CODE::en);
    LoadEmbededLocale(dicLocale, code);
}

void LocaleManager::LoadEmbededLocale(StringMap& map, LOCALE_CODE code) const {
    const std::optional<std::string> text = EmbeddedText(code);
    // With no embedded text the map keeps what it held, whereas text that fails to parse leaves it
    // empty.
    if (!text) return;
    const std::optional<std::vector<LanguageRow>> rows = LanguageTable::Parse(*text);
    map.clear();
    if (!rows) return;
    for (const LanguageRow& row : *rows) map.emplace(row.key, row.text); // the first text of a key stays
}

// English serves both its own code and any value without a case. The reference is to a member, so
// it must not outlive the manager.
const std::string& LocaleManager::GetEmbededTextAsset(LOCALE_CODE code) const {
    switch (code) {
    case LOCALE_CODE::de: return embededLocale_DE;
    case LOCALE_CODE::it: return embededLocale_IT;
    case LOCALE_CODE::fr: return embededLocale_FR;
    case LOCALE_CODE::pt: return embededLocale_PT;
    case LOCALE_CODE::ru: return embededLocale_RU;
    case LOCALE_CODE::es: return embededLocale_ES;
    case LOCALE_CODE::ja: return embededLocale_JA;
    case LOCALE_CODE::ko: return embededLocale_KR;
    case LOCALE_CODE::zh: return embededLocale_ZH;
    default: return embededLocale_EN;
    }
}

std::optional<std::string> LocaleManager::EmbeddedText(LOCALE_CODE code) const {
    const std::string& name = GetEmbededTextAsset(code);
    // A name left empty means that no table was set for the language; callers treat that like a
    // missing resource.
    if (name.empty() || !engine::Resources::Exists(name)) return std::nullopt;
    engine::TextResult text = engine::Resources::LoadText(name);
    if (!text) return std::nullopt;
    return std::move(text).value();
}

// ---- device files ----

std::optional<std::filesystem::path> LocaleManager::GetDeviceLangFilePath(LOCALE_CODE code) {
    // Korean, for example, is kept in "ko.txt", one file per language, so switching back can reuse
    // an earlier download.
    return engine::FileSystem::PersistentFile(LocaleCodeName(code) + ".txt");
}

bool LocaleManager::IsExistLangFileInDevice(LOCALE_CODE code) {
    const std::optional<std::filesystem::path> path = GetDeviceLangFilePath(code);
    return path && engine::FileSystem::Exists(*path);
}

bool LocaleManager::ReadLangFileFromDevice(const std::filesystem::path& path, std::string& text) {
    engine::TextResult read = engine::FileSystem::ReadAllText(path);
    if (!read) {
        // Cleared so that the caller cannot go on with older contents after a failure.
        text.clear();
        Debug::LogError("[PL_LOCALE] Read locale failed - " + read.error());
        return false;
    }
    text = std::move(read).value();
    return true;
}

bool LocaleManager::WriteLocaleFileToDevice(LOCALE_CODE code, std::string_view text, int version) const {
    const std::optional<std::filesystem::path> path = GetDeviceLangFilePath(code);
    if (!path) {
        Debug::LogError("[PL_LOCALE] Write locale failed - no safe file name for " + LocaleCodeName(code));
        return false;
    }
    const engine::FileStatus written = engine::FileSystem::WriteAllText(*path, text);
    if (!written) {
        Debug::LogError("[PL_LOCALE] Write locale failed - " + written.error());
        return false;
    }
    // Recorded only after the file is written; the other way round, a failed write would leave the
    // new version beside an old table, and setupLocale would not download it again.
    SaveDeviceLocaleVersion(code, version);
    return true;
}
