// The lobby's side of the mascot's daily mission: the machine lives on its own run-long
// object, and the lobby gives it its check points.
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "lobby/Lobby.h"
#include "progression/STMManger.h"
#include "server/InternetReachabilityWatcher.h"
#include "server/NetworkManager.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

// The machine's check point, only with game data (its level tests read the user record) and a
// server account (the mission is the server's; a guest without one has none).
void CheckDailyMission() {
    if (!GameDataManager::GameData() || !NetworkManager::HasAccount()) return;
    if (STMManger* stm = STMManger::Instance()) stm->Init();
}

} // namespace

void Lobby::StartDailyMission() {
    CheckDailyMission();
    // The network back: a machine that went off line resumes where it stopped.
    if (InternetReachabilityWatcher* watcher = InternetReachabilityWatcher::Instance())
        watcher->StateNotifier.Add(this, [](InternetReachabilityWatcher::eState state) {
            if (state == InternetReachabilityWatcher::eState::ONLINE) CheckDailyMission();
        });
}

void Lobby::UpdateDailyMission() {
    STMManger* stm = STMManger::Existing();
    if (!stm || !LobbyStartComplete) return;
    // The mission-start effect has no length of its own: it ends on the frame after it began.
    if (stm->currentStateName == STMManger::eState::SHOW_FX) {
        stm->OnFXFinished();
        return;
    }
    // A gift held back by a popup or a clear result is given once the screen is free.
    if (stm->giveDeferred && !D::IsDisplayed() && D::IsEmpty() && !waitUpdatePopups && !G::NowPlayLevelSuccess)
        stm->Init();
}
