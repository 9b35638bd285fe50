/*
 * Works out whether the player still owes a birth month or a privacy-policy consent, and keeps the
 * answers. Initialize starts two lookups side by side, and each ends in a handler, OnCountryCode
 * or OnGDPRReply, that sets a completion flag once. CheckCoppaGDPR waits for both flags, runs the
 * age check and, if that says go on, the consent check, then calls back. Birth month and
 * acceptance are kept in the device preferences; country, policy and age are members that last for
 * the run. Callbacks that may outlive the object hold a Ref and test it before use.
 */
#include "analytics/consent/CoppaGDPRChecker.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <string>

#include "analytics/consent/CoppaPopup2.h"
#include "analytics/consent/GDPR_Popup.h"
#include "core/GameConstant.h"
#include "core/LocalDataManager.h"
#include "core/Version_PL.h"
#include "engine/Application.h"
#include "server/NetworkManager.h"

#include "core/GameGlobalData.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/Time.h"

namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;

std::chrono::year_month_day LocalToday() {
    const std::int64_t local = engine::Time::LocalNowSeconds();
    std::int64_t day = local / kSecondsPerDay;
    // Integer division rounds toward zero, so a time before 1970 needs one day less: -1 second
    // gives day 0, corrected to -1, which is 31 December 1969.
    if (local % kSecondsPerDay != 0 && local < 0) --day;
    return std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{day}}};
}

// Days from the first of the birth month to the first of the current local month; none
// when the pair is no month of the calendar or lies in the future. A server reply or a
// stored value may hold anything: "2004,13" must not make an age.
std::optional<int> DaysSinceBirthMonth(int year, int month) {
    using namespace std::chrono;
    // Must come before the dates are built: the month is cast to unsigned below, and a
    // year_month_day outside the calendar has no dependable conversion to sys_days.
    if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
    const year_month_day today = LocalToday();
    const sys_days birth{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} / 1};
    // Both dates are the first of a month, so the day of the month never changes the result.
    const sys_days currentMonth{today.year() / today.month() / 1};
    const int days = static_cast<int>((currentMonth - birth).count());
    // The current month itself gives 0 days and is accepted; next month is already negative and
    // refused.
    if (days < 0) return std::nullopt;
    return days;
}

void LogRefused(int year, int month) {
    engine::Debug::LogWarning("[COPPA] Not a birth month: " + std::to_string(year) + "," + std::to_string(month));
}

} // namespace

void CoppaGDPRChecker::Awake() {
    // Made at boot, read until the app quits.
    engine::DontDestroyOnLoad(gameObject());
}

// Keeps the two fields in step, so set the age through here: 12 gives false, 13 gives true.
void CoppaGDPRChecker::SetUserAge(int age) {
    UserAge = age;
    isOver13 = age > 12;
}

std::chrono::year_month CoppaGDPRChecker::CurrentLocalMonth() {
    const std::chrono::year_month_day today = LocalToday();
    return today.year() / today.month();
}

int CoppaGDPRChecker::CalcAge(int year, int month) {
    // The "no value" marker is an ordinary state and returns without a log line; other impossible
    // pairs are logged below.
    if (year == kNoBirthValue || month == kNoBirthValue) return -1;
    const std::optional<int> days = DaysSinceBirthMonth(year, month);
    if (!days) {
        LogRefused(year, month);
        return -1;
    }
    // Born January 2010: in December 2022 it is 4717 days, 12.92, so 12; in January 2023 it is
    // 4748 days, 13.01, so 13.
    const int age = static_cast<int>(std::floor(*days / 365.0));
    engine::Debug::Log("[COPPA] Age : " + std::to_string(age));
    return age;
}

bool CoppaGDPRChecker::SetCoppaAgeToDevice(int year, int month) {
    // The pair is checked before either key is written, so a refused pair cannot leave a new year
    // beside an old month.
    if (!DaysSinceBirthMonth(year, month)) {
        LogRefused(year, month);
        return false;
    }
    engine::Prefs::SetInt(kCoppaYearKey, year);
    engine::Prefs::SetInt(kCoppaMonthKey, month);
    return true;
}

void CoppaGDPRChecker::SaveCoppaYearMonth(int year, int month) {
    // A refused pair ends here, leaving the upload flag and the run's age as they were.
    if (!SetCoppaAgeToDevice(year, month)) return;
    syncToServer = true;
    SetUserAge(CalcAge(year, month));
}

// A key that was never written reads as 0, which means not accepted.
bool CoppaGDPRChecker::CheckAcceptPP_Local() { return engine::Prefs::GetInt(SavePPKey, 0) == 1; }

// CheckGDPR also calls this without asking the player, when consent is wanted but the country is
// no target.
void CoppaGDPRChecker::SaveAcceptPP() {
    engine::Prefs::SetInt(SavePPKey, 1);
    // The server protocol sends it as "set_gdpr" at the next game initialisation.
    GameGlobalData::UploadGDPR = true;
    GameGlobalData::uploadGDPR_Status = static_cast<int>(Halvind::GDPR::GDPR_STATUS::ACCEPTED);
}

// ---- the gate ----

std::string_view Halvind::GDPR::ActivateTypeName(GDPR_ACTIVATE_TYPE type) {
    switch (type) {
    case GDPR_ACTIVATE_TYPE::OFF: return "OFF";
    case GDPR_ACTIVATE_TYPE::NRU_ONLY: return "NRU_ONLY";
    case GDPR_ACTIVATE_TYPE::ALL: return "ALL";
    }
    // Reached only by a value outside the enumerators, which a cast could produce.
    return "OFF";
}

using Halvind::GDPR::GDPR_ACTIVATE_TYPE;

void CoppaGDPRChecker::Initialize() {
    engine::Debug::Log("[COPPA] Initlize");
    if (NetworkManager* network = NetworkManager::Instance()) {
        engine::Ref<CoppaGDPRChecker> self(this);
        // The completion handler also reports an empty code, so a stream that ends without a value
        // still finishes the check. After a value it has no effect, because OnCountryCode takes
        // the first answer only.
        network->GetCountryCode().Subscribe(
            [self](NetworkManager::NETWORK_ERROR_CODE code) {
                CoppaGDPRChecker* live = self.get();
                if (!live) return;
                const LocalDataManager* local = LocalDataManager::Instance();
                live->OnCountryCode(code == NetworkManager::NETWORK_ERROR_CODE::SUCCESS && local
                                        ? local->GetCountryCode()
                                        : std::string());
            },
            [self](const engine::StreamError&) {
                if (CoppaGDPRChecker* live = self.get()) live->OnCountryCode({});
            },
            [self] {
                if (CoppaGDPRChecker* live = self.get()) live->OnCountryCode({});
            });
        // Races the lookup through the same handler; if the answer came first, the routine wakes,
        // sees the flag and ends.
        StartCoroutine(boundCountryLookup());

        engine::Json params = engine::Json::object();
        // A new player has no usable HVUID yet, so only an existing one sends the identifying
        // fields. The assignments below come later and therefore decide their own keys.
        if (!IsNewPlayer()) NetworkManager::AddDeviceAndVersionAndHVUID(params);
        params["deviceID"] = engine::Prefs::GetString("device_uid");
        params["storeMarket"] =
            engine::Application::platformVariant() == engine::PlatformVariant::Amazon ? "amazon" : "android";
        if (const Version_PL* version = Version_PL::Instance(); version && !version->versionString.empty())
            params["appVersion"] = version->versionString;
        NetworkManager::Request(NetworkManager::Command("get_gdpr", 0, params), 2.f)
            .Subscribe(
                [self](const engine::Json& reply) {
                    if (CoppaGDPRChecker* live = self.get()) live->OnGDPRReply(&reply, nullptr);
                },
                [self](const engine::StreamError& error) {
                    const std::string text = engine::ErrorMessage(error);
                    if (CoppaGDPRChecker* live = self.get()) live->OnGDPRReply(nullptr, &text);
                });
    } else {
        // Without a network manager both checks are closed at once, with no country and activation
        // OFF; otherwise waitForServerCheck would wait forever.
        OnCountryCode({});
        OnGDPRReply(nullptr, nullptr);
    }
}

engine::Routine CoppaGDPRChecker::boundCountryLookup() {
    // Real time is used so that a paused or scaled game clock does not stretch the limit.
    co_await engine::WaitForSecondsRealtime(kCountryLookupLimit);
    if (isCountryCheckCompleted) co_return;
    engine::Debug::LogWarning("[COPPA] the country lookup timed out");
    OnCountryCode({});
}

void CoppaGDPRChecker::OnCountryCode(const std::string& code) {
    if (isCountryCheckCompleted) return; // a late answer after the time limit changes nothing
    if (!code.empty()) {
        // At most one of the two flags is set; an empty or other code leaves both false.
        if (code == "US")
            isUS = true;
        else if (IsEUCountry(code))
            isEU = true;
    }
    engine::Debug::Log("[COPPA] isCountryCheckCompleted");
    // Set after isUS and isEU, since the waiting check relies on them as soon as it sees this
    // flag.
    isCountryCheckCompleted = true;
}

// Policies 1 to 3 decide alone and 0 defers to the halvind status. A missing record or an unknown
// number falls to ALL, the widest setting. Policy numbers are not the enum's values (3 means OFF,
// which is 0), so they cannot simply be cast.
GDPR_ACTIVATE_TYPE CoppaGDPRChecker::ActivateTypeOf(const std::optional<Halvind::GDPR::GDPR_Json>& data) {
    if (!data) return GDPR_ACTIVATE_TYPE::ALL;
    switch (data->gdpr_policy) {
    case 1: return GDPR_ACTIVATE_TYPE::NRU_ONLY;
    case 2: return GDPR_ACTIVATE_TYPE::ALL;
    case 3: return GDPR_ACTIVATE_TYPE::OFF;
    case 0:
        if (data->gdpr_halvind.status == -1) return GDPR_ACTIVATE_TYPE::ALL; // no such record
        if (data->gdpr_halvind.status == 0) return GDPR_ACTIVATE_TYPE::OFF;
        if (data->gdpr_halvind.status == 1) return GDPR_ACTIVATE_TYPE::NRU_ONLY;
        return GDPR_ACTIVATE_TYPE::ALL;
    default: return GDPR_ACTIVATE_TYPE::ALL;
    }
}

// Both pointers may be null, which counts as no success. A failed request leaves the type OFF,
// whereas a successful reply whose record can't be read becomes ALL through ActivateTypeOf.
void CoppaGDPRChecker::OnGDPRReply(const engine::Json* reply, const std::string* error) {
    if (isGDPRCheckCompleted) return;
    GDPR_ACTIVATE_TYPE type = GDPR_ACTIVATE_TYPE::OFF;
    bool success = reply != nullptr;
    if (reply) {
        // An item without a "success" field passes; one that has it must hold exactly true. In a
        // list, a single failed item fails the whole reply.
        const auto failed = [](const engine::Json& item) {
            return item.is_object() && item.contains("success") && item["success"] != true;
        };
        if (reply->is_array()) {
            for (const engine::Json& item : *reply)
                if (failed(item)) success = false;
        } else if (failed(*reply)) {
            success = false;
        }
    }
    if (error) {
        engine::Debug::LogError("GetGDPR Request ERROR");
        engine::Debug::LogError(*error);
        engine::Debug::Log("[GDPR] Activate (Error): OFF");
    } else if (!success) {
        engine::Debug::Log("GetGDPR Request NOT SUCCESS");
    } else {
        const engine::Json* first = NetworkManager::ReplyItem(*reply, 0);
        // Cleared first so that a missing or unreadable item leaves no record rather than an
        // earlier one.
        gdprData.reset();
        if (first) {
            engine::JsonResult<Halvind::GDPR::GDPR_Json> read = engine::FromJsonValue<Halvind::GDPR::GDPR_Json>(*first);
            if (read.ok()) gdprData = std::move(read).value();
        }
        if (gdprData) engine::Debug::Log(" gdprData.gdpr_status : " + std::to_string(gdprData->gdpr_status));
        type = ActivateTypeOf(gdprData);
    }
    engine::Debug::Log("[GDPR] GDPR_ACTIVATE_TYPE : " + std::string(Halvind::GDPR::ActivateTypeName(type)));
    // Starts from the ALL case; the branches below take it back for OFF and for existing players
    // under NRU_ONLY.
    isNeedToShowGDPR = true;
    if (type == GDPR_ACTIVATE_TYPE::NRU_ONLY) {
        if (IsNewPlayer())
            GameGlobalData::gdprNRU = true;
        else
            isNeedToShowGDPR = false;
    } else if (type == GDPR_ACTIVATE_TYPE::OFF) {
        isNeedToShowGDPR = false;
    }
    engine::Debug::Log("[COPPA] isGDPRCheckCompleted");
    isGDPRCheckCompleted = true;
}

bool CoppaGDPRChecker::IsEUCountry(std::string_view code) {
    // The comparison is exact, so a lower-case code does not match an upper-case entry.
    for (std::string_view eu : GameConstant::listEUCountryCode)
        if (eu == code) return true;
    return false;
}

bool CoppaGDPRChecker::IsNewPlayer() {
    const LocalDataManager* local = LocalDataManager::Instance();
    const std::string id = local ? local->GetHVUID() : std::string();
    // An absent data manager also counts as a new player, as do the two placeholder words.
    return id.empty() || id == "none" || id == "off";
}

namespace {
bool IsDevBuild() {
    const Version_PL* version = Version_PL::Instance();
    // With no version object the build is treated as a release, so the country flags alone decide.
    return version && version->isDevVersion;
}
} // namespace

// A development build counts as a target everywhere, so the questions can be reached from any
// country.
bool CoppaGDPRChecker::IsGDPRTargetCountry() const { return IsDevBuild() || isEU; }

bool CoppaGDPRChecker::IsCoppaTargetCountry() const { return IsDevBuild() || isUS || isEU; }

void CoppaGDPRChecker::CheckCoppaGDPR(std::function<void()> OnFinished) {
    engine::Debug::Log("[COPPA] CheckCoppaGDPR");
    StartCoroutine(waitForServerCheck(std::move(OnFinished)));
}

// Looks once a frame and has no limit of its own, so it ends only after both handlers have run.
// Initialize must therefore be called as well.
engine::Routine CoppaGDPRChecker::waitForServerCheck(std::function<void()> OnFinished) {
    while (!isCountryCheckCompleted || !isGDPRCheckCompleted) co_await engine::NextFrame{};
    engine::Debug::Log("[COPPA] waitForServerCheck COMPLETE");
    engine::Ref<CoppaGDPRChecker> self(this);
    // The callback is captured by value because a picker may answer long after this routine has
    // ended. When the age check answers false, the consent check is skipped but the caller is
    // still told.
    CheckCoppa([self, OnFinished](bool goOn) {
        CoppaGDPRChecker* live = self.get();
        if (!goOn || !live) {
            if (OnFinished) OnFinished();
            return;
        }
        live->CheckGDPR(OnFinished);
    });
}

int CoppaGDPRChecker::GetServerAge() const {
    if (!gdprData || gdprData->coppa_birth.empty()) return -1;
    const std::string& birth = gdprData->coppa_birth;
    const std::size_t comma = birth.find(',');
    // Exactly one comma is allowed: "2004,5" splits into 2004 and 5, while "2004" and "2004,5,1"
    // give -1.
    if (comma == std::string::npos || birth.find(',', comma + 1) != std::string::npos) return -1;
    const auto parse = [](std::string_view text) -> std::optional<int> {
        int value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole part must be a number: an empty part, "5x" or a leading space is refused.
        if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
        return value;
    };
    const std::optional<int> year = parse(std::string_view(birth).substr(0, comma));
    const std::optional<int> month = parse(std::string_view(birth).substr(comma + 1));
    if (!year || !month) return -1;
    // Although the method is const, it writes the server's month over the device's, so a later run
    // can find it through GetDeviceAge. An impossible pair is not stored, and CalcAge then returns
    // -1. The upload flag stays untouched, since the server already has this value.
    SetCoppaAgeToDevice(*year, *month);
    return CalcAge(*year, *month);
}

int CoppaGDPRChecker::GetDeviceAge() {
    // Keys never written come back as -1, which CalcAge turns into an unknown age.
    return CalcAge(engine::Prefs::GetInt(kCoppaYearKey, kNoBirthValue), engine::Prefs::GetInt(kCoppaMonthKey, kNoBirthValue));
}

// True lets the consent check follow; false ends the title's check. Policy 0 or a country outside
// the target passes without setting an age.
void CoppaGDPRChecker::CheckCoppa(std::function<void(bool)> OnFinishCoppa) {
    const int policy = gdprData ? gdprData->coppa_policy : 0;
    engine::Debug::Log("[COPPA] CheckCoppa : " + std::to_string(policy));
    if (policy == 0 || !IsCoppaTargetCountry()) {
        OnFinishCoppa(true);
        return;
    }
    // The server's record goes first; the device's month is used only when the server has no
    // usable one.
    int age = GetServerAge();
    engine::Debug::Log("[COPPA] Server AGE  : " + std::to_string(age));
    if (age == -1) {
        age = GetDeviceAge();
        engine::Debug::Log("[COPPA] Device AGE  : " + std::to_string(age));
    }
    if (age != -1) {
        SetUserAge(age);
        OnFinishCoppa(true);
        return;
    }
    // Policy 1 asks now. Any other non-zero policy puts the question off: the flag is raised and
    // false is returned, so consent waits for ShowReservedCoppaPopup too.
    if (policy == 1) {
        OpenPicker(std::move(OnFinishCoppa));
        return;
    }
    engine::Debug::Log("Coppa Target - before AD");
    needToAgreeCoppaPolicy = true;
    OnFinishCoppa(false);
}

void CoppaGDPRChecker::OpenPicker(std::function<void(bool)> onAccept) {
    if (CoppaPopup2* picker = CoppaPopup2::Instance()) {
        picker->ShowPopup(std::move(onAccept));
        return;
    }
    engine::Debug::LogWarning("[COPPA] no birth-date picker in this scene");
    // Answers false at once so that the caller's chain still finishes without a picker.
    onAccept(false);
}

void CoppaGDPRChecker::CheckGDPR(std::function<void()> OnGDPRFinished) {
    engine::Debug::Log("[COPPA] CheckGDPR");
    // Captures the parameter by reference, so it may only be called before this method returns and
    // not after the callback has been moved into the popup.
    const auto done = [&OnGDPRFinished] {
        if (OnGDPRFinished) OnGDPRFinished();
    };
    if (CheckAcceptPP_Local()) {
        engine::Debug::Log("CheckAcceptPP_Local : verfited");
        return done();
    }
    // Nothing is stored here, so an offline player is asked in a later run.
    if (NetworkManager::IsOffLine()) {
        engine::Debug::Log("NotReachable : verified");
        return done();
    }
    if (isNeedToShowGDPR && IsGDPRTargetCountry()) {
        engine::Debug::Log("Is  EU : veritied");
        if (GDPR_Popup* popup = GDPR_Popup::Instance()) {
            // From here the popup holds the callback, and the check finishes when the popup calls
            // it.
            popup->ShowPopup(std::move(OnGDPRFinished));
            return;
        }
        // Nothing is stored: the question comes back in the next run, as when offline.
        engine::Debug::LogWarning("[COPPA] no consent popup in this scene");
        return done();
    }
    // Consent is wanted but the country is no target, so acceptance is recorded without a
    // question. When it is not wanted at all, nothing is stored, and a later policy can still ask.
    if (isNeedToShowGDPR) {
        engine::Debug::Log("Is not EU : veritied");
        SaveAcceptPP();
    }
    done();
}

void CoppaGDPRChecker::ShowReservedCoppaPopup(std::function<void(bool)> OnFinished) {
    engine::Ref<CoppaGDPRChecker> self(this);
    OpenPicker([self, OnFinished](bool accepted) {
        CoppaGDPRChecker* live = self.get();
        if (!accepted || !live) {
            if (OnFinished) OnFinished(false);
            return;
        }
        // Cleared only on acceptance, so closing the picker leaves the question pending. The
        // caller then gets true once the consent check ends, whichever way that check went.
        live->needToAgreeCoppaPolicy = false;
        live->CheckGDPR([OnFinished] {
            if (OnFinished) OnFinished(true);
        });
    });
}

void CoppaGDPRChecker::SyncToServer() {
    if (!syncToServer) return;
    // The upload waits for an account; the flag is cleared once the server has it.
    if (!NetworkManager::HasAccount()) return;
    NetworkManager* network = NetworkManager::Instance();
    if (!network) return;
    engine::Ref<CoppaGDPRChecker> self(this);
    // The values are read back from the device, where SaveCoppaYearMonth stored them before
    // raising the flag. If the send fails, the flag stays up and the next call tries again.
    network->SendSetCoppa(engine::Prefs::GetInt(kCoppaYearKey, kNoBirthValue),
                          engine::Prefs::GetInt(kCoppaMonthKey, kNoBirthValue), [self](bool ok) {
                              engine::Debug::Log(std::string("SendCoppa - ") + (ok ? "True" : "False"));
                              if (ok)
                                  if (CoppaGDPRChecker* live = self.get()) live->syncToServer = false;
                          });
}
