#pragma once
// Popup 37: the loss warning of a level. Before the player gives up a level (out of moves, or
// the options menu's restart or quit) it shows what would be lost: the quest progress of this
// play, the league medals (or crown points) of the trophy reached, and a running one-clear
// streak's step. The player keeps going (back to the continue offer or the menu), buys five
// moves here when out of moves, or gives up, which carries out the failure, restart or quit.
//
// Callers set the mode (SetQuestContinueType) and queue 37; the play scene's popup pump asks
// IsNeedToShow and opens it, or fails the level when nothing is at stake. The back key leaves
// it open.
#include <array>
#include <string>
#include <string_view>

#include "core/popup/PopupBase.h"
#include "engine/Renderers.h"
#include "platform/EventParameters.h"
#include "session/ComtinuePopup.h"
#include "session/ContinueType.h"

namespace engine {
class GameObject;
}

// What the two loss warnings (37 and the streak warning 97) share: the mode, the three
// buttons, the streak markers, and the steps of their continue, keep-going and give-up.
class LossWarningParts {
public:
    static constexpr int kStreakSteps = 3;

    engine::Ref<engine::GameObject> goContinueButton; // continue for coins: out of moves only
    engine::Ref<engine::GameObject> goKeepButton;     // keep going: restart and quit
    engine::Ref<engine::Text> txtContinueCoin;
    ContinueType continueType = ContinueType::UNKNOWN;
    std::array<engine::Ref<engine::GameObject>, kStreakSteps> aryBoosterStep; // steps 1, 2, 3
    // Set by keep going; the continue offer's coin continue reads and clears it.
    bool isContinueButtonClick = false;

    // Recorded before the popup is queued; kept until the next call.
    void SetQuestContinueType(ContinueType type) { continueType = type; }

    // A five-move purchase was sent from this warning and its outcome has not come yet.
    bool IsBuying() const { return isBuying_; }

    // The continue chain's step, to analytics.
    static void ReportStep(ComtinuePopup::CLICK_INFO info);
    // The streak markers are shown: a running streak's step on a counted level (not a treasure
    // or crown-league level), or any step on a crown-league level.
    static bool IsStreakShown();
    // The failed result of giving up out of moves (reason 1): the treasure level's own command
    // on a treasure level, else the plain level-end command (crown-league levels too).
    static void ReportFailResult();
    // The coin shop's analytics payload of a continue short of coins; `fromWhere` names the popup.
    static platform::EventParameters CoinShopPayload(std::string_view fromWhere = "Quest Continue Popup");

protected:
    // The price label from item 1 of the catalogue (left as it is without one).
    void FillPrice();
    // Shows marker step − 1 alone when IsStreakShown; returns it. Otherwise the markers stay.
    bool ShowStreakSteps();
    // Opening: the blocker with the coin counter over it, the buttons of the mode.
    void PrepareShow();
    // The steps every close ends with (after the popup's Switch is off).
    static void CloseFinal();
    // The continue for coins is refused offline or short of coins: the popup `popupID` is
    // queued again behind the connection popup or the coin shop (true). False: buy.
    bool MakeWayBeforeBuying(int popupID);
    // Sends the purchase of the five moves; the popup ignores its buttons until its outcome.
    void Buy(bool& isTween);
    // After the keep-going close: the continue offer again, or the options menu.
    void AfterKeepGoing() const;
    // After the give-up close: the streak, then the failure, the restart or the quit.
    void AfterGiveUp() const;

    bool isBuying_ = false;
};

class QuestContinuePopup final : public PopupBase<QuestContinuePopup>, public LossWarningParts {
public:
    static constexpr int kQuestSlots = 3;
    static constexpr int kRows = 3;

    // Row 0: the quest slots and the medals; row 1: from the second quest slot; row 2: the streak.
    std::array<engine::Ref<engine::GameObject>, kRows> aryHorizontalLayout;
    std::array<engine::Ref<engine::GameObject>, kQuestSlots> aryQuestSlot;
    std::array<engine::Ref<engine::Image>, kQuestSlots> aryImgQuestIcon;
    std::array<engine::Ref<engine::Text>, kQuestSlots> aryTxtQuestNum;
    engine::Ref<engine::Text> txtQuestReard; // the medals or crown points at stake
    engine::Ref<engine::GameObject> MedalIcon;
    engine::Ref<engine::GameObject> ChampIcon;
    engine::Ref<engine::GameObject> goQuestMedalTag;
    engine::Ref<engine::GameObject> goQuestNumBuff;
    engine::Ref<engine::Text> txtQuestNumBuff;

    static void BuildTemplate(engine::GameObject& root);

    // Builds the content and tells whether anything is at stake; reports Show_Slide each time.
    bool IsNeedToShow();
    bool initPopup();
    void ShowPopup();
    void TweenComp();
    // Continue for coins (out of moves): makes way offline or short of coins, else buys.
    void ContinueGamePlay();
    // Keep going: back to the continue offer or the options menu.
    void ContinueButton();
    // Give up: the failure, the restart or the quit.
    void Close();
    // The purchase's reply granted the five moves (while 37 is on screen).
    void Close1();
    // The purchase was refused or failed: the warning takes its buttons again, after the
    // connection popup when offline.
    void OnItemBuyFailed();
    // Closes without a decision, so the popup can be queued again.
    void Close2();

    void TweenCompKeep();
    void TweenCompClose();
    void TweenCompClose1();
    void TweenCompClose2();

    // The sprite of a quest goal code; empty for a code without one.
    static std::string CheckGoalImage(int goalCode);

protected:
    void OnPopupAwake() override;
};
