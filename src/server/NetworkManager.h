#pragma once
// The game's server facade. It holds the request settings, the run's flags and the latest
// replies of single commands; the server state itself (user record, lists, treasure and
// share state) belongs to GameDataManager's record, and the views below read and change
// it there, so a reply applied through them is also what the state cache saves.
//
// Views return none (null) before any game data exists; a view setter then does nothing.
//
// Every command goes to ServerURL, the one game-server address (a setting: the developer
// server in a developer build, the live one otherwise), as the form field "commands".
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/GameConstant.h"
#include "core/Singleton.h"
#include "core/records/AWSChallengeInfo.h"
#include "core/records/AdRecords.h"
#include "core/records/CoinSaleRecords.h"
#include "core/records/CostumeRecords.h"
#include "core/records/GachaRecords.h"
#include "core/records/GameInitRecords.h"
#include "core/records/ItemRecords.h"
#include "core/records/JandiRecords.h"
#include "core/records/MessageInfo_Json.h"
#include "core/records/MirelHappinessRecords.h"
#include "core/records/PopupList_Json.h"
#include "core/records/LeagueRecords.h"
#include "core/records/LevelRecords.h"
#include "core/records/QuestRecords.h"
#include "core/records/ReplyRecords.h"
#include "core/records/ShopRecords.h"
#include "core/records/TreasureRecords.h"
#include "core/records/TutorialRecords.h"
#include "core/records/UserInfo.h"
#include "core/records/WelcomebackRecords.h"
#include "core/records/WorldRankRecords.h"
#include "engine/Event.h"
#include "engine/HttpClient.h"
#include "engine/Json.h"
#include "engine/Observable.h"
#include "engine/Routine.h"
#include "server/ServerProxy.h"

enum class EnumOfflineDataType : int;   // server/OfflineDataManager.h

class NetworkManager : public Singleton<NetworkManager> {
public:
    // ---- request settings: the main sender's re-sends and timeouts (seconds), tuned by the
    // server options "network_retry", "connection_timeout" and "timeout" ----
    int retry = GameConstant::NETWORK_DEFAULT_RETRY_COUNT;
    double connectionTimeout = GameConstant::NETWORK_DEFAULT_CONNECTION_TIMEOUT;
    double timeout = GameConstant::NETWORK_DEFAULT_TIMEOUT;

    bool includeLeague = true;                // the league feature is on
    bool downloadGameInitCompleted = false;   // a game-init state has been applied

    // Player attributes for analytics; nothing writes them during a run.
    int pay_count = 0;
    int pay_price = 0;
    int days_last_install = 0;
    // The user group of the last game-initialisation reply.
    std::string user_group_1;

    // Settings holding the game-server addresses (both HTTPS in real use).
    static constexpr std::string_view kLiveUrlSetting = "server.live-url";
    static constexpr std::string_view kDevUrlSetting = "server.dev-url";

    // The outcome of the country lookup: the first five codes of a typed request.
    enum class NETWORK_ERROR_CODE : int {
        SUCCESS = 0,
        ERROR = 1,
        EMPTY_RESPONSE = 2,
        JSON_PARSING_FAILED = 3,
        RESULT_FAILED = 4,
    };

    std::string mapVersionStr;   // shown after "Dev Version : " on the lobby's developer label
    std::shared_ptr<ServerProxy> proxy = ServerProxy::Create();   // the shared sender
    std::string serverURL;       // the developer address until the component is created
    bool InitialVersionCheckSuccessed = false;
    bool CheckAuthSuccessed = false;
    bool isNetWorking = false;   // the network-wait display is up; taps are ignored meanwhile
    std::string AdvertisingID;
    bool isShowConPopup = false;
    bool isShowSuccessLogin = false;
    bool isSuceesTreasureResult = false;
    int freeGachaRemaintime = 0;
    int salePayGacha = 0;
    int paidGachaCount = 0;
    int is_tutorial = 0;
    int gacha_free_since_ago = 0;
    GachaList gachaRewardItemList;              // what the machines can give
    GachRewardAllList myAllRewardList;          // the last draw
    std::vector<GachRewardList> myGachaRewardList; // its capsules, to open
    std::string itemBuyHash;
    std::string heartBuyHash;
    int buyId = 0;
    int buyBundleId = 0;
    int diffItemCoin = 0;
    std::vector<UserInfo> leagueMemberList;
    int leagueEndTime = 0;
    int gapTime = 0;
    int getLeagueDataLastTime = 0;
    bool renewalRankData = false;
    bool noLeague = false;
    bool showLeagueIcon = false;
    bool fbLogoutFlag = false;
    int myMaxLeagueType = 0;
    // ---- league commands (NetworkManagerLeague.cpp) ----
    // Four commands, each sent alone: "league_check" (three forms), "league_join",
    // "league_rank" (two forms) and "league_check_reward". The lobby, the map walk and the
    // league popups decide when they go; the readers keep the league state above, the
    // player's league_type and leagueRank, and steer the lobby's league button and popups.
    // All but RequestLeagueRank send nothing without an account on the user record.
    void CheckLeagueJoinable();        // the inform popup's check: joins when the server offers it
    void RequestLeagueJoin();
    void CheckLeagueJoinableLogin();   // the first check of the local day: may queue the ranking
    void LeagueAvailableCheck();       // later checks: refreshes the state and the rows
    void CheckLeagueReward();          // "league_check_reward": the end of a league
    void RequestLeagueRank();          // rows for the ranking popup on screen
    void RequestLeagueRankDataOnly();  // rows only, for the lobby's rank badge
    // The three forms of the check reader.
    enum class LeagueCheckVariant { Join, Start, Refresh };
    // The readers of the replies (reply text as received). Each stops after reporting a reply
    // that is not a list of results.
    void ReadLeagueCheck(std::string_view body, LeagueCheckVariant variant, const std::string& cmd, int retryCount);
    void ReadLeagueJoin(std::string_view body, const std::string& cmd, int retryCount);
    void ReadLeagueReward(std::string_view body, const std::string& cmd, int retryCount);
    void LoadLeagueRankDataToShow(std::string_view body, const std::string& cmd, int retryCount);
    void LeagueRankDataSave(std::string_view body, const std::string& cmd, int retryCount);
    // Holds the ranking rows back while a login, starter-pack or quest popup covers the
    // lobby: clears isLeagueNetworking once the ranking popup (27) is on screen.
    engine::Routine KeepWaitFBPopupClosed();
    // The last league_check sent by CheckLeagueJoinable, or the league_join after it, failed
    // (retries exhausted or timed out); cleared when either is sent again. The rejoin
    // wait of the inform popup ends on it.
    bool leagueJoinRequestFailed = false;
    int popupLocation = 0;
    int prevCoin = 0;

    // ---- play commands and the session start ----
    std::function<void()> gameStartCallback;        // the last "game_start"'s; run once, then dropped
    std::function<void()> tBoxgameStartCallback;    // the same for "game_start_tbox"
    std::optional<GameStart_Json> gameInfo;          // the last level-start reply
    std::optional<TreasureResult_Json> treasureResult;
    std::optional<TreasureCheckInfo> treasureCheckInfo;
    std::optional<QuestResult_Json> gameResultQuest;
    std::optional<ExtraQuestResult_Json> extraQuestreward;   // the last extra-box reward
    std::optional<ForceUpdate> forceUpdate;          // from the last version check
    struct IpApiData {
        std::string status;
        std::string country;
        std::string countryCode;
        DORVANE_RECORD(IpApiData, status, country, countryCode)
    };
    std::optional<IpApiData> ipAPIData;

    // ---- welcome-back commands (NetworkManagerWelcome.cpp) ----
    // The 4-6-day offer of the game data ("welcomeback"); none before any game data.
    Network::contents::Respnse_Welcomeback* welcomeback() const;
    // "set_ev_welcomeback_reward" (id 1) as a reactive post: one value, true when the reply's
    // first item has success true, then completion. Cold: each subscription sends it.
    engine::Observable<bool> ReqSetWelcomebackReward();
    // The 7-day series, once a "get_dormant_info" result was read; a later empty result keeps it.
    std::optional<WelcomebackRewardInfo> welcomebackOver7DaysRewardInfo;
    // The callbacks of the "get_dormant_info" in flight; each request replaces both.
    std::function<void()> OnSuccessWelcomeBack7DayInfo;
    std::function<void()> OnFailWelcomeBack7DayInfo;
    // "get_dormant_info": a readable reply stores the series (when it holds one) and runs the
    // handler; an unreadable reply or a failed request runs failAction.
    void GetWelcomebackOver7daysInfo(std::function<void()> handler, std::function<void()> failAction);
    void ReadWelcomebackOver7DaysInfo(std::string_view body, const std::string& cmd, int retryCount);
    // "set_claim_dormant": OnResult(true) only for a reply of at least one item and none failed;
    // a failed request gives OnResult(false).
    void SendClaimWelcomebackOver7Days(std::function<void(bool)> OnResult);
    static bool IsClaimDormantSuccess(std::string_view body);
    // The stored series (shared: popup 75 counts its remain_time down), or false without one.
    bool TryToGetWelcomeOver7Days(WelcomebackRewardInfo*& info);
    bool IsWelcomebackOver7DaysUser() const;
    bool CanReceiveOver7DaysReward() const;

    // Replies above this size fail their attempt (a setting, in bytes).
    static constexpr std::string_view kMaxReplyBytesSetting = "server.max-reply-bytes";
    static constexpr std::size_t kDefaultMaxReplyBytes = 8u * 1024u * 1024u;
    static std::size_t MaxReplyBytes();
    // Requests to the game server (and the country lookup) follow no redirect, which could
    // carry the player's id to another host or over plain HTTP, and cap the reply.
    static engine::HttpOptions ServerPostOptions(double connectTimeout, double timeout);

    NetworkManager();

    // The game-server address the commands go to.
    static std::string ServerURL();

    // ---- sending ----

    // A command on a new main sender with the manager's re-sends and timeouts.
    void SendCommand(std::string message, ServerProxy::SuccessCallback onSuccess,
                     ServerProxy::FailureCallback onFailed, std::string tag);
    // The same on the shared sender, whose re-send count carries on over the run.
    void SendCommandShared(std::string message, ServerProxy::SuccessCallback onSuccess,
                           ServerProxy::FailureCallback onFailed, std::string tag);

    // Form fields in order; a field without a value is left out and warned about.
    using FormFields = std::vector<std::pair<std::string, std::optional<std::string>>>;
    // The plain form post: one attempt, no events, no wait display. The callback gets the
    // request as it ended, whatever happened.
    void RequestSend(const FormFields& fields, engine::HttpClient::Callback onFinished = {});

    // The reactive post. PostWWW is one request per subscription; WithErrorHandling makes
    // the attempts (at least one, and `retry` of them in all), turns every failure into
    // GenerateErrorJson, and shares the one reply among all its subscribers.
    static engine::Observable<engine::HttpRequestPtr> PostWWW(const engine::Json& json, std::string url = {});
    static engine::Observable<engine::Json> WithErrorHandling(const engine::Observable<engine::HttpRequestPtr>& www,
                                                              float timeoutSeconds);
    // Timeout -1: the manager's connect and total timeouts added up.
    static engine::Observable<engine::Json> Post(const engine::Json& json, float timeoutSeconds = -1.f,
                                                 std::string url = {});
    static engine::Json GenerateErrorJson(const engine::StreamError& error);
    // A reactive post's reply together with whether it was made up here (GenerateErrorJson)
    // because the request was lost; the flag lives only in memory, never in a reply or a file.
    struct PostReply {
        engine::Json json;
        bool lost = false;
    };
    static engine::Observable<PostReply> WithLossMark(const engine::Observable<engine::HttpRequestPtr>& www,
                                                      float timeoutSeconds);
    static engine::Observable<PostReply> PostMarked(const engine::Json& json, float timeoutSeconds = -1.f,
                                                    std::string url = {});
    // One reply tree and completion; the JSON value null fails with "Json is NULL".
    static engine::Observable<engine::Json> Request(const engine::Json& json, float timeoutSeconds = -1.f);

    // ---- the envelope and replies ----

    // Appends "hv_uid", "device" and "version" to a params object, checking nothing.
    static void AddDeviceAndVersionAndHVUID(engine::Json& params);

    // The reply frame every success handler starts with: the items of a reply body (an
    // array, or an object's members), or none after reporting the body as unreadable.
    std::optional<engine::Json> ReadReplyItems(std::string_view body, const std::string& cmd, int retryCount);
    // Item `position` of the items when it is an object; null otherwise.
    static const engine::Json* ReplyItem(const engine::Json& items, std::size_t position);

    // Reports "SERVER_CALL" with the state text and the value text read as a number.
    static void SendNetworkLog(std::string_view state, std::string_view value);
    void SendJsonError(const std::string& cmd, int retryCount);
    void SendJsonListError(const std::string& cmd, int retryCount);

    // The network-wait display of the lobby or the play scene.
    void ShowLoadingAnimation(bool show, bool useLoadingBlocker);
    // The common failure callback: hides the wait display.
    void OnFailed(int code);

    // The platform's own reachability at this moment, not the reachability watcher.
    static bool IsOffLine();
    static bool IsResponseNull(std::string_view reply);
    static bool IsLobbyScene();

    // ---- the shared reply records ----

    // Copies the known members of a "user_info" result into the player's record.
    void SetUserInfo(const engine::Json& result);
    bool UserInfoHandler(const engine::Json& result);
    static MyItem_Json ParseMyItem(const engine::Json& item);
    // Replaces the player's owned items with a "user_item" result.
    bool UserItemHandler(const engine::Json& result);
    // Appends the in-level items 2, 3, 4, 5 and then 15 with count 0 where they are missing.
    static void CheckInGameItem(std::vector<MyItem_Json>& items);

    // ---- views of the game-init record ----
    UserInfo_Jons* userInfo() const;
    void set_userInfo(UserInfo_Jons record);

    std::vector<ItemList_Json>* itemList() const;   // item catalogue
    std::vector<UserInfo_Jons>* friendsList() const;   // the friends' user records
    // The first friend whose social id is `fbuid`, or none.
    UserInfo_Jons* GetUserInfoByFBUid(std::string_view fbuid) const;

    int tboxID() const;   // current treasure-box event; 0 before any game data
    void set_tboxID(int id);

    int receiveHWShareReward() const;   // 0 until the share reward was received
    void set_receiveHWShareReward(int received);

    std::vector<GameInfo_Json>* levelInfoList() const;   // the level records, index level - 1
    std::vector<TutorialInfo_Json>* tutorialList() const; // the tutorial rows of the game data
    // The quest board: each null before any game data and while the server sent none;
    // a setter given none makes that part absent.
    std::vector<QuestInfo_Json>* questInfoList() const;
    void set_questInfoList(std::optional<std::vector<QuestInfo_Json>> list);
    QuestBasicInfo_Json* questBasicInfo() const;
    void set_questBasicInfo(std::optional<QuestBasicInfo_Json> info);
    QuestExtraInfo_Json* questExtraInfo() const;
    void set_questExtraInfo(std::optional<QuestExtraInfo_Json> info);
    std::vector<tBoxGameInfo_Json>* tBoxlevelInfoList() const;
    void set_tBoxlevelInfoList(std::vector<tBoxGameInfo_Json> list);
    std::vector<tBoxSubGameInfo_Json>* tBoxsubLevelInfo() const;
    void set_tBoxsubLevelInfo(std::vector<tBoxSubGameInfo_Json> list);
    std::vector<TreasureRewardsInfo>* tBoxRewardList() const;
    void set_tBoxRewardList(std::vector<TreasureRewardsInfo> list);
    int tBoxRemainTime() const;
    void set_tBoxRemainTime(int seconds);
    CoinSaleInfo_Json* coinSaleInfo() const;   // the running coin sale
    void set_coinSaleInfo(CoinSaleInfo_Json info);
    // The shop records: the coin shop's tier selection, every package (the starter pack and
    // the bundles), every coin pack.
    ShopList* shopListInfo() const;
    std::vector<PackageList_Json>* packageList() const;
    std::vector<CoinList_Json>* coinList() const;
    std::vector<ADList_Json>* adList() const;                 // ad rule rows
    std::vector<AdRewardTable_Json>* adRewardTable() const;   // ad reward tables
    std::vector<ToolTipInfo_Json>* toolTipList() const;       // loading-screen tips
    std::vector<LifList_json>* lifeList() const;              // life packs
    std::vector<CoinSaleList_Json>* coinSaleList() const;     // the coin sale's rows
    void set_coinSaleList(std::vector<CoinSaleList_Json> list);
    std::vector<OptionInfo_List>* optionList() const;         // server options
    std::vector<GameOptionInfo_List>* gameOptionList() const;
    std::vector<HintInfo_Json>* hintInfoList() const;         // the hint order
    std::vector<PopupList_Json>* popupList() const;           // the start-up popup rows
    std::vector<SubGameInfo_Json>* subLevelInfo() const;      // the levels' sub-records
    // Seconds until the worn costume's item can be claimed; 9999 until the costume
    // information has arrived, and the setter changes nothing until then.
    int myChargeRemainTime() const;
    void set_myChargeRemainTime(int seconds);
    // The last costume information and claim history (the costume commands fill them).
    std::optional<CostumeInfo> costumeInfo;
    std::vector<ClaimCostumeHistory> history_claim_str;
    // The run's costume information; none, with a warning, while none has arrived.
    CostumeInfo* TryToGetCostumeData();
    // The league tables of the game-init reply: none before any game data, empty in a run
    // started from the state cache (they are not cached).
    LeaguInfo_Json* leagueInfo() const;
    std::vector<LeagueHonorInfo_Json>* leagueHonorPointInfo() const;
    std::vector<LeagueRewardInfo_Json>* leagueRewardInfo() const;
    std::vector<LeagueResultInfo_Json>* leagueResultInfo() const;

    // ---- the account and the common parameters ----
    // The stored server id is a real account (not "none" or "off").
    static bool HasAccount();
    // A play command goes to the offline queue instead: no network or no account.
    static bool ShouldQueueOffline();
    // {"cmd", "id", "params"}; params without a key are written as null. A command that
    // changes the account (see IsOnceCommand) gets a new request id unless it carries one.
    static engine::Json Command(std::string_view cmd, int id, engine::Json params);
    // Play commands and reward claims carry a request id, made once when their params are
    // built and sent unchanged on every re-send and replay, so the server applies each once.
    static constexpr std::string_view kRequestIdParam = "request_id";
    static std::string NewRequestId();   // 32 lower-case hex digits from the system's random source
    static bool IsOnceCommand(std::string_view cmd);
    // A params object holding the common parameters when there is an account, else empty.
    static engine::Json CommonParams();

    // ---- play commands ----
    void SendGameStart(int gid, const std::vector<int>& iID, std::function<void()> callback);
    void SendGameStarttBox(int gid, const std::vector<int>& iID, std::function<void()> callback);
    void GameResult(bool isSuccess, int score, int level, int moves, int addMove, int item1, int item2, int item3,
                    int item4, int item5, int resultReason);
    void GameResulttBox(bool isSuccess, int score, int level, int moves, int addMove, int item1, int item2,
                        int item3, int item4, int item5, int resultReason, bool isQuit);
    void ItemUse(int iid);
    void SendCheckTreasure();
    void GetLevelCollectData(int gid);
    void GetNewOneClearData();
    void SetLocalReward(int level);
    // "quest_process" alone, when the time to new quests has run out: no wait display, no
    // callback; the reply replaces the quest state.
    void AskNewQuestForServer();

    // ---- the quest board's commands ----
    // The completion of the quest command in flight: one field for all of them, so a command
    // sent before the previous one's reply replaces it and that reply runs the newer one. A
    // reply runs it once, after the reply has been applied, and clears it; a transport failure
    // clears it without running it (a later reply must not run a claim's completion).
    std::function<void()> QuestActionDelegate;
    // Run once, instead of the completion, when that command fails in transport after its
    // re-sends, so the board can recover; set and cleared together with QuestActionDelegate.
    std::function<void()> QuestFailedDelegate;
    // Each shows the network-wait display and posts its batch; a reply runs `questAction`,
    // a failure `onFailed` (either may be empty).
    // "quest_view_ad" + "quest_process": a new quest after a watched advertisement.
    void AdViewAndCallNetwork(std::function<void()> questAction, std::function<void()> onFailed = {});
    // "quest_claim" ("ad_watch" 1 when doubled) + "user_info" + "quest_process", and
    // "honor_double_view_ad" last when doubled.
    void ClaimQuestForNetwork(const std::string& qid, std::function<void()> questAction, bool isDouble,
                              std::function<void()> onFailed = {});
    // "quest_cancel" + "quest_process".
    void CancelQuestForNetwork(const std::string& qid, std::function<void()> questAction,
                               std::function<void()> onFailed = {});
    // "quest_extra_claim" + "user_info" + "user_item" + "quest_process"; the box's reward is
    // kept in extraQuestreward.
    void ExtraClaimQuestForNetwork(std::function<void()> questAction, std::function<void()> onFailed = {});
    // Developer builds only: "quest_test" + "quest_process"; stores no completion of its own.
    void TestQuestNetwork();
    void ParseGameResultForQuest(std::string_view text);
    void ParseTreasureResult(std::string_view text);
    void ParseTreasureCheck(std::string_view text);
    // The "game_end" params of a result (for the queue and the post alike).
    engine::Json BuildGameEndParams(bool isSuccess, int score, int level, int moves, int addMove,
                                    const int (&items)[5], int resultReason);

    // ---- the offline replay ----
    void SyncLocalData(std::function<void(bool)> onComplete, std::function<void()> onFail);

    // ---- local progress after a clear ----
    // Applies a clear to the local state; a second call for the same clear changes nothing.
    void RefreshRankData(int level, int score, int starPoint);
    void RefreshRankDataTbox(int level, int score, int starPoint);

    // ---- session start ----
    void SendCheckAuthWithFB(std::string accessToken, bool guestFallback, bool showLoginPopups);
    void SendGameInit(std::string token, bool isLobbyLogin, int mapId, std::function<void(bool)> callback = {});
    void PostPopupProcess();
    void SendCheckVersionOnly();
    // The IP-country lookup; nothing is sent while the service's host or key is unset.
    engine::Observable<NETWORK_ERROR_CODE> GetCountryCode();
    void GetCountryCodeBackGround();

    // ---- consent, push, language, funnel and housekeeping ----
    void SendSetCoppa(int year, int month, std::function<void(bool)> onFinished);
    void UploadGDPRStatus(int status);
    engine::Observable<bool> SetGDPR(int status);
    void BackgroundSave(int status);
    engine::Observable<std::optional<engine::Json>> ReqIosPushSetting();
    void GetServerLangVerserion(std::function<void(std::string)> onSuccessed, std::function<void()> onFailed);
    void SendMakePureUser(std::function<void()> action);
    void SendOurServerCount(std::string_view STEP, std::string_view valueToSum);
    void SendGameSuccess(int level);
    void SendReviewEvent(int rate);
    // The team's webhook (NetworkManagerJandi.cpp): one message of an event name and its text
    // (the title's deep links); nothing without the webhook setting.
    static void SendAppEventToJandi(std::string_view eventName, std::string_view token);
    static JandiAppEvent BuildJandiAppEvent(std::string_view eventName, std::string_view token);

    // ---- advertisement rewards and the one-time gifts ----
    // Each report lowers its allowance on the device when sent; the callbacks may be empty.
    void WatchingAdForLife(std::function<void()> OnSuccessed, std::function<void()> OnFailed);
    void WatchingAdForBooster(int rewardId, std::function<void()> OnSuccessed, std::function<void()> OnFailed);
    void WatchingAdForBooster_Treasure(int rewardId, std::function<void()> OnSuccessed,
                                       std::function<void()> OnFailed);
    void WatchingInterstitial(std::string_view commandName);
    // "coin_view_ad" with "user_info": success only when the server granted and sent the
    // user record with the new coins, which is applied; anything else is a failure.
    void WatchingAdForCOIN(std::function<void()> OnSuccessed, std::function<void()> OnFailed);
    void Statistics_WatchingAD(GameConstant::ADType adType, GameConstant::ADActionType act, int level);
    void SetAdLog(GameConstant::ADType adType, bool isAdStart, std::string_view log1, std::string_view log2,
                  std::string_view log3);
    // flag: how the start booster was paid (0 advertisement, 1 coins).
    void SendEarnIngameBoosterByAD(int rewardId, int flag, std::function<void(bool)> OnFinished);
    bool IsEarnFreeLifeForFirstZeroLife() const;
    bool IsEarnFreeMoveForFirstFail() const;
    void SetEarnFreeLifeForFirstZeroLife();
    void SetEarnFreeMoveForFirstFail(std::function<void()> OnFinished);
    // ==== shop commands: coins spent on the server, and the shop's offer checks ====
    std::string tempItemBuy;              // the purchase kept while the offline queue replays
    CoinSaleResult_Json coinSaleResult;   // the latest coin-sale reply
    int locationID = 0;                   // where a free package's first-purchase event says it came from

    // "item_buy" + "user_info" + "user_item" for a bundle (1, 2 or 3) of an item; buyType is
    // "normal" or "recommended". The offline queue is replayed first when it holds entries.
    // Success needs the server's grant and the new records; the popup on screen hears which.
    void ItemBuy(int iid, int bundleId, const std::string& buyType);
    // Adds a bundle's item count to this level's in-level purchase history (slot 0..4).
    void SaveIngameItemPurchase(int slot, int bundleId);
    // "life_buy" + "user_info": the lives are filled only when the server granted them.
    void SendLifeBuy();
    // "get_coin_sale": the running coin sale into the saved game data.
    void CheckSaleData();
    // The saved package list's starter package (pid 1), or none.
    const PackageList_Json* GetStarterPackageInfo() const;
    // Queues the starter-package popup at most once a local day.
    void CheckOneDayStarterPack();
    // Queues the starter-package popup for a shop or offer at `location` when it may be offered.
    void CheckStarterPack(int location);
    // "buy_labor_package" + "user_info" + "user_item": claims a free event-sale package;
    // exactly one of the two callbacks runs.
    void SendBuyFreePacakge(int pid, std::function<void()> onSuccess, std::function<void()> onFail);
    // "store_purchase" + "user_info" + "user_item": the server credits a paid store purchase
    // (coins and items) once per transaction. onDone(true, credited) when all three succeed
    // (credited 0: the transaction had been credited before), else onDone(false, 0) with the
    // reason. The receipt goes only into the request, never to the log.
    struct StorePurchaseReply {
        bool success = false;
        int credited = 0;
        std::string reason;
    };
    void SendStorePurchase(const std::string& productId, int itemId, const std::string& transactionId,
                           const std::string& receipt, std::function<void(const StorePurchaseReply&)> onDone);
    // A new request hash: a random UUID, 36 characters of lower-case hex in 8-4-4-4-12 groups.
    static std::string NewRequestHash();

    // ==== social commands: the request dialog's results to the server ====
    // "message_send" / "message_invite" with the dialog's raw result; nothing waits for the
    // reply, and a success calls nothing. A failure logs "error" and hides the wait display.
    void FaceBookAppRequestServer(std::string recvURL, int messageType, int messageForm);
    void FaceBookInviteAppRequestServer(std::string recvURL);
    // The common parameters of the social commands: from memory, else from the device store
    // (then copied into memory), else none.
    static void AddSocialCommonParams(engine::Json& params);
    // ==== the share reward (NetworkManagerShare.cpp) ====
    // "set_claim_hwshare" + "user_info" in one request, tagged "9999_CLAIM_SHARE_REWARD".
    // Without an account nothing is sent: the wait display is hidden and neither callback runs.
    // A granted claim applies the reply's user record (kept, with a warning, when the reply
    // has none) and then OnSuccess(status_code); a refused one OnFail(status_code); a failed
    // request OnFail(9999). An unreadable reply is reported and runs neither.
    void ClaimShareReward(std::function<void(int)> OnSuccess, std::function<void(int)> OnFail);
    static constexpr int kClaimRequestFailed = 9999;
    // ==== the developer level capture (NetworkManagerCapture.cpp) ====
    // "get_data" of one level's record from the developer game server (the setting
    // kDevUrlSetting; HTTPS, or plain HTTP to this machine only), 2 re-sends, 10 s to connect,
    // 20 s in all. `done` gets the record (gid set to `level`) when the reply is a list whose
    // first item's "valid" is not false and whose "result" reads as a level record; none, after
    // a log line, for anything else, a refused address and a failed request included.
    void GetLevelDataDirect(int level, std::function<void(std::optional<GameInfo_Json>)> done);
    static constexpr int kLevelDataRetry = 2;
    static constexpr double kLevelDataConnectTimeout = 10.0;
    static constexpr double kLevelDataTimeout = 20.0;

    // ==== world rankings ("get_world_rank") ====
    // onSuccess gets the top-100 object's JSON text, the champion points' JSON text (only for
    // the level key, else empty) and the player's rank (999 when not a number or above 1000,
    // -1 when absent). A reply without a top-100 list, or a failed exchange (which hides the
    // wait display), calls onFail.
    using WorldRankSuccess = std::function<void(const std::string& rawData, const std::string& champRawData, int myRank)>;
    static constexpr std::string_view kWorldRankCrystal = "world_rank_crystal_trophy";
    static constexpr std::string_view kWorldRankGold = "world_rank_gold_trophy";
    static constexpr std::string_view kWorldRankLevel = "world_rank_game_level";
    void GetWorldRanking(std::string rankKey, WorldRankSuccess OnSuccessed, std::function<void()> OnFailed);
    void GetWorldRankByLevel(WorldRankSuccess OnSuccessed, std::function<void()> OnFailed);
    void GetWorldRankByGoldTrophy(WorldRankSuccess OnSuccessed, std::function<void()> OnFailed);
    void GetWorldRankByCrystalTrophy(WorldRankSuccess OnSuccessed, std::function<void()> OnFailed);
    // The reader of a reply body: the three parts, or none when it counts as failed.
    std::optional<WorldRankReply> ReadWorldRank(std::string_view body, std::string_view rankKey, const std::string& cmd,
                                                int retryCount);

    // ---- the inbox and the life sends (NetworkManagerSocial.cpp) ----
    // Each request keeps its own callbacks: an overlapping or later send never runs another
    // caller's. `Callback` runs on the reply (which is not read), `OnFailed` (may be empty)
    // after the re-sends gave up, when "error" is logged and the wait display hidden.
    // The run's inbox (a view of the game data); none before any game data.
    std::vector<MessageInfo_Json>* messageList() const;
    // "message_receipt": the message `mid` is served (taken or answered).
    void GetLifeByMessageForNetwork(int mid, std::function<void()> Callback, std::function<void()> OnFailed = {});
    // "social_life" to a friend's server user id. Only ids of friendsList go out; any other
    // is refused with a log line and OnFailed, and nothing is sent.
    void LifeSendNetwork(std::string friendHVUID, std::function<void()> Callback, std::function<void()> OnFailed = {});
    // "message_get": a readable reply replaces messageList. OnComplete(caller) runs once after
    // the reply or the failure alike; the caller is a weak handle the callee tests itself.
    using MessageListComplete = std::function<void(engine::Ref<engine::GameObject> caller)>;
    void GetMessageList(engine::Ref<engine::GameObject> caller, MessageListComplete OnComplete);
    // The inbox reader: the first item with a "result" whose "id" is its position. False when
    // the reply is not a JSON array (the list is then left alone).
    bool ReadMessageList(std::string_view body, const std::string& cmd, int retryCount);

    // ==== portraits: memory, file ("portraits/<id>" in the data folder), 50x50 download ====
    using ResponseImgDelegate = std::function<void(const std::string& picture)>;
    using PortraitReady = std::function<void(const std::string& fbuid)>;
    static constexpr std::size_t kMinPortraitFileBytes = 101;   // 100 bytes or less: not a picture
    static constexpr std::size_t kMaxPictureBytes = 2u * 1024u * 1024u;
    static constexpr double kPictureTimeout = 10.0;             // seconds for one picture

    // Social id to picture (a runtime sprite name); entries are only added.
    std::map<std::string, std::string, std::less<>> userPictureDictionary;
    // Told the id whose picture just entered the memory cache; subscribers filter for theirs.
    std::vector<std::pair<std::uint64_t, PortraitReady>> NotifierPortraitReady;
    std::string tempTexture;   // the friend preload's last picture

    bool GetPortraitFromCache(std::string_view fbuid, const ResponseImgDelegate& Setter) const;
    bool IsPortraitExistInStorage(std::string_view fbuid) const;
    // Subscribes; the handle takes the callback out again through UnsubPortraitReady.
    std::uint64_t GetPortraitFromStorage(std::string fbuid, PortraitReady OnComplete);
    std::uint64_t RequestDownLoadPortrait(std::string fbuid, PortraitReady OnComplete);
    void UnsubPortraitReady(std::uint64_t handle);
    void GetImage(std::string uid, ResponseImgDelegate mResponseImgDelegate);
    void SendRequest(std::string uid, ResponseImgDelegate mResponseImgDelegate);
    // The 50x50 picture address of an id; empty for an unsafe id or without a graph address.
    static std::string getUserProfilePicSrc(std::string_view uid);
    void LoadFriendPictures();
    void SetPhoto(std::string picture) { tempTexture = std::move(picture); }
    // The default portrait (ImageManager's), or its sprite name when no image manager is up.
    static std::string DefaultPicture();
    // Picture bytes to a runtime sprite; none for bytes that do not decode.
    static std::optional<std::string> DecodePicture(std::span<const std::uint8_t> bytes);
    // A picture GET: bounded, no redirect, tied to its owner.
    static engine::HttpOptions PictureGetOptions(std::weak_ptr<const void> owner);
    static constexpr double kFriendPictureWait = 10.0;   // the preload moves on after this

    // ---- costumes and the capsule machine ----
    // The gacha state and the machines' contents ("get_gacha_info", "get_spec_gacha"); then
    // the lobby's gacha check. Without an account it only marks the step complete.
    void GetGatchStatus();
    // One draw: "set_gacha" with the flag, the user record, the items and the costume record.
    // Only four successful results count; `price` is reported, the server charges.
    void SetGatchStatus(GachaType gachaType, int price, std::function<void()> OnSuccess, std::function<void()> OnFail);
    void SetWearCostume(int iid, std::function<void()> OnSuccess, std::function<void(const std::string&)> OnFail);
    // OnFail gets the charge time left, or 9999 when the request failed.
    void ClaimCostumeItem(int iid, std::function<void(const CostumeReward&)> OnSuccess, std::function<void(int)> OnFail);
    // The costume record from the server, or from "costumeInfo.json" without an account or a reply.
    void GetCostumeInfo();
    // A capsule row from an object's "mid", "reward_id" and "reward_num" read as decimal text.
    static GachRewardList ParseGachaReward(const engine::Json& object);

    // ---- the targeted offer and the notices (NetworkManagerOffers.cpp) ----
    // "set_ev_optimove_view": the reply is only logged.
    void SendOptivmovePopupShow();
    // "set_ev_optimove_bonus" with `pid`: OnComplete(true) once, for a reply whose first item
    // has "success" true; OnComplete(false) for a refusal, an unreadable reply or a failure.
    void SendOptivmoveBonusEarn(int pid, std::function<void(bool accepted)> OnComplete);
    // "set_notice_reward" with `nid`, "user_info" and "user_item" in one reactive post: true
    // (after the user record and the items were applied) when the claim succeeded and both
    // records came back; false otherwise. One value, then completion.
    engine::Observable<bool> ReqNotice(int nid);
    // The success flag of one reply item.
    static bool NoticeHandler(const engine::Json& item);

    // ==== the mascot's daily mission and the server-kept tutorial flags ====
    using RawGetMirelHappiness = ::RawGetMirelHappiness;
    using RawHappinessRewardInfo = ::RawHappinessRewardInfo;
    // Each answers its callback exactly once: the data, or none / false for an unreadable
    // reply or a transport failure. Common params only with an account; the shared sender.
    void ReqMirelHappiness(std::function<void(std::optional<RawGetMirelHappiness>)> OnResult);
    void ReqMirelHappinessStart(std::function<void(std::optional<std::string>)> OnResult);
    void ReqSetMirelHappiness(std::function<void(bool)> OnResult);
    // The game data's flags by type; none before any game data.
    std::map<GameConstant::FlagType, int>* dicFlag() const;
    bool GetTutorialFlag(GameConstant::FlagType type, int& flag) const;
    bool IsShowMirelDailyMissionTutorial() const;
    void SetTutorialFlag(GameConstant::FlagType type, int flag);
    // "set_tutorial" as a form post; the flag is set here first and kept whatever the post does.
    void SendSetTutorialFlag(GameConstant::FlagType type, int flag, engine::HttpClient::Callback onRequestFinished);
    void SetShowMirelDailyMissionTutorial();

    // Records the session end, when the local-data manager is still there to write it.
    void MarkApplicationQuitting() override;

    // ==== the gift-card challenge (NetworkManagerChallenge.cpp) ====
    // Cold streams: each subscription sends its command once. The two information requests
    // emit true when a delivered reply was applied to GameGlobalData's record; a request lost
    // on the way (the made-up failure reply) leaves the record as it was and emits false.
    engine::Observable<bool> ReqAmazonChallengeInfo();
    engine::Observable<bool> ReqAmazonProductRemainInfo();
    // True with the reply's link raised (OnChallengeRewardLink); false on a refusal
    // (that goal's stock becomes 0) or a lost request (the stock stays).
    engine::Observable<bool> ReqAmazonRewardInfo(MOMENT_TYPE moment);

    // ==== cross promotion (NetworkManagerPromotion.cpp) ====
    // "impression" or "hit" to the promotion host's log; nothing waits for the reply.
    void SendCrossPromotionImpression(std::string_view action);

    // ==== what the screens hear ====
    // The network manager includes no scene or popup: a reply that concerns one is raised
    // here, and the scene or popup connects when it wakes, bound to itself, so that its end
    // disconnects it. A step that needs the listener present asks whether anyone listens.
    enum class ItemBuyAnswer { Granted, Refused, Failed };

    // The finished league's reward and result, for the lobby's two end-of-league popups.
    struct LeagueRewardNews {
        int userRanking = 0;
        int coinReward = 0;
        int extraRewardType = 0;
        int extraRewardNum = 0;
        int lastHonorPoint = 0;
        int upOrDown = 0;
        int beforeTier = 0;
        int afterTier = 0;
        std::optional<int> atLevel;
        std::optional<int> daySpent;
    };

    static inline engine::Event<bool, bool> OnLoadingAnimation;    // show, over the loading blocker
    static inline engine::Event<> OnStartWithPreviousGameInitData; // the title starts from the stored state
    // The popup that was on screen (its popup state) closes: a login's answer clears the queue.
    static inline engine::Event<int> OnPopupCloseDue;
    // The game goes to the lobby: after a login's reload, or a failed reload during a level.
    static inline engine::Event<> OnLobbyLoadDue;
    // (scene, popup state on screen): the popup that waited on a failed request steps aside.
    static inline engine::Event<int, int> OnConnectionPopupQueued;
    // (scene, popup state on screen, answer) of an item purchase.
    static inline engine::Event<int, int, ItemBuyAnswer> OnItemBuyAnswered;
    static inline engine::Event<int, bool> OnLifeBuyAnswered;                        // scene, granted
    static inline engine::Event<int, std::optional<std::string>> OnLevelCollectData; // gid, the server's goals
    static inline engine::Event<> OnQuestBoardRefreshed;
    static inline engine::Event<> OnQuestsUpdated;
    static inline engine::Event<> OnTreasureBoxUpdated;
    static inline engine::Event<> OnOneClearUpdated;
    static inline engine::Event<> OnCoinSaleUpdated;
    static inline engine::Event<> OnGachaStateArrived;
    static inline engine::Event<int> OnFirstShowPopupOffered; // popup id, for the lobby's start-up order
    static inline engine::Event<bool> OnLeagueButtonShown;
    static inline engine::Event<> OnQuestPopupDue;
    static inline engine::Event<int> OnLeaguePopupDue; // popup id
    static inline engine::Event<> OnLeagueTimeUpdated;
    static inline engine::Event<> OnMaxLeagueUpdated;
    static inline engine::Event<> OnLeagueRankingEnded;
    static inline engine::Event<const LeagueRewardNews&> OnLeagueRewardArrived;
    static inline engine::Event<int, std::string> OnChallengeRewardLink; // moment, link

    // Connects an item-purchase popup: the step for each answer addressed to its scene and
    // popup state, none where it keeps waiting.
    template <class P, class Step>
    static void ConnectItemBuy(P* popup, int scene, int popupState, Step granted, std::type_identity_t<Step> refused,
                               std::type_identity_t<Step> failed) {
        OnItemBuyAnswered.Add(popup, [=](int atScene, int state, ItemBuyAnswer answer) {
            if (atScene != scene || state != popupState) return;
            const Step step = answer == ItemBuyAnswer::Granted   ? granted
                              : answer == ItemBuyAnswer::Refused ? refused
                                                                 : failed;
            if (step) (popup->*step)();
        });
    }
    // Connects a popup that closes for the connection popup; scene kAnyScene: in either scene.
    static constexpr int kAnyScene = -1;
    template <class P, class Step>
    static void ConnectStepAside(P* popup, int scene, int popupState, Step close) {
        OnConnectionPopupQueued.Add(popup, [=](int atScene, int state) {
            if ((scene == kAnyScene || atScene == scene) && state == popupState) (popup->*close)();
        });
    }

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Routine LoadTextureFromStorage(std::string fbuid, std::string path);
    engine::Routine LoadingPictures();
    std::uint64_t SubPortraitReady(PortraitReady OnComplete);
    void NotifyPortraitReady(const std::string& fbuid);
    std::uint64_t nextPortraitHandle_ = 1;

    void StartWithPreviousGameInitData();
    void OnFailedWithFBLogin();
    void OnFailedInitGameData(int code);
    engine::Routine gdprSaver(int status);
    void PostItemBuy(std::string message);
    void OnItemBuyReply(std::string_view body, const std::string& cmd, int retryCount);
    void OnItemBuyFailed(int code);
    void ReportItemBuy();
    void OnLifeBuyReply(std::string_view body, const std::string& cmd, int retryCount);
    // Writes a play command's params (with their request id) to the offline queue; true when it
    // is to be posted now, false when it waits there behind earlier entries or for the network.
    bool QueuePlayCommand(EnumOfflineDataType type, const engine::Json& params);
    // Posts a queued play command; its entry leaves the queue once a readable reply came.
    void PostPlayCommand(const engine::Json& params, std::string message, int retries, double connect, double total,
                         ServerProxy::SuccessCallback onSuccess, ServerProxy::FailureCallback onFailed,
                         std::string tag);
    void NotifyLifeShop(bool success);
    void AnswerItemBuy(ItemBuyAnswer answer);
    void SendAdReward(std::string_view cmd, int* counter, std::optional<int> rewardId,
                      std::function<void()> OnSuccessed, std::function<void()> OnFailed);

    int clearSerial_ = 0;                              // raised by every level result
    std::pair<int, int> lastRefreshedClear_{-1, 0};    // (result, level) the frontier step last acted for
};
