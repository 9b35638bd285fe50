/*
 * Looks up the player's record for analytics events and converts values into the forms they
 * report. The record is reached through the network manager and is null while either is absent, so
 * callers test the pointer before they read it or pass it to OwnedCount, which takes a reference.
 */
#include "social/FacebookManagerShared.h"

#include <algorithm>
#include <limits>

#include "core/Version_PL.h"
#include "core/records/ReplyRecords.h"
#include "engine/Debug.h"
#include "server/NetworkManager.h"

namespace catalogue {

std::string DeviceText() {
    const Version_PL* version = Version_PL::Instance();
    return version ? version->Device_Text() : std::string();
}

const UserInfo_Jons* UserRecord() {
    const NetworkManager* network = NetworkManager::Instance();
    return network ? network->userInfo() : nullptr;
}

// The events below describe the player's record; without game data there is nothing to say.
const UserInfo_Jons* UserRecordFor(std::string_view eventName) {
    const UserInfo_Jons* user = UserRecord();
    if (!user) engine::Debug::LogWarning("[PL] " + std::string(eventName) + " needs the game data; not sent");
    return user;
}

// Pins a wide value to the int range before the cast, so 3000000000 becomes 2147483647 instead of
// wrapping.
int ClampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
}

float Dollars(int cents) { return static_cast<float>(cents) / 100.0f; }

// Widened before the subtraction, so the lowest int cannot overflow. Level 30 gives 29 / 15 + 1 =
// 2, level 31 gives 3.
int StageOf(int level) { return ClampToInt((std::int64_t{level} - 1) / 15 + 1); }

std::string YesNo(bool yes) { return yes ? "YES" : "NO"; }

int OwnedCount(const UserInfo_Jons& user, int iid) {
    const auto& items = user.myItemList;
    const auto row = std::find_if(items.begin(), items.end(), [iid](const MyItem_Json& item) { return item.iid == iid; });
    return row == items.end() ? 0 : row->item_cnt;
}

} // namespace catalogue
