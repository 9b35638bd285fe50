// The level session's in-level items: the item bar's buttons, the pick, the use on a cell,
// and the buttons on the coin and life counters.
#include <vector>

#include "board/IngameMapManager.h"
#include "board/IngameMatchManager.h"
#include "core/GameGlobalData.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/ItemRecommedPopups.h"
#include "economy/ItemShopPopup.h"
#include "economy/LifeShopPopup.h"
#include "economy/PackageCoinShop.h"
#include "engine/Debug.h"
#include "engine/StringFormat.h"
#include "lobby/LevelInfoPopup.h"
#include "server/NetworkManager.h"
#include "session/ComtinuePopup.h"
#include "session/IngameStateManager.h"
#include "session/IngameTouchManager.h"
#include "session/IngameTutorialManager.h"
#include "session/IngameUIManager.h"
#include "session/ItemUsePopup.h"
#include "social/FacebookManager.h"

namespace {

using D = POPUP_DEFINE;

// Null without a network manager or before there is user info, so callers test the result before
// reading it.
const UserInfo_Jons* Player() {
    const NetworkManager* network = NetworkManager::Instance();
    return network ? network->userInfo() : nullptr;
}

// A scene without a touch manager counts as unlocked.
bool TouchLocked() {
    const IngameTouchManager* touch = IngameTouchManager::Instance();
    return touch && touch->IsLock();
}

// While pops are still counted as remaining, the item buttons do nothing, so an item cannot be
// picked in the middle of a turn.
bool PopsPending() {
    const IngameMatchManager* match = IngameMatchManager::Instance();
    return match && match->getRemainingPang() > 0;
}

// The unlock level of the catalogue's last row of the item; 0 without one.
int UnlockLevel(int iid) {
    const NetworkManager* network = NetworkManager::Instance();
    const std::vector<ItemList_Json>* catalogue = network ? network->itemList() : nullptr;
    int level = 0;
    // The loop has no break, so two rows of one iid with unlock levels 5 and 9 give 9.
    if (catalogue)
        for (const ItemList_Json& row : *catalogue)
            if (row.iid == iid) level = row.unlock_level;
    return level;
}

void Click() { AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false); }

// The popup on screen steps aside for the coin shop, which shows first; it comes back after.
template <class Popup, class Close>
bool StepAsideForCoinShop(Popup* popup, int popupID, Close close) {
    // False for a missing popup lets the caller carry on to its starter pack check, as after a
    // normal close.
    if (!popup) return false;
    if (popup->isTween) return true; // still animating: nothing at all
    Click();
    (popup->*close)();
    // The closing popup is queued before the shop. OnPressLifeButton keeps the same order for its
    // two pairs of popups.
    D::Add(popupID);
    GameGlobalData::CoinShopLocation = 0;
    D::Add(D::POPUP_COINSHOP);
    const UserInfo_Jons* user = Player();
    // With at least one payment on record the shop is told to show everything before it opens;
    // otherwise the flag stays as it was.
    if (user && user->pay_count >= 1)
        if (PackageCoinShop* shop = PackageCoinShop::Instance()) shop->isShowAll = true;
    return false;
}

} // namespace

// ---- the item bar ----

void IngameStateManager::ClickBtnPunchGun() { ClickItemButton(ITEM_TYPE::PUNCH_GUN); }
void IngameStateManager::ClickBtnDartHor() { ClickItemButton(ITEM_TYPE::DART_HOR); }
void IngameStateManager::ClickBtnDartVer() { ClickItemButton(ITEM_TYPE::DART_VER); }
void IngameStateManager::ClickBtnShuffle() { ClickItemButton(ITEM_TYPE::SHUFFLE); }

// Decides what a tap on an item button does. On a level where the tutorial gives the item away, it
// is picked without a look at the stock; otherwise the first owned row with this iid decides.
// Without user info or without such a row the tap does nothing.
void IngameStateManager::ClickItemButton(ITEM_TYPE item) {
    if (TouchLocked() || PopsPending()) return;
    const int iid = static_cast<int>(item);
    if (const IngameTutorialManager* tutorial = IngameTutorialManager::Instance();
        tutorial && tutorial->IsItemFreeLevel(item)) {
        SelectItem(item);
        if (ItemUsePopup* panel = ItemUsePopup::Instance()) panel->ShowPopup(iid, true);
        return;
    }
    const int unlockLevel = UnlockLevel(iid);
    const UserInfo_Jons* user = Player();
    if (!user) return;
    for (const MyItem_Json& owned : user->myItemList) {
        if (owned.iid != iid) continue;
        // The level is tested before the stock, so a locked item does not open the shop. With
        // unlock level 9 a player at 8 gets nothing and a player at 9 goes on.
        if (user->game_level < unlockLevel) return;
        if (owned.item_cnt <= 0) {
            if (ItemShopPopup* shop = ItemShopPopup::Instance()) {
                // The shop must know its item before ShowPopup runs.
                shop->CurrentItem = iid;
                shop->ShowPopup();
            }
            return;
        }
        SelectItem(item);
        if (ItemUsePopup* panel = ItemUsePopup::Instance()) panel->ShowPopup(iid, false);
        return;
    }
}

// The pick is kept twice, here for the session and in the map's rules for the board, and both must
// change together. NONE puts the blocks back in their original order, another item goes to
// SetBlocksOrderUp. Under a touch lock nothing changes, not even for NONE.
void IngameStateManager::SelectItem(ITEM_TYPE item) {
    if (TouchLocked()) return;
    selectedItem = item;
    IngameMapManager* map = IngameMapManager::Instance();
    if (map) map->rules.selectedItem = item;
    if (!map) return;
    if (item == ITEM_TYPE::NONE) {
        map->SetBlocksOrderOriginal();
    } else {
        map->SetBlocksOrderUp(item);
    }
}

// Writes both copies of the pick like SelectItem, but works under a touch lock and leaves the
// block order alone.
void IngameStateManager::TutorialSelectItem(ITEM_TYPE item) {
    selectedItem = item;
    if (IngameMapManager* map = IngameMapManager::Instance()) map->rules.selectedItem = item;
}

// Unlike SelectItem with NONE this also works while touch is locked, and it does not restore the
// block order.
void IngameStateManager::RemoveSelectedItem() {
    selectedItem = ITEM_TYPE::NONE;
    if (IngameMapManager* map = IngameMapManager::Instance()) map->rules.selectedItem = ITEM_TYPE::NONE;
}

// Fires the item on the board and then books the use. With isTutorial set it stops before the
// booking, so the server is not told and the item bar is not refreshed. The shuffle takes no cell,
// so x and y do not matter for it.
void IngameStateManager::UseItem(int type, int x, int y, bool isTutorial) {
    IngameMatchManager* match = IngameMatchManager::Instance();
    switch (static_cast<ITEM_TYPE>(type)) {
    case ITEM_TYPE::PUNCH_GUN:
        if (match) match->UseItemPunchGun(x, y);
        break;
    case ITEM_TYPE::DART_HOR:
        if (match) match->UseItemDartHor(x, y);
        break;
    case ITEM_TYPE::DART_VER:
        if (match) match->UseItemDartVer(x, y);
        break;
    case ITEM_TYPE::SHUFFLE:
        if (IngameMapManager* map = IngameMapManager::Instance()) map->DoShuffleItem();
        break;
    default: engine::Debug::LogWarning(engine::Format("[Item] item {0} fires nothing", type)); break;
    }
    if (isTutorial) return;
    // The use is reported first and the bar refreshed after it, so the bar does not redraw its
    // counts ahead of the booking.
    if (NetworkManager* network = NetworkManager::Instance()) network->ItemUse(type);
    if (IngameUIManager* ui = IngameUIManager::Instance()) {
        ui->UpdateItemCount(type);
        ui->InitBottomItems();
    }
}

void IngameStateManager::ShowTutorialItem(int item_id) {
    if (IngameUIManager* ui = IngameUIManager::Instance()) ui->ShowTutorialItem(item_id);
}

void IngameStateManager::OnItemAimed(ITEM_TYPE item, int x, int y, bool tutorialStep) {
    const IngameTutorialManager* tutorial = IngameTutorialManager::Instance();
    // A use is free in the tutorial's item step and on a level that gives the item away. UseItem
    // gets this as its isTutorial argument and then skips the booking.
    const bool free = tutorialStep || (tutorial && tutorial->IsItemFreeLevel(item));
    UseItem(static_cast<int>(item), x, y, free);
    // The tutorial's item step keeps its own panel state; a plain use closes the panel.
    if (!tutorialStep)
        if (ItemUsePopup* panel = ItemUsePopup::Instance()) panel->Close();
}

void IngameStateManager::OnItemRefused() {
    if (ItemUsePopup* panel = ItemUsePopup::Instance()) panel->CancelItem();
}

// ---- the counters' buttons ----

void IngameStateManager::OnPressCoinButton() {
    // The popup state is read while a popup is displayed; otherwise 0 stands for none and skips
    // the switch.
    const int shown = D::IsDisplayed() ? D::GetNowPopupState() : 0;
    if (shown != 0) {
        bool animating = false;
        switch (shown) {
        case D::POPUP_CONTINUE:
            animating = StepAsideForCoinShop(ComtinuePopup::Instance(), shown, &ComtinuePopup::Close2);
            break;
        case D::POPUP_LEVELINFO:
            animating = StepAsideForCoinShop(LevelInfoPopup::Instance(), shown, &LevelInfoPopup::Close2);
            break;
        case D::POPUP_INGAMEITEMSHOP:
            animating = StepAsideForCoinShop(ItemShopPopup::Instance(), shown, &ItemShopPopup::Close);
            break;
        case D::POPUP_LIFESHOP:
            animating = StepAsideForCoinShop(InGameLifeShopPopup::Instance(), shown, &InGameLifeShopPopup::Close);
            break;
        case D::POPUP_QUESTCONINUE:
            // wired at merge: StepAsideForCoinShop(QuestContinuePopup::Instance(), shown, &QuestContinuePopup::Close2)
            engine::Debug::Log("[Item] the quest warning steps aside for the coin shop once it is in the build");
            break;
        case D::POPUP_PARTYTIME_CONTINUE:
            // wired at merge: StepAsideForCoinShop(PartyTimeContinuePopup::Instance(), shown, &PartyTimeContinuePopup::Close2)
            engine::Debug::Log("[Item] the streak warning steps aside for the coin shop once it is in the build");
            break;
        case D::POPUP_ITEMRECOMMEND:
            animating = StepAsideForCoinShop(InGameItemRecommedPopup::Instance(), shown,
                                             &InGameItemRecommedPopup::Close1);
            break;
        default: break;
        }
        // A popup in the middle of its animation swallows the tap. One that has stepped aside
        // falls through to the starter pack check.
        if (animating) return;
    }
    if (shown != D::POPUP_COINSHOP)
        if (NetworkManager* network = NetworkManager::Instance()) network->CheckStarterPack(1);
}

void IngameStateManager::OnPressLifeButton() {
    // This button works over two popups, the level info and the item recommendation. With no popup
    // or another one on screen the tap is ignored.
    if (!D::IsDisplayed()) return;
    switch (D::GetNowPopupState()) {
    case D::POPUP_LEVELINFO: {
        LevelInfoPopup* popup = LevelInfoPopup::Instance();
        // A popup that is still animating is left alone, so it is neither closed nor queued a
        // second time.
        if (!popup || popup->isTween) return;
        Click();
        popup->Close2();
        D::Add(D::POPUP_LEVELINFO);
        if (FacebookManager* facebook = FacebookManager::Instance()) facebook->SendAppEventLifeShopTracking(12);
        D::Add(D::POPUP_LIFESHOP);
        return;
    }
    case D::POPUP_ITEMRECOMMEND: {
        InGameItemRecommedPopup* popup = InGameItemRecommedPopup::Instance();
        if (!popup || popup->isTween) return;
        Click();
        popup->Close1();
        D::Add(D::POPUP_ITEMRECOMMEND);
        D::Add(D::POPUP_COINSHOP);
        return;
    }
    default: return;
    }
}
