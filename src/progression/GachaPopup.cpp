#include "progression/GachaPopup.h"

#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/Debug.h"

void GachaPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<GachaPopup>();
    PopupLayout::BuildFrame(root, *popup, {680.f, 1080.f});
}

void GachaPopup::ShowPopup() {
    BeginShow(POPUP_DEFINE::POPUP_GACHA, PopupBlocker::Lobby, &GachaPopup::TweenComp);
}
void GachaPopup::InitFreePremiumGachaPage() {}
void GachaPopup::Close() { BeginClose(&GachaPopup::TweenCompClose); }
void GachaPopup::OnClickFreeButton() {}
void GachaPopup::OnClickCoinButton() {}
void GachaPopup::GachaMoreBuntton(int) {}
void GachaPopup::CloseRewardObject() {}
void GachaPopup::CloseFreePremiumGachaRewardObject() {}
void GachaPopup::OnClickClosetButton() {}
void GachaPopup::PlayGame() {}
void GachaPopup::ClickShowCostumePopup(int) {}
void GachaPopup::OnClickInfoButton() {}
void GachaPopup::CloseInfo() {}
void GachaPopup::OnClickFreeGachaInfo() {}
void GachaPopup::OnClickCoinGachaInfo() {}
void GachaPopup::ClickTutorialButtonForLastTutorial() {}
void GachaPopup::OnClickCostumeButton() {}
void GachaPopup::InitPopup() {}
void GachaPopup::TweenComp() { isTween = false; }
void GachaPopup::ShowInfoAnimation() {}
void GachaPopup::TweenCompClose() {
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
}
void GachaPopup::SuccessFreeGacha() {}
void GachaPopup::SuccessCoinGacha() {}
void GachaPopup::FailGacha() {}
void GachaPopup::InitResultReward(int) {}
void GachaPopup::SetButton(bool) {}
std::string GachaPopup::RemainSaleTimeCal(int) { return {}; }
engine::Routine GachaPopup::ResetGachaFree() { co_return; }
void GachaPopup::Update() {}
void GachaPopup::SendDraw(GachaType, int, bool) {}
void GachaPopup::SendCoinDraw(int) {}
void GachaPopup::ToCoinShop() {}
