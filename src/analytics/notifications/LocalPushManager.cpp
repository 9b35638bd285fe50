#include "analytics/notifications/LocalPushManager.h"

#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "server/NetworkManager.h"
#include "session/InGameOptionPopup.h"
#include "session/IngameStateManager.h"

namespace {
using G = GameGlobalData;
} // namespace

LocalPushManager* LocalPushManager::Create() { return Instance(); }

void LocalPushManager::Awake() { engine::DontDestroyOnLoad(gameObject()); }

void LocalPushManager::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) {
        // The first-session flag, cancelling and scheduling the notifications land with "The
        // analytics catalogue, local notifications and the compliance library".
        pausedTime = engine::Time::realtimeSinceStartup();
        OpenOptionsForFocusLoss();
        return;
    }
    resumedTime = engine::Time::realtimeSinceStartup();
    const bool inGame = G::CURRENT_SCENE == G::LOBBY_SCENE || G::CURRENT_SCENE == G::INGAME_SCENE;
    if (resumedTime - pausedTime > kSaleRecheckSeconds && inGame) {
        G::isShowCoinSaleInfo = false;
        if (NetworkManager* network = NetworkManager::Instance()) network->CheckSaleData();
    }
    // Cancelling the pending notifications lands with "The analytics catalogue, local
    // notifications and the compliance library".
}

void LocalPushManager::OpenOptionsForFocusLoss() {
    if (G::CURRENT_SCENE != G::INGAME_SCENE || POPUP_DEFINE::GetNowPopupState() != 0) return;
    const IngameStateManager* session = IngameStateManager::Instance();
    if (!session || !session->CanShowOptionPopup()) return;
    if (InGameOptionPopup* menu = InGameOptionPopup::Instance()) menu->ShowPopupImmediate();
}
