#pragma once
// The consent and age gate. This is the record that the rest of the game reads at any
// time: the player's age worked out from a birth month, the server's consent policy, and
// whether the privacy policy was accepted. The lookups and checks that fill it (the IP
// country, "get_gdpr", when to ask) join the class with the gate.
//
// The birth month and the consent flag live in the device store under their own keys,
// read and written here directly.
#include <cstdint>
#include <optional>
#include <string_view>

#include "analytics/consent/GDPR.h"
#include "core/Singleton.h"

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
    // Stores the birth month; a pair CalcAge can make no age of is refused (false, logged)
    // and the stored one kept.
    static bool SetCoppaAgeToDevice(int year, int month);
    // The picker's answer: stored, marked for the server, and the run's age set from it.
    void SaveCoppaYearMonth(int year, int month);

    static bool CheckAcceptPP_Local();
    // Records the acceptance on the device and asks for its upload at the next game start.
    static void SaveAcceptPP();

protected:
    void Awake() override;
};
