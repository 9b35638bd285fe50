#pragma once
// The consent and age gate. This is the record that the rest of the game reads at any
// time: the player's age worked out from a birth month, the server's consent policy, and
// whether the privacy policy was accepted. The lookups and checks that fill it (the IP
// country, "get_gdpr", when to ask) join the class with the gate.
//
// The birth month and the consent flag live in the device store under their own keys,
// read and written here directly.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "analytics/consent/GDPR.h"
#include "core/Singleton.h"
#include "engine/Json.h"
#include "engine/Routine.h"

namespace Halvind::GDPR {
enum class GDPR_ACTIVATE_TYPE : int { OFF = 0, NRU_ONLY = 1, ALL = 2 };
std::string_view ActivateTypeName(GDPR_ACTIVATE_TYPE type);
} // namespace Halvind::GDPR

class CoppaGDPRChecker : public Singleton<CoppaGDPRChecker> {
public:
    static constexpr std::string_view SavePPKey = "PPAgree";
    static constexpr std::string_view kCoppaYearKey = "COPPA_YEAR";
    static constexpr std::string_view kCoppaMonthKey = "COPPA_MONTH";
    // Stored and passed for "no birth year / month".
    static constexpr int kNoBirthValue = -1;

    // Age in whole years from the birth month; 0 until an age is known in this run.
    std::int32_t UserAge = 0;
    bool isOver13 = false;    // UserAge is above 12
    // A birth month was entered in this run and is still to be sent to the server.
    bool syncToServer = false;
    // The server's consent policy, from a successful "get_gdpr" reply.
    std::optional<Halvind::GDPR::GDPR_Json> gdprData;

    bool IsOver13() const { return isOver13; }
    void SetUserAge(int age);

    // Whole years from the first day of the birth month to the first day of the current
    // local month, in days over 365.0, rounded down. -1 when either value is -1, when the
    // pair is no calendar month, or when it lies after the current month.
    static int CalcAge(int year, int month);
    // The current month of the device's local clock.
    static std::chrono::year_month CurrentLocalMonth();
    // Stores the birth month; a pair CalcAge can make no age of is refused (false, logged)
    // and the stored one kept.
    static bool SetCoppaAgeToDevice(int year, int month);
    // The picker's answer: stored, marked for the server, and the run's age set from it.
    void SaveCoppaYearMonth(int year, int month);

    static bool CheckAcceptPP_Local();
    // Records the acceptance on the device and asks for its upload at the next game start.
    static void SaveAcceptPP();

    // ---- the gate ----
    // The longest the title waits for the country lookup; a lookup still open then counts
    // as one without a code.
    static constexpr float kCountryLookupLimit = 10.f;

    bool needToAgreeCoppaPolicy = false;
    bool isEU = false;
    bool isUS = false;
    bool isNeedToShowGDPR = false;
    bool isCountryCheckCompleted = false;
    bool isGDPRCheckCompleted = false;

    // At boot: the country lookup and "get_gdpr", side by side.
    void Initialize();
    // The title's check: waits for both lookups, runs the age check, then (unless the age
    // question was deferred) the consent check, then calls back.
    void CheckCoppaGDPR(std::function<void()> OnFinished);
    bool NeedToAgreeCoppaPolicy() const { return needToAgreeCoppaPolicy; }
    // The deferred age question before an advertisement: true after OK, false after close.
    void ShowReservedCoppaPopup(std::function<void(bool)> OnFinished);
    // Every lobby start: the birth month entered in this run, sent once it is delivered.
    // It waits while there is no account.
    void SyncToServer();
    bool IsGDPRTargetCountry() const;
    bool IsCoppaTargetCountry() const;
    bool IsUS() const { return isUS; }
    bool IsEU() const { return isEU; }
    void DestroyPopups() {}

    // The country lookup's end; an empty code is no code.
    void OnCountryCode(const std::string& code);
    // The "get_gdpr" reply list or its error, into the activation type.
    void OnGDPRReply(const engine::Json* reply, const std::string* error);
    // The consent policy of a reply item.
    static Halvind::GDPR::GDPR_ACTIVATE_TYPE ActivateTypeOf(const std::optional<Halvind::GDPR::GDPR_Json>& data);
    static bool IsEUCountry(std::string_view code);
    static bool IsNewPlayer();
    // The age the server has on record; -1 without a readable "coppa_birth".
    int GetServerAge() const;
    static int GetDeviceAge();

    void CheckCoppa(std::function<void(bool)> OnFinishCoppa);
    void CheckGDPR(std::function<void()> OnGDPRFinished);

protected:
    void Awake() override;

private:
    engine::Routine waitForServerCheck(std::function<void()> OnFinished);
    engine::Routine boundCountryLookup();
    void OpenPicker(std::function<void(bool)> onAccept);
};
