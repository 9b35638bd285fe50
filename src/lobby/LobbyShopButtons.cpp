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
#include "economy/CoinShopPopup.h"
#include "economy/LifeManager.h"
#include "economy/LifeShopPopup.h"
#include "economy/LobbyItemShopPopup.h"
#include "economy/PackageCoinShop.h"
#include "economy/StarterPackPopup.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/StringFormat.h"
#include "lobby/LevelInfoPopup.h"
#include "lobby/Lobby.h"
#include "lobby/OptionPopup.h"
#include "lobby/StageManager.h"
#include "platform/EventParameters.h"
#include "progression/BunnyQuestPopup.h"
#include "progression/GachaPopup.h"
#include "progression/QuestPopup.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"
#include "social/MessagePopup.h"
#include "social/RankingPopup.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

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

// Presses are dropped while the map walks, the pre-level popup animates or the first-quest
// intro plays its tutorial.
bool ButtonsBlocked() {
    if (const StageManager* stages = StageManager::Existing(); stages && stages->isPicMove) return true;
    if (const LevelInfoPopup* popup = ShownLevelInfo(); popup && popup->IsTweening()) return true;
    return BunnyQuestPopup::IsBusy();
}

void ClickSound() { AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false); }

bool NothingShown() { return D::POPUP_STATE() == 0; }

// The pre-level popup on screen in the lobby and at rest: it steps aside and comes back.
bool LevelInfoAtRest() {
    if (D::POPUP_STATE() != D::POPUP_LEVELINFO || !InLobbyScene()) return false;
    const LevelInfoPopup* popup = ShownLevelInfo();
    return popup && !popup->IsTweening();
}

// A popup class standing in the scene, without making one.
template <class T>
T* Shown() {
    const auto shown = engine::FindObjectsOfType<T>();
    return shown.empty() ? nullptr : shown.front();
}

// The popup on screen at rest in the lobby: it may step aside for a shop.
template <class T>
bool AtRest(int popupID) {
    if (D::POPUP_STATE() != popupID || !InLobbyScene()) return false;
    const T* popup = Shown<T>();
    return !popup || !popup->isTween;
}

template <class T>
void CloseShown() {
    if (T* popup = Shown<T>()) popup->Close();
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
        if (LifeShopPopup* shop = LifeShopPopup::Instance()) shop->ShowPopup();
        return;
    }
    if (LevelInfoAtRest()) {
        CloseLevelInfo();
        D::Add(D::POPUP_LEVELINFO);
        D::Add(D::POPUP_LIFESHOP);
        return;
    }
    if (D::POPUP_STATE() == D::POPUP_COINSHOP && InLobbyScene()) {
        if (G::showNewCoinShop == 0) {
            // With the option at 0 the legacy shop is the one on screen: it is the one to close.
            if (!AtRest<CoinShopPopup>(D::POPUP_COINSHOP)) return;
            CloseShown<CoinShopPopup>();
        } else {
            if (!AtRest<PackageCoinShop>(D::POPUP_COINSHOP)) return;
            CloseShown<PackageCoinShop>();
        }
        D::Add(D::POPUP_LIFESHOP);
        return;
    }
    if (AtRest<LobbyItemShopPopup>(D::POPUP_LOBBYITEMSHOP)) {
        CloseShown<LobbyItemShopPopup>();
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
        if (PackageCoinShop* shop = PackageCoinShop::Instance()) {
            if (user && user->pay_count > 0) shop->isShowAll = true;
            shop->setAppEventPayload(payload);
        }
    };

    if (NothingShown()) {
        openShop("Topbar Click");
    } else if (LevelInfoAtRest()) {
        CloseLevelInfo();
        D::Add(D::POPUP_LEVELINFO);
        openShop("Level Info Popup");
    } else if (AtRest<LifeShopPopup>(D::POPUP_LIFESHOP)) {
        CloseShown<LifeShopPopup>();
        openShop("Life Popup");
    } else if (AtRest<LobbyItemShopPopup>(D::POPUP_LOBBYITEMSHOP)) {
        CloseShown<LobbyItemShopPopup>();
        D::Add(D::POPUP_LOBBYITEMSHOP);
        openShop("Lobby Item Shop Popup");
    } else if (GachaPopup* gacha = GachaPopup::Instance();
               D::POPUP_STATE() == D::POPUP_GACHA && InLobbyScene() && gacha && !gacha->isTween) {
        const NetworkManager* network = NetworkManager::Instance();
        if (FacebookManager* social = FacebookManager::Instance())
            social->SendAppEventGachaPopup("1-2. Coin Shop", 0, network && network->freeGachaRemaintime <= 0);
        gacha->Close();
        D::Add(D::POPUP_GACHA);
        openShop("Gacha Popup");
    }

    if (NothingShown()) {
        if (StarterPackPopup* pack = StarterPackPopup::Instance()) pack->setAppEventPayload(payload);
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
            G::isCheat = true;
        }
    }
    ClickSound();
    if (NothingShown())
        if (OptionPopup* options = OptionPopup::Instance()) options->ShowPopup();
}

void Lobby::ShowMessage() {
    if (ButtonsBlocked()) return;
    ClickSound();
    if (NothingShown())
        if (MessagePopup* inbox = MessagePopup::Instance()) inbox->ShowPopup();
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
    if (NothingShown())
        if (RankingPopup* ranking = RankingPopup::Instance()) ranking->ShowPopup();
}

void Lobby::ShowQuest() {
    if (ButtonsBlocked()) return;
    ClickSound();
    if (!NothingShown()) return;
    if (NetworkManager::IsOffLine()) {
        D::Add(D::POPUP_CONNECTION);
        return;
    }
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventQuestIconClick();
    G::questProcessBy = 3;
    if (QuestPopup* board = QuestPopup::Instance()) board->ShowPopup();
}

void Lobby::ShowAskLife() {}
