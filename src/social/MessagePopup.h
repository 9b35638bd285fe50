#pragma once
// The lobby's inbox (popup 10). The lobby opens it from its inbox button and its dispatcher;
// the lobby's life shop queues it.
#include "social/MessageBoxPopup.h"

class MessagePopup final : public MessageBoxPopup<MessagePopup> {
protected:
    PopupBlocker Blocker() const override { return PopupBlocker::Lobby; }
    void OnOpenLoggedIn() override;
    // Empties the run's inbox (the badge goes with it) and sends the login funnel's events.
    void OnOpenLoggedOut() override;
    // Only in a privacy-law country, and until accepted (the lobby keeps the acceptance).
    bool NeedsPolicyNotice() const override;
    bool IsPolicyAccepted() const override;
    void SavePolicyAccepted() override;
    // A rewarded share or no network closes the lobby inbox; other results leave it open.
    bool ClosesAfterShare(SharingResult result) const override;
};
