#pragma once
// Flags, counters and small values kept only on this device, one accessor pair per key.
// Nothing is held in memory: every accessor goes straight to the device store, so a write
// is seen by the next read and survives the run.
//
// Conventions: flags are ints; a setter without a value writes 1 and an Init… writes 0.
// Counters read (default 0 unless noted) and write the value plus one. Numbers in keys are
// plain decimal. Per-day keys end in today's local day of the year (1 to 366); treasure keys
// carry the current treasure-box event (NetworkManager::tboxID).
//
// Per-day values also carry the year they were written in (the key has only the day), so
// a flag set on a day reads as unset on the same day of another year. A value without a
// year, written by an older build, reads as unset as well: at worst the thing runs once
// more that day, where a stale "set" would hold it back on that day every year.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/GameConstant.h"
#include "core/records/GameVariables.h"
#include "core/Singleton.h"
#include "engine/FileSystem.h"

class LocalDataManager : public Singleton<LocalDataManager> {
public:
    static constexpr std::string_view KEY_START_ITEM_HISTORY = "START_ITEM_USE_HISTORY_";
    static constexpr std::string_view KEY_INGAME_ITEM_HISTORY = "INGAME_ITEM_USE_HISTORY_";
    static constexpr std::string_view KEY_INGAME_ITEM_PURCHASE_HISTORY = "INGAME_ITEM_PURCHASE_HISTORY_";
    static constexpr std::string_view KEY_BUYING_MOVE5_HISTORY = "BUYING_MOVE5_HISTORY_";
    static constexpr std::string_view kCostumeInfoFile = "costumeInfo.json";

    // ---- identity, options and network settings ----
    std::string GetHVUID() const { return Text("hv_uid", GameConstant::EMPTY_HV_UID); }
    void SetHVUID(std::string_view id) { PutText("hv_uid", id); }
    std::string GetCountryCode() const { return Text(GameConstant::KEY_COUNTRY); }
    void SetCountryCode(std::string_view code) { PutText(GameConstant::KEY_COUNTRY, code); }
    // Sound and hint switches: 0 on, 1 off.
    int GetBgmData() const { return Int("BGMData"); }
    void SetBgmData(int value) { Put("BGMData", value); }
    int GetEffectData() const { return Int("EffectData"); }
    void SetEffectData(int value) { Put("EffectData", value); }
    int GetHintData() const { return Int("HintData"); }
    void SetHintData(int value) { Put("HintData", value); }
    // Whole seconds.
    int GetTimeout() const {
        return Int(GameConstant::OPTION_ID_TIMEOUT, static_cast<int>(GameConstant::NETWORK_DEFAULT_TIMEOUT));
    }
    void SetTimeout(int value) { Put(GameConstant::OPTION_ID_TIMEOUT, value); }
    int GetConnectionTimeout() const {
        return Int(GameConstant::OPTION_ID_CONNECTION_TIMEOUT,
                   static_cast<int>(GameConstant::NETWORK_DEFAULT_CONNECTION_TIMEOUT));
    }
    void SetConnectionTimeout(int value) { Put(GameConstant::OPTION_ID_CONNECTION_TIMEOUT, value); }
    int GetIosPushAsked() const { return Int("IOS_PUSH_ASKED"); }
    void SetIosPushAsked() { Mark("IOS_PUSH_ASKED"); }

    // ---- install, progress and return ----
    int GetFirstPlayData() const { return Int("FirstPlay"); }
    void SetFirstPlayData() { Mark("FirstPlay"); }
    std::string GetFirstInstallTime() const { return Text("InstallTime"); }
    void SetFirstInstallTime(std::string_view text) { PutText("InstallTime", text); }
    // The current UTC time as packed date-time text (PackedDateTime).
    std::string GetLastSessionTime() const { return Text("LastSessionTime"); }
    void SetLastSessionTime();
    int GetRegSinceAgo() const { return Int("RegSinceAgo"); }
    void SetRegSinceAgo();   // from the user record's reg_since_ago
    int GetGameLevel() const { return Int("gamelevel"); }
    void SetGameLevel(int level) { Put("gamelevel", level); }
    int GetLocalNowLevel() const { return Int("NowPlayLevel"); }
    void SetLocalNowLevel(int level) { Put("NowPlayLevel", level); }
    // The highest coin-pack or package id bought on this device (the coin shops raise it).
    int GetCID() const { return Int("CID"); }
    void SetCID(int id) { Put("CID", id); }
    int GetLocalNowLevelFailCount() const { return Int("NowPlayLevelFailCount"); }
    void SetLocalNowLevelFailCount() { Advance("NowPlayLevelFailCount"); }
    void InitLocalNowLevelFailCount() { Unmark("NowPlayLevelFailCount"); }
    int GetFirstTitleShow() const { return Int("firstTitleShow"); }
    void SetFirstTitleShow(int value) { Put("firstTitleShow", value); }
    int GetFirstSessionLogin() const { return Int("firstSessionLogin"); }
    void SetFirstSessionLogin(int value) { Put("firstSessionLogin", value); }
    int getAppEventFirstLaunchFunnel() const { return Int("FirstAppEvnet"); }
    void SetAppEventFirstLaunchFunnel() { Mark("FirstAppEvnet"); }
    int GetFirst4Hours() const { return Int("4HoursPush"); }
    void SetFirst4Hours() { Mark("4HoursPush"); }
    std::string GetDT4HourAfterInstall() const { return Text("4HoursPush_DT"); }
    void SetDT4HourAfterInstall(std::string_view text) { PutText("4HoursPush_DT", text); }
    int GetFirstCoin() const { return Int("First_coin"); }
    void SetFirstCoin() { Mark("First_coin"); }
    int GetFirstFBCoin() const { return Int("First_coinfb"); }
    void SetFirstFBCoin() { Mark("First_coinfb"); }
    // The package id of the last store purchase, for the purchase report.
    int GetPurchaseReportPackage() const { return Int("PID"); }
    void SetPurchaseReportPackage(int pid) { Put("PID", pid); }

    // ---- once a day ----
    int GetOneDayFBData() const { return Today("FBOneDay"); }
    void SetOneDayFBData() { PutToday("FBOneDay", 1); }
    void InitOneDayFBData() { PutToday("FBOneDay", 0); }
    int GetOneDayLeagueData() const { return Today("LeagueOneDay"); }
    void SetOneDayLeagueData() { PutToday("LeagueOneDay", 1); }
    void InitOneDayLeagueData() { PutToday("LeagueOneDay", 0); }
    int GetOneDaySPData() const { return Today("SPOneDay"); }
    void SetOneDaySPData() { PutToday("SPOneDay", 1); }
    void InitOneDaySPData() { PutToday("SPOneDay", 0); }
    int GetOneDayTreasureOpenData() const { return Today("TreasureOpen"); }
    void SetOneDayTreasureOpenData() { PutToday("TreasureOpen", 1); }
    int GetOneDayOneClearShowFlag() const { return Today("OneClearPopup"); }
    void SetOneDayOneClearShowFlag() { PutToday("OneClearPopup", 1); }
    int GetOneDaySTM() const { return Today("MirelSTM"); }
    void SetOneDaySTM() { PutToday("MirelSTM", 1); }
    int GetOneDayGachaPush() const { return Today("ONE_DAY_GACHA_PUSH"); }
    void SetOneDayGachaPush() { PutToday("ONE_DAY_GACHA_PUSH", 1); }
    int GetOneDayQuestPush() const { return Today("ONE_DAY_QUEST_PUSH"); }
    void SetOneDayQuestPush() { PutToday("ONE_DAY_QUEST_PUSH", 1); }
    int GetOneDayQuestData() const { return Today("QuestOneDay"); }
    void SetOneDayQuestData() { PutToday("QuestOneDay", 1); }
    int GetClaimQuestOneNumber() const { return Today("QUEST_NUMONE"); }   // quests claimed today
    // Mission notification stamps "STM_PUSH_{index}_{day}": UTC seconds of the write; a
    // stamp from another year reads as 0.
    int GetOneDaySTMPush(int index) const;
    void SetOneDaySTMPush(int index);
    void RemoveOneDaySTMPush(int index);

    // ---- treasure-box mode, under the current event ----
    int GetTreasureLevelPlayCount(int level) const { return Int(TreasureKey("treasure_start_", level)); }
    void SetTreasureLevelPlayCount(int level) { Advance(TreasureKey("treasure_start_", level)); }
    int GetTreasureLevelFailCount(int level) const { return Int(TreasureKey("treasure_fail_", level)); }
    void SetTreasureLevelFailCount(int level) { Advance(TreasureKey("treasure_fail_", level)); }
    int GetTresureOpenAni() const;
    void SetTresureOpenAni();
    // What the next view of the level's treasure tutorial reports: 1, 2, 3, ...
    int GetTreasureTutoInfo(int level) const { return Int(TreasureKey("viewTreasureInfo", level), 1); }
    void SetTreasureTutoInfo(int level) { Advance(TreasureKey("viewTreasureInfo", level), 1); }
    // Deletes the play and fail counters of treasure levels 1 to 10.
    void ResetTreasureData();

    // ---- tutorials, first-time offers and one-time markers ----
    int GetQuestTutoStart() const { return Int("Quest_tuto_start"); }
    void SetQuestTutoStart() { Mark("Quest_tuto_start"); }
    int GetQuestShow(std::string_view qid) const { return Int(std::string(qid) + "QU"); }
    void SetQuestShow(std::string_view qid) { Mark(std::string(qid) + "QU"); }
    int GetDailyTutorial() const { return Int("Daily_tuto"); }
    void SetDailyTutorial() { Mark("Daily_tuto"); }
    bool GetFirstZeroLifeEarned() const { return Int("FirstZeroLife") == 1; }
    void SetFirstZeroLifeEarned() { Mark("FirstZeroLife"); }
    bool GetFirstFreeMoveEarned() const { return Int("free_move") == 1; }
    void SetFirstFreeMoveEarned() { Mark("free_move"); }
    int GetFreeLifeUp() const { return Int("FreeLifeUp"); }
    void SetFreeLifeUp(int value) { Put("FreeLifeUp", value); }
    int GetFanPageClickInfo() const { return Int("FanPageClickInfo"); }
    void SetFanPageClickInfo() { Mark("FanPageClickInfo"); }
    bool IsEverShowShareIntroPopup() const { return Int("EverShowShareIntroPopup") != 0; }
    void SetEverShowShareIntroPopup() { Mark("EverShowShareIntroPopup"); }
    // Stores nothing: true while the server says the share reward was not received.
    bool IsAbleToClaimShareReward() const;

    // ---- leagues, review and start-up popups ----
    int GetBeginnerEndLevel() const { return Int("BeginnerLeagueEndLevel"); }
    void SetBeginnerEndLevel(int value) { Put("BeginnerLeagueEndLevel", value); }
    // Times the league result popup showed that move between two tiers.
    int LoadLeagueRankUp(int currentTier, int newTier) const { return Int(TierKey("LEAGUE_UP_", currentTier, newTier)); }
    void SaveLeagueRankUp(int currentTier, int newTier, int value) {
        Put(TierKey("LEAGUE_UP_", currentTier, newTier), value);
    }
    int LoadLeagueRankDown(int currentTier, int newTier) const {
        return Int(TierKey("LEAGUE_DOWN_", currentTier, newTier));
    }
    void SaveLeagueRankDown(int currentTier, int newTier, int value) {
        Put(TierKey("LEAGUE_DOWN_", currentTier, newTier), value);
    }
    int LoadLeagueRankStay(int currentTier, int newTier) const {
        return Int(TierKey("LEAGUE_STAY_", currentTier, newTier));
    }
    void SaveLeagueRankStay(int currentTier, int newTier, int value) {
        Put(TierKey("LEAGUE_STAY_", currentTier, newTier), value);
    }
    int GetWriteReviewState() const {
        return Int(GameConstant::REVIEW_WRITE_STATE, GameConstant::REVIEW_STATE_NOT_REACH_LEVEL);
    }
    void SetWriteReviewState(int value) { Put(GameConstant::REVIEW_WRITE_STATE, value); }
    int GetLastPlayDay() const { return Int(GameConstant::POPUP_LAST_PLAY_DAY); }
    void SetLastPlayDay(int daySince) { Put(GameConstant::POPUP_LAST_PLAY_DAY, daySince); }
    int GetTodayLastSessionNumber() const { return Int(GameConstant::POPUP_TODAY_SESSION); }
    void SetTodayLastSessionNumber(int number) { Put(GameConstant::POPUP_TODAY_SESSION, number); }
    std::string GetPopupViewCountJson() const { return Text(GameConstant::POPUP_VIEW_COUNT); }
    void SetPopupViewCountJson(std::string_view json) { PutText(GameConstant::POPUP_VIEW_COUNT, json); }

    // ---- quests and analytics markers ----
    int GetClaimQuestNumber() const { return Int("QUEST_NUM"); }
    void SetClaimedQuestNumber();   // also today's "QUEST_NUMONE"
    int GetFBQuestAppEventLog(std::string_view key) const { return Int(key); }
    void SetFBQuestAppEventLog(std::string_view key) { Mark(key); }
    int GetAttributionEventLog(std::string_view name) const { return Int(name); }
    void SetAttributionEventLog(std::string_view name) { Mark(name); }
    void SetAdSourceData(std::string_view mediaSource, std::string_view isOrganic, std::string_view adCampaign);
    // "ad_media_source", "ad_is_organic", "ad_campaign", in that order.
    std::vector<std::pair<std::string, std::string>> GetAdSourceData() const;
    bool GetIsPayer() const { return Int("AppEventIsPayer") == 1; }
    void SetIsPayer(bool isPayer) { Put("AppEventIsPayer", isPayer ? 1 : 0); }
    int GetTotalPaymentCount() const { return Int("AppEventTotalPaymentCount"); }
    void SetTotalPaymentCount(int value) { Put("AppEventTotalPaymentCount", value); }
    float GetTotalPaymentAmount() const;
    void SetTotalPaymentAmount(float value);
    int GetLastSessionGameLevel() const { return Int("AppEventtLastSessionGameLevel"); }
    void SetLastSessionGameLevel(int level) { Put("AppEventtLastSessionGameLevel", level); }
    std::string GetUserGroup() const { return Text("AppEventUserGroup"); }
    void SetUserGroup(std::string_view group) { PutText("AppEventUserGroup", group); }

    // ---- gacha and costumes ----
    int GetFreeGachaCount() const { return Int("FreeGachaCount"); }
    void SetFreeGachaCount() { Advance("FreeGachaCount"); }
    int GetGachaCount() const { return Int("GachaCount"); }
    void SetGachaCount() { Advance("GachaCount"); }
    int GetFirstCostumeMax() const { return Int("FirstCostumeMax"); }
    void SetFirstCostumeMax() { Mark("FirstCostumeMax"); }
    std::string GetExCostumeEffect() const { return Text("CostumeEffect"); }
    void SetExCostumeEffect(std::string_view text) { PutText("CostumeEffect", text); }
    int GetHaveExchangeCostume() const { return Int("CostumeChange"); }
    void SetHaveExchangeCostume() { Mark("CostumeChange"); }
    // The reward item of the costume buff now running; 0 when none.
    int GetCostumeWearItem() const { return Int("CostumeWearItem"); }
    void SetCostumeWearItem(int id);
    // The last costume-info reply, as the whole file "costumeInfo.json" in the data folder.
    engine::FileStatus SaveCostumeInfo(std::string_view jsonString);
    std::string LoadCostumeInfo() const;   // empty when it cannot be read
    bool isExistCostumeInfo() const;

    // ---- per-level item histories: counts joined by "_" ----
    // Boosters: extra 3 moves, UFO, turtle.
    std::array<int, 3> GetStartItemUseHistory(int level) const;
    void UpdateStartItemUseHistory(int level, int move3Used, int ufoUsed, int turtleUsed);
    void ClearStartItemUseHistory(int level) { Delete(LevelKey(KEY_START_ITEM_HISTORY, level)); }
    // In-level items: punch gun, shovel, cross dart, net gun, scissors. Indexes outside
    // 0 to 4 change no count.
    std::array<int, 5> GetInGameItemUseHistory(int level) const;
    void UpdateInGameItemUseHistory(int level, int index);
    void ClearInGameItemUseHistory(int level) { Delete(LevelKey(KEY_INGAME_ITEM_HISTORY, level)); }
    std::array<int, 5> GetInGameItemPurchaseHistory(int level) const;
    void UpdateInGameItemPurchaseHistory(int level, int index, int count);
    void ClearInGameItemPurchaseHistory(int level) { Delete(LevelKey(KEY_INGAME_ITEM_PURCHASE_HISTORY, level)); }
    // Purchases of 5 extra moves on a level; treasure levels count apart ("_T").
    std::string GetKeyBuyingMove5Histroy(int level, bool isTreasure) const;
    int GetBuyingMove5History(int level, bool isTreasure) const {
        return Int(GetKeyBuyingMove5Histroy(level, isTreasure));
    }
    void UpdateBuyingMove5History(int level, bool isTreasure) { Advance(GetKeyBuyingMove5Histroy(level, isTreasure)); }
    void ClearBuyingMove5History(int level, bool isTreasure) { Delete(GetKeyBuyingMove5Histroy(level, isTreasure)); }

    // ---- kept for completeness; no caller yet ----
    int GetLocalNowLevelPlayCount() const { return Int("NowPlayLevelPlayCount"); }
    void SetLocalNowLevelPlayCount() { Advance("NowPlayLevelPlayCount"); }
    void InitLocalNowLevelPlayCount() { Unmark("NowPlayLevelPlayCount"); }
    int GetLocalNowLevelTrasure() const { return Int("NowPlayLevelTrasure"); }
    void SetLocalNowLevelTrasure(int level) { Put("NowPlayLevelTrasure", level); }
    int GetLocalNowLevelPlayCountTrasure() const { return Int("NowPlayLevelPlayCountTrasure"); }
    void SetLocalNowLevelPlayCountTrasure() { Advance("NowPlayLevelPlayCountTrasure"); }
    void InitLocalNowLevelPlayCountTrasure() { Unmark("NowPlayLevelPlayCountTrasure"); }
    int GetLocalNowLevelFailCountTrasure() const { return Int("NowPlayLevelFailCountTrasure"); }
    void SetLocalNowLevelFailCountTrasure() { Advance("NowPlayLevelFailCountTrasure"); }
    void InitLocalNowLevelFailCountTrasure() { Unmark("NowPlayLevelFailCountTrasure"); }
    int GetMirelTutoStart() const { return Int("Mirel_tuto_start"); }
    void SetMirelTutoStart() { Mark("Mirel_tuto_start"); }
    int GetFirstErrorPlayData() const { return Int("errorGameInit2"); }
    void SetFirstErrorPlayData() { Mark("errorGameInit2"); }
    int GetFirstErrorPlayData2() const { return Int("errorGameInit3"); }
    void SetFirstErrorPlayData2() { Mark("errorGameInit3"); }
    int GetFailFBData() const { return Int("FBFailShow"); }
    void SetFailFBData() { Mark("FBFailShow"); }
    int GetHappyAppEventCheck(int happyID) const { return Int(LevelKey("HappyCheck", happyID)); }
    void SetHappyAppEventCheck(int happyID) { Mark(LevelKey("HappyCheck", happyID)); }
    int GetHappyAppEventTime() const { return Int("HappyEventTime"); }
    void SetHappyAppEventTime(int hours) { Put("HappyEventTime", hours); }
    int GetHappyAppEventTimeSecond(int id) const { return Int(LevelKey("HappyEventTimeSecond", id)); }
    void SetHappyAppEventTimeSecond(int id, int value) { Put(LevelKey("HappyEventTimeSecond", id), value); }
    int GetShowSheildTutorial() const { return Int("ShowSheildTutorial"); }
    void SetShowSheildTutorial() { Mark("ShowSheildTutorial"); }
    int GetShowColorPaperTutorial() const { return Int("ShowColorPaperTutorial"); }
    void SetShowColorPaperTutorial() { Mark("ShowColorPaperTutorial"); }
    int GetShowSheildColorPaperTutorial() const { return Int("ShieldPaperTutorial"); }
    void SetShowSheildColorPaperTutorial() { Mark("ShieldPaperTutorial"); }
    int GetFirstGacha() const { return Int("FirstGacha"); }
    void SetFirstGacha() { Mark("FirstGacha"); }
    int GetReviewPlayCount() const { return Int(GameConstant::REVIEW_PLAY_COUNT); }
    void SetReviewPlayCount(int count) { Put(GameConstant::REVIEW_PLAY_COUNT, count); }

    // The effect tuning, read from the built-in resources when the manager wakes (an unreadable
    // file is logged and leaves the defaults of the record).
    GameVariables var;
    static GameVariables LoadGameVariables(std::string_view resourceName = GameVariables::kResourceName);

    // Told after the managers that still write here at quit.
    int QuitOrder() const override { return 1; }

protected:
    void Awake() override;

private:
    static int Int(std::string_view key, int defaultValue = 0);
    static void Put(std::string_view key, int value);
    static std::string Text(std::string_view key, std::string_view defaultValue = {});
    static void PutText(std::string_view key, std::string_view text);
    static void Delete(std::string_view key);
    static void Mark(std::string_view key) { Put(key, 1); }
    static void Unmark(std::string_view key) { Put(key, 0); }
    // Reads with the default and writes one more (saturating).
    static void Advance(std::string_view key, int defaultValue = 0);

    // Today's value of a per-day key; 0 when it was written in another year.
    static int Today(std::string_view prefix);
    static void PutToday(std::string_view prefix, int value);

    static std::string LevelKey(std::string_view prefix, int number);
    static std::string TierKey(std::string_view prefix, int currentTier, int newTier);
    static int TreasureEventId();
    static std::string TreasureKey(std::string_view prefix, int level);   // prefix + event + "_" + level
    static std::string STMPushKey(int index);
    static engine::FileSystem::path CostumeInfoPath();
};
