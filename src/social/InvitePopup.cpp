/*
 * Supplies the settings that make the shared friend picker an invite popup, once for the lobby and
 * once for a level. InviteSettings fills the common part, and each Settings function adds its own
 * blocker and its handling of the list when the reply comes.
 */
#include "social/InvitePopup.h"

#include "core/GameConstant.h"
#include "core/popup/POPUP_DEFINE.h"
#include "social/FriendPickerItems.h"

namespace {

// Fields not set here or by the caller keep the struct's defaults, such as no send animation.
FriendPickerSettings InviteSettings() {
    FriendPickerSettings s;
    s.popupID = POPUP_DEFINE::POPUP_INVITE;
    s.friends = FriendPickerSettings::FriendList::Invitable;
    s.rowType = 0;
    s.rowTemplate = InviteListItem::kTemplate;
    s.selectAllWaitsForNetwork = true;
    s.afterRequest = FriendPickerSettings::AfterRequest::Close;
    s.sendType = GameConstant::FB_SENDTYPE_INVITE;
    s.titleKey = InvitePopup::strID_Title;
    s.messageKey = InvitePopup::strID_Message;
    s.lobbyPlace = "InviteButton_Lobby";
    s.inGamePlace = "InviteButton_InGame";
    return s;
}

} // namespace

const FriendPickerSettings& InvitePopup::Settings() {
    // Built once and kept for the whole run, because FriendPicker stores a pointer to its
    // settings, not a copy.
    static const FriendPickerSettings settings = [] {
        FriendPickerSettings s = InviteSettings();
        s.blocker = PopupBlocker::Lobby;   // the lobby's, only while the lobby runs
        s.emptyWhenReplyArrives = false;
        s.lobbyViewCount = GameConstant::POPUP_INVITE_FRIENDS;
        return s;
    }();
    return settings;
}

const FriendPickerSettings& InGameInvitePopup::Settings() {
    static const FriendPickerSettings settings = [] {
        FriendPickerSettings s = InviteSettings();
        s.blocker = PopupBlocker::Scene;
        s.emptyWhenReplyArrives = true;
        return s;
    }();
    return settings;
}
