/*
 * Keeps the game's shared mutable state as static members of one class and turns a single macro
 * list into both their declarations and their reset. Code elsewhere reads and writes the fields
 * directly, so a plain assignment tells nobody; the user id has a setter that also calls a hook,
 * and ranking updates travel through a Subject handed out as an Observable. Item uses follow a
 * path of their own: a type is checked and mapped to a slot, the slot's counter goes up, and the
 * counters are later weighted by a price table into one coin total. The types and aliases that the
 * rows mention must be declared before the point in the class where the list is expanded. The
 * fields carry no lock, so code that shares them between threads has to do its own synchronising.
 */
#pragma once
// Process-wide state that every subsystem reads and writes directly: the running scene,
// the level being played, server-tuned settings, quest counters and one-run flags.
// Nothing here is saved; every field starts from its default below.
//
// The field list is written once, as (type, name, default) rows, so that the
// declarations and the reset to defaults can never drift apart. A default may hold
// commas (a braced list); a type with commas goes through one of the aliases below.
#include <array>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/GameConstant.h"
#include "core/NoticeInfo.h"
#include "core/OneClearBoosterInfo.h"
#include "core/records/AWSChallengeInfo.h"
#include "core/records/AWSChallengeRemainInfo.h"
#include "core/records/AdRewardTable.h"
#include "core/records/CoinPurchaseEventInfo.h"
#include "core/records/CollectObject.h"
#include "core/records/InterstitialInfo.h"
#include "core/records/ShowBeforeCoinshop.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Observable.h"
#include "engine/Subject.h"

// A local date and time.
using LocalDateTime = std::chrono::local_time<std::chrono::microseconds>;

// Index into GameGlobalData::aryItemUseHistory.
enum class ITEM_USE_HISTORY_TYPE : int {
    // Slot 0, priced at 30 in kItemUsePrice, so three uses add 90 to CalcItemHistoryPrice. Being
    // 0, it is also what a zero-initialised type means: a type left at that value is counted here,
    // not ignored.
    MOVE_PACK = 0,
    // Slot 1, priced at 25. Prices are matched to types by position and not by name, so exchanging
    // the numbers of PUNCH_GUN and SHOVEL without exchanging their price entries would value each
    // PUNCH_GUN use at 40 and each SHOVEL use at 25.
    PUNCH_GUN = 1,
    // Slot 2, priced at 40. The total is a plain sum over the slots: one SHOVEL use and two MOVE3
    // uses give 40 + 2 * 15 = 70.
    SHOVEL = 2,
    // Slot 3, priced at 50, which together with NET_GUN is the highest price in the table. The two
    // are counted separately but weigh the same, so the coin total alone cannot tell one from the
    // other; GetItemUseCount can.
    DART = 3,
    // Slot 4, priced at 50. One use here and one DART use add 100 to the total while each slot
    // reads 1.
    NET_GUN = 4,
    // Slot 5, priced at 35, so two uses add 70 to the total.
    SISSORS = 5,
    // Slot 6, priced at 20, the same as TURTLE in the next slot. Each keeps its own entry in the
    // price table, so one price can change without touching the other.
    UFO = 6,
    // Slot 7, priced at 20. Two uses here and one UFO use come to 3 * 20 = 60.
    TURTLE = 7,
    // Slot 8, the last index that HistoryIndex lets through, and at 15 the lowest price in the
    // table. A new kind goes after this one, so that the numbers already in use, which may arrive
    // from the server, keep their meaning.
    MOVE3 = 8,
    // The number of counted kinds, not a kind itself: passed as a type, it maps to -1 and is
    // ignored. To add a kind, give it the value 9, raise this to 10 by hand and append its price
    // to kItemUsePrice. If this stays at 9, the new kind is rejected as out of range. If the price
    // is forgotten, the code still compiles, because the missing array element becomes 0, and the
    // uses are counted but add no coins.
    MAX_COUNT = 9,
};

// Which hard-level art the loading popup shows; 0 to 2 also index that art.
enum class HardLevelLoaderType : int { NONE = -1, ENTERING = 0, SUCCESSED = 1, FAILED = 2 };

// Each row is handed to X, which the class body and ResetForTest define differently. A row's type
// must therefore allow both copy-initialisation and later assignment from the same default, which
// rules out const fields; a default that needs an explicit conversion spells it out, as hv_uid
// does. Every line but the last needs its closing backslash, and comments here must be block
// comments: the lines are joined before comments are removed, so a double-slash comment would
// swallow all the rows after it. The macro stays defined after the class because
// GameGlobalData.cpp expands it again.
#define GAME_GLOBAL_DATA_FIELDS(X)                                                                                   \
    /* Settings from the server option list */                                                                       \
    X(int, GameMaxLevel, 0)                                                                                          \
    X(int, leagueStartLevel, 0)                                                                                      \
    X(int, review_first_level, 999)                                                                                  \
    X(int, start_item_use_level, 41)                                                                                 \
    X(int, ad_interstitial_country_sec, GameConstant::AD_INTERSTITIAL_COUNTRY_REFRESH_5MIN)                          \
    X(int, treasure_check_time, GameConstant::CHECK_TREASURE_TIME)                                                   \
    X(int, showNewCoinShop, 0)                                                                                       \
    X(int, can_make_rocket, 2)                                                                                       \
    X(int, autoLevelStartPopupLevel, 0)                                                                              \
    X(int, beginnerEndLevel, 0)                                                                                      \
    X(int, firstSessionLoginLevel, 15)                                                                               \
    X(int, freeLifeLevel, 10)                                                                                        \
    X(int, quest_low_level_limit, 0)                                                                                 \
    X(int, quest_min_level, 7)                                                                                       \
    X(int, quest_max_level, 225)                                                                                     \
    X(int, league_rank_refresh_time, 180)                                                                            \
    X(int, start_game_connection_time, 3)                                                                            \
    X(int, isShowCrossPromotion, 0)                                                                                  \
    X(int, isOnQuestTutorial, 0)                                                                                     \
    X(int, continueFailRewardCount, 3)                                                                               \
    X(bool, useLifeShopFrame2, false)                                                                                \
    X(bool, worldRankingActivated, true)                                                                             \
    X(int, challengeLevel, 31)                                                                                       \
    X(int, review_playcount, 3)                                                                                      \
    X(bool, isOnEmailPermission, false)                                                                              \
    X(std::string, randombox_default_string, "")                                                                     \
    X(int, invite_level, 21)                                                                                         \
    X(int, send_life_level, 21)                                                                                      \
    X(int, default_hint_level, 30)                                                                                   \
    X(int, default_hint_time_ago, 3)                                                                                 \
    X(int, default_hint_time_after, 5)                                                                               \
    X(int, start_item_use_buy_count, 3)                                                                              \
    X(std::string, start_item_use_buy_no_level, "")                                                                  \
    X(int, ad_coin_reward, 1)                                                                                        \
    X(int, ad_coin_feed_time, 14400)                                                                                 \
    X(int, questProcessBy, 0)                                                                                        \
    X(int, sale_popup_enable_level, 31)                                                                              \
    X(int, Ingame_Item_inducement_level, 25)                                                                         \
    X(std::string, bunny_move_probability, "1:50_2:50")                                                              \
    X(int, ad_failBoost_unlockLevel, 18)                                                                             \
    X(bool, ad_failBoost_unlimit, true)                                                                              \
    X(int, treasure_start_level, 46)                                                                                 \
    X(int, AD_For_Coin_SinceAgo, 5)                                                                                  \
    X(int, AD_For_Coin_UnlockLV, 31)                                                                                 \
    X(int, free_move_level, 10)                                                                                      \
    X(int, localpush_life, 1)                                                                                        \
    X(int, localpush_exit, 1)                                                                                        \
    X(int, localpush_league, 1)                                                                                      \
    X(int, invite_button_enable, 1)                                                                                  \
    X(int, trophy_fx_skip_limit_level, 100)                                                                          \
    X(int, obstacle_colorpaper_able_level, 136)                                                                      \
    X(int, obstacle_shield_able_level, 166)                                                                          \
    X(int, GOALHINT_WAIT_TIME, 7)                                                                                    \
    X(int, GOALHINT_MOVE_COUNT, 5)                                                                                   \
    X(int, GOALHINT_TILE_COUNT, 5)                                                                                   \
    X(int, GOALHINT_OTHERS_COUNT, 10)                                                                                \
    X(bool, stm_use_localpush, true)                                                                                 \
    X(int, outofmoveAD_reg_since_ago, 100)                                                                           \
    X(int, outofmoveAD_view_per_level, 2)                                                                            \
    X(int, can_make_tnt, 3)                                                                                          \
    X(int, can_make_ufo, 4)                                                                                          \
    X(int, gacha_start_level, 41)                                                                                    \
    X(int, gacha_popup_exposure, 0)                                                                                  \
    X(int, coin_gacha_free_available, 5)                                                                             \
    X(int, coin_gacha_price, 59)                                                                                     \
    X(int, from_free_to_coin_rate, 50)                                                                               \
    X(int, from_free_to_coin_price, 30)                                                                              \
    X(int, champLeagueLevelGap, 60)                                                                                  \
    X(int, champ_league_start_level, 1)                                                                              \
    X(int, champ_league_use_level, 100)                                                                              \
    X(int, fanPageButtonLevel, 35)                                                                                   \
    X(int, share_function_popup_level, 35)                                                                           \
    X(int, share_function_coin_reward, 30)                                                                           \
                                                                                                                     \
    /* Identity, session and clock */                                                                                \
    X(std::string, hv_uid, std::string(GameConstant::EMPTY_HV_UID))                                                  \
    X(std::optional<LocalDateTime>, AppLaunchTime, std::nullopt)                                                     \
    X(bool, localpush4HourFlag, false)                                                                               \
    X(std::optional<LocalDateTime>, GameStartTime, std::nullopt)                                                     \
    X(std::optional<LocalDateTime>, SessionStartTime, std::nullopt)                                                  \
    X(int, sessionPlayCount, 0)                                                                                      \
    X(int, sessionCleartCount, 0)                                                                                    \
    X(int, sessionFailCount, 0)                                                                                      \
    X(int, popupSession, 1)                                                                                          \
    X(bool, popupSessionChecked, false)                                                                              \
    X(int, gameLevelMoveHandle, 0)                                                                                   \
    X(bool, isFirstSession, false)                                                                                   \
    X(bool, isSendGameInit, false)                                                                                   \
    X(bool, isSendGameInitParsing, false)                                                                            \
    X(bool, isCheckingTurn, false)                                                                                   \
    X(double, NET_RETRY_INTERVAL, 5.0)                                                                               \
                                                                                                                     \
    /* Scene, level-state and level-mode identifiers */                                                              \
    X(int, CURRENT_SCENE, 0)                                                                                         \
    X(int, LOBBY_SCENE, 1)                                                                                           \
    X(int, INGAME_SCENE, 2)                                                                                          \
    X(int, MAIN_SCENE, 3)                                                                                            \
    X(int, INGAME_STATE, 0)                                                                                          \
    X(int, GAME_START, 1)                                                                                            \
    X(int, GAME_PLAY, 2)                                                                                             \
    X(int, FINALE, 3)                                                                                                \
    X(int, GAME_FAIL, 4)                                                                                             \
    X(int, GAME_MODE, -1)                                                                                            \
    X(int, GAME_SCORE, 0)                                                                                            \
    X(int, GAME_COLLECT, 1)                                                                                          \
    X(int, GAME_TILE, 2)                                                                                             \
    X(int, GAME_POGOSTIC, 3)                                                                                         \
                                                                                                                     \
    /* Level being played */                                                                                         \
    X(int, NowPlayLevel, 0)                                                                                          \
    X(bool, NowPlayLevelSuccess, false)                                                                              \
    X(int, LastPlayType, -1)                                                                                         \
    X(int, continuous_fail_count, 0)                                                                                 \
    X(int, star_point_1, 0)                                                                                          \
    X(int, star_point_2, 0)                                                                                          \
    X(int, star_point_3, 0)                                                                                          \
    X(std::vector<CollectObject>, collectList, {})                                                                   \
    X(bool, isClearLevel, false)                                                                                     \
    X(bool, isClearLevelTbox, false)                                                                                 \
    X(int, lastPlayedStage, -1)                                                                                      \
    X(bool, isChallenge, false)                                                                                      \
    X(int, lastFailedLevel, 0)                                                                                       \
    X(int, lastFailedCount, 0)                                                                                       \
    X(IntMap, dicFailedBoosterID, {})                                                                                \
    X(int, lastFailedLevel_Treasure, 0)                                                                              \
    X(int, lastFailedCount_Treasure, 0)                                                                              \
    X(IntMap, dicFailedBoosterID_Treasure, {})                                                                       \
    X(int, LastPlayLevel, -1)                                                                                        \
    X(int, NUMBER_OF_MOVES_USED, 0)                                                                                  \
    X(int, NUMBER_OF_SHUFFLES, 0)                                                                                    \
    X(int, remainMoveCount, 0)                                                                                       \
    X(std::vector<std::vector<int>>, dropAbleColor, {})                                                              \
    X(bool, isLastStageLevelClear, false)                                                                            \
    X(bool, isLastStageLevelTboxClear, false)                                                                        \
    X(bool, isFinale, false)                                                                                         \
    X(bool, isUseInGameItem, false)                                                                                  \
    X(bool, isCheckItemTurn, false)                                                                                  \
    X(bool, isAfterClearLevel, false)                                                                                \
    X(int, playCountForAd, 0)                                                                                        \
    X(bool, InGameLevelFail, false)                                                                                  \
    X(bool, showCrystalEarn, false)                                                                                  \
    X(int, showCrystalLevel, -1)                                                                                     \
    X(int, crystalMiniMapStage, -1)                                                                                  \
    X(int, QuitIdx, 0)                                                                                               \
    X(bool, isPossibleGet3MoveAd, false)                                                                             \
    X(bool, isAd3MoveStart, false)                                                                                   \
                                                                                                                     \
    /* Start boosters and item use */                                                                                \
    X(bool, use3Moves, false)                                                                                        \
    X(bool, useUFO, false)                                                                                           \
    X(bool, useTurtles, false)                                                                                       \
    X(bool, useBoomerang, false)                                                                                     \
    X(bool, useRocket, false)                                                                                        \
    X(bool, useTNT, false)                                                                                           \
    X(int, recommed_retry_count, 0)                                                                                  \
    X(ItemUseHistory, aryItemUseHistory, {})                                                                         \
    X(bool, is_use_move_item, false)                                                                                 \
    X(bool, is_use_ufo_item, false)                                                                                  \
    X(bool, is_use_turtle_item, false)                                                                               \
    X(bool, is_use_item_buy, false)                                                                                  \
    X(int, start_item_buy_level, 41)                                                                                 \
    X(int, startItemUseCount, 0)                                                                                     \
    X(int, startBoosterCount, 0)                                                                                     \
    X(int, move5ItemCount, 0)                                                                                        \
                                                                                                                     \
    /* Settings switches */                                                                                          \
    X(bool, isEffect, true)                                                                                          \
    X(bool, isBGM, true)                                                                                             \
    X(bool, isHint, true)                                                                                            \
    X(int, lobbyBGMIDX, 0)                                                                                           \
    X(bool, isShowMesaage, false)                                                                                    \
                                                                                                                     \
    /* Tutorials and unlocks */                                                                                      \
    X(int, unlockItem, -1)                                                                                           \
    X(bool, isTutorial, false)                                                                                       \
    X(bool, isTutorialFinished, true)                                                                                \
    X(bool, isPunchGunTutorial, false)                                                                               \
    X(bool, isSandShovelGunTutorial, false)                                                                          \
    X(bool, isCrossDartTutorial, false)                                                                              \
    X(bool, isNetGunTutorial, false)                                                                                 \
    X(bool, isScissorsTutorial, false)                                                                               \
    X(bool, isShowCostumeTutorial, false)                                                                            \
    X(int, missCount, 0)                                                                                             \
    X(int, missCount1, 0)                                                                                            \
    X(int, missCount2, 0)                                                                                            \
    X(int, missCount3, 0)                                                                                            \
    X(int, missCount4, 0)                                                                                            \
    X(int, missCount5, 0)                                                                                            \
    X(int, missCount6, 0)                                                                                            \
    X(int, missMatchHintCount, 0)                                                                                    \
                                                                                                                     \
    /* Quest counters: added to by the board, read by quest index by the level session */                           \
    X(std::vector<std::string>, showedQuestList, {})                                                                 \
    X(int, quest_red_block_remove, 0)                                                                                \
    X(int, quest_orange_block_remove, 0)                                                                             \
    X(int, quest_yellow_block_remove, 0)                                                                             \
    X(int, quest_green_block_remove, 0)                                                                              \
    X(int, quest_blue_block_remove, 0)                                                                               \
    X(int, quest_purple_block_remove, 0)                                                                             \
    X(int, quest_rocket_create, 0)                                                                                   \
    X(int, quest_boomerang_create, 0)                                                                                \
    X(int, quest_tnt_create, 0)                                                                                      \
    X(int, quest_turtle_create, 0)                                                                                   \
    X(int, quest_ufo_create, 0)                                                                                      \
    X(int, quest_rocket_rocket_create, 0)                                                                            \
    X(int, quest_rocket_boomerang_create, 0)                                                                         \
    X(int, quest_rocket_tnt_create, 0)                                                                               \
    X(int, quest_rocket_turtle_create, 0)                                                                            \
    X(int, quest_rocket_ufo_create, 0)                                                                               \
    X(int, quest_boomerang_boomerang_create, 0)                                                                      \
    X(int, quest_boomerang_tnt_create, 0)                                                                            \
    X(int, quest_boomerang_turtle_create, 0)                                                                         \
    X(int, quest_boomerang_ufo_create, 0)                                                                            \
    X(int, quest_tnt_tnt_create, 0)                                                                                  \
    X(int, quest_tnt_turtle_create, 0)                                                                               \
    X(int, quest_tnt_ufo_create, 0)                                                                                  \
    X(int, quest_turtle_turtle_create, 0)                                                                            \
    X(int, quest_turtle_ufo_create, 0)                                                                               \
    X(int, quest_ufo_ufo_create, 0)                                                                                  \
    X(int, quest_topspin_remove, 0)                                                                                  \
    X(int, quest_jack_remove, 0)                                                                                     \
    X(int, quest_pocketball_remove, 0)                                                                               \
    X(int, quest_ballpool_remove, 0)                                                                                 \
    X(int, quest_paperflight_remove, 0)                                                                              \
    X(int, quest_colorpaperflight_remove, 0)                                                                         \
    X(int, quest_tick_remove, 0)                                                                                     \
    X(int, quest_legoblock_remove, 0)                                                                                \
    X(int, quest_pack_remove, 0)                                                                                     \
    X(int, quest_bear_remove, 0)                                                                                     \
    X(int, quest_3move_use, 0)                                                                                       \
    X(int, quest_ufo_use, 0)                                                                                         \
    X(int, quest_turtle_use, 0)                                                                                      \
    X(int, quest_punchgun_use, 0)                                                                                    \
    X(int, quest_sandshovel_use, 0)                                                                                  \
    X(int, quest_crossdart_use, 0)                                                                                   \
    X(int, quest_netgun_use, 0)                                                                                      \
    X(int, quest_scissors_use, 0)                                                                                    \
    X(int, quest_over_mypoint, 0)                                                                                    \
    X(int, quest_over_friends_point, 0)                                                                              \
    X(int, quest_random_remove, 0)                                                                                   \
    X(int, quest_shiled_remove, 0)                                                                                   \
    X(int, quest_gold_trophy, 0)                                                                                     \
    X(int, quest_cristal_trophy, 0)                                                                                  \
    X(int, quest_bubble_remove, 0)                                                                                   \
    X(int, quest_bunny_remove, 0)                                                                                    \
    X(int, quest_jandi_remove, 0)                                                                                    \
    X(int, quest_rocket_remove, 0)                                                                                   \
    X(int, quest_boomerang_remove, 0)                                                                                \
    X(int, quest_tnt_remove, 0)                                                                                      \
    X(int, quest_turtle_remove, 0)                                                                                   \
    X(int, quest_ufo_remove, 0)                                                                                      \
    X(int, quest_pink_block_remove, 0)                                                                               \
    X(bool, isComplete3Quests, false)                                                                                \
    X(bool, isQuestClearLevelPlus, false)                                                                            \
    X(bool, isCheckQuestPopup, false)                                                                                \
    X(bool, isShowBunnyQuest, false)                                                                                 \
                                                                                                                     \
    /* Lobby, popup ordering and map */                                                                              \
    X(bool, isCheckedGameStartUpPopup, false)                                                                        \
    X(std::vector<int>, listGameStartUpPopupIDs, {})                                                                 \
    X(std::vector<int>, listLevelEndPopupIDs, {})                                                                    \
    X(int, showPopup_after_FBLogin, -1)                                                                              \
    X(int, GameMaxStage, 0)                                                                                          \
    X(bool, isPlayerEverPlayLevel, false)                                                                            \
    X(bool, autoLevelStartPopup, true)                                                                               \
    X(bool, isNeedShowGameLevel, false)                                                                              \
    X(bool, isClickLogout, false)                                                                                    \
    X(std::string, FBLoginAppEventString, "")                                                                        \
    X(bool, FBFailIsShow, false)                                                                                     \
    X(int, VisibleMaxStage, 0)                                                                                       \
    X(int, VISIBLE_NEXT_STAGE_COUNT, 4)                                                                              \
    X(int, useDefaultProfile, 0)                                                                                     \
    X(std::string, mapToolData, "")                                                                                  \
    X(int, mapToolLevel, 0)                                                                                          \
                                                                                                                     \
    /* Shop, offers and ads */                                                                                       \
    X(int, CoinShopLocation, 0)                                                                                      \
    X(eSpecialPkgWhere, specialPkgWhere, eSpecialPkgWhere::LOBBY_START)                                              \
    X(eProductType, productType, eProductType::ETC)                                                                  \
    X(std::string, productTypeSpecific, "")                                                                          \
    X(std::string, productSpecific, "")                                                                              \
    X(std::string, productID, "")                                                                                    \
    X(int, positionList, 0)                                                                                          \
    X(bool, isAfterCoinPurchased, false)                                                                             \
    X(bool, isAfterPackagePurchased, false)                                                                          \
    X(std::optional<CoinPurchaseEventInfo>, coinPurchaseInfo, std::nullopt)                                          \
    X(bool, bCheatPurchaseFail, false) /* developer builds: every store purchase fails */                        \
    X(ShowBeforeCoinshop, showBeforeCoinshop, {})                                                                    \
    X(std::vector<int>, listStarterPackShowLevel, {})                                                                \
    X(InterstitialInfo, interstitialInfoPlay, InterstitialInfo(false, 15, 1, 5, 3, false))                           \
    X(InterstitialInfo, interstitialInfoQuit, InterstitialInfo(false, 15, 1, 0, 0, false))                           \
    X(InterstitialInfo, interstitialInfoContinueSuccess, InterstitialInfo(false, 6, 1, 0, 0, false))                 \
    X(InterstitialInfo, interstitialInfoContinueFail, InterstitialInfo(false, 6, 1, 0, 0, false))                    \
    X(bool, isShowCoinRV, false)                                                                                     \
    X(bool, isShowLifeRV, false)                                                                                     \
    X(bool, isShowItemRV, false)                                                                                     \
    X(bool, isShowInterStitial, false)                                                                               \
    X(AdRewardTable, adRewardTableForContinueFail, {})                                                               \
    X(int, iid_FIRST_FREE_LIFE, 7)                                                                                   \
    X(bool, didCLickMoreButton, false)                                                                               \
    X(bool, isShowAllPackageItem, false)                                                                             \
    X(bool, isShowCoinSaleInfo, false)                                                                               \
    X(std::string, receiveSaleImage, "")                                                                             \
    X(bool, lifeshopBecauseNoLife, false)                                                                            \
    X(bool, playFailBecauseNoLife, false)                                                                            \
    X(int, currentInterstitialPlayCount, 0)                                                                          \
    X(bool, ShowCloseInterstitial, false)                                                                            \
    X(bool, ShowQuitInterstitial, false)                                                                             \
    X(bool, ShowContinueSuccesInterstitial, false)                                                                   \
    X(bool, ShowContinueFailInterstitial, false)                                                                     \
    X(int, AvailableOutOfMoveADPerLevelCount, 2)                                                                     \
    X(int, success_count_for_ad, 0)                                                                                  \
    X(int, fail_count_for_ad, 0)                                                                                     \
                                                                                                                     \
    /* Events, leagues and social features */                                                                        \
    X(bool, isTreauseLevel, false)                                                                                   \
    X(bool, isTreasureMap, false)                                                                                    \
    X(bool, isChampLeagueLevel, false)                                                                               \
    X(bool, league_reduce_target, false)                                                                             \
    X(AWSChallengeInfo, awsChallengeInfo, {})                                                                        \
    X(bool, isAlreadyShowAwsChallengeInfo, false)                                                                    \
    X(NoticeInfo, noticeInfo, {})                                                                                    \
    X(OneClearBoosterInfo, oneClearInfo, {})                                                                         \
    X(MirelDescCounts, mirelFeelingDescCount, {})                                                                    \
    X(MirelDescKeys, mirelFeelingDescKey, {})                                                                        \
    X(std::vector<int>, listUnhappyDesc, {})                                                                         \
    X(std::vector<int>, listBoredDesc, {})                                                                           \
    X(std::vector<int>, listPleasureDesc, {})                                                                        \
    X(std::vector<int>, listHappyDesc, {})                                                                           \
    X(bool, review_IsReqeust, false)                                                                                 \
    X(engine::Subject<int>, onRankingUpdated, {})                                                                    \
    X(CrystalAccess, crystalAccess, CrystalAccess::NONE)                                                             \
    X(HardLevelLoaderType, hardLevelLoaderType, HardLevelLoaderType::NONE)                                           \
    X(std::string, gdprLocale, "OFFLINE")                                                                            \
    X(bool, updateExist, false)                                                                                      \
    X(bool, updatePrepared, false)                                                                                   \
    X(bool, updateUserCanceled, false)                                                                               \
    X(bool, isCheat, true)                                                                                           \
    X(bool, isRealServerCheat, false)                                                                                \
    X(int, NowPlayTreasureLevel, 0)                                                                                  \
    X(bool, isShowTreasureOpen, false)                                                                               \
    X(bool, isShowTreasureRewardInfoOpen, false)                                                                     \
    X(int, champLeagueExceptPoint, 1)                                                                                \
    X(bool, isClearChampLevel, false)                                                                                \
    X(bool, isAllClearChampLevel, false)                                                                             \
    X(int, vozurLeagueClearPoint, 0)                                                                                 \
    X(bool, leagueJoinComplete, false)                                                                               \
    X(bool, isLeagueNetworking, false)                                                                               \
    X(bool, CheckingLeagueReward, false)                                                                             \
    X(AWSChallengeRemainInfo, awsChallengeReamin, {})                                                                \
    X(bool, NeedToRewardPopup, false)                                                                                \
    X(int, aws_levelClearGoal_50, 50)                                                                                \
    X(int, aws_levelClearGoal_150, 150)                                                                              \
    X(int, aws_treasureClearGoal_5, 5)                                                                               \
    X(bool, isRequestWelcomebackOver7days, false)                                                                    \
    X(bool, isResonseWelcomebackOver7days, false)                                                                    \
    X(bool, showWelcomebackCompleteFX, false)                                                                        \
    X(bool, checkWelcomeback, false)                                                                                 \
    X(bool, isSuccessGachaNetwork, false)                                                                            \
    X(bool, isSuccessCostumeNetwork, false)                                                                          \
    X(bool, isNewCloseGet, false)                                                                                    \
    X(int, coinGacha, 42)                                                                                            \
    X(int, freeToCoinGacha, 21)                                                                                      \
    X(bool, isFirstSessionShowGachaPopup, false)                                                                     \
    X(bool, isCompleteLeagueNetwork, false)                                                                          \
    X(bool, isCompleteGachaNetwork, false)                                                                           \
    X(bool, isCompleteCostumeNetwork, false)                                                                         \
    X(bool, isCompleteWelcomeBackNetwork, false)                                                                     \
    X(bool, isCompleteChampLeagueNetwork, false)                                                                     \
    X(bool, isGetChampLeagueMapdata, false)                                                                          \
    X(bool, isShowMirelFX, false)                                                                                    \
    X(bool, isShareSucceeded, false)                                                                                 \
    X(int, review_currentPlayCount, 0)                                                                               \
    X(bool, gdprNRU, false)                                                                                          \
    X(bool, UploadGDPR, false)                                                                                       \
    X(int, uploadGDPR_Status, 0)                                                                                     \
    X(int, errorJandiSend, 1)                                                                                        \
    X(bool, bCheatQuestRewardX2, false)                                                                              \
                                                                                                                     \
    /* Board tuning */                                                                                               \
    X(engine::Vector3, GameBlcokScale, engine::Vector3(1.f, 1.f, 1.f))                                               \
    X(bool, isDropStart, false)                                                                                      \
    X(float, dropAccelate, 18.f)                                                                                     \
    X(float, dropMaxVelocity, 10.f)                                                                                  \
    X(float, dropFirstVelocity, 2.f)                                                                                 \
    X(int, pocketBallCount, 0)                                                                                       \
    X(UITarget, PocketBallDestinationPosition, nullptr)                                                              \
    X(UITarget, TopSpinDestinationPosition, nullptr)                                                                 \
    X(UITarget, PierrotDestinationPosition, nullptr)                                                                 \
    X(UITarget, PogoDestinationPosition, nullptr)

// Everything here is static, so the class acts as a named scope for one set of values shared by
// the whole process. The list fields are public, and writing one directly skips whatever its
// setter does. That matters for hv_uid: SetHVUID stores the id first and then calls
// GameHooks::userIdChanged, so the hook already sees the new value, and it leaves the hook out
// when no engine is current or no hook is set. A direct write to hv_uid changes the value without
// telling the hook.
class GameGlobalData {
public:
    // Objects of this class hold no data of their own. Creating one does not give a fresh set of
    // fields: a value written through one object is seen through every other and through the class
    // name, and destroying an object resets nothing.
    GameGlobalData() = default;

    // The values that specialPkgWhere can take. There is no value for "not set": the field starts
    // as LOBBY_START, and ResetForTest puts it back there, so a reader cannot tell that starting
    // state from a LOBBY_START stored on purpose. Code that relies on the field has to store the
    // place before it is read.
    enum class eSpecialPkgWhere : int { LOBBY_START = 0, LOBBY_ICON = 1, START_POPUP_ = 2, COIN_STORE = 3 };

    // The kinds that productType can hold. The field starts as ETC and keeps the last kind stored
    // until something overwrites it, since nothing in this class clears it between purchases. The
    // numbers are written out, so a new kind can be added without shifting the existing ones.
    enum class eProductType : int {
        // As 0, this is what an empty braced default would produce. The productType row therefore
        // names ETC outright; with {} as its default, the field would start out, and be reset, as
        // a coin pack.
        COIN_PACK = 0,
        // A value separate from COIN_PACK, so a comparison with COIN_PACK alone does not match it.
        // Code that means both has to test for both.
        COIN_PACK_SALE = 1,
        STARTER_PACK_1 = 2,
        BUNNY_PACK = 3,
        VOZUR_PACK = 4,
        TOY_BUNDLE = 5,
        SUPER_BUNDLE = 6,
        MEGA_BUNDLE = 7,
        GIANT_BUNDLE = 8,
        LEGENDARY_BUNDLE = 9,
        LABOR_PACK = 10,
        EXCLUSIVE_PACK = 11,
        // The starting value of productType and the one ResetForTest restores, so it also stands
        // for "no kind stored yet". It is the highest number but not a count: the kinds run from 0
        // to 12, which makes thirteen values, and an array indexed by kind would need ETC + 1
        // elements.
        ETC = 12,
    };

    // Where a crystal-trophy play was entered from.
    enum class CrystalAccess : int {
        // The starting value of crystalAccess and the one ResetForTest restores. It lies below the
        // real entry points, so it must be tested for before the value is used as an index. The
        // field's row has to name it, because an empty braced default would give 0, which is
        // LOBBY.
        NONE = -1,
        // The first real entry point. A test for "entered from somewhere" has to compare with NONE
        // and not with zero, or plays that came from the lobby would be taken for no entry at all.
        LOBBY = 0,
        QUEST = 1,
        CHALLENGE = 2,
        CONTEST = 3,
        // Stored as a value of its own, apart from RETRY_OPTION, so code that treats all retries
        // alike has to check for 4 and 5.
        RETRY_FROM_FAIL = 4,
        RETRY_OPTION = 5,
        // Not the same as NONE: this is a stored entry point, while NONE is the state in which
        // none has been stored. It is also the highest value, so the entry points run from 0 to 6.
        ETC = 6,
    };

    // The one size behind the item history. It sets the length of aryItemUseHistory and of the
    // price table, the upper bound in HistoryIndex and the loop limit in CalcItemHistoryPrice, so
    // all four follow MAX_COUNT together and an index that passes the check fits both arrays. The
    // cast is needed because a scoped enum does not convert to int by itself, and the line must
    // come before ItemUseHistory, which uses it as the array length. With one use in each of the
    // nine slots, the loop adds up to 285 coins.
    static constexpr int kItemUseHistoryCount = static_cast<int>(ITEM_USE_HISTORY_TYPE::MAX_COUNT);

    using IntMap = std::map<int, int>;
    using ItemUseHistory = std::array<int, kItemUseHistoryCount>;
    using MirelDescCounts = std::array<int, 4>;
    using MirelDescKeys = std::array<std::string, 4>;
    // A UI object the board flies its pieces to; its transform is the destination.
    using UITarget = engine::Ref<engine::GameObject>;

// Turns a row into a member definition: X(int, quest_min_level, 7) becomes static inline int
// quest_min_level = 7;. The inline lets the value be given here while all source files that
// include the header share one object, with no separate definition in a .cpp file. The trailing
// dots gather up a default that the preprocessor split at its commas, and __VA_ARGS__ puts it back
// together. The type has no such help: std::map<int, int> written in a row would be cut at its
// comma and its second half taken for the field name, hence IntMap.
#define GAME_GLOBAL_DATA_DECLARE(type, name, ...) static inline type name = __VA_ARGS__;
    // This has to stay below the enums and aliases above, because a static member's type and
    // initialiser can use only names already declared in the class. The defaults are evaluated in
    // row order, so a default that reads another field must come after that field's row.
    // ResetForTest walks the same rows in the same order with plain assignments: it calls no
    // setter, so restoring hv_uid does not fire the user-id hook. A static field declared by hand
    // outside the list would compile but keep its value through a reset.
    GAME_GLOBAL_DATA_FIELDS(GAME_GLOBAL_DATA_DECLARE)
#undef GAME_GLOBAL_DATA_DECLARE

    // Stores the player's server user id.
    static void SetHVUID(std::string id);
    // Stores the value as given, with no range check and no notification, so it has the same
    // effect as assigning hardLevelLoaderType directly. The choice stays until the next store;
    // nothing in this class returns it to NONE except ResetForTest. Since NONE is -1, a reader has
    // to rule it out before using the value as an art index.
    static void SetHardLevelLoaderType(HardLevelLoaderType type);

    // The level-ranking reply pushes into this stream.
    static engine::Observable<int> OnRankingLoadAsObservable();

    // Uses of each in-level item since the application started. A type outside the nine
    // counted kinds is ignored (and counts 0).
    static void ClearItemUseHistory();
    // Adds one to the slot of the given type after HistoryIndex has checked the number. A raw
    // value cast to the enum is acceptable here: 4 raises NET_GUN, while -1, 9 or 50 change
    // nothing and report nothing. The check is what keeps such numbers from writing outside the
    // array. Each call counts exactly one use, so a caller that applies several items at once
    // calls it once for each.
    static void AddItemUseHistory(ITEM_USE_HISTORY_TYPE type);
    // Reads one slot through the same range check as AddItemUseHistory. A result of 0 means either
    // that the item was not used or that the type is not a counted one, and the caller cannot tell
    // which. Reading does not clear the counter, and neither does CalcItemHistoryPrice, so
    // repeated calls give the same answer until another use is added or ClearItemUseHistory runs.
    // After two PUNCH_GUN uses and one UFO use, this returns 2 and 1 for those types, and the
    // price comes to 2 * 25 + 20 = 70.
    static int GetItemUseCount(ITEM_USE_HISTORY_TYPE type);
    // The coin value of the counted uses, for the level-cleared report.
    static int CalcItemHistoryPrice();

    // Every field back to its default, for tests.
    static void ResetForTest();
};
