/*
 * Builds a popup card whose dismissal plays a timed sequence in the lobby. ShowPopup locks the map
 * scroll; Close starts TutorialRoutine, which unlocks it, enables the quest button and may queue
 * the next popup. The isTween flag covers that stretch and is what ShowPopup, Close and IsBusy
 * test.
 */
#include "progression/BunnyQuestPopup.h"

#include "core/GameConstant.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/GameObject.h"
#include "lobby/Lobby.h"
#include "lobby/StageManager.h"

namespace {

using D = POPUP_DEFINE;

void LobbyBlocker(bool shown) {
    if (Lobby* lobby = Lobby::Existing())
        if (engine::GameObject* blocker = lobby->PopupBlocker.get()) blocker->SetActive(shown);
}

} // namespace

bool BunnyQuestPopup::IsBusy() {
    const auto shown = engine::FindObjectsOfType<BunnyQuestPopup>();
    // Only the first popup found is asked; with none in the scene the answer is false.
    return !shown.empty() && shown.front()->isTween;
}

void BunnyQuestPopup::SetMapScroll(bool enabled) {
    if (StageManager* stages = StageManager::Existing()) stages->SetStageScrollEnable(enabled);
}

void BunnyQuestPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<BunnyQuestPopup>();
    PopupLayout::Stretch(root);
    engine::GameObject* card = engine::GameObject::CreateUI("Switch", &root);
    PopupLayout::Stretch(*card);
    card->AddComponent<engine::Image>()->sprite = "bunny_quest_bg";
    popup->Switch = card;
    engine::GameObject* bunny = PopupLayout::Place(*card, "Bunny", {0.f, 110.f}, {400.f, 400.f});
    bunny->AddComponent<engine::Image>()->sprite = "quest_bunny";
    PopupLayout::AddLocaleText(*card, "Title", "Popup_Title_Bunny_Quest", {0.f, 420.f}, {640.f, 90.f}, 48);
    PopupLayout::AddLocaleText(*card, "Description", "Popup_Description_Bunny_Quest", {0.f, -170.f},
                               {620.f, 200.f}, 32);
    PopupLayout::AddButton(*card, "CloseButton", "btn_close", {290.f, 530.f}, {90.f, 90.f}, *popup,
                           &BunnyQuestPopup::Close);
    PopupLayout::AddOKButton(*card, {0.f, -420.f}, {280.f, 96.f}, *popup, &BunnyQuestPopup::Close);
}

void BunnyQuestPopup::ShowPopup() {
    if (isTween) return;
    SetMapScroll(false);
    D::POPUP_STATE(D::POPUP_BUNNYQUEST);
    LobbyBlocker(false);
    if (Switch) Switch->SetActive(true);
    if (GameGlobalData::CURRENT_SCENE == GameGlobalData::LOBBY_SCENE)
        if (Lobby* lobby = Lobby::Existing()) lobby->DecreseViewCount(GameConstant::POPUP_QUEST);
}

void BunnyQuestPopup::Close() {
    // A second press during the tutorial would otherwise start a second routine, so isTween is set
    // before the coroutine starts.
    if (isTween || !IsOpen()) return;
    isTween = true;
    // Only the card is hidden; the popup object itself stays to run the coroutine.
    if (Switch) Switch->SetActive(false);
    StartCoroutine(TutorialRoutine());
}

engine::Routine BunnyQuestPopup::TutorialRoutine() {
    // The blocker stays up for both waits, 0.5 + 5 = 5.5 seconds.
    LobbyBlocker(true);
    co_await engine::WaitForSeconds(kBunnyDelay);
    // The lobby is looked up afresh after each wait, since it may have gone while the routine was
    // suspended.
    if (Lobby* lobby = Lobby::Existing()) lobby->BunnyAniMation();
    co_await engine::WaitForSeconds(kBunnySeconds);
    SetMapScroll(true);
    LobbyBlocker(false);
    if (Lobby* lobby = Lobby::Existing()) lobby->SetQuestButton(true);
    // Cleared before the quest popup is queued, so IsBusy is already false by then.
    isTween = false;
    D::POPUP_STATE(0);
    // With the level info popup already listed, the quest popup is not added.
    if (!D::IsContain(D::POPUP_LEVELINFO)) D::Add(D::POPUP_QUEST);
}
