/*
 * Works out the league medals of a cleared or failed level and adds them to the player's total and
 * to the player's row in the league member list. A clear goes through ClearPoints, which only
 * calculates, and ApplyClear, which credits at once and reports. A failure is credited in two
 * stages: ApplyFail updates the member row and parks the amount in the caller's FailPending, and
 * CreditPending later moves it into the total. Point values come from the server's honor table,
 * one row per clear type, and all totals are held within the int range.
 */
#include "session/MedalPoint.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

#include "core/GameDataManager.h"
#include "core/LevelRankingInfo.h"
#include "economy/LifeManager.h"
#include "engine/StringFormat.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

constexpr int kFailType = 0;
// The highest clear type read from the table; it also sizes the row array in ClearPoints and caps
// the star count there.
constexpr int kCrystalType = 4;

// The server's figures are added as they come; a sum past the int range stops at its edge.
int Saturate(std::int64_t value) {
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool MedalBuffOn() {
    const LifeManager* lives = LifeManager::Instance();
    return lives && lives->isMedalBuff == 1;
}

// Points into the live game data, so writes through it change the player's stored values. Null
// while there is no game data, which callers must check.
UserInfo_Jons* Player() {
    UserGameDataContainer* data = GameDataManager::GameData();
    return data ? &data->userInfo : nullptr;
}

const std::vector<LeagueHonorInfo_Json>* Table() {
    const NetworkManager* network = NetworkManager::Instance();
    return network ? network->leagueHonorPointInfo() : nullptr;
}

// The first row wins when a type appears twice. The result points into the table and must not be
// kept across a reload of it.
const LeagueHonorInfo_Json* FirstRow(const std::vector<LeagueHonorInfo_Json>* table, int clearType) {
    if (!table) return nullptr;
    const auto row = std::find_if(table->begin(), table->end(),
                                  [clearType](const LeagueHonorInfo_Json& r) { return r.clear_type == clearType; });
    return row == table->end() ? nullptr : &*row;
}

bool LeagueRuns() {
    const NetworkManager* network = NetworkManager::Instance();
    return network && !network->noLeague;
}

std::string BonusText(int bonus) { return "(+" + std::to_string(bonus) + ")"; }

} // namespace

// The server can raise the starting level but not lower it below 16: a setting of 10 gives 16, a
// setting of 20 gives 20.
int MedalPoint::LeagueLevel() { return std::max(16, GameGlobalData::leagueStartLevel); }

// Half the points, rounded down: 5 points give 2, and a single point gives no bonus.
int MedalPoint::ClearBonus(int points) { return MedalBuffOn() ? points / 2 : 0; }

// A flat single medal, not a share, since half of a small failure award would often round down to
// nothing.
int MedalPoint::FailBonus(int points) { return MedalBuffOn() && points > 0 ? 1 : 0; }

// Adds points and bonus to the player's total and copies the result into the player's member row.
// The row is overwritten with the total rather than added to, so the two agree afterwards even if
// they differed before.
void MedalPoint::Credit(int points, int bonus) {
    UserInfo_Jons* user = Player();
    if (!user) return;
    const auto add = [user](int amount) {
        user->league_honor_point = Saturate(std::int64_t{user->league_honor_point} + amount);
    };
    NetworkManager* network = NetworkManager::Instance();
    std::vector<UserInfo>* rows = network ? &network->leagueMemberList : nullptr;
    // With no list, or one shorter than the player's rank, there is no row to update and only the
    // total grows. The size is cast to a signed type because a negative rank would otherwise
    // compare as a huge number.
    if (!rows || rows->empty() || static_cast<std::int64_t>(rows->size()) < user->leagueRank) {
        add(points);
        add(bonus);
        return;
    }
    UserInfo* mine = nullptr;
    if (user->leagueRank < 1) {
        const auto row =
            std::find_if(rows->begin(), rows->end(), [user](const UserInfo& r) { return r.hv_uid == user->hv_uid; });
        if (row == rows->end()) return;
        mine = &*row;
        // Keeps the rank found by id, so the next credit can go straight to the row.
        user->leagueRank = mine->leagueRank;
    } else {
        // Ranks count from 1, so rank 3 is rows[2]. This relies on the list being in rank order.
        mine = &(*rows)[static_cast<std::size_t>(user->leagueRank - 1)];
    }
    add(points);
    mine->honor_point = user->league_honor_point;
    add(bonus);
    mine->honor_point = user->league_honor_point;
}

// Changes nothing, so it can be called just to show the award. Results differ by flag: neither
// flag means no league award applies, showMedalFrame alone may still carry 0 points, and
// gainsNothing marks a replay that did not beat its record.
MedalPoint::ClearMedals MedalPoint::ClearPoints(int starPoint, int storedStars) {
    ClearMedals medals;
    const UserInfo_Jons* user = Player();
    const NetworkManager* network = NetworkManager::Instance();
    const int league = LeagueLevel();
    const int played = GameGlobalData::NowPlayLevel;
    if (!user || !network || NetworkManager::IsOffLine() || !network->includeLeague || user->game_level < league ||
        network->noLeague || !(GameGlobalData::isChallenge || played >= league))
        return medals;
    medals.showMedalFrame = true;

    const std::vector<LeagueHonorInfo_Json>* table = Table();
    const LeagueHonorInfo_Json* rows[kCrystalType + 1] = {};
    for (int type = kFailType; type <= kCrystalType; ++type) rows[type] = FirstRow(table, type);
    // All five types are required, the failure row too, so the code below can read any of them
    // unchecked. The frame stays on, with 0 points.
    if (std::any_of(std::begin(rows), std::end(rows), [](const LeagueHonorInfo_Json* r) { return !r; }))
        return medals; // a table missing a clear type awards nothing

    const int before = std::max(0, storedStars);
    std::int64_t points = 0;
    // A first clear of the frontier level earns every type up to the one reached: with rows worth
    // 10, 5 and 5, three stars give 20. A replay with a record earns only the improvement. Other
    // plays, such as a passed level with no stored star, keep 0.
    if (played == user->game_level) {
        for (int type = 1; type <= std::min(starPoint, kCrystalType); ++type) points += rows[type]->honor_point;
    } else if (played < user->game_level && before >= 1) {
        if (before == kCrystalType || before >= starPoint) {
            medals.showMedalFrame = false;
            medals.gainsNothing = true;
            return medals;
        }
        // Each new trophy is worth the points of the first one gained.
        points = std::int64_t{starPoint - before} * rows[before + 1]->honor_point;
    }
    medals.points = Saturate(points);
    medals.bonus = ClearBonus(medals.points);
    // The bonus can be 0 with the buff running, for 0 or 1 points; the tag is then left off
    // instead of showing "(+0)".
    if (MedalBuffOn() && medals.bonus >= 1) {
        medals.showMedalTag = true;
        medals.bonusText = BonusText(medals.bonus);
    }
    return medals;
}

// Credits on each call and has no guard against repeats, unlike ApplyFail, so it belongs once to
// each clear.
MedalPoint::ClearMedals MedalPoint::ApplyClear(int starPoint, int storedStars) {
    const ClearMedals medals = ClearPoints(starPoint, storedStars);
    if (!medals.showMedalFrame && !medals.gainsNothing) return medals;
    // Comes before the gainsNothing return so that a challenge clear without any gain is reported
    // as well, with 0 medals. The reported figure leaves out the buff bonus.
    if (GameGlobalData::isChallenge) SendCrystalComplete(medals.points);
    if (medals.gainsNothing) return medals;
    Credit(medals.points, medals.bonus);
    GameGlobalData::vozurLeagueClearPoint = Saturate(std::int64_t{medals.points} + medals.bonus);
    if (medals.points > 0)
        if (FacebookManager* social = FacebookManager::Instance())
            social->SendMedalPointEarned(GameGlobalData::vozurLeagueClearPoint, std::max(0, storedStars) != 0
                                                                                    ? "Second Level Clear Reward"
                                                                                    : "Level Clear Reward");
    return medals;
}

// Includes the check that the failure row exists, which is why ApplyFail can use that row without
// testing it.
bool MedalPoint::IsFailEligible() {
    const UserInfo_Jons* user = Player();
    return user && user->game_level >= LeagueLevel() && LeagueRuns() && GameGlobalData::oneClearInfo.IsVaildLevel() &&
           FirstRow(Table(), kFailType);
}

MedalPoint::FailMedals MedalPoint::ApplyFail(FailPending& pending) {
    FailMedals medals;
    if (!IsFailEligible()) return medals;
    medals.eligible = true;
    medals.points = FirstRow(Table(), kFailType)->honor_point;
    const int bonus = FailBonus(medals.points);
    // Guards against a second award when the popup is filled again in the same play. With a total
    // of 100, 3 points and a bonus of 1, Credit brings total and row to 104, the subtraction below
    // returns the total to 100, and CreditPending later makes it 104 again.
    if (!pending.medalSumComp) {
        // The member row shows the new total at once; the player's own total follows with
        // the popup's credit routine (or its close).
        Credit(medals.points, bonus);
        pending.tempHonorPoint = medals.points;
        // The bonus waits only with the points it belongs to: a later fill of the same play
        // (the popup back from the life shop) must not queue it a second time.
        pending.tempHonorBuffPoint = bonus;
        if (UserInfo_Jons* user = Player())
            user->league_honor_point = Saturate(std::int64_t{user->league_honor_point} - medals.points - bonus);
        if (medals.points > 0) {
            if (FacebookManager* social = FacebookManager::Instance())
                social->SendMedalPointEarned(Saturate(std::int64_t{medals.points} + bonus), "Other Reward");
            medals.startCreditRoutine = true;
        }
        // Set even when the failure is worth 0 points, so later fills skip the whole block.
        pending.medalSumComp = true;
    }
    // Read from the pending amounts, not from this call's, so a refill before the credit shows the
    // same bonus and one after it shows no tag.
    if (pending.tempHonorPoint > 0 && MedalBuffOn() && pending.tempHonorBuffPoint > 0) {
        medals.showMedalTag = true;
        medals.bonusText = BonusText(pending.tempHonorBuffPoint);
    }
    return medals;
}

void MedalPoint::CreditPending(FailPending& pending) {
    if (UserInfo_Jons* user = Player())
        user->league_honor_point =
            Saturate(std::int64_t{user->league_honor_point} + pending.tempHonorPoint + pending.tempHonorBuffPoint);
    // Clearing the amounts makes a second call add 0, so the credit routine and the popup's close
    // can both end here.
    pending.tempHonorPoint = 0;
    pending.tempHonorBuffPoint = 0;
}

std::string MedalPoint::CrystalRewardType(int earnedMedal) { return earnedMedal > 0 ? "Medal" : "Etc"; }

// 12 medals give "Medal+12", 0 gives "None" and a negative figure gives "Etc". CrystalRewardType
// puts the last two together under "Etc".
std::string MedalPoint::CrystalRewardDetail(int earnedMedal) {
    if (earnedMedal > 0) return engine::Format("Medal+{0}", earnedMedal);
    return earnedMedal == 0 ? "None" : "Etc";
}

std::string MedalPoint::CrystalAccessText(GameGlobalData::CrystalAccess access) {
    using A = GameGlobalData::CrystalAccess;
    switch (access) {
    case A::LOBBY: return "Level Icon from Lobby";
    case A::QUEST: return "Go! Icon from Quest Info Popup";
    case A::CHALLENGE: return "Challenge Icon from Level Success Popup";
    case A::CONTEST: return "Level Icon from Trophy Contest & Minimap";
    case A::RETRY_FROM_FAIL: return "Retry from Level Fail Popup";
    case A::RETRY_OPTION: return "Retry from Ingame Option Popup";
    default: return "etc";
    }
}

void MedalPoint::SendCrystalComplete(int earnedMedal) {
    FacebookManager* social = FacebookManager::Instance();
    const UserInfo_Jons* user = Player();
    if (!social || !user) return;
    // The counts stay 0 when there is no ranking data; the event is sent all the same.
    int bronze = 0, silver = 0, gold = 0;
    if (const LevelRankingInfo* ranking = GameDataManager::LevelRnakingManager())
        ranking->GetStarCount(bronze, silver, gold);
    // The extra 1 counts the clear being reported; the player's stored figure is not changed here.
    social->SendAppEventCrystalComplete(GameGlobalData::NowPlayLevel, bronze, silver, gold,
                                        Saturate(std::int64_t{user->crystal_star_point} + 1),
                                        CrystalRewardType(earnedMedal), CrystalRewardDetail(earnedMedal),
                                        CrystalAccessText(GameGlobalData::crystalAccess));
}
