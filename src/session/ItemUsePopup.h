#pragma once
// The item-use panel of the play scene: open while an in-level item waits for its cell. It
// shows the picked item and the owned counts of the five in-level items (a buy-more mark
// where none is left, the free mark for the tutorial's item). A scene component switched on
// and off by its root, not a queued popup: the popup state and the queue are left alone.
#include <array>

#include "core/Singleton.h"
#include "engine/Renderers.h"

namespace engine {
class GameObject;
}

class ItemUsePopup : public Singleton<ItemUsePopup> {
public:
    static constexpr int kSlots = 5; // items 2, 3, 4, 5 and 15
    static constexpr std::array<int, kSlots> kSlotItems = {2, 3, 4, 5, 15};

    engine::Ref<engine::GameObject> Switch; // active while the panel is open
    engine::Ref<engine::GameObject> Main;
    bool isTween = false;
    // The picture of the picked item, by slot.
    std::array<engine::Ref<engine::GameObject>, kSlots> itemObj;
    std::array<engine::Ref<engine::GameObject>, kSlots> ItemCntObject; // owned-count badges
    std::array<engine::Ref<engine::GameObject>, kSlots> ItemAddObject; // buy-more marks, at none owned
    std::array<engine::Ref<engine::Text>, kSlots> ItemText;
    std::array<engine::Ref<engine::GameObject>, kSlots> FreeItemObject; // the tutorial's free mark
    std::array<engine::Ref<engine::GameObject>, kSlots> ItemPos;
    // Just opened: the release of the button press that opened it must not close it.
    bool isShowPopupStart = false;

    // Builds the panel under `parent` (the HUD's canvas) and its component.
    static ItemUsePopup* Build(engine::GameObject& parent);
    // The slot of an item id, −1 for one the panel does not show.
    static int SlotOf(int itemIdx);

    void ShowPopup(int itemIdx, bool isFree);
    void InitPopup(int itemIdx);
    // The owned counts: a badge with the count, or the buy-more mark at none.
    void BotUIInit();
    // False once, right after opening; true after that.
    bool CanClose();
    // The player gives the item up: click, no item selected, panel closed.
    void CancelItem();
    void Close();
    void TweenComp();
    void TweenCompClose();

    bool IsOpen() const;
};
