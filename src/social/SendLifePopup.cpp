/*
 * Supplies the one settings record the shared friend picker works from when a life is gifted:
 * whose friends are listed, which row is built and what follows once the request is out.
 */
#include "social/SendLifePopup.h"

#include "core/GameConstant.h"
#include "core/popup/POPUP_DEFINE.h"
#include "social/FriendPickerItems.h"

const FriendPickerSettings& SendLifePopup::Settings() {
    // The lambda runs on the first call only; later calls get a reference to the same object.
    static const FriendPickerSettings settings = [] {
        FriendPickerSettings s;
        s.popupID = POPUP_DEFINE::POPUP_SENDLIFE;
        s.blocker = PopupBlocker::Lobby;
        s.friends = FriendPickerSettings::FriendList::Game;
        s.rowType = 0;
        s.rowTemplate = SendLifeItem::kTemplate;
        s.emptyWhenReplyArrives = false;   // the opening has emptied everything
        s.selectAllWaitsForNetwork = true;
        s.permissionHidesList = false;
        s.afterRequest = FriendPickerSettings::AfterRequest::Close;
        s.sendType = GameConstant::FB_SENDTYPE_SEND_LIFE;
        s.titleKey = strID_Title;
        s.messageKey = strID_Message;
        s.lobbyPlace = "SendLifePopup";
        s.inGamePlace = "SendLifePopup";
        s.lobbyViewCount = GameConstant::POPUP_LIFE_SEND;
        return s;
    }();
    return settings;
}
