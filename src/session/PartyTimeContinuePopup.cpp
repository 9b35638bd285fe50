/*
 * Drives the streak warning's buttons and closes, with content, purchase and follow-up taken from
 * LossWarningParts. Each way out has its own end step: TweenCompKeep goes back to the game's flow,
 * TweenCompClose gives the level up, TweenCompClose1 grants bought moves, and TweenCompClose2 only
 * makes room for another popup. A purchase holds isTween and isBuying_ until its outcome arrives.
 */
#include "session/PartyTimeContinuePopup.h"

#include <string>

#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "server/NetworkManager.h"
#include "session/IngameStateManager.h"
#include "session/LossWarningLayout.h"

namespace {
using D = POPUP_DEFINE;
using CLICK_INFO = ComtinuePopup::CLICK_INFO;
} // namespace

void PartyTimeContinuePopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<PartyTimeContinuePopup>();
    LossWarningLayout::BuildPartyTime(root, *popup);
}

bool PartyTimeContinuePopup::IsNeedToShow() {
    initPopup();
    return true;
}

void PartyTimeContinuePopup::initPopup() {
    if (IngameStateManager* session = IngameStateManager::Instance()) session->CheckQuest();
    FillPrice();
    ReportStep(CLICK_INFO::Show_Slide);
    // The result is not used: with no streak to show, the markers stay as they were and the
    // warning is still wanted.
    ShowStreakSteps();
}

// Fills no content itself, so IsNeedToShow has to run first; continueType must be set too, as
// PrepareShow picks the button by it.
void PartyTimeContinuePopup::ShowPopup() {
    if (isTween) return;
    engine::Debug::Log("[POPUP] PartyTimeContinuePopup::ShowPopup " + std::string(ContinueTypeName(continueType)));
    PrepareShow();
    BeginShow(D::POPUP_PARTYTIME_CONTINUE, PopupBlocker::Scene, &PartyTimeContinuePopup::TweenComp);
}

void PartyTimeContinuePopup::TweenComp() { isTween = false; }

void PartyTimeContinuePopup::ContinueGamePlay() {
    if (isTween) return;
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    ReportStep(CLICK_INFO::Click_Continue_Button);
    // True means other popups are queued, so this one closes without granting moves or giving up
    // the level.
    if (MakeWayBeforeBuying(D::POPUP_PARTYTIME_CONTINUE)) {
        Close2();
        return;
    }
    Buy(isTween);
}

void PartyTimeContinuePopup::ContinueButton() {
    if (isTween) return;
    isContinueButtonClick = true;
    ReportStep(CLICK_INFO::Click_Continue_Button);
    BeginClose(&PartyTimeContinuePopup::TweenCompKeep);
}

void PartyTimeContinuePopup::Close() {
    if (isTween) return;
    BeginClose(&PartyTimeContinuePopup::TweenCompClose);
}

void PartyTimeContinuePopup::Close1() {
    if (!isBuying_) {
        engine::Debug::LogWarning("[Continue] a purchase outcome without a pending purchase: nothing granted");
        return;
    }
    isTween = false;
    // If the close does not begin, TweenCompClose1 will not run to clear the flag, so it is
    // cleared here.
    if (!BeginClose(&PartyTimeContinuePopup::TweenCompClose1)) isBuying_ = false;
}

void PartyTimeContinuePopup::OnItemBuyFailed() {
    if (!isBuying_) return;
    isBuying_ = false;
    // Released before Close2 below, which returns while isTween is set.
    isTween = false;
    engine::Debug::Log("[Continue] the five-move purchase failed: the warning stays");
    if (NetworkManager::IsOffLine()) {
        D::Add(D::POPUP_PARTYTIME_CONTINUE);
        D::Add(D::POPUP_CONNECTION);
        Close2();
    }
}

void PartyTimeContinuePopup::Close2() {
    if (isTween) return;
    BeginClose(&PartyTimeContinuePopup::TweenCompClose2);
}

void PartyTimeContinuePopup::TweenCompKeep() {
    FinishClose();
    CloseFinal();
    AfterKeepGoing();
}

void PartyTimeContinuePopup::TweenCompClose() {
    FinishClose();
    CloseFinal();
    AfterGiveUp();
}

void PartyTimeContinuePopup::TweenCompClose1() {
    // The purchase is settled from here on: a later outcome meets Close1's guard and grants
    // nothing.
    isBuying_ = false;
    FinishClose();
    CloseFinal();
    ReportStep(CLICK_INFO::Success_Use_Coin);
    // The moves come last, once the popup state, blocker and coin counter are back to normal.
    if (IngameStateManager* session = IngameStateManager::Instance()) session->Add5MoveCountUsingCoin();
}

void PartyTimeContinuePopup::TweenCompClose2() {
    FinishClose();
    CloseFinal();
}

void PartyTimeContinuePopup::OnPopupAwake() {
    // Close1 takes the success; the other two outcomes are handled alike.
    NetworkManager::ConnectItemBuy(this, GameGlobalData::INGAME_SCENE, POPUP_DEFINE::POPUP_PARTYTIME_CONTINUE,
                                   &PartyTimeContinuePopup::Close1, &PartyTimeContinuePopup::OnItemBuyFailed,
                                   &PartyTimeContinuePopup::OnItemBuyFailed);
}
