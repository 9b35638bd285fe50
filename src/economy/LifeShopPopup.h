#pragma once
// Popup 7, the life shop: the lives and the time to the next one, a full refill for coins at
// the price of the server's life-shop row 1 and, for a player who has never paid and is out of
// lives, one life for a rewarded advertisement. Two buttons lead to the inbox and to asking
// friends for lives.
//
// The lobby has LifeShopPopup, a level InGameLifeShopPopup; both share LifeShopBase, which
// branches on the twin where the two differ (the refill order, the hearts that fly, when the
// advertisement is reported, the bars shown with it).
#include <string>
#include <string_view>

#include "core/popup/PopupBase.h"
#include "engine/Math.h"
#include "engine/Renderers.h"
#include "engine/Routine.h"
#include "engine/Subscription.h"
#include "engine/UIControls.h"

namespace engine {
class GameObject;
}

// The shop's three frames: 0 the refill, 1 and 2 the advertisement offer in two layouts.
enum class LifeShopFrame { Refill = 0, Ad = 1, Ad2 = 2 };

template <class T>
class LifeShopBase : public PopupBase<T> {
public:
    static constexpr double kShowAdGuardSeconds = 2.0;
    static constexpr int kRefillRowIid = 1; // the life-shop row that prices the refill

    // ---- scene objects ----
    engine::Ref<engine::Text> AskText;
    engine::Ref<engine::Text> messageCountText;
    engine::Ref<engine::GameObject> presentObj;
    engine::Ref<engine::Button> FBButton;
    engine::Ref<engine::Text> lifeText;
    engine::Ref<engine::Text> lifeTimeText;
    engine::Ref<engine::GameObject> infiniteLifeObj;
    engine::Ref<engine::GameObject> goButtonBuy;
    engine::Ref<engine::Text> lifePriceText;
    engine::Ref<engine::Text> lifePriceText1;
    engine::Ref<engine::Text> timeDescritionText;
    engine::Ref<engine::GameObject> goShopFrame1;
    engine::Ref<engine::Text> lifeCountFrame1;
    engine::Ref<engine::GameObject> goShopFrame2;
    engine::Ref<engine::Text> lifeCountFrame2;
    // The refill buttons of frames 0 and 1, hidden while no refill price is known.
    engine::Ref<engine::GameObject> buyButton0;
    engine::Ref<engine::GameObject> buyButton1;
    engine::Ref<engine::GameObject> EarnPos_0;
    engine::Ref<engine::GameObject> EarnPos_1;
    engine::Ref<engine::GameObject> EarnPos_1_AD;
    engine::Ref<engine::GameObject> EarnPos_2_AD;
    std::string strID_ASK = "Popup_Button_Ask_Life";
    std::string strID_FBLogin = "Popup_Button_FB_Login";
    std::string strID_NextLife = "Popup_Description_Next_Life";

    // ---- state ----
    int lifePrice = 0;            // coins for the refill: life-shop row 1's price
    bool hasRefillPrice = false;  // a row 1 was found; without one there is no refill
    engine::Vector3 effectStartPos{};
    int level = 0;                // the level the advertisement statistics report
    bool nolifeAction = false;    // the player acted in a shop opened for lack of lives
    bool isShowAd = false;        // an advertisement started less than 2 s ago
    LifeShopFrame frame = LifeShopFrame::Refill;

    bool IsTweening() const { return this->isTween; }

    void ShowPopup();
    void InitPopup();
    void InitShopFrame0();
    void InitShopFrame1();
    void InitShopFrame2();

    void OnClickBuyLife_0();
    void OnClickBuyLife_1();
    void OnClickAdForLife_1();
    void OnClickAdForLife_2();
    void BuyLife();
    void OnPurchaseSuccessed();
    void OnPurchaseFailed();

    void ShowAD();
    void RewardVideoResult(bool result);
    void OnReportToServerSuccess();
    void OnReportToServerFail();

    void MessageButton();
    void AskLifeButton();

    void RegisterAdEvent();
    void UnregisterAdEvent();
    void AdLoadFailed(const std::string& message);
    void OnAdBlocked();

    void Close();
    void AskLocalPushWhenNoLife();

    void TweenComp();
    void TweenCompClose();

    // Which frame the shop would open on now, from the player's state.
    static LifeShopFrame ChooseFrame();
    // The advertisement rule's unlock level and days since registration (defaults 1 and 28).
    static void ReadAdRule(int& unlockLevel, int& regSinceAgo);

    // Waiting for the advertisement's outcome (for tests).
    bool IsWaitingForResult() const { return adResult_.IsLive(); }

protected:
    void OnPopupAwake() override;
    void Update() override;

    static constexpr bool InLevel() { return T::kInLevel; }
    void ApplyRefillPrice();
    void ShowFrame(LifeShopFrame shown);
    void WriteLives();
    void QueueFollowUps();
    engine::Routine TweenComple();

    engine::Subscription adLoadFailed_;
    engine::Subscription adResult_;
};

class LifeShopPopup final : public LifeShopBase<LifeShopPopup> {
public:
    static constexpr bool kInLevel = false;
    static void BuildTemplate(engine::GameObject& root);
};

class InGameLifeShopPopup final : public LifeShopBase<InGameLifeShopPopup> {
public:
    static constexpr bool kInLevel = true;
    static void BuildTemplate(engine::GameObject& root);
};

extern template class LifeShopBase<LifeShopPopup>;
extern template class LifeShopBase<InGameLifeShopPopup>;
