#pragma once
// Popup 16: the first offer when a level runs out of moves. It shows the goals still
// missing and offers five more moves, free in the early levels (and once after them),
// otherwise for the coin price of item 1 bought from the server. Leaving it opens the
// advertisement offer (98) once per level load, else the level fails.
//
// The session opens it directly; the popup pump opens it again after a popup it made way
// for (the connection popup, the coin shop). The back key leaves it open.
#include <array>
#include <string>

#include "core/popup/PopupBase.h"
#include "engine/Renderers.h"
#include "platform/EventParameters.h"

namespace engine {
class GameObject;
}

// The goal rows and the shared steps of the two continue offers (16 and 98).
class ContinueOfferParts {
public:
    static constexpr int kMaxGoals = 4;

    engine::Ref<engine::GameObject> goTalkBubble;
    engine::Ref<engine::Text> txtTalkBubble;
    engine::Ref<engine::GameObject> goBGHardLevel;
    engine::Ref<engine::GameObject> goTalkBubbleCrown;
    engine::Ref<engine::Text> txtTalkBubbleCrown;
    engine::Ref<engine::GameObject> goBGCrownLevel;
    engine::Ref<engine::Text> FreeCoinText;
    engine::Ref<engine::GameObject> NormalButton; // the paid continue
    engine::Ref<engine::GameObject> FreeButton;   // the free continue
    // Collect_1 .. Collect_4: the row for a level of 1 .. 4 goals.
    std::array<engine::Ref<engine::GameObject>, kMaxGoals> Collect;
    engine::Ref<engine::GameObject> ScoreObj; // always hidden
    // By [number of goals − 1][goal]: col1, col2_1 .., with check* (reached) and fail* (missing).
    std::array<std::array<engine::Ref<engine::Image>, kMaxGoals>, kMaxGoals> col;
    std::array<std::array<engine::Ref<engine::GameObject>, kMaxGoals>, kMaxGoals> check;
    std::array<std::array<engine::Ref<engine::GameObject>, kMaxGoals>, kMaxGoals> fail;

    // The free continue is offered: the level reached is in the free range, or the one-time
    // free moves above it were not taken yet.
    static bool IsInFreeRange();
    static bool IsFreeOffered();
    // The coin price of the five moves: bundle_1_price of the first catalogue row of item 1;
    // -1 without one.
    static int Move5Price();

    // Fills the goal rows from the level's goals (collect mode only).
    void FillGoalRows();
    // The buttons shown while the open animation runs, and the background of a hard or
    // crown-league level.
    void PrepareOpen();
    // After the open animation: the buttons with their impression analytics, the speech bubbles.
    void FinishOpen();
    // The free continue's analytics and the one-time free-move marking (after the range).
    static void TakeFreeMoves();

    // The level result of a failure, by level kind, then the fail popup at once.
    static void OnFailProcess();
};

class ComtinuePopup final : public PopupBase<ComtinuePopup>, public ContinueOfferParts {
public:
    // The continue step reported to analytics by the continue chain.
    enum class CLICK_INFO : int { Show_Slide = 0, Click_Exit_Button = 1, Click_Continue_Button = 2, Success_Use_Coin = 3, ETC = 4 };
    static std::string_view ClickInfoName(CLICK_INFO info);

    engine::Ref<engine::Text> coinText;

    static void BuildTemplate(engine::GameObject& root);

    // Opens the offer; ignored while an animation runs or a purchase is pending.
    void ShowPopup();
    void TweenComp();
    // The coin continue: offline or short of coins it makes way (4, or 3 and maybe 39) and
    // comes back; otherwise it buys item 1 (1, 1, "normal") from the server.
    void ContinueButton();
    // The free continue: five moves.
    void ClickFreeMoveButton();
    // The close button: the advertisement offer once per level load, else the failure.
    void Close();
    // The purchase of the five moves succeeded (the item-purchase reply, while 16 is on
    // screen): closes and grants them. Ignored without a purchase pending from this offer.
    void Close1();
    // The purchase failed or its reply could not be read: nothing is granted and the offer
    // is shown again (after the connection popup when offline), so the player can retry or leave.
    void OnItemBuyFailed();
    // Closes without a decision, so that the popup can be queued again.
    void Close2();
    void initPopup();
    void gotoFail();

    void TweenCompClose();
    void TweenCompClose1();
    void TweenCompClose2();

    // A five-move purchase was sent and its reply has not been handled yet.
    bool IsBuying() const { return isBuying_; }

    // The coin shop's analytics payload of a continue short of coins.
    static platform::EventParameters CoinShopPayload();

protected:
    void OnPopupAwake() override;

private:
    bool isBuying_ = false;
};
