#pragma once
// The play scene's inbox (popup 10), shown by the level session's popup pump; the in-level
// life shop queues it. It acts as the lobby's, but keeps the rows for a logged-out player,
// sends no share-funnel steps, shows the privacy notice in every country until accepted,
// and closes after any share result.
#include "social/MessageBoxPopup.h"

class InGameMessagePopup final : public MessageBoxPopup<InGameMessagePopup> {
public:
    // "PPAgree" read and set here, where the lobby's inbox asks the lobby.
    bool IsAcceptedGDPR() const;
    void SaveAceptedPP();

protected:
    PopupBlocker Blocker() const override { return PopupBlocker::Scene; }
    void OnOpenLoggedIn() override;
    void OnOpenLoggedOut() override;
    bool NeedsPolicyNotice() const override { return !IsAcceptedGDPR(); }
    bool IsPolicyAccepted() const override { return IsAcceptedGDPR(); }
    void SavePolicyAccepted() override { SaveAceptedPP(); }
    bool ClosesAfterShare(SharingResult) const override { return true; }
};
