// The league commands of the server facade: "league_check" in its three forms, "league_join",
// "league_rank" in its two forms and "league_check_reward", and the readers of their replies.
//
// The readers keep the league state of the facade and the player's league_type and leagueRank,
// and steer the lobby's league button and popups. Steps that touch the lobby run only while
// the lobby is the current scene; a reply that arrives after the player has left it updates
// the stored state only (and reports "LEAGUE_TIME_FAILED").
#include "server/NetworkManager.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/NumberText.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/StringFormat.h"
#include "engine/Time.h"
#include "lobby/StageManager.h"
#include "social/FacebookManager.h"
#include "social/UserPicture.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

int Now() { return static_cast<int>(engine::Time::UtcNowSeconds()); }

bool HasLeagueAccount(const UserInfo_Jons* user) {
    return user && !user->hv_uid.empty() && user->hv_uid != "none" && user->hv_uid != "off";
}

// A number or a numeric string: a JSON number's printed form, or a string's text, read as a
// 32-bit integer. Absent, or in any other form: none.
std::optional<int> LeagueInt(const engine::Json& item, std::string_view key) {
    const auto found = item.find(std::string(key));
    if (found == item.end()) return std::nullopt;
    if (found->is_string()) return NumberText::ParseInt(found->get<std::string>(), NumberText::kDigitsOnly);
    if (found->is_number()) return NumberText::ParseInt(engine::DumpJson(*found), NumberText::kDigitsOnly);
    return std::nullopt;
}

std::optional<std::string> LeagueText(const engine::Json& item, std::string_view key) {
    const auto found = item.find(std::string(key));
    if (found == item.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

bool Has(const engine::Json& item, std::string_view key) { return item.contains(std::string(key)); }

// The lobby's steps of a reply reach it only while it is the running scene.
bool LobbyHears(const engine::Event<>& step) { return NetworkManager::IsLobbyScene() && !step.IsEmpty(); }

void ShowLeagueButton(bool show) {
    if (NetworkManager::IsLobbyScene()) NetworkManager::OnLeagueButtonShown.Invoke(show);
}

void CheckTbox() {
    if (NetworkManager::IsLobbyScene()) NetworkManager::OnTreasureBoxUpdated.Invoke();
}

// What a reply could not do because the lobby had gone: reported once per reply.
struct LobbySkips {
    std::string_view reply;
    bool skipped = false;
    // True in the lobby; outside it the step is noted as skipped.
    bool InLobby() {
        if (NetworkManager::IsLobbyScene()) return true;
        skipped = true;
        return false;
    }
    ~LobbySkips() {
        if (!skipped) return;
        engine::Debug::LogWarning(engine::Format("[LEAGUE] : {0} came outside the lobby; its lobby steps are skipped",
                                                 reply));
        if (FacebookManager* social = FacebookManager::Instance()) social->SendAppLeagueTimeFailed();
    }
};

// noLeague off, the button shown in the lobby, showLeagueIcon on.
void ButtonOn(NetworkManager& network, LobbySkips& skips) {
    network.noLeague = false;
    if (skips.InLobby()) ShowLeagueButton(true);
    network.showLeagueIcon = true;
}

void ButtonOff(NetworkManager& network, LobbySkips& skips) {
    network.noLeague = true;
    if (skips.InLobby()) ShowLeagueButton(false);
    network.showLeagueIcon = false;
}

// The quest check runs once per run, on the first league reply that reaches it.
void QuestCheckOnce() {
    if (G::isCheckQuestPopup) return;
    G::isCheckQuestPopup = true;
    if (NetworkManager::IsLobbyScene()) NetworkManager::OnQuestPopupDue.Invoke();
}

// The treasure invitation check, then the quest check once.
void LobbyChecks() {
    CheckTbox();
    QuestCheckOnce();
}

// The same, only on the first league reply of the run. Outside the lobby the flag is still set
// (the checks are not made up later); `skips` notes it when given.
void FirstTimeLobbyChecks(LobbySkips* skips) {
    if (G::isCheckQuestPopup) return;
    G::isCheckQuestPopup = true;
    if (LobbyHears(NetworkManager::OnQuestPopupDue)) {
        CheckTbox();
        NetworkManager::OnQuestPopupDue.Invoke();
    } else if (skips) {
        skips->skipped = true;
    }
}

void RefreshMarker(const UserInfo_Jons& user, LobbySkips& skips) {
    if (user.league_type <= 0) return;
    if (!skips.InLobby()) return;
    StageManager* stages = StageManager::Existing();
    engine::GameObject* marker = stages ? stages->myPicture.get() : nullptr;
    if (!marker) return;
    if (UserPicture* picture = marker->GetComponent<UserPicture>()) picture->SetUserImage();
}

void CheckLeaguePopup(int popupID) {
    if (NetworkManager::IsLobbyScene()) NetworkManager::OnLeaguePopupDue.Invoke(popupID);
}

// The one wait of KeepWaitFBPopupClosed; a newer reply restarts it.
engine::RoutineHandle keepWaitRanking;

StageManager* Stages() { return NetworkManager::IsLobbyScene() ? StageManager::Existing() : nullptr; }

bool WalkRunning() {
    const StageManager* stages = Stages();
    return stages && stages->moveNextLevelFlag;
}

void RememberForWalk(int popupNum) {
    if (StageManager* stages = Stages()) stages->leaguePopupNum = popupNum;
}

// The popup ids over which the ranking's rows wait (login, login success, starter pack, quests).
bool CoversRanking(int state) {
    return state == D::POPUP_FACEBOOKLOGIN || state == D::POPUP_FACEBOOKSUCCESS || state == D::POPUP_STARTERPACK ||
           state == D::POPUP_QUEST || state == D::POPUP_BUNNYQUEST;
}

// A league check that offers no join ends a rejoin waiting for it: already in the running league counts as
// joined, anything else as failed.
void EndJoinWait(NetworkManager& network, bool inRunningLeague) {
    if (inRunningLeague)
        G::leagueJoinComplete = true;
    else
        network.leagueJoinRequestFailed = true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// sending

void NetworkManager::CheckLeagueJoinable() {
    if (!HasLeagueAccount(userInfo())) return;
    engine::Debug::Log("[NetworkManager] CheckLeagueJoinable : league_check");
    G::leagueJoinComplete = false;
    G::isLeagueNetworking = true;
    leagueJoinRequestFailed = false;
    engine::Json params = engine::Json::object();
    AddDeviceAndVersionAndHVUID(params);
    SendCommand(
        engine::DumpJson(Command("league_check", 0, params)),
        [this](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            ReadLeagueCheck(response.Text(), LeagueCheckVariant::Join, cmd, retryCount);
        },
        [this](int code) {
            OnFailed(code);
            leagueJoinRequestFailed = true;
            G::isLeagueNetworking = false; // nothing is on its way any more
        },
        "8888_LEAGUE_CHECK");
}

void NetworkManager::RequestLeagueJoin() {
    if (!HasLeagueAccount(userInfo())) return;
    engine::Debug::Log("[NetworkManager] RequestLeagueJoin : league_join");
    G::leagueJoinComplete = false;
    leagueJoinRequestFailed = false;
    engine::Json params = engine::Json::object();
    AddDeviceAndVersionAndHVUID(params);
    SendCommand(
        engine::DumpJson(Command("league_join", 0, params)),
        [this](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            ReadLeagueJoin(response.Text(), cmd, retryCount);
        },
        [this](int code) {
            OnFailed(code);
            leagueJoinRequestFailed = true;
        },
        "8888_LEAGUE_JOIN");
}

void NetworkManager::CheckLeagueJoinableLogin() {
    if (!HasLeagueAccount(userInfo())) return;
    engine::Debug::Log("[NetworkManager] CheckLeagueJoinableLogin : league_check");
    G::isLeagueNetworking = true;
    leagueMemberList.clear();
    engine::Json params = engine::Json::object();
    AddDeviceAndVersionAndHVUID(params);
    SendCommand(
        engine::DumpJson(Command("league_check", 0, params)),
        [this](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            ReadLeagueCheck(response.Text(), LeagueCheckVariant::Start, cmd, retryCount);
        },
        [this](int code) {
            OnFailed(code);
            // Set before sending; left set, the lobby's league button would refuse every tap.
            G::isLeagueNetworking = false;
            LobbySkips skips{"a failed league_check"};
            FirstTimeLobbyChecks(&skips);
        },
        "");
}

void NetworkManager::LeagueAvailableCheck() {
    if (!HasLeagueAccount(userInfo())) return;
    engine::Debug::Log("[NetworkManager] LeagueAvailableCheck : league_check");
    engine::Json params = engine::Json::object();
    AddDeviceAndVersionAndHVUID(params);
    SendCommand(
        engine::DumpJson(Command("league_check", 0, params)),
        [this](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            ReadLeagueCheck(response.Text(), LeagueCheckVariant::Refresh, cmd, retryCount);
        },
        [this](int code) {
            OnFailed(code);
            LobbySkips skips{"a failed league_check"};
            FirstTimeLobbyChecks(&skips);
        },
        "");
}

void NetworkManager::CheckLeagueReward() {
    if (!HasLeagueAccount(userInfo())) return;
    engine::Debug::Log("[NetworkManager] CheckLeagueReward : league_check_reward");
    G::isLeagueNetworking = true;
    engine::Json params = engine::Json::object();
    AddDeviceAndVersionAndHVUID(params);
    SendCommand(
        engine::DumpJson(Command("league_check_reward", 0, params)),
        [this](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            ReadLeagueReward(response.Text(), cmd, retryCount);
        },
        [this](int code) {
            OnFailed(code);
            G::isLeagueNetworking = false; // as for the check: no answer is coming
            FirstTimeLobbyChecks(nullptr);
            G::CheckingLeagueReward = false;
        },
        "8888_LEAGUE_REWARD");
}

void NetworkManager::RequestLeagueRank() {
    engine::Debug::Log("[NetworkManager] RequestLeagueRank : league_rank");
    engine::Json params = engine::Json::object();
    AddDeviceAndVersionAndHVUID(params);
    SendCommand(
        engine::DumpJson(Command("league_rank", 0, params)),
        [this](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            LoadLeagueRankDataToShow(response.Text(), cmd, retryCount);
        },
        [this](int code) {
            OnFailed(code);
            SendOurServerCount(engine::Format("[league_rank]_Failed_{0}", code), "0");
            // Nothing else would clear the flag: the ranking popup would wait for rows that never
            // come and the lobby's league button would refuse every tap. The popup shows the rows
            // it holds, or closes.
            G::isLeagueNetworking = false;
        },
        "8888_LEAGUE_RANK");
}

void NetworkManager::RequestLeagueRankDataOnly() {
    if (!HasLeagueAccount(userInfo())) return;
    engine::Debug::Log("[NetworkManager] RequestLeagueRankDataOnly : league_rank");
    engine::Json params = engine::Json::object();
    AddDeviceAndVersionAndHVUID(params);
    SendCommand(
        engine::DumpJson(Command("league_rank", 0, params)),
        [this](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            LeagueRankDataSave(response.Text(), cmd, retryCount);
        },
        [this](int code) { OnFailed(code); }, "");
}

// ---------------------------------------------------------------------------------------------
// league_check

void NetworkManager::ReadLeagueCheck(std::string_view body, LeagueCheckVariant variant, const std::string& cmd,
                                     int retryCount) {
    // 1.
    std::optional<engine::Json> list = ReadReplyItems(body, cmd, retryCount);
    if (!list) return;
    if (list->empty()) return;
    const engine::Json* found = ReplyItem(*list, 0);
    if (!found) return;
    const engine::Json& item = *found;
    UserInfo_Jons* user = userInfo();
    LobbySkips skips{"league_check"};

    // 2.
    if (const std::optional<int> end = LeagueInt(item, "league_end_time")) leagueEndTime = *end;
    // 3. The tier; "join_league" only stands in when "join_league_type" is absent.
    const bool hasTier = Has(item, "join_league_type") || Has(item, "join_league");
    if (hasTier && user) {
        const std::optional<int> tier =
            LeagueInt(item, Has(item, "join_league_type") ? "join_league_type" : "join_league");
        if (tier)
            user->league_type = *tier;
        else
            engine::Debug::LogWarning("[LEAGUE] : league_check's tier is not a number; the tier is kept");
        RefreshMarker(*user, skips);
    }
    // 4. The Beginner league ends at a level, no sooner than five levels past the league's start.
    if (hasTier && user && Has(item, "league_end_level")) {
        if (user->league_type == 0) {
            const int endLevel = LeagueInt(item, "league_end_level").value_or(0);
            const int earliest = std::max(16, G::leagueStartLevel) + 5;
            if (LocalDataManager* local = LocalDataManager::Instance())
                local->SetBeginnerEndLevel(std::max(endLevel, earliest));
        } else if (LocalDataManager* local = LocalDataManager::Instance(); local && local->GetBeginnerEndLevel() != 0) {
            local->SetBeginnerEndLevel(0);
        }
    }
    // 5.
    if (const std::optional<int> gap = LeagueInt(item, "gap_time")) gapTime = *gap;
    if (Has(item, "max_league_type")) myMaxLeagueType = LeagueInt(item, "max_league_type").value_or(0);
    // 6.
    if (skips.InLobby()) OnMaxLeagueUpdated.Invoke();

    // 7.
    const std::optional<std::string> message = LeagueText(item, "message");
    const bool hasMessage = Has(item, "message");
    const std::optional<std::string> available = LeagueText(item, "league_available");
    const std::optional<std::string> joinable = LeagueText(item, "join_available");
    const bool runningLeague = available == std::optional<std::string>("Y") && joinable == std::optional<std::string>("N");
    const bool noLeagueMessage = message == std::optional<std::string>("no league");

    if (!hasMessage) {
        switch (variant) {
        case LeagueCheckVariant::Join:
            ButtonOn(*this, skips);
            if (available == std::optional<std::string>("Y") && joinable == std::optional<std::string>("Y"))
                RequestLeagueJoin();
            else
                EndJoinWait(*this, runningLeague);
            break;
        case LeagueCheckVariant::Start:
            noLeague = false;
            showLeagueIcon = true;
            if (skips.InLobby()) {
                ShowLeagueButton(true);
                CheckLeagueReward();
            }
            break;
        case LeagueCheckVariant::Refresh:
            ButtonOn(*this, skips);
            CheckLeagueReward();
            break;
        }
        return;
    }
    if (runningLeague) {
        switch (variant) {
        case LeagueCheckVariant::Join:
            ButtonOn(*this, skips);
            EndJoinWait(*this, true);
            break;
        case LeagueCheckVariant::Start:
            ButtonOn(*this, skips);
            G::isLeagueNetworking = true;
            if (!skips.InLobby()) return;
            if (WalkRunning()) {
                RememberForWalk(2);
                return;
            }
            if (!G::isTreasureMap) {
                LobbyChecks();
                CheckLeaguePopup(D::POPUP_LEAGUERANKING);
            }
            RequestLeagueRank();
            break;
        case LeagueCheckVariant::Refresh:
            if (IsLobbyScene()) FirstTimeLobbyChecks(nullptr);
            if (LobbyHears(OnLeagueTimeUpdated))
                OnLeagueTimeUpdated.Invoke();
            else
                skips.skipped = true;
            ButtonOn(*this, skips);
            RequestLeagueRankDataOnly();
            break;
        }
        return;
    }
    if (noLeagueMessage) {
        switch (variant) {
        case LeagueCheckVariant::Join: break;
        case LeagueCheckVariant::Start: FirstTimeLobbyChecks(&skips); break;
        case LeagueCheckVariant::Refresh:
            if (IsLobbyScene()) FirstTimeLobbyChecks(nullptr);
            break;
        }
        ButtonOff(*this, skips);
        return;
    }
    // Any other message changes nothing more, but a rejoin waiting for it must not wait for ever.
    if (variant == LeagueCheckVariant::Join) EndJoinWait(*this, false);
}

// ---------------------------------------------------------------------------------------------
// league_join

void NetworkManager::ReadLeagueJoin(std::string_view body, const std::string& cmd, int retryCount) {
    std::optional<engine::Json> list = ReadReplyItems(body, cmd, retryCount);
    if (!list) return;
    const engine::Json* item = ReplyItem(*list, 0);
    if (!item) return;
    LobbySkips skips{"league_join"};
    if (LeagueInt(*item, "result") == std::optional<int>(1)) G::leagueJoinComplete = true;
    if (LeagueText(*item, "message") == std::optional<std::string>("no league")) ButtonOff(*this, skips);
}

// ---------------------------------------------------------------------------------------------
// league_check_reward

void NetworkManager::ReadLeagueReward(std::string_view body, const std::string& cmd, int retryCount) {
    // 1. An unreadable reply still ends the wait of the lobby's end-of-level popups.
    std::optional<engine::Json> list = ReadReplyItems(body, cmd, retryCount);
    if (!list) {
        G::CheckingLeagueReward = false;
        return;
    }
    const engine::Json* found = ReplyItem(*list, 0);
    const engine::Json item = found ? *found : engine::Json::object();

    // 2.
    G::league_reduce_target = LeagueText(item, "notice_term_reduce") == std::optional<std::string>("Y");

    // 3. The result branch needs its five keys as numbers.
    const std::optional<int> rank = LeagueInt(item, "league_rank");
    const std::optional<int> coins = LeagueInt(item, "reward_value");
    const std::optional<int> before = LeagueInt(item, "league_before_type");
    const std::optional<int> after = LeagueInt(item, "league_after_type");
    const std::optional<int> upOrDown = LeagueInt(item, "league_result");
    if (rank && coins && before && after && upOrDown) {
        leagueMemberList.clear();
        if (UserInfo_Jons* user = userInfo()) {
            user->leagueRank = -1;
            user->league_type = -1;
        }
        if (IsLobbyScene()) {
            // The extra reward and the medals are expected beside the five; without them: none.
            const int extraType = LeagueInt(item, "extra_reward_type").value_or(0);
            const int extraNum = LeagueInt(item, "extra_reward_value").value_or(0);
            LeagueRewardNews news;
            news.userRanking = *rank;
            news.coinReward = *coins;
            news.extraRewardType = extraType;
            news.extraRewardNum = extraNum;
            news.lastHonorPoint = LeagueInt(item, "at_honor_point").value_or(0);
            news.upOrDown = *upOrDown;
            news.beforeTier = *before;
            news.afterTier = *after;
            news.atLevel = LeagueInt(item, "at_level");
            news.daySpent = LeagueInt(item, "league_day_spent");
            OnLeagueRewardArrived.Invoke(news);
        }
        ShowLoadingAnimation(false, false);
        if (IsLobbyScene()) {
            StageManager* stages = Stages();
            const bool walking = stages && stages->moveNextLevelFlag;
            if (!walking && !G::isTreasureMap) {
                CheckTbox();
                CheckLeaguePopup(D::POPUP_LEAGUEREWARD);
            } else if (walking) {
                const bool review = D::POPUP_STATE() == D::POPUP_REVIEW || D::POPUP_STATE() == D::POPUP_REVIEW_SORRY ||
                                    D::IsContain(D::POPUP_REVIEW) || D::IsContain(D::POPUP_REVIEW_SORRY);
                if (review && !G::isTreasureMap) {
                    CheckTbox();
                    CheckLeaguePopup(D::POPUP_LEAGUEREWARD);
                    stages->moveNextLevelFlag = false;
                } else {
                    stages->leaguePopupNum = 0;
                }
            }
        }
    } else if (const std::optional<std::string> message = LeagueText(item, "message")) {
        // 4.
        if (*message == "no league") {
            if (IsLobbyScene()) LobbyChecks();
            G::isLeagueNetworking = false;
            showLeagueIcon = false;
            ShowLoadingAnimation(false, false);
        } else if (*message == "already received reward") {
            if (IsLobbyScene() && !G::isTreasureMap) {
                LobbyChecks();
                CheckLeaguePopup(D::POPUP_LEAGUEREJOIN);
            }
        } else if (WalkRunning()) {
            RememberForWalk(1);
        } else if (IsLobbyScene() && !G::isTreasureMap) {
            LobbyChecks();
            CheckLeaguePopup(D::POPUP_LEAGUESTARTINFORM);
        }
    }
    // 5.
    G::CheckingLeagueReward = false;
}

// ---------------------------------------------------------------------------------------------
// league_rank

namespace {

// The member rows of a league_rank reply, in reply order; the player's own row (by server id)
// gives its rank to `ownRank` when asked.
std::vector<UserInfo> MemberRows(const engine::Json& rows, const std::string& ownId, int* ownRank) {
    std::vector<UserInfo> members;
    for (const engine::Json& row : rows) {
        if (!row.is_object()) {
            engine::Debug::LogWarning("[LEAGUE] : a league_rank row is not an object; it is left out");
            continue;
        }
        UserInfo member;
        member.hv_uid = LeagueText(row, "hv_uid").value_or(std::string());
        member.fb_uid = LeagueText(row, "fb_uid").value_or(std::string()); // a number is no social id
        member.honor_point = LeagueInt(row, "honor_point").value_or(0);
        member.fname = LeagueText(row, "fb_name").value_or(std::string());
        member.leagueRank = LeagueInt(row, "rank").value_or(0);
        if (ownRank && !ownId.empty() && member.hv_uid == ownId) *ownRank = member.leagueRank;
        members.push_back(std::move(member));
    }
    return members;
}

} // namespace

void NetworkManager::LoadLeagueRankDataToShow(std::string_view body, const std::string& cmd, int retryCount) {
    // 1.
    std::optional<engine::Json> list = ReadReplyItems(body, cmd, retryCount);
    if (!list) return;
    const engine::Json* found = ReplyItem(*list, 0);
    const engine::Json item = found ? *found : engine::Json::object();
    UserInfo_Jons* user = userInfo();
    LobbySkips skips{"league_rank"};

    // 2.
    if (Has(item, "message")) {
        const std::optional<std::string> message = LeagueText(item, "message");
        if (message == std::optional<std::string>("no league") || message == std::optional<std::string>("not joined league")) {
            if (skips.InLobby()) {
                OnLeagueRankingEnded.Invoke();
                if (*message == "not joined league") CheckLeagueReward();
            }
        }
    } else if (const auto rows = item.find("result"); rows != item.end() && rows->is_array()) {
        leagueMemberList = MemberRows(*rows, {}, nullptr);
    }
    // 3.
    if (Has(item, "league_type") && user) {
        if (const std::optional<int> tier = LeagueInt(item, "league_type")) user->league_type = *tier;
        RefreshMarker(*user, skips);
    }
    // 4.
    if (user && user->league_type >= 1) getLeagueDataLastTime = Now();
    // 5.
    if (!skips.InLobby()) {
        G::isLeagueNetworking = false;
        return;
    }
    // 6.
    OnLeagueTimeUpdated.Invoke();
    // 7. The rows wait while a login, starter-pack or quest popup covers the lobby.
    if (CoversRanking(D::POPUP_STATE())) {
        StopCoroutine(keepWaitRanking);
        keepWaitRanking = StartCoroutine(KeepWaitFBPopupClosed());
    } else {
        G::isLeagueNetworking = false;
    }
}

void NetworkManager::LeagueRankDataSave(std::string_view body, const std::string& cmd, int retryCount) {
    std::optional<engine::Json> list = ReadReplyItems(body, cmd, retryCount);
    if (!list) return;
    const engine::Json* found = ReplyItem(*list, 0);
    const engine::Json item = found ? *found : engine::Json::object();
    UserInfo_Jons* user = userInfo();
    LobbySkips skips{"league_rank (rows only)"};
    if (!IsLobbyScene()) skips.skipped = true;

    if (!Has(item, "message"))
        if (const auto rows = item.find("result"); rows != item.end() && rows->is_array()) {
            int ownRank = user ? user->leagueRank : 0;
            leagueMemberList = MemberRows(*rows, user ? user->hv_uid : std::string(), &ownRank);
            if (user) user->leagueRank = ownRank;
        }
    if (Has(item, "league_type") && user)
        if (const std::optional<int> tier = LeagueInt(item, "league_type")) user->league_type = *tier;
    if (user && user->league_type != 0) getLeagueDataLastTime = Now();
}

engine::Routine NetworkManager::KeepWaitFBPopupClosed() {
    while (true) {
        co_await engine::WaitForSeconds(0.1);
        if (D::POPUP_STATE() == D::POPUP_LEAGUERANKING) {
            G::isLeagueNetworking = false;
            co_return;
        }
    }
}
