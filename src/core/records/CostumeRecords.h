#pragma once
// The costume records of the server: the costume catalogue, the player's cards and the worn
// costume, the wear and claim replies and the claim history. The costume commands fill them;
// the one `CostumeInfo` of the run lives on NetworkManager.
#include <optional>
#include <string>
#include <vector>

#include "engine/Json.h"

// Costume item ids: 30 to 35, every item id from 30 on is a costume.
inline constexpr int kFirstCostumeId = 30;
inline constexpr int kBasicCostumeId = 30; // worn by default; its item is never claimed

// One costume of the catalogue.
struct CostuemSpec {
    int iid = 0;
    std::string name;       // the server's name; the closet has its own texts
    std::string card_grade; // "B", "A" or "S"
    int require_card = 0;   // cards before it can be worn
    int init_time = 0;      // carried, not read
    int effect_type = 0;    // carried, not read
    int effect_time = 0;    // carried, not read
    int reward_1 = 0;       // item id of the timed item it gives when charged; 0 = none
    int reward_1_num = 0;   // the item's amount (seconds for a timed buff)
    DORVANE_RECORD(CostuemSpec, iid, name, card_grade, require_card, init_time, effect_type, effect_time, reward_1,
                   reward_1_num)
};

// One costume of the player's.
struct MyCostuemInfo {
    int iid = 0;
    int item_cnt = 0; // cards held
    int is_wear = 0;  // 1: worn
    DORVANE_RECORD(MyCostuemInfo, iid, item_cnt, is_wear)
};

// The whole costume state: the result of "get_costume_info".
struct CostumeInfo {
    // The device key of the worn costume's id.
    static constexpr std::string_view DEF_CurrentWearingCostumeIID = "CurrentWearingCostumeIID";

    std::vector<CostuemSpec> specCostume;
    std::vector<MyCostuemInfo> myCostumeList;
    int chargeRemainTime = 0; // seconds until the worn costume's item can be claimed; 0 or less: now
    // The worn entry of `myCostumeList`, found from the flags on first use; not on the wire.
    std::optional<std::size_t> currentWeraringCostune;
    DORVANE_RECORD(CostumeInfo, specCostume, myCostumeList, chargeRemainTime)

    MyCostuemInfo* GetWearingCostumeInfo();
    static int GetCurrentCostumeIID();
    void SaveCurrentCostumeInfoToLocalData();
    const CostuemSpec* Spec(int iid) const;       // none when the catalogue has no such id
    const MyCostuemInfo* Owned(int iid) const;    // none when the player holds no card of it
    std::string GetGradeString(int iid) const;    // "B" without a catalogue entry
    int GetItemInfo(int iid) const;               // the catalogue entry's reward_1, 0 without one
    int GetItemCountInfo(int iid) const;          // the catalogue entry's reward_1_num, 0 without one
    // Owned with at least the cards its catalogue entry asks for (none asked: as soon as owned).
    bool IsWearable(int iid) const;
    // The server accepted wearing `iid`: it becomes the worn entry and its id is stored.
    // False, changing nothing, when the player owns no such costume.
    bool WearingInfoUpdate(int iid);
    void ClaimTimerUpdate(int seconds) { chargeRemainTime = seconds; }
    // Costume ids in card order: worn, wearable, collecting, then the catalogue's unowned.
    std::vector<int> SortCardID() const;
};

// The reply of a wear.
struct WearCostumeResult {
    bool success = false;
    std::string message;
    DORVANE_RECORD(WearCostumeResult, success, message)
};

// The granted item of a costume claim.
struct CostumeReward {
    int iid = 0;
    int reward_1 = 0;
    int reward_1_num = 0;
    DORVANE_RECORD(CostumeReward, iid, reward_1, reward_1_num)
};

// How often each costume's effect was claimed (both numbers are texts on the wire).
struct ClaimCostumeHistory {
    std::string iid;
    std::string claim_count;
    DORVANE_RECORD(ClaimCostumeHistory, iid, claim_count)
};

// The reply of a claim.
struct ClaimCostumeResult {
    bool success = false;
    int chargeRemainTime = 0; // set on success and on refusal
    std::vector<ClaimCostumeHistory> history_claim;
    CostumeReward reward;
    DORVANE_RECORD(ClaimCostumeResult, success, chargeRemainTime, history_claim, reward)
};
