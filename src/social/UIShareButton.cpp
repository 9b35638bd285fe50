/*
 * Builds the share button that popups embed and turns a press into a text share. Wire finds the
 * icon and label children and takes over the press; Build, Awake and OnEnable all call it, and the
 * first call that finds the object does the work. A press goes through NativeShareManager to
 * OnShareCompleted, which may queue the reward popup, and the result ends at the host's
 * afterSharingAction. That callback has to be set before the first press, or the sheet's answer is
 * only logged as an error.
 */
#include "social/UIShareButton.h"

#include <utility>

#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/ui/ShortNote.h"
#include "engine/Debug.h"
#include "engine/UIControls.h"
#include "platform/ShareSheet.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

using D = POPUP_DEFINE;

// Asked again at each enable and each answer, since the reward can be claimed in between. Without
// a LocalDataManager the answer is false.
bool RewardClaimable() {
    const LocalDataManager* local = LocalDataManager::Instance();
    return local && local->IsAbleToClaimShareReward();
}

void ShowWait(bool show) {
    if (NetworkManager* network = NetworkManager::Instance()) network->ShowLoadingAnimation(show, show);
}

} // namespace

UIShareButton* UIShareButton::Build(engine::GameObject& parent, engine::Vector2 position, engine::Vector2 size) {
    engine::Button* button = PopupLayout::AddButton(parent, "ShareButton", "btn_share", position, size, [] {});
    engine::GameObject& object = *button->gameObject();
    PopupLayout::AddImage(object, "Icon_share_IOS", "icon_share_ios", {-size.x / 2.f + 40.f, 0.f}, {50.f, 50.f});
    PopupLayout::AddImage(object, "Icon_share_AOS", "icon_share_aos", {-size.x / 2.f + 40.f, 0.f}, {50.f, 50.f});
    PopupLayout::AddImage(object, "Icon_coin", "icon_coin", {size.x / 2.f - 35.f, 0.f}, {44.f, 44.f});
    PopupLayout::AddLocaleText(object, "Text_share", "Common_Button_Share", {-10.f, 0.f}, {size.x - 130.f, size.y - 20.f},
                               30);
    // Added after the icons and the label, because Wire looks them up by name once and does not
    // search again.
    auto* share = object.AddComponent<UIShareButton>();
    share->Wire();
    return share;
}

void UIShareButton::Awake() { Wire(); }

void UIShareButton::Wire() {
    if (wired_) return;
    engine::GameObject* object = gameObject();
    if (!object) return;
    // Set only when the object is there, so a call that came too early can be repeated.
    wired_ = true;
    iconCoin = object->FindChild("Icon_coin");
    textShare = object->FindChild("Text_share");
    if (engine::GameObject* text = textShare.get()) v3TextPosOrigin = text->transform().rectData().anchoredPosition;
    if (auto* button = object->GetComponent<engine::Button>()) {
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([ref = engine::Ref<UIShareButton>(this)] {
            if (UIShareButton* live = ref.get()) live->OnClickShareButton();
        });
    }
    if (engine::GameObject* ios = object->FindChild("Icon_share_IOS")) ios->SetActive(false);
    if (engine::GameObject* aos = object->FindChild("Icon_share_AOS")) aos->SetActive(true);
}

void UIShareButton::OnEnable() {
    Wire();
    const bool claimable = RewardClaimable();
    engine::SetActive(iconCoin, claimable);
    if (claimable || isMoved) return;
    if (engine::GameObject* text = textShare.get()) {
        // With the coin off the label moves by 25: from x -10 it goes to 15. The sum starts from
        // the stored origin, and isMoved keeps later enables from repeating it.
        text->transform().rectData().anchoredPosition = {v3TextPosOrigin.x + kTextShift, v3TextPosOrigin.y};
        isMoved = true;
    }
}

void UIShareButton::OnClickShareButton() {
    if (NetworkManager::IsOffLine()) {
        D::Add(D::POPUP_CONNECTION);
        if (afterSharingAction) afterSharingAction(SharingResult::NotwrkNotReachable);
        return;
    }
    ShowWait(true);
    if (FacebookManager* social = FacebookManager::Instance()) social->HardwareShareAppEvent(FacebookManager::kShareButtonClickStep);
    NativeShareManager* sheet = NativeShareManager::Instance();
    if (!sheet) {
        // This path does not reach OnShareCompleted, so the wait is switched off here.
        ShowWait(false);
        return;
    }
    // Without a sheet the share goes nowhere: the player is told so rather than shown nothing.
    if (!platform::ShareSheet::Current().OpensSheet()) ShortNote::ShowKey("Common_Note_No_Share_Sheet");
    sheet->ShareText([ref = engine::Ref<UIShareButton>(this)](SharingResult result) {
        if (UIShareButton* live = ref.get()) live->OnShareCompleted(result);
    });
}

void UIShareButton::OnShareCompleted(SharingResult result) {
    ShowWait(false);
    if ((result == SharingResult::Unknown || result == SharingResult::Success) && RewardClaimable()) {
        if (FacebookManager* social = FacebookManager::Instance())
            social->HardwareShareAppEvent(FacebookManager::kShareCompletedStep);
        // The host closes on this result and comes back from the queue, the reward popup after it.
        const int host = D::GetNowPopupState();
        if (host != 0 && host != D::POPUP_SHAREINTRO) D::Add(host);
        // A reward popup already in the queue is not added twice. It goes in at the host's index;
        // with no host (0) or a negative index it is simply added.
        if (!D::IsContain(D::POPUP_SHAREREWARD)) {
            const int hostIndex = host != 0 ? D::GetIndex(host) : -1;
            if (hostIndex >= 0)
                D::Insert(hostIndex, D::POPUP_SHAREREWARD);
            else
                D::Add(D::POPUP_SHAREREWARD);
        }
        // An unclaimed reward turns Unknown and Success into this result; the other results, and a
        // share after the claim, reach the host unchanged.
        result = SharingResult::SuccessWithReward;
    }
    if (afterSharingAction)
        afterSharingAction(result);
    else
        engine::Debug::LogError("afterSharingAction == null");
}
