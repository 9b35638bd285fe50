#pragma once
// Popup 6: presents an in-level item the player is about to meet for the first time, before the
// pre-level popup: its picture, name and description with a two-stage reveal and a sound.
// The stage map's item-tutorial check sets GameGlobalData::unlockItem and queues the popup;
// closing it queues the pre-level popup (1).
#include <array>
#include <string>
#include <string_view>

#include "core/popup/PopupBase.h"
#include "engine/Renderers.h"
#include "engine/Routine.h"

class ItemUnLockPopup final : public PopupBase<ItemUnLockPopup> {
public:
    static void BuildTemplate(engine::GameObject& root);

    engine::Ref<engine::Text> itemName;
    engine::Ref<engine::Text> itemDescription;
    engine::Ref<engine::Image> img1;
    engine::Ref<engine::Image> img2;
    // Punch gun (item 2), horizontal dart (3), vertical dart (4), shuffle (5), in that order.
    std::array<std::string, 4> itemImage{"item_punch_gun", "item_dart_hor", "item_dart_ver", "item_shuffle"};
    engine::Ref<engine::GameObject> effect1;
    engine::Ref<engine::GameObject> effect2;
    std::array<std::string, 4> listNameIDs{"Item_Name_PunchGun", "Item_Name_DartHor", "Item_Name_DartVer",
                                           "Item_Name_Shuffle"};
    std::array<std::string, 4> listDescIDs{"Item_Desc_PunchGun", "Item_Desc_DartHor", "Item_Desc_DartVer",
                                           "Item_Desc_Shuffle"};

    // The picture index of an item id (2 -> 0, 3..5 -> id - 2); -1 for any other id.
    static int ItemIndex(int unlockItem);

    void ShowPopup();
    // Fills the popup for GameGlobalData::unlockItem and consumes it; false when there is no
    // item to present.
    bool InitPopup();
    engine::Routine ShowAnimmation();
    void TweenComp();
    // The close button and the back key; refused while the map's marker walks.
    void Close();
    void TweenCompClose();
};
