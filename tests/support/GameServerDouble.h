#pragma once
// The game server, in memory, on the loopback server. It speaks the protocol: one POST form
// field "commands" holding one command or an array of them, each {cmd, id, params}; the
// reply is an array of results in the same order, each with "success" and the command's
// "id". Numbers that the client parses from text ("user_info", "user_item") come as
// numeric strings.
//
// Accounts live in memory under ids made from std::random_device (128 bits, hex); request
// fields are only ever looked up in maps, never turned into paths or queries.
//
// Tests script faults ahead of the protocol: a raw reply (an error status, a dropped
// connection, malformed JSON) or a delay for the next requests, and commands that answer
// "success": false. Command handlers grow with the command families.
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/records/LevelRecords.h"
#include "engine/Json.h"
#include "support/LoopbackServer.h"

namespace testing_support {

class GameServerDouble {
public:
    static constexpr std::string_view kPath = "/dorvane/api.php";

    struct Account {
        std::string hv_uid;
        std::string fb_uid;
        int game_level = 1;
        int coin = 0;
        int star_point = 0;
        // What "game_end" answers under "oneClearResult" (the streak as the server sees it);
        // null leaves the key out.
        engine::Json oneClearResult;
        std::map<int, int> items;   // item id to count
        int life_once_received = 0;   // the one-time gifts, set by "set_life_once" / "set_move_once"
        int move_once_received = 0;
        std::vector<engine::Json> results;   // "game_end" params as they arrived, online or replayed
        // Every entry of every accepted "game_offline_sync", by list name, in arrival order.
        std::map<std::string, std::vector<engine::Json>> synced;
        // What "quest_process" answers beside "result": the board's keys as scripted (a key
        // left out stays out of the reply). Unset: an empty board. A cleared level's "game_end"
        // raises each of its quests by the "value" the level reports under "quest".
        std::optional<engine::Json> questBoard;
        // The quest commands play on that board (made as the empty board when unset): a claim
        // pays a complete quest's q_reward_1_num (twice with "ad_watch" 1) in medals (kind 1)
        // or coins (kind 9), removes it and counts it toward the extra box; a cancel needs
        // q_cancelable 1 and a cancel left; a new quest for a video needs an ad left and adds
        // questForVideo (null: a coin quest "qad<n>"); the extra box needs extraGoalProcess
        // above 2, resets it and grants one of its reward item. A refused command answers
        // "success": false and changes nothing.
        int league_honor_point = 0;     // the medals; "user_info" and "game_init_v2" answer them
        engine::Json questForVideo;
        // What "quest_extra_claim" answers as "result"; null: box 1 holding item 2 (one of it),
        // with "q_box_reward_4_num" 1.
        engine::Json questBoxResult;
        // The mascot's daily mission as "get_mirel_happiness" answers it (the "happinessInfo"
        // member); a started mission's gift levels and each rewarded claim are kept here.
        // Null: code 200, the lists below, a day's window, three gifts (item 2 x1, item 3 x2,
        // 1800 s of unlimited lives).
        engine::Json mirelHappiness;
        std::vector<int> mirelGids;      // set by "set_mirel_happiness_start"
        std::vector<int> mirelRewarded;  // one gift level per "set_mirel_happiness_reward"
        int pay_count = 0;   // purchases the server counted; a free package claim counts too
        std::set<std::string> purchaseHashes;   // "hash" of every purchase charged, to charge each once
        int pay_price = 0;   // cents the account paid in the store
        // The capsule machine and the costumes as the server keeps them. `costumes` is the
        // "get_costume_info" record; null: the default catalogue with the basic costume worn.
        int gachaRemainTime = 0;   // seconds until the free machine; the double's clock stands still
        int paidGachaCount = 0;
        int salePayGacha = 0;
        int gachaTutorial = 0;     // "is_tutorial"
        engine::Json costumes;
        std::vector<int> gachaCharged; // the coins each draw cost, in order
        std::map<int, int> costumeClaims; // claims per costume id
        // The treasure map: the ball to play next (1..5, 6 = all cleared), as "user_info" and
        // "game_init_v2" answer it. A successful "game_end_tbox" of that ball or above raises
        // it to the ball after; a failed one sets it to 1, online or replayed.
        int game_level_tbox = 1;
        std::vector<engine::Json> tboxResults; // "game_end_tbox" params as they arrived, online or replayed
    };

    struct Command {
        std::string cmd;
        int id = 0;
        engine::Json params;
        std::string hv_uid;   // the envelope's own "hv_uid" ("game_offline_sync" carries it there)
    };

    // A handler answers one command: the item's "result" (or a whole item with "success"
    // false through Fail). `account` is the caller's account, or null without one.
    using Handler = std::function<engine::Json(const Command& command, Account* account)>;

    GameServerDouble();
    ~GameServerDouble();
    GameServerDouble(const GameServerDouble&) = delete;
    GameServerDouble& operator=(const GameServerDouble&) = delete;

    bool Start();
    void Stop();
    std::string Url() const;   // the game-server address
    LoopbackServer& loopback() { return server_; }

    // ---- scripting: consumed one per request, in order, before the protocol answers ----
    void QueueRaw(Reply reply);
    void QueueRaw(Reply reply, int times);
    // The reply to the next request that carries `cmd`, whatever other requests come first.
    void QueueRawFor(std::string cmd, Reply reply);
    void QueueDelay(std::chrono::milliseconds delay, int times = 1);   // the protocol's reply, late
    void AnswerUnsuccessful(std::string cmd);                        // "success": false from now on
    void AnswerSuccessful(const std::string& cmd);                   // undoes AnswerUnsuccessful
    void ClearScript();                                               // drops the faults still queued
    void Handle(std::string cmd, Handler handler);                    // adds or replaces a command

    // The coins "coin_view_ad" grants (the server option "ad_coin_reward").
    void SetAdCoinReward(int coins);

    // ---- shop commands ----
    // The coins a bundle (1, 2 or 3) of an item costs and how many of it it gives (item 1,
    // the five moves of a continue, is used at once and never held). Unpriced bundles are refused.
    void SetBundle(int iid, int bundleId, int coins, int count);
    void SetLifePrice(int coins);                  // "life_buy"; 900 until set
    void SetCoinSale(engine::Json result);         // what "get_coin_sale" answers as "result"
    // A free event-sale package: the coins and items "buy_labor_package" grants for it.
    void SetFreePackage(int pid, int coins, std::map<int, int> items);
    // ---- the event sale (GameServerDoubleSale.cpp) ----
    // Three packages in slot order: the free pid 17 (50 medals, an hour of lives), the coin
    // package pid 21 (500 coins, two hours, 4.99 at 20 %) and the bundle pid 22 (1200 coins,
    // three hours, items 2 and 6, at 40 %).
    static engine::Json DefaultSalePackages();
    // The four image options of the sale ("common_sale_img_*") under `baseUrl`.
    static engine::Json SaleImageOptions(const std::string& baseUrl);
    // "game_init_v2" carries a running sale: ev_labor_expose_info {group, pack_remain_time},
    // an empty ev_labor_purchase_list and the packages as ev_labor_expose_list (the default
    // three for null); each free package (coin 0) becomes claimable with "buy_labor_package".
    // Refuse a claim with AnswerUnsuccessful("buy_labor_package").
    void OpenEventSale(int seconds = 86'400, const std::string& group = "a", engine::Json packages = {});

    // ---- the shop lists of the game data ----
    // "game_init_v2" answers them in its result: "packageList" (the starter pack 1 and the
    // bundles 12..16), "coinList" (coin packs 1..6), "shopInfo" (the coin shop's tier
    // selection) and the coin sale ("coinSaleList", "coinSaleInfo"). The defaults below are
    // complete; tests replace a key's value, or remove the key with a null value.
    static engine::Json DefaultPackageList();
    static engine::Json DefaultCoinList();
    static engine::Json DefaultShopInfo();
    static engine::Json DefaultCoinSaleList();
    static engine::Json DefaultCoinSaleInfo();
    void SetGameData(const std::string& key, engine::Json value);
    // "tutorialList" rows of an item tutorial: level 13 gives the punch gun free. Step 1 shows
    // its button (a press on it picks the item), step 2 lets it hit the block at 4_4, step 3 is
    // a line of text any tap passes. Put in with SetGameData("tutorialList", ...).
    static engine::Json ItemTutorialRows();
    // The current value of one of those keys (null when removed).
    engine::Json GameData(const std::string& key) const;
    // The first record of "packageList" with this pid / of "coinList" with this cid; null
    // when there is none.
    engine::Json PackageRecord(int pid) const;
    engine::Json CoinRecord(int cid) const;

    // ---- store purchases ("store_purchase") ----
    // What a store product credits: its price in cents, its coins and items. Unset, a product
    // credits its record of "packageList" or "coinList" (the starter pack and the bundles, the
    // coin packs and the legacy packs by their coin-pack id).
    void SetStoreProduct(const std::string& productId, int cents, int coins, std::map<int, int> items = {});
    // The key receipts must be signed with (the store's default until set).
    void SetReceiptKey(std::string key);
    // Every transaction credited, by id: its product and how often it came back again after
    // (each answered "credited": 0).
    struct StoreCredit {
        std::string productId;
        int replays = 0;
    };
    std::map<std::string, StoreCredit> StoreCredits() const;
    int StoreProductCoins(const std::string& productId) const;

    // A result item that reports failure, for handlers.
    static engine::Json Fail(std::string_view message);

    // ---- accounts ----
    std::string CreateAccount();
    std::optional<Account> AccountOf(const std::string& hv_uid) const;
    void EditAccount(const std::string& hv_uid, const std::function<void(Account&)>& edit);

    // ---- social commands and pictures ----
    // A "message_send" or "message_invite" as it arrived.
    struct SocialMessage {
        std::string cmd;
        std::string recvURL;
        std::optional<int> message_type;   // message_send only
        std::optional<int> message_form;
        bool hasCommonParams = false;       // "hv_uid", "device" and "version" all there
        std::string hv_uid;
    };
    std::vector<SocialMessage> SocialMessages() const;
    // The "access_token" of every check_auth, in arrival order ("" when it carried none).
    std::vector<std::string> CheckAuthTokens() const;
    // Serves "/{id}/picture" (the graph's 50x50 picture) with these bytes; GraphUrl() is the
    // address to set as "social.graph-url". Counts the requests per id.
    void ServePicture(const std::string& id, std::string bytes, int status = 200);
    std::string GraphUrl() const { return server_.Url(""); }
    int PictureRequests(const std::string& id) const;
    // The inbox (GameServerDoubleSocial.cpp): "message_get" answers these messages as its
    // "result"; "message_receipt" takes its "mid" out of them; "social_life" succeeds. Each
    // fails with FailTransport(cmd) or QueueRaw like any command.
    void SetInbox(std::vector<engine::Json> messages);
    static engine::Json InboxMessage(int mid, int form, std::string fb_uid, std::string fname, int type = 1);
    std::vector<int> Receipts() const;           // "mid" of every message_receipt, in arrival order
    std::vector<std::string> LivesSent() const;  // "to" of every social_life

    // ---- the daily mission and the tutorial flags ----
    // Every "set_tutorial" as it arrived: its "hv_uid", "type" and "flag".
    std::vector<engine::Json> TutorialFlags() const;

    // ---- league commands ----
    // Item 0 of a league reply carries its keys at the top level, beside "success" and "id"
    // (league_rank's member rows under "result"). SetLeagueReply sets the standing answer of
    // "league_check", "league_join", "league_rank" or "league_check_reward"; QueueLeagueReply
    // adds answers used once each, in order, before the standing one comes back. Until set,
    // league_check, league_rank and league_check_reward answer "message" "no league" and
    // league_join "result" 0.
    void SetLeagueReply(const std::string& cmd, engine::Json item);
    void QueueLeagueReply(const std::string& cmd, engine::Json item);
    // A member row of "league_rank"; fb_uid and honor_point as given (a number or a string).
    static engine::Json LeagueMember(std::string hv_uid, engine::Json fb_uid, engine::Json honor_point,
                                     std::string fb_name, int rank);
    // A "league_rank" answer: the rows and the tier.
    static engine::Json LeagueRankReply(std::vector<engine::Json> rows, int league_type);
    // While set, every post that carries `cmd` ends in HTTP 500: the sender's attempts all
    // fail and its failure callback runs.
    void FailTransport(std::string cmd, bool failing = true);
    // ---- costumes and the capsule machine ----
    struct Capsule {
        int reward_id = 0;
        int reward_num = 0;
    };
    // The capsules of the next draws of one machine (the free one, or the coin one, which
    // gives three), in order; once the script runs out each draw repeats its last. Cards
    // (ids from 30) are added to the costume record, buffs are the client's to apply.
    void ScriptCapsules(bool coinMachine, std::vector<std::vector<Capsule>> draws);
    int CostumeClaimCharge() const { return 86'400; } // the charge a claim starts
    // Six costumes 30..35: the basic one (needs no card), then B/A/S costumes with a buff each.
    static engine::Json DefaultCostumeRecord();

    // ---- the treasure map ----
    // "game_init_v2" (and "get_tbox_info") carry the event under its own keys:
    // "tboxGameRankList" (five playable treasure levels, gid 1..5: an easy three-colour board
    // with goal "b1_2/", moves 20 and star_point 500), "subTboxGameList" (empty),
    // "tboxRewardList" (box 5: medal buff 3600 s and two lives; box 10: 300 coins),
    // "tboxRemainTime" (0 until set: no event runs, so other runs are not invited) and
    // "tboxID" (1). Tests replace a key's value, or remove the key with a null value.
    static engine::Json TreasureLevelRecord(int gid, int moves = 20, int starPoint = 500,
                                            const std::string& goals = "b1_2/");
    static engine::Json DefaultTreasureLevels();
    static engine::Json DefaultTreasureRewards();
    void SetTreasure(const std::string& key, engine::Json value);
    engine::Json Treasure(const std::string& key) const;
    // An event that runs: tboxRemainTime = seconds.
    void OpenTreasureEvent(int seconds = 86'400) { SetTreasure("tboxRemainTime", seconds); }
    // What a successful "game_end_tbox" of box level 5 or 10 answers as result.rewardInfo:
    // [{reward_type, reward_value}] (reward_value as the server sends it, text or not). Unset:
    // the non-empty slots of the box's "tboxRewardList" row, amounts as decimal text.
    void SetTreasureBoxResult(int boxLevel, engine::Json rewardInfo);
    // Every later "game_end_tbox" post is answered this late (0: at once).
    void DelayTreasureEnd(std::chrono::milliseconds delay);
    // A failed "game_end_tbox": AnswerUnsuccessful("game_end_tbox") ("success": false, the
    // account unchanged) or FailTransport("game_end_tbox") (HTTP 500: the client queues it).
    // "game_start_tbox" answers gameInfo {success, gameInfo: the record of its gid}.

    // ---- welcome-back (GameServerDoubleWelcome.cpp) ----
    // "game_init_v2" carries the 4-6-day offer under "welcomeback" (sid 0 until set: none).
    // "set_ev_welcomeback_reward" and "set_claim_dormant" answer success (AnswerUnsuccessful
    // refuses them, FailTransport loses them); "get_dormant_info" answers the 7-day series
    // set here as "result", "[]" until set. Each accepted claim is counted.
    static engine::Json WelcomebackOffer(int sid, int remainTime, int reward1, int reward1Num, int reward2 = 0,
                                         int reward2Num = 0);
    void SetWelcomeback(engine::Json offer) { SetGameData("welcomeback", std::move(offer)); }
    // One day of the series: its rewards as (item id, amount), up to ten.
    static engine::Json DormantDay(int day, const std::vector<std::pair<int, int>>& rewards);
    static engine::Json DormantInfo(int daysNum, int canReceive, int remainTime, std::vector<engine::Json> days);
    void SetDormantInfo(engine::Json result);
    int WelcomebackClaims() const;   // accepted "set_ev_welcomeback_reward"
    int DormantClaims() const;       // accepted "set_claim_dormant"
    // ---- rankings ----
    // "get_world_rank" answers the item scripted for its rank_key (keys beside "success",
    // such as "rank_top_100", "rank_my", "rank_champ_point"); null: "success" false and no
    // list. Unset: three players "w1".."w3" with 300, 200 and 100 and rank_my 4.
    void SetWorldRank(const std::string& rankKey, engine::Json item);
    // "game_level_rank" of a level answers this "ranking" list (null: a result without one).
    // Unset: one friend "friend" ("f1") with 1200. Each of its replies comes `delay` late.
    void SetLevelRanking(int gid, engine::Json ranking, std::chrono::milliseconds delay = {});
    // ---- the targeted offer and the notices ----
    // "game_init_v2" carries them under the SetGameData keys "ev_optimove_expose_info",
    // "ev_optimove_expose_list" and "notice" (none until set). "set_ev_optimove_view" answers
    // success; "set_ev_optimove_bonus" counts a pid once per account, keeping its first bundle
    // (coins or an item) on the account, and answers a repeat alike; "set_notice_reward"
    // accepts a held, active notice once per account, crediting its coins (item 9) and items
    // (not the timed 10, 11, 13: the client keeps those). Refuse with AnswerUnsuccessful, fail
    // the transport with FailTransport.
    static engine::Json OptimoveExpose(int remainTime, int isBeforeCoinshop = 0, int isOnce = 0,
                                       int showPlaycount = 0, int isView = 0);
    static engine::Json OptimovePackage(int pid, int packageType, int price, int coin,
                                        const std::vector<std::pair<int, int>>& bundles, int discount = 0);
    static engine::Json NoticeRecord(int nid, int remainTime, const std::vector<std::pair<int, int>>& rewards,
                                     int isForce = 0, int isActivate = 1);
    std::vector<int> OptimoveBonusClaims() const;   // the pid of every accepted bonus claim
    std::vector<int> NoticeClaims() const;          // the nid of every accepted notice claim

    // ---- the share reward ----
    // "set_claim_hwshare" grants kShareRewardCoins once per account and answers
    // status_code 0; a second claim answers "success": false with status_code 1. A scripted
    // answer stands for every later claim; "user_info" beside it reports the new total.
    static constexpr int kShareRewardCoins = 30;
    void ScriptShareClaim(bool success, int status_code);
    // The next request is answered as a granted claim whose "user_info" item has no "result",
    // or, without `userInfoItem`, as the claim's item alone.
    void QueueShareClaimWithoutRecord(int status_code = 0, bool userInfoItem = true);
    int ShareClaims() const;   // claims granted so far
    // ---- the gift-card challenge ----
    // "get_ev_amazon_info" / "get_ev_amazon_product" answer these keys beside "success"
    // (until set: a new member with a day left and nothing rewarded; ten cards per goal);
    // "set_ev_amazon_reward" answers "reward_notification_url" and records its "moment_id".
    // Refuse a command with AnswerUnsuccessful, lose it with FailTransport.
    void SetChallengeInfo(engine::Json info);
    void SetChallengeStock(engine::Json stock);
    void SetChallengeRewardUrl(std::string url);
    std::vector<std::string> ChallengeRewardMoments() const;
    // The params of every challenge command, in arrival order.
    std::vector<engine::Json> ChallengeParams() const;

    // ---- the developer level capture (GameServerDoubleCapture.cpp) ----
    // "get_data" answers only {"op": "select", "from": "spec_game", "where": {"gid": n}}: for a
    // level served here the item carries "valid": "true" and the record as "result"; any other
    // level answers "valid": "false" and no result, and another query "success": false.
    void ServeLevelRecord(int gid, const GameInfo_Json& record);
    // Built-in level `builtIn` (from the game's own level data) served as level `gid`. Call it
    // on the test's thread: the built-in levels are read there.
    void ServeBuiltInLevel(int gid, int builtIn);
    std::vector<int> LevelDataRequests() const;   // the gid of every "get_data", in arrival order

    // ---- record ----
    std::size_t PostCount() const;                        // POSTs to the game-server path
    std::vector<std::vector<Command>> Envelopes() const;  // the commands of each readable POST
    std::vector<std::string> CommandNames() const;        // every command, in arrival order
    void ClearRecord();                                   // forgets the posts and requests so far

private:
    struct Step {
        std::optional<Reply> raw;
        std::chrono::milliseconds delay{0};
    };

    Reply Serve(const Received& request);
    engine::Json Answer(const Command& command);
    void InstallProtocol();
    void InstallQuestCommands();
    void InstallCostumeCommands();
    void InstallTreasureCommands();
    void InstallWelcomeCommands();
    void InstallSocialCommands();
    void InstallRankingCommands();
    std::chrono::milliseconds RankingDelayLocked(const std::vector<Command>& commands) const;
    void InstallShareCommands();
    void InstallOfferCommands();
    void InstallChallengeCommands();
    void InstallDevCommands(); // GameServerDoubleDev.cpp
    void InstallCaptureCommands();
    static void RecordTreasureResult(const engine::Json& params, Account& account);
    static std::string NewAccountId();
    // PackageRecord / CoinRecord for handlers, which run with the lock held.
    engine::Json FindPackageLocked(int pid) const;
    engine::Json FindCoinLocked(int cid) const;

    LoopbackServer server_;
    mutable std::mutex mutex_;
    std::deque<Step> script_;
    std::map<std::string, std::deque<Reply>, std::less<>> rawFor_;
    std::set<std::string> unsuccessful_;
    std::map<std::string, Handler> handlers_;
    std::map<std::string, Account> accounts_;
    std::vector<std::vector<Command>> envelopes_;
    std::size_t posts_ = 0;
    int adCoinReward_ = 1;
    struct Bundle {
        int coins = 0;
        int count = 0;
    };
    struct FreePackage {
        int coins = 0;
        std::map<int, int> items;
    };
    std::map<std::pair<int, int>, Bundle> bundles_;
    int lifePrice_ = 900;
    engine::Json coinSale_;
    std::map<int, FreePackage> freePackages_;
    engine::Json shopData_;   // the shop keys of the game data, by key

    struct StoreProduct {
        int cents = 0;
        int coins = 0;
        std::map<int, int> items;
    };
    std::map<std::string, StoreProduct> storeProducts_; // set by tests, ahead of the lists
    // What a product credits; none when unknown, or when `itemId` (-1: any) is not what it sells.
    std::optional<StoreProduct> StoreProductOf(const std::string& productId, int itemId) const;
    std::string receiptKey_;
    std::map<std::string, StoreCredit> storeCredits_;
    std::vector<SocialMessage> socialMessages_;
    std::vector<engine::Json> inbox_;
    std::vector<int> receipts_;
    std::vector<std::string> livesSent_;
    std::vector<engine::Json> tutorialFlags_;
    std::vector<std::string> checkAuthTokens_;
    std::map<std::string, int> pictureRequests_;
    std::map<std::string, engine::Json> leagueReplies_;                // standing answers by command
    std::map<std::string, std::deque<engine::Json>> leagueQueued_;     // one-time answers first
    std::set<std::string> failingTransport_;
    engine::Json LeagueAnswerLocked(const std::string& cmd);
    std::map<bool, std::deque<std::vector<Capsule>>> capsules_; // by machine: coin machine true
    std::map<bool, std::vector<Capsule>> lastCapsules_;
    static constexpr int kFreeGachaWait = 86'400;            // seconds the free machine waits after a free draw
    std::optional<std::pair<bool, int>> shareClaimScript_;   // success, status_code
    std::set<std::string> shareClaimed_;                      // accounts that got the reward
    std::vector<int> optimoveBonusClaims_;
    std::map<std::string, std::set<int>> optimoveBonusClaimed_;   // by account
    std::vector<int> noticeClaims_;
    std::map<std::string, std::set<int>> noticeClaimed_;          // by account
    engine::Json treasure_;                  // the event's keys of the game data, by key
    engine::Json dormantInfo_;               // "get_dormant_info"'s result; null: "[]"
    int welcomebackClaims_ = 0;
    int dormantClaims_ = 0;
    std::map<int, engine::Json> treasureBoxResults_;
    std::chrono::milliseconds treasureEndDelay_{0};
    std::map<std::string, engine::Json> worldRanks_;
    std::map<int, engine::Json> levelRanks_;
    std::map<int, std::chrono::milliseconds> levelRankDelays_;
    engine::Json challengeInfo_;
    engine::Json challengeStock_;
    std::string challengeRewardUrl_ = "https://gifts.example.com/card/1";
    std::vector<std::string> challengeMoments_;
    std::vector<engine::Json> challengeParams_;
    std::map<int, engine::Json> captureLevels_;   // get_data's records by gid
    std::vector<int> levelDataRequests_;
};

} // namespace testing_support
