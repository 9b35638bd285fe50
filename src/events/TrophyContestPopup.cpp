/*
 * Builds the trophy contest popup and carries its buttons' clicks to the popup's close steps. A
 * click goes through the view component to the popup singleton, which is looked up anew at each
 * click and may be gone. Both buttons end in the same close animation, but Go first records where
 * the player came from and queues the stage overview.
 */
#include "events/TrophyContestPopup.h"

#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/GameObject.h"

namespace {

using D = POPUP_DEFINE;

TrophyContestPopup* Popup() { return TrophyContestPopup::Instance(); }

} // namespace

void UITrophyContest::OnCloseClick() {
    if (TrophyContestPopup* popup = Popup()) popup->OnClose();
}

void UITrophyContest::OnGoClick() {
    if (TrophyContestPopup* popup = Popup()) popup->OnGo();
}

void TrophyContestPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<TrophyContestPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {620.f, 760.f});
    engine::GameObject& body = *frame.MainBG;
    auto* view = body.AddComponent<UITrophyContest>();
    popup->uiTrophyContest = view;
    PopupLayout::AddLocaleText(body, "Title", "Popup_Title_Trophy_Contest", {0.f, 310.f}, {480.f, 70.f}, 44);
    engine::GameObject* art = PopupLayout::Place(body, "Trophy", {0.f, 90.f}, {260.f, 260.f});
    art->AddComponent<engine::Image>()->sprite = "trophy_contest_crystal";
    PopupLayout::AddLocaleText(body, "Message", "Popup_Description_Trophy_Contest", {0.f, -120.f}, {540.f, 140.f}, 30);
    // Captures a Ref instead of the raw pointer, so a click that comes after the view is gone does
    // nothing.
    const auto go = [ref = engine::Ref<UITrophyContest>(view)] {
        if (UITrophyContest* live = ref.get()) live->OnGoClick();
    };
    engine::Button* goButton = PopupLayout::AddButton(body, "GoButton", "btn_ok", {0.f, -280.f}, {260.f, 90.f}, go);
    PopupLayout::AddLocaleText(*goButton->gameObject(), "Label", "Popup_Button_Go", {0.f, 0.f}, {240.f, 80.f});
    frame.tween->Button1 = goButton->gameObject();
    const auto close = [ref = engine::Ref<UITrophyContest>(view)] {
        if (UITrophyContest* live = ref.get()) live->OnCloseClick();
    };
    // A frame of 620 by 760 reaches 310 to the right and 380 up, so an 80-wide button centred at
    // 270, 340 ends flush with its top right corner.
    frame.tween->CloseButton =
        PopupLayout::AddButton(body, "CloseButton", "btn_close", {270.f, 340.f}, {80.f, 80.f}, close)->gameObject();
}

void TrophyContestPopup::ShowPopup() {
    BeginShow(D::POPUP_TROPHYCONTEST, PopupBlocker::None, &TrophyContestPopup::TweenComp);
}

// OnGo refuses while isTween is set; clearing it when the show animation ends lets Go work.
void TrophyContestPopup::TweenComp() { isTween = false; }

void TrophyContestPopup::OnClose() { BeginClose(&TrophyContestPopup::TweenCompClose); }

void TrophyContestPopup::OnGo() {
    // Tested before anything is written, so a refused tap neither changes crystalAccess nor queues
    // a popup.
    if (isTween || !IsOpen()) return;
    GameGlobalData::crystalAccess = GameGlobalData::CrystalAccess::CONTEST;
    // Queued before the close animation ends: the lobby shows the stage overview next.
    D::Add(D::POPUP_MINIMAP);
    BeginClose(&TrophyContestPopup::TweenCompClose);
}

void TrophyContestPopup::TweenCompClose() { FinishClose(); }
