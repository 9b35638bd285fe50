#pragma once
// The layouts of the two loss warnings (37, 97): what would be lost, and below it the three
// ways on: give up on the left, continue for coins or keep going on the right.
namespace engine {
class GameObject;
}
class QuestContinuePopup;
class PartyTimeContinuePopup;

class LossWarningLayout {
public:
    static void BuildQuest(engine::GameObject& root, QuestContinuePopup& popup);
    static void BuildPartyTime(engine::GameObject& root, PartyTimeContinuePopup& popup);
};
