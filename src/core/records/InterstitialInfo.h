#pragma once
// One interstitial-ad rule from the server's ad list: whether it is on, from which level,
// and after how many plays it applies before and after `since` days of registration.
#include <string>
#include <vector>

#include "core/records/AdRecords.h"

class InterstitialInfo {
public:
    // A rule with no excluded countries. It never starts out shown to payers: only the
    // server's rows can turn that on, so `toPayer` is not taken.
    InterstitialInfo(bool enabled, int unlock, int since, int before, int after, bool toPayer);

    bool enabled = false;
    int unlockLv = 0;
    int since = 0;          // days since registration
    int count_before = 0;   // play threshold while the registration is younger than `since`
    int count_after = 0;    // from `since` days on
    bool shown_to_payer = false;
    std::vector<std::string> listExecludeCountry;   // lower case

    // From exactly the two rows of its type: all but count_after from the first row.
    // Fewer rows leave the rule as it is.
    void Init(const std::vector<ADList_Json>& rows);
    // Logs the rule and the threshold in force for the player.
    void Print() const;
};
