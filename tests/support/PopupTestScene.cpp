/*
 * Builds the small canvas on which popups can open without a full game scene, and drives the popup
 * queue frame by frame. The scene builder makes a hidden blocker and a popup root, then registers
 * the same pair for the requested scene numbers. The optional pump component then acts on the
 * global popup state.
 */
#include "support/PopupTestScene.h"

#include <vector>

#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "core/popup/PopupSceneRegistry.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Renderers.h"

namespace testing_support {

void PopupPump::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape))
        PopupManager::Instance()->ClosePopup(POPUP_DEFINE::GetNowPopupState());
    // Runs after the back key check, so a close that takes effect at once lets the next queued
    // popup open in the same frame.
    if (!POPUP_DEFINE::IsDisplayed() && !POPUP_DEFINE::IsEmpty())
        PopupManager::Instance()->Showpopup(POPUP_DEFINE::GetNextPopup());
}

void LoadPopupScene(EngineHarness& h, std::string_view name, std::initializer_list<int> sceneIDs, bool pump) {
    // The numbers are copied into a vector because an initializer_list does not own its elements,
    // and the builder may outlive the caller's list.
    h.LoadScene(name, [scenes = std::vector<int>(sceneIDs), pump](engine::Scene&) {
        using engine::GameObject;
        GameObject* canvas = GameObject::CreateUI("Canvas");
        canvas->AddComponent<engine::Canvas>();
        GameObject* blocker = GameObject::CreateUI("PopupBlocker", canvas);
        blocker->transform().rectData() = {{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f}};
        blocker->AddComponent<engine::Image>();
        blocker->SetActive(false);
        GameObject* popups = GameObject::CreateUI("Popups", canvas);
        popups->transform().rectData() = blocker->transform().rectData();
        if (pump) GameObject::Create("Pump")->AddComponent<PopupPump>();
        for (const int scene : scenes) PopupSceneRegistry::Register(scene, popups, blocker);
    });
}

} // namespace testing_support
