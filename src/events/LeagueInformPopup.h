#pragma once
// One popup with six modes that explain the league and take the player into it:
//   mode 0 (28) the Beginner league's start page, 1 (29) its reward page, 2 (30) its tier-step
//   page, 3 (33) the rejoin page after a finished league, 4 (34) and 5 (35) the reward and
//   tier-step pages opened over the ranking popup (27) by its question marks.
// Opening the start or rejoin page sends the league check that joins the player when the
// server allows it; the rejoin page's Join waits for that join before the ranking opens.
#include <array>

#include "core/popup/PopupBase.h"
#include "engine/Routine.h"

class LeagueInformPopup final : public PopupBase<LeagueInformPopup> {
public:
    static void BuildTemplate(engine::GameObject& root);

    // The popup state of each mode.
    static int StateOfMode(int mode);
    // The mode a popup id opens (28, 29, 30, 33, 34, 35); -1 for any other id.
    static int ModeOfPopup(int popupID);

    // Holds the pages: 0 start and rejoin (its children 2 and 3 are the start part and the
    // rejoin part), 1 the reward explanation, 2 the tier-step explanation.
    engine::Ref<engine::GameObject> MainBG;
    // 0: Next (modes 1 and 2), 1: OK (modes 4 and 5).
    std::array<engine::Ref<engine::GameObject>, 2> LeagueInfoButton;
    // The rejoin is waiting for the join; the lobby refuses to start a level meanwhile.
    bool rejoinWaitStateflag = false;
    int mode = -1;   // the mode last opened

    // Opens a mode 0..5; ignored while animating or while an explanation page lies over the ranking.
    void ShowPopup(int mode);
    void InitPopup(int mode);
    void NextButton(int mode);
    void JoinButton(int mode);
    // OK of modes 4 and 5: back to the ranking popup beneath. Also the back key in 34 and 35.
    void OKButton();
    // The ranking popup's question marks: queue mode 4 or 5.
    void QuestionMarkButton(int mode);
    // The plain close.
    void Close();

    // The buttons as the layout binds them, for the mode last opened.
    void OnNext() { NextButton(mode); }
    void OnJoin() { JoinButton(mode); }

private:
    void TweenComp();
    void TweenCompClose();
    void TweenCompReturn();
    // Offline at a button: the league button hides, the popup closes, the connection popup follows.
    bool LeaveWhenOffline();
    engine::Routine JoinWait();
    engine::RoutineHandle joinWait_;
};
