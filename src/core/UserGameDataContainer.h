#pragma once
// The run's server state as the game-init reply brings it. UserGameDataToSave is the part
// the device keeps in the state cache "gameinit.z"; UserGameDataContainer adds what only the
// reply carries. GameDataManager owns the one instance; NetworkManager's views read it.
//
// A new saved field goes into the field list below at its place in the cache's key order.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/GameConstant.h"
#include "core/records/AdRecords.h"
#include "core/records/CoinSaleRecords.h"
#include "core/records/EventSaleRecords.h"
#include "core/records/GameInitRecords.h"
#include "core/records/HardLevelRecords.h"
#include "core/records/ItemRecords.h"
#include "core/records/LeagueRecords.h"
#include "core/records/LevelRankingRecords.h"
#include "core/records/LevelRecords.h"
#include "core/records/MessageInfo_Json.h"
#include "core/records/NoticeInfo_Json.h"
#include "core/records/OneClearInfo_Json.h"
#include "core/records/OptimoveRecords.h"
#include "core/records/PopupList_Json.h"
#include "core/records/QuestRecords.h"
#include "core/records/ReplyRecords.h"
#include "core/records/ShopRecords.h"
#include "core/records/TreasureRecords.h"
#include "core/records/TutorialRecords.h"
#include "engine/FileSystem.h"
#include "engine/Json.h"

class LocalDataManager;

// Saved fields in the cache's key order.
#define USER_GAME_DATA_TO_SAVE_FIELDS                                                                                \
    myItemList, appevent_daily_status, userInfo, gameOptionList, optionList, tutorialList, questProcessList,         \
        questBasicInfo, questExtraInfo, shopInfo, packageList, itemList, lifeList, coinList, receiveHWShareReward,   \
        friendsList, tooltipList, hintorderList, tboxGameRankList, subTboxGameList, tboxRewardList, tboxRemainTime,  \
        tboxID, ADList, ADRewardList, adRewardTable, ad_life_available_cnt, ad_booster_available_cnt,                \
        ad_coin_available_cnt, ad_game_play_available_cnt, ad_game_quit_available_cnt,                               \
        ad_honor_double_available_cnt, ad_game_fail_tbox_available_cnt, ad_game_booster_available_cnt,               \
        ad_game_continue_success_available_cnt, ad_game_continue_fail_available_cnt, ev_labor_expose_list,           \
        ev_labor_purchase_list, ev_labor_expose_info, oneClearInfo, oneClearRewardInfo, notice, hardLevelList,       \
        coinSaleList, coinSaleInfo, popupList, logTutorial, welcomeback, ad_game_fail_available_cnt, starPointList,  \
        newLevelsInfo, MaxLevelData

struct UserGameDataToSave {
    std::string appevent_daily_status;   // "1" asks for the daily player-state event
    UserInfo_Jons userInfo;              // the player's user record
    std::vector<GameOptionInfo_List> gameOptionList;
    std::vector<OptionInfo_List> optionList;   // server options, applied by GameDataManager
    std::vector<TutorialInfo_Json> tutorialList;
    // The quest board; each part absent (written as null) when the server sent none.
    std::optional<std::vector<QuestInfo_Json>> questProcessList;
    std::optional<QuestBasicInfo_Json> questBasicInfo;
    std::optional<QuestExtraInfo_Json> questExtraInfo;
    ShopList shopInfo;
    std::vector<PackageList_Json> packageList;
    std::vector<ItemList_Json> itemList;   // item catalogue with coin prices
    std::vector<LifList_json> lifeList;
    std::vector<CoinList_Json> coinList;
    int receiveHWShareReward = 0;   // the share reward was already received
    std::vector<UserInfo_Jons> friendsList;
    std::vector<ToolTipInfo_Json> tooltipList;
    std::vector<HintInfo_Json> hintorderList;
    std::vector<tBoxGameInfo_Json> tboxGameRankList;
    std::vector<tBoxSubGameInfo_Json> subTboxGameList;
    std::vector<TreasureRewardsInfo> tboxRewardList;
    int tboxRemainTime = 0;   // seconds
    int tboxID = 0;           // current treasure-box event
    std::vector<ADList_Json> ADList;
    std::vector<AdReward_Json> ADRewardList;
    std::vector<AdRewardTable_Json> adRewardTable;
    // Rewarded-ad views left, by placement.
    int ad_life_available_cnt = 0;
    int ad_booster_available_cnt = 0;
    int ad_coin_available_cnt = 0;
    int ad_game_play_available_cnt = 0;
    int ad_game_quit_available_cnt = 0;
    int ad_honor_double_available_cnt = 0;
    int ad_game_fail_tbox_available_cnt = 0;
    int ad_game_booster_available_cnt = 0;   // handed to the start-booster offer after each load
    int ad_game_continue_success_available_cnt = 0;
    int ad_game_continue_fail_available_cnt = 0;
    std::vector<PackageList_Json> ev_labor_expose_list;
    std::vector<EventSalePurchasedInfo> ev_labor_purchase_list;
    EventSaleExposeInfo ev_labor_expose_info;
    OneClearInfo_Json oneClearInfo;
    std::vector<OneClearStepReward_Json> oneClearRewardInfo;
    std::vector<NoticeInfo_Json> notice;
    std::vector<HardLevelInfo> hardLevelList;
    std::vector<CoinSaleList_Json> coinSaleList;
    CoinSaleInfo_Json coinSaleInfo;
    std::vector<PopupList_Json> popupList;
    std::vector<TutorialFlag> logTutorial;   // source of dicFlag
    Network::contents::Respnse_Welcomeback welcomeback;
    int ad_game_fail_available_cnt = 0;
    std::vector<int> starPointList;   // trophies per level, index level - 1
    NewGameLevelDataContainer newLevelsInfo;   // merged into the level data, then emptied
    int MaxLevelData = 0;                      // the playable maximum from "MAX_LEVEL"

    DORVANE_RECORD(UserGameDataToSave, USER_GAME_DATA_TO_SAVE_FIELDS)

    // The inventory arrives as the top-level "myItemList" and is saved there (and again
    // inside "userInfo"), but in memory there is one list, the user record's: every grant
    // and "user_item" reply changes that one. Call after each read; later calls do nothing.
    void ShareItemList();

    // The saved part as the cache writes it, with the user record's inventory under both keys.
    engine::Json ToSavedJson() const;

    // The cache text: a one-element array holding {"success": true, "result": <saved part>},
    // the shape of a game-init reply, so one reader takes both.
    std::string ToSavedText() const;

    // Writes the cache text compressed (block size 1), atomically: on failure the previous
    // file stays as it was.
    engine::FileStatus SaveToTextFile(const std::string& path) const;

protected:
    // The top-level inventory as read; empty once ShareItemList has handed it over.
    std::vector<MyItem_Json> myItemList;

private:
    bool itemListShared_ = false;
};

#define USER_GAME_DATA_CONTAINER_FIELDS                                                                         \
    USER_GAME_DATA_TO_SAVE_FIELDS, gameLevelRankingList, messageInfo, leagueInfo, leagueHonorPointInfo,        \
        leagueRewardInfo, leagueResultInfo, ev_optimove_expose_info, ev_optimove_expose_list

struct UserGameDataContainer : UserGameDataToSave {
    // From the server reply only; an offline start has these empty.
    std::vector<GameRankList> gameLevelRankingList;   // seeds the level-ranking cache
    std::vector<MessageInfo_Json> messageInfo;
    LeaguInfo_Json leagueInfo;
    std::vector<LeagueHonorInfo_Json> leagueHonorPointInfo;
    std::vector<LeagueRewardInfo_Json> leagueRewardInfo;
    std::vector<LeagueResultInfo_Json> leagueResultInfo;
    OptimoveExposeInfo ev_optimove_expose_info;
    std::vector<PackageList_Json> ev_optimove_expose_list;

    // Tutorial flags by type; never in JSON, rebuilt by ParseFlag.
    std::map<GameConstant::FlagType, int> dicFlag;

    DORVANE_RECORD(UserGameDataContainer, USER_GAME_DATA_CONTAINER_FIELDS)

    // Rebuilds dicFlag from logTutorial: types 0 to 4 only, the first entry of a type wins.
    void ParseFlag();

    // The post-processing after each load, run by GameDataManager::SetAllGameData after
    // the option dictionary is filled and before the server options are applied.
    void UpdateAfterInitialization();

    // The game options and their fallbacks. A value that is not a number gives the
    // option's fallback, or leaves the field as it is where it has none, with a warning.
    void ApplyGameOptions() const;

    // A coin grant the analytics report as earned.
    struct CoinEarned {
        int coins = 0;
        std::string_view source;
        bool operator==(const CoinEarned&) const = default;
    };
    static constexpr std::string_view kInitialCoinSource = "Initial Coin for New Player";
    static constexpr std::string_view kFacebookLoginSource = "Facebook Login Reward";
    static constexpr int kInitialCoins = 30;

    // The first-coin grants this load reports, each at most once per device: the new
    // player's coins, and the social-login reward. Records them on the device.
    static std::vector<CoinEarned> TakeFirstCoinGrants(const UserInfo_Jons& user, bool isFBLogin,
                                                       LocalDataManager& device);
};

// One item of a game-init reply array; the reader takes item 0's result.
struct NewItems {
    bool success = false;
    UserGameDataContainer result;
    DORVANE_RECORD(NewItems, success, result)
};

// The cache's item: the same shape, with only the saved part as its result.
struct ItemsToSaveFile {
    bool success = true;
    engine::Json result;   // UserGameDataToSave::ToSavedJson
    DORVANE_RECORD(ItemsToSaveFile, success, result)
};
