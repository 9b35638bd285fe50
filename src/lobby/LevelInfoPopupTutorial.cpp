// The pre-level popup's start-booster tutorials and the costume effect.
#include "engine/Debug.h"
#include "lobby/LevelInfoPopup.h"
#include "lobby/UILevelInfoBooster.h"

bool LevelInfoPopup::CheckTutorial() {
    isTutoMove3 = isTutoUFO = isTutoTurtle = isTutoPlayButton = false;
    // The tutorial rows' check lands with "Lobby II": until then no tutorial runs.
    return false;
}

void LevelInfoPopup::ActiveTutorialObject(bool active) {
    UILevelInfo* view = uiLevelInfo.get();
    if (!view) return;
    view->SetActiveTutorial(active);
    const engine::Color badge = active ? UILevelInfoBooster::kTutorialGrey : engine::Color::white();
    for (const engine::Ref<UILevelInfoBooster>& slot : {view->uiBoosterMove3, view->uiBoosterUFO, view->uiBoosterTurtle})
        if (UILevelInfoBooster* live = slot.get()) live->SetRemainCountColor(badge);
}

void LevelInfoPopup::CheckCostumeEffect() {
    if (engine::GameObject* display = CostumeItemShowObjec.get()) display->SetActive(false);
    if (engine::GameObject* none = NoneButtonObject.get()) none->SetActive(false);
    isZeroCostumeTimeCheck = false;
    isClickItemClaim = false;
    nowCostumeId = 0;
    // Reading the worn costume (NetworkManager::TryToGetCostumeData) lands with "Lobby II".
}

void LevelInfoPopup::ClickCostumeClaimButton() {
    // The claim (NetworkManager::ClaimCostumeItem) lands with "Lobby II".
    engine::Debug::Log("[LevelInfoPopup] the costume claim is not in this build yet");
}

void LevelInfoPopup::UpdateCostumeCountdown() {
    // The costume effect's countdown lands with "Lobby II".
}
