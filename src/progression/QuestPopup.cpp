#include "progression/QuestPopup.h"

#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/Debug.h"

bool QuestPopup::IsObstacleKind(int goalKind) {
    switch (goalKind) {
    case 28: case 29: case 30: case 34: case 35: case 36: case 37: case 47: case 48: case 51: case 54: case 55:
        return true;
    default:
        return false;
    }
}

void QuestPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<QuestPopup>();
    PopupLayout::BuildFrame(root, *popup, {660.f, 1000.f});
}

void QuestPopup::ShowPopup() { BeginShow(POPUP_DEFINE::POPUP_QUEST, PopupBlocker::Lobby, &QuestPopup::TweenComp); }
void QuestPopup::InitPopup() {}
void QuestPopup::GoButton(int) {}
void QuestPopup::CancleQuestClick(int) {}
void QuestPopup::CancleQuestRewardAdClick(int) {}
void QuestPopup::ShowADVideo() {}
void QuestPopup::Close() { BeginClose(&QuestPopup::TweenCompClose); }
void QuestPopup::Close1() { BeginClose(&QuestPopup::TweenCompClose); }
void QuestPopup::GetMedal(bool) {}
void QuestPopup::FindGoalLevel(int) {}
bool QuestPopup::CheckGoal(int, int) { return false; }
void QuestPopup::GotoNowLevel() {}
void QuestPopup::SetQuestTutorial(int idx) { questTutorialIdx = idx; }
void QuestPopup::RewardVideoResult(bool) {}
void QuestPopup::CallBackNetworkAdView() { InitPopup(); }
void QuestPopup::ActionCancelQuest() { InitPopup(); }
void QuestPopup::OnQuestCommandFailed() { isTween = false; }
void QuestPopup::Update() {}
void QuestPopup::OnDestroy() {}
void QuestPopup::TweenComp() { isTween = false; }
void QuestPopup::TweenCompClose() {
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
}
bool QuestPopup::DoubleOfferOpen(const QuestInfo_Json&) const { return false; }
void QuestPopup::SendClaim(bool) {}
std::function<void()> QuestPopup::FailureCallback() { return {}; }
void QuestPopup::SubscribeAdResult() {}
void QuestPopup::BuildSlot(int, const QuestInfo_Json&, int) {}
void QuestPopup::ResetViews() {}
void QuestPopup::HideForLevel() {}
engine::Routine QuestPopup::GaugeRoutine(int, float) { co_return; }
engine::Routine QuestPopup::ShowNewMarkLater(int) { co_return; }
void QuestPopup::StartFinger() {}
void QuestPopup::StopFinger() {}
void QuestPopup::SubscribeSounds() {}
void QuestPopup::UnsubscribeSounds() {}
int QuestPopup::levelReached() const { return 0; }
