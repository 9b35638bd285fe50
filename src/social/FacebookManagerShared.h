#pragma once
// What the analytics catalogue's files (FacebookManager*.cpp) share: the player's record and the
// small conversions their events use.
#include <cstdint>
#include <string>
#include <string_view>

struct UserInfo_Jons;

namespace catalogue {

std::string DeviceText();

// The player's record, or none before any game data; the event form warns that the event is not sent.
const UserInfo_Jons* UserRecord();
const UserInfo_Jons* UserRecordFor(std::string_view eventName);

int ClampToInt(std::int64_t value);
float Dollars(int cents);
int StageOf(int level);   // 15 levels to a stage
std::string YesNo(bool yes);
// An item the player has no row for has none of it.
int OwnedCount(const UserInfo_Jons& user, int iid);

} // namespace catalogue
