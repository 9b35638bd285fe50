/*
 * Answers questions about the player's costumes by joining the owned cards with the catalogue on
 * `iid`, and tracks which card is worn. The worn entry is remembered as an index into
 * `myCostumeList`, so the list's order matters once it is set. A change of costume moves the flag
 * and the index, then writes the id to the device store.
 */
#include "core/records/CostumeRecords.h"

#include <algorithm>

#include "engine/Debug.h"
#include "engine/KeyValueStore.h"
#include "engine/StringFormat.h"

MyCostuemInfo* CostumeInfo::GetWearingCostumeInfo() {
    // The remembered index is only checked against the list's size; its `is_wear` flag is not
    // looked at again. An index past the end falls through to the scan.
    if (currentWeraringCostune && *currentWeraringCostune < myCostumeList.size())
        return &myCostumeList[*currentWeraringCostune];
    for (std::size_t i = 0; i < myCostumeList.size(); ++i)
        if (myCostumeList[i].is_wear == 1) {
            currentWeraringCostune = i;
            return &myCostumeList[i];
        }
    return nullptr;
}

// Reads the device store, not the list, so it also answers before any costume record is filled in.
int CostumeInfo::GetCurrentCostumeIID() { return engine::Prefs::GetInt(DEF_CurrentWearingCostumeIID, kBasicCostumeId); }

void CostumeInfo::SaveCurrentCostumeInfoToLocalData() {
    const MyCostuemInfo* worn = GetWearingCostumeInfo();
    if (!worn) {
        engine::Debug::LogError("현재 입고있는 코스튬 정보가 없음.");
        return;
    }
    engine::Prefs::SetInt(DEF_CurrentWearingCostumeIID, worn->iid);
}

const CostuemSpec* CostumeInfo::Spec(int iid) const {
    const auto found = std::find_if(specCostume.begin(), specCostume.end(),
                                    [iid](const CostuemSpec& spec) { return spec.iid == iid; });
    return found == specCostume.end() ? nullptr : &*found;
}

const MyCostuemInfo* CostumeInfo::Owned(int iid) const {
    const auto found = std::find_if(myCostumeList.begin(), myCostumeList.end(),
                                    [iid](const MyCostuemInfo& mine) { return mine.iid == iid; });
    return found == myCostumeList.end() ? nullptr : &*found;
}

std::string CostumeInfo::GetGradeString(int iid) const {
    const CostuemSpec* spec = Spec(iid);
    return spec ? spec->card_grade : std::string("B");
}

int CostumeInfo::GetItemInfo(int iid) const {
    const CostuemSpec* spec = Spec(iid);
    return spec ? spec->reward_1 : 0;
}

int CostumeInfo::GetItemCountInfo(int iid) const {
    const CostuemSpec* spec = Spec(iid);
    return spec ? spec->reward_1_num : 0;
}

// An owned entry without a catalogue row is not wearable.
bool CostumeInfo::IsWearable(int iid) const {
    const MyCostuemInfo* mine = Owned(iid);
    const CostuemSpec* spec = Spec(iid);
    return mine && spec && mine->item_cnt >= spec->require_card;
}

bool CostumeInfo::WearingInfoUpdate(int iid) {
    const auto found = std::find_if(myCostumeList.begin(), myCostumeList.end(),
                                    [iid](const MyCostuemInfo& mine) { return mine.iid == iid; });
    if (found == myCostumeList.end()) {
        // An empty list fails without a log entry.
        if (!myCostumeList.empty()) engine::Debug::LogError(engine::Format("costume wearing failed - iid : {0}", iid));
        return false;
    }
    // Only the held worn entry loses its flag: a second stale flag stays until the next record.
    if (MyCostuemInfo* previous = GetWearingCostumeInfo()) previous->is_wear = 0;
    // Set after the clearing above: when `iid` is already worn both are the same entry, and the
    // reverse order would leave it at 0.
    found->is_wear = 1;
    // Must precede the save, which finds the worn entry through this index.
    currentWeraringCostune = static_cast<std::size_t>(found - myCostumeList.begin());
    SaveCurrentCostumeInfoToLocalData();
    return true;
}

std::vector<int> CostumeInfo::SortCardID() const {
    std::vector<int> order;
    for (const MyCostuemInfo& mine : myCostumeList)
        if (mine.is_wear == 1) order.push_back(mine.iid);
    // Two passes keep list order within each group. With 30 worn, 31 at 2 of 5 cards, 32 at 5 of 5
    // and 33 unowned, the result is 30, 32, 31, 33.
    for (const bool wearable : {true, false})
        for (const MyCostuemInfo& mine : myCostumeList) {
            const CostuemSpec* spec = Spec(mine.iid);
            // The worn card is already in; a card without a catalogue row is left out.
            if (mine.is_wear == 1 || !spec) continue;
            if ((mine.item_cnt >= spec->require_card) == wearable) order.push_back(mine.iid);
        }
    for (const CostuemSpec& spec : specCostume)
        if (!Owned(spec.iid)) order.push_back(spec.iid);
    return order;
}
