#pragma once
// The child-privacy module's two views: the birth date asked with three drop-down lists
// (year, month, day), then the policy notice to confirm. Both answers are kept in the
// device store under the module's own keys, apart from the game's own age gate.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/UIControls.h"
#include "platform/compliance/PolicyConnector.h"

namespace KESTO_UTIL {

class COPPAManager : public engine::Component {
public:
    using PushLog = std::function<void(const std::string& code)>;
    using Complete = std::function<void()>;

    // The step codes sent to the statistics log.
    static constexpr std::string_view kCodeNoAge = "1";
    static constexpr std::string_view kCodeUpperAge = "2";
    static constexpr std::string_view kCodeLowAge = "3";
    static constexpr std::string_view kCodePolicyOk = "4";

    int _compareAge = 13;
    std::string _policyURL; // the child-privacy page: "/coppa_pp.html" on the page host (PoilcyManager::PageAddress)
    std::string _coppaAgeDataPath = "coppa_age_check";
    std::string _coppaPolicyDataPath = "coppa_policy_check";
    std::string AGE_NONE_DATA = "none";
    std::string AGE_LOW_DATA = "age_low";
    std::string AGE_UPPER_DATA = "age_upper";
    std::string POLICY_OK = "policy_ok";
    std::string POLICY_NO = "policy_no";
    engine::Ref<engine::GameObject> _ageSettingPopupGO;
    engine::Ref<engine::GameObject> _policyViewPopupGO;
    int _settingAgeSpectrum = 100;
    engine::Ref<engine::Dropdown> _yearDropDown;
    engine::Ref<engine::Dropdown> _monthDropDown;
    engine::Ref<engine::Dropdown> _dayDropDown;
    std::vector<std::string> _yearItemList;
    std::vector<std::string> _monthItemList;
    std::vector<std::string> _dayItemList;
    bool isDebug = false;
    Complete _checkComplete;
    PushLog _pushLog;
    engine::Ref<PolicyConnector> _connector;

    COPPAManager();

    void Init(PolicyConnector* connector, bool debug, bool isReset, PushLog pushLogDataFunc, Complete completeFunc);
    void Dispose();

    // Bound to the views' controls.
    void ClickAgeSetting();
    void SetDayItem();
    void ClickPolicyLink();
    void ClickPolicyOK();

    // Gregorian leap years; no year (0 or less) is not leap.
    static bool IsLeapYear(int year);
    // Days of the month in that year: 30 while no month is chosen (0).
    static int DaysInMonth(int year, int month);
    // Whole years of life on `today` (local date) for a birth on that date: a year more on each birthday.
    static int AgeOn(int birthYear, int birthMonth, int birthDay, int todayYear, int todayMonth, int todayDay);

private:
    void setConnectorData();
    void setAgeInit();
    void setPolicyViewInit();
    void setUserBirth(int year, int month, int day);
    // The number on a list's chosen entry; 0 for its header or anything that is not a number.
    static int ChosenNumber(const engine::Ref<engine::Dropdown>& list);
    static void Fill(const engine::Ref<engine::Dropdown>& list, const std::vector<std::string>& items);
    void DebugLog(std::string_view line) const;
};

} // namespace KESTO_UTIL
