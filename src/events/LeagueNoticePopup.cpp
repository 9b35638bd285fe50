#include "events/LeagueNoticePopup.h"

#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"

void LeagueNoticePopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<LeagueNoticePopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {600.f, 520.f});
    engine::GameObject& body = *frame.MainBG;
    PopupLayout::AddLocaleText(body, "Title", "Popup_Title_League_Notice", {0.f, 190.f}, {520.f, 70.f}, 44);
    PopupLayout::AddLocaleText(body, "Description", "Popup_Description_League_Notice", {0.f, 30.f}, {520.f, 200.f},
                               30);
    frame.tween->Button1 =
        PopupLayout::AddOKButton(body, {0.f, -170.f}, {240.f, 90.f}, *popup, &LeagueNoticePopup::OnClickOK)
            ->gameObject();
}

void LeagueNoticePopup::ShowPopup(std::function<void()> onClose) {
    if (isTween) return;
    OnCloseHandler = std::move(onClose);
    // Consumed here: the notice shows once per end-of-league reply that asked for it.
    GameGlobalData::league_reduce_target = false;
    BeginShow(POPUP_DEFINE::POPUP_LEAGUE_NOTICE, PopupBlocker::Scene, &LeagueNoticePopup::TweenComp);
}

void LeagueNoticePopup::TweenComp() { isTween = false; }

void LeagueNoticePopup::OnClickOK() { Close(); }

void LeagueNoticePopup::Close() {
    if (isTween) return;
    BeginClose(&LeagueNoticePopup::TweenCompClose);
}

void LeagueNoticePopup::TweenCompClose() {
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
    std::function<void()> handler = std::move(OnCloseHandler);
    OnCloseHandler = nullptr;
    if (handler) handler();
}
