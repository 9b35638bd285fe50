/*
 * Fills, sells from and closes the in-level item shop, on top of steps shared with other shops
 * through ItemShopParts. CurrentItem selects a layout row and the matching catalogue rows, which
 * give the texts, prices and the target of the flying goods. A bundle press either sends a
 * purchase or closes the shop and queues it again below another popup; the popup queue shows the
 * last one added first, so the shop is added before what must precede it. isItem blocks presses
 * from the sending until the close animation has ended, and isTween blocks showing, buying and
 * closing while an animation runs.
 */
#include "economy/ItemShopPopup.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/GameConstant.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "economy/GoodsEarnManager.h"
#include "economy/InGameStarterPackPopup.h"
#include "economy/PackageCoinShop.h"
#include "economy/StarterPackPopup.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"
#include "server/NetworkManager.h"
#include "session/IngameStateManager.h"
#include "session/IngameUIManager.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

// The per-item layout of the in-level shop; the lobby shop uses the last three rows.
const std::array<ItemShopParts::ItemRow, 7> kRows{{
    {2, &ItemShopParts::strID_PUNCH_Name, 0, 1, Goods::Type::PUNCH_GUN, 0},
    {3, &ItemShopParts::strID_DartH_Name, 1, 2, Goods::Type::DART_HOR, 1},
    {4, &ItemShopParts::strID_DartV_Name, 2, 3, Goods::Type::DART_VER, 2},
    {5, &ItemShopParts::strID_Shuffle_Name, 3, 4, Goods::Type::SHUFFLE, 3},
    {6, &ItemShopParts::strID_UFO_Name, 5, 6, Goods::Type::UFO, -1},
    {7, &ItemShopParts::strID_TURTLE_Name, 6, 7, Goods::Type::TURTLE, -1},
    {8, &ItemShopParts::strID_Move_Name, 4, 5, Goods::Type::MOVE_3, -1},
}};

void SetText(const engine::Ref<engine::Text>& label, std::string text) {
    if (engine::Text* live = label.get()) live->text = std::move(text);
}

// Null without a network manager as well as without a user record, so callers need a single check.
const UserInfo_Jons* User() {
    const NetworkManager* network = NetworkManager::Instance();
    return network ? network->userInfo() : nullptr;
}

} // namespace

// ---- shared parts ----

const ItemShopParts::ItemRow* ItemShopParts::RowOf(int itemId) {
    // A linear search by id, since ids start at 2 and are not array indices. The result points
    // into the constant table, so it stays valid; id 9, for example, gives null.
    const auto it = std::find_if(kRows.begin(), kRows.end(), [itemId](const ItemRow& r) { return r.itemId == itemId; });
    return it == kRows.end() ? nullptr : &*it;
}

// The pointers refer to entries of the network manager's own list, so use them at once and don't
// keep them across a catalogue update. Without a manager or a list the result is empty, and loops
// over it simply do nothing.
std::vector<const ItemList_Json*> ItemShopParts::CatalogueRows(int itemId) {
    std::vector<const ItemList_Json*> rows;
    const NetworkManager* network = NetworkManager::Instance();
    if (const std::vector<ItemList_Json>* items = network ? network->itemList() : nullptr)
        for (const ItemList_Json& row : *items)
            if (row.iid == itemId) rows.push_back(&row);
    return rows;
}

std::optional<int> ItemShopParts::BundlePrice(const ItemList_Json& row, int bundle) {
    switch (bundle) {
    case 1: return row.bundle_1_price;
    case 2: return row.bundle_2_price;
    case 3: return row.bundle_3_price;
    default: return std::nullopt;
    }
}

// No record is kept apart from zero coins: with 0 coins a price of 100 leads to the coin shop,
// while with no record PressBundle skips the check and sends the purchase.
std::optional<int> ItemShopParts::Coins() {
    const UserInfo_Jons* user = User();
    return user ? std::optional<int>(user->coin) : std::nullopt;
}

void ItemShopParts::FillBundleTexts() {
    // With several rows for one item the last one stays on the labels; with none the labels keep
    // their earlier texts.
    for (const ItemList_Json* row : CatalogueRows(CurrentItem)) {
        SetText(Item1CoinText, std::to_string(row->bundle_1_price));
        SetText(Item2CoinText, std::to_string(row->bundle_2_price));
        SetText(Item3CoinText, std::to_string(row->bundle_3_price));
        SetText(Item1CntText, "X " + std::to_string(row->bundle_1_cnt));
        SetText(Item2CntText, "X " + std::to_string(row->bundle_2_cnt));
        SetText(Item3CntText, "X " + std::to_string(row->bundle_3_cnt));
        SetText(Item2SaleText, std::to_string(row->bundle_2_sale_rate) + "%");
        SetText(Item3SaleText, std::to_string(row->bundle_3_sale_rate) + "%");
    }
}

// Reads CurrentItem, which closing leaves alone, so it can be built after the shop has closed.
// Without a user record the level, coins and lives go out as 0. PLAYER_LEVEL comes from the user
// record, LEVEL from the caller.
platform::EventParameters ItemShopParts::CoinShopPayload(bool inLevel, int price, int level) const {
    const UserInfo_Jons* user = User();
    platform::EventParameters payload;
    payload.Set("FROM_WHERE", std::string(inLevel ? "InGame Item Shop Popup" : "Lobby Item Shop Popup"));
    payload.Set("PLAYER_LEVEL", user ? user->game_level : 0);
    payload.Set("LEVEL", level);
    payload.Set("CURRENT_COINS", user ? user->coin : 0);
    payload.Set("CURRENT_LIVES", user ? user->life : 0);
    payload.Set("TARGET_ITEM", CurrentItem);
    payload.Set("TARGET_PRICE", price);
    return payload;
}

void ItemShopParts::OfferCoinShop(bool inLevel, int price, int level) {
    const bool booster = CurrentItem >= 6 && CurrentItem <= 8;
    const platform::EventParameters payload = CoinShopPayload(inLevel, price, level);
    // A booster counts like a lobby sale even in a level: item 7 gives 1 in both scenes, item 3 in
    // a level gives 2. The starter pack check below splits its cases the same way.
    G::CoinShopLocation = !inLevel || booster ? 1 : 2;
    if (PackageCoinShop* shop = PackageCoinShop::Instance()) shop->setAppEventPayload(payload);
    D::Add(D::POPUP_COINSHOP);
    // Each scene has its own starter pack popup, so the payload goes to the one belonging to the
    // shop's scene.
    if (inLevel) {
        if (InGameStarterPackPopup* starterPack = InGameStarterPackPopup::Instance())
            starterPack->setAppEventPayload(payload);
    } else if (StarterPackPopup* starterPack = StarterPackPopup::Instance()) {
        starterPack->setAppEventPayload(payload);
    }
    // Queued last when it applies, so the starter pack shows first, then the coin shop, then the shop.
    if (NetworkManager* network = NetworkManager::Instance()) network->CheckStarterPack(!inLevel || booster ? 4 : 5);
}

// Only the visual effect: no count or coin changes here. It relies on buyItemIndex still holding
// the pressed bundle.
void ItemShopParts::FlyBoughtGoods(engine::GameObject* parent, Goods::Type goods, engine::Vector3 to,
                                   float scale) const {
    // Also covers the -1 that a filling leaves when nothing has been pressed.
    if (buyItemIndex < 1 || buyItemIndex > kBundles) return;
    const LocalDataManager* local = LocalDataManager::Instance();
    // Bundles count from 1, arrays from 0: bundle 2 uses ItemShop[1] and fromPositions[1].
    const auto index = static_cast<std::size_t>(buyItemIndex - 1);
    if (!local || index >= local->var.ItemShop.size()) {
        engine::Debug::LogWarning(
            engine::Format("[ItemShop] no flying-goods tuning for bundle {0}: none fly", buyItemIndex));
        return;
    }
    // The number of flying pieces comes from this tuning, not from the bundle count in the
    // catalogue.
    const CountValuePair& tuning = local->var.ItemShop[index];
    const engine::GameObject* row = fromPositions[index].get();
    // If the row object is gone, the goods start from the zero vector instead.
    const engine::Vector3 from = row ? row->transform().position() : engine::Vector3{};
    if (GoodsEarnManager* earn = GoodsEarnManager::Instance())
        earn->ShowEarnEffect(parent, goods, tuning.count, scale, from, to, tuning.time,
                             GameConstant::EARN_GOODS_MOVE_AROUND_SPEED, local->var.ItemShopMoveSpeed);
}

void ItemShopParts::BuildBody(engine::GameObject& body, bool withPictures, std::function<void(int)> buy) {
    ItemNameText = PopupLayout::AddText(body, "ItemNameText", "", {0.f, 300.f}, {520.f, 64.f}, 40);
    // Pointers to the separately named label fields let the loop below assign them by index.
    std::array<engine::Ref<engine::Text>*, kBundles> coin{&Item1CoinText, &Item2CoinText, &Item3CoinText};
    std::array<engine::Ref<engine::Text>*, kBundles> count{&Item1CntText, &Item2CntText, &Item3CntText};
    for (int b = 0; b < kBundles; ++b) {
        const auto i = static_cast<std::size_t>(b);
        // Rows run downwards in steps of 170: y is 150, -20 and -190 for bundles 1, 2 and 3.
        const float y = 150.f - 170.f * static_cast<float>(b);
        engine::GameObject* row = PopupLayout::Place(body, "Bundle" + std::to_string(b + 1), {0.f, y}, {540.f, 150.f});
        row->AddComponent<engine::Image>()->sprite = "shop_row";
        // The row is also the start point of the flying goods and, in the in-level shop, an
        // animated button of the frame.
        fromPositions[i] = row;
        if (withPictures) {
            engine::GameObject* picture = PopupLayout::Place(*row, "ItemImage", {-200.f, 0.f}, {110.f, 110.f});
            auto* image = picture->AddComponent<engine::Image>();
            // The picture is decoration and must not catch presses.
            image->raycastTarget = false;
            PictureOf(b) = image;
        }
        *count[i] = PopupLayout::AddText(*row, "CntText", "", {-60.f, 0.f}, {160.f, 60.f}, 36);
        // Each button holds its own copy of the callback and passes a 1-based bundle, as
        // PressBundle expects.
        engine::Button* button = PopupLayout::AddButton(*row, "BuyButton", "btn_buy", {170.f, 0.f}, {170.f, 90.f},
                                                        [buy, b] { buy(b + 1); });
        *coin[i] = PopupLayout::AddText(*button->gameObject(), "CoinText", "", {0.f, 0.f}, {150.f, 70.f}, 34);
        // Bundle 1 gets no sale label; only bundles 2 and 3 have a rate to show.
        if (b > 0) {
            engine::Ref<engine::Text>& sale = b == 1 ? Item2SaleText : Item3SaleText;
            sale = PopupLayout::AddText(*row, "SaleText", "", {-200.f, 50.f}, {120.f, 40.f}, 26);
        }
    }
}

// The caller must have checked isTween: close() does nothing during an animation, and the shop
// would then be queued again while still open.
void ItemShopParts::PressBundle(int bundle, bool inLevel, int level, int popupID,
                                const std::function<void()>& close) {
    if (bundle < 1 || bundle > kBundles) {
        engine::Debug::LogWarning(engine::Format("[ItemShop] no bundle {0}: nothing bought", bundle));
        return;
    }
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    if (NetworkManager::IsOffLine()) {
        // The connection popup first, then this shop again.
        close();
        D::Add(popupID);
        D::Add(D::POPUP_CONNECTION);
        return;
    }
    // Kept for the reply, when FlyBoughtGoods needs to know which row the goods leave from.
    buyItemIndex = bundle;
    const std::optional<int> coins = Coins();
    // The first catalogue row that costs too much ends the press. With 100 coins a price of 250
    // leads to the coin shop, while a price of exactly 100 passes. Unknown coins or no catalogue
    // row also pass, and the purchase is sent.
    for (const ItemList_Json* row : CatalogueRows(CurrentItem)) {
        const std::optional<int> price = BundlePrice(*row, bundle);
        // A negative price is no price: the server decides.
        if (!price || *price < 0 || (coins && *coins >= *price)) continue;
        close();
        D::Add(popupID);
        OfferCoinShop(inLevel, *price, level);
        return;
    }
    NetworkManager* network = NetworkManager::Instance();
    if (!network) return;
    // Set before sending, so a second press can't send another purchase. TweenCompClose sets it
    // back; without a network manager it stays true and the shop remains usable.
    isItem = false;
    network->ItemBuy(CurrentItem, bundle, "normal");
}

void ItemShopParts::ReplyMissing(int popupID, const std::function<void()>& close) {
    // Online, the shop stays as it is and ignores bundle presses until it has been closed.
    if (!NetworkManager::IsOffLine()) return;
    close();
    D::Add(popupID);
    D::Add(D::POPUP_CONNECTION);
}

// ---- the in-level shop ----

void ItemShopPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<ItemShopPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {620.f, 780.f});
    engine::GameObject& body = *frame.MainBG;
    // Order matters: ItemRow::picture indexes this list, and the decorations below read their
    // sprites from it.
    popup->ItemImage = {"item_punch_gun", "item_dart_hor", "item_dart_ver", "item_shuffle",
                        "EarnItem_3",     "EarnItem_4",    "EarnItem_5"};
    // One decoration per item beside the name: the item's picture in a glow.
    for (int i = 0; i < kItemObjects; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        engine::GameObject* object = PopupLayout::Place(body, "itemObj" + std::to_string(i + 1), {-230.f, 300.f},
                                                        {80.f, 80.f});
        auto* image = object->AddComponent<engine::Image>();
        image->raycastTarget = false;
        // Slots 0 to 6 take the picture of the same index; slot 7 takes picture 4 again.
        const std::size_t picture = i < 4 ? slot : i == 4 ? 4 : i == 5 ? 5 : i == 6 ? 6 : 4;
        image->sprite = popup->ItemImage[picture];
        object->SetActive(false);
        popup->itemObj[slot] = object;
    }
    popup->InGameTutoObject = PopupLayout::Place(body, "InGameTutoObject", {0.f, 0.f}, {540.f, 500.f});
    for (std::size_t i = 0; i < popup->InGameTutoObjects.size(); ++i)
        popup->InGameTutoObjects[i] = PopupLayout::Place(*popup->InGameTutoObject.get(),
                                                         "InGameTutoObject" + std::to_string(i + 1), {0.f, 0.f},
                                                         {100.f, 100.f});
    // The callback goes through a Ref and checks it at each press, rather than holding the bare
    // popup pointer.
    popup->BuildBody(body, true, [ref = engine::Ref<ItemShopPopup>(popup)](int bundle) {
        if (ItemShopPopup* live = ref.get()) live->BuyItem(bundle);
    });
    // These rows exist only once BuildBody has run, so the assignment has to follow it.
    frame.tween->Button1 = popup->fromPositions[0].get();
    frame.tween->Button2 = popup->fromPositions[1].get();
    frame.tween->Button3 = popup->fromPositions[2].get();
    frame.tween->CloseButton = PopupLayout::AddButton(body, "CloseButton", "btn_close", {280.f, 360.f}, {80.f, 80.f},
                                                      *popup, &ItemShopPopup::Close)
                                   ->gameObject();
}

// Takes a 0-based bundle, unlike BuyItem and PressBundle; anything but 0 and 1 gives the third
// picture.
engine::Ref<engine::Image>& ItemShopParts::PictureOf(int bundle) {
    return bundle == 0 ? Item1Image : bundle == 1 ? Item2Image : Item3Image;
}

void ItemShopPopup::ShowPopup() {
    if (isTween) return;
    InitPopup();
    if (IngameStateManager* session = IngameStateManager::Instance()) {
        session->ShowLifeUI(true);
        session->ShowCoinUI(true, true);
    }
    BeginShow(D::POPUP_INGAMEITEMSHOP, PopupBlocker::Scene, &ItemShopPopup::TweenComp);
}

void ItemShopPopup::InitPopup() {
    // Forgets the previous press, so a success reply without a new one makes no goods fly. isItem
    // is left as it is; only closing resets it.
    buyItemIndex = -1;
    for (const auto& object : itemObj) SetActive(object, false);
    SetActive(InGameTutoObject, false);
    for (const auto& hint : InGameTutoObjects) SetActive(hint, false);
    const ItemRow* row = RowOf(CurrentItem);
    // An unknown item leaves the decorations hidden and the name and bundle texts as they were.
    if (!row) return;
    if (const LocaleManager* locale = LocaleManager::Instance()) locale->SetString(ItemNameText.get(), this->*row->nameKey);
    if (static_cast<std::size_t>(row->picture) < ItemImage.size())
        for (int b = 0; b < kBundles; ++b)
            if (engine::Image* image = PictureOf(b).get()) image->sprite = ItemImage[static_cast<std::size_t>(row->picture)];
    // object is 1-based. For CurrentItem 8 the row has picture 4 and object 5, so the bundles show
    // "EarnItem_3" and itemObj[4] lights up.
    SetActive(itemObj[static_cast<std::size_t>(row->object - 1)], true);
    FillBundleTexts();
}

void ItemShopPopup::TweenComp() { isTween = false; }

void ItemShopPopup::BuyItem(int bundle) {
    if (!isItem || isTween) return;
    PressBundle(bundle, true, G::NowPlayLevel, D::POPUP_INGAMEITEMSHOP, [this] { Close(); });
}

void ItemShopPopup::OnItemBuySuccessed() {
    IngameUIManager* bar = IngameUIManager::Instance();
    const ItemRow* row = RowOf(CurrentItem);
    if (row && buyItemIndex != -1) {
        // Items 2 to 5 fly to their button in the bottom bar. Boosters have itemButton -1 and fly
        // to a stored position: 6 to ufoPos, 7 to turtlePos, 8 to move3Pos.
        engine::Vector3 to = row->itemButton >= 0 && bar ? bar->GetItemButtonTransform(row->itemButton)
                             : CurrentItem == 6                   ? ufoPos
                             : CurrentItem == 7                   ? turtlePos
                                                                  : move3Pos;
        const LocalDataManager* local = LocalDataManager::Instance();
        FlyBoughtGoods(gameObject(), row->goods, to, local ? local->var.ItemShopScaleInGame : 1.f);
    }
    // The bar shows the counts the reply brought.
    if (bar) bar->InitBottomItems();
    Close();
}

void ItemShopPopup::OnItemBuyFailed() { ReplyMissing(D::POPUP_INGAMEITEMSHOP, [this] { Close(); }); }

void ItemShopPopup::Close() {
    if (isTween) return;
    BeginClose(&ItemShopPopup::TweenCompClose);
}

// Runs when the close animation ends. Bundle presses become possible again only here, and the
// blocker stays up while other popups are queued.
void ItemShopPopup::TweenCompClose() {
    FinishClose();
    isItem = true;
    if (IngameStateManager* session = IngameStateManager::Instance()) {
        session->ShowCoinUI(false, false);
        session->ShowLifeUI(false);
    }
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
}

// Ties the purchase replies to this scene and popup id. The three handlers differ in effect: the
// first flies goods and closes, the second just closes, and the third closes only when offline.
void ItemShopPopup::OnPopupAwake() {
    NetworkManager::ConnectItemBuy(this, GameGlobalData::INGAME_SCENE, POPUP_DEFINE::POPUP_INGAMEITEMSHOP,
                                   &ItemShopPopup::OnItemBuySuccessed, &ItemShopPopup::Close,
                                   &ItemShopPopup::OnItemBuyFailed);
}
