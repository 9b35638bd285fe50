#include "analytics/consent/CoppaGDPRChecker.h"

#include <chrono>
#include <cmath>
#include <string>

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
    if (local % kSecondsPerDay != 0 && local < 0) --day;
    return std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{day}}};
}

// Days from the first of the birth month to the first of the current local month; none
// when the pair is no month of the calendar or lies in the future. A server reply or a
// stored value may hold anything: "2004,13" must not make an age.
std::optional<int> DaysSinceBirthMonth(int year, int month) {
    using namespace std::chrono;
    if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
    const year_month_day today = LocalToday();
    const sys_days birth{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} / 1};
    const sys_days currentMonth{today.year() / today.month() / 1};
    const int days = static_cast<int>((currentMonth - birth).count());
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

void CoppaGDPRChecker::SetUserAge(int age) {
    UserAge = age;
    isOver13 = age > 12;
}

int CoppaGDPRChecker::CalcAge(int year, int month) {
    if (year == kNoBirthValue || month == kNoBirthValue) return -1;
    const std::optional<int> days = DaysSinceBirthMonth(year, month);
    if (!days) {
        LogRefused(year, month);
        return -1;
    }
    const int age = static_cast<int>(std::floor(*days / 365.0));
    engine::Debug::Log("[COPPA] Age : " + std::to_string(age));
    return age;
}

bool CoppaGDPRChecker::SetCoppaAgeToDevice(int year, int month) {
    if (!DaysSinceBirthMonth(year, month)) {
        LogRefused(year, month);
        return false;
    }
    engine::Prefs::SetInt(kCoppaYearKey, year);
    engine::Prefs::SetInt(kCoppaMonthKey, month);
    return true;
}

void CoppaGDPRChecker::SaveCoppaYearMonth(int year, int month) {
    if (!SetCoppaAgeToDevice(year, month)) return;
    syncToServer = true;
    SetUserAge(CalcAge(year, month));
}

bool CoppaGDPRChecker::CheckAcceptPP_Local() { return engine::Prefs::GetInt(SavePPKey, 0) == 1; }

void CoppaGDPRChecker::SaveAcceptPP() {
    engine::Prefs::SetInt(SavePPKey, 1);
    // The server protocol sends it as "set_gdpr" at the next game initialisation.
    GameGlobalData::UploadGDPR = true;
    GameGlobalData::uploadGDPR_Status = static_cast<int>(Halvind::GDPR::GDPR_STATUS::ACCEPTED);
}
