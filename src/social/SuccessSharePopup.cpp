/*
 * Builds, fills and closes the popup that offers to share a picture after a clear. ShowPopup picks
 * the kind's picture and text, points both buttons at this popup and starts the show. A press on
 * share loads and decodes the picture and hands it to the share sheet, and OnShareCompleted
 * decides from the answer whether the popup closes. Both ways out meet in Close, and
 * TweenCompClose then runs the handler given to ShowPopup. isTween gates the show and both clicks,
 * so input during a tween is dropped.
 */
#include "social/SuccessSharePopup.h"

#include <utility>

#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/Debug.h"
#include "engine/PictureCodec.h"
#include "engine/Resources.h"
#include "engine/StringFormat.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

using D = POPUP_DEFINE;

// OnClickShare switches this on before it loads the picture and OnShareCompleted switches it off,
// so an exit added in between has to go through OnShareCompleted or the animation stays.
void ShowWait(bool show) {
    if (NetworkManager* network = NetworkManager::Instance()) network->ShowLoadingAnimation(show, show);
}

void FunnelStep(std::string_view step) {
    if (FacebookManager* social = FacebookManager::Instance()) social->HardwareShareAppEvent(step);
}

} // namespace

// Without a LocaleManager the font is left alone and the code counts as en, which gives a spacing
// of 0.75.
void SetShareText(engine::Text* label, std::string text) {
    if (!label) return;
    label->text = std::move(text);
    const LocaleManager* locale = LocaleManager::Instance();
    if (locale) locale->UpdateFont(label);
    using Code = LocaleManager::LOCALE_CODE;
    const Code code = locale ? locale->LocaleCode() : Code::en;
    label->lineSpacing = code == Code::ko || code == Code::ja ? 1.f : 0.75f;
}

void UIShareSuccessPopup::SetDesc(std::string desc) { SetShareText(txtDesc.get(), std::move(desc)); }

void UIShareSuccessPopup::SetImage(std::string sprite) {
    if (engine::Image* picture = img.get()) picture->sprite = std::move(sprite);
}

void SuccessSharePopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<SuccessSharePopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {640.f, 760.f});
    auto* view = frame.MainBG->AddComponent<UIShareSuccessPopup>();
    popup->ui = view;
    view->img = PopupLayout::AddImage(*frame.MainBG, "Image", std::string(kImages[0]), {0.f, 150.f}, {480.f, 320.f});
    view->txtDesc = PopupLayout::AddText(*frame.MainBG, "Desc", "", {0.f, -90.f}, {540.f, 120.f}, 30);
    // The buttons' listeners are set at each show.
    view->btnShare = PopupLayout::AddButton(*frame.MainBG, "ShareButton", "btn_share", {0.f, -230.f}, {280.f, 90.f},
                                            [] {});
    PopupLayout::AddLocaleText(*view->btnShare->gameObject(), "Label", "Common_Button_Share", {0.f, 0.f},
                               {260.f, 80.f});
    view->btnClose = PopupLayout::AddButton(*frame.MainBG, "CloseButton", "btn_close", {290.f, 350.f}, {80.f, 80.f},
                                            [] {});
    frame.tween->Button1 = view->btnShare->gameObject();
    frame.tween->CloseButton = view->btnClose->gameObject();
}

void SuccessSharePopup::ShowPopup(int type, int achiveCount, std::function<void()> OnClosePopupHandler) {
    if (isTween) return;
    // The range is checked on the int, before the cast, because -1 would become a huge index. Type
    // 2 gives kind 2; types 3 and -1 give kind 0.
    const std::size_t kind = type >= 0 && type < static_cast<int>(kImages.size()) ? static_cast<std::size_t>(type) : 0u;
    FunnelStep(FacebookManager::SuccessShareOpenedStep(type));
    OnClosePopup = std::move(OnClosePopupHandler);
    if (UIShareSuccessPopup* view = ui.get()) {
        // The kind's picture is a built-in sprite, there at once.
        view->SetImage(std::string(kImages[kind]));
        const LocaleManager* locale = LocaleManager::Instance();
        const std::string format = locale ? locale->GetStr(kDescKeys[kind]) : std::string(kDescKeys[kind]);
        view->SetDesc(engine::Format(format, achiveCount));
        // The listeners look the Ref up at the press, so a destroyed popup is not called.
        const engine::Ref<SuccessSharePopup> self(this);
        if (engine::Button* close = view->btnClose.get()) {
            // The popup can be shown more than once; without the removal one press would run
            // OnClickClose again for each earlier show.
            close->onClick.RemoveAllListeners();
            close->onClick.AddListener([self] {
                if (SuccessSharePopup* live = self.get()) live->OnClickClose();
            });
        }
        if (engine::Button* share = view->btnShare.get()) {
            share->onClick.RemoveAllListeners();
            share->onClick.AddListener([self] {
                if (SuccessSharePopup* live = self.get()) live->OnClickShare();
            });
        }
    }
    BeginShow(D::POPUP_SUCCESS_SHARE, PopupBlocker::Scene, &SuccessSharePopup::TweenComp);
}

// Only the player's own press counts as a close step; OnShareCompleted calls Close directly.
void SuccessSharePopup::OnClickClose() {
    if (isTween) return;
    FunnelStep(FacebookManager::kShareCloseButtonClickStep);
    Close();
}

void SuccessSharePopup::Close() { BeginClose(&SuccessSharePopup::TweenCompClose); }

void SuccessSharePopup::TweenCompClose() {
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
    // The handler is moved out before it runs, so it runs once per show, and a handler that shows
    // this popup again can store a new one without losing it.
    if (auto onClose = std::exchange(OnClosePopup, nullptr)) onClose();
}

void SuccessSharePopup::OnClickShare() {
    if (isTween) return;
    if (NetworkManager::IsOffLine()) {
        D::Add(D::POPUP_CONNECTION);
        OnShareCompleted(SharingResult::NotwrkNotReachable);
        return;
    }
    ShowWait(true);
    engine::BytesResult bytes = engine::Resources::LoadBytes(kShareImage);
    std::optional<engine::RgbaImage> picture;
    if (bytes) picture = engine::DecodeImage(bytes.value());
    if (!picture) {
        engine::Debug::LogWarning("[SuccessSharePopup] the share picture could not be loaded");
        OnShareCompleted(SharingResult::Fail);
        return;
    }
    NativeShareManager* sheet = NativeShareManager::Instance();
    if (!sheet) {
        OnShareCompleted(SharingResult::Fail);
        return;
    }
    // Counted only when the picture is decoded and a sheet exists, not on each press.
    FunnelStep(FacebookManager::kShareButtonClickStep);
    sheet->ShareTexture(
        [self = engine::Ref<SuccessSharePopup>(this)](SharingResult result) {
            if (SuccessSharePopup* live = self.get()) live->OnShareCompleted(result);
        },
        *picture, kShareTitleKey, kShareMessageKey);
}

void SuccessSharePopup::OnShareCompleted(SharingResult result) {
    ShowWait(false);
    // Unknown closes the popup like SuccessWithReward and counts as a completed share. Without a
    // connection it closes too, but no step is counted.
    switch (result) {
    case SharingResult::Unknown:
    case SharingResult::SuccessWithReward:
        FunnelStep(FacebookManager::kShareCompletedStep);
        Close();
        break;
    case SharingResult::NotwrkNotReachable: Close(); break;
    default: break;   // Success, Cancel, Fail: the player may try again or close
    }
}
