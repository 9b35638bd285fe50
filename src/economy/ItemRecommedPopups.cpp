/*
 * Runs the popup that advises a booster for the next attempt, in a lobby and a level form chosen
 * at compile time by kInLevel. ShowPopup has Fill pick an offer and show either the use or the buy
 * button. Using it sets the global booster flags and closes; buying either gives way to the coin
 * shop or sends a request whose success comes back to OnItemBuySuccessed. currentItem links these
 * steps, so each one that needs it must run before it is reset to 0. Every closing path ends in
 * TweenCompClose.
 */
#include "economy/ItemRecommedPopups.h"

#include <string>
#include <vector>

#include "core/GameConstant.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "economy/GoodsEarnManager.h"
#include "economy/LifeManager.h"
#include "economy/StartItemAdvice.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/StringFormat.h"
#include "server/NetworkManager.h"
#include "session/IngameStateManager.h"
#include "social/FacebookManager.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

// The first slot reports a step of the use offer and the second a step of the buy offer; callers
// put "NULL" in the slot that does not apply.
void StartItemEvent(std::string_view useC, std::string_view buyC) {
    if (FacebookManager* social = FacebookManager::Instance())
        social->SendAppEventStartItem(useC, buyC, "NULL", "NULL", "NULL", "NULL");
}

// Can be null, so callers need a fallback: Fill keeps the offer's own price text, and
// MadeWayForCoinShop lets the purchase go ahead.
const std::vector<ItemList_Json>* Catalogue() {
    const NetworkManager* network = NetworkManager::Instance();
    return network ? network->itemList() : nullptr;
}

void ShowCounters(bool show) {
    if (IngameStateManager* session = IngameStateManager::Instance()) {
        session->ShowCoinUI(show, true);
        session->ShowLifeUI(show);
    }
}

// The booster pictures are built without a sprite, since Fill sets it at each showing. Raycasts
// are off so that pictures take no presses.
engine::Image* AddPicture(engine::GameObject& parent, std::string name, engine::Vector2 at, engine::Vector2 size,
                          std::string sprite = "") {
    engine::GameObject* object = PopupLayout::Place(parent, std::move(name), at, size);
    auto* image = object->AddComponent<engine::Image>();
    image->sprite = std::move(sprite);
    image->raycastTarget = false;
    return image;
}

// Both twins' template: the two effect stages with the booster's picture, name, description,
// the use button or the buy button with the price, and the close button.
template <class T>
void BuildAdvice(engine::GameObject& root) {
    auto* popup = root.AddComponent<T>();
    // Wraps a member function as a button handler. It holds a Ref rather than the raw popup, so a
    // press that comes after the popup is destroyed does nothing.
    const auto on = [ref = engine::Ref<T>(popup)](void (T::*step)()) {
        return [ref, step] {
            if (T* live = ref.get()) (live->*step)();
        };
    };
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {600.f, 700.f});
    engine::GameObject& body = *frame.MainBG;
    engine::GameObject* first = PopupLayout::Place(body, "effect1", {0.f, 150.f}, {240.f, 240.f});
    AddPicture(*first, "Glow", {0.f, 0.f}, {240.f, 240.f}, "fx_item_unlock_1");
    popup->img1 = AddPicture(*first, "Item", {0.f, 0.f}, {150.f, 150.f});
    // Sits at the same spot as the first stage; ShowAnimmation shows one at a time.
    engine::GameObject* second = PopupLayout::Place(body, "effect2", {0.f, 150.f}, {280.f, 280.f});
    AddPicture(*second, "Burst", {0.f, 0.f}, {280.f, 280.f}, "fx_item_unlock_2");
    popup->img2 = AddPicture(*second, "Item", {0.f, 0.f}, {150.f, 150.f});
    popup->effect1 = first;
    popup->effect2 = second;
    // Bought goods start their flight from this stage's position.
    popup->fromPositions[0] = first;
    popup->itemName = PopupLayout::AddText(body, "itemName", "", {0.f, -20.f}, {520.f, 56.f}, 38);
    popup->itemDescription = PopupLayout::AddText(body, "itemDescription", "", {0.f, -100.f}, {520.f, 100.f}, 28);
    engine::Button* use = PopupLayout::AddButton(body, "UseButton", "btn_ok", {0.f, -240.f}, {260.f, 90.f},
                                                 on(&T::ItemUseButton));
    PopupLayout::AddLocaleText(*use->gameObject(), "Label", "Popup_Button_OK", {0.f, 0.f}, {240.f, 80.f});
    // Shares its place and size with the use button, so exactly one of the two may be active; Fill
    // sees to that.
    engine::Button* buy = PopupLayout::AddButton(body, "BuyButton", "btn_buy", {0.f, -240.f}, {260.f, 90.f},
                                                 on(&T::ItemBuyButton));
    popup->coinText = PopupLayout::AddText(*buy->gameObject(), "coinText", "", {0.f, 0.f}, {240.f, 80.f}, 34);
    popup->UseButtonObj = use->gameObject();
    popup->BuyButtonObj = buy->gameObject();
    frame.tween->Button1 = use->gameObject();
    frame.tween->Button2 = buy->gameObject();
    frame.tween->CloseButton = PopupLayout::AddButton(body, "CloseButton", "btn_close", {270.f, 320.f}, {80.f, 80.f},
                                                      on(&T::Close))
                                   ->gameObject();
}

// Showing and hiding both read this constant, so the blocker that is raised is also the one that
// is taken down.
template <bool kInLevel>
constexpr PopupBlocker kBlocker = kInLevel ? PopupBlocker::Scene : PopupBlocker::Lobby;

} // namespace

// ---- shared parts ----

void ItemRecommedParts::Fill(bool keepOffer) {
    G::recommed_retry_count = 0;
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    // Without user data the item list is empty, and LifeManager may be null here. The result holds
    // pick indices into Offers(), not item ids.
    const std::vector<int> candidates =
        StartItemAdvice::UseCandidates(user ? user->myItemList : std::vector<MyItem_Json>{}, LifeManager::Instance());
    int pick = 0;
    if (candidates.empty()) {
        // False stands for the buy offer and true for the use offer; SendCloseEvent reads it later
        // to choose the event slot.
        G::is_use_item_buy = false;
        StartItemEvent("NULL", "Popup Impression");
        SetActive(BuyButtonObj, true);
        SetActive(UseButtonObj, false);
        pick = engine::Random::Range(0, StartItemAdvice::kPicks);
    } else {
        G::is_use_item_buy = true;
        StartItemEvent("Popup Impression", "NULL");
        SetActive(BuyButtonObj, false);
        SetActive(UseButtonObj, true);
        // Relies on the integer Range excluding its upper bound: three candidates give an index
        // from 0 to 2.
        pick = candidates[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(candidates.size())))];
    }
    const LocaleManager* locale = LocaleManager::Instance();
    if (locale) locale->UpdateFont(itemDescription.get());
    // An offer left from an earlier showing comes back the same (the play scene after the coin shop).
    if (keepOffer)
        if (const int kept = StartItemAdvice::PickOfItem(currentItem); kept >= 0) pick = kept;

    const StartItemAdvice::Offer& offer = StartItemAdvice::Offers()[static_cast<std::size_t>(pick)];
    // The names follow the position in Offers(), so reordering that table means changing this line
    // too. Without a locale manager the key itself is shown.
    const std::string& nameKey = pick == 0 ? strID_Move_Name : pick == 1 ? strID_UFO_Name : strID_TURTLE_Name;
    const std::string name = locale ? locale->GetStr(nameKey) : nameKey;
    if (engine::Text* label = itemName.get()) {
        if (locale) locale->UpdateFont(label);
        label->text = name;
    }
    if (engine::Text* label = itemDescription.get())
        label->text = engine::Format(locale ? locale->GetStr(kDescriptionKey) : std::string(kDescriptionKey), name);
    const std::string& picture = itemImage[static_cast<std::size_t>(offer.picture)];
    if (engine::Image* image = img1.get()) image->sprite = picture;
    if (engine::Image* image = img2.get()) image->sprite = picture;
    // Has to be set before the price search below, which compares catalogue rows with it.
    currentItem = offer.itemId;
    // The offer's own text is the fallback. A matching catalogue row replaces it with
    // bundle_1_price, the same field MadeWayForCoinShop checks the coins against.
    std::string price(offer.priceText);
    if (const std::vector<ItemList_Json>* items = Catalogue())
        for (const ItemList_Json& row : *items)
            if (row.iid == currentItem) {
                price = std::to_string(row.bundle_1_price);
                break;
            }
    if (engine::Text* label = coinText.get()) label->text = price;
}

// The first stage shows for 0.3 + 0.7 = 1 second, with the sound 0.3 s in, and then the burst
// stage takes over.
engine::Routine ItemRecommedParts::ShowAnimmation() {
    SetActive(effect1, true);
    SetActive(effect2, false);
    co_await engine::WaitForSeconds(0.3);
    AudioManager::PlayEffect(SoundCommon::NEW_ITEM, false);
    co_await engine::WaitForSeconds(0.7);
    SetActive(effect1, false);
    SetActive(effect2, true);
}

// Writes all three flags, so an earlier choice is dropped: item 6 sets the UFO flag and clears the
// other two. Calling it after currentItem is reset to 0 would clear them all.
void ItemRecommedParts::TakeCurrentItem() const {
    G::is_use_move_item = currentItem == 8;
    G::is_use_ufo_item = currentItem == 6;
    G::is_use_turtle_item = currentItem == 7;
}

// Returns true when the popup has closed in favour of the shop, and the caller must then send no
// purchase. False means the coins suffice or the price is unknown, with no catalogue or no
// matching row.
bool ItemRecommedParts::MadeWayForCoinShop(const std::function<void()>& close1) {
    NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    const std::vector<ItemList_Json>* items = Catalogue();
    if (!items) return false;
    for (const ItemList_Json& row : *items) {
        // Having exactly the price is enough: 900 coins buy a 900-coin bundle, 899 do not. Missing
        // user data counts as too few coins.
        if (row.iid != currentItem || (user && user->coin >= row.bundle_1_price)) continue;
        // currentItem is left alone here, unlike on the other ways out, so the level's popup can
        // find the same offer when it comes back.
        close1();
        // The starter pack when it applies, then the coin shop, then this advice again.
        D::Add(D::POPUP_ITEMRECOMMEND);
        G::CoinShopLocation = 1;
        D::Add(D::POPUP_COINSHOP);
        if (network) network->CheckStarterPack(1);
        return true;
    }
    return false;
}

void ItemRecommedParts::SendPurchase() {
    StartItemEvent("NULL", "Buy Button Clicked");
    NetworkManager* network = NetworkManager::Instance();
    if (!network) return;
    // Blocks a second press from sending a second request; ShowPopup sets it again. Without a
    // network manager the function has already returned, and the button stays usable.
    isItem = false;
    network->ItemBuy(currentItem, 1, "recommended");
}

// Purely visual: the number of goods comes from the tuning, not from what was bought. It needs
// currentItem and a buyItemIndex other than -1, so it has to run before the offer is dropped.
void ItemRecommedParts::FlyBoughtGoods(engine::GameObject* parent, float scale) const {
    const int pick = StartItemAdvice::PickOfItem(currentItem);
    const LocalDataManager* local = LocalDataManager::Instance();
    if (pick < 0 || buyItemIndex == -1 || !local) return;
    if (local->var.ItemShop.empty()) {
        engine::Debug::LogWarning("[ItemAdvice] no flying-goods tuning for bundle 1: none fly");
        return;
    }
    // The first entry holds the tuning for bundle 1, the only bundle this popup sells.
    const CountValuePair& tuning = local->var.ItemShop[0];
    const engine::GameObject* from = fromPositions[0].get();
    if (GoodsEarnManager* earn = GoodsEarnManager::Instance())
        earn->ShowEarnEffect(parent, StartItemAdvice::Offers()[static_cast<std::size_t>(pick)].goods, tuning.count,
                             scale, from ? from->transform().position() : engine::Vector3{}, move3Pos, tuning.time,
                             GameConstant::EARN_GOODS_MOVE_AROUND_SPEED, local->var.ItemShopMoveSpeed);
}

void ItemRecommedParts::SendCloseEvent() {
    if (G::is_use_item_buy)
        StartItemEvent("Close Button Clicked", "NULL");
    else
        StartItemEvent("NULL", "Close Button Clicked");
}

// ---- the twins ----

template <class T, bool kInLevel>
void ItemRecommedPopupSteps<T, kInLevel>::BuildTemplate(engine::GameObject& root) {
    BuildAdvice<T>(root);
}

// The offer is filled in before BeginShow, so the popup opens with its content in place. Setting
// isItem arms the buy button for this showing, and TweenComp clears isTween when the opening is
// done.
template <class T, bool kInLevel>
void ItemRecommedPopupSteps<T, kInLevel>::ShowPopup() {
    if (this->isTween) return;
    isItem = true;
    if (kInLevel) ShowCounters(true);
    InitPopup();
    this->BeginShow(D::POPUP_ITEMRECOMMEND, kBlocker<kInLevel>, &T::TweenComp);
}

template <class T, bool kInLevel>
void ItemRecommedPopupSteps<T, kInLevel>::InitPopup() {
    // Only the level form keeps an offer left from an earlier showing; the lobby form always picks
    // anew.
    Fill(kInLevel);
    this->StartCoroutine(ShowAnimmation());
}

template <class T, bool kInLevel>
void ItemRecommedPopupSteps<T, kInLevel>::TweenComp() {
    this->isTween = false;
}

template <class T, bool kInLevel>
void ItemRecommedPopupSteps<T, kInLevel>::ItemUseButton() {
    if (this->isTween) return;
    // Comes before the reset below, since it reads currentItem.
    TakeCurrentItem();
    StartItemEvent("Use Button Clicked", "NULL");
    currentItem = 0;
    Close1();
}

// Guarded by isItem rather than isTween, so a request already sent blocks further presses. The
// index is set first because FlyBoughtGoods refuses to run while it is -1.
template <class T, bool kInLevel>
void ItemRecommedPopupSteps<T, kInLevel>::ItemBuyButton() {
    if (!isItem) return;
    buyItemIndex = 1;
    if (MadeWayForCoinShop([this] { Close1(); })) return;
    SendPurchase();
}

// Leaves the booster flags as they were and drops the offer, so the close button takes no booster.
template <class T, bool kInLevel>
void ItemRecommedPopupSteps<T, kInLevel>::Close() {
    if (this->isTween) return;
    SendCloseEvent();
    currentItem = 0;
    this->BeginClose(&T::TweenCompClose);
}

// The quiet close for use, purchase and the coin shop: it sends no close event and leaves
// currentItem to the caller.
template <class T, bool kInLevel>
void ItemRecommedPopupSteps<T, kInLevel>::Close1() {
    this->BeginClose(&T::TweenCompClose);
}

template <class T, bool kInLevel>
void ItemRecommedPopupSteps<T, kInLevel>::OnItemBuySuccessed() {
    const LocalDataManager* local = LocalDataManager::Instance();
    const float scale = !local ? 1.f : kInLevel ? local->var.ItemShopScaleInGame : local->var.ItemShopScaleLobby;
    // The popup is the goods' parent, so if it is destroyed while they are still leaving, the
    // spawner stops sending more.
    FlyBoughtGoods(this->gameObject(), scale);
    // The bought booster goes into the next attempt.
    TakeCurrentItem();
    currentItem = 0;
    Close1();
}

// Undoes ShowPopup once the closing is over. The blocker goes only when the queue is empty,
// because MadeWayForCoinShop may have queued the coin shop behind this popup.
template <class T, bool kInLevel>
void ItemRecommedPopupSteps<T, kInLevel>::TweenCompClose() {
    this->FinishClose();
    if (kInLevel) ShowCounters(false);
    PopupParts::HideBlockerWhenQueueEmpty(kBlocker<kInLevel>);
}

// A failed request leaves the advice as it is.
template <class T, bool kInLevel>
void ItemRecommedPopupSteps<T, kInLevel>::OnPopupAwake() {
    // The cast is valid because each twin derives from this template with itself as T; the
    // handlers are passed as members of that twin.
    T* popup = static_cast<T*>(this);
    NetworkManager::ConnectItemBuy(popup, kInLevel ? GameGlobalData::INGAME_SCENE : GameGlobalData::LOBBY_SCENE,
                                   POPUP_DEFINE::POPUP_ITEMRECOMMEND, &T::OnItemBuySuccessed, &T::Close, nullptr);
}

// The member bodies exist only in this source file, so each twin needs its explicit instantiation
// here for other files to link against.
template class ItemRecommedPopupSteps<LobbyItemRecommedPopup, false>;
template class ItemRecommedPopupSteps<InGameItemRecommedPopup, true>;
