#pragma once
// Popup 66: the treasure level's quit confirmation (index_ 0: continue or give up) and its
// coin-continue layout (any other index_: buy one continue with coins or give up).
#include "core/popup/PopupBase.h"
#include "events/TreasureBallRow.h"

namespace engine {
class GameObject;
class Text;
} // namespace engine

class TreasureContinuePopup final : public PopupBase<TreasureContinuePopup> {
public:
    static constexpr int kContinueItem = 1;

    TreasureBallRow balls;
    engine::Ref<engine::GameObject> continuObj;     // the quit layout
    engine::Ref<engine::GameObject> continuCoinObj; // the coin-continue layout
    int index_ = 0;
    engine::Ref<engine::Text> txtContinueCoin;

    static void BuildTemplate(engine::GameObject& root);

    void ShowPopup();
    // Give up: the quit layout leaves to the treasure map, the coin layout fails the level.
    void Close();
    // Back to the level.
    void ContinueButton();
    void BuyContinueButton();
    // The item purchase's reply: closes whatever animation runs.
    void Close3();

protected:
    void OnPopupAwake() override;

private:
    void CloseToLevel();
    void TweenComp();
    void TweenCompClose();
    void TweenCompCloseToLevel();
    void TweenCompClose3();
};
