#pragma once
// Popup 55: the preview of a treasure box in the lobby. It shows the rewards of one box of
// the box reward table, placed by how many rewards the box holds, and the box's picture.
// Its start button goes on to the start popup of the current ball (51); its close button and
// the back key close it.
//
// The popup reads the reward table when it fills and keeps no copy of it.
#include <array>
#include <string>

#include "core/popup/PopupBase.h"
#include "engine/Math.h"
#include "engine/Renderers.h"

class TreasureRewardInfoPopup final : public PopupBase<TreasureRewardInfoPopup> {
public:
    static constexpr int kSlots = 5;

    // The five reward slots: object, icon, amount.
    std::array<engine::Ref<engine::GameObject>, kSlots> Objx;
    std::array<engine::Ref<engine::Image>, kSlots> ObjImg;
    std::array<engine::Ref<engine::Text>, kSlots> ObjText;

    // The box previewed: 0 the box after ball 5, any other value the box of level 10. Set by
    // the box tap on the map, and by the lobby on the map's first entry in a run.
    int showIndex = 2;

    // The two box pictures (0 the level-5 box, 1 the level-10 box) and the images showing one.
    std::array<std::string, 2> ItemImages{"treasure_box_gold", "treasure_box_silver"};
    engine::Ref<engine::Image> itemImage1;
    engine::Ref<engine::Image> itemImage2;
    engine::Ref<engine::GameObject> ItemShowFx1;
    engine::Ref<engine::GameObject> ItemShowFx2;

    static void BuildTemplate(engine::GameObject& root);

    // Opens and fills; ignored while an animation runs.
    void ShowPopup();
    // Fills the slots and the box picture from the reward table.
    void InitPopup();
    // The sprite of a reward type (the treasure reward icon table); empty for a type outside it.
    static std::string getIconImage(int idx);
    // The start button: the current ball's start popup is queued and this popup closes.
    void StartClose();
    // The close button and the back key.
    void Close();
    void TweenComp();
    void TweenCompClose();

    // Where slot `slot` of a box of `count` rewards stands, and which reward (1 to count) it
    // shows; reward 0 for a slot the layout leaves empty.
    struct SlotPlace {
        int reward = 0;
        engine::Vector2 position{};
    };
    static SlotPlace PlaceOf(int count, int slot);
    // The amount as this popup writes it: minutes for the timed kinds (11, 13), else "x" + amount.
    static std::string AmountText(int rewardType, int amount);
};
