#include "core/GameUtils.h"

#include <string>

#include "core/GameGlobalData.h"
#include "core/PopupSceneRegistry.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"

void GameUtils::ShowPopupBlocker(bool bShow) {
    const int scene = GameGlobalData::CURRENT_SCENE;
    const int owner = scene == GameGlobalData::LOBBY_SCENE || scene == GameGlobalData::INGAME_SCENE
                          ? scene
                          : GameGlobalData::MAIN_SCENE;
    engine::GameObject* blocker = PopupSceneRegistry::PopupBlocker(owner);
    if (!blocker) {
        engine::Debug::LogWarning("[POPUP] no popup blocker in scene " + std::to_string(owner));
        return;
    }
    blocker->SetActive(bShow);
}
