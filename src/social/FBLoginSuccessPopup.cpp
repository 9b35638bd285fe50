/*
 * Builds and runs a message popup with a single OK button that confirms a login. Showing it also
 * marks the league data as outdated, when the network manager has a league. The button closes it
 * through the shared close steps.
 */
#include "social/FBLoginSuccessPopup.h"

#include <string>

#include "core/GameConstant.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/Debug.h"
#include "lobby/Lobby.h"
#include "engine/StringFormat.h"
#include "server/NetworkManager.h"

void FBLoginSuccessPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<FBLoginSuccessPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {600.f, 460.f});
    PopupLayout::AddLocaleText(*frame.MainBG, "Message", std::string(strID_Message), {0.f, 70.f}, {520.f, 200.f}, 34);
    frame.tween->Button1 =
        PopupLayout::AddOKButton(*frame.MainBG, {0.f, -130.f}, {240.f, 90.f}, *popup, &FBLoginSuccessPopup::Close)
            ->gameObject();
}

void FBLoginSuccessPopup::ShowPopup() {
    if (isTween) return;
    // Both values are set together: the flag asks for new ranking data, and the zeroed time makes
    // the last fetch count as long past.
    if (NetworkManager* network = NetworkManager::Instance(); network && network->includeLeague) {
        network->renewalRankData = true;
        network->getLeagueDataLastTime = 0;
    }
    BeginShow(POPUP_DEFINE::POPUP_FACEBOOKSUCCESS, PopupBlocker::Lobby, &FBLoginSuccessPopup::TweenComp);
    // One view is used up per showing, and only in the lobby scene.
    if (GameGlobalData::CURRENT_SCENE == GameGlobalData::LOBBY_SCENE)
        if (Lobby* lobby = Lobby::Existing()) lobby->DecreseViewCount(GameConstant::POPUP_FB_LOGIN_SUCCESS);
}

void FBLoginSuccessPopup::TweenComp() { isTween = false; }

void FBLoginSuccessPopup::Close() { BeginClose(&FBLoginSuccessPopup::TweenCompClose); }

void FBLoginSuccessPopup::TweenCompClose() {
    FinishClose();
    // Popups still queued keep the blocker up.
    HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
}
