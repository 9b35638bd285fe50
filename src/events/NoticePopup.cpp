/*
 * Walks the held notices by noticeIndex, one show for each, and claims the notice on show when OK
 * is pressed. ShowPopup copies the notice and fills the view, OnClickOK sends the claim,
 * OnClaimResult removes the notice or steps past it, and OnCloseTweenCompleted either shows the
 * next or ends the walk. isTween blocks input during animations and isClaiming from the press to
 * the answer; Close does nothing while either is set. The picture loads on its own beside this
 * path and is stopped at each close.
 */
#include "events/NoticePopup.h"

#include <utility>

#include "analytics/pipeline/AppEventManager.h"
#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/LocalDataManager.h"
#include "core/ServerPicture.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/ui/ImageManager.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "server/NetworkManager.h"

namespace {

using G = GameGlobalData;

// HandleReward treats both ids alike: the amount is a number of seconds of unlimited lives.
constexpr int kUnlimitedLives = 10;
constexpr int kUnlimitedLivesToo = 11;
constexpr int kMedalBuff = 13;

void ShowWait(bool show, bool useLoadingBlocker) {
    if (NetworkManager* network = NetworkManager::Instance()) network->ShowLoadingAnimation(show, useLoadingBlocker);
}

} // namespace

void NoticePopup::ShowPopup() {
    if (isTween) return;
    const auto& notices = G::noticeInfo.listNoticeInfos;
    // An empty list ends here too, since index 0 is not below size 0. The reset lets the next
    // opening start from the first notice.
    if (noticeIndex < 0 || noticeIndex >= static_cast<int>(notices.size())) {
        noticeIndex = 0;
        return;
    }
    // A copy, not a reference: the global list can be rebuilt while the claim waits, and the claim
    // still needs this notice's id and rewards.
    noticeInfo = notices[static_cast<std::size_t>(noticeIndex)];
    if (UINoticePopup* view = ui.get()) view->SetupUI(*noticeInfo);
    // Built afresh for each show, so the showed, clicked and earned events of one notice carry the
    // same user and notice ids.
    appEventPayload = {};
    const LocalDataManager* local = LocalDataManager::Instance();
    appEventPayload.Set("HV_UID", local ? local->GetHVUID() : std::string());
    appEventPayload.Set("NID", noticeInfo->nid);
    if (UINoticePopup* view = ui.get()) {
        view->RefreshTexture();
        view->SetActiveLoading(true);
    }
    // Started after the loading mark is on; in the other order a picture that arrived at once
    // would be left with the mark over it.
    StartPictureDownload();
    isClaiming = false;
    LogEvent("NOTICE_SHOWED_M");
    BeginShow(popupID, PopupBlocker::Scene, &NoticePopup::TweenComp);
}

void NoticePopup::TweenComp() { isTween = false; }

void NoticePopup::Close() {
    if (isTween || isClaiming) return;
    StopPictureDownload();
    BeginClose(&NoticePopup::OnCloseTweenCompleted);
}

void NoticePopup::OnCloseTweenCompleted() {
    // The index alone decides whether the walk goes on. With notices A, B, C: claiming A leaves B,
    // C and index 0 shows B; a failed B moves to index 1 and shows C; claiming C leaves only B,
    // index 1 is past the end, and the walk stops. B is offered again at the next opening.
    if (noticeIndex >= 0 && noticeIndex < static_cast<int>(G::noticeInfo.listNoticeInfos.size())) {
        // Must be cleared first, because ShowPopup returns at once while it is set.
        isTween = false;
        ShowPopup();
        return;
    }
    // Back to the first notice for the next opening; clearing the copy also makes OnClickOK refuse
    // a press.
    noticeIndex = 0;
    noticeInfo.reset();
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
}

void NoticePopup::OnClickOK() {
    // The first press of a show claims; later ones wait for its answer.
    if (isTween || isClaiming || !noticeInfo || !IsOpen()) return;
    NetworkManager* network = NetworkManager::Instance();
    if (!network) return;
    // Set before the request, so neither a second press nor Close can get in between sending and
    // the answer.
    isClaiming = true;
    network->ShowLoadingAnimation(true, true);
    LogEvent("NOTICE_CLICKED_M");
    const engine::Ref<NoticePopup> self(this);
    // The subscription is tied to the popup, and the Ref is checked again, so an answer that comes
    // after the popup is gone does nothing.
    claim_ = network->ReqNotice(noticeInfo->nid)
                 .Subscribe([self](const bool& success) {
                     if (NoticePopup* popup = self.get()) popup->OnClaimResult(success);
                 })
                 .AddTo(this);
}

void NoticePopup::OnClaimResult(bool success) {
    if (success && noticeInfo) {
        HandleReward(noticeInfo->reward_1, noticeInfo->reward_1_num);
        HandleReward(noticeInfo->reward_2, noticeInfo->reward_2_num);
        HandleReward(noticeInfo->reward_3, noticeInfo->reward_3_num);
        // Removal moves the following notice into this index, which is why the index advances only
        // in the failure branch.
        G::noticeInfo.RemoveNotice(noticeInfo->nid);
        LogEvent("NOTICE_EARNED_M");
    } else {
        ++noticeIndex;
    }
    ShowWait(false, false);
    // Has to come before Close, which would otherwise return early and leave the popup open on a
    // finished claim.
    isClaiming = false;
    Close();
}

void NoticePopup::HandleReward(int id, int amount) {
    if (id != kUnlimitedLives && id != kUnlimitedLivesToo && id != kMedalBuff) return;
    LifeManager* lives = LifeManager::Instance();
    if (!lives) return;
    // Amounts are seconds. A zero or negative one stops here, so it can neither start an empty
    // buff nor shorten a running one.
    if (amount <= 0) {
        engine::Debug::LogWarning("[NOTICE] a timed reward of " + std::to_string(amount) + " s grants nothing");
        return;
    }
    if (id == kMedalBuff) {
        // A running buff is extended and not restarted: 600 s left plus a reward of 1800 s gives
        // 2400 s. Otherwise the tick is set up and the time starts at the reward's amount.
        if (lives->isMedalBuff == 1) {
            lives->medalBuffTime += amount;
        } else {
            lives->InitMedalTick();
            lives->isMedalBuff = 1;
            lives->medalBuffTime = amount;
        }
        lives->SavemedalData();
        return;
    }
    GameUtils::SetInfinityLife(amount);
    lives->SaveLifeData();
}

void NoticePopup::StartPictureDownload() {
    // Ends the download of the notice shown before, so at most one is held and an old picture
    // cannot land on the new notice.
    StopPictureDownload();
    if (!noticeInfo || noticeInfo->desc_img_src.empty()) return;
    pictureOwner_ = std::make_shared<int>(0);
    const engine::Ref<NoticePopup> self(this);
    imageDownload = ServerPicture::Fetch(noticeInfo->desc_img_src, "", "", pictureOwner_,
                                         [self](std::optional<std::string> sprite) {
                                             NoticePopup* popup = self.get();
                                             // This may run long after the request, so the popup
                                             // is looked up first and the view separately.
                                             if (!popup || !sprite) return; // no picture: the mark stays
                                             if (UINoticePopup* view = popup->ui.get()) {
                                                 view->SetTexture(*sprite);
                                                 view->SetActiveLoading(false);
                                             }
                                         });
}

void NoticePopup::StopPictureDownload() {
    // Cancelled while the handle is still held; after the reset there would be nothing left to
    // cancel through.
    if (imageDownload) imageDownload->Cancel();
    imageDownload.reset();
    pictureOwner_.reset();
}

void NoticePopup::LogEvent(const char* eventName) {
    if (AppEventManager* events = AppEventManager::Instance())
        events->LogFacebookEvent(eventName, 0.f, appEventPayload, false);
}

void NoticePopup::BuildTemplate(engine::GameObject& root) {
    // The reward slots' pictures, named once for the run.
    if (ImageManager* images = ImageManager::Instance()) images->PlaceRewardSprites();
    auto* popup = root.AddComponent<NoticePopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {640.f, 900.f});
    engine::GameObject& body = *frame.MainBG;
    auto* view = body.AddComponent<UINoticePopup>();
    popup->ui = view;
    view->txtTitle = PopupLayout::AddText(body, "txtTitle", "", {0.f, 385.f}, {540.f, 70.f}, 40);
    view->txtSubTitle = PopupLayout::AddText(body, "txtSubTitle", "", {0.f, 315.f}, {560.f, 50.f}, 30);

    // The picture, the description and the slots stay inside the frame's inner panel.
    engine::GameObject* frameObject = PopupLayout::Place(body, "PictureFrame", {0.f, 150.f}, {520.f, 260.f});
    frameObject->AddComponent<engine::Image>()->sprite = "notice_picture_frame";
    engine::GameObject* picture = PopupLayout::Place(*frameObject, "rawImage", {0.f, 0.f}, {500.f, 240.f});
    view->rawImage = picture->AddComponent<engine::Image>();
    // The picture starts hidden while the loading mark starts visible, matching a notice whose
    // picture has not arrived.
    picture->SetActive(false);
    engine::GameObject* loading = PopupLayout::Place(*frameObject, "goLoading", {0.f, 0.f}, {80.f, 80.f});
    loading->AddComponent<engine::Image>()->sprite = "loading_spinner";
    view->goLoading = loading;

    view->txtDesc = PopupLayout::AddText(body, "txtDesc", "", {0.f, -40.f}, {480.f, 110.f}, 26);
    for (std::size_t k = 0; k < view->listSlots.size(); ++k) {
        // Slots 0, 1 and 2 land at -180, 0 and 180; at 160 wide they leave gaps of 20.
        const float x = -180.f + 180.f * static_cast<float>(k);
        engine::GameObject* slotObject =
            PopupLayout::Place(body, "Slot" + std::to_string(k + 1), {x, -190.f}, {160.f, 160.f});
        slotObject->AddComponent<engine::Image>()->sprite = "notice_reward_slot";
        auto* slot = slotObject->AddComponent<UINoticeSlot>();
        engine::GameObject* icon = PopupLayout::Place(*slotObject, "imgIcon", {0.f, 26.f}, {86.f, 86.f});
        slot->imgIcon = icon->AddComponent<engine::Image>();
        slot->txtCount = PopupLayout::AddText(*slotObject, "txtCount", "", {0.f, -42.f}, {140.f, 36.f}, 26);
        view->listSlots[k] = slot;
    }
    engine::Button* ok = PopupLayout::AddOKButton(body, {0.f, -355.f}, {260.f, 100.f}, *popup, &NoticePopup::OnClickOK);
    view->btnOK = ok;
    frame.tween->Button1 = ok->gameObject();
}
