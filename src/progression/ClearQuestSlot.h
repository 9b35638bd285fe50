#pragma once
// One quest row of the level clear popup: the goal icon, the progress text and a gauge that
// fills to the quest's new progress, with a mark once the quest is complete. The clear popup
// makes one row (template "QuestSlotItem") for each quest the level advanced, fills it with
// SetSlot and starts the fill with SetAnimation.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Renderers.h"

class ClearQuestSlot : public engine::Component {
public:
    static constexpr const char* kTemplateName = "QuestSlotItem";
    // After SetAnimation: the gauge starts to move, takes its time, and the mark shows.
    static constexpr double kFillDelay = 0.5;
    static constexpr float kFillSeconds = 1.f;
    static constexpr double kCompleteDelay = 1.5;

    engine::Ref<engine::Image> iconImage;
    engine::Ref<engine::Text> questGoalProcessText;
    engine::Ref<engine::Image> questSlideImage; // a filled image: the gauge, 0..1
    engine::Ref<engine::GameObject> CompleteAni;
    float guageValue = 0.f; // where the gauge fills to: the ratio capped at 1

    // Quest idx of NetworkManager::questInfoList; a row without that quest stays empty and
    // logs it.
    void SetSlot(int idx);
    // The fill and the mark, on timers that end with the row.
    void SetAnimation();

    // The row's look; registered once under kTemplateName.
    static void BuildTemplate(engine::GameObject& root);
    static void RegisterTemplate();
};
