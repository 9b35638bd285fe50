/*
 * Builds the framed notice popup and stores the callback its opener passes; each opening replaces
 * the callback kept from the one before.
 */
#include "events/LeagueNoticePopup.h"

#include "core/popup/PopupLayout.h"

void LeagueNoticePopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<LeagueNoticePopup>();
    PopupLayout::BuildFrame(root, *popup, {600.f, 480.f});
}

void LeagueNoticePopup::ShowPopup(std::function<void()> onClose) { OnCloseHandler = std::move(onClose); }
void LeagueNoticePopup::OnClickOK() { Close(); }
void LeagueNoticePopup::Close() {}
void LeagueNoticePopup::TweenComp() { isTween = false; }
void LeagueNoticePopup::TweenCompClose() {}
