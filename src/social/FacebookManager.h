#pragma once
// The one manager through which the game talks to the social network. It holds the
// social session that the whole game reads (login, token, permissions, first run), and
// it is the analytics event catalogue: every builder fills a fresh dictionary and hands
// it to the sink SendAppEvent, which drops it while the social SDK is not initialised.
//
// FacebookManagerLogin.cpp holds the login, friends and request flows, FacebookManager<Feature>.cpp
// each feature's builders, FacebookManager.cpp the rest; the parameter blocks below are what they share.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/events/AppEventTempBox.h"
#include "analytics/notifications/IosPushManager.h"
#include "core/GameConstant.h"
#include "core/Singleton.h"
#include "core/records/CoinPurchaseEventInfo.h"
#include "core/records/CollectObject.h"
#include "core/records/CostumeRecords.h"
#include "core/records/GachaRecords.h"
#include "core/records/SocialRecords.h"
#include "engine/Json.h"
#include "engine/Object.h"
#include "engine/Observable.h"
#include "engine/Routine.h"
#include "platform/EventParameters.h"
#include "platform/SocialNetwork.h"
#include "session/ComtinuePopup.h"

namespace engine {
class Image;
}

// What a coin payment bought, reported by its name.
enum class COIN_CONSUME_SUBCATEGORY : int {
    ETC = 0,
    PUNCH_GUN = 1,
    SAND_SHOVEL = 2,
    CROSS_DART = 3,
    NET_GUN = 4,
    SCISSORS = 5,
    SPECIAL_UFO = 6,
    SPECIAL_TURTLE = 7,
    SPECIAL_MOVE_PLUS_3 = 8,
    LIFE = 9,
    MOVE_PLUS = 10,
    PREMIUM_GACHA = 11,
    LEVEL_AD_BOOSTER = 12,
};
// The enumerator's name; the number as text for a value outside the enumeration.
std::string CoinConsumeSubcategoryName(COIN_CONSUME_SUBCATEGORY subCategory);

class FacebookManager : public Singleton<FacebookManager> {
public:
    // Where the developer mirror posts (engine::Settings); empty by default, never logged.
    static constexpr std::string_view kMirrorWebhookSetting = "developer-mirror.webhook";
    // The local date-time text form of the stored install time ("InstallTime").
    static constexpr std::string_view kInstallTimeFormat = "yyyy-MM-dd HH:mm:ss";

    // ---- the social session: written by the session, read throughout ----
    bool isFBLogin = false;
    std::string fbAccessToken;   // empty when logged out
    bool Permission_User_Friends = false;
    bool Permission_Publish_Actions = false;
    bool isFirstAppEvent = false;   // this is the app's first run on the device
    bool isLaunchFunnel = false;    // the SDK came up; the title sends its funnel step once

    // ---- statics of the catalogue ----
    // Event names the developer mirror posts; nothing fills it, so it posts nothing.
    static inline std::vector<std::string> listSendToJandiAppEvents;
    static inline std::string jandiURL;
    // The run's analytics scratch record, made with the manager's statics at start-up.
    static AppEventParam::AppEventTempBox& TempBox();

    // Start-up, at the manager's first frame: the mirror list, then the first-run flag
    // ("FirstAppEvnet" is set on the first run and never cleared).
    void Init();

    // The sink of every analytics event: the facade while the social SDK is initialised
    // (dropped otherwise, nothing queued), then the developer mirror.
    void SendAppEvent(std::string_view appEventName, std::optional<float> valueToSum,
                      const platform::EventParameters& parameters);
    // "SERVER_CALL": one attempt of the server protocol's main sender, its outcome and its
    // duration, with the state text under "SERVER_STATE".
    void SendAppEventSerVerCall(const std::string& desString, float valtoSum);

    // ---- the player, the session and the meta features ----
    // "DAILY_PLAYER_STATUS_M_1": the profile with payments, language, friends and item
    // stocks, summing the coins. Skipped while the device is offline or before the game data.
    void SendAppEventPlayerState();
    // "DAILY_PLAYER_SESSION_START_M": sent at each game-data set-up, online or offline.
    void SendAppEventPlayerSessionState();
    // "QUEST_INFO_NEW_M_2": a quest's state, reported once per device for each (quest,
    // order, progress, goal); claims (counted first) and cancellations always go out.
    // reward is the reward amount, rewardNum its kind (1 is medals).
    void SendAppEventQuestInfo(std::string_view qid, int orderId, int goalType, int progressNum, int goalNum,
                               int reward, int rewardNum, bool isClickReward, bool isCancel);
    // "QUEST_INFO_LEVEL_SUCCESS_M": a quest the cleared level advanced, with that level.
    void SendAppEventQuestClearLevelSuccess(std::string_view qid, int order);
    // "QUEST_INFO_CM_REWARD_M": a quest video's step; qid "-1" and order -1 read "Etc".
    void SendAppEventQuestCMReward(std::string_view stausStr, std::string_view qid, int order);
    // "QUEST_AD_STARTED_M" and "QUEST_AD_FINISHED_M": a quest video started or watched, for
    // which purpose and which quest.
    void SendAppEventQuestAdStarted(GameConstant::QuestADType adType, std::string_view qid, int qtype, int qgoal);
    void SendAppEventQuestAdFinished(GameConstant::QuestADType adType, std::string_view qid, int qtype, int qgoal);
    // "QUEST_INDUCEMENT_M": the extra box's reward shown, by its item id; clickStr is not sent.
    void SendAppEventQuestInucement(std::string_view clickStr, int reward);
    // The inducement's name of an extra-box reward id ("Null" for any other id).
    static std::string QuestInducementRewardName(int reward);
    // The name of a quest video's purpose, as the events send it.
    static std::string_view QuestADTypeName(GameConstant::QuestADType adType);
    // "QUEST_PROCESS_SLIDE_A_M": a step of the loss warnings' quest slide (shown, continue,
    // exit, five moves bought), with the level played.
    void SendAppEventQuestProcessSlide_B(ComtinuePopup::CLICK_INFO clickInfo);

    // ---- lives ----
    // "EMPTY_LIFE_EARLY_LEVEL_M": unlimited lives granted by a free-life popup or ended, with
    // where it happened and the levels as texts.
    // "FB_FORCE_UPDATE_STATE_M": the update popup set up ("NULL"), closed or its store button.
    void SendAppEventUpdatePopup(std::string_view type, std::string_view clicked);
    // "OPTION_POPUP_M": an options popup opened ("KEEP-ON" / "KEEP-OFF" by the hint switch) or
    // the hint switch turned ("ON" / "OFF").
    void SendAppEventOptionPopup(std::string_view idStr);
    // "REVIEW_POPUP_2_M" (FacebookManagerCatalogueB.cpp): the rating popups' steps, "0" shown,
    // "1" closed, "2" to the store page, "3" the follow-up shown, "4" its later or close, "5" sure.
    void SendAppEventReviewPopup(std::string_view inpressionStr);
    // "Minimap_Action_Tracking_M": the mini map opened (empty action and target), closed by its
    // button ("0") or the empty space ("1"), or a stage chosen ("2"); the target is "HOME" for
    // the player's own stage.
    void SendAppEventMiniMap(std::string_view playerStage, std::string_view action, std::string_view moveTo);
    // "STARTER_PACKAGE_M": the starter pack shown (0), closed by its button (1), its buy button
    // (2), its purchase complete (3), with where it was offered (NetworkManager::popupLocation).
    // The price is not sent.
    void SendAppEventStarterPack(int popupInfo, int popupLocation, float price);
    // "FB_LOGIN_INDUCEMENT_FUNNEL_M": a login prompt shown (0) or pressed (1; the title's guest 2).
    void SendAppEventFBLOGIN(std::string_view locationString, int clicked);
    // "LIKE_BUTTON_CLICK_M": a fan-page step with the player's level, payer flag and session minutes.
    void FanPageAppEvent(std::string_view step);
    // "HARDWARE_SHARE_M": a step of the share funnel, with the same keys (FacebookManagerShare.cpp).
    void HardwareShareAppEvent(std::string_view step);
    static constexpr std::string_view kShareIntroOpenedStep = "0-0. Share Introduce Popup Opened";
    static constexpr std::string_view kShareButtonClickStep = "1. Share Button Click";
    static constexpr std::string_view kShareCloseButtonClickStep = "3. Close Button Click";
    static constexpr std::string_view kShareCompletedStep = "4. Share Completed";
    // The share-your-result popup's opening step by its kind (0, 1, 2; any other counts as 0).
    static std::string_view SuccessShareOpenedStep(int kind);
    // "LEAGUE_ICON_CLICKED_M" and "QUEST_ICON_CLICKED_M": the lobby's league and quest icons tapped.
    void SendAppEventLeagueIconClick();
    void SendAppEventQuestIconClick();
    // "NOT_RECEIVE_BUNNY_TUTO": the lobby looked for the first quest and had no quest list.
    void SendAppEventBUNNYTUTO(std::string_view state);
    // "LEAGUE_TIME_FAILED" (FacebookManagerLeague.cpp): a league reply came after the lobby had
    // gone, so its lobby update was skipped. "PLAYER_UID" is the user record's id, or "N/A".
    void SendAppLeagueTimeFailed();
    // "LEAGUE_FINISHED_M": the last finished league as the device keeps it (tier, rank, medals
    // and the league-button taps since), sent when a start or rejoin page of the league opens.
    void SendAppeventLeagueFinished();
    // "GACHA_POPUP_M": a step of the gacha popup; nothing without the costume information.
    void SendAppEventGachaPopup(std::string_view step, int value, bool isFree);
    // "GACHA_REWARD_FREE_M": a free draw succeeded (after its stored count rose), summing the
    // minutes in session; nothing without capsules or without the costume information.
    void SendAppEventGachaRewardFree(const std::vector<GachRewardList>& rewardList);
    // "GACHA_REWARD_COIN_M": a coin draw succeeded (after its stored count rose), summing the
    // coins it took; nothing unless it has three capsules and the costume information is in.
    // whichStr names the machine's page and is not sent.
    void SendAppEventGachaReward(int coinN, std::string_view whichStr, const std::vector<GachRewardList>& rewardList);
    // "OFF_HV_UID": once a run, whether the player's server id is known ("OK") or not ("off").
    void SendAppEventOFFHVUID();
    bool isSendOff = false;
    // "AGE_POPUP_M": the birth-date popup shown (0) or its OK (1).
    void SendAppEventCoppa(int popupState);
    // "GDPR_CONFIRMED_M": the inbox's policy-update notice; status is its step text.
    void SendAppEventPolicyUpdate(std::string_view status);
    // "GDPR_USER_CHECKED": the consent popup shown (0) or accepted (1).
    void SendAppEventGDPR(std::string_view country, int isNew, int actionType);
    // "TIME_SPENT_M": one segment between two lobby starts.
    void SendAppEventTimeSpent(int where, int sec, std::string_view level, std::string_view stage,
                               std::string_view playType, int isUnlimitLife);
    void SendAppEventFreeLife(int location, std::string_view startLevel, std::string_view endLevel);

    // ---- advertisements ----
    // "REWARD_AD_WATCHING_COMPLETED_M_2": a rewarded video was watched and its reward is shown.
    // location is the coin-ad location name ("Coin" only; empty otherwise).
    void SendAppEventADRewardComplete(std::string_view acessStr, std::string_view rewardType, int amount,
                                      std::string_view location);
    // "INTERSTITAL_AD_STEP_M": 1 opened, 2 the player followed its link, 3 closed.
    void SendAppEventInterstitialStep(int type, int step);
    // "INTERSTITAL_AD_STARTED_M", right after step 1.
    void SendAppEventInterstitialStarted(int type);
    // Builders nothing calls yet, ready with their parameters (FacebookManagerCatalogueB.cpp).
    // "INTERSTITAL_AD_WATCHING_COMPLETED_M": an interstitial watched to its end, by its kind's text.
    void SendAppEventInterstitialWatchingComplete(std::string_view adType);
    // "INTERSTITAL_AD_CONVERSION_RATE_M": the install day's first run or not; step is not sent.
    void SendAppEventInterstitialConversionRate(int step);
    // "TREASYREHUNT_TUTORIAL_INFO_M": a treasure tutorial seen; counts the view (id is not sent).
    void SendAppeventTreasureTutorial(std::string_view tutoInfoStr, int id, bool isFirst);
    // "QUEST_PROCESS_SLIDE_B_M": the other quest slide's step, as text.
    void SendAppEventQuestProcessSlide(std::string_view clickinfo);
    // "FINALE_SKIP_M", "MISS_MATCH_FORCE_HINT", "SCORING_UNSATISFIED_M" (counting is not sent),
    // "FREEZING_FINALE": the finale skipped or watched, the forced hint, a score short of bronze.
    void SendAppEventSKIP(bool isSkip, int time);
    void SendAppEventMissmatchShow(std::string_view show);
    void SendAppEventScoringUnsatisfied(int bronzeScore, int counting, int currentScore);
    void SendAppEventFinalFreezing(std::string_view state);
    // "SHARE_BUTTON_EVENT_M" and "SHARE_BUTTON_LOGIN_COMPLETE_M": a share's status, a share login.
    void SendAppEventShareStatus(std::string_view status);
    void SendAppEventShareLogin();
    // "LOCALE_KEY_NOT_EXIST": a text key the current language lacks.
    void SendAppEventLocaleNotExist(std::string_view key);
    // "GET_HVUID_BACKGROUND": how long the server id took to arrive in the background.
    void SendAppEventBackgoundHVUID(float time);

    // ---- coins ----
    // "COIN_EARNED_M_1". isLeagueQuest: the record does not hold the coins yet. isRealMoney:
    // a store purchase the record already counts in its payment totals.
    void SendAppEventCoinEarned(int pluseCoin, std::string_view byString, bool isLeagueQuest, bool isRealMoney);
    // "COIN_CONSUMED_M_1", once the record's coins have been lowered by the payment.
    void SendAppEventConsumeCoin(int pluseCoin, std::string_view categoryStr, std::string_view categoryStr2,
                                 COIN_CONSUME_SUBCATEGORY subCategory);

    // Per-purchase average in dollars: cents per purchase in single precision, rounded to
    // whole cents with halves to even; 0 without purchases.
    static float AveragePricePerPurchase(int payPrice, int payCount);
    // The once-only key of a quest state: the four values joined by "_" ("q7_1_0_10").
    static std::string QuestAppEventKey(std::string_view qid, int orderId, int progressNum, int goalNum);

    // Posts the event to the developer webhook in a developer build when its name is listed.
    static void SendAppEventToJandi(std::string_view eventName, std::optional<float> valueToSum,
                                    const platform::EventParameters& dicParam);
    static void InitSendToJandi();
    // The mirror's message: the name, the colour and one line per user id, value and parameter.
    static engine::Json BuildJandiMessage(std::string_view eventName, std::optional<float> valueToSum,
                                          const platform::EventParameters& dicParam);

    // Whole days since this device's install, counting the install day as 1 from the next
    // calendar day on; 0 on the install day, without a stored time or with one not past.
    static int GetDurationAfterAccountCreated();
    // A local date-time in the stored install-time form, for the writer of "InstallTime".
    static std::string InstallTimeText(LocalDateTime moment);

    // ---- level play ----
    // "LEVEL_STARTED", when the play scene loads a level: the level block, its stage, the
    // start boosters chosen (one more for a booster the ad offer earned), the frontier fail
    // tracker, the lives with this play's life counted back, the days since install.
    void SendAppEventLevelStart();

    // "LEVEL_CLEARED", after the clear banner: the level block, the fail tracker read only, the
    // play time, the moves left, this play's items, boosters and coin continues, the lives with
    // the life already given back; summing the coin value of the item-use history.
    void SendAppEventLevelClear(int leftMove);
    // "LEVEL_FAILED": as "LEVEL_CLEARED"; on the frontier level the fail tracker counts this fail.
    void SendAppEventLevelFail(int leftMove);
    // "LEVEL_CLEARED_USINGMOVE5_M": the move+5 packs bought for the level since its last clear.
    void SendAppEventLevelClearedUsingMove();
    // A first-run funnel step; the two level steps may repeat, every other step is sent once
    // per run, and only those reach the server's step count.
    enum class InitialLaunchFunnelParameter : int { None = 0, Level = 1 };
    void SendAppEventInitialLaunchFunnel(std::string_view stepIndex, InitialLaunchFunnelParameter param, int level);
    // "ITEM_INGAME_USED_M": an in-level item applied, valued at its catalogue coin price
    // (FacebookManagerCatalogue.cpp).
    void SendAppEventItemUSED(std::string_view itemString, int item_id);
    // "FAIL_ANIMATION_SKIP_M": the fail animation skipped; a treasure level reads "3T".
    void SendAppEventFailSkip(std::string_view clickinfo);
    // "CRYSTAL_TROPHY_ITEM_SPEND_M": an item spent at a level, in a trophy challenge.
    void SendAppEventItemSpend(int currentLevel, std::string_view when, int itemID);
    // "BOOSTER_USED_M": a start booster used, valued at its catalogue coin price (no caller).
    void SendAppEventBoosterUSED(std::string_view itemString, int item_id);
    // "CHAMP_LEAGUE_JOINED_M": the player's profile and stocks on joining the champion league (no caller).
    void SendAppEventChampLeagueJoined();
    // The goal with the most to collect, the first among equals; none for no goals (no caller).
    static const CollectObject* GetLargestCollectItem(const std::vector<CollectObject>& collectList);
    static std::string GetStringGoal(const CollectObject& obj);
    // The catalogue's first-bundle coin price and the player's count of an item; 0 without a row.
    static int CatalogueFirstBundlePrice(int iid);
    static int OwnedItemCount(int iid);
    // "YES" while any of the turtle, UFO or +3-moves buffs runs, else "NO".
    static std::string TimedBuffFlag();
    // In-level items used in this play (the quest use counters).
    static int InGameItemUsesThisPlayCount();
    // "FIRST_FAIL_MOVE_M": the continue offers' free-move button seen (isClick false) or
    // tapped; isFree tells the option's free range from the one-time free move. The
    // callers decide whether there is a free move to report at all.
    void SendAppEventFreeMove(bool isClick, bool isFree);
    // "FINALE_TIME_EARNED": once per showing of the clear popup, with the moves left.
    void SendAppEventFinaleTime(int time);
    // The level's stored histories, sent from the clear popup (which then deletes them):
    // "ITEM_BOOSTER_USED_FOR_CLEAR" (start boosters), "INGAME_ITEM_CONSUMED_M" (items used)
    // and "INGAME_ITEM_PURCHASED_M" (items bought). A history of all zeros sends nothing.
    void SendAppeventBoosterUseHistory(int level);
    void SendAppeventInGameItemUseHistory(int level);
    void SendAppeventInGameItemPurchaseHistory(int level);
    // "START_ITEM_USE_INDUCEMENT_M_2": the start-item advice's outcome, one text per column
    // ("NULL" where the moment has nothing to say).
    void SendAppEventStartItem(std::string_view useC, std::string_view buyC, std::string_view useCh,
                               std::string_view buyCh, std::string_view useETC, std::string_view buyETC);
    // "CRYSTAL_TROPHY_COMPLETED_M": a cleared crystal-trophy challenge, once its medal points
    // are known, with the player's trophy totals and how the challenge was opened.
    void SendAppEventCrystalComplete(int currentLevel, int totalBronze, int totalSilver, int totalGold,
                                     int totalCrystal, std::string_view rewardType, std::string_view rewardSpecific,
                                     std::string_view accessedBy);
    // "MEDAL_POINT_EARNED_M", summing the medals. Only a quest's medals are already in the
    // record's total when this is sent; for every other source the balance before is the
    // total less the medals earned.
    void SendMedalPointEarned(int earned, std::string_view location);
    // "BOX_MISSION_STARTED_M": the daily mission got its gift levels; startBy is true when the
    // clears counted reached the start threshold.
    void SendAppEventSTMStart(bool startBy);
    // "BOX_COMPLETED_M", then "FIRST_", "SECOND_" or "THIRD_BOX_COMPLETED_M" for boxes 1 to 3.
    void SendAppEventSTMBoxOpen(int boxID);
    // "TREASUREHUNT_LEVEL_CLEARED_M" and "TREASUREHUNT_LEVEL_FAILED_M".
    void SendAppEventTreasureLevelStart(int level, bool isRestry, bool is3move, bool isUfo, bool isTurtle);
    void SendAppEventTreasureLevelClear(int level, int moves);
    void SendAppEventTreasureLevelFail(int level, int moves, int resultReason, bool isQuit);
    // The treasure play's item uses ("Punch_Gun 2 / +5Moves 1"; "NONE" without any).
    static std::string TreasureItemUseText();
    // An attribution milestone, sent once per install (its flag is stored first).
    void AppsFlyerRetentionEvent(std::string_view name);
    // The milestone a frontier clear of `level` reaches, in order (none, one or two names).
    static std::vector<std::string> RetentionMilestones(int level, bool isPayer);

    // ---- costumes ----
    // "COSTUME_EFFECT_CLAIM_M", when a costume's effect is claimed: the cards per costume, the
    // claim history and whether the player changed costume since the last claim, summing the
    // complete costumes. Nothing without the costume information.
    void SendAppEventCostumeEffect(int costumeType);
    // "FISRST_COSTUME_COMPLETED_M" (FacebookManagerCostume.cpp), when a drawn card completes the
    // first collectible costume: the cards per costume of `costumeInfo`, the completed costume's
    // name and the draws made, summing the free and the coin draws. Nothing without the record.
    void SendAppEventCostumeFirstMax(int costumeType, const CostumeInfo* costumeInfo);
    // "PLAYER_HOW_MANY_CARD": "iid:cards / " per owned costume but the default one (30), the
    // cards capped at what completes the costume; `complete` counts the complete ones.
    static std::string CostumeCardText(const CostumeInfo& info, int* complete = nullptr);
    // The costume's name by item id; empty for an unknown one.
    static std::string_view CostumeName(int costumeType);

    // ---- coin purchases of items and moves, store purchases, lives and the clear popup ----
    using CoinPurchaseEventInfo = ::CoinPurchaseEventInfo;
    // "ITEM_SPEND_M_1": a coin purchase of the move+5 pack starts from a continue offer.
    void SendAppEventItemSpend(std::string_view itemString);
    // "CRYSTAL_TROPHY_ITEM_BUY_M": the server answered a coin purchase of an item.
    void SendAppEventItemBuy(std::string_view itemString);
    // "MOVE_PACK_PURCHASED_M": the move+5 pack's purchase was answered; sums its coin price.
    void SendAppEventMovePurchase();
    // "IAP_FAILED_M": a purchase failed in the store or on the game server, with the reason.
    void SendAppEventIAPFail(std::string_view reason);
    // "FIRST_TIME_PURCHASE": a purchase left the player's payment count at 1; coin is what it
    // gained. Needs the purchase snapshot (GameGlobalData::coinPurchaseInfo).
    void SendAppEventPlayerFirstPurchase(int coin, std::string_view dolorStr, int location, bool isSale,
                                         bool isStartPack);
    // "PURCHASE_FUNNEL_CONVERSION_RATE": a step of a store popup's funnel (1 opened, 2 buy
    // pressed, 3 purchased), only while a purchase snapshot exists; sums 1 for step 3.
    void SendAppEventPurchaseFunnel(int type, bool isStartPack);
    // "PURCHASES": a store purchase the game server credited, from the purchase snapshot
    // (nothing without one); sums the snapshot's price.
    void SendAppEventPlayerCoinPurchase(bool isStartPack);
    // The event sale's popup opened, and one of its packages credited (FacebookManagerSale.cpp).
    void SendAppEventSpecialPackOpen();
    void SendAppEventSpecialPackPurchased(int position, int purchaseCount);
    // "fb_mobile_purchase": an item bought in a trophy challenge (no caller).
    void SendAppEventBuyCoinForFacebook(std::string_view itemString);
    // "PRODUCT_TYPE" of the purchase events, from GameGlobalData::productType.
    static std::string ProductTypeName(bool laborSpelledOld);
    // "LIFE_STORE_TRACKING": a step of the life stores (1..4, 11..14, 50; others send no "STEP").
    void SendAppEventLifeShopTracking(int step);
    // "PURCHASE_STEP_M": a step of a store purchase (0 the buy button, 1 the store asked, 2 the
    // store's success, 3 its failure; others send no "STEP"), with GameGlobalData::productID.
    // `number` and `text` ride along for the callers' sake and are not sent.
    void SendAppEventPurchaseStep(IAP_PURCHASE_STEP step, int number, std::string_view text);
    // "ZERO_LIFE_IN_LIFETIME_M": a level start found no lives, until the one-time free lives came.
    void SendAppEventFirstZeroLife();
    // "GUEST_SHARE_LOGIN_M": the clear popup of a logged-out player ("0" shown, "2" close, "3" next).
    void SendAppEventShareButton(std::string_view inpressionStr);
    // "WELCOMEBACK_REWARD_RECEIVED_M" (FacebookManagerWelcome.cpp): a welcome-back reward the
    // server granted; type "D4~6", or "D7+" and the day of the 7-day series.
    void SendAppEventWelcomebackReward(std::string_view rewardType);
    // "CROSS_PROMOITON_HALVIND" / "CROSS_PROMOITON_PELLORA": the promotion popups 42 and 95
    // (0 shown, 1 store button, 2 closed; other steps send no "STEP").
    void SendAppEventCrossPromotionHalvind(int step);
    void SendAppEventCrossPromotionPellora(int step);
    // "IOS_PUSH_PERMISSION" (FacebookManagerPush.cpp): the player's answer to the notification
    // permission popup, from its record with `allowed` set.
    void SendAppEventIosPush(const IosPushManager::AppEvtInfo& info);
    // When the system's own permission dialog is asked for; this platform has none: nothing sent.
    void SendAppEventIosPushSystem();

    // ---- parameter blocks the catalogue shares ----
    // "LEVEL_RANGE_50", "LEVEL_NUMBER", "LEVEL_PLAY_TYPE", "LEVEL_GAME_MODE" of NowPlayLevel.
    static void AddLevelBlock(platform::EventParameters& parameters);
    // "DEVICE_PLATFORM": "iOS", "Android" or "Amazon"; unset for another device text.
    static void AddDevicePlatformBlock(platform::EventParameters& parameters);
    // "PLATFORM": "Mobile Android" on android, else "Mobile Amazon".
    static void AddShortPlatformBlock(platform::EventParameters& parameters);
    // "PLATFORM": "Mobile iOS", "Mobile android" or "Mobile Amazon"; unset for another device text.
    static void AddLongPlatformBlock(platform::EventParameters& parameters);
    // "PLAYER_LIFE_REMAINS": the text "100" while unlimited lives run, else the int lives
    // plus the ones the caller counts back.
    static void AddLifeBlock(platform::EventParameters& parameters, int livesCountedBack = 0);
    static void AddVipBlock(platform::EventParameters& parameters);        // "PLAYER_VIP_TIER"
    static void AddLoginBlock(platform::EventParameters& parameters);      // "PLAYER_LOGGED_IN_AS"
    static void AddTimeStampBlock(platform::EventParameters& parameters);  // day name and half hour
    // "PLAYER_UID": the server user id stored on the device ("none" without one).
    static void AddPlayerUID(platform::EventParameters& parameters);
    // "LEVEL_NUMBER" and "LEVEL_PLAY_TYPE" of the level extras: "Treasure" with the treasure
    // level, else NowPlayLevel as "Crystal" (a trophy challenge) or "Normal".
    static void AddExtraLevelBlock(platform::EventParameters& parameters);
    // The stored language's name ("UNKNOWN" without one) and the country the IP lookup found.
    static std::string StoredLanguageName();
    static std::string StoredCountryCode();
    // The eight player keys of the step funnels (life stores, cross promotion).
    static void AddFunnelBlock(platform::EventParameters& parameters);
    // Whole seconds rounded to tens, fives up: 4.9 gives 0, 5 gives 10, 24.9 gives 20.
    static int RoundToTenSeconds(double seconds);

    // ==== the social session: start-up, login and logout ====
    // Read permissions a login may ask for.
    static constexpr std::string_view kPermissionUserFriends = "user_friends";
    static constexpr std::string_view kPermissionEmail = "email";
    static constexpr std::string_view kPermissionPublishActions = "publish_actions";

    bool isLoginAction = false;                   // a button login runs; another is refused
    std::function<void()> LoginCallBack;          // the title's; kept after it ran
    std::function<void()> OnLoginFinishCallback;  // a button login's; run once, then cleared

    // The SDK's start ended (came up or not): the session, then a returning device's
    // authentication.
    void OnFBInitCompleted();
    // Told by the SDK whether its own screens uncover the game: game time stops meanwhile.
    static void OnGameHidden(bool isGameShown);
    void CallFBLoginByTitle(std::function<void()> LoginCallback);
    void CallFBLogin(std::function<void()> OnLoginFinished = {});
    // Each subscription logs in for the friends permission and delivers whether it is
    // granted (nothing when the permission list lacks it or cannot be read).
    engine::Observable<bool> FBLogInWithFriendsPermissions(std::string scene);
    void CallFBLogout();
    void FBLogOut();
    void Login_All_OK();
    // The "/me/permissions" reply; empty for a reply that does not read.
    static FBPermission ParsingPermissions(std::string_view json);
    void GetPermission_UserFriends();
    void LoginWithPublishAction();
    // The first frame's hook of the first-session timer.
    void InitFirstSessionTimer();
    // On the device's first run only: the first-session time every 5 s of game time.
    engine::Routine DoFirstSessionTimer();
    static constexpr double kFirstSessionReportSeconds = 5.0;

    // ==== friends, app requests and list-row photos ====
    using FriendsCallback = std::function<void(const FB_Friends&)>;
    static constexpr std::string_view kGameFriendsPath =
        "/me/friends?fields=id,name,first_name,picture&width=50&height=50&offset=0&limit=1000";
    static constexpr std::string_view kInvitableFriendsPath =
        "/me/invitable_friends?fields=id,name,first_name,picture&width=50&height=50&offset=0&limit=1000";

    // The latest callers; each request keeps and answers its own caller.
    FriendsCallback CallAPI_game_friends_CallBack;
    FriendsCallback CallAPI_invitable_friends_CallBack;
    std::function<void(bool)> CallAPI_AppRequest_CallBack;
    std::optional<std::string> CallAPI_AppRequest_SendType;
    bool isLoadingProfileImage = false;                     // a row photo is loading
    std::map<const engine::Image*, engine::Ref<engine::Image>> dicLoadProfileImages;   // reserved widgets

    void CallAPI_game_friends(FriendsCallback callAPI_game_friends_CallBack);
    void CallAPI_invitable_friends(FriendsCallback callAPI_invitable_friends_CallBack);
    void CallAPI_AppRequest(std::optional<std::vector<std::string>> friends, std::string title, std::string msg,
                            std::optional<std::string> sendType, std::function<void(bool)> callAPI_AppRequest_CallBack);
    void ReserveDownloadProfileImage(std::string fbID, std::string url, engine::Image* targetImage);
    void CancelReserveDownloadProfileImage(engine::Image* targetImage);
    bool CanIDownloadImage() const { return !isLoadingProfileImage; }
    void RequestHeartAppRequest(std::string friends);
    void SendHeartAppRequest(std::string friends);
    // The graph picture address of an id (with the token); empty for an unsafe id or without
    // a graph address.
    std::string GetPictureURL(std::string_view facebookID, std::optional<int> width = std::nullopt,
                              std::optional<int> height = std::nullopt,
                              std::optional<std::string> type = std::nullopt, bool secure = true) const;

    // ==== the friend-permission events ====
    // "FB_Add_Friends_Initiated_M", "…_Accepted_M", "…_Rejected_M": the user id and the scene.
    void SendAppEvent_AddFriendsInited(std::string_view scene);
    void SendAppEvent_AddFriendsAccepted(std::string_view scene);
    void SendAppEvent_AddFriendsRejected(std::string_view scene);

    static void ResetStaticsForTest();

protected:
    void Awake() override;
    void Start() override;

private:
    // The keys the fan-page and share funnels share: the step, the player and the session minutes.
    void SendStepsEvent(std::string_view eventName, std::string_view step);
    // ---- the social session's own steps ----
    void LoginCallbackWithTitle(const platform::SocialNetwork::Result& result);
    void LoginCallback(const platform::SocialNetwork::Result& result);
    void CheckPermissions_Init();
    void CheckPermissions_CallFBLogin();
    // Sets the flags the permission list grants (the friends one; with `both`, also the
    // publishing one). It only ever sets them.
    void ApplyPermissionReply(std::string_view raw, bool both);
    void CallBack_CallAPI_AppRequest(const platform::SocialNetwork::Result& result,
                                     const std::optional<std::string>& sendType,
                                     const std::function<void(bool)>& callback);
    void HeartAppRequestResult(const platform::SocialNetwork::Result& result, int messageForm);
    engine::Routine DownloadProfileImage(engine::Ref<engine::Image> targetImage, std::string fbID, std::string url);

    std::map<const engine::Image*, engine::RoutineHandle> profileImageRoutines_;
    std::map<const engine::Image*, bool> profileImageRunning_;   // past its wait, loading

    static inline std::optional<AppEventParam::AppEventTempBox> m_TempBox;
    // The first-run funnel's steps of this run and the time of the last one.
    std::vector<std::string> pastStep;
    float timeLastStep = 0.f;
};
