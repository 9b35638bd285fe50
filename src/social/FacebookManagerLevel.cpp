// The level events of the analytics catalogue: a level's start, its result with the items used,
// and the hard-level and fail counts they carry.
#include "social/FacebookManager.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "analytics/events/AppEventParameters.h"
#include "analytics/events/InitialLaunchFunnelManager.h"
#include "analytics/events/PerformanceChecker.h"
#include "analytics/pipeline/AppEventManager.h"
#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/LocalDataManager.h"
#include "economy/LifeManager.h"
#include "engine/Engine.h"
#include "engine/FileSystem.h"
#include "engine/Renderers.h"
#include "engine/StringFormat.h"
#include "engine/Time.h"
#include "events/MetaContentsManager.h"
#include "server/NetworkManager.h"
#include "session/HardLevelManager.h"
#include "session/IngameStateManager.h"
#include "social/FacebookManagerShared.h"

namespace {

using catalogue::DeviceText;
using catalogue::UserRecordFor;
using catalogue::ClampToInt;
using catalogue::StageOf;
using catalogue::YesNo;

using AppEventParam::AppEventParameters;
using AppEventParam::ParamType;
using platform::EventParameters;

} // namespace

// ---- level play ----

namespace {

// The frontier fail tracker at a level start: it follows the player onto each new top
// level and answers the fails counted there; -1 away from the tracked level.
int PreviousFailCountAtStart(int level) {
    LocalDataManager* local = LocalDataManager::Instance();
    if (!local) return -1;
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    const int topLevel = user ? user->game_level : 0;
    const int tracked = local->GetLocalNowLevel();
    // With 20 tracked and level 21 starting, the tracker moves to 21 only if 21 is also the
    // record's top level, and the answer is 0. With a top level of 30 the answer is -1 and the
    // tracker stays at 20.
    if (tracked < level) {
        if (topLevel != level) return -1;
        local->SetLocalNowLevel(level);
        local->InitLocalNowLevelFailCount();
        return 0;
    }
    // A replay below the tracked level, say level 7 with 21 tracked, answers -1 and leaves the
    // stored count alone, so old levels do not disturb the frontier's count.
    return tracked == level ? local->GetLocalNowLevelFailCount() : -1;
}

} // namespace

// More than a report: through PreviousFailCountAtStart it can move the fail tracker in the local
// store. The clear and fail events read that count without checking which level it belongs to, so
// this call has to come first when a new top level starts.
void FacebookManager::SendAppEventLevelStart() {
    EventParameters parameters;
    AddLevelBlock(parameters);
    // Fifteen levels make a stage: level 15 gives 1 and level 16 gives 2. The division runs in
    // double because an integer one would drop the fraction before ceil could round it up.
    parameters.Set("STAGE_NUMBER", std::ceil(static_cast<double>(GameGlobalData::NowPlayLevel) / 15.0));

    int boosters = 0;
    for (const bool chosen : {GameGlobalData::use3Moves, GameGlobalData::useUFO, GameGlobalData::useTurtles,
                              GameGlobalData::useRocket, GameGlobalData::useTNT})
        if (chosen) ++boosters;
    // An id of -1 means no booster was earned from an ad. An earned one counts on top of the five
    // flags, so the highest count is 6.
    if (const MetaContentsManager* meta = MetaContentsManager::Instance();
        meta && meta->ingameAdBoosterManager.EarnedBoosterID() != -1)
        ++boosters;
    parameters.Set("NUMBER_OF_BOOSTERS_USED", boosters);

    AddDevicePlatformBlock(parameters);
    parameters.Set("PREVIOUSLY_FAIL_COUNT", PreviousFailCountAtStart(GameGlobalData::NowPlayLevel));
    // One life is counted back onto the balance: a stored 4 goes out as 5. During free life the
    // argument has no effect.
    AddLifeBlock(parameters, 1);
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    parameters.Set("PLAYER_DAYS_SINCE_INSTALL", user ? user->reg_since_ago : 0);
    // This start event passes no value to sum at all, which is not the same as the 0 that the fail
    // event passes.
    SendAppEvent("LEVEL_STARTED", std::nullopt, parameters);
}

// Reads the level from the globals, so NowPlayLevel has to be set before an event is built. Ranges
// are 50 levels wide: level 50 falls in range 1, level 51 in range 2. The two type keys are fixed
// here; AddExtraLevelBlock is the variant that tells treasure and challenge levels apart.
void FacebookManager::AddLevelBlock(EventParameters& parameters) {
    const int level = GameGlobalData::NowPlayLevel;
    parameters.Set("LEVEL_RANGE_50", std::ceil(static_cast<double>(level) / 50.0));
    parameters.Set("LEVEL_NUMBER", level);
    parameters.Set("LEVEL_PLAY_TYPE", std::string("Normal"));
    parameters.Set("LEVEL_GAME_MODE", std::string("Normal"));
}

// Translates the device text into the catalogue's spelling, "aws" becoming "Amazon". The
// comparison is exact in case, and a text outside these three leaves the key out rather than
// sending a placeholder.
void FacebookManager::AddDevicePlatformBlock(EventParameters& parameters) {
    const std::string device = DeviceText();
    if (device == "iOS") parameters.Set("DEVICE_PLATFORM", std::string("iOS"));
    else if (device == "android") parameters.Set("DEVICE_PLATFORM", std::string("Android"));
    else if (device == "aws") parameters.Set("DEVICE_PLATFORM", std::string("Amazon"));
}

void FacebookManager::AddShortPlatformBlock(EventParameters& parameters) {
    parameters.Set("PLATFORM", AppEventParameters::GetPlatformName());
}

// Writes the same key as AddShortPlatformBlock but with longer names, so an event takes one of the
// two blocks, not both. A device text outside the three leaves the key out.
void FacebookManager::AddLongPlatformBlock(EventParameters& parameters) {
    const std::string device = DeviceText();
    if (device == "iOS") parameters.Set("PLATFORM", std::string("Mobile iOS"));
    else if (device == "android") parameters.Set("PLATFORM", std::string("Mobile android"));
    else if (device == "aws") parameters.Set("PLATFORM", std::string("Mobile Amazon"));
}

// Without a life manager the key is missing from the event, so its absence means unknown and not
// zero lives.
void FacebookManager::AddLifeBlock(EventParameters& parameters, int livesCountedBack) {
    const LifeManager* life = LifeManager::Instance();
    if (!life) return;
    // Any non-zero free-life state sends the text "100" in place of a number, so the value of this
    // key can be text or an integer.
    if (life->isFreeLife != 0) parameters.Set("PLAYER_LIFE_REMAINS", std::string("100"));
    else parameters.Set("PLAYER_LIFE_REMAINS", life->life + livesCountedBack);
}

void FacebookManager::AddVipBlock(EventParameters& parameters) {
    AppEventParameters::SetParam(parameters, ParamType::PLAYER_VIP_TIER);
}

void FacebookManager::AddLoginBlock(EventParameters& parameters) {
    AppEventParameters::SetParam(parameters, ParamType::PLAYER_LOGGED_IN_AS);
}

void FacebookManager::AddTimeStampBlock(EventParameters& parameters) {
    AppEventParameters::SetParam(parameters, ParamType::TIME_STAMP_DAY);
    AppEventParameters::SetParam(parameters, ParamType::TIME_STAMP_TIME_IN_A_DAY);
}

// The id comes from the local store and not from the network's user record, so it can be sent
// before a record exists. Without the store the constant for an empty id takes its place.
void FacebookManager::AddPlayerUID(EventParameters& parameters) {
    const LocalDataManager* local = LocalDataManager::Instance();
    parameters.Set("PLAYER_UID", local ? local->GetHVUID() : std::string(GameConstant::EMPTY_HV_UID));
}

// Rounds to the nearest ten after cutting the fraction: 44.9 becomes 44 and gives 40, while 45
// gives 50. The division cuts toward zero, so a negative span such as -17, possible when the clock
// is set back, gives -10.
int FacebookManager::RoundToTenSeconds(double seconds) {
    const auto whole = static_cast<std::int64_t>(seconds);
    return static_cast<int>(whole / 10 * 10 + (whole % 10 >= 5 ? 10 : 0));
}

// ---- level results ----

namespace {

// Answers 0 without a user record. A level numbered from 1 up never equals that, so the
// comparisons in the clear and fail events then report -1 instead of a count.
int TopLevel() {
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    return user ? user->game_level : 0;
}

// GameStartTime is optional; a result sent before any start time was set reports 0 seconds.
// Otherwise the local time since the start is rounded to tens, so 93 seconds go out as 90.
int PlaySeconds() {
    if (!GameGlobalData::GameStartTime) return 0;
    const auto elapsed = AppEventParam::LocalNow() - *GameGlobalData::GameStartTime;
    return FacebookManager::RoundToTenSeconds(std::chrono::duration<double>(elapsed).count());
}

// The keys "LEVEL_CLEARED" and "LEVEL_FAILED" share, after the fail tracker's count.
void AddLevelResultKeys(EventParameters& parameters, int leftMove) {
    parameters.Set("PLAYTIME_IN_SECONDS", PlaySeconds());
    parameters.Set("NUMBER_OF_MOVES_LEFT", leftMove);
    // The state object is looked up in the scene and the first one found is used. If the scene has
    // none, the three counts below go out as 0 and the event is still sent.
    const auto found = engine::FindObjectsOfType<IngameStateManager>();
    const IngameStateManager* state = found.empty() ? nullptr : found.front();
    parameters.Set("NUMBER_OF_ITEMS_USED", state ? state->GetUseItemTotalCnt() : 0);
    parameters.Set("NUMBER_OF_BOOSTERS_USED", state ? state->GetStartItemCount() : 0);
    parameters.Set("NUMBER_OF_MOVE_PURCHASED", state ? state->GetAddMoveCnt() : 0);
    FacebookManager::AddLifeBlock(parameters);
    FacebookManager::AddPlayerUID(parameters);
}

} // namespace

// Only reads the fail count; the fail event is the one that changes it. It has to run while the
// record's top level is still the level just played: once the record has moved from 20 to 21, a
// clear of level 20 reports -1.
void FacebookManager::SendAppEventLevelClear(int leftMove) {
    EventParameters parameters;
    AddLevelBlock(parameters);
    AddDevicePlatformBlock(parameters);
    const int level = GameGlobalData::NowPlayLevel;
    const LocalDataManager* local = LocalDataManager::Instance();
    parameters.Set("PREVIOUSLY_FAIL_COUNT", local && TopLevel() == level ? local->GetLocalNowLevelFailCount() : -1);
    AddLevelResultKeys(parameters, leftMove);
    // The value to sum is the price worked out from the item history, so this must be sent before
    // that history is reset for another level.
    SendAppEvent("LEVEL_CLEARED", static_cast<float>(GameGlobalData::CalcItemHistoryPrice()), parameters);
}

// Builds the same keys as the clear event, but also updates the stored fail count. Calling it
// twice for one fail would update the store twice. A fail on a level other than the top one
// reports -1 and leaves the store untouched.
void FacebookManager::SendAppEventLevelFail(int leftMove) {
    EventParameters parameters;
    AddLevelBlock(parameters);
    AddDevicePlatformBlock(parameters);
    const int level = GameGlobalData::NowPlayLevel;
    int failCount = -1;
    if (LocalDataManager* local = LocalDataManager::Instance(); local && TopLevel() == level) {
        // Read before the update on the next line, so the event carries the count from before this
        // fail, as its key says.
        failCount = local->GetLocalNowLevelFailCount();
        local->SetLocalNowLevelFailCount();
    }
    parameters.Set("PREVIOUSLY_FAIL_COUNT", failCount);
    AddLevelResultKeys(parameters, leftMove);
    SendAppEvent("LEVEL_FAILED", 0.f, parameters);
}

// The level goes out as text because treasure levels have their own numbering: ordinary level 7 is
// "7" and treasure level 7 is "7T". Without the suffix the two could not be told apart.
void FacebookManager::SendAppEventFailSkip(std::string_view clickinfo) {
    EventParameters parameters;
    parameters.Set("FAIL_LEVEL", GameGlobalData::isTreauseLevel
                                     ? std::to_string(GameGlobalData::NowPlayTreasureLevel) + "T"
                                     : std::to_string(GameGlobalData::NowPlayLevel));
    parameters.Set("CLICK_INFO", std::string(clickinfo));
    SendAppEvent("FAIL_ANIMATION_SKIP_M", 0.f, parameters);
}

void FacebookManager::SendAppEventLevelClearedUsingMove() {
    const bool isTreasure = GameGlobalData::isTreauseLevel;
    const int level = isTreasure ? GameGlobalData::NowPlayTreasureLevel : GameGlobalData::NowPlayLevel;
    EventParameters parameters;
    // Treasure levels all count as stage 1. For the others, integer division gives the same stages
    // as the start event's ceil: level 15 is (14 / 15) + 1 = 1 and level 16 is (15 / 15) + 1 = 2.
    parameters.Set("STAGE_NUMBER", isTreasure ? 1 : (level - 1) / 15 + 1);
    parameters.Set("LEVEL_NUMBER", level);
    bool hard = false;
    // The hard-level lookup works on ordinary level numbers, so a treasure level skips it;
    // otherwise treasure level 7 would get the answer for ordinary level 7.
    if (!isTreasure) {
        const auto found = engine::FindObjectsOfType<HardLevelManager>();
        hard = !found.empty() && found.front()->IsHardLevel(level);
    }
    parameters.Set("IS_HARD_LEVEL", hard ? 1 : 0);
    const LocalDataManager* local = LocalDataManager::Instance();
    parameters.Set("BUY_NUMBER", local ? local->GetBuyingMove5History(level, isTreasure) : 0);
    parameters.Set("IS_TREASURE", isTreasure ? 1 : 0);
    AddPlayerUID(parameters);
    AddTimeStampBlock(parameters);
    parameters.Set("IS_PARTY_TIME", GameGlobalData::oneClearInfo.step.Value());
    SendAppEvent("LEVEL_CLEARED_USINGMOVE5_M", 0.f, parameters);
}

// Reports how long the first session took to reach a step, to the game's own server and not
// through SendAppEvent. A step counts once, and the time is measured from the last step that was
// accepted.
void FacebookManager::SendAppEventInitialLaunchFunnel(std::string_view stepIndex, InitialLaunchFunnelParameter,
                                                      int) {
    if (!isFirstAppEvent) return;
    // The two level-result steps leave before they are remembered and before timeLastStep moves,
    // so the time up to them stays part of the following step's duration.
    if (stepIndex == InitialLaunchFunnelManager::kLevelClearedStep ||
        stepIndex == InitialLaunchFunnelManager::kLevelFailedStep)
        return;
    // A repeated step does not move the clock either. Step A at 10 s, A again at 14 s and B at 17
    // s make B report 7 seconds, not 3.
    if (std::find(pastStep.begin(), pastStep.end(), stepIndex) != pastStep.end()) return;
    // Remembered before the send, so a step reached without a network manager counts as done and
    // is not tried again.
    pastStep.emplace_back(stepIndex);
    const float now = engine::Time::realtimeSinceStartup();
    // Cut off at 0 so that a timeLastStep ahead of the clock cannot produce a negative duration.
    const float seconds = std::max(0.f, now - timeLastStep);
    timeLastStep = now;
    if (NetworkManager* network = NetworkManager::Instance())
        network->SendOurServerCount(stepIndex, engine::Format("{0}", seconds));
}

void FacebookManager::SendAppEventItemSpend(int currentLevel, std::string_view when, int itemID) {
    EventParameters parameters;
    AddPlayerUID(parameters);
    parameters.Set("PLAYER_HVUID", AppEventParameters::GetPlayerUID());
    parameters.Set("LEVEL_INFO", currentLevel);
    parameters.Set("WHEN", std::string(when));
    parameters.Set("ITEM_ID", itemID);
    SendAppEvent("CRYSTAL_TROPHY_ITEM_SPEND_M", 0.f, parameters);
}

// The variant of AddLevelBlock for events that can come from any kind of level. The treasure flag
// is tested first, so it wins if the challenge flag is set as well, and the number then comes from
// the treasure counter.
void FacebookManager::AddExtraLevelBlock(EventParameters& parameters) {
    if (GameGlobalData::isTreauseLevel) {
        parameters.Set("LEVEL_NUMBER", GameGlobalData::NowPlayTreasureLevel);
        parameters.Set("LEVEL_PLAY_TYPE", std::string("Treasure"));
        return;
    }
    parameters.Set("LEVEL_NUMBER", GameGlobalData::NowPlayLevel);
    parameters.Set("LEVEL_PLAY_TYPE", std::string(GameGlobalData::isChallenge ? "Crystal" : "Normal"));
}

namespace {

// Answers 0 both for an ordinary level and when the scene has no HardLevelManager, so the event
// cannot tell those two cases apart.
int HardLevelFlag(int level) {
    const auto found = engine::FindObjectsOfType<HardLevelManager>();
    return !found.empty() && found.front()->IsHardLevel(level) ? 1 : 0;
}

// Tests the counts one by one and not their sum, so values that cancel out, such as 2 and -2,
// still count as a history worth sending.
template <std::size_t N>
bool AllZero(const std::array<int, N>& counts) {
    return std::all_of(counts.begin(), counts.end(), [](int count) { return count == 0; });
}

// Adds in 64 bits so that large counts cannot overflow on the way: two counts of 2,000,000,000
// reach 4,000,000,000 before ClampToInt brings the sum into int range.
template <std::size_t N>
int SumOf(const std::array<int, N>& counts) {
    std::int64_t sum = 0;
    for (const int count : counts) sum += count;
    return ClampToInt(sum);
}

// The five in-level items in the order of their history.
constexpr std::array<std::string_view, 5> kItemHistoryKeys = {"PUNCHGUN", "SHOVEL", "CROSSDART", "NETGUN", "SCISSORS"};

} // namespace

// Sends nothing without a user record, because the coin balance is read from it. The key names the
// balance before the event, so the call has to come before any coins are taken for the move.
void FacebookManager::SendAppEventFreeMove(bool isClick, bool isFree) {
    constexpr std::string_view kEvent = "FIRST_FAIL_MOVE_M";
    const UserInfo_Jons* user = UserRecordFor(kEvent);
    if (!user) return;
    EventParameters parameters;
    AddPlayerUID(parameters);
    AddExtraLevelBlock(parameters);
    parameters.Set("STATE", std::string(isClick ? "CLICK" : "IMPRESSION"));
    parameters.Set("FREE_GET", YesNo(isFree));
    parameters.Set("PLAYER_COIN_BALANCE_BEFORE", user->coin);
    SendAppEvent(kEvent, 0.f, parameters);
}

// Only the time comes from the caller; the level and the remaining moves are read from the globals
// at the moment of the call, so it must run before these change.
void FacebookManager::SendAppEventFinaleTime(int time) {
    EventParameters parameters;
    parameters.Set("FINALE_TIME", time);
    parameters.Set("LEVEL_INFO", GameGlobalData::NowPlayLevel);
    parameters.Set("REMAIN_MOVE", GameGlobalData::remainMoveCount);
    SendAppEvent("FINALE_TIME_EARNED", 0.f, parameters);
}

// A level cleared without any of the three boosters sends nothing, so a missing event stands for
// "none used". The indices follow the order in which the store returns the counts: plus three,
// UFO, turtle.
void FacebookManager::SendAppeventBoosterUseHistory(int level) {
    const LocalDataManager* local = LocalDataManager::Instance();
    if (!local) return;
    const std::array<int, 3> counts = local->GetStartItemUseHistory(level);
    if (AllZero(counts)) return;
    EventParameters parameters;
    parameters.Set("LEVEL_NUMBER", level);
    parameters.Set("PLUS3", counts[0]);
    parameters.Set("UFO", counts[1]);
    parameters.Set("TURTLE", counts[2]);
    parameters.Set("SUM", SumOf(counts));
    AppEventParameters::SetParam(parameters, ParamType::IS_PARTY_TIME);
    parameters.Set("IS_HARD_LEVEL", HardLevelFlag(level));
    SendAppEvent("ITEM_BOOSTER_USED_FOR_CLEAR", 0.f, parameters);
}

namespace {

// Shared by the consumed and the purchased event so that both carry the same keys. The counts are
// matched to kItemHistoryKeys by position alone, so a change in the store's order would silently
// put numbers under the wrong item.
void SendItemHistory(FacebookManager& manager, std::string_view eventName, int level,
                     const std::array<int, 5>& counts) {
    if (AllZero(counts)) return;
    EventParameters parameters;
    parameters.Set("LEVEL_NUMBER", level);
    parameters.Set("STAGE_NUMBER", StageOf(level));
    for (std::size_t item = 0; item < counts.size(); ++item)
        parameters.Set(std::string(kItemHistoryKeys[item]), counts[item]);
    parameters.Set("SUM", SumOf(counts));
    AppEventParameters::SetParam(parameters, ParamType::IS_PARTY_TIME);
    parameters.Set("IS_HARD_LEVEL", HardLevelFlag(level));
    manager.SendAppEvent(eventName, 0.f, parameters);
}

} // namespace

void FacebookManager::SendAppeventInGameItemUseHistory(int level) {
    if (const LocalDataManager* local = LocalDataManager::Instance())
        SendItemHistory(*this, "INGAME_ITEM_CONSUMED_M", level, local->GetInGameItemUseHistory(level));
}

void FacebookManager::SendAppeventInGameItemPurchaseHistory(int level) {
    if (const LocalDataManager* local = LocalDataManager::Instance())
        SendItemHistory(*this, "INGAME_ITEM_PURCHASED_M", level, local->GetInGameItemPurchaseHistory(level));
}

// Six texts of one type are passed on unchanged. The compiler cannot notice two swapped arguments,
// so callers must keep the order: use before buy, for clicked, checked and the remaining group.
void FacebookManager::SendAppEventStartItem(std::string_view useC, std::string_view buyC, std::string_view useCh,
                                            std::string_view buyCh, std::string_view useETC, std::string_view buyETC) {
    EventParameters parameters;
    parameters.Set("INDUCEMENT_USE_CLICKED", std::string(useC));
    parameters.Set("INDUCEMENT_BUY_CLICKED", std::string(buyC));
    parameters.Set("INDUCEMENT_USE_CHECKED", std::string(useCh));
    parameters.Set("INDUCEMENT_BUY_CHECKED", std::string(buyCh));
    parameters.Set("INDUCEMENT_USE_ETC_CHECKED", std::string(useETC));
    parameters.Set("INDUCEMENT_BUY_ETC_CHECKED", std::string(buyETC));
    SendAppEvent("START_ITEM_USE_INDUCEMENT_M_2", 0.f, parameters);
}

// The four totals run from bronze to crystal in the signature but are written from crystal to
// bronze below, so match them by name. Without a user record nothing is sent, since coins,
// payments and install age come from it.
void FacebookManager::SendAppEventCrystalComplete(int currentLevel, int totalBronze, int totalSilver, int totalGold,
                                                  int totalCrystal, std::string_view rewardType,
                                                  std::string_view rewardSpecific, std::string_view accessedBy) {
    constexpr std::string_view kEvent = "CRYSTAL_TROPHY_COMPLETED_M";
    const UserInfo_Jons* user = UserRecordFor(kEvent);
    if (!user) return;

    EventParameters parameters;
    AddPlayerUID(parameters);
    parameters.Set("PLAYER_HVUID", AppEventParameters::GetPlayerUID());
    parameters.Set("CRYSTAL_TROPHY_LEVEL_INFO", currentLevel);
    parameters.Set("CRYSTAL_TROPHY_LEVEL_SUM", totalCrystal);
    parameters.Set("GOLD_TROPHY_LEVEL_SUM", totalGold);
    parameters.Set("SILVER_TROPHY_LEVEL_SUM", totalSilver);
    parameters.Set("BRONZE_TROPHY_LEVEL_SUM", totalBronze);
    parameters.Set("CRYSTAL_TROPHY_REWARD_TYPE", std::string(rewardType));
    parameters.Set("CRYSTAL_TROPHY_TYPE_SPECIFIC", std::string(rewardSpecific));
    parameters.Set("ACCESSED_BY", std::string(accessedBy));
    // The record's payments: the network manager's own copy is never filled during a run.
    parameters.Set("DID_PLAYER_EVER_PAY", YesNo(user->pay_count != 0));
    parameters.Set("SESSION_COUNT_PLAY", GameGlobalData::sessionPlayCount);
    parameters.Set("PLAYER_DAYS_SINCE_INSTALL", user->reg_since_ago);
    parameters.Set("PLAYER_LIFE_BALANCE_BEFORE_EVENT", GameUtils::GetAppEventCurrentLife());
    parameters.Set("TIME_STAMP_DAY", GameUtils::GetAppEventNowDayOfWeek());
    parameters.Set("TIME_STAMP_TIME_IN_A_DAY", GameUtils::GetAppEventNowTime());
    parameters.Set("PLAYER_LEVEL_HIGHEST_PLAYABLE", GameUtils::GetAppEventHighestLevel());
    parameters.Set("PLAYER_STAGE_HIGHEST_PLAYABLE", GameUtils::GetAppEventHighestStage());
    parameters.Set("PLAYER_COIN_BALANCE_BEFORE_EVENT", user->coin);
    parameters.Set("PLAYER_HOURS_SINCE_LAST_SESSION_END", GameUtils::GetPlayerHoursSinceLastSession());
    parameters.Set("PLAYER_DAYS_SINCE_LAST_SESSION_END", GameUtils::GetPlayerDaysSinceLastSession());
    SendAppEvent(kEvent, 0.f, parameters);
}

void FacebookManager::SendAppEventQuestClearLevelSuccess(std::string_view qid, int order) {
    EventParameters parameters;
    parameters.Set("QUEST_QID", std::string(qid));
    parameters.Set("QUEST_ORDER", order);
    parameters.Set("QUEST_LEVEL_INFO", GameGlobalData::NowPlayLevel);
    SendAppEvent("QUEST_INFO_LEVEL_SUCCESS_M", 0.f, parameters);
}

// The level goes out as text here, "45" for level 45, while the level-success event sends its
// level as an integer.
void FacebookManager::SendAppEventQuestProcessSlide_B(ComtinuePopup::CLICK_INFO clickInfo) {
    EventParameters parameters;
    parameters.Set("QUEST_PROCESS_LEVEL_INFO", std::to_string(GameGlobalData::NowPlayLevel));
    parameters.Set("CLICK_INFO", std::string(ComtinuePopup::ClickInfoName(clickInfo)));
    SendAppEvent("QUEST_PROCESS_SLIDE_A_M", 0.f, parameters);
}

// Needs the user record for the medal total and sends nothing without it. The earned amount is
// both a parameter and the value to sum.
void FacebookManager::SendMedalPointEarned(int earned, std::string_view location) {
    constexpr std::string_view kEvent = "MEDAL_POINT_EARNED_M";
    const UserInfo_Jons* user = UserRecordFor(kEvent);
    if (!user) return;

    EventParameters parameters;
    for (ParamType type : {ParamType::PLAYER_UID, ParamType::DID_PLAYER_EVER_PAY, ParamType::PLAYER_LOGGED_IN_AS,
                           ParamType::PLAYER_COIN_BALANCE_BEFORE_EVENT})
        AppEventParameters::SetParam(parameters, type);
    parameters.Set("PLAYER_LEVEL_HIGHEST_PLAYABLE", GameUtils::GetAppEventHighestLevel());
    AppEventParameters::SetParam(parameters, ParamType::TIME_STAMP_DAY);
    AppEventParameters::SetParam(parameters, ParamType::TIME_STAMP_TIME_IN_A_DAY);
    parameters.Set("MEDAL_POINT_AMOUNT", earned);
    AppEventParameters::SetParam(parameters, ParamType::PLAYER_WHICH_LEAGUE);
    AppEventParameters::SetParam(parameters, ParamType::IS_TBOX_BUFF_ON);
    const std::int64_t total = user->league_honor_point;
    // The key wants the balance before the award. For "Quest" the record's total is taken as it
    // is; elsewhere it is taken to include the award already. A total of 120 with 20 earned gives
    // 120 for "Quest" and 100 otherwise. The subtraction runs in 64 bits and is clamped
    // afterwards.
    parameters.Set("PLAYER_MEDAL_BALANCE_BEFORE_EVENT", ClampToInt(location == "Quest" ? total : total - earned));
    parameters.Set("EARNED_BY", std::string(location));
    SendAppEvent(kEvent, static_cast<float>(earned), parameters);
}

void FacebookManager::SendAppEventTreasureLevelStart(int level, bool isRestry, bool is3move, bool isUfo,
                                                     bool isTurtle) {
    EventParameters parameters;
    AddPlayerUID(parameters);
    parameters.Set("TREASUREHUNT_LEVEL_NUMBER", level);
    AddShortPlatformBlock(parameters);
    const LifeManager* life = LifeManager::Instance();
    std::vector<std::string> used;
    if (is3move) used.emplace_back("3 MOVE");
    if (isUfo) used.emplace_back("UFO");
    // A running turtle buff changes the label, so a turtle from the buff is reported apart from
    // one the player chose. Without a life manager it counts as an ordinary one.
    if (isTurtle) used.emplace_back(life && life->isTurtleBuff == 1 ? "FREE TURTLE" : "TURTLE");
    std::string usedText;
    // The separator goes in only once some text exists: 3 moves and a UFO give "3 MOVE / UFO". No
    // item at all gives "NONE" below.
    for (const std::string& name : used) usedText += (usedText.empty() ? "" : " / ") + name;
    parameters.Set("START_ITEM_USED_TYPE", usedText.empty() ? std::string("NONE") : usedText);
    // Free life is sent as the number 9999, so this key stays numeric here, unlike in
    // AddLifeBlock. Without a life manager it is 0.
    parameters.Set("PLAYER_LIFE_REMAINS", life ? (life->isFreeLife == 1 ? 9999 : life->life) : 0);
    const LocalDataManager* local = LocalDataManager::Instance();
    parameters.Set("PREVIOUSLY_PLAYED_COUNT", local ? local->GetTreasureLevelPlayCount(level) : 0);
    parameters.Set("PREVIOUSLY_FAIL_COUNT", local ? local->GetTreasureLevelFailCount(level) : 0);
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    parameters.Set("PLAYER_DAYS_SINCE_INSTALL", user ? user->reg_since_ago : 0);
    parameters.Set("PLAYER_DAYS_SINCE_LAST_LOGIN", user ? user->last_login_since_ago : 0);
    parameters.Set("DID_PLAYER_EVER_PAY", YesNo(user && user->pay_count >= 1));
    parameters.Set("WAS_IT_RETRY", YesNo(isRestry));
    parameters.Set("PLAYER_LEVEL", TopLevel());
    AppEventParameters::SetParam(parameters, ParamType::TIME_STAMP_DAY);
    SendAppEvent("TREASUREHUNT_LEVEL_STARTED_M", 0.f, parameters);
}

// The item text and the continue flag both come from global counters of the current play, so this
// must run before they are reset for another level.
void FacebookManager::SendAppEventTreasureLevelClear(int level, int moves) {
    EventParameters parameters;
    AddPlayerUID(parameters);
    parameters.Set("TREASUREHUNT_LEVEL_NUMBER", level);
    const LocalDataManager* local = LocalDataManager::Instance();
    parameters.Set("PREVIOUSLY_PLAYED_COUNT", local ? local->GetTreasureLevelPlayCount(level) : 0);
    parameters.Set("NUMBER_OF_MOVES_LEFT", moves);
    parameters.Set("INGAME_ITEM_USED_TYPE", TreasureItemUseText());
    parameters.Set("DID_PLAYER_CONTINUE", std::string(GameGlobalData::move5ItemCount > 0 ? "YES" : "NO"));
    parameters.Set("PLAYER_LEVEL", TopLevel());
    AddTimeStampBlock(parameters);
    SendAppEvent("TREASUREHUNT_LEVEL_CLEARED_M", 0.f, parameters);
}

void FacebookManager::SendAppEventTreasureLevelFail(int level, int moves, int resultReason, bool isQuit) {
    EventParameters parameters;
    AddPlayerUID(parameters);
    parameters.Set("TREASUREHUNT_LEVEL_NUMBER", level);
    parameters.Set("LEVEL_OBJECTIVE_LEFT", 0);
    parameters.Set("NUMBER_OF_MOVES_LEFT", moves);
    parameters.Set("INGAME_ITEM_USED_TYPE", TreasureItemUseText());
    parameters.Set("DID_PLAYER_CONTINUE", std::string(GameGlobalData::move5ItemCount > 0 ? "YES" : "NO"));
    // Reasons 1 and 2 mean the level ended by itself. Reason 3 means the player left it, and
    // isQuit separates leaving for good from leaving to retry. For other reasons the key is left
    // out.
    if (resultReason == 1 || resultReason == 2) parameters.Set("DID_PLAYER_QUIT", std::string("NO"));
    else if (resultReason == 3) parameters.Set("DID_PLAYER_QUIT", std::string(isQuit ? "YES" : "YES-Retry"));
    parameters.Set("PLAYTIME_IN_SECONDS", PlaySeconds());
    parameters.Set("PLAYER_LEVEL", TopLevel());
    AddTimeStampBlock(parameters);
    SendAppEvent("TREASUREHUNT_LEVEL_FAILED_M", 0.f, parameters);
}

// Lists the items used with their counts. Two punch guns and one move pack give "Punch_Gun 2 /
// +5Moves 1"; the move pack alone gives "5Moves 1"; no use at all gives "NONE".
std::string FacebookManager::TreasureItemUseText() {
    struct Use {
        const char* label;
        int count;
    };
    const Use uses[] = {{"Punch_Gun ", GameGlobalData::quest_punchgun_use},
                        {"Sand_Shovel ", GameGlobalData::quest_sandshovel_use},
                        {"Cross_Dart ", GameGlobalData::quest_crossdart_use},
                        {"Net_Gun ", GameGlobalData::quest_netgun_use},
                        {"Scissors ", GameGlobalData::quest_scissors_use},
                        {"+5Moves ", GameGlobalData::move5ItemCount}};
    // The position of the move pack in the table above. Adding or moving rows requires changing it
    // too, or the special label goes to the wrong item.
    constexpr std::size_t kMovePack = 5;
    std::string text;
    for (std::size_t index = 0; index < std::size(uses); ++index) {
        if (uses[index].count <= 0) continue;
        // The move pack loses its plus sign when it leads the text.
        const bool first = text.empty();
        if (!first) text += " / ";
        text += first && index == kMovePack ? "5Moves " : uses[index].label;
        text += std::to_string(uses[index].count);
    }
    return text.empty() ? std::string("NONE") : text;
}

// Only works out the names; keeping a milestone to a single send is left to
// AppsFlyerRetentionEvent. Level 30 gives "hv_stage_complete_2", level 31 gives nothing, and level
// 45 gives a second name for a payer.
std::vector<std::string> FacebookManager::RetentionMilestones(int level, bool isPayer) {
    if (level == 1) return {"hv_level_achieved_1"};
    if (level == 5) return {"hv_level_achieved_5"};
    // The test for 0 and below is needed because 0 % 15 is 0 as well, which would otherwise report
    // a stage 0.
    if (level <= 0 || level % 15 != 0) return {};
    std::vector<std::string> names{"hv_stage_complete_" + std::to_string(level / 15)};
    if (level == 45 && isPayer) names.emplace_back("hv_stage_complete_3_payer");
    return names;
}

void FacebookManager::AppsFlyerRetentionEvent(std::string_view name) {
    LocalDataManager* local = LocalDataManager::Instance();
    // Without the store the milestone could not be kept to once, so it waits for the next run.
    if (!local || local->GetAttributionEventLog(name) == 1) return;
    // Stored first: a send that fails or crashes never repeats the milestone.
    local->SetAttributionEventLog(name);
    // The milestone is already marked at this point, so without the event manager it is dropped
    // and later calls return early.
    if (AppEventManager* facade = AppEventManager::Instance())
        facade->LogAdTrackerEvent(name, std::nullopt, true, true);
}
