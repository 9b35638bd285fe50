#pragma once
// Popup 71: the capsule machine. The main page shows the free machine with its timer and the
// coin machine with its price, sale or free n-th state; a press sends one draw
// (NetworkManager::SetGatchStatus) and a successful draw switches to the reward page, where
// the player opens the capsules. From the result the player draws again, opens the closet
// (72, then 71 again), goes to the next level or closes. The popup also runs the one-time
// gacha tutorial at level 26 over the lobby's overlay (state 73), and hosts the free premium
// draw that the event sale's completion popup grants.
//
// The reward page (its build, the capsule taps and their timed routines, the pooled effects)
// lives in GachaPopupReward.cpp; the main page, the draws and the result buttons here.
// The server draws and charges; the client shows what it returned (GachaRules).
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/popup/PopupBase.h"
#include "core/records/CostumeRecords.h"
#include "engine/Animator.h"
#include "engine/Renderers.h"
#include "engine/Routine.h"
#include "engine/UIControls.h"
#include "progression/GachaRules.h"

class GachaBallCard;
class GachaBallItem;

class GachaPopup final : public PopupBase<GachaPopup> {
public:
    using BallImageType = GachaRules::BallImageType;
    static constexpr int kCapsules = 3;
    static constexpr int kFreeWindowSlots = 3;
    static constexpr int kCoinWindowSlots = 6;
    template <class T>
    using PerCapsule = std::array<engine::Ref<T>, kCapsules>;

    static constexpr std::string_view kEffectPool = "PoolManager_Stage";

    // ---- main page views ----
    engine::Ref<engine::GameObject> InfoObject;          // the info panel
    engine::Ref<engine::GameObject> RewardObject;        // the reward page
    engine::Ref<engine::GameObject> FreeButtonObj;       // the free machine's button (ready)
    engine::Ref<engine::GameObject> FreeTimerObj;        // its timer group (not ready)
    engine::Ref<engine::Text> FreeTimeText;
    engine::Ref<engine::GameObject> CoinButtonObj;       // the coin machine: normal price
    engine::Ref<engine::Text> CoinPriceText;
    engine::Ref<engine::GameObject> CoinFreeButtonObj;   // the coin machine: the free n-th draw
    engine::Ref<engine::GameObject> CoinSaleButtonObj;   // the coin machine: the sale
    engine::Ref<engine::Text> SaleRateText;              // "{0}% off!"
    engine::Ref<engine::Text> SalePriceText;
    engine::Ref<engine::Text> SaleNormalPriceText;
    std::array<engine::Ref<engine::Animator>, 3> coinButtonAnis; // animate while the free draw waits
    std::array<engine::Ref<engine::Image>, kFreeWindowSlots> FreeWindowIcons;
    std::array<engine::Ref<engine::Image>, kCoinWindowSlots> CoinWindowIcons;
    engine::Ref<engine::GameObject> CostumeButtonObj;    // the main page's costume button
    std::array<engine::Ref<engine::GameObject>, 2> CostumeButtonFX; // its two glows
    engine::Ref<engine::GameObject> TutorialObject;      // the first hand, over the free machine
    engine::Ref<engine::GameObject> TutorialObject_1;    // the last step
    engine::Ref<engine::GameObject> TutorialObject_2;    // the second hand
    engine::Ref<engine::GameObject> CostumeTutorialObject;

    // ---- result buttons (on the reward page) ----
    engine::Ref<engine::GameObject> ResultCostumeButton; // closet
    engine::Ref<engine::GameObject> PlayButtonObj;
    engine::Ref<engine::GameObject> MoreGachaObj;        // the more-draw group
    engine::Ref<engine::GameObject> MoreFreeButtonObj;   // GachaMoreBuntton(1)
    engine::Ref<engine::GameObject> MorePayButtonObj;    // GachaMoreBuntton(0)
    engine::Ref<engine::Text> MorePayPriceText;
    engine::Ref<engine::GameObject> MoreSaleObj;         // the sale group
    engine::Ref<engine::Text> MoreSaleRateText;
    engine::Ref<engine::Text> MoreSalePriceText;
    engine::Ref<engine::Text> MoreSaleNormalPriceText;
    engine::Ref<engine::Text> ExplainText;

    // ---- reward page views (driven by GachaPopupReward.cpp) ----
    engine::Ref<engine::GameObject> OneMachineAni;       // the one-capsule machine animation
    engine::Ref<engine::GameObject> ThreeMachineAni;     // the three-capsule machine animation
    engine::Ref<engine::GameObject> ResultObject;        // the result group
    engine::Ref<engine::GameObject> ThreeCapsuleGroup;
    engine::Ref<engine::GameObject> OneCapsuleGroup;
    engine::Ref<engine::GameObject> TouchText;
    // The three capsules: the idle ball (tapped) and the opening ball, each with its halves.
    // The first child of an idle ball's halves is its gold shine.
    PerCapsule<engine::GameObject> goldIdleBall;
    PerCapsule<engine::Image> goldIdleBallUp;
    PerCapsule<engine::Image> goldIdleBallDown;
    PerCapsule<engine::GameObject> goldOpenBall;
    PerCapsule<engine::Image> goldOpenBallUp;
    PerCapsule<engine::Image> goldOpenBallDown;
    // The single capsule.
    engine::Ref<engine::GameObject> normalIdleBall;
    engine::Ref<engine::Image> normalIdleBallUp;
    engine::Ref<engine::Image> normalIdleBallDown;
    engine::Ref<engine::GameObject> normalOpenBall;
    engine::Ref<engine::Image> normalOpenBallUp;
    engine::Ref<engine::Image> normalOpenBallDown;

    // ---- state ----
    bool isShowCostumeButtonFX = false; // a costume was completed in this visit
    int coinPrice = 42;                 // the next paid coin draw's price, set whenever the page is drawn
    bool isTutorial = false;            // the tutorial's info and hand steps are pending
    bool isGachaTutorial = false;       // the tutorial runs; its last step is still to come
    bool isAfterTutorial = false;       // this visit started from the tutorial: close plays on
    bool isFreePremiumGacha = false;    // the event sale's free premium draw
    int originCoin = 0;                 // coins before and after a coin draw, for its event
    int afterCoint = 0;
    bool isSendAppevent = false;        // the next successful coin draw sends "2-3. Coin Gacha"

    // ---- reward page state ----
    std::vector<int> ballImageIdxList;  // capsule looks, BallImageType as int
    CostumeInfo* costumeInfo = nullptr; // the model, owned by NetworkManager, taken at the page build
    bool isDuplicate = false;
    int nextCardCount = 0;
    int dupleCardIndex = 0;
    bool isClickCapsule1 = false;
    bool isClickCapsule2 = false;
    bool isClickCapsule3 = false;
    int clickCapsuleCount = 0;
    PerCapsule<engine::GameObject> goldTr;   // the effect in each of the three slots
    engine::Ref<engine::GameObject> normalTr; // the effect in the single slot
    static constexpr std::array<int, kCapsules> goldIdlePosX = {0, -145, 145};
    static constexpr std::array<int, kCapsules> goldIdlePosY = {182, -128, -128};
    std::vector<engine::Ref<engine::GameObject>> listBackgroundIdle;

    static void BuildTemplate(engine::GameObject& root);

    // ---- called from outside ----
    void ShowPopup();
    // The reward page of a free premium draw that has already succeeded (the event sale).
    void InitFreePremiumGachaPage();
    void Close();

    // ---- controls ----
    void OnClickFreeButton();
    void OnClickCoinButton();
    void GachaMoreBuntton(int idx);  // 1 the free n-th variant, 0 the paid one
    void CloseRewardObject();
    void CloseFreePremiumGachaRewardObject();
    void OnClickClosetButton();      // the main page's close button
    void PlayGame();
    void ClickShowCostumePopup(int idx);
    void OnClickInfoButton();
    void CloseInfo();
    void OnClickFreeGachaInfo();
    void OnClickCoinGachaInfo();
    void ClickTutorialButtonForLastTutorial();
    void OnClickCostumeButton();

    // ---- the main page and the draws ----
    void InitPopup();
    void TweenComp();
    void ShowInfoAnimation();
    void TweenCompClose();
    void SuccessFreeGacha();
    void SuccessCoinGacha();
    void FailGacha();
    // The last capsule is open: the result buttons for three capsules (any index but 0) or one.
    void InitResultReward(int index);
    void SetButton(bool isThree);
    // "hh:mm:ss", from 6000 whole minutes "dD hh:mm:ss".
    static std::string RemainSaleTimeCal(int seconds);
    engine::Routine ResetGachaFree();

    // ---- the reward page (GachaPopupReward.cpp) ----
    // Builds the reward page's views into `page` (the template's RewardObject): the machine
    // animations with their dropping capsules, the one- and three-capsule groups with the idle
    // capsules, the touch text and the result group (ResultObject), which the result buttons
    // then go into. Registers the capsule effects of the stage pool.
    void BuildRewardPage(engine::GameObject& page);
    void InitRewardPage(int index);  // 0 one capsule, else three
    void ClickCapculeBall(int index); // 0..2 the three capsules, 3 the single one
    engine::Routine ShowNormalBallIdle();
    engine::Routine ShowGoldBallIdle();
    engine::Routine ShowNormalCapsuleOpenAni();
    engine::Routine ShowGoldCapsuleOpenAni(int index);
    void SpawnBackgroundIdleFX(engine::GameObject& parent, float x, float y);
    bool IsFirstCostumeMax() const;
    void SetFirstCostumeMax();
    void SetCostumeReward(engine::Image* image, engine::Text* label, engine::Text* gaugeLabel, engine::Image* slider,
                          int rewardId, int amount);
    void SetItemIconReward(engine::Image* image, engine::Text* label, int rewardId, int amount);

protected:
    void Update() override;

private:
    bool freeTimerRedrawStarted_ = false; // the one-second redraw runs for this countdown
    void SendDraw(GachaType type, int price, bool isFree);
    void SendCoinDraw(int price);
    void ToCoinShop();
};
