#pragma once
// The goal slide of the level start (state 24): the level's goals in one of four layouts,
// with a place for the start-booster offer. Opened and closed by SlideManager.
#include <array>
#include <vector>

#include "core/popup/PopupBase.h"
#include "engine/Renderers.h"

struct CollectObject;

namespace engine {
class GameObject;
}

class InGameStartPopup final : public PopupBase<InGameStartPopup> {
public:
    engine::Ref<engine::GameObject> pivotBoosterAD; // where the start-booster offer goes
    engine::Ref<engine::GameObject> Collect_1;      // goal layouts for 1 to 4 goals
    engine::Ref<engine::GameObject> Collect_2;
    engine::Ref<engine::GameObject> Collect_3;
    engine::Ref<engine::GameObject> Collect_4;
    engine::Ref<engine::GameObject> ScoreObj;       // score-goal panel, always hidden
    engine::Ref<engine::Image> col1;
    engine::Ref<engine::Image> col2_1, col2_2;
    engine::Ref<engine::Image> col3_1, col3_2, col3_3;
    engine::Ref<engine::Image> col4_1, col4_2, col4_3, col4_4;
    engine::Ref<engine::Text> colT1;
    engine::Ref<engine::Text> colT2_1, colT2_2;
    engine::Ref<engine::Text> colT3_1, colT3_2, colT3_3;
    engine::Ref<engine::Text> colT4_1, colT4_2, colT4_3, colT4_4;
    engine::Ref<engine::Text> ScoreGoalText;
    bool isColorTile = false;

    // The popup's template, registered under "InGameStartPopup".
    static void BuildTemplate(engine::GameObject& root);
    // Registers the start popups' templates that are not registered yet.
    static void RegisterTemplates();

    void ShowPopup();
    void TweenComp();
    void Close();
    void TweenCompClose();
    // Shows the layout of the list's goals; none without a list or with more than four goals.
    void InitPopup(const std::vector<CollectObject>* list);

private:
    // Layout n's panel, icons and counts.
    struct Layout {
        engine::GameObject* panel = nullptr;
        std::array<engine::Image*, 4> icons{};
        std::array<engine::Text*, 4> counts{};
    };
    Layout LayoutOf(int n) const;
};
