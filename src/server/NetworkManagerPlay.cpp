// The level play commands: the start and result of a level and of a treasure-box stage, the quest
// state a result carries, item use, the collected-level data and the local progress after a clear.
#include "server/NetworkManager.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "analytics/events/InitialLaunchFunnelManager.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/LevelRankingInfo.h"
#include "core/LocalDataManager.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/FileSystem.h"
#include "engine/GameObject.h"
#include "engine/HttpRedaction.h"
#include "engine/Routine.h"
#include "engine/StringFormat.h"
#include "engine/Time.h"
#include "events/MetaContentsManager.h"
#include "server/JSONObjectExtend.h"
#include "server/NetworkManagerShared.h"
#include "server/OfflineDataManager.h"
#include "session/IngameStateManager.h"
#include "social/FacebookManager.h"
#include "social/HWShareConditionManager.h"

namespace {

using facade::ItemAt;
using facade::ReplyList;

// A reply the server could have written: a list whose first result is an object.
bool IsReadableReply(std::string_view body) {
    // PostPlayCommand hands this verdict to the offline queue. An HTTP success whose body is an
    // error page, an empty list or `[1]` counts as no answer, just like a failed request.
    engine::JsonResult<engine::Json> parsed = engine::ParseJson(body);
    return parsed.ok() && parsed.value().is_array() && !parsed.value().empty() && parsed.value()[0].is_object();
}

// Names the account whose queued commands are looked up. Without local data it falls back to the
// constant for an empty id.
std::string StoredAccount() {
    const LocalDataManager* local = LocalDataManager::Instance();
    return local ? local->GetHVUID() : std::string(GameConstant::EMPTY_HV_UID);
}

void AddSpecialBalls(engine::Json& params, const std::vector<int>& iID) {
    // The keys count from 1 while the vector counts from 0: {7, 9} gives special_ball_1 = 7 and
    // special_ball_2 = 9. An empty vector adds no keys.
    for (std::size_t i = 0; i < iID.size(); ++i) params["special_ball_" + std::to_string(i + 1)] = iID[i];
}

// Searches the scene on each call and takes the first match. Null means no such object was found,
// so every user of the result tests it.
IngameStateManager* PlayState() {
    const auto found = engine::FindObjectsOfType<IngameStateManager>();
    return found.empty() ? nullptr : found.front();
}

HWShareConditionManager* ShareConditions() {
    MetaContentsManager* meta = MetaContentsManager::Instance();
    return meta ? &meta->hwShareManager : nullptr;
}

void RunOnce(std::function<void()>& callback) {
    // The field is emptied before the call, so the callback may store a new one in it without
    // losing it afterwards. The explicit null is needed because a moved-from std::function has no
    // defined content. A second run on the same field does nothing.
    std::function<void()> pending = std::move(callback);
    callback = nullptr;
    if (pending) pending();
}

} // namespace

// ---- play commands ----

bool NetworkManager::QueuePlayCommand(EnumOfflineDataType type, const engine::Json& params) {
    // Records a play command and decides who sends it. True tells the caller to post it now; false
    // means it has to wait, and the caller must not post it as well.
    OfflineDataManager* offline = OfflineDataManager::Instance();
    // With no queue there is nowhere to store the command, so the answer depends on the connection
    // state alone.
    if (!offline) return !ShouldQueueOffline();
    // Read before the command is added, as the new entry would otherwise count as an older one
    // that is still waiting. Older entries for this account make the new command wait even when
    // online, which keeps the commands in order.
    const bool waits = ShouldQueueOffline() || offline->HasOfflineDataFor(StoredAccount());
    // Stored in both cases, also when the caller posts at once. The entry then outlasts a lost
    // request, and OnPostEnded reports its outcome by request id.
    offline->AddOfflineData(type, params);
    // Online but behind older entries: nobody else will send this command now, so the queue is
    // asked to replay.
    if (waits && !ShouldQueueOffline()) offline->ReplayWhenIdle();
    return !waits;
}

// Sends a command that QueuePlayCommand let through and reports the outcome to the offline queue.
// `params` must be the same object that was queued, since its request id links the reply to the
// stored entry.
void NetworkManager::PostPlayCommand(const engine::Json& params, std::string message, int retries, double connect,
                                     double total, ServerProxy::SuccessCallback onSuccess,
                                     ServerProxy::FailureCallback onFailed, std::string tag) {
    // Copied out before the request starts, because both handlers run later and need the id after
    // `params` is gone. A missing id reads as an empty string.
    std::string requestId = params.value(std::string(kRequestIdParam), std::string());
    // Each start is matched by one of the OnPostEnded calls below, on the success or the failure
    // path. A new way out of this exchange would have to report its end too.
    if (OfflineDataManager* offline = OfflineDataManager::Instance()) offline->OnPostStarted();
    ServerProxy::Create()->SendMessage(
        serverURL, std::move(message), retries, connect, total,
        [requestId, onSuccess = std::move(onSuccess)](const engine::HttpRequest& response, const std::string& cmd,
                                                      int retryCount) {
            // The queue learns the outcome before the caller's handler runs, so a command sent
            // from that handler meets an up-to-date queue. An unreadable body is reported as false
            // although the transport succeeded.
            if (OfflineDataManager* offline = OfflineDataManager::Instance())
                offline->OnPostEnded(requestId, IsReadableReply(response.Text()));
            // Both handlers may be empty; ItemUse passes no success handler.
            if (onSuccess) onSuccess(response, cmd, retryCount);
        },
        [requestId, onFailed = std::move(onFailed)](int code) {
            if (OfflineDataManager* offline = OfflineDataManager::Instance()) offline->OnPostEnded(requestId, false);
            if (onFailed) onFailed(code);
        },
        std::move(tag));
}

// Reports the start of a level and runs `callback` once the level may begin: after the reply,
// after a failure, or at once when the command has to wait. A failed request therefore does not
// keep the player from playing.
void NetworkManager::SendGameStart(int gid, const std::vector<int>& iID, std::function<void()> callback) {
    // Held in a member rather than in the handlers, so a new start replaces a callback that is
    // still waiting. The reply to the older start then finds the newer callback.
    gameStartCallback = std::move(callback);
    // Remembered for this request because the member can change before the reply comes. The reply
    // handler checks both this value and the member.
    const bool hadCallback = static_cast<bool>(gameStartCallback);
    engine::Json params = CommonParams();
    params["gid"] = gid;
    AddSpecialBalls(params, iID);
    params["crystal"] = GameGlobalData::isChallenge ? 1 : 0;
    // The id is added before queueing, so the stored entry and the posted message carry the same
    // one.
    params[std::string(kRequestIdParam)] = NewRequestId();
    // The start is only queued, so no reply will come for this call. The callback runs right away
    // and the level plays from the record already in memory.
    if (!QueuePlayCommand(EnumOfflineDataType::game_start, params)) {
        RunOnce(gameStartCallback);
        return;
    }
    PostPlayCommand(
        params, engine::DumpJson(Command("game_start", 0, params)), 0,
        GameConstant::NETWORK_GAME_START_CONNECTION_TIMEOUT, GameConstant::NETWORK_GAME_START_TIMEOUT,
        [this, hadCallback](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            if (!response.Text().empty()) {
                if (std::optional<engine::Json> items = ReplyList(*this, response, cmd, retryCount)) {
                    for (const engine::Json& item : *items) {
                        // Items without a level record are skipped rather than treated as an
                        // error; the loop looks for "gameInfo" wherever it stands.
                        if (!item.is_object() || !item.contains("gameInfo")) continue;
                        engine::JsonResult<GameStart_Json> read =
                            engine::FromJsonValue<GameStart_Json>(item.at("gameInfo"));
                        // An unreadable record is passed over and leaves the earlier gameInfo and
                        // the level list as they were.
                        if (!read.ok()) continue;
                        gameInfo = std::move(read).value();
                        // The level is taken when the reply arrives. Levels count from 1 and the
                        // list from 0, so level 12 needs at least 12 entries and writes entry 11;
                        // level 0 is refused before the subtraction.
                        const int level = GameGlobalData::NowPlayLevel;
                        std::vector<GameInfo_Json>* levels = levelInfoList();
                        // Only the start that someone waits for plays the server's layout.
                        if (gameInfo->success && level > 0 && hadCallback && gameStartCallback && levels &&
                            static_cast<std::size_t>(level) <= levels->size()) {
                            GameInfo_Json& record = (*levels)[static_cast<std::size_t>(level - 1)];
                            // The whole record is overwritten by the server's copy, but the list's
                            // own gid has to survive, so it is saved here and put back.
                            const int keptGid = record.gid;
                            record = gameInfo->gameInfo;
                            record.gid = keptGid;
                        }
                    }
                }
            }
            // Outside all the checks above, so an empty or unreadable reply also releases the
            // waiting level.
            RunOnce(gameStartCallback);
        },
        [this](int code) {
            engine::Debug::LogWarning("error");
            engine::Debug::LogWarning("error code:" + std::to_string(code));
            ShowLoadingAnimation(false, false);
            // Not lost: the start stays queued for the next replay.
            RunOnce(gameStartCallback);
        },
        "8888_GAME_START");
}

// The treasure-box twin of SendGameStart, with its own callback field so that the two kinds of
// start cannot release each other. The level list is not changed by this reply; its arrival is
// what lets the stage begin.
void NetworkManager::SendGameStarttBox(int gid, const std::vector<int>& iID, std::function<void()> callback) {
    tBoxgameStartCallback = std::move(callback);
    engine::Json params = CommonParams();
    params["gid"] = gid;
    params["tboxID"] = tboxID();
    AddSpecialBalls(params, iID);
    params[std::string(kRequestIdParam)] = NewRequestId();
    // As with a normal level, a queued start does not hold up the stage: the callback runs now.
    if (!QueuePlayCommand(EnumOfflineDataType::game_start_tbox, params)) {
        RunOnce(tBoxgameStartCallback);
        return;
    }
    PostPlayCommand(
        params, engine::DumpJson(Command("game_start_tbox", 0, params)), 0,
        GameConstant::NETWORK_GAME_START_CONNECTION_TIMEOUT, GameConstant::NETWORK_GAME_START_TIMEOUT,
        [this](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            if (!response.Text().empty()) {
                if (std::optional<engine::Json> items = ReplyList(*this, response, cmd, retryCount))
                    for (const engine::Json& item : *items)
                        if (item.is_object() && item.contains("gameInfo"))
                            static_cast<void>(engine::FromJsonValue<GameStartTbox_Json>(item.at("gameInfo")));
            }
            RunOnce(tBoxgameStartCallback);
        },
        [this](int) {
            engine::Debug::LogWarning("error");
            ShowLoadingAnimation(false, false);
            RunOnce(tBoxgameStartCallback);
        },
        "8888_GAME_START");
}

// Builds the game_end parameters, but not without side effects: on a success it runs the quest
// check and adds this play's counts to the quest rows. It must run once per result, or the
// progress would be added twice.
engine::Json NetworkManager::BuildGameEndParams(bool isSuccess, int score, int level, int moves, int addMove,
                                                const int (&items)[5], int resultReason) {
    engine::Json params = CommonParams();
    params["score"] = score;
    params["gid"] = level;
    params["result"] = isSuccess ? "success" : "fail";
    params["moves"] = moves;
    params["addmove"] = addMove;
    // The five counts become ingameitem1 to ingameitem5, so items[0] is sent as ingameitem1.
    for (int i = 0; i < 5; ++i) params["ingameitem" + std::to_string(i + 1)] = items[i];
    params["resultreason"] = resultReason;

    engine::Json quest;   // null without quests
    std::vector<QuestInfo_Json>* quests = questInfoList();
    if (quests && !quests->empty()) {
        IngameStateManager* state = PlayState();
        // Runs before the counts are read in the loop below. A failed play skips it and reports
        // the counts as they stand.
        if (isSuccess && state) state->CheckQuest();
        quest = engine::Json::array();
        for (std::size_t i = 0; i < quests->size(); ++i) {
            QuestInfo_Json& row = (*quests)[i];
            engine::Json entry = engine::Json::object();
            entry["qid"] = row.qid;
            // Only the first three rows carry a value. With four quests the list has four entries,
            // and the fourth holds just its qid.
            if (i < 3) {
                const int count = state ? state->GetCurrentQuestCount(static_cast<int>(i)) : 0;
                entry["value"] = count;
                // A count of 2 on a row at 5 makes it 7 locally without waiting for the server. A
                // failed play still reports its count but leaves the row at 5.
                if (isSuccess) row.process_value += count;
            }
            quest.push_back(std::move(entry));
        }
    }
    // Set even without quests, so the key is present and holds null rather than an empty list.
    params["quest"] = std::move(quest);
    params["crystal"] = GameGlobalData::isChallenge ? 1 : 0;
    params[std::string(kRequestIdParam)] = NewRequestId();
    return params;
}

// Closes a level: updates the counters and analytics, then builds, queues and perhaps posts the
// result. The local part comes first and runs the same way online and offline; only the reply
// handling needs a connection.
void NetworkManager::GameResult(bool isSuccess, int score, int level, int moves, int addMove, int item1, int item2,
                                int item3, int item4, int item5, int resultReason) {
    const UserInfo_Jons* user = userInfo();
    // Without a user record this is 0, so the comparisons with `level` below match no level
    // counted from 1.
    const int gameLevel = user ? user->game_level : 0;
    HWShareConditionManager* share = ShareConditions();
    FacebookManager* social = FacebookManager::Instance();
    LocalDataManager* local = LocalDataManager::Instance();
    // Gives this result a number of its own. RefreshRankData compares it to tell a repeated report
    // of one clear from a new clear of the same level, so it must move before that method is
    // called for this play.
    ++clearSerial_;
    if (isSuccess) {
        // Replays of other levels do not touch the normal streak counters: with game_level 30,
        // clearing level 12 changes neither of them.
        if (share && level == gameLevel) {
            share->IncreaseNormalSuccessCount();
            // The fail streak is wiped by a success unless its counter reports IsGreater; in that
            // case it is kept.
            if (!share->normalFailCounter.IsGreater()) share->normalFailCounter.Reset();
        }
        // True when the level was cleared on the last move, that is with none left. Unlike the
        // streaks, this is set for replayed levels too.
        if (share) share->SetNoMoreMoveClear(moves == 0);
        if (social) {
            social->SendAppEventInitialLaunchFunnel(InitialLaunchFunnelManager::kLevelClearedStep,
                                                    FacebookManager::InitialLaunchFunnelParameter::Level, level);
            social->SendAppEventLevelClearedUsingMove();
        }
        if (local) local->ClearBuyingMove5History(GameGlobalData::NowPlayLevel, false);
        if (social && social->isFirstAppEvent)
            InitialLaunchFunnelManager::SetParameter(std::to_string(GameGlobalData::NowPlayLevel));
    } else {
        // Mirrors the success branch: a fail on the player's current level ends the success streak
        // and lengthens the fail streak.
        if (share && level == gameLevel) {
            share->normalSuccessCounter.Reset();
            share->IncreaseNormalFailCount();
        }
        if (social) {
            social->SendAppEventInitialLaunchFunnel(InitialLaunchFunnelManager::kLevelFailedStep,
                                                    FacebookManager::InitialLaunchFunnelParameter::Level, level);
            social->SendAppEventLevelFail(moves);
            if (social->isFirstAppEvent) {
                const LifeManager* life = LifeManager::Instance();
                if (life && life->life < 1) {
                    // The parameter is set again before the second event below, so each
                    // SendAppEvent has its own SetParameter directly in front of it.
                    InitialLaunchFunnelManager::SetParameter(std::to_string(GameGlobalData::NowPlayLevel));
                    InitialLaunchFunnelManager::SendAppEvent("102. No More Lives");
                }
                InitialLaunchFunnelManager::SetParameter(std::to_string(GameGlobalData::NowPlayLevel));
                InitialLaunchFunnelManager::SendAppEvent(InitialLaunchFunnelManager::kLevelFailedStep);
            }
        }
    }
    if (GameGlobalData::oneClearInfo.IsAvailable()) GameGlobalData::oneClearInfo.UpdateOnGameResult(isSuccess, level);
    if (isSuccess) {
        ++GameGlobalData::sessionCleartCount;
        // One success ends the run of fails, while the session totals keep growing: fail, fail,
        // clear leaves a run of 0 and a fail total raised by 2.
        GameGlobalData::continuous_fail_count = 0;
    } else {
        ++GameGlobalData::sessionFailCount;
        ++GameGlobalData::continuous_fail_count;
    }

    const int items[5] = {item1, item2, item3, item4, item5};
    // Built even when the result cannot be sent, because the same parameters are what the queue
    // stores.
    engine::Json params = BuildGameEndParams(isSuccess, score, level, moves, addMove, items, resultReason);
    // A queued result ends here. The quest progress added by BuildGameEndParams is then what the
    // player sees until a server board arrives.
    if (!QueuePlayCommand(EnumOfflineDataType::game_end, params)) return;
    // Two commands share one request, the result first and the quest board second. The reply
    // handler relies on this order. Only game_end carries the request id and is stored in the
    // queue; quest_process is a plain query.
    engine::Json batch =
        engine::Json::array({Command("game_end", 0, params), Command("quest_process", 1, CommonParams())});
    PostPlayCommand(
        params, engine::DumpJson(batch), retry, connectionTimeout, timeout,
        [this](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            std::optional<engine::Json> list = ReplyList(*this, response, cmd, retryCount);
            if (!list || !list->is_array()) return;
            for (std::size_t i = 0; i < list->size(); ++i) {
                const engine::Json& item = (*list)[i];
                // An item that does not pass is skipped alone, so a problem with the quest board
                // does not discard the flags in item 0, and the reverse.
                if (!ItemAt(item, static_cast<int>(i))) continue;
                if (i == 0) {
                    // The flag may come as text or as a number: `"1"` is compared directly, and
                    // `1` is written out as "1" first. Any other value clears updateExist, while
                    // an absent member leaves it alone.
                    if (const auto update = item.find("check_update"); update != item.end())
                        GameGlobalData::updateExist = update->is_string() ? update->get<std::string>() == "1"
                                                                          : engine::DumpJson(*update) == "1";
                    if (const auto echo = item.find("oneClearResult"); echo != item.end()) {
                        engine::JsonResult<JsonOneClearResult> read = engine::FromJsonValue<JsonOneClearResult>(*echo);
                        if (read.ok())
                            GameGlobalData::oneClearInfo.UpdateOnGameEnd(&read.value());
                        else
                            engine::Debug::LogWarning("[NetworkManager] oneClearResult is not readable: " +
                                                      read.error());
                    }
                } else if (i == 1) {
                    // Turned back into text because the parser takes text.
                    ParseGameResultForQuest(engine::DumpJson(item));
                }
            }
        },
        [this](int) {
            engine::Debug::LogWarning("error");
            ShowLoadingAnimation(false, false);
        },
        "");
}

// Takes over a quest board from a reply item, for the level result as well as for
// AskNewQuestForServer. An unreadable board changes nothing, so the former quests stay in place.
void NetworkManager::ParseGameResultForQuest(std::string_view text) {
    engine::JsonResult<engine::Json> parsed = engine::ParseJson(text);
    if (!parsed.ok()) return;
    engine::Json source = std::move(parsed).value();
    // The board stands in the reply item itself; one that carries it under "result" is read there.
    const bool boardHere = source.is_object() && (source.contains("questProcessInfo") ||
                                                  source.contains("questBasicInfo") || source.contains("questExtraInfo"));
    // A "result" that is not an object is ignored, and the item itself goes to the reader.
    if (!boardHere && source.is_object() && source.contains("result") && source["result"].is_object())
        source = source["result"];
    engine::JsonResult<QuestResult_Json> read = engine::FromJsonValue<QuestResult_Json>(source);
    if (!read.ok()) {
        engine::Debug::LogWarning("[NetworkManager] quest reply is not readable: " + read.error());
        return;
    }
    // The parsed board is kept and its three parts are then copied into the game data, all before
    // the event below, so listeners see the complete new board.
    gameResultQuest = std::move(read).value();
    set_questInfoList(gameResultQuest->questProcessInfo);
    set_questBasicInfo(gameResultQuest->questBasicInfo);
    set_questExtraInfo(gameResultQuest->questExtraInfo);
    if (IsLobbyScene()) OnQuestsUpdated.Invoke();
    const std::vector<QuestInfo_Json>* quests = questInfoList();
    // An empty board is still taken over and announced, but it sends no quest events and leaves
    // questProcessBy as it was.
    if (!quests || quests->empty()) return;
    if (FacebookManager* social = FacebookManager::Instance())
        for (const QuestInfo_Json& q : *quests)
            social->SendAppEventQuestInfo(q.qid, q.q_order, q.q_goal, q.process_value, q.q_goal_num, q.q_reward_1_num,
                                          q.q_reward_1, false, false);
    GameGlobalData::questProcessBy = 2;
}

// ---- quests ----

void NetworkManager::AskNewQuestForServer() {
    // Fetches the board on its own. It is a query, so it goes through SendCommand and not through
    // the offline queue, and a lost request has nothing to replay.
    SendCommand(
        engine::DumpJson(Command("quest_process", 0, CommonParams())),
        [this](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            const std::optional<engine::Json> list = ReplyList(*this, response, cmd, retryCount);
            // A single command was sent, so the board is item 0 here, whereas in a game_end reply
            // it is item 1.
            if (list && list->is_array() && !list->empty() && ItemAt((*list)[0], 0))
                ParseGameResultForQuest(engine::DumpJson((*list)[0]));
            // Asked after the new board is stored. The open quest popup is refreshed even if the
            // reply was unusable, and then draws the board already held.
            if (IsLobbyScene() && POPUP_DEFINE::POPUP_STATE() == POPUP_DEFINE::POPUP_QUEST)
                OnQuestBoardRefreshed.Invoke();
            ShowLoadingAnimation(false, false);
        },
        [this](int) {
            engine::Debug::LogWarning("error");
            ShowLoadingAnimation(false, false);
        },
        "");
}

// The treasure-box counterpart of GameResult: local counters and analytics first, then the result
// is queued and perhaps posted. It also drives the loading animation and isSuceesTreasureResult,
// which tell the rest of the game that a box result is pending.
void NetworkManager::GameResulttBox(bool isSuccess, int score, int level, int moves, int addMove, int item1,
                                    int item2, int item3, int item4, int item5, int resultReason, bool isQuit) {
    HWShareConditionManager* share = ShareConditions();
    FacebookManager* social = FacebookManager::Instance();
    LocalDataManager* local = LocalDataManager::Instance();
    // The box level that was just played drives the counters and the box checks, while `level`
    // goes to the server as the gid.
    const int treasureLevel = GameGlobalData::NowPlayTreasureLevel;
    if (isSuccess) {
        if (share) {
            // No comparison with the player's current level here: each box success counts, unlike
            // in GameResult.
            share->IncreaseTreasureSuccessCount();
            if (!share->treasureFailCounter.IsGreater()) share->treasureFailCounter.Reset();
            share->SetNoMoreMoveClear(moves == 0);
        }
        if (social) {
            social->SendAppEventTreasureLevelClear(treasureLevel, moves);
            social->SendAppEventLevelClearedUsingMove();
        }
        if (local) local->ClearBuyingMove5History(treasureLevel, true);
        // Levels 5 and 10 are the ones that give a box, so the player has to wait for the reply.
        // Each way this exchange can end hides the animation again.
        if (treasureLevel == 5 || treasureLevel == 10) ShowLoadingAnimation(true, true);
        // This clear's box comes with its own reply: an earlier box is never shown or given again.
        if (treasureLevel == 5 || treasureLevel == 10) treasureResult.reset();
        // Stays true while the reply is awaited. The queued, unreadable, finished and failed
        // endings all set it back to false; a new early return must do so too, or the wait would
        // not end.
        isSuceesTreasureResult = true;
        ++GameGlobalData::sessionCleartCount;
        GameGlobalData::continuous_fail_count = 0;
    } else {
        if (share) {
            share->treasureSuccessCounter.Reset();
            share->IncreaseTreasureFailCount();
        }
        if (local) local->SetTreasureLevelFailCount(treasureLevel);
        if (social) {
            social->SendAppEventTreasureLevelFail(treasureLevel, moves, resultReason, isQuit);
            social->SendAppEventLevelFail(moves);
        }
        isSuceesTreasureResult = false;
        ++GameGlobalData::sessionFailCount;
        ++GameGlobalData::continuous_fail_count;
        // A fail sends the player back to the first box level in the local record, without waiting
        // for the server.
        if (UserInfo_Jons* user = userInfo()) user->game_level_tbox = 1;
    }

    engine::Json params = CommonParams();
    params["score"] = score;
    params["gid"] = level;
    // Tells the server which treasure box the result belongs to, since the gid alone names just
    // the level.
    params["tboxID"] = tboxID();
    params["result"] = isSuccess ? "success" : "fail";
    params["moves"] = moves;
    params["addmove"] = addMove;
    const int items[5] = {item1, item2, item3, item4, item5};
    for (int i = 0; i < 5; ++i) params["ingameitem" + std::to_string(i + 1)] = items[i];
    params["resultreason"] = resultReason;
    params[std::string(kRequestIdParam)] = NewRequestId();

    // Every ball's result is kept until it can be posted, the box level's too: a queued clear
    // replays without its box result, which then comes with the server's later records.
    if (!QueuePlayCommand(EnumOfflineDataType::game_end_tbox, params)) {
        // No reply will come for a queued result, so the animation and the pending flag set above
        // are taken back here.
        ShowLoadingAnimation(false, false);
        isSuceesTreasureResult = false;
        return;
    }
    PostPlayCommand(
        params, engine::DumpJson(Command("game_end_tbox", 0, params)), retry, connectionTimeout, timeout,
        [this](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            // The reply carries the box rewards only; ids are masked all the same.
            engine::Debug::Log("Game End tbox : " + engine::HttpRedaction::JsonText(response.Text()));
            // Hidden before the body is examined, so the unreadable path below cannot leave it on
            // screen.
            ShowLoadingAnimation(false, false);
            std::optional<engine::Json> list = ReplyList(*this, response, cmd, retryCount);
            if (!list) {
                isSuceesTreasureResult = false;
                return;
            }
            if (const engine::Json* item = ReplyItem(*list, 0); item && ItemAt(*item, 0)) {
                // Read before the box check, so the update flag is taken from results of ordinary
                // box levels as well.
                if (const auto update = item->find("check_update"); update != item->end())
                    GameGlobalData::updateExist = update->is_string() && update->get<std::string>() == "1";
                const int box = GameGlobalData::NowPlayTreasureLevel;
                // Other box levels carry no box, so their "result" is not parsed and
                // treasureResult keeps its content.
                if (box == 5 || box == 10) ParseTreasureResult(engine::DumpJson((*item)["result"]));
            }
            // Cleared after the parse, so code that waits for the flag to fall finds
            // treasureResult already filled.
            isSuceesTreasureResult = false;
        },
        [this](int) {
            engine::Debug::LogWarning("error");
            isSuceesTreasureResult = false;
            ShowLoadingAnimation(false, false);
        },
        "");
}

// Stores the contents of an opened box. Unreadable text leaves treasureResult as it was, and for a
// box level that means empty, because GameResulttBox has reset it beforehand. An empty reward list
// is kept as a valid result.
void NetworkManager::ParseTreasureResult(std::string_view text) {
    engine::JsonResult<TreasureResult_Json> read = engine::FromJson<TreasureResult_Json>(text);
    if (!read.ok()) {
        engine::Debug::Log("okok");
        return;
    }
    treasureResult = std::move(read).value();
    if (treasureResult->rewardInfo.empty()) {
        engine::Debug::Log("okok11");
        return;
    }
    engine::Debug::Log("okok22" + std::to_string(treasureResult->rewardInfo.size()));
}

// Replaces the whole treasure state from one reply: levels, sub levels, remaining time, rewards
// and box id. Everything is parsed before the first setter runs, so an unreadable reply cannot
// leave a mix of old and new values.
void NetworkManager::ParseTreasureCheck(std::string_view text) {
    engine::JsonResult<TreasureCheckInfo> read = engine::FromJson<TreasureCheckInfo>(text);
    if (!read.ok()) return;
    treasureCheckInfo = std::move(read).value();
    set_tBoxlevelInfoList(treasureCheckInfo->tboxGameRankList);
    set_tBoxsubLevelInfo(treasureCheckInfo->subTboxGameList);
    set_tBoxRemainTime(treasureCheckInfo->tboxRemainTime);
    set_tBoxRewardList(treasureCheckInfo->tboxRewardList);
    set_tboxID(treasureCheckInfo->tboxID);
}

// Fills treasureResult from the reward table already in memory, without asking the server. If
// there is no table or no row for the level, any earlier result is left untouched.
void NetworkManager::SetLocalReward(int level) {
    const std::vector<TreasureRewardsInfo>* table = tBoxRewardList();
    if (!table) return;
    const auto row =
        std::find_if(table->begin(), table->end(), [level](const TreasureRewardsInfo& r) { return r.gid == level; });
    if (row == table->end()) return;
    if (!treasureResult) treasureResult.emplace();
    // Cleared only once a row is found. Rewards of an earlier result would otherwise stand in
    // front of the new ones.
    treasureResult->rewardInfo.clear();
    const std::pair<int, int> slots[] = {{row->reward_1, row->reward_1_num}, {row->reward_2, row->reward_2_num},
                                         {row->reward_3, row->reward_3_num}, {row->reward_4, row->reward_4_num},
                                         {row->reward_5, row->reward_5_num}};
    // Type 0 marks an unused slot and is dropped. A row with types 3, 0, 8 and amounts 2, 0, 1
    // gives two rewards, {3, "2"} and {8, "1"}, in slot order; amounts are stored as text.
    for (const auto& [type, amount] : slots)
        if (type != 0) treasureResult->rewardInfo.push_back(TreasureRewardInfo{type, std::to_string(amount)});
}

// Uses up one item: tells the running game, lowers the owned count and reports the use. The local
// steps come before queueing, so they hold offline as well.
void NetworkManager::ItemUse(int iid) {
    struct Row {
        int iid;
        const char* name;
        ITEM_USE_HISTORY_TYPE type;
    };
    // Only these ids reach UseItem, the named event and the use history. Any other id is still
    // counted down and sent to the server. The ids are unique, so at most one row matches.
    static constexpr Row kRows[] = {{2, "Ingame Item - Punch Gun", ITEM_USE_HISTORY_TYPE::PUNCH_GUN},
                                    {3, "Ingame Item - Sand Shovel", ITEM_USE_HISTORY_TYPE::SHOVEL},
                                    {4, "Ingame Item - Dart", ITEM_USE_HISTORY_TYPE::DART},
                                    {5, "Ingame Item - Net Gun", ITEM_USE_HISTORY_TYPE::NET_GUN},
                                    {15, "Ingame Item - Scissors", ITEM_USE_HISTORY_TYPE::SISSORS}};
    FacebookManager* social = FacebookManager::Instance();
    bool known = false;
    for (const Row& row : kRows) {
        if (row.iid != iid) continue;
        known = true;
        if (IngameStateManager* state = PlayState()) state->UseItem(iid);
        if (social) social->SendAppEventItemUSED(row.name, iid);
        GameGlobalData::AddItemUseHistory(row.type);
    }
    engine::Json params = CommonParams();
    params["iid"] = iid;
    params["gid"] = GameGlobalData::NowPlayLevel;
    params["champ"] = GameGlobalData::isChampLeagueLevel ? "1" : "0";
    params["crystal"] = GameGlobalData::isChallenge ? "1" : "0";
    // The first entry with this id is lowered and the search ends there. An item missing from the
    // list is left missing; no entry is made for it.
    if (UserInfo_Jons* user = userInfo())
        for (MyItem_Json& owned : user->myItemList)
            if (owned.iid == iid) {
                --owned.item_cnt;
                break;
            }
    // An id outside the table is reported as 0 in this event, while the command to the server
    // keeps the real id.
    if (social)
        social->SendAppEventItemSpend(
            GameGlobalData::NowPlayLevel,
            GameGlobalData::isChallenge ? "CRYSTAL_TROPHY_CHALLENGE" : "GOLD_TROPHY_CHALLENGE", known ? iid : 0);
    // A fresh id for each use, so two uses of the same item in one level stay two separate entries
    // in the queue.
    params[std::string(kRequestIdParam)] = NewRequestId();
    if (!QueuePlayCommand(EnumOfflineDataType::item_use, params)) return;
    // With no success handler the content of the reply is not applied here; PostPlayCommand still
    // reports to the queue whether it was readable.
    PostPlayCommand(
        params, engine::DumpJson(Command("item_use", 0, params)), retry, connectionTimeout, timeout, {},
        [this](int) {
            ShowLoadingAnimation(false, false);
            engine::Debug::LogWarning("error");
        },
        "8888_ITEM_USE");
}

// Refreshes the treasure box and the user record together. The two items are checked
// independently, so one can be applied without the other.
void NetworkManager::SendCheckTreasure() {
    engine::Json batch =
        engine::Json::array({Command("get_tbox_info", 0, CommonParams()), Command("user_info", 1, CommonParams())});
    SendCommand(
        engine::DumpJson(batch),
        [this](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            std::optional<engine::Json> list = ReplyList(*this, response, cmd, retryCount);
            if (!list) return;
            if (const engine::Json* item = ReplyItem(*list, 0); item && !ItemAt(*item, 0)) {
                ParseTreasureCheck(engine::DumpJson(*item));
                // Raised after ParseTreasureCheck has stored the new state, and only in the lobby.
                if (IsLobbyScene()) OnTreasureBoxUpdated.Invoke();
            }
            if (const engine::Json* item = ReplyItem(*list, 1); item && ItemAt(*item, 1))
                SetUserInfo((*item)["result"]);
        },
        [](int) { engine::Debug::LogWarning("error"); }, "check_treasure");
}

// Fetches the collected-item data of one level for the pre-level popup. Without an account no
// request is made, so the loading animation is hidden here instead of by a reply.
void NetworkManager::GetLevelCollectData(int gid) {
    if (!HasAccount()) {
        ShowLoadingAnimation(false, false);
        return;
    }
    engine::Json params = CommonParams();
    params["gid"] = gid;
    SendCommand(
        engine::DumpJson(Command("get_game_collect_data", 0, params)),
        [this, gid](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            std::optional<engine::Json> list = ReplyList(*this, response, cmd, retryCount);
            if (!list) return;
            const engine::Json* item = ReplyItem(*list, 0);
            // A refused reply ends quietly, without an event; the nullopt event belongs to the
            // failed request only.
            if (!JSONObjectExtend::IsSucceeded(item) || !item->contains("result"))
                return;
            // The player may have closed the popup while the request ran, so its state is tested
            // at reply time. The gid goes along with the event so that a listener can tell which
            // level the data is for.
            if (POPUP_DEFINE::POPUP_STATE() != POPUP_DEFINE::POPUP_LEVELINFO) return;
            const engine::Json& result = (*item)["result"];
            // The server may send the data as text or as a JSON value. Both reach the listener as
            // text: a string unchanged, anything else written out.
            const std::string text = result.is_string() ? result.get<std::string>() : engine::DumpJson(result);
            OnLevelCollectData.Invoke(gid, text);
        },
        [gid](int) {
            // Without the server's goals the open pre-level popup shows the level record's.
            if (POPUP_DEFINE::POPUP_STATE() != POPUP_DEFINE::POPUP_LEVELINFO) return;
            OnLevelCollectData.Invoke(gid, std::nullopt);
        },
        "");
}

// Waits 30 seconds before asking for the party information, so the data is not available when this
// method returns. The routine is given this object's life token, as its body uses `this`.
void NetworkManager::GetNewOneClearData() {
    engine::Engine::Current().routines().After(
        engine::SecondsToTicks(30.0),
        [this] {
            SendCommand(engine::DumpJson(Command("get_party_info", 0, CommonParams())),
                        [this](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
                            std::optional<engine::Json> list = ReplyList(*this, response, cmd, retryCount);
                            const engine::Json* item = list ? ReplyItem(*list, 0) : nullptr;
                            // The list is held in a local variable because `item` points into it;
                            // the pointer is null when the reply had no usable list.
                            if (!item || !item->contains("oneClearInfo")) return;
                            engine::JsonResult<OneClearInfo_Json> info =
                                engine::FromJsonValue<OneClearInfo_Json>((*item)["oneClearInfo"]);
                            // Unreadable values leave oneClearInfo unchanged, but the lobby event
                            // below is raised in both cases.
                            if (info.ok()) GameGlobalData::oneClearInfo.UpdateValues(info.value());
                            if (IsLobbyScene()) OnOneClearUpdated.Invoke();
                        },
                        [](int) {}, "");
        },
        false, lifeToken(), true);
}

// ---- local progress after a clear ----

namespace {

UserInfo_Jons* OwnFriendRow(std::vector<UserInfo_Jons>& friends, const UserInfo_Jons& me) {
    // An empty id would match the first friend row that also lacks one, so it is refused. The
    // pointer leads into the vector and must not be used after rows are added.
    if (me.fb_uid.empty()) return nullptr;
    for (UserInfo_Jons& row : friends)
        if (row.fb_uid == me.fb_uid) return &row;
    return nullptr;
}

std::optional<long long> ScoreOf(const std::string& text) {
    long long value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be a number. "1200" gives 1200, while "", "12a", " 5" and a value too
    // large for long long give nullopt.
    if (text.empty() || error != std::errc() || stop != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

// Applies a clear to the local records: the step at the player's frontier, the best score, the
// best stars and the save file. It needs no connection. It may be called more than once for one
// clear, and each part guards itself against that.
void NetworkManager::RefreshRankData(int level, int score, int starPoint) {
    LevelRankingInfo* ranking = GameDataManager::LevelRnakingManager();
    UserInfo_Jons* user = userInfo();
    if (!ranking || !user) return;
    // Levels count from 1 and ranks from 0, so level 12 is entry 11. Without an entry nothing
    // below runs, not even the save.
    GameRank_Json* entry = ranking->CheckAndAddRankData(level - 1, score, starPoint);
    if (!entry) return;

    const FacebookManager* social = FacebookManager::Instance();
    const bool loggedIn = social && social->isFBLogin;
    std::vector<UserInfo_Jons>* friends = friendsList();

    const std::vector<GameInfo_Json>* levels = levelInfoList();
    const int levelCount = levels ? static_cast<int>(levels->size()) : 0;
    // The level session and the clear popup both report the same clear: the frontier step
    // acts once for it.
    const bool sameClear = lastRefreshedClear_ == std::make_pair(clearSerial_, level);
    lastRefreshedClear_ = {clearSerial_, level};
    // Clears below the player's current level skip this block, as do levels beyond the known list.
    // This block does not itself raise user->game_level; it sets isClearLevel instead.
    if (!sameClear && level <= levelCount && level >= user->game_level) {
        if (level == levelCount) engine::Debug::LogWarning("Last Stage level clear");
        GameGlobalData::isClearLevel = true;
        if (FacebookManager* events = FacebookManager::Instance())
            for (const std::string& name : FacebookManager::RetentionMilestones(level, user->pay_count > 0))
                events->AppsFlyerRetentionEvent(name);
        if (starPoint == 3) ++user->gold_star_point;
        if (starPoint == 4) ++user->crystal_star_point;
        if (loggedIn && friends) {
            // The row is added before the lookup, because growing the vector may move its rows and
            // would leave the pointer from OwnFriendRow dangling.
            if (level == 1) friends->push_back(*user);
            if (UserInfo_Jons* row = OwnFriendRow(*friends, *user)) {
                row->game_level = level;
                row->star_point += starPoint;
                if (starPoint == 3) ++row->gold_star_point;
                if (starPoint == 4) ++row->crystal_star_point;
            }
        }
    }
    // A missing or unreadable best score counts as 0, so any positive score replaces it. With
    // "1500" stored, 1800 is written and 1500 is not. The text and the number are set together so
    // that they stay equal.
    if (ScoreOf(entry->best_score).value_or(0) < score) {
        entry->best_score = std::to_string(score);
        entry->nBestScore = score;
    }
    // Only an improvement counts: going from 2 stars to 3 enters here, a repeat with 3 does not.
    if (entry->star_point < starPoint) {
        entry->star_point = starPoint;
        if (GameDataManager* manager = GameDataManager::Instance()) manager->ADdStarPointToList(level - 1, starPoint);
        if (starPoint == 3) ++user->gold_star_point;
        if (starPoint == 4) ++user->crystal_star_point;
        // The player's own row in the friends list is kept in step for the gold and crystal
        // counts, so fewer than 3 stars need no lookup.
        if (starPoint >= 3 && loggedIn && friends)
            if (UserInfo_Jons* row = OwnFriendRow(*friends, *user)) {
                if (starPoint == 3) ++row->gold_star_point;
                if (starPoint == 4) ++row->crystal_star_point;
            }
    }
    // The clear is part of the saved state from now on, also if the game ends before its result is sent.
    if (GameDataManager* manager = GameDataManager::Instance()) static_cast<void>(manager->SaveTextFileFromJsonData());
}

// The treasure-box variant ignores score and stars and writes no rank data. It only marks a clear
// at or past the player's box level: with ten levels listed and game_level_tbox at 4, clearing
// level 4 sets the flag and clearing level 3 does not.
void NetworkManager::RefreshRankDataTbox(int level, int, int) {
    const std::vector<tBoxGameInfo_Json>* levels = tBoxlevelInfoList();
    const UserInfo_Jons* user = userInfo();
    if (!levels || !user) return;
    if (level < static_cast<int>(levels->size()) && level >= user->game_level_tbox)
        GameGlobalData::isClearLevelTbox = true;
}
