/*
 * Fills and animates the popup that introduces a newly met item. ShowPopup claims the popup state
 * and the blocker, then InitPopup turns the global unlockItem into one index that the picture,
 * name and description arrays share. A coroutine swaps two overlaid stages while the popup is
 * open. An opening with nothing to present and a finished close both end in TweenCompClose, so the
 * player reaches the pre-level popup either way.
 */
#include "lobby/ItemUnLockPopup.h"

#include "core/GameGlobalData.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/GameObject.h"
#include "lobby/StageManager.h"

namespace {

using G = GameGlobalData;

engine::Image* AddPicture(engine::GameObject& parent, std::string name, std::string sprite, engine::Vector2 at,
                          engine::Vector2 size) {
    engine::GameObject* object = PopupLayout::Place(parent, std::move(name), at, size);
    auto* image = object->AddComponent<engine::Image>();
    image->sprite = std::move(sprite);
    // A picture that took raycasts could swallow taps meant for a control beneath it.
    image->raycastTarget = false;
    return image;
}

// The stage map's marker walk refuses the close until it ends.
bool MarkerWalking() {
    // Without a stage map there is no marker to wait for, so the close is allowed.
    const StageManager* stages = StageManager::Existing();
    return stages && stages->isPicMove;
}

} // namespace

void ItemUnLockPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<ItemUnLockPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {600.f, 640.f});
    engine::GameObject& body = *frame.MainBG;
    PopupLayout::AddLocaleText(body, "Title", "Popup_Title_Item_Unlock", {0.f, 260.f}, {500.f, 60.f}, 40);
    // The first stage shows the picture alone in a glow; the second adds a burst behind it.
    engine::GameObject* first = PopupLayout::Place(body, "Effect1", {0.f, 110.f}, {220.f, 220.f});
    AddPicture(*first, "Glow", "fx_item_unlock_1", {0.f, 0.f}, {220.f, 220.f});
    // The picture is set at each opening by InitPopup, which gives both stages the same one.
    popup->img1 = AddPicture(*first, "Item", "", {0.f, 0.f}, {150.f, 150.f});
    engine::GameObject* second = PopupLayout::Place(body, "Effect2", {0.f, 110.f}, {260.f, 260.f});
    AddPicture(*second, "Burst", "fx_item_unlock_2", {0.f, 0.f}, {260.f, 260.f});
    popup->img2 = AddPicture(*second, "Item", "", {0.f, 0.f}, {150.f, 150.f});
    popup->effect1 = first;
    popup->effect2 = second;
    popup->itemName = PopupLayout::AddText(body, "ItemName", "", {0.f, -40.f}, {520.f, 56.f}, 38);
    popup->itemDescription = PopupLayout::AddText(body, "ItemDescription", "", {0.f, -120.f}, {520.f, 100.f}, 28);
    frame.tween->Button1 =
        PopupLayout::AddOKButton(body, {0.f, -240.f}, {240.f, 90.f}, *popup, &ItemUnLockPopup::Close)->gameObject();
    frame.tween->CloseButton = PopupLayout::AddButton(body, "CloseButton", "btn_close", {270.f, 290.f}, {80.f, 80.f},
                                                      *popup, &ItemUnLockPopup::Close)
                                   ->gameObject();
}

// Id 4 gives 2, which is the vertical dart in all three arrays. The consumed value -1 gives -1
// again.
int ItemUnLockPopup::ItemIndex(int unlockItem) {
    if (unlockItem == 2) return 0;
    if (unlockItem >= 3 && unlockItem <= 5) return unlockItem - 2;
    return -1;
}

void ItemUnLockPopup::ShowPopup() {
    // Leaving here, before InitPopup, keeps unlockItem unconsumed when a tween is still running.
    if (isTween) return;
    POPUP_DEFINE::POPUP_STATE(POPUP_DEFINE::POPUP_ITEMUNLOCK);
    ShowBlocker(PopupBlocker::Lobby);
    if (!InitPopup()) {
        // Nothing to present: straight on to the pre-level popup.
        TweenCompClose();
        return;
    }
    BeginShow(POPUP_DEFINE::POPUP_ITEMUNLOCK, PopupBlocker::Lobby, &ItemUnLockPopup::TweenComp);
}

bool ItemUnLockPopup::InitPopup() {
    const int index = ItemIndex(G::unlockItem);
    if (index < 0) return false;
    // Reset only after the index is taken, so the item is presented once. An id without an index
    // returns above and stays in the global as it was.
    G::unlockItem = -1;
    const auto at = static_cast<std::size_t>(index);
    if (const LocaleManager* locale = LocaleManager::Instance()) {
        locale->SetString(itemName.get(), listNameIDs[at]);
        locale->SetString(itemDescription.get(), listDescIDs[at]);
    }
    if (engine::Image* image = img1.get()) image->sprite = itemImage[at];
    if (engine::Image* image = img2.get()) image->sprite = itemImage[at];
    StartCoroutine(ShowAnimmation());
    return true;
}

engine::Routine ItemUnLockPopup::ShowAnimmation() {
    SetActive(effect1, true);
    SetActive(effect2, false);
    // The sound comes 0.3 s after the start and the swap to the second stage 0.7 s later, at 1.0
    // s.
    co_await engine::WaitForSeconds(0.3);
    AudioManager::PlayEffect(SoundCommon::NEW_ITEM, false);
    co_await engine::WaitForSeconds(0.7);
    SetActive(effect1, false);
    SetActive(effect2, true);
}

// Until this runs at the end of the opening tween, Close refuses the buttons.
void ItemUnLockPopup::TweenComp() { isTween = false; }

void ItemUnLockPopup::Close() {
    if (isTween || MarkerWalking()) return;
    BeginClose(&ItemUnLockPopup::TweenCompClose);
}

void ItemUnLockPopup::TweenCompClose() {
    FinishClose();
    // The blocker stays: the pre-level popup is queued and opens over it.
    POPUP_DEFINE::Add(POPUP_DEFINE::POPUP_LEVELINFO);
}
