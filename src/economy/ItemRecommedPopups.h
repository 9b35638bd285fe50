#pragma once
// Popup 49, the start-item advice: LobbyItemRecommedPopup in the lobby and its twin
// InGameItemRecommedPopup in the play scene. The advice offers one start booster for the next
// attempt: one the player owns and no timed buff supplies (use offer), else bundle 1 of a random
// booster for coins (buy offer). The choice goes to the pre-level popup, always queued behind,
// through GameGlobalData's is_use_*_item flags. When the advice is due: StartItemAdvice::IsDue.
#include <array>
#include <functional>
#include <string>

#include "core/popup/PopupBase.h"
#include "engine/Math.h"
#include "engine/Renderers.h"
#include "engine/Routine.h"

namespace engine {
class GameObject;
}

// The fields and steps both twins share.
class ItemRecommedParts {
public:
    int currentItem = 0;   // 6, 7 or 8 on offer; 0 after close, use and a purchase
    int buyItemIndex = 1;  // a purchase is always bundle 1
    bool isItem = true;    // false from the moment a purchase is sent

    engine::Ref<engine::Text> itemName;
    engine::Ref<engine::Text> itemDescription;
    engine::Ref<engine::Text> coinText;
    std::array<std::string, 3> itemImage{"item_move3", "item_ufo", "item_turtle"};
    engine::Ref<engine::Image> img1, img2;
    engine::Ref<engine::GameObject> effect1, effect2;
    engine::Ref<engine::GameObject> UseButtonObj, BuyButtonObj;
    std::array<engine::Ref<engine::GameObject>, 1> fromPositions;
    engine::Vector3 move3Pos{};

    std::string strID_Move_Name = "Item_Name_Move3";
    std::string strID_UFO_Name = "Item_Name_UFO";
    std::string strID_TURTLE_Name = "Item_Name_Turtle";

    static constexpr const char* kDescriptionKey = "Popup_Description_Item_Inducement_02";

protected:
    // The filling; `keepOffer` (the play scene) lets an offer left from an earlier showing stand.
    void Fill(bool keepOffer);
    // The use flags cleared and the one of currentItem set.
    void TakeCurrentItem() const;
    // The too-few-coins check of the buy press: true when it has closed the advice (via
    // `close1`) and queued it again behind the coin shop.
    bool MadeWayForCoinShop(const std::function<void()>& close1);
    // The buy press's purchase.
    void SendPurchase();
    void FlyBoughtGoods(engine::GameObject* parent, float scale) const;
    static void SendCloseEvent();
    engine::Routine ShowAnimmation();
};

// The twins' steps; the play scene's adds the coin and life counters and keeps its offer.
template <class T, bool kInLevel>
class ItemRecommedPopupSteps : public PopupBase<T>, public ItemRecommedParts {
public:
    static void BuildTemplate(engine::GameObject& root);

    // Popup state 49, the blocker, the filling, then the open animation. Ignored while an
    // animation runs.
    void ShowPopup();
    void InitPopup();
    // The use button: the offered booster goes into the next attempt.
    void ItemUseButton();
    // The buy button: bundle 1 of the offered booster, or the coin shop first when short.
    void ItemBuyButton();
    // The close button and the back key: the close event, no booster taken.
    void Close();
    // Closes with no event and currentItem kept.
    void Close1();
    // The item-purchase reply counted as done while the advice is on screen.
    void OnItemBuySuccessed();

    void TweenComp();
    void TweenCompClose();

protected:
    void OnPopupAwake() override;
};

class LobbyItemRecommedPopup final : public ItemRecommedPopupSteps<LobbyItemRecommedPopup, false> {};
class InGameItemRecommedPopup final : public ItemRecommedPopupSteps<InGameItemRecommedPopup, true> {};
