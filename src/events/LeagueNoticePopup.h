#pragma once
// Popup 91: the next league is shorter. Shown in place of the rejoin page when the end-of-league
// reply asked for it; hands over to the rejoin page (LeagueInformPopup mode 3) when it closes.
#include <functional>

#include "core/popup/PopupBase.h"

class LeagueNoticePopup final : public PopupBase<LeagueNoticePopup> {
public:
    static void BuildTemplate(engine::GameObject& root);

    std::function<void()> OnCloseHandler;   // runs after the close animation

    // Consumes GameGlobalData::league_reduce_target, so the notice shows once per reply.
    void ShowPopup(std::function<void()> onClose);
    void OnClickOK();
    // Also the back key in state 91.
    void Close();

private:
    void TweenComp();
    void TweenCompClose();
};
