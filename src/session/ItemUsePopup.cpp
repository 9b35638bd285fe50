/*
 * Builds and runs the strip that covers the item bar while a picked item waits for its target
 * cell. Build lays out the hierarchy once and leaves the Switch child off. ShowPopup refreshes the
 * counts from the player's item list, picks the large picture and turns Switch on; Close calls the
 * board and turns it off again. Parallel arrays hold the parts, indexed by the slot that SlotOf
 * finds for an item id. CanClose is meant to be asked before a tap closes the panel, because its
 * first answer after an opening is a refusal.
 */
#include "session/ItemUsePopup.h"

#include <string>

#include "board/IngameMapManager.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/popup/PopupLayout.h"
#include "engine/GameObject.h"
#include "engine/UIControls.h"
#include "server/NetworkManager.h"
#include "session/IngameStateManager.h"

namespace {

using engine::GameObject;
using engine::Vector2;

engine::Image* AddImage(GameObject& parent, std::string name, std::string sprite, Vector2 position, Vector2 size) {
    auto* image = PopupLayout::Place(parent, std::move(name), position, size)->AddComponent<engine::Image>();
    image->sprite = std::move(sprite);
    return image;
}

// The pictures of items 2, 3, 4, 5 and 15.
constexpr const char* kItemSprites[ItemUsePopup::kSlots] = {"item_punch_gun", "item_dart_hor", "item_dart_ver",
                                                            "item_shuffle", "item_scissors"};
// What each item does, under its picture.
constexpr const char* kItemHints[ItemUsePopup::kSlots] = {
    "Tap a block to smash it", "Tap a block to clear its row", "Tap a block to clear its column",
    "Tap the board to shuffle it", "Tap a block to cut it"};

// Gives null when there is no network manager, so BotUIInit has to test the result before it reads
// the item list.
const UserInfo_Jons* Player() {
    const NetworkManager* network = NetworkManager::Instance();
    return network ? network->userInfo() : nullptr;
}

} // namespace

ItemUsePopup* ItemUsePopup::Build(GameObject& parent) {
    GameObject* root = GameObject::CreateUI("ItemUsePopup", &parent);
    engine::RectData& rootRect = root->transform().rectData();
    rootRect.anchorMin = {0.f, 0.f};
    rootRect.anchorMax = {1.f, 1.f};
    rootRect.sizeDelta = {0.f, 0.f};
    auto* popup = root->AddComponent<ItemUsePopup>();

    // Over the item bar at the bottom; the board above it stays free for the tap.
    GameObject* panelSwitch = GameObject::CreateUI("Switch", root);
    engine::RectData& switchRect = panelSwitch->transform().rectData();
    // Stretched along the bottom edge: a width delta of 0 means the parent's full width, and the
    // pivot on the lower edge makes the 250 units of height grow upwards.
    switchRect.anchorMin = {0.f, 0.f};
    switchRect.anchorMax = {1.f, 0.f};
    switchRect.pivot = {0.5f, 0.f};
    switchRect.sizeDelta = {0.f, 250.f};
    popup->Switch = panelSwitch;

    // The zero size works because the anchors set next stretch the body over the whole strip.
    engine::Image* body = AddImage(*panelSwitch, "Main", "item_use_bg", {}, {0.f, 0.f});
    engine::RectData& bodyRect = body->transform().rectData();
    bodyRect.anchorMin = {0.f, 0.f};
    bodyRect.anchorMax = {1.f, 1.f};
    bodyRect.sizeDelta = {0.f, 0.f};
    popup->Main = body->gameObject();

    // The picked item, large on the left with its hint.
    for (int i = 0; i < kSlots; ++i) {
        engine::Image* picture = AddImage(*body->gameObject(), "ItemObj" + std::to_string(i + 1), kItemSprites[i],
                                          {-250.f, 40.f}, {150.f, 150.f});
        // Keeps the large picture from catching touches, which then reach the body behind it.
        picture->raycastTarget = false;
        PopupLayout::AddText(*picture->gameObject(), "Hint", kItemHints[i], {330.f, 30.f}, {480.f, 60.f}, 30);
        picture->gameObject()->SetActive(false);
        popup->itemObj[static_cast<std::size_t>(i)] = picture->gameObject();
    }
    PopupLayout::AddText(*body->gameObject(), "Text_Cancel", "Tap here to put it back", {80.f, 10.f}, {480.f, 40.f}, 22);

    // The five items in a row along the bottom, with their counts: centred under the cancel
    // line, so that the last one's badge stays on the panel.
    for (int i = 0; i < kSlots; ++i) {
        const auto s = static_cast<std::size_t>(i);
        // Steps of 90 around the middle slot, i = 2, which stands at x = 80: the centres are −100,
        // −10, 80, 170 and 260. The badge offset of 28 puts the last badge at 288, so a wider step
        // pushes it towards the panel's edge first.
        GameObject* slot = AddImage(*body->gameObject(), "Item" + std::to_string(i + 1) + "Pos", kItemSprites[i],
                                    {80.f + 90.f * static_cast<float>(i - kSlots / 2), -60.f}, {74.f, 74.f})
                               ->gameObject();
        popup->ItemPos[s] = slot;
        engine::Image* badge = AddImage(*slot, "CntObject", "badge", {28.f, -28.f}, {36.f, 36.f});
        popup->ItemCntObject[s] = badge->gameObject();
        popup->ItemText[s] = PopupLayout::AddText(*badge->gameObject(), "Text", "0", {}, {36.f, 30.f}, 20);
        engine::Image* add = AddImage(*slot, "AddObject", "btn_add", {28.f, -28.f}, {36.f, 36.f});
        // The count badge and the buy-more mark share one spot, so at most one of them may be on.
        // BotUIInit switches them in opposition, and ShowPopup hides both under a free mark.
        add->gameObject()->SetActive(false);
        popup->ItemAddObject[s] = add->gameObject();
        engine::Image* free = AddImage(*slot, "FreeObject", "badge_free", {24.f, 30.f}, {56.f, 28.f});
        PopupLayout::AddText(*free->gameObject(), "Text", "Free", {}, {56.f, 28.f}, 16);
        free->gameObject()->SetActive(false);
        popup->FreeItemObject[s] = free->gameObject();
    }
    // Hides Switch and not the root: the component lives on the root, and IsOpen needs it active
    // and enabled.
    panelSwitch->SetActive(false);
    return popup;
}

int ItemUsePopup::SlotOf(int itemIdx) {
    for (int i = 0; i < kSlots; ++i)
        if (kSlotItems[static_cast<std::size_t>(i)] == itemIdx) return i;
    return -1;
}

// A missing Switch counts as closed, and so does a disabled component whose Switch is still on.
bool ItemUsePopup::IsOpen() const {
    const GameObject* root = Switch.get();
    return isActiveAndEnabled() && root && root->activeSelf();
}

void ItemUsePopup::ShowPopup(int itemIdx, bool isFree) {
    if (isTween) return;
    // Must run before the free mark is set: it fills the badges from the owned counts, and the
    // block below then overrides one slot. The other way round, BotUIInit would bring a badge back
    // beside the free mark.
    InitPopup(itemIdx);
    isTween = true;
    SetActive(Switch, true);
    isShowPopupStart = true;
    // Wipes the mark of an earlier opening, since BotUIInit does not touch the free marks.
    for (const auto& mark : FreeItemObject) SetActive(mark, false);
    // Item 15 is never a tutorial's gift.
    if (isFree && itemIdx >= 2 && itemIdx <= 5) {
        // The range test guarantees a slot, as ids 2 to 5 map to slots 0 to 3 (item 4 gives slot
        // 2). The −1 of an unknown id would turn into a huge index in this cast.
        const auto s = static_cast<std::size_t>(SlotOf(itemIdx));
        SetActive(FreeItemObject[s], true);
        SetActive(ItemCntObject[s], false);
        SetActive(ItemAddObject[s], false);
    }
    // The panel shows at once, without an animation.
    isTween = false;
}

// The counts are refreshed even for an id without a slot; the pictures then keep their last state.
void ItemUsePopup::InitPopup(int itemIdx) {
    BotUIInit();
    const int picked = SlotOf(itemIdx);
    if (picked < 0) return;
    for (int i = 0; i < kSlots; ++i) SetActive(itemObj[static_cast<std::size_t>(i)], i == picked);
}

void ItemUsePopup::BotUIInit() {
    const UserInfo_Jons* user = Player();
    if (!user) return;
    for (const MyItem_Json& owned : user->myItemList) {
        const int slot = SlotOf(owned.iid);
        if (slot < 0) continue;
        const auto s = static_cast<std::size_t>(slot);
        // Zero or less counts as none: 3 owned shows the badge with "3", while 0 hides the badge
        // and shows the buy-more mark.
        const bool none = owned.item_cnt <= 0;
        SetActive(ItemCntObject[s], !none);
        SetActive(ItemAddObject[s], none);
        if (!none)
            if (engine::Text* count = ItemText[s].get()) count->text = std::to_string(owned.item_cnt);
    }
}

bool ItemUsePopup::CanClose() {
    if (isShowPopupStart) {
        isShowPopupStart = false;
        return false;
    }
    return true;
}

void ItemUsePopup::CancelItem() {
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    // Close leaves the session's selection as it is, so giving the item up has to drop it here.
    if (IngameStateManager* session = IngameStateManager::Instance()) session->RemoveSelectedItem();
    Close();
}

void ItemUsePopup::Close() {
    if (isTween) return;
    // Without a map this step is skipped, but the panel still closes.
    if (IngameMapManager* map = IngameMapManager::Instance()) map->SetBlocksOrderOriginal();
    TweenCompClose();
}

void ItemUsePopup::TweenComp() { isTween = false; }

void ItemUsePopup::TweenCompClose() {
    isTween = false;
    SetActive(Switch, false);
}
