#pragma once
// The item shops: one item at a time in three coin-priced bundles from the item catalogue.
// ItemShopPopup (18) sells the in-level items 2 to 5 and the start boosters 6 to 8 in the play
// scene; its twin LobbyItemShopPopup (9) sells the boosters in the lobby. The opener sets
// CurrentItem, then shows or queues the shop. A bundle press checks the coins on the device and
// buys through "item_buy"; the reply updates coins and inventory before OnItemBuySuccessed runs,
// so the shops never change them. Short of coins or offline, the shop closes and is queued again
// behind the coin shop (and the starter pack) or the connection popup.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/popup/PopupBase.h"
#include "economy/Goods.h"
#include "engine/Math.h"
#include "engine/Renderers.h"
#include "platform/EventParameters.h"

namespace engine {
class GameObject;
}
struct ItemList_Json;

// The fields and steps both shops share.
class ItemShopParts {
public:
    static constexpr int kBundles = 3;

    int CurrentItem = 0;   // kept when the shop closes, so a shop queued again reopens on it
    int buyItemIndex = -1; // bundle of the last press; -1 after each filling
    bool isItem = true;    // false while a purchase is in flight: bundle presses are ignored

    engine::Ref<engine::Text> ItemNameText;
    engine::Ref<engine::Text> Item1CoinText, Item2CoinText, Item3CoinText;
    engine::Ref<engine::Text> Item1CntText, Item2CntText, Item3CntText;
    engine::Ref<engine::Text> Item2SaleText, Item3SaleText;
    // The item's picture in each bundle row: the in-level shop only.
    engine::Ref<engine::Image> Item1Image, Item2Image, Item3Image;
    std::array<engine::Ref<engine::GameObject>, kBundles> fromPositions; // the bundle rows
    // Where the boosters' goods land; the pre-level popup writes its booster views' positions.
    engine::Vector3 move3Pos{}, ufoPos{}, turtlePos{};

    // Name keys; the lobby shop sells only the boosters and uses the first three.
    std::string strID_Move_Name = "Item_Name_Move3";
    std::string strID_UFO_Name = "Item_Name_UFO";
    std::string strID_TURTLE_Name = "Item_Name_Turtle";
    std::string strID_PUNCH_Name = "Item_Name_PunchGun";
    std::string strID_DartH_Name = "Item_Name_DartHor";
    std::string strID_DartV_Name = "Item_Name_DartVer";
    std::string strID_Shuffle_Name = "Item_Name_Shuffle";

    // One row of the per-item layout.
    struct ItemRow {
        int itemId;
        std::string ItemShopParts::* nameKey;
        int picture;                          // index into ItemShopPopup::ItemImage
        int object;                           // itemObjN, 1-based
        Goods::Type goods;
        int itemButton;                       // in-level item button the goods fly to, or -1
    };
    // The row of `itemId`, or none for an item the shops do not sell.
    static const ItemRow* RowOf(int itemId);
    // The catalogue rows of `itemId` (normally one).
    static std::vector<const ItemList_Json*> CatalogueRows(int itemId);
    // The price of bundle 1..3 of a catalogue row; none for another bundle number.
    static std::optional<int> BundlePrice(const ItemList_Json& row, int bundle);

protected:
    // The name and the three bundle rows (picture, count, buy button with the price, sale rate
    // of bundles 2 and 3) into the popup's body; `buy` takes the bundle number.
    void BuildBody(engine::GameObject& body, bool withPictures, std::function<void(int)> buy);
    engine::Ref<engine::Image>& PictureOf(int bundle);
    // A bundle press once the shop has checked isItem and its animation: offline or short of
    // coins it closes (`close`), queues `popupID` again and what comes first; otherwise it sends
    // "item_buy" for CurrentItem.
    void PressBundle(int bundle, bool inLevel, int level, int popupID, const std::function<void()>& close);
    // The purchase got no reply: offline, closed and queued again behind the connection popup.
    void ReplyMissing(int popupID, const std::function<void()>& close);
    // Writes the bundle texts of every catalogue row of CurrentItem.
    void FillBundleTexts();
    // The too-few-coins steps after the shop has closed and been queued again: the analytics
    // payload to the coin shop and the starter pack, the coin shop queued, the starter pack offered.
    void OfferCoinShop(bool inLevel, int price, int level);
    // The flying goods of a bought bundle, from its row to `to`, under `parent`.
    void FlyBoughtGoods(engine::GameObject* parent, Goods::Type goods, engine::Vector3 to, float scale) const;
    // Coins now, or none without a user record.
    static std::optional<int> Coins();

public:
    // The coin shop's analytics payload of a shop short of coins.
    platform::EventParameters CoinShopPayload(bool inLevel, int price, int level) const;
};

class ItemShopPopup final : public PopupBase<ItemShopPopup>, public ItemShopParts {
public:
    static constexpr int kItemObjects = 8;

    std::vector<std::string> ItemImage; // item pictures by the layout's picture index
    engine::Ref<engine::GameObject> InGameTutoObject;
    std::array<engine::Ref<engine::GameObject>, 5> InGameTutoObjects;
    std::array<engine::Ref<engine::GameObject>, kItemObjects> itemObj; // itemObj1 .. itemObj8

    static void BuildTemplate(engine::GameObject& root);

    // Shows the popup blocker, popup state 18, fills the popup, shows the coin and life counters
    // over the blocker, then opens. Ignored while an animation runs.
    void ShowPopup();
    void InitPopup();
    // The purchase of bundle 1, 2 or 3 of CurrentItem.
    void BuyItem(int bundle);
    void BuyItem1() { BuyItem(1); }
    void BuyItem2() { BuyItem(2); }
    void BuyItem3() { BuyItem(3); }
    void Close();
    // The item-purchase reply counted as done while this shop is on screen.
    void OnItemBuySuccessed();
    // The item-purchase request got no reply while this shop is on screen.
    void OnItemBuyFailed();

    void TweenComp();
    void TweenCompClose();

protected:
    void OnPopupAwake() override;
};
