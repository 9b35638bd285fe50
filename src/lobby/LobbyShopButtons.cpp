// The lobby's shop buttons (lives and coins in the top bar) and its menu buttons (options,
// inbox, rankings, quests). The shop buttons also work over the pre-level popup and the other
// shops: the popup underneath closes and, where it should come back, is queued below the shop
// (the queue hands out its last entry first).
#include <string>

#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/UserGameDataContainer.h"
#include "core/Version_PL.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"
#include "lobby/LevelInfoPopup.h"
#include "lobby/Lobby.h"
#include "lobby/StageManager.h"
#include "platform/EventParameters.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

// A call on a popup class a later piece of work brings; until then a line says so.
void NotBuilt(std::string_view call) {
    engine::Debug::Log(engine::Format("[POPUP] {0} is not in this build yet", call));
}

const UserInfo_Jons* User() {
    const NetworkManager* network = NetworkManager::Instance();
    return network ? network->userInfo() : nullptr;
}

bool InLobbyScene() { return G::CURRENT_SCENE == G::LOBBY_SCENE; }

// The pre-level popup standing in the scene, without making one.
LevelInfoPopup* ShownLevelInfo() {
    const auto shown = engine::FindObjectsOfType<LevelInfoPopup>();
    return shown.empty() ? nullptr : shown.front();
}

// Presses are dropped while the map walks or the pre-level popup animates.
// BunnyQuestPopup::isTween joins this guard; it lands with "Quests and the daily mission".
bool ButtonsBlocked() {
    if (const StageManager* stages = StageManager::Existing(); stages && stages->isPicMove) return true;
    if (const LevelInfoPopup* popup = ShownLevelInfo(); popup && popup->IsTweening()) return true;
    return false;
}

void ClickSound() { AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false); }

bool NothingShown() { return D::POPUP_STATE() == 0; }

// The pre-level popup on screen in the lobby and at rest: it steps aside and comes back.
bool LevelInfoAtRest() {
    if (D::POPUP_STATE() != D::POPUP_LEVELINFO || !InLobbyScene()) return false;
    const LevelInfoPopup* popup = ShownLevelInfo();
    return popup && !popup->IsTweening();
}

void CloseLevelInfo() {
    if (LevelInfoPopup* popup = ShownLevelInfo()) popup->Close();
}

} // namespace

void Lobby::ShowLifeShop() {
    if (ButtonsBlocked()) return;
    ClickSound();
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventLifeShopTracking(14);

    if (NothingShown()) {
        // wired at merge: LifeShopPopup::ShowPopup()
        NotBuilt("LifeShopPopup::ShowPopup");
        return;
    }
    if (LevelInfoAtRest()) {
        CloseLevelInfo();
        D::Add(D::POPUP_LEVELINFO);
        D::Add(D::POPUP_LIFESHOP);
        return;
    }
    if (D::POPUP_STATE() == D::POPUP_COINSHOP && InLobbyScene()) {
        // wired at merge: PackageCoinShop::isTween, PackageCoinShop::Close()
        NotBuilt("PackageCoinShop::Close");
        D::Add(D::POPUP_LIFESHOP);
        return;
    }
    if (D::POPUP_STATE() == D::POPUP_LOBBYITEMSHOP && InLobbyScene()) {
        // wired at merge: LobbyItemShopPopup::isTween, LobbyItemShopPopup::Close()
        NotBuilt("LobbyItemShopPopup::Close");
        D::Add(D::POPUP_LOBBYITEMSHOP);
        D::Add(D::POPUP_LIFESHOP);
    }
}

void Lobby::ShowCoinShopPopup() {
    if (ButtonsBlocked()) return;
    ClickSound();

    const UserInfo_Jons* user = User();
    platform::EventParameters payload;
    payload.Set("PLAYER_LEVEL", user ? user->game_level : 0);
    const LevelInfoPopup* levelInfo = ShownLevelInfo();
    payload.Set("LAST_EXAMINED_LEVEL", levelInfo ? levelInfo->GetCurrentLevel() : 0);
    payload.Set("CURRENT_COINS", user ? user->coin : 0);
    payload.Set("CURRENT_LIVES", user ? user->life : 0);
    G::CoinShopLocation = 0;

    const auto openShop = [&payload, user](const char* fromWhere) {
        D::Add(D::POPUP_COINSHOP);
        payload.Set("FROM_WHERE", std::string(fromWhere));
        // wired at merge: PackageCoinShop::isShowAll = true when pay_count > 0,
        // PackageCoinShop::setAppEventPayload(payload)
        if (user && user->pay_count > 0) engine::Debug::Log("[POPUP] PackageCoinShop::isShowAll is not in this build yet");
    };

    if (NothingShown()) {
        openShop("Topbar Click");
    } else if (LevelInfoAtRest()) {
        CloseLevelInfo();
        D::Add(D::POPUP_LEVELINFO);
        openShop("Level Info Popup");
    } else if (D::POPUP_STATE() == D::POPUP_LIFESHOP && InLobbyScene()) {
        // wired at merge: LifeShopPopup::isTween, LifeShopPopup::Close()
        NotBuilt("LifeShopPopup::Close");
        openShop("Life Popup");
    } else if (D::POPUP_STATE() == D::POPUP_LOBBYITEMSHOP && InLobbyScene()) {
        // wired at merge: LobbyItemShopPopup::isTween, LobbyItemShopPopup::Close()
        NotBuilt("LobbyItemShopPopup::Close");
        D::Add(D::POPUP_LOBBYITEMSHOP);
        openShop("Lobby Item Shop Popup");
    } else if (D::POPUP_STATE() == D::POPUP_GACHA && InLobbyScene()) {
        // GachaPopup (its tween, its free draw's time and Close) lands with "Costumes and gacha";
        // wired at merge: FacebookManager::SendAppEventGachaPopup("1-2. Coin Shop", 0, freeReady)
        NotBuilt("GachaPopup::Close");
        D::Add(D::POPUP_GACHA);
        openShop("Gacha Popup");
    }

    if (NothingShown()) {
        // wired at merge: StarterPackPopup::setAppEventPayload(payload)
        if (NetworkManager* network = NetworkManager::Instance()) network->CheckStarterPack(1);
    }
}

void Lobby::ShowOption() {
    if (ButtonsBlocked()) return;
    const Version_PL* version = Version_PL::Instance();
    if (version && version->isDevVersion) {
        if (engine::GameObject* panel = CheatGameObj.get(); panel && !panel->activeSelf()) {
            panel->SetActive(true);
            if (engine::GameObject* list = CheatListObj.get()) list->SetActive(false);
            // The panel's buttons and toggles land with "The periphery".
            G::isCheat = true;
        }
    }
    ClickSound();
    if (NothingShown()) NotBuilt("OptionPopup::ShowPopup"); // lands with "The periphery"
}

void Lobby::ShowMessage() {
    if (ButtonsBlocked()) return;
    ClickSound();
    if (NothingShown()) NotBuilt("MessagePopup::ShowPopup"); // lands with "Social II"
}

void Lobby::ShowRanking() {
    if (ButtonsBlocked()) return;
    ClickSound();
    const LocalDataManager* local = LocalDataManager::Instance();
    const bool noAccount = !local || local->GetHVUID() == "none";
    if (NetworkManager::IsOffLine() || noAccount) {
        if (NothingShown()) D::Add(D::POPUP_CONNECTION);
        return;
    }
    if (NothingShown()) NotBuilt("RankingPopup::ShowPopup"); // lands with "Social II"
}

void Lobby::ShowQuest() {
    if (ButtonsBlocked()) return;
    ClickSound();
    if (!NothingShown()) return;
    if (NetworkManager::IsOffLine()) {
        D::Add(D::POPUP_CONNECTION);
        return;
    }
    // wired at merge: FacebookManager::SendAppEventQuestIconClick()
    engine::Debug::Log("[POPUP] FacebookManager::SendAppEventQuestIconClick is not in this build yet");
    G::questProcessBy = 3;
    NotBuilt("QuestPopup::ShowPopup"); // lands with "Quests and the daily mission"
}

void Lobby::ShowAskLife() {}
