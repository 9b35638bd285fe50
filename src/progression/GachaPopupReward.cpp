// The gacha's reward page: its build from the draw, the capsule taps and their timed routines,
// the pooled effects. Bodies come with the capsule views.
#include "progression/GachaPopup.h"

void GachaPopup::InitRewardPage(int) {}
void GachaPopup::ClickCapculeBall(int) {}
engine::Routine GachaPopup::ShowNormalBallIdle() { co_return; }
engine::Routine GachaPopup::ShowGoldBallIdle() { co_return; }
engine::Routine GachaPopup::ShowNormalCapsuleOpenAni() { co_return; }
engine::Routine GachaPopup::ShowGoldCapsuleOpenAni(int) { co_return; }
void GachaPopup::SpawnBackgroundIdleFX(engine::GameObject&, float, float) {}
bool GachaPopup::IsFirstCostumeMax() const { return false; }
void GachaPopup::SetFirstCostumeMax() {}
void GachaPopup::SetCostumeReward(engine::Image*, engine::Text*, engine::Text*, engine::Image*, int, int) {}
void GachaPopup::SetItemIconReward(engine::Image*, engine::Text*, int, int) {}
