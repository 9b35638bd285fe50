// The quest board's reward and extra-box sequences. Placeholder bodies: the sequences
// themselves come with the quest commands.
#include "progression/QuestPopup.h"

#include "engine/Debug.h"

void QuestPopup::showClaimAnimation() {
    // lands with "Quests and the daily mission"
    engine::Debug::Log("[QuestPopup] showClaimAnimation is not in this build yet");
    isTween = false;
    InitPopup();
}

engine::Routine QuestPopup::ShowRewardAni() { co_return; }

void QuestPopup::ExtraClaimButton() {
    // lands with "Quests and the daily mission"
    engine::Debug::Log("[QuestPopup] ExtraClaimButton is not in this build yet");
}

void QuestPopup::showExtraAnimation() {}

void QuestPopup::SetExtraRewardView(int) {}

engine::Routine QuestPopup::ExtraRewardRoutine() { co_return; }

void QuestPopup::CloseExtraAni() {
    // lands with "Quests and the daily mission"
    engine::Debug::Log("[QuestPopup] CloseExtraAni is not in this build yet");
}

int QuestPopup::FlyingGoodsCount(int difference) {
    const int n = static_cast<int>(static_cast<float>(difference) * 0.1f);
    return n < 2 ? 1 : n;
}
