// The lobby's league and treasure buttons: the league's start-up check, its per-frame refresh,
// countdown, frames, lock and press; the treasure lock and the switch between the level map and
// the treasure map under the loading popup.
#include "lobby/Lobby.h"

#include <algorithm>
#include <string>

#include "analytics/events/AppEventInfo.h"
#include "analytics/pipeline/AppEventManager.h"
#include "core/GameConstant.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "engine/Debug.h"
#include "engine/KeyValueStore.h"
#include "engine/StringFormat.h"
#include "engine/Time.h"
#include "engine/UIControls.h"
#include "events/LeagueInformPopup.h"
#include "events/LeagueRankingPopup.h"
#include "lobby/LevelInfoPopup.h"
#include "lobby/LoadingPopup.h"
#include "events/TreasureboxManager.h"
#include "lobby/StageManager.h"
#include "platform/EventParameters.h"
#include "progression/BunnyQuestPopup.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

// InitLeague and the league button both read this key; 0 means there is no beginner league to
// finish. It is deleted before the reward check is sent, so the same ending is not reported twice.
constexpr std::string_view kBeginnerLeagueEndLevel = "BeginnerLeagueEndLevel";

NetworkManager* Net() { return NetworkManager::Instance(); }

// Null both without a network manager and without a user record, so callers need a single test.
UserInfo_Jons* User() {
    NetworkManager* network = Net();
    return network ? network->userInfo() : nullptr;
}

// UTC seconds, so subtracting this from leagueEndTime gives the seconds left.
int Now() { return static_cast<int>(engine::Time::UtcNowSeconds()); }

// SetLeagueUI calls this every frame; writing only on a change keeps objects from being switched
// on again each time.
void Show(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* live = object.get(); live && live->activeSelf() != active) live->SetActive(active);
}

void ShowText(const engine::Ref<engine::Text>& label, bool active) {
    if (engine::Text* live = label.get()) {
        engine::GameObject* object = live->gameObject();
        if (object->activeSelf() != active) object->SetActive(active);
    }
}

void SetInteractable(const engine::Ref<engine::GameObject>& object, bool interactable) {
    if (engine::GameObject* live = object.get())
        if (auto* button = live->GetComponent<engine::Button>()) button->interactable = interactable;
}

// Only the alpha changes: the picture keeps its own colour.
void SetAlpha(const engine::Ref<engine::Image>& image, float alpha) {
    if (engine::Image* live = image.get()) live->color.a = alpha;
}

// Shared by the league and the treasure lock. If the label or the translations are missing, the
// badge keeps its old text.
void WriteLockBadge(const engine::Ref<engine::Text>& label, int level) {
    engine::Text* live = label.get();
    LocaleManager* locale = LocaleManager::Instance();
    if (!live || !locale) return;
    locale->UpdateFont(live);
    live->text = engine::Format(locale->GetStr("Popup_Title_Level_Info"), level);
}

// An empty id, "none" and "off" all stand for a player without a server account, who gets no
// league check.
bool HasAccount(const UserInfo_Jons& user) {
    return !user.hv_uid.empty() && user.hv_uid != "none" && user.hv_uid != "off";
}

} // namespace

// The option can raise the level at which the league appears but not bring it below 16: an option
// of 10 gives 16, one of 20 gives 20.
int Lobby::LeagueShowLevel() { return std::max(16, G::leagueStartLevel); }

// ---------------------------------------------------------------------------------------------
// league start-up check

void Lobby::InitLeague() {
    // Each path below sends at most one server check and then returns. Which one depends on
    // whether the player comes from a level, on the time left and on the tier.
    NetworkManager* network = Net();
    UserInfo_Jons* user = User();
    if (!network || !user || !HasAccount(*user) || G::isTreauseLevel || !network->includeLeague) return;

    // The medals earned since the rows came move the player up them.
    if (!network->leagueMemberList.empty()) LeagueRankingPopup::RiseRankCheck();
    // After a logout the rows held are out of date. Marking them makes the next press on the
    // league button fetch new ones, and the zero keeps SetLeagueUI from timing the old ones. The
    // flag is cleared, so this happens once for each logout.
    if (network->fbLogoutFlag) {
        network->fbLogoutFlag = false;
        network->renewalRankData = true;
        network->getLeagueDataLastTime = 0;
    }
    // An end time of 0 means it is not known; remainTime then keeps its earlier value and does not
    // turn into a large negative number.
    if (network->leagueEndTime != 0) remainTime = network->leagueEndTime - Now();

    if (NetworkManager::IsOffLine()) {
        // Hiding the button alone would not last: SetLeagueUI runs every frame and would show it
        // again if this flag stayed up.
        network->showLeagueIcon = false;
        Show(leagueButton, false);
        return;
    }
    const int level = user->game_level;
    if (level < LeagueShowLevel()) return;

    LeagueTimeAndTextShow();
    if (G::NowPlayLevel != 0) {
        // Back from a level.
        if (G::NowPlayLevel != level) {
            network->LeagueAvailableCheck();
            return;
        }
        // The level just played is the one the player stands on. The reward check waits while the
        // league still has time left or a clear has yet to be played out.
        if (remainTime > 0 || G::isClearLevel) return;
        G::CheckingLeagueReward = true;
        network->CheckLeagueReward();
        return;
    }
    // The first lobby of the run.
    const int beginnerEnd = engine::Prefs::GetInt(kBeginnerLeagueEndLevel, 0);
    if (beginnerEnd != 0 && user->league_type == 0 && level >= beginnerEnd) {
        // The key goes before the request, so the next lobby does not take this path again.
        engine::Prefs::DeleteKey(kBeginnerLeagueEndLevel);
        network->CheckLeagueReward();
        return;
    }
    // With a known end, no time left and tier 2, the code passes on to the reward check at the
    // bottom. With tier 0 or less, or time left, only joining or availability is in question.
    if (network->leagueEndTime == 0 || remainTime > 0 || user->league_type <= 0) {
        LocalDataManager* local = LocalDataManager::Instance();
        if (local && local->GetOneDayLeagueData() == 1) {
            network->LeagueAvailableCheck();
            return;
        }
        // Once the mark is 1, later lobbies take the availability check above and do not repeat
        // the login check.
        if (local) local->SetOneDayLeagueData();
        network->CheckLeagueJoinableLogin();
        return;
    }
    network->CheckLeagueReward(); // a tier, a known end and no time left
}

// ---------------------------------------------------------------------------------------------
// per frame

void Lobby::SetLeagueUI() {
    // Works out time, staleness and look afresh on each frame, so changes from the server or from
    // a press appear without any further call.
    NetworkManager* network = Net();
    const UserInfo_Jons* user = User();
    if (!network || !user) return;
    const int now = Now();
    if (network->includeLeague && user->league_type != 0) {
        // The time left is taken from the end time on each frame and not counted down, so slow
        // frames and pauses do not make it drift.
        if (network->leagueEndTime != 0) remainTime = network->leagueEndTime - now;
        if (remainTime > 0) {
            RemainLeagueTimeCal(remainTime);
        } else if (user->league_type != -1 && !repeatStop) {
            // The first flag asks LeagueTimeAndTextShow for the finished look and is used up
            // there; the second keeps later frames out of this branch until a running league
            // resets it.
            contestOverFlag = true;
            repeatStop = true;
            LeagueTimeAndTextShow();
        }
        if (network->getLeagueDataLastTime != 0 && !network->renewalRankData &&
            now - network->getLeagueDataLastTime >= G::league_rank_refresh_time) {
            // Old rows are only marked here; they are fetched at the next press on the league
            // button. The zero stops this test from firing again before new rows come.
            network->renewalRankData = true;
            network->getLeagueDataLastTime = 0;
        }
    }
    if (D::POPUP_STATE() == D::POPUP_LEAGUERANKING)
        if (LeagueRankingPopup* ranking = LeagueRankingPopup::Instance()) ranking->UserRankHighlight();

    const int level = user->game_level;
    if (network->showLeagueIcon && level >= LeagueShowLevel()) {
        Show(leagueButton, true);
        ShowText(leagueRankingText, true);
        if (engine::Text* rank = leagueRankingText.get()) rank->text = "#" + std::to_string(user->leagueRank);
        SetLeagueButton(true);
        const int tier = user->league_type;
        // Tiers 1 to 4 match icons 0 to 3, so tier 3 shows the icon at index 2. Any other tier
        // hides them all.
        for (std::size_t i = 0; i < leagueGradeIcons.size(); ++i)
            Show(leagueGradeIcons[i], tier >= 1 && tier <= 4 && static_cast<int>(i) == tier - 1);
        return;
    }
    // Hidden, or below the option's level (off the treasure map) shown in its locked look; set once
    // so that the button is not switched off and on again every frame.
    const bool locked = !G::isTreasureMap && level < G::leagueStartLevel;
    // With the option at 20, a player at level 12 sees the locked button. With the option at 10
    // the same player is past it but still under the floor of 16, so the button is hidden.
    Show(leagueButton, locked);
    if (locked) SetLeagueButton(false);
}

// Chooses between three looks: contest over, a tier league with its clock, and the beginner frame.
// With no user record, or with tier -1, what is on screen stays as it is.
void Lobby::LeagueTimeAndTextShow() {
    const UserInfo_Jons* user = User();
    const int tier = user ? user->league_type : -1;
    if (tier == -1) return;
    if (tier != 0 && contestOverFlag) {
        // Using up the flag here makes the closing of popups and the reward check happen once for
        // each finished league.
        contestOverFlag = false;
        ShowText(timeText, false);
        Show(clockFrame, false);
        Show(beginnerFrame, false);
        Show(contestOverFrame, true);
        const int shown = D::POPUP_STATE();
        PopupManager* popups = PopupManager::Instance();
        if (shown == D::POPUP_LEAGUEREWARDINFROM_NONBEGINNER || shown == D::POPUP_LEAGUETIERSTEPINFORM_NONBEGINNER) {
            // The inform popup's OK first; the ranking closes and the reward check goes once it has gone.
            if (popups) popups->ClosePopup(shown);
            // An earlier wait that is still running would close the ranking and send the reward
            // check as well, so it is stopped first.
            StopCoroutine(leagueCloseWait_);
            leagueCloseWait_ = StartCoroutine(WaitQuestionPopupClose());
        } else if (shown == D::POPUP_LEAGUERANKING) {
            if (popups) popups->ClosePopup(D::POPUP_LEAGUERANKING);
            if (NetworkManager* network = Net()) network->CheckLeagueReward();
        }
        return;
    }
    // Reached only when no ending is waiting; it lets SetLeagueUI report the next one.
    repeatStop = false;
    Show(contestOverFrame, false);
    // Tier 0 is the beginner league, which has no clock and shows its own frame instead.
    const bool tierLeague = tier != 0;
    ShowText(timeText, tierLeague);
    Show(clockFrame, tierLeague);
    Show(beginnerFrame, !tierLeague);
}

void Lobby::RemainLeagueTimeCal(int time) {
    if (engine::Text* label = timeText.get()) label->text = TBoxTimeText_(time);
}

void Lobby::SetLeagueButton(bool isActive) {
    SetInteractable(leagueButton, isActive);
    Show(legueUnlockLVObject, !isActive);
    SetAlpha(leagueImage, isActive ? 1.f : 0.5f);
    ShowText(leagueRankingText, isActive);
    // The clock and the frames of an open button belong to LeagueTimeAndTextShow, so they are
    // touched only when locking.
    if (isActive) return;
    ShowText(timeText, false);
    Show(clockFrame, false);
    Show(beginnerFrame, false);
    Show(contestOverFrame, false);
    WriteLockBadge(legueUnlockText, G::leagueStartLevel);
}

// ---------------------------------------------------------------------------------------------
// league press

void Lobby::LeagueButton() {
    NetworkManager* network = Net();
    UserInfo_Jons* user = User();
    if (!network || !user) return;
    const StageManager* stages = StageManager::Existing();
    const auto levelPopups = engine::FindObjectsOfType<LevelInfoPopup>();
    const bool preLevelTweening = !levelPopups.empty() && levelPopups.front()->IsTweening();
    const auto rankings = engine::FindObjectsOfType<LeagueRankingPopup>();
    const bool rankingTweening = !rankings.empty() && rankings.front()->isTween;
    // isLeagueNetworking is raised below when rows are requested, so a second press while they are
    // on their way is ignored.
    if (network->noLeague || G::isLeagueNetworking || D::IsDisplayed() || !D::IsEmpty() ||
        (stages && stages->isPicMove) || preLevelTweening || rankingTweening || BunnyQuestPopup::IsBusy())
        return;

    if (NetworkManager::IsOffLine()) {
        network->showLeagueIcon = false;
        Show(leagueButton, false);
        D::Add(D::POPUP_CONNECTION);
        return;
    }
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventLeagueIconClick();
    AppEventInfo::leagueFinished().IncreaseIconClickCount();

    const int beginnerEnd = engine::Prefs::GetInt(kBeginnerLeagueEndLevel, 0);
    // InitLeague makes the same two checks at start-up; they are repeated here because the league
    // can end while the player stays in the lobby.
    if (beginnerEnd != 0 && user->game_level >= beginnerEnd && user->league_type == 0) {
        engine::Prefs::DeleteKey(kBeginnerLeagueEndLevel);
        network->ShowLoadingAnimation(true, true);
        network->CheckLeagueReward();
        return;
    }
    if (network->leagueEndTime != 0 && remainTime <= 0 && user->league_type > 0) {
        network->ShowLoadingAnimation(true, true);
        network->CheckLeagueReward();
        return;
    }
    // Near the end of the league no new rows are fetched: with gapTime 300 and 200 seconds left,
    // the ranking opens with the rows it has. Earlier than that, rows are used again only if they
    // exist and are not marked stale.
    if (network->gapTime >= remainTime || (!network->leagueMemberList.empty() && !network->renewalRankData)) {
        D::Add(D::POPUP_LEAGUERANKING);
        if (LeagueRankingPopup* ranking = LeagueRankingPopup::Instance()) {
            ranking->riseHighlight = false;
            ranking->MemberSpawn();
        }
        return;
    }
    // The mark and the old rows are cleared before the request, so the ranking does not open on
    // rows that are about to be replaced.
    network->renewalRankData = false;
    network->leagueMemberList.clear();
    network->noLeague = false;
    Show(leagueButton, true);
    network->showLeagueIcon = true;
    G::isLeagueNetworking = true;
    D::Add(D::POPUP_LEAGUERANKING);
    network->RequestLeagueRank(); // the ranking fills itself when the rows arrive
}

// The loop waits before it looks, so the inform popup has 0.1 s to begin its closing movement; an
// immediate look could find it still and go on too early.
engine::Routine Lobby::WaitQuestionPopupClose() {
    do {
        co_await engine::WaitForSeconds(0.1);
    } while ([] {
        const auto informs = engine::FindObjectsOfType<LeagueInformPopup>();
        return !informs.empty() && informs.front()->isTween;
    }());
    if (PopupManager* popups = PopupManager::Instance()) popups->ClosePopup(D::POPUP_LEAGUERANKING);
    // The reward check comes after the closing calls, so its result does not appear under the
    // popups.
    if (NetworkManager* network = Net()) network->CheckLeagueReward();
}

// ---------------------------------------------------------------------------------------------
// treasure

void Lobby::SetTreasureButtonLock(bool bLocked) {
    SetInteractable(treasureButton, !bLocked);
    Show(treasureLock, bLocked);
    ShowText(TboxUnlockText, bLocked);
    SetAlpha(treauseImage, bLocked ? 0.5f : 1.f);
    // The badge is hidden when unlocked, so its text is written only for the locked look.
    if (bLocked) WriteLockBadge(TboxUnlockText, G::treasure_start_level);
}

// Shows one map and hides the other. The treasure button does not call this itself: it changes the
// flags, lights and bars at once, before the maps change.
void Lobby::ActiveTreasureMap(bool isActive) {
    Show(treasureMap, isActive);
    Show(levelMap, !isActive);
}

void Lobby::SetUITreasure(bool isTreasure) {
    Show(bottomBar, !isTreasure);
    Show(tBoxUIObject, isTreasure);
    // The cross-promotion object goes with the bottom bar and is left out on the treasure map.
    CheckCrossObj(!isTreasure);
}

void Lobby::CilckTreasureBoxButton() {
    // The press is ignored while either map is moving, and until the start-up popups have been
    // checked.
    const StageManager* stages = StageManager::Existing();
    TreasureboxManager* treasure = TreasureboxManager::Existing();
    if ((treasure && treasure->isMoveTreasureLevel) || (stages && stages->isPicMove) ||
        !G::isCheckedGameStartUpPopup)
        return;

    // While this flag is set, UpdateDailyMission keeps holding back a deferred gift.
    waitUpdatePopups = false;
    // The loading popup covers the switch: the maps change 0.5 s after it opens, it closes 1 s later.
    if (LoadingPopup* loading = LoadingPopup::Instance()) loading->ShowPopup(false, true, false);

    std::string eventName;
    // The flag still names the map being left here, so this branch is the way back to the level
    // map; both branches then change it.
    if (G::isTreasureMap) {
        G::isTreauseLevel = false;
        G::isTreasureMap = false;
        Show(levelMapLight, true);
        Show(treasureLight, false);
        SetUITreasure(false);
        // InitLeague returns early while isTreauseLevel is set, so a lobby entered from a treasure
        // level has had no league check. The first return to the level map makes it up, once,
        // after that flag has been cleared above.
        if (!isCheckLeagueForTrasure) {
            isCheckLeagueForTrasure = true;
            InitLeague();
        }
        AudioManager::StopAll();
        AudioManager::PlayBGM(G::lobbyBGMIDX == 1 ? SoundCommon::LOBBY_BGM_2 : SoundCommon::LOBBY_BGM, true);
        eventName = "TreasureMap_Leave";
    } else {
        if (!G::isShowTreasureRewardInfoOpen) {
            G::isShowTreasureRewardInfoOpen = true;
            const UserInfo_Jons* user = User();
            // Picks the preview by progress: treasure level 6 gives 1, while level 5 or a missing
            // record gives 0.
            const int showIndex = user && user->game_level_tbox > 5 ? 1 : 0;
            // wired at merge: TreasureRewardInfoPopup::showIndex = showIndex
            engine::Debug::Log("[Lobby] treasure reward preview " + std::to_string(showIndex));
        }
        G::isTreasureMap = true;
        // showAutoLevelPopup is started by nothing, so there is no routine to stop here.
        D::Remove(D::POPUP_LEVELINFO);
        Show(levelMapLight, false);
        Show(treasureLight, true);
        if (treasure) treasure->SetTreasureStage();
        SetUITreasure(true);
        AudioManager::StopAll();
        eventName = "TreasureMap_Enter";
    }
    engine::Debug::Log("[Lobby] " + eventName);
    // Without a user record the event is still sent, with zeros for level, coins and lives.
    const UserInfo_Jons* user = User();
    platform::EventParameters parameters;
    parameters.Set("PLAYER_LEVEL", user ? user->game_level : 0);
    parameters.Set("CURRENT_COINS", user ? user->coin : 0);
    parameters.Set("CURRENT_LIVES", user ? user->life : 0);
    if (AppEventManager* events = AppEventManager::Instance()) events->LogFirebaseEvent(eventName, parameters, false);
}
