/*
 * Builds an interstitial rule from server rows and logs it. The two rows differ in use only by
 * their play count: the first gives the threshold before `since` days, the second the one from
 * then on.
 */
#include "core/records/InterstitialInfo.h"

#include <algorithm>
#include <cctype>

#include "core/GameDataManager.h"
#include "core/NumberText.h"
#include "engine/Debug.h"
#include "engine/StringFormat.h"

InterstitialInfo::InterstitialInfo(bool enabled_, int unlock, int since_, int before, int after, bool /*toPayer*/)
    : enabled(enabled_), unlockLv(unlock), since(since_), count_before(before), count_after(after) {}

void InterstitialInfo::Init(const std::vector<ADList_Json>& rows) {
    if (rows.size() < 2) return;
    const ADList_Json& first = rows[0];
    enabled = first.ad_activation == 1;
    unlockLv = first.unlock_level;
    since = first.reg_since_ago;
    count_before = first.play_count;
    count_after = rows[1].play_count;
    shown_to_payer = first.shown_to_payer == 1;

    std::string countries = first.exclude_country;
    // `std::tolower` is undefined for negative values, hence the `unsigned char` parameter.
    std::transform(countries.begin(), countries.end(), countries.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Without this, a repeated Init would pile up countries.
    listExecludeCountry.clear();
    for (const std::string_view country : NumberText::Split(countries, ','))
        listExecludeCountry.emplace_back(country);
}

void InterstitialInfo::Print() const {
    const UserGameDataContainer* record = GameDataManager::GameData();
    // Without game data the player counts as registered 0 days ago.
    const int registeredDays = record ? record->userInfo.reg_since_ago : 0;
    // With `since` 7, day 6 gives count_before and day 7 count_after.
    const int inForce = registeredDays < since ? count_before : count_after;
    engine::Debug::Log(engine::Format(
        "Enabled : {0} unlockLv : {1} since : {2}  count :{3} / {4} [{5}]  showntoPayer :{6}", enabled, unlockLv,
        since, count_before, count_after, inForce, shown_to_payer));
}
