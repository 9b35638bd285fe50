/*
 * Supplies the settings that make the shared friend picker an ask-for-a-life popup. AskSettings
 * fills what the lobby and the level popup have in common; each Settings method adds its own
 * blocker and wait indicator.
 */
#include "social/AskLifePopup.h"

#include "core/GameConstant.h"
#include "core/popup/POPUP_DEFINE.h"
#include "social/FriendPickerItems.h"

namespace {

// Returned by value, so a change one popup makes to its copy does not reach the other.
FriendPickerSettings AskSettings() {
    FriendPickerSettings s;
    s.popupID = POPUP_DEFINE::POPUP_ASKLIFE;
    s.friends = FriendPickerSettings::FriendList::Game;
    s.rowType = 1;
    s.rowTemplate = InviteListItem::kTemplate;
    s.emptyWhenReplyArrives = true;
    s.hasButtonAni = true;
    s.testReachabilityAtSend = true;
    s.afterRequest = FriendPickerSettings::AfterRequest::RemoveAsked;
    s.sendType = GameConstant::FB_SENDTYPE_REQUEST_LIFE;
    s.titleKey = AskLifePopup::strID_Title;
    s.messageKey = AskLifePopup::strID_Message;
    s.lobbyPlace = "AskLife_Lobby";
    s.inGamePlace = "AskLife_InGame";
    return s;
}

} // namespace

const FriendPickerSettings& AskLifePopup::Settings() {
    // Built on the first call and kept for the run, so the returned reference stays valid.
    static const FriendPickerSettings settings = [] {
        FriendPickerSettings s = AskSettings();
        s.blocker = PopupBlocker::Lobby;
        s.networkWaitAtSend = true;
        return s;
    }();
    return settings;
}

// The play scene's twin: its own blocker, no wait indicator while the dialog is open.
const FriendPickerSettings& InGameAskLifePopup::Settings() {
    // The dialog's title and message keys still come from AskLifePopup.
    static const FriendPickerSettings settings = [] {
        FriendPickerSettings s = AskSettings();
        s.blocker = PopupBlocker::Scene;
        s.networkWaitAtSend = false;
        return s;
    }();
    return settings;
}
