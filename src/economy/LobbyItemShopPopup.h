#pragma once
// Popup 9: the lobby's item shop for the start boosters 6 to 8; the twin of ItemShopPopup
// (see there). It lifts the lobby's top bar while open and sets no item pictures.
#include <array>

#include "core/popup/PopupBase.h"
#include "economy/ItemShopPopup.h"

class LobbyItemShopPopup final : public PopupBase<LobbyItemShopPopup>, public ItemShopParts {
public:
    static constexpr int kItemObjects = 7;

    std::array<engine::Ref<engine::GameObject>, kItemObjects> itemObj; // itemObj1 .. itemObj7

    static void BuildTemplate(engine::GameObject& root);

    // Lifts the top bar, shows the lobby blocker, popup state 9, fills the popup, then opens.
    // Ignored while an animation runs.
    void ShowPopup();
    void InitPopup();
    void BuyItem(int bundle);
    void BuyItem1() { BuyItem(1); }
    void BuyItem2() { BuyItem(2); }
    void BuyItem3() { BuyItem(3); }
    void Close();
    void OnItemBuySuccessed();
    void OnItemBuyFailed();

    void TweenComp();
    void TweenCompClose();

protected:
    void OnPopupAwake() override;
};
