#pragma once
// Popup 54: a treasure level is failed. It shows the road up to the failed ball and counts
// the consecutive fails of that ball (lastFailedLevel_Treasure / lastFailedCount_Treasure),
// once per popup object: every attempt loads the play scene again, so each adds at most one.
// Close and retry both go back to the treasure map, where a ball is started again.
#include <string>

#include "core/popup/PopupBase.h"
#include "events/TreasureBallRow.h"

namespace engine {
class GameObject;
class Text;
} // namespace engine

class LevelTreasureFailPopup final : public PopupBase<LevelTreasureFailPopup> {
public:
    engine::Ref<engine::Text> levelText;
    std::string strID_Level = "Popup_Title_Treasure_Level_Fail"; // a format with "{0}" for the level
    bool counted = false; // this popup object has added one to the fail count
    TreasureBallRow balls;

    static void BuildTemplate(engine::GameObject& root);

    void ShowPopup();
    // The close button and the back key: back to the treasure map.
    void Close();
    void RetryButton();
    // A close that stays in the level.
    void Close1();

private:
    void CountFail();
    void TweenComp();
    void TweenCompClose();
    void TweenCompClose1();
};
