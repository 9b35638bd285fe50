/*
 * Collects a birth date and then agreement to a policy page, storing each answer in engine::Prefs
 * and publishing both through a PolicyConnector. Init opens the first step still unanswered, so a
 * player who left after giving an age resumes at the policy view. Every write to the store is
 * followed by setConnectorData, which reads the answers back, so the connector and the step log
 * follow what was stored. The completion callback runs either straight from Init or from
 * ClickPolicyOK.
 */
#include "platform/compliance/COPPAManager.h"

#include <chrono>
#include <cstdint>
#include <utility>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/KeyValueStore.h"
#include "engine/Time.h"
#include "platform/compliance/PoilcyManager.h"

namespace KESTO_UTIL {

namespace {

using AgeType = PolicyConnector::COPPA_AGE_TYPE;
using PolicyType = PolicyConnector::COPPA_POLICY_TYPE;

// Flooring, unlike truncation, puts times before 1970 on their own day too: 86399 gives 1 January
// 1970 and 86400 gives 2 January. The date is in whatever zone the seconds already count in.
std::chrono::year_month_day DateOf(std::int64_t seconds) {
    const std::chrono::sys_seconds at{std::chrono::seconds{seconds}};
    return std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(at)};
}

} // namespace

// The page address is resolved once, at construction, and is empty when no host is configured.
COPPAManager::COPPAManager() : _policyURL(PoilcyManager::PageAddress("/coppa_pp.html")) {}

void COPPAManager::DebugLog(std::string_view line) const {
    if (isDebug) engine::Debug::Log(line);
}

void COPPAManager::Init(PolicyConnector* connector, bool debug, bool isReset, PushLog pushLogDataFunc,
                        Complete completeFunc) {
    isDebug = debug;
    DebugLog("[COPPAManager] Init ()");
    // The stored answers are cleared before setConnectorData reads them, so a reset run publishes
    // and logs the cleared state and then opens the age view.
    if (isReset) {
        engine::Prefs::SetString(_coppaPolicyDataPath, POLICY_NO);
        engine::Prefs::SetString(_coppaAgeDataPath, AGE_NONE_DATA);
    }
    _connector = connector;
    _pushLog = std::move(pushLogDataFunc);
    _checkComplete = std::move(completeFunc);
    // Needs _connector and _pushLog already set. It runs on each Init, so a step code is sent even
    // when both answers are stored and no view opens.
    setConnectorData();

    const std::string age = engine::Prefs::GetString(_coppaAgeDataPath, AGE_NONE_DATA);
    // Any stored text other than the two known answers counts as no age. A stored agreement
    // without an age still leads to the age view, and the policy view then follows again.
    const bool ageGiven = age == AGE_LOW_DATA || age == AGE_UPPER_DATA;
    const bool policyOk = engine::Prefs::GetString(_coppaPolicyDataPath, POLICY_NO) == POLICY_OK;
    if (ageGiven && policyOk) {
        // Completion can run inside Init itself, before the caller gets control back.
        if (_checkComplete) _checkComplete();
    } else if (ageGiven) {
        setPolicyViewInit();
    } else {
        setAgeInit();
    }
}

void COPPAManager::Dispose() { DebugLog("[COPPAManager] Dispose ()"); }

void COPPAManager::setConnectorData() {
    const std::string age = engine::Prefs::GetString(_coppaAgeDataPath, AGE_NONE_DATA);
    const std::string policy = engine::Prefs::GetString(_coppaPolicyDataPath, POLICY_NO);
    AgeType ageType = AgeType::NONE;
    // One code is sent per call and the policy answer outranks the age: "age_low" with "policy_no"
    // sends "3", while "age_low" with "policy_ok" sends "4".
    std::string code(kCodeNoAge);
    if (age == AGE_LOW_DATA) {
        ageType = AgeType::LOW_AGE;
        code = kCodeLowAge;
    } else if (age == AGE_UPPER_DATA) {
        ageType = AgeType::UPPER_AGE;
        code = kCodeUpperAge;
    }
    // A missing key reads as POLICY_NO, so NONE is left only for stored text that matches neither
    // answer.
    PolicyType policyType = PolicyType::NONE;
    if (policy == POLICY_NO) {
        policyType = PolicyType::POLICY_NO;
    } else if (policy == POLICY_OK) {
        policyType = PolicyType::POLICY_OK;
        code = kCodePolicyOk;
    }
    // Both branches update the same static result; Instance() finds or makes a connector when none
    // was handed in.
    if (PolicyConnector* connector = _connector.get())
        connector->SetCOPPAData(ageType, policyType);
    else
        PolicyConnector::Instance()->SetCOPPAData(ageType, policyType);
    if (_pushLog) _pushLog(code);
}

void COPPAManager::setAgeInit() {
    DebugLog(
        "[COPPAManager] setAgeInit () ageType : " + std::string(PolicyConnector::Name(PolicyConnector::COPPA_AgeType)) +
        " / policyType : " + std::string(PolicyConnector::Name(PolicyConnector::COPPA_PolicyType)));
    engine::SetActive(_policyViewPopupGO, false);
    engine::SetActive(_ageSettingPopupGO, true);

    const int thisYear = static_cast<int>(DateOf(engine::Time::UtcNowSeconds()).year());
    _yearItemList = {"YEAR"};
    // The newest year comes first: with 2024 and a spectrum of 100 the entries run from 2024 down
    // to 1925, after the header at index 0.
    for (int i = 0; i < _settingAgeSpectrum; ++i) _yearItemList.push_back(std::to_string(thisYear - i));
    Fill(_yearDropDown, _yearItemList);

    _monthItemList = {"MONTH"};
    for (int month = 1; month <= 12; ++month) _monthItemList.push_back(std::to_string(month));
    Fill(_monthDropDown, _monthItemList);

    // The day list comes last because its length is worked out from the year and month lists.
    SetDayItem();
}

void COPPAManager::Fill(const engine::Ref<engine::Dropdown>& list, const std::vector<std::string>& items) {
    engine::Dropdown* dropdown = list.get();
    if (!dropdown) return;
    dropdown->ClearOptions();
    dropdown->AddOptions(items);
    dropdown->RefreshShownValue();
}

int COPPAManager::ChosenNumber(const engine::Ref<engine::Dropdown>& list) {
    const engine::Dropdown* dropdown = list.get();
    // Index 0 is the header, so it yields 0 like an unset list.
    if (!dropdown || dropdown->value() <= 0) return 0;
    const std::string& entry = dropdown->CaptionOf(dropdown->value());
    int number = 0;
    for (const char c : entry) {
        // The bound is tested before the multiplication, so number can't pass 1000009 and the int
        // can't overflow.
        if (c < '0' || c > '9' || number > 100000) return 0;
        number = number * 10 + (c - '0');
    }
    return number;
}

// Century years are leap only when 400 divides them: 2000 and 2024 are leap, 1900 and 2023 are
// not.
bool COPPAManager::IsLeapYear(int year) {
    if (year <= 0) return false;
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int COPPAManager::DaysInMonth(int year, int month) {
    switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12: return 31;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    // With no year chosen yet, February gets 28 days, because IsLeapYear(0) is false.
    case 2: return IsLeapYear(year) ? 29 : 28;
    default: return 30;
    }
}

void COPPAManager::SetDayItem() {
    const int year = ChosenNumber(_yearDropDown);
    const int month = ChosenNumber(_monthDropDown);
    if (month == 2) DebugLog("[COPPAManager] checkLipYear () : " + std::string(IsLeapYear(year) ? "True" : "False"));
    const int days = DaysInMonth(year, month);

    // A day the new month still has stays chosen; one it lacks (the 31st of a 30-day
    // month) goes back to the header, so no date that does not exist can be confirmed.
    const int chosenDay = ChosenNumber(_dayDropDown);
    _dayItemList = {"DAY"};
    for (int day = 1; day <= days; ++day) _dayItemList.push_back(std::to_string(day));
    Fill(_dayDropDown, _dayItemList);
    // The header takes index 0, so a day's index equals its number: day 15 is entry 15, and 0
    // selects the header. The value is set without notifying, so restoring it does not count as a
    // new choice by the player.
    if (engine::Dropdown* dropdown = _dayDropDown.get(); dropdown && chosenDay <= days)
        dropdown->SetValueWithoutNotify(chosenDay);
}

// For a birth on 15 June 2010, 14 June 2023 gives 2023 - 2010 - 1 = 12 and 15 June gives 13.
// Someone born on 29 February turns a year older on 1 March in a common year.
int COPPAManager::AgeOn(int birthYear, int birthMonth, int birthDay, int todayYear, int todayMonth, int todayDay) {
    const bool birthdayReached = todayMonth > birthMonth || (todayMonth == birthMonth && todayDay >= birthDay);
    return todayYear - birthYear - (birthdayReached ? 0 : 1);
}

void COPPAManager::ClickAgeSetting() {
    DebugLog("[COPPAManager] ClickAgeSetting ()");
    const int year = ChosenNumber(_yearDropDown);
    const int month = ChosenNumber(_monthDropDown);
    const int day = ChosenNumber(_dayDropDown);
    if (year <= 0 || month <= 0 || day <= 0) return; // a list still shows its header
    // The day is checked again against the year and month as they stand at the click, so 29
    // February with 2023 is refused even if the day list still offers it.
    if (month > 12 || day > DaysInMonth(year, month)) {
        engine::Debug::LogWarning("[COPPAManager] ClickAgeSetting () the chosen day is not in its month");
        return;
    }
    setUserBirth(year, month, day);
}

void COPPAManager::setUserBirth(int year, int month, int day) {
    // Local time is used so that a birthday counts from the device's own midnight.
    const std::chrono::year_month_day today = DateOf(engine::Time::LocalNowSeconds());
    const int age = AgeOn(year, month, day, static_cast<int>(today.year()), static_cast<int>(unsigned(today.month())),
                          static_cast<int>(unsigned(today.day())));
    // The birth date itself never reaches the log.
    DebugLog("[COPPAManager] setUserBirth () age : " + std::to_string(age));
    // The limit itself belongs to the upper group: with _compareAge at 13, age 12 is low and 13 is
    // upper. A date later in the current year gives -1 and is stored as low. The write must
    // precede setConnectorData, which reads it back.
    engine::Prefs::SetString(_coppaAgeDataPath, age < _compareAge ? AGE_LOW_DATA : AGE_UPPER_DATA);
    setConnectorData();
    // Both age groups go on to the policy view.
    setPolicyViewInit();
}

void COPPAManager::setPolicyViewInit() {
    DebugLog("[COPPAManager] setPolicyViewInit ()");
    engine::SetActive(_ageSettingPopupGO, false);
    engine::SetActive(_policyViewPopupGO, true);
}

void COPPAManager::ClickPolicyLink() {
    DebugLog("[COPPAManager] ClickPolicyLink ()");
    if (_policyURL.empty()) {
        engine::Debug::LogWarning("[COPPAManager] ClickPolicyLink () no policy page is set");
        return;
    }
    engine::Application::OpenURL(_policyURL);
}

void COPPAManager::ClickPolicyOK() {
    DebugLog("[COPPAManager] ClickPolicyOK ()");
    // The agreement is stored and published before completion runs, so the callback already finds
    // POLICY_OK on the connector.
    engine::Prefs::SetString(_coppaPolicyDataPath, POLICY_OK);
    setConnectorData();
    if (_checkComplete)
        _checkComplete();
    else
        engine::Debug::Log("[COPPAManager] ClickPolicyOK () Complete Function is Null.");
}

} // namespace KESTO_UTIL
