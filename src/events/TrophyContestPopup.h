#pragma once
// Popup 48: the invitation to the trophy contest, played as crystal-trophy challenges of levels
// picked on the stage overview. Close dismisses it; Go closes it and opens the stage overview
// (47) marked as entered from the contest. Nothing queues 48 yet. It leaves the lobby's popup
// blocker alone.
#include "core/popup/PopupBase.h"
#include "engine/Component.h"

class TrophyContestPopup;

// The popup's two buttons.
class UITrophyContest : public engine::Component {
public:
    void OnCloseClick();
    void OnGoClick();
};

class TrophyContestPopup final : public PopupBase<TrophyContestPopup> {
public:
    engine::Ref<UITrophyContest> uiTrophyContest;

    static void BuildTemplate(engine::GameObject& root);

    void ShowPopup();
    // Also the back key's.
    void OnClose();
    void OnGo();
    void InitPopup() {}

private:
    void TweenComp();
    void TweenCompClose();
};
