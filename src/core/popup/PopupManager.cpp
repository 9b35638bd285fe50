/*
 * Turns a popup class name into a live object and a popup id into an action. SpawnPopup has the
 * templates registered, picks the parent from the current scene and takes the object from the
 * pool. Showpopup and ClosePopup look the id up in the registry's separate show and close tables
 * and run the route they find; the popup state and the queue are left to others.
 */
#include "core/popup/PopupManager.h"

#include <string>
#include <string_view>

#include "core/GameGlobalData.h"
#include "core/GameHooks.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupRegistry.h"
#include "core/popup/PopupSceneRegistry.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Pool.h"
#include "engine/StringFormat.h"

namespace {

void Run(const PopupRegistry::Route& route, std::string_view operation) {
    if (route.action) {
        route.action();
        return;
    }
    engine::Debug::Log(
        engine::Format("[POPUP] {0} {1} : {2} is not in this build yet", operation, route.popupID, route.popupClass));
}

} // namespace

void PopupManager::RegisterPopupTemplates() { PopupRegistry::RegisterTemplates(); }

engine::Transform* PopupManager::SpawnPopup(const std::string& className) {
    RegisterPopupTemplates();

    const int scene = GameGlobalData::CURRENT_SCENE;
    const bool popupScene = scene == GameGlobalData::LOBBY_SCENE || scene == GameGlobalData::INGAME_SCENE ||
                            scene == GameGlobalData::MAIN_SCENE;
    engine::GameObject* root = popupScene ? PopupSceneRegistry::PopupRoot(scene) : nullptr;
    if (popupScene && !root)
        engine::Debug::LogWarning("[POPUP] no popup root in scene " + std::to_string(scene) + " for " + className);

    engine::Pool& pool = engine::PoolManager::Pools(kPopupPool);
    // The pool lives with the scene, so a reused popup was scaled for this scene already.
    const bool reused = pool.availableCount(className) > 0;
    engine::GameObject* popup = pool.Spawn(className, root);
    if (!popup) return nullptr;

    // `reused` has to be read before Spawn, which may take the last free object. A fresh popup at
    // scale 1 becomes 1/80 = 0.0125 in x and y; dividing a reused one again would leave it at
    // 1/6400.
    if (root && scene == GameGlobalData::INGAME_SCENE && !reused) {
        engine::Vector3& scale = popup->transform().localScale;
        scale.x /= kIngamePopupScaleDivisor;
        scale.y /= kIngamePopupScaleDivisor;
    }
    return &popup->transform();
}

bool PopupManager::IsInternetReachable() {
    return internetReachable ? internetReachable() : GameHooks::NetworkReachable();
}

void PopupManager::Showpopup(int popupID) {
    const PopupRegistry::Route* route = PopupRegistry::FindShow(popupID);
    if (!route) return;
    if (route->needsServer && !IsInternetReachable()) {
        // The connection route is run directly and not through Showpopup, so its own `needsServer`
        // is not looked at and the check cannot call itself without end while offline.
        if (const PopupRegistry::Route* connection = PopupRegistry::FindShow(POPUP_DEFINE::POPUP_CONNECTION))
            Run(*connection, "Showpopup");
        return;
    }
    Run(*route, "Showpopup");
}

void PopupManager::ClosePopup(int popupID) {
    if (const PopupRegistry::Route* route = PopupRegistry::FindClose(popupID)) Run(*route, "ClosePopup");
}
