/*
 * Runs a timed mission of three gifts, each tied to a level, as a state machine fed by server
 * replies. NOT_INIT asks for the mission record, and the reply fills data, sets the mood, starts
 * the countdown and picks the next state. From READY a met start condition leads to the start
 * request, the effect and then IN_PROGRESS, which trades places with GIVE_REWARD until the gifts
 * are given. Init runs the current state's in-state action, which is how waiting states get to
 * look again. A countdown that runs out leads through TIMEOVER back to NOT_INIT.
 */
#include "progression/STMManger.h"

#include <algorithm>

#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/NumberText.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/records/MirelHappinessRecords.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"
#include "progression/DailyMissionInfoPopup.h"
#include "progression/DailyMissionPopup.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

using G = GameGlobalData;
using State = STMManger::eState;

int StateValue(State state) { return static_cast<int>(state); }

} // namespace

std::string_view STMManger::ToString(eState state) {
    switch (state) {
    case eState::UNKNOWN: return "UNKNOWN";
    case eState::NOT_INIT: return "NOT_INIT";
    case eState::DISABLED: return "DISABLED";
    case eState::NOT_A_TARGET: return "NOT_A_TARGET";
    case eState::READY: return "READY";
    case eState::REQUEST_MISSON_START: return "REQUEST_MISSON_START";
    case eState::SHOW_FX: return "SHOW_FX";
    case eState::IN_PROGRESS: return "IN_PROGRESS";
    case eState::GIVE_REWARD: return "GIVE_REWARD";
    case eState::ALL_REWARD_EARNED: return "ALL_REWARD_EARNED";
    case eState::OFF_LINE: return "OFF_LINE";
    case eState::TIMEOVER: return "TIMEOVER";
    }
    // Reached by a value outside the enum, such as one cast from a number.
    return "UNKNOWN";
}

// Puts the four tuning values back to fixed numbers; the counts, the mood and the current state
// are left alone.
void STMManger::ResetForTest() {
    StartLevel = 26;
    Show_SuccessCount = 2;
    Show_FailCount = 1;
    MaxLevelGap = 45;
}

void STMManger::Awake() {
    // The counts of the play scene's results carry over to the lobby.
    engine::DontDestroyOnLoad(gameObject());
    // The states have to be registered before Start, which looks for UNKNOWN by its number.
    RegisterStates();
    fsm.chrName = "STM";
    fsm.Start(StateValue(eState::UNKNOWN));
}

// Gives the timer back to LifeManager, which would otherwise keep ticking for a destroyed object.
void STMManger::OnDestroy() { StopCountdown(); }

void STMManger::RegisterStates() {
    using StateMachine::State;
    // Takes the action run on entering a state and the one run while staying in it; the slot
    // between them is left empty. The id is the enum's number, the same one ChangeState passes to
    // Transition.
    const auto add = [this](eState id, State::Action enter, State::Action inState) {
        fsm.AddState(State(StateValue(id), std::move(enter), {}, std::move(inState)));
    };
    add(eState::UNKNOWN, {}, [this] { ChangeState(eState::NOT_INIT); });
    add(eState::NOT_INIT,
        [this] {
            NetworkManager* network = NetworkManager::Instance();
            if (!network) return;
            // The reply can arrive after this object is gone, so the callback holds a Ref and
            // checks it instead of capturing this.
            const engine::Ref<STMManger> self(this);
            network->ReqMirelHappiness([self](std::optional<RawGetMirelHappiness> raw) {
                if (STMManger* live = self.get()) live->OnResultMirelHappiness(raw);
            });
        },
        {});
    // There is no in-state action and the countdown is stopped, so Init does not move the mission
    // out of this state.
    add(eState::DISABLED,
        [this] {
            ResetAll();
            StopCountdown();
        },
        {});
    // Looks at the level again on each run, so a player who has since reached the required level
    // moves on to READY without another server request.
    add(eState::NOT_A_TARGET, {}, [this] {
        if (IsPassLevelTest()) ChangeState(eState::READY);
    });
    // Both counts restart on entry, so results from before the mission became ready do not count
    // towards its start.
    add(eState::READY,
        [this] {
            successCount = 0;
            failCount = 0;
        },
        [this] {
            if (isFulfiledMissionStartCondition())
                ChangeState(eState::REQUEST_MISSON_START);
            else
                engine::Debug::Log("[STM] 조건 만족 못함...");
        });
    // Entering the state sends the request. With no in-state action, the way on is the reply or
    // the end of the countdown.
    add(eState::REQUEST_MISSON_START,
        [this] {
            NetworkManager* network = NetworkManager::Instance();
            if (!network) return;
            const engine::Ref<STMManger> self(this);
            network->ReqMirelHappinessStart([self](std::optional<std::string> gids) {
                if (STMManger* live = self.get()) live->OnResultMissionStart(gids);
            });
        },
        {});
    // Has no actions because it waits for OnFXFinished.
    add(eState::SHOW_FX, {}, {});
    // The check also runs on entry, so a gift that is already due does not wait for the next Init.
    add(eState::IN_PROGRESS, [this] { CheckReward(); }, [this] { CheckReward(); });
    // Entry makes the first attempt and the in-state action repeats it, since GiveReward returns
    // without a state change while the screen is not free.
    add(eState::GIVE_REWARD, [this] { GiveReward(); }, [this] { GiveReward(); });
    add(eState::ALL_REWARD_EARNED, [this] { RemoveAllBoxes(); }, {});
    add(eState::OFF_LINE, {}, [this] {
        if (!IsNetworkReachable()) return;
        // Copied and cleared before the change of state, because re-entering sends the request
        // again, and a second failure may store a new value that a later reset would wipe out.
        const eState back = beforeOfflineState;
        beforeOfflineState = eState::UNKNOWN;
        if (back == eState::UNKNOWN) {
            engine::Debug::LogError("[STM] 오프라인에서 복구 - 이전 상태 모름 ");
            ChangeState(eState::NOT_INIT);
        } else {
            ChangeState(back);
        }
    });
    // The reset happens on entry, while the move to NOT_INIT, which asks for a new record, waits
    // for the next in-state run.
    add(eState::TIMEOVER, [this] { ResetAll(); }, [this] { ChangeState(eState::NOT_INIT); });
}

// ---- driving ----

void STMManger::Init() {
    engine::Debug::Log("[STM] INIT State : " + std::to_string(StateValue(currentStateName)));
    // This is the polling step: it takes UNKNOWN to NOT_INIT, lets READY test its start condition
    // and lets OFF_LINE look for the network. With no current state it does nothing.
    if (StateMachine::State* current = fsm.CurrentState()) current->OnState();
}

void STMManger::ChangeState(eState newState) {
    engine::Debug::Log(engine::Format("[STM] Change State {0} -> {1}", ToString(currentStateName), ToString(newState)));
    // Set before Transition because an enter action may itself change the state, as IN_PROGRESS
    // does through CheckReward. Set afterwards, the outer call could put the older state back over
    // the newer one.
    currentStateName = newState;
    fsm.Transition(StateValue(newState));
}

void STMManger::OnFXFinished() {
    // The effect may end after the state has moved on, for instance when the time ran out
    // meanwhile; such a call is logged and changes nothing.
    if (currentStateName == eState::SHOW_FX) {
        ChangeState(eState::IN_PROGRESS);
        return;
    }
    engine::Debug::LogError("[ERROR] OnFXFinished at : " + std::to_string(StateValue(currentStateName)));
}

// Success calls GiveReward again, which offers the next due gift or ends the round. Failure goes
// to IN_PROGRESS, whose check on entry can bring the mission back here.
void STMManger::OnGiveRewardResult(bool ok) {
    if (ok)
        GiveReward();
    else
        ChangeState(eState::IN_PROGRESS);
}

// The mood's number doubles as the count of gifts given and so as the index of the next one. With
// gifts 30, 35, 40 and a mood of 1, level 35 is added to the claimed list and the mood becomes 2.
// At 3, or past the end of the list, nothing changes.
void STMManger::MakeMirelHappier() {
    const int given = static_cast<int>(feeling);
    if (given > 2 || given >= static_cast<int>(data.listGID.size())) return;
    data.ListRewardedGID.push_back(data.listGID[static_cast<std::size_t>(given)]);
    feeling = static_cast<MirelStatus>(given + 1);
}

void STMManger::ShowOnceADayPopup() {
    LocalDataManager* local = LocalDataManager::Instance();
    if (!local || local->GetOneDaySTM() == 1) return;
    local->SetOneDaySTM();
    DailyMissionInfoPopup* popup = DailyMissionInfoPopup::Instance();
    if (!popup) return;
    // The status text has three moods; HAPPIEST shows the last of them.
    popup->stm = this;
    popup->mirelStatus = std::clamp(static_cast<int>(feeling), 0, 2);
    // The first explanation until the server's tutorial flag says it was shown; this showing sets it.
    NetworkManager* network = NetworkManager::Instance();
    // Without a network manager the first explanation is shown and no flag is set.
    popup->isFirstInform = !network || !network->IsShowMirelDailyMissionTutorial();
    if (network && popup->isFirstInform) network->SetShowMirelDailyMissionTutorial();
    popup->ShowPopup(nullptr);
}

// Clears the mood and the counts but keeps the lists in data, which the next successful reply
// replaces. Boxes are removed in the lobby scene alone.
void STMManger::ResetAll() {
    feeling = MirelStatus::ANGRY;
    successCount = 0;
    failCount = 0;
    if (G::CURRENT_SCENE == G::LOBBY_SCENE) RemoveAllBoxes();
}

// Treasure and champion league levels do not count. A failed level counts for resultReason 1; with
// any other reason it is neither a success nor a failure.
void STMManger::CountLevelResult(bool isSuccess, int resultReason) {
    if (G::isTreauseLevel || G::isChampLeagueLevel) return;
    STMManger* stm = Instance();
    if (!stm) return;
    if (isSuccess)
        stm->IncreaseSuccessCount();
    else if (resultReason == 1)
        stm->IncreaseFailCount();
}

// ---- queries ----

int STMManger::UserLevel() const {
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    const int level = user ? user->game_level : 0;
    // While isClearLevel is set the level counts one higher: a record of 29 gives 30, so a gift at
    // level 30 is already due.
    return G::isClearLevel ? level + 1 : level;
}

bool STMManger::IsUserReachLastStage() const {
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    const int level = user ? user->game_level : 0;
    // Uses the recorded level without the extra one from UserLevel. With a gap of 45 and a top
    // level of 500, level 455 is near enough and 454 is not.
    return G::GameMaxLevel - level <= MaxLevelGap;
}

bool STMManger::IsHoldForStartPopupOrdering() const {
    return currentStateName == eState::UNKNOWN || currentStateName == eState::NOT_INIT ||
           currentStateName == eState::GIVE_REWARD || currentStateName == eState::SHOW_FX;
}

bool STMManger::IsHoldForEndPopupOrdering() const {
    return currentStateName == eState::REQUEST_MISSON_START || currentStateName == eState::SHOW_FX;
}

int STMManger::GetGiftGIDByIndex(int i) const {
    if (data.listGID.size() != 3 || i < 0 || i >= 3) return -1;
    return data.listGID[static_cast<std::size_t>(i)];
}

// The caller must pass an index from 0 to 2, since just the list's size is checked. A gift at 40
// with a recorded level of 37 gives 3, and the result is zero or negative once the level is
// reached.
int STMManger::RemainLevelToGift(int index, int fallback) const {
    if (data.listGID.size() != 3) return fallback;
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    return data.listGID[static_cast<std::size_t>(index)] - (user ? user->game_level : 0);
}

// Slots keep their positions and -1 marks one without a box: gifts 30, 35, 40 with 30 claimed give
// -1, 35, 40.
void STMManger::GetGiftBoxGids(int (&gids)[3]) const {
    for (int i = 0; i < 3; ++i) {
        gids[i] = -1;
        if (static_cast<std::size_t>(i) >= data.listGID.size()) continue;
        const int gid = data.listGID[static_cast<std::size_t>(i)];
        bool rewarded = false;
        for (int done : data.ListRewardedGID) rewarded = rewarded || done == gid;
        if (!rewarded) gids[i] = gid;
    }
}

// The index is the row's position, not its step. The pointer leads into data.listRewardInfo, so it
// must not be kept across a server reply, which clears and refills that list.
const STMManger::STMRewardInfo* STMManger::GetRewardInfo(int i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= data.listRewardInfo.size()) return nullptr;
    return &data.listRewardInfo[static_cast<std::size_t>(i)];
}

std::optional<int> STMManger::FirstPendingGift() const {
    const int level = UserLevel();
    for (int gid : data.listGID) {
        // Skips on instead of stopping, so the list need not be sorted. At level 36 with gifts 30,
        // 35, 40 and 30 claimed, the result is 35.
        if (gid > level) continue;
        bool rewarded = false;
        for (int done : data.ListRewardedGID) rewarded = rewarded || done == gid;
        if (!rewarded) return gid;
    }
    return std::nullopt;
}

std::vector<int> STMManger::ParseGids(std::string_view text) {
    std::vector<int> gids;
    if (text.empty()) return gids;
    for (std::string_view piece : NumberText::Split(text, ',')) {
        // Empty pieces are dropped silently, so "30,,35" gives 30 and 35, while a piece that is
        // not a number is dropped with a warning.
        if (piece.empty()) continue;
        if (const std::optional<int> gid = NumberText::ParseInt(piece))
            gids.push_back(*gid);
        else
            engine::Debug::LogWarning("[STM] a gift level that is not a number is skipped");
    }
    return gids;
}

bool STMManger::IsNetworkReachable() { return !NetworkManager::IsOffLine(); }

// ---- server replies ----

void STMManger::OnResultMirelHappiness(const std::optional<RawGetMirelHappiness>& raw) {
    if (!raw) {
        // No reply while offline is worth waiting for, so OFF_LINE remembers to ask again from
        // NOT_INIT; no reply while online turns the mission off.
        if (!IsNetworkReachable()) {
            beforeOfflineState = eState::NOT_INIT;
            ChangeState(eState::OFF_LINE);
        } else {
            ChangeState(eState::DISABLED);
        }
        return;
    }
    if (raw->code != 200) {
        ChangeState(eState::DISABLED);
        return;
    }
    data.remainTime = raw->happinessRemainTime;
    data.listGID = ParseGids(raw->happinessGids);
    data.ListRewardedGID = ParseGids(raw->happinessRewardedGids);
    // The server's claimed gifts set the mood; a list longer than the mission cannot go past HAPPIEST.
    const std::size_t given = std::min<std::size_t>(data.ListRewardedGID.size(), 3);
    feeling = static_cast<MirelStatus>(given);
    // The reply arrives again after each time-over, and without the clear the old rows would stay
    // in front of the new ones.
    data.listRewardInfo.clear();
    for (const RawHappinessRewardInfo& row : raw->happinessRewardInfo) {
        STMRewardInfo info;
        info.step = row.step;
        const std::pair<int, int> rewards[] = {{row.reward_1, row.reward_1_num},
                                               {row.reward_2, row.reward_2_num},
                                               {row.reward_3, row.reward_3_num},
                                               {row.reward_4, row.reward_4_num},
                                               {row.reward_5, row.reward_5_num}};
        // An id of 0 marks an unused slot, so a row keeps between zero and five pairs.
        for (const auto& [id, count] : rewards)
            if (id != 0) info.rewards.emplace_back(id, count);
        data.listRewardInfo.push_back(std::move(info));
    }
    // Started before the state is chosen, so that DISABLED can stop it again on entry; started
    // afterwards, the timer would keep running for a mission that is off.
    StartCountdown();

    if (!IsPassLevelTest()) {
        ChangeState(eState::NOT_A_TARGET);
    } else if (data.listGID.empty()) {
        // An empty gift list means the mission has not started. Too close to the top level it is
        // turned off, otherwise it waits in READY.
        ChangeState(IsUserReachLastStage() ? eState::DISABLED : eState::READY);
    } else if (IsRewardedAll()) {
        engine::Debug::Log("ALL_REWARD_EARNED");
        ChangeState(eState::ALL_REWARD_EARNED);
    } else if (IsNeedToReward()) {
        ChangeState(eState::GIVE_REWARD);
    } else {
        engine::Debug::Log("IN_PROGRESS");
        ShowOnceADayPopup();
        ChangeState(eState::IN_PROGRESS);
    }
}

void STMManger::OnResultMissionStart(const std::optional<std::string>& gids) {
    const std::vector<int> parsed = gids ? ParseGids(*gids) : std::vector<int>{};
    // A missing reply and a text without a single usable number end up here alike.
    if (parsed.empty()) {
        // Online, an empty start waits in REQUEST_MISSON_START for the window's end.
        if (IsNetworkReachable()) return;
        beforeOfflineState = eState::REQUEST_MISSON_START;
        ChangeState(eState::OFF_LINE);
        return;
    }
    // Reported on a real start alone, with a flag telling whether the successes had reached their
    // threshold.
    if (FacebookManager* social = FacebookManager::Instance())
        social->SendAppEventSTMStart(successCount >= Show_SuccessCount);
    // This reply carries just the gift levels; the remaining time and the reward rows stay as the
    // earlier record set them.
    data.listGID = parsed;
    ChangeState(eState::SHOW_FX);
}

// ---- the countdown ----

void STMManger::StartCountdown() {
    // Two timers at once would both subtract from remainTime, so the old one goes first.
    StopCountdown();
    LifeManager* lives = LifeManager::Instance();
    if (!lives) return;
    const engine::Ref<STMManger> self(this);
    remainTimer = lives->CreateTimer([self](int sec) {
        if (STMManger* live = self.get()) live->OnTick(sec);
    });
}

void STMManger::StopCountdown() {
    if (!remainTimer) return;
    if (LifeManager* lives = LifeManager::Instance()) lives->KillTimer(remainTimer);
    // Forgetting the handle makes a second call harmless, and it happens even when LifeManager is
    // already gone.
    remainTimer = {};
}

void STMManger::OnTick(int sec) {
    // The time can drop below zero: 3 left and a tick of 5 gives -2, which listeners receive
    // before the mission ends.
    data.remainTime -= sec;
    OnReaminTimeChange.Invoke(data.remainTime);
    if (data.remainTime <= 0) OnTimeOver();
}

void STMManger::OnTimeOver() {
    // The timer stops first, so no further tick can end the mission twice. Listeners are told next
    // and still see the state the mission was in.
    StopCountdown();
    NotifierTimeOver.Invoke();
    ChangeState(eState::TIMEOVER);
}

// ---- giving ----

void STMManger::CheckReward() {
    if (IsNeedToReward()) ChangeState(eState::GIVE_REWARD);
}

void STMManger::GiveReward() {
    // Outside the lobby scene or on the treasure map the state stays as it is, and a later
    // in-state run tries again.
    if (G::CURRENT_SCENE != G::LOBBY_SCENE || G::isTreasureMap) return;
    // Popup 93 on screen is giving already; it reports back when it closes.
    if (POPUP_DEFINE::POPUP_STATE() == POPUP_DEFINE::POPUP_DAILYMISSION) return;
    if (FirstPendingGift()) {
        // Never over another popup or a clear result: the lobby gives once the screen is free.
        if (G::NowPlayLevelSuccess || POPUP_DEFINE::IsDisplayed()) {
            // Records that a gift is waiting; the state is unchanged, so the next call starts from
            // the same point.
            giveDeferred = true;
            return;
        }
        giveDeferred = false;
        if (DailyMissionPopup* popup = DailyMissionPopup::Instance()) popup->ShowPopup(true);
        return;
    }
    giveDeferred = false;
    // Nothing is due now. With gifts 30, 35, 40 at level 36 and the first two claimed, the mission
    // returns to IN_PROGRESS to wait for level 40.
    ChangeState(IsRewardedAll() ? eState::ALL_REWARD_EARNED : eState::IN_PROGRESS);
}
