/*
 * Runs the second out-of-moves offer from opening to its ending. ContinueButton subscribes to the
 * advertisement result and starts a video; a rewarded result or the free button closes through
 * TweenCompClose1, which grants the moves. The close button ends in TweenCompClose, where
 * ExitDecision either queues a warning popup or lets the level fail. Blocked videos close through
 * Close2 with the offer queued again. Moves and failure take effect in the close handlers, not at
 * the press, and the buttons ignore presses while isTween is set.
 */
#include "session/ContinueADPopup.h"

#include <string>

#include "analytics/pipeline/AppEventManager.h"
#include "core/GameConstant.h"
#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/AdManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "server/NetworkManager.h"
#include "session/ContinueOfferLayout.h"
#include "session/IngameStateManager.h"
#include "session/PartyTimeContinuePopup.h"
#include "session/QuestContinuePopup.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

// The loss warnings start at this level reached, except for quest progress made in this play.
constexpr int kQuestWarningLevel = 16;

// Without a network manager or user data the level counts as 0, below the warning level.
int LevelReached() {
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    return user ? user->game_level : 0;
}

void ShowCoinCounter(bool show) {
    const IngameStateManager* session = IngameStateManager::Instance();
    if (engine::GameObject* coins = session ? session->CoinUI.get() : nullptr) coins->SetActive(show);
}

// Asks the quest warning whether it has something to show; each call rebuilds the warning
// and reports its Show_Slide step.
bool QuestWarningNeeded() {
    QuestContinuePopup* warning = QuestContinuePopup::Instance();
    return warning && warning->IsNeedToShow();
}

// The type is set before queueing, so the warning already has it when it opens. The returned id
// becomes ExitDecision's result.
int QueueQuestWarning() {
    if (QuestContinuePopup* warning = QuestContinuePopup::Instance())
        warning->SetQuestContinueType(ContinueType::GAME_FAIL);
    D::Add(D::POPUP_QUESTCONINUE);
    return D::POPUP_QUESTCONINUE;
}

} // namespace

void ContinueADPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<ContinueADPopup>();
    ContinueOfferLayout::Build(root, *popup, ContinueOfferLayout::Kind::Video, &ContinueADPopup::ContinueButton,
                               &ContinueADPopup::ClickFreeMoveButton, &ContinueADPopup::Close);
}

void ContinueADPopup::ShowPopup() {
    if (isTween) return;
    engine::Debug::Log("[POPUP] ContinueADPopup::ShowPopup");
    ShowCoinCounter(false);
    // A price of -1 means there is no catalogue row for the moves; the label then keeps its
    // earlier text instead of showing -1.
    if (const int price = Move5Price(); price >= 0)
        if (engine::Text* text = FreeCoinText.get()) text->text = std::to_string(price);
    FillGoalRows();
    PrepareOpen();
    BeginShow(D::POPUP_CONTINUE_3MOVE_AD, PopupBlocker::Scene, &ContinueADPopup::TweenComp);
}

void ContinueADPopup::TweenComp() {
    isTween = false;
    FinishOpen();
}

void ContinueADPopup::ContinueButton() {
    if (isTween) return;
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    if (isShowAd) return;
    AdManager* ads = AdManager::Instance();
    if (!ads) return;
    if (ads->IsAdBlocked()) {
        OnAdBlocked();
        return;
    }
    if (!ads->IsAdLoaded()) return;
    if (AppEventManager* events = AppEventManager::Instance()) {
        platform::TextParameters parameters;
        parameters.Set("hv_scene", std::string("Level Start Popup"));
        events->LogAdTrackerEvent("hv_ad_rv_initiated", std::move(parameters), false, true);
    }
    // A retry replaces the earlier subscription, so one result is not handled twice. Subscribing
    // and setting isShowAd both come before ShowAd, so a result delivered during that call is not
    // missed.
    resultSubscription_.Dispose();
    resultSubscription_ =
        ads->Subscribe<bool>(&AdManager::OnAdResult, this, [this](bool rewarded) { RewardVideoResult(rewarded); });
    if (NetworkManager* network = NetworkManager::Instance())
        network->Statistics_WatchingAD(GameConstant::ADType::R_MOVE_ADD_3_START, GameConstant::ADActionType::START,
                                       G::NowPlayLevel);
    isShowAd = true;
    ads->ShowAd();
    StartCoroutine(ClearShowAdLater());
}

// The guard runs on time alone, not on the video's outcome, so a video that never reports a result
// cannot block the watch button for good.
engine::Routine ContinueADPopup::ClearShowAdLater() {
    co_await engine::WaitForSeconds(kShowAdGuardSeconds);
    isShowAd = false;
}

void ContinueADPopup::RewardVideoResult(bool rewarded) {
    resultSubscription_.Dispose();
    if (!rewarded) return; // the offer stays; the video can be tried again
    isTween = false;
    BeginClose(&ContinueADPopup::TweenCompClose1);
}

// The free moves are marked as taken only after BeginClose has accepted, so a refused close does
// not use up the one-time offer. TweenCompClose1 grants the moves.
void ContinueADPopup::ClickFreeMoveButton() {
    if (isTween) return;
    if (!BeginClose(&ContinueADPopup::TweenCompClose1)) return;
    if (engine::GameObject* button = FreeButton.get()) button->SetActive(false);
    if (engine::GameObject* button = NormalButton.get()) button->SetActive(true);
    TakeFreeMoves();
}

void ContinueADPopup::OnAdBlocked() {
    Close2();
    D::Add(D::POPUP_CONTINUE_3MOVE_AD);
    D::Add(D::POPUP_AD_EXHAUSTED);
}

void ContinueADPopup::Close2() {
    isTween = false;
    BeginClose(&ContinueADPopup::TweenCompClose2);
}

void ContinueADPopup::Close() {
    if (isTween) return;
    BeginClose(&ContinueADPopup::TweenCompClose);
}

void ContinueADPopup::TweenCompClose() {
    ShowCoinCounter(false);
    FinishClose();
    GameUtils::ShowPopupBlocker(false);
    // Decided after the popup has finished closing, since this may queue the next one. A non-zero
    // id means a warning takes over and the level does not fail here.
    if (ExitDecision() == 0) {
        engine::Debug::Log("[OUTAD] ContinuePopup fail");
        OnFailProcess();
    }
}

void ContinueADPopup::TweenCompClose1() {
    // The free button can close the offer while an earlier video still awaits its result; dropping
    // the subscription keeps a late reward from closing and granting a second time.
    resultSubscription_.Dispose();
    FinishClose();
    ShowCoinCounter(false);
    GameUtils::ShowPopupBlocker(false);
    if (IngameStateManager* session = IngameStateManager::Instance()) session->Add3MoveCountWatchAD();
}

void ContinueADPopup::TweenCompClose2() {
    FinishClose();
    if (!D::IsContain(D::POPUP_STARTERPACK)) ShowCoinCounter(false);
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
}

// Queues the warning whose id it returns, so it must run once per exit. The streak warning comes
// before the quest one. With quests present, a trophy at level 12 gives 0 and the level fails,
// while at level 20 it gives 37. At level 12 without a trophy, a quest count of 2 from this play
// still gives 37.
int ContinueADPopup::ExitDecision() {
    const OneClearBoosterInfo& streak = G::oneClearInfo;
    if (streak.IsAvailable() && streak.IsVaildLevel() && streak.boosterFailedStep >= 1) {
        if (PartyTimeContinuePopup* warning = PartyTimeContinuePopup::Instance())
            warning->SetQuestContinueType(ContinueType::GAME_FAIL);
        D::Add(D::POPUP_PARTYTIME_CONTINUE);
        return D::POPUP_PARTYTIME_CONTINUE;
    }
    const NetworkManager* network = NetworkManager::Instance();
    const std::vector<QuestInfo_Json>* quests = network ? network->questInfoList() : nullptr;
    IngameStateManager* session = IngameStateManager::Instance();
    const int trophy = session ? session->GetCurrentTrophy() : 0;
    const int level = LevelReached();
    if (quests && !quests->empty()) {
        if (trophy > 0 || QuestWarningNeeded()) return level >= kQuestWarningLevel ? QueueQuestWarning() : 0;
        if (session) session->CheckQuest();
        bool progress = false;
        for (int slot = 0; slot < IngameStateManager::kQuestSlots; ++slot)
            if (session && session->GetCurrentQuestCount(slot) > 0) progress = true;
        // Quest progress made in this play is at stake whatever the level reached.
        if (QuestWarningNeeded() || progress) return QueueQuestWarning();
        if (level >= kQuestWarningLevel) QuestWarningNeeded();
        return 0;
    }
    if (level < kQuestWarningLevel) return 0;
    if (trophy > 0 || QuestWarningNeeded()) return QueueQuestWarning();
    return 0;
}
