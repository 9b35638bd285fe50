// The lobby's feature buttons: quests, gacha, closet, event sale, fan page, cross promotion and
// the gift-card challenge.
#include "lobby/Lobby.h"

void Lobby::ClickGachButton() {}
void Lobby::ClickCostumeButton() {}
void Lobby::OnEventSaleRemainTimeChange(int) {}
void Lobby::OnClickEventSaleButton() {}
void Lobby::OnClickFanPageButton() {}
void Lobby::ClickCrossPromotion() {}
void Lobby::OnAWSChallengeClick() {}
void Lobby::AwsChallengeOnStart() {}
void Lobby::CheckAWSChallenge() {}
void Lobby::SetupChallengeButton() {}
void Lobby::SetupShowChallengePopup() {}
bool Lobby::IsAWSChallengeON() const { return false; }
void Lobby::GetChallengeRewardURL(MOMENT_TYPE) {}
void Lobby::SetDailyButton(bool) {}
std::string Lobby::FanPageUrl() { return {}; }
