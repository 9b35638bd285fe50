// The pre-level popup's advertised booster slot and its one-clear hat.
#include "core/GameGlobalData.h"
#include "engine/Debug.h"
#include "lobby/LevelInfoPopup.h"
#include "lobby/UILevelInfoBooster.h"

void LevelInfoPopup::ChooseSlotLayout() {
    // The advertised slot's offer rule lands with "Lobby II": until then three slots.
    SetNoADButtonFrame();
}

void LevelInfoPopup::SetADButtonFrame() {
    // The four-slot layout lands with "Lobby II".
    engine::Debug::Log("[LevelInfoPopup] the advertised booster slot is not in this build yet");
}

void LevelInfoPopup::SetNoADButtonFrame() {
    isADFrame = false;
    UILevelInfo* view = uiLevelInfo.get();
    if (!view) return;
    struct Place {
        engine::Ref<UILevelInfoBooster> UILevelInfo::*slot;
        float x;
    };
    for (const Place p : {Place{&UILevelInfo::uiBoosterMove3, -170.f}, Place{&UILevelInfo::uiBoosterTurtle, -2.9f},
                          Place{&UILevelInfo::uiBoosterUFO, 163.f}})
        if (UILevelInfoBooster* booster = (view->*(p.slot)).get())
            if (engine::GameObject* pivot = booster->Pivot()) {
                engine::RectData& rect = pivot->transform().rectData();
                rect.anchoredPosition = {p.x, -72.f};
                rect.sizeDelta = {defaultButtonSize_x, defaultButtonSize_y};
            }
}

void LevelInfoPopup::InitOneClearBoosterAtInGame() {
    // The play-scene hat lands with "Lobby II".
    initInGameFinished = true;
}

bool LevelInfoPopup::StartOneClearHat() {
    // The lobby hat (UILevelInfo::SetOneClearBooster) lands with "Lobby II".
    return false;
}
