#pragma once
// Popup 53: a treasure level is cleared. It shows the five-ball road with the cleared ball
// and, on the fifth ball, the opened box's effect. Its close waits while the clear's result is
// still being posted (NetworkManager::isSuceesTreasureResult). On the box levels (5 and 10)
// the close hands over to the box reward popup, which ends with Close1; every other close
// leaves the play scene for the treasure map, through the share prompt when one is due.
#include <string>

#include "core/popup/PopupBase.h"
#include "engine/Routine.h"
#include "events/TreasureBallRow.h"

namespace engine {
class GameObject;
class Text;
} // namespace engine

class LevelTreasureClearPopup final : public PopupBase<LevelTreasureClearPopup> {
public:
    // The fifth ball's effect comes this long after the popup opens.
    static constexpr double kClear5EffectDelay = 1.5;

    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Text> socreText; // the design's score text; nothing writes it
    std::string strID_Level = "Popup_Title_Treasure_Level_Clear"; // a format with "{0}" for the level
    engine::Ref<engine::GameObject> clear5ObjectEffect;
    engine::Ref<engine::GameObject> clear5ObjectIdle;
    TreasureBallRow balls;

    static void BuildTemplate(engine::GameObject& root);

    void ShowPopup();
    // The close button and the back key.
    void Close();
    // The close the box reward popup uses once it is done.
    void Close1();

private:
    void InitPopup();
    engine::Routine ShowClear5Effect();
    void TweenComp();
    void TweenCompClose();
    void CheckSuccessShare();
};
